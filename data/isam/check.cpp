// The integrity check (see check.h). Reads through the file interface only.
#include "data/isam/check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "data/isam/format.h"

namespace isam {
namespace {

// What an open that failed means, with the fix where there is one.
std::string CannotOpen(const std::string& path, int err) {
  if (err == EACCES || err == EPERM)
    return "cannot be opened: permission denied (chmod u+rw " + path + ")";
  return std::string("cannot be opened: ") + std::strerror(err);
}

// Runs one check of a data file and its key file. CheckData goes first and leaves behind the
// positions of the active records; CheckKeys then walks each tree and matches its entries against
// them. It holds a reference to the target, which must outlive it, and serves one run only,
// because Run moves the report out.
class Checker {
 public:
  Checker(const CheckTarget& target, FileSystem* fs) : target_(target), fs_(fs) {}

  CheckReport Run() {
    CheckData();
    // The key entries are judged against active_, so the key file is left alone unless the scan of
    // the data file reached its end.
    if (!target_.key_path.empty() && data_ok_) CheckKeys();
    return std::move(report_);
  }

 private:
  void Add(const std::string& file, uint64_t off, std::string what) {
    // With a limit of 1000, the 1001st problem becomes the closing "more problems" entry. The list
    // then holds 1001, so neither branch matches and later ones are dropped.
    if (report_.problems.size() < kMaxProblems) {
      report_.problems.push_back({file, off, std::move(what)});
    } else if (report_.problems.size() == kMaxProblems) {
      report_.problems.push_back({file, off, "more problems not listed"});
    }
  }

  // A read that stops at the end of the file returns 0 with fewer bytes, so the count must be
  // compared too. After false, the buffer must not be used.
  bool Read(File* f, uint64_t off, void* buf, size_t n) {
    size_t got = 0;
    return f->ReadAt(off, buf, n, &got) == 0 && got == n;
  }

  // ---- Data file ----
  void CheckData() {
    const std::string& path = target_.data_path;
    if (int err = fs_->Open(path, OpenMode::kReadOnly, &data_)) {
      Add(path, 0, CannotOpen(path, err));
      return;
    }
    uint64_t size = 0;
    data_->Size(&size);
    uint8_t raw[kHeaderSize];
    if (size < kHeaderSize || !Read(data_.get(), 0, raw, kHeaderSize)) {
      Add(path, 0, "shorter than its 128-byte header");
      return;
    }
    Header h = DecodeHeader(raw);
    hdr_ = h;
    if (h.version != kFormatVersion) Add(path, 40, "format version " + std::to_string(h.version) + ", not 129");
    if (h.file_type != kTypeData) Add(path, 64, "file type " + std::to_string(h.file_type) + ", not 0");
    if (h.node_size != 0) Add(path, 42, "node size not 0 in a data file");
    if (h.record_length == 0) {
      Add(path, 44, "record length 0");
      return;
    }
    // A mismatch is reported but does not end the check; the scan below steps by the header's
    // length.
    if (target_.record_length && h.record_length != target_.record_length)
      Add(path, 44, "record length " + std::to_string(h.record_length) + ", definition says " +
                        std::to_string(target_.record_length));
    if (h.mark != 0) {
      report_.data_mark_set = true;
      Add(path, 56, "update mark set: changed and not closed afterwards");
    }
    reclen_ = h.record_length;
    uint32_t area = HeaderArea(reclen_);
    // logical_end is the offset of the last byte in use, hence the + 1 to get a size. The ull
    // widens the sum to 64 bits, so an end of 0xFFFFFFFF does not wrap to 0.
    if (h.logical_end + 1ull < area || h.physical_end < h.logical_end) {
      Add(path, 0, "logical/physical end out of bounds");
      return;
    }
    uint64_t end = h.logical_end + 1ull;
    if (size < end) {
      Add(path, 8, "file is shorter than its logical end (" + std::to_string(size) + " < " +
                       std::to_string(end) + ")");
      // The scan goes on over the bytes that are present; a record cut off by the missing part
      // shows up as a partial one.
      end = size;
    }
    // Scan the record area.
    std::vector<uint8_t> buf;
    uint64_t p = area;
    std::vector<uint32_t> deleted;
    while (p < end) {
      uint8_t head[kResourceHeader] = {0};
      // Near the end fewer bytes than a resource header may be left. Only those are read, and the
      // rest of head stays zero.
      size_t hn = static_cast<size_t>(std::min<uint64_t>(kResourceHeader, end - p));
      if (!Read(data_.get(), p, head, hn)) {
        Add(path, p, "read failed");
        return;
      }
      // Two mark bytes in a row make a resource block, which carries its own length; a single one
      // is taken as the start of a record and reported further down.
      if (hn >= 2 && head[0] == kResourceMark && head[1] == kResourceMark) {
        uint32_t len = hn >= kResourceHeader ? Get32(head + 2) : 0;
        // The lower bound also keeps the loop moving, as a length of 0 would leave p in place for
        // good. After a bad length the next block cannot be located, so the scan returns with
        // data_ok_ still false.
        if (len < kResourceHeader || p + len > end) {
          Add(path, p, "resource block with a bad length");
          return;
        }
        p += len;
        continue;
      }
      // This leaves the loop without returning, so the count and chain checks still run and the
      // key file is still checked.
      if (p + reclen_ > end) {
        Add(path, p, "partial record at the end of the record area");
        break;
      }
      if (head[0] == kDeletedMark) {
        deleted.push_back(static_cast<uint32_t>(p));
      } else {
        if (head[0] == kResourceMark) Add(path, p, "record begins with 0xFE");
        // p only grows, so active_ and deleted end up sorted, which the binary searches rely on.
        active_.push_back(static_cast<uint32_t>(p));
      }
      p += reclen_;
    }
    report_.active = static_cast<uint32_t>(active_.size());
    report_.deleted = static_cast<uint32_t>(deleted.size());
    if (h.count != active_.size())
      Add(path, 24, "record count " + std::to_string(h.count) + ", the file holds " +
                        std::to_string(active_.size()) + " active records");
    if (h.serial < h.count) Add(path, 20, "serial counter below the record count");
    // The deleted chain: every link a deleted record, no cycle, all chained.
    std::unordered_set<uint32_t> seen;
    uint32_t at = h.deleted_head;
    // Where the link being followed is stored, so that a bad link is reported at its own place:
    // first the header's field at 4, then one byte past the start of each deleted record, after
    // its mark.
    uint64_t from = 4;
    while (at != 0) {
      if (!std::binary_search(deleted.begin(), deleted.end(), at)) {
        Add(path, from, "deleted chain points at " + std::to_string(at) + ", not a deleted record");
        break;
      }
      // Each position passes here once at most, so a damaged chain ends after no more steps than
      // there are deleted records.
      if (!seen.insert(at).second) {
        Add(path, from, "deleted chain has a cycle at " + std::to_string(at));
        break;
      }
      uint8_t link[5];
      if (!Read(data_.get(), at, link, sizeof link)) break;
      from = at + 1ull;
      at = Get32(link + 1);
    }
    if (seen.size() < deleted.size())
      Add(path, h.deleted_head, std::to_string(deleted.size() - seen.size()) +
                                    " deleted records are not in the deleted chain");
    data_ok_ = true;
  }

  // ---- Key file ----
  void CheckKeys() {
    const std::string& path = target_.key_path;
    std::unique_ptr<File> f;
    if (int err = fs_->Open(path, OpenMode::kReadOnly, &f)) {
      Add(path, 0, CannotOpen(path, err));
      return;
    }
    uint64_t size = 0;
    f->Size(&size);
    uint8_t block[kKeyHeaderArea];
    if (size < kKeyHeaderArea || !Read(f.get(), 0, block, kKeyHeaderArea)) {
      Add(path, 0, "shorter than its 512-byte header area");
      return;
    }
    Header h0 = DecodeHeader(block);
    // Header 0 stores the keys beyond the first, so a value of 2 means three keys. A definition
    // given by the caller takes precedence and is compared with the header below.
    int nkeys = target_.key_lengths.empty() ? h0.further_keys + 1
                                          : static_cast<int>(target_.key_lengths.size());
    if (nkeys < 1 || nkeys > kMaxKeysPerFile) {
      Add(path, 68, "number of keys out of range");
      return;
    }
    if (h0.further_keys + 1 != nkeys) Add(path, 68, "number of further keys does not match the definition");
    if (h0.mark != 0) {
      report_.key_mark_set = true;
      Add(path, 56, "update mark set: changed and not closed afterwards");
    }
    logical_end_ = h0.logical_end;
    // The key file is a 512-byte header area followed by whole 512-byte nodes. An end of 511 is a
    // file without nodes, 1023 has one, and 1000 is refused.
    if (logical_end_ < kKeyHeaderArea - 1 || (logical_end_ + 1ull) % kNodeSize != 0 ||
        h0.physical_end < logical_end_) {
      Add(path, 8, "logical/physical end out of bounds");
      return;
    }
    if (size < logical_end_ + 1ull) {
      Add(path, 8, "file is shorter than its logical end");
      return;
    }
    // Borrowed from f, which closes the file when this method returns, so the pointer is cleared
    // at the end.
    key_file_ = f.get();
    // Shared by all trees and the free chain, so a node used by two keys, or both in use and free,
    // is noticed.
    std::unordered_set<uint32_t> visited;
    for (int k = 0; k < nkeys; ++k) {
      Header h = DecodeHeader(block + k * kHeaderSize);
      // The headers lie 128 bytes apart: for key 2 at is 256, and its key length is reported at
      // 322.
      uint64_t at = static_cast<uint64_t>(k) * kHeaderSize;
      if (h.version != kFormatVersion) Add(path, at + 40, "format version not 129");
      if (h.file_type != kTypeKey) Add(path, at + 64, "file type not 1");
      if (h.node_size != kNodeSize) Add(path, at + 42, "node size not 512");
      if (h.key_number != k) Add(path, at + 70, "key number " + std::to_string(h.key_number));
      int klen = target_.key_lengths.empty() ? h.key_length : target_.key_lengths[static_cast<size_t>(k)];
      if (h.key_length != klen || klen < 1 || klen > kMaxKeyLength) {
        Add(path, at + 66, "key length " + std::to_string(h.key_length) + " does not fit");
        // The tree cannot be walked without a sound entry size. Its nodes stay unvisited and so
        // also count as neither in a tree nor free below.
        continue;
      }
      CheckTree(path, k, klen, h, &visited);
    }
    // Free chain.
    uint32_t free_pos = h0.deleted_head;
    size_t free_count = 0;
    while (free_pos != 0) {
      uint8_t node[kNodeSize];
      if (!NodeAt(free_pos, node)) {
        Add(path, free_pos, "free chain points at a bad node");
        break;
      }
      if (!visited.insert(free_pos).second) {
        Add(path, free_pos, "free node also in use, or free chain has a cycle");
        break;
      }
      if (node[0] != kNodeFree) Add(path, free_pos, "node in the free chain is not free");
      ++free_count;
      free_pos = Get32(node + 4);
    }
    // With a logical end of 2559 this gives (2560 - 512) / 512 = 4 nodes, each of which should
    // have been visited by now.
    uint64_t total = (logical_end_ + 1ull - kKeyHeaderArea) / kNodeSize;
    if (visited.size() < total)
      Add(path, 0, std::to_string(total - visited.size()) + " nodes neither in a tree nor free");
    (void)free_count;
    key_file_ = nullptr;
  }

  // Reads a node only if pos is a node boundary and the whole node lies within the logical end.
  // With an end of 1535, positions 512 and 1024 pass and 1536 does not. The node also stores its
  // own position, which exposes one written to the wrong place.
  bool NodeAt(uint32_t pos, uint8_t* node) {
    if (pos < kKeyHeaderArea || (pos - kKeyHeaderArea) % kNodeSize != 0 ||
        pos + static_cast<uint64_t>(kNodeSize) - 1 > logical_end_)
      return false;
    if (!Read(key_file_, pos, node, kNodeSize)) return false;
    return Get32(node + 8) == NodeChecksum(node) && Get32(node + 12) == pos;
  }

  // Walks the tree of key k from the root with an explicit stack, handing each child the key range
  // its parent allows. A faulty node is reported and its subtree skipped, so one fault can also
  // lead to count and missing-entry problems at the end.
  void CheckTree(const std::string& path, int k, int klen, const Header& h,
                 std::unordered_set<uint32_t>* visited) {
    const std::string name = "key " + std::to_string(k);
    // An empty tree has both root and height 0; one without the other is damage.
    if ((h.root == 0) != (h.height == 0) || h.height > kMaxTreeHeight) {
      Add(path, static_cast<uint64_t>(k) * kHeaderSize + 72, name + ": root and height disagree");
      return;
    }
    const int cap = NodeCapacity(klen);
    const int es = klen + 4;
    std::vector<bool> claimed(active_.size(), false);
    uint64_t entries = 0;
    struct Item {
      uint32_t pos;
      int depth;
      std::vector<uint8_t> low, high;  // empty: unbounded
    };
    std::vector<Item> stack;
    if (h.root) stack.push_back({h.root, 0, {}, {}});
    std::vector<uint8_t> rec(reclen_), want(static_cast<size_t>(klen));
    while (!stack.empty()) {
      Item it = std::move(stack.back());
      stack.pop_back();
      uint8_t node[kNodeSize];
      if (!NodeAt(it.pos, node)) {
        Add(path, it.pos, name + ": bad node (position, checksum or read)");
        continue;
      }
      if (!visited->insert(it.pos).second) {
        Add(path, it.pos, name + ": node reached twice");
        continue;
      }
      // The root has depth 0, so in a tree of height 3 the leaves must be at depth 2. A branch
      // there, or a leaf higher up, fails the kind test below, which is how uneven depth is found.
      bool leaf = it.depth == h.height - 1;
      int count = Get16(node + 2);
      if (node[0] != (leaf ? kNodeLeaf : kNodeBranch) || node[1] != k) {
        Add(path, it.pos, name + ": node of the wrong kind or key at depth " + std::to_string(it.depth));
        continue;
      }
      // Must come before any entry is touched, since it keeps key_at inside the node buffer. A
      // branch may have no keys, as it still has its leftmost child.
      if (count > cap || (leaf && count < 1)) {
        Add(path, it.pos, name + ": entry count " + std::to_string(count));
        continue;
      }
      auto key_at = [&](int i) { return node + kNodeHeader + i * es; };
      for (int i = 0; i < count; ++i) {
        const uint8_t* key = key_at(i);
        if (i > 0 && std::memcmp(key_at(i - 1), key, static_cast<size_t>(klen)) >= 0)
          Add(path, it.pos, name + ": keys out of order");
        // The low bound is inclusive and the high one exclusive: a key equal to a branch key
        // belongs to the child on its right.
        if (!it.low.empty() && std::memcmp(key, it.low.data(), static_cast<size_t>(klen)) < 0)
          Add(path, it.pos, name + ": key below its branch's bound");
        if (!it.high.empty() && std::memcmp(key, it.high.data(), static_cast<size_t>(klen)) >= 0)
          Add(path, it.pos, name + ": key above its branch's bound");
      }
      if (!leaf) {
        // A branch with n keys has n + 1 children. For keys 10 and 20 the child at node + 4 holds
        // keys below 10, the one after 10 holds 10 up to 20, and the last 20 and above. The outer
        // children inherit the node's own bounds. Pushing from the right makes the leftmost child
        // come off the stack first.
        for (int i = count; i >= 0; --i) {
          uint32_t child = i == 0 ? Get32(node + 4) : Get32(key_at(i - 1) + klen);
          std::vector<uint8_t> low = i == 0 ? it.low : std::vector<uint8_t>(key_at(i - 1), key_at(i - 1) + klen);
          std::vector<uint8_t> high = i == count ? it.high : std::vector<uint8_t>(key_at(i), key_at(i) + klen);
          stack.push_back({child, it.depth + 1, std::move(low), std::move(high)});
        }
        continue;
      }
      for (int i = 0; i < count; ++i) {
        ++entries;
        uint32_t ptr = Get32(key_at(i) + klen);
        auto found = std::lower_bound(active_.begin(), active_.end(), ptr);
        if (found == active_.end() || *found != ptr) {
          Add(path, it.pos, name + ": entry points at " + std::to_string(ptr) + ", not an active record");
          continue;
        }
        size_t idx = static_cast<size_t>(found - active_.begin());
        // claimed runs parallel to active_, so a second entry for the same record finds its flag
        // already set.
        if (claimed[idx]) Add(path, it.pos, name + ": two entries for the record at " + std::to_string(ptr));
        claimed[idx] = true;
        // The record is read again and its key value computed afresh, which catches an entry that
        // points at an active record but carries another value.
        if (target_.key_of && Read(data_.get(), ptr, rec.data(), rec.size())) {
          target_.key_of(k, rec.data(), want.data());
          if (std::memcmp(want.data(), key_at(i), static_cast<size_t>(klen)) != 0)
            Add(path, it.pos, name + ": entry's value differs from its record's at " + std::to_string(ptr));
        }
      }
    }
    if (entries != h.count)
      Add(path, static_cast<uint64_t>(k) * kHeaderSize + 24,
          name + ": header counts " + std::to_string(h.count) + " entries, tree holds " + std::to_string(entries));
    // Flags still false are records this key does not reach, which the entry count alone would
    // miss if another record had two entries.
    size_t missing = static_cast<size_t>(std::count(claimed.begin(), claimed.end(), false));
    if (missing)
      Add(path, 0, name + ": " + std::to_string(missing) + " active records have no entry");
  }

  const CheckTarget& target_;
  FileSystem* fs_;
  CheckReport report_;
  std::unique_ptr<File> data_;
  Header hdr_;
  uint32_t reclen_ = 0;
  bool data_ok_ = false;
  std::vector<uint32_t> active_;  // positions, ascending
  File* key_file_ = nullptr;
  uint32_t logical_end_ = 0;
};

}  // namespace

CheckReport CheckFiles(const CheckTarget& target, FileSystem* fs) {
  Checker c(target, fs ? fs : CurrentFileSystem());
  return c.Run();
}

}  // namespace isam
