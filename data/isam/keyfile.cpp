// Key files: headers, the node cache and the B+tree operations.
#include "data/isam/keyfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "data/isam/status.h"
#include "data/isam/sync.h"

namespace isam {
namespace {

// Bytes of a node's header as used here: 0 kind, 1 key number, 2 entry count, 4 first child of a
// branch or next free node, 8 checksum, 12 the node's own position.
uint8_t Kind(const uint8_t* n) { return n[0]; }
int Count(const uint8_t* n) { return Get16(n + 2); }
void SetCount(uint8_t* n, int c) { Put16(n + 2, static_cast<uint16_t>(c)); }
// The child for keys below entry 0. Each entry of a branch carries the child to its right, so a
// branch with n entries has n + 1 children, and one with no entries still has this one.
uint32_t Child0(const uint8_t* n) { return Get32(n + 4); }

// Versions are unique across every key file and open of the process, so a
// cursor can never match a file it was not made on.
std::atomic<uint64_t> g_versions{0};
// Counts before it returns, so 0 is not handed out at the start; cursors use version 0 to mean
// that they point nowhere.
uint64_t NextVersion() { return ++g_versions; }

// Returned by StepCursor only: the cursor does not point where the seek starts.
constexpr int kStaleCursor = -1;

// Neighbouring leaves that a read-ahead looks into.
constexpr int kMaxLookLeaves = 4;

// Entry arithmetic for one key: klen key bytes, then a 4-byte pointer. In a leaf the pointer is
// the record position, in a branch it is the child holding keys from that entry's key upward.
struct Layout {
  int klen;
  int es;  // entry size
  uint8_t* Entry(uint8_t* n, int i) const { return n + kNodeHeader + i * es; }
  const uint8_t* Entry(const uint8_t* n, int i) const { return n + kNodeHeader + i * es; }
  uint32_t Ptr(const uint8_t* n, int i) const { return Get32(Entry(n, i) + klen); }
  // First entry whose key is >= key (lower) or > key (upper).
  int Bound(const uint8_t* n, const uint8_t* key, bool upper) const {
    // With keys 10, 20, 30 and a search for 20, lower gives 1 and upper gives 2. The result equals
    // the count when no entry qualifies, so callers must test it before they read an entry.
    int lo = 0, hi = Count(n);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = std::memcmp(Entry(n, mid), key, static_cast<size_t>(klen));
      if (c < 0 || (upper && c == 0))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  void InsertAt(uint8_t* n, int i, const uint8_t* key, uint32_t ptr) const {
    int c = Count(n);
    // There must be room for one more entry: the capacity is not tested here. Source and target
    // overlap, hence memmove.
    std::memmove(Entry(n, i + 1), Entry(n, i), static_cast<size_t>((c - i) * es));
    std::memcpy(Entry(n, i), key, static_cast<size_t>(klen));
    Put32(Entry(n, i) + klen, ptr);
    SetCount(n, c + 1);
  }
  void RemoveAt(uint8_t* n, int i) const {
    int c = Count(n);
    std::memmove(Entry(n, i), Entry(n, i + 1), static_cast<size_t>((c - i - 1) * es));
    // The last slot is still a copy of its neighbour after the move. Zeroing it keeps the unused
    // part of the node free of old keys.
    std::memset(Entry(n, c - 1), 0, static_cast<size_t>(es));
    SetCount(n, c - 1);
  }
};

}  // namespace

// ---- Opening and closing ----------------------------------------------------

int KeyFile::Create(FileSystem* fs, const std::string& path, const std::vector<int>& key_lengths) {
  int nkeys = static_cast<int>(key_lengths.size());
  if (nkeys < 1 || nkeys > kMaxKeysPerFile) return kBadArgument;
  std::unique_ptr<File> f;
  int err = fs->Open(path, OpenMode::kCreateNew, &f);
  if (err == EEXIST) return kExists;
  if (err) return kCannotCreate;
  uint8_t block[kKeyHeaderArea];
  std::memset(block, 0, sizeof block);
  for (int k = 0; k < nkeys; ++k) {
    Header h;
    // Both ends are offsets of a last byte, not sizes. Ending right at the header area means that
    // the file holds no node yet.
    h.physical_end = kKeyHeaderArea - 1;
    h.logical_end = kKeyHeaderArea - 1;
    h.node_size = kNodeSize;
    h.record_length = static_cast<uint16_t>(key_lengths[k] + 4);
    h.file_type = kTypeKey;
    h.key_length = static_cast<uint16_t>(key_lengths[k]);
    // Only the first header tells how many follow: with three keys it holds 2 and the other two
    // hold 0. Open checks this against the key list it is given.
    h.further_keys = static_cast<uint16_t>(k == 0 ? nkeys - 1 : 0);
    h.key_number = static_cast<uint16_t>(k);
    EncodeHeader(h, block + k * kHeaderSize);
  }
  err = f->WriteAt(0, block, sizeof block);
  if (!err) err = MaybeSync(f.get(), SyncPoint::kCreate);
  // The file is closed even after a failed write, and the first error is the one kept. Any failure
  // removes the new file; one that existed before is not touched, since kCreateNew has already
  // returned.
  int cerr = f->Close();
  if (!err) err = cerr;
  if (err) {
    fs->Remove(path);
    return kCannotCreate;
  }
  return kOk;
}

int KeyFile::Open(FileSystem* fs, const std::string& path, const std::vector<int>& key_lengths,
                  bool read_only) {
  int nkeys = static_cast<int>(key_lengths.size());
  if (nkeys < 1 || nkeys > kMaxKeysPerFile) return kBadArgument;
  path_ = path;
  read_only_ = read_only;
  // Taken before the file is even opened, so cursors from an earlier open of this object are stale
  // whatever happens next.
  version_ = NextVersion();
  checked_.clear();
  int err = fs->Open(path, read_only ? OpenMode::kReadOnly : OpenMode::kReadWrite, &file_);
  if (err == ENOENT) return kNoFile;
  if (err) return kOpenFailed;
  // Later failures leave through here, so that file_ is null again and the other methods see the
  // object as not open.
  auto fail = [this](int st) {
    file_->Close();
    file_.reset();
    return st;
  };
  uint64_t size = 0;
  if (file_->Size(&size)) return fail(kReadFailed);
  size_t got = 0;
  if (file_->ReadAt(0, header_block_, kKeyHeaderArea, &got)) return fail(kReadFailed);
  if (got < kKeyHeaderArea) return fail(kTruncated);

  trees_.assign(static_cast<size_t>(nkeys), Tree{});
  for (int k = 0; k < nkeys; ++k) {
    Header& h = headers_[k];
    h = DecodeHeader(header_block_ + k * kHeaderSize);
    if (h.version != kFormatVersion) return fail(kBadVersion);
    if (h.file_type != kTypeKey || h.node_size != kNodeSize ||
        h.key_length != key_lengths[k] || h.key_number != k ||
        (k == 0 && h.further_keys != nkeys - 1))
      return fail(kHeaderMismatch);
    if (key_lengths[k] < 1 || key_lengths[k] > kMaxKeyLength) return fail(kBadArgument);
  }
  const Header& h0 = headers_[0];
  // A file left marked is rebuilt whatever else is wrong with it: say so
  // before looking at ends a crash may have left behind.
  if (!read_only && h0.mark != 0) return fail(kNotClosed);
  physical_end_ = h0.physical_end;
  logical_end_ = h0.logical_end;
  free_head_ = h0.deleted_head;
  // The byte after the logical end must start a node, so the end plus one is a multiple of the
  // node size. The sum is 64 bits wide because an end of 0xFFFFFFFF would wrap to 0.
  if (logical_end_ < kKeyHeaderArea - 1 || (logical_end_ + 1ull) % kNodeSize != 0 ||
      physical_end_ < logical_end_)
    return fail(kBadHeader);
  if (size < logical_end_ + 1ull) return fail(kTruncated);
  // ValidNodePos judges against logical_end_, so the ends must be set before this test and before
  // the roots are tested below.
  if (free_head_ != 0 && !ValidNodePos(free_head_)) return fail(kBadHeader);
  for (int k = 0; k < nkeys; ++k) {
    const Header& h = headers_[k];
    Tree& t = trees_[static_cast<size_t>(k)];
    t.key_length = key_lengths[k];
    t.capacity = NodeCapacity(t.key_length);
    t.root = h.root;
    t.height = h.height;
    t.count = h.count;
    // Root and height are both zero (an empty tree, whose count must be zero too) or both set. The
    // descent relies on the height to know where the leaves are, so a mismatch must not get past
    // this point.
    if ((t.root == 0) != (t.height == 0) || t.height > kMaxTreeHeight ||
        (t.root != 0 && !ValidNodePos(t.root)) || (t.root == 0 && t.count != 0))
      return fail(kBadHeader);
  }
  marked_ = false;
  poison_ = 0;
  return kOk;
}

// Without `clean`, or after a failure has poisoned the file, the mark stays set on disk and the
// next writable Open returns kNotClosed. A file that was not changed has no mark to clear, so
// nothing is written. A second call finds no file and returns kOk.
int KeyFile::Close(bool clean) {
  if (!file_) return kOk;
  int st = kOk;
  if (clean && !read_only_ && marked_ && !poison_) {
    // The headers go out with the mark still set and are synced with the
    // nodes; only then is the mark cleared, by a one-byte write, so that no
    // torn header write can leave a clear mark over stale headers.
    st = WriteHeaders();
    if (!st && MaybeSync(file_.get(), SyncPoint::kKeyHeaders)) st = kSyncFailed;
    if (!st) {
      const uint8_t clear = 0;
      int err = file_->WriteAt(56, &clear, 1);
      if (err) st = WriteStatus(err);
    }
    if (!st && MaybeSync(file_.get(), SyncPoint::kClose)) st = kSyncFailed;
    if (!st) marked_ = false;
  }
  // A close error is reported only when nothing failed earlier, so the first cause is not hidden.
  if (file_->Close() && !st) st = kCloseFailed;
  file_.reset();
  checked_.clear();
  version_ = NextVersion();
  return st;
}

// Insert and Erase call this before they write or allocate any node. Only the first change after
// an Open pays for the header write and sync; later ones return at once.
int KeyFile::EnsureMarked() {
  if (read_only_) return kBadArgument;
  if (poison_) return kFileFailed;
  if (marked_) return kOk;
  // Set before WriteHeaders, which takes the mark byte from this flag.
  marked_ = true;
  int st = WriteHeaders();
  // The mark must be on disk before the first node write. Otherwise a crash could leave changed
  // nodes under headers that look cleanly closed.
  if (!st && MaybeSync(file_.get(), SyncPoint::kKeyMark)) st = kSyncFailed;
  if (st) return Poison(st);
  return kOk;
}

// Brings the encoded header block up to date from the trees and writes it whole. The ends and the
// free list belong to the file, so every key's header gets the same values, though Open reads them
// from the first one only.
int KeyFile::WriteHeaders() {
  for (int k = 0; k < keys(); ++k) {
    Header& h = headers_[k];
    const Tree& t = trees_[static_cast<size_t>(k)];
    h.physical_end = physical_end_;
    h.logical_end = logical_end_;
    h.deleted_head = free_head_;
    h.mark = (k == 0 && marked_) ? 0xFF : 0;  // the file's mark lives in the first header
    h.root = t.root;
    h.height = static_cast<uint16_t>(t.height);
    h.count = t.count;
    EncodeHeader(h, header_block_ + k * kHeaderSize);
  }
  int err = file_->WriteAt(0, header_block_, kKeyHeaderArea);
  return err ? WriteStatus(err) : kOk;
}

// Keeps the first failure and hands back the given one, so a caller can return it in the same
// step. From then on searches and changes get kFileFailed until a successful Open resets it.
int KeyFile::Poison(int status) {
  if (!poison_) poison_ = status;
  return status;
}

// ---- Nodes ------------------------------------------------------------------

bool KeyFile::ValidNodePos(uint32_t pos) const {
  // A position is valid when it lies on a node boundary behind the headers and the whole node ends
  // within the logical end. The sum is widened so that a position near 4 GiB does not wrap.
  return pos >= kKeyHeaderArea && (pos - kKeyHeaderArea) % kNodeSize == 0 &&
         static_cast<uint64_t>(pos) + kNodeSize - 1 <= logical_end_;
}

// One flag per node, by its index after the headers. The vector grows by a quarter more than
// needed: index 100 makes it 126 long. A node beyond its end counts as unchecked, so clearing one
// there needs no growth.
void KeyFile::SetChecked(uint32_t pos, bool ok) {
  size_t i = (pos - kKeyHeaderArea) / kNodeSize;
  if (i >= checked_.size()) {
    if (!ok) return;
    checked_.resize(i + 1 + i / 4, 0);
  }
  checked_[i] = ok ? 1 : 0;
}

// Returns a pointer into the file's view or, when the view does not reach the node, into scratch_.
// A scratch pointer holds only until the next LoadNode, so callers that load another node or edit
// this one must copy it first.
int KeyFile::LoadNode(uint32_t pos, const uint8_t** out) {
  if (!ValidNodePos(pos)) return kBadNode;
  uint64_t size = 0;
  const uint8_t* view = file_->View(&size);
  const uint8_t* n;
  if (view && static_cast<uint64_t>(pos) + kNodeSize <= size) {
    n = view + pos;
    size_t i = (pos - kKeyHeaderArea) / kNodeSize;
    if (i < checked_.size() && checked_[i]) {
      *out = n;
      return kOk;
    }
  } else {
    size_t got = 0;
    if (file_->ReadAt(pos, scratch_.data(), kNodeSize, &got)) return kReadFailed;
    if (got < kNodeSize) return kTruncated;
    n = scratch_.data();
    // The view is dropped so that the flag below is not set: bytes read into scratch_ are checked
    // on every load, and the flags speak only for bytes seen in the view.
    view = nullptr;
  }
  // The stored position catches a node that is intact in itself but lies in the wrong place, which
  // the checksum alone would accept.
  if (Get32(n + 8) != NodeChecksum(n) || Get32(n + 12) != pos) return kBadNode;
  if (view) SetChecked(pos, true);
  *out = n;
  return kOk;
}

int KeyFile::VerifyNodes() {
  // Goes through every node slot up to the logical end, free nodes included, and not through the
  // trees. With a view it also sets the checked flags that Upcoming needs for neighbouring leaves.
  // The 64-bit position cannot wrap at the end of a 4 GiB file.
  for (uint64_t pos = kKeyHeaderArea; pos + kNodeSize <= logical_end_ + 1ull; pos += kNodeSize) {
    const uint8_t* n = nullptr;
    if (int st = LoadNode(static_cast<uint32_t>(pos), &n)) return st;
    if (n[0] != kNodeLeaf && n[0] != kNodeBranch && n[0] != kNodeFree) {
      // LoadNode has just flagged the node as checked because its checksum holds. The flag is
      // taken back, since its kind is unknown.
      SetChecked(static_cast<uint32_t>(pos), false);
      return kBadNode;
    }
  }
  return kOk;
}

int KeyFile::ViewTreeNode(int k, uint32_t pos, int depth, const uint8_t** out) {
  const uint8_t* n = nullptr;
  int st = LoadNode(pos, &n);
  if (st) return st;
  const Tree& t = trees_[static_cast<size_t>(k)];
  // Depth 0 is the root and height - 1 the leaves. Kind and key number must fit the place in the
  // tree, so a pointer into another key's tree or to a free node is caught here.
  bool leaf = depth == t.height - 1;
  if (Kind(n) != (leaf ? kNodeLeaf : kNodeBranch) || n[1] != k) return kBadNode;
  int c = Count(n);
  // An empty leaf is an error, because Erase frees a leaf with its last entry. A branch with no
  // entries is allowed: it still has its first child.
  if (c > t.capacity || (leaf && c < 1)) return kBadNode;
  *out = n;
  return kOk;
}

// Gives the caller its own copy, which can be edited and outlives later loads.
int KeyFile::ReadTreeNode(int k, uint32_t pos, int depth, Node* out) {
  const uint8_t* n = nullptr;
  int st = ViewTreeNode(k, pos, depth, &n);
  if (st) return st;
  std::memcpy(out->data(), n, kNodeSize);
  return kOk;
}

int KeyFile::WriteNode(uint32_t pos, Node& node) {
  // The position goes in before the checksum is computed, because a load verifies both.
  Put32(node.data() + 12, pos);
  Put32(node.data() + 8, 0);
  Put32(node.data() + 8, NodeChecksum(node.data()));
  // Renewed before the write, so cursors go stale even when the write fails and leaves the node in
  // doubt.
  version_ = NextVersion();  // every cursor on this file is stale from here on
  int err = file_->WriteAt(pos, node.data(), kNodeSize);
  // What the view shows now is exactly this node, or (after a failure) bytes
  // that must be checked again before they are used.
  SetChecked(pos, err == 0);
  return err ? WriteStatus(err) : kOk;
}

// Takes the head of the free list first and extends the file only when the list is empty. Only the
// fields in memory change here: the caller must write the node, and the new list head and ends
// reach the disk with the next WriteHeaders.
int KeyFile::AllocNode(uint32_t* pos) {
  if (free_head_ != 0) {
    const uint8_t* n = nullptr;
    int st = LoadNode(free_head_, &n);
    if (st) return st;
    uint32_t next = Get32(n + 4);
    if (Kind(n) != kNodeFree || (next != 0 && !ValidNodePos(next))) return kBadNode;
    *pos = free_head_;
    free_head_ = next;
    return kOk;
  }
  // Positions are 32 bits wide, so the new last byte must still fit in one.
  if (static_cast<uint64_t>(logical_end_) + kNodeSize > 0xFFFFFFFFull) return kFileTooLarge;
  *pos = logical_end_ + 1;
  logical_end_ += kNodeSize;
  if (physical_end_ < logical_end_) physical_end_ = logical_end_;
  return kOk;
}

int KeyFile::FreeNode(uint32_t pos) {
  Node n{};
  n[0] = kNodeFree;
  // The freed node links to the old head and becomes the head itself, so the node freed last is
  // reused first. The head moves only after the write has succeeded.
  Put32(n.data() + 4, free_head_);
  int st = WriteNode(pos, n);
  if (st) return st;
  free_head_ = pos;
  return kOk;
}

// ---- Searching --------------------------------------------------------------

int KeyFile::Descend(int k, const uint8_t* key, bool leftmost, bool rightmost, TreePath* path,
                     uint32_t* leaf_pos, const uint8_t** leaf) {
  // Walks from the root to a leaf and records in `path` each branch passed with the child taken
  // and its entry count. StepLeaf and the changes work back up from that record. The path must
  // come in empty, since its depth is where the walk starts.
  const Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  uint32_t pos = t.root;
  if (pos == 0) return kNotFound;
  for (int depth = path->depth; depth < t.height; ++depth) {
    const uint8_t* n = nullptr;
    int st = ViewTreeNode(k, pos, depth, &n);
    if (st) return st;
    if (depth == t.height - 1) {
      *leaf = n;
      *leaf_pos = pos;
      return kOk;
    }
    int cnt = Count(n);
    // The upper bound counts the separators that are <= key, which is the child's index. With
    // separators 20 and 40, key 15 takes child 0, key 20 takes child 1 (the pointer of entry 0)
    // and key 50 takes child 2.
    int c = leftmost ? 0 : rightmost ? cnt : L.Bound(n, key, true);
    path->push_back({pos, c, cnt});
    pos = c == 0 ? Child0(n) : L.Ptr(n, c - 1);
  }
  return kBadNode;
}

int KeyFile::StepLeaf(int k, TreePath* path, bool forward, uint32_t* leaf_pos,
                      const uint8_t** leaf) {
  // Leaves hold no links to each other. The way to the next one leads up the path to the nearest
  // branch with a child left in that direction, then down along the near edge. When no branch has
  // one, the path ends up empty and the result is kNotFound.
  const Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  while (!path->empty()) {
    PathStep& step = path->back();
    if (forward ? step.child < step.count : step.child > 0) {
      const uint8_t* b = nullptr;
      int st = ViewTreeNode(k, step.pos, path->depth - 1, &b);
      if (st) return st;
      // The path was recorded with this count. A different one means that the child index no
      // longer fits the branch.
      if (Count(b) != step.count) return kBadNode;
      step.child += forward ? 1 : -1;
      uint32_t child = step.child == 0 ? Child0(b) : L.Ptr(b, step.child - 1);
      // Continue below that child, at the extreme end toward the step.
      int depth = path->depth;
      uint32_t pos = child;
      for (; depth < t.height; ++depth) {
        const uint8_t* n = nullptr;
        st = ViewTreeNode(k, pos, depth, &n);
        if (st) return st;
        if (depth == t.height - 1) {
          *leaf = n;
          *leaf_pos = pos;
          return kOk;
        }
        int cnt = Count(n);
        int c = forward ? 0 : cnt;
        path->push_back({pos, c, cnt});
        pos = c == 0 ? Child0(n) : L.Ptr(n, c - 1);
      }
      return kBadNode;
    }
    path->pop_back();
  }
  return kNotFound;
}

int KeyFile::StepCursor(int k, bool forward, const uint8_t* key, uint32_t from, KeyCursor* cur,
                        uint8_t* found, uint32_t* position) {
  const Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  // The leaf where the cursor saw it in the view needs no lookup or check
  // again while the version holds.
  const uint8_t* leaf = cur->leaf_bytes;
  if (!leaf && ViewTreeNode(k, cur->leaf, t.height - 1, &leaf) != kOk) return kStaleCursor;
  // The caller has already matched the cursor's version and key. What is left to test is whether
  // the entry under the cursor is the one the step should start from; if not, kStaleCursor leaves
  // the cursor as it was.
  int n = Count(leaf);
  if (cur->slot >= n) return kStaleCursor;
  // The step starts at the entry of that key value, or of the record at
  // `from`: a record has one entry a key, so its position names the entry.
  if (key ? std::memcmp(L.Entry(leaf, cur->slot), key, static_cast<size_t>(L.klen)) != 0
          : L.Ptr(leaf, cur->slot) != from)
    return kStaleCursor;
  int i = cur->slot + (forward ? 1 : -1);
  uint32_t lp = cur->leaf;
  if (i < 0 || i >= n) {
    int st = StepLeaf(k, &cur->path, forward, &lp, &leaf);
    if (st) {
      // StepLeaf may have popped the path, so it no longer describes a place in the tree and the
      // cursor must not be used again.
      cur->version = 0;
      return st;
    }
    i = forward ? 0 : Count(leaf) - 1;
  }
  cur->leaf = lp;
  cur->slot = i;
  // Bytes in scratch_ are overwritten by the next load. Only a pointer into the view may be kept
  // in the cursor.
  cur->leaf_bytes = leaf == scratch_.data() ? nullptr : leaf;
  if (found) std::memcpy(found, L.Entry(leaf, i), static_cast<size_t>(L.klen));
  *position = L.Ptr(leaf, i);
  return kOk;
}

int KeyFile::Upcoming(const KeyCursor& cur, bool forward, uint32_t* positions, int max) {
  // A look ahead reports no errors: whatever stops it just yields fewer positions, or none. The
  // cursor is not moved.
  if (!file_ || poison_ || cur.version != version_ || cur.key < 0 || cur.key >= keys()) return 0;
  const Tree& t = trees_[static_cast<size_t>(cur.key)];
  Layout L{t.key_length, t.key_length + 4};
  const int dir = forward ? 1 : -1;
  const uint8_t* leaf = nullptr;
  if (ViewTreeNode(cur.key, cur.leaf, t.height - 1, &leaf) != kOk) return 0;
  // Entries outside the set the cursor walks end the look.
  auto in_set = [&](const uint8_t* node, int i) {
    return cur.bound_len == 0 ||
           std::memcmp(L.Entry(node, i), cur.bound, static_cast<size_t>(cur.bound_len)) == 0;
  };
  int got = 0;
  // The entries of `node` from `i` on while they are in the set; false when
  // the set ends there. Keys are in order: when the last one to be taken is
  // in the set, so is every one before it, and none needs a compare.
  auto take = [&](const uint8_t* node, int i) {
    // The smaller of the room left and the entries left in this direction. Going forward from
    // entry 38 of 40 with room for 7 gives 2; going backward from entry 1 gives 2 as well (entries
    // 1 and 0).
    const int want = std::min(max - got, forward ? Count(node) - i : i + 1);
    if (want <= 0) return true;
    const bool all = in_set(node, i + dir * (want - 1));
    for (int j = 0; j < want; ++j, i += dir) {
      if (!all && !in_set(node, i)) return false;
      positions[got++] = L.Ptr(node, i);
    }
    return true;
  };
  if (!take(leaf, cur.slot + dir)) return got;
  if (got == max || cur.path.empty()) return got;
  // On into the neighbouring leaves under the same branch. Their bytes are
  // touched together first, so that reaching them overlaps; a leaf whose
  // checksum has not been checked yet ends the look.
  const PathStep& up = cur.path.steps[cur.path.depth - 1];
  const uint8_t* b = nullptr;
  if (ViewTreeNode(cur.key, up.pos, cur.path.depth - 1, &b) != kOk || Count(b) != up.count) return got;
  uint64_t size = 0;
  const uint8_t* view = file_->View(&size);
  if (!view) return got;
  uint32_t leaves[kMaxLookLeaves];
  int nl = 0;
  // Child numbers run from 0 to the count inclusive, one more than there are entries.
  for (int child = up.child + dir; nl < kMaxLookLeaves && child >= 0 && child <= up.count; child += dir) {
    uint32_t pos = child == 0 ? Child0(b) : L.Ptr(b, child - 1);
    size_t ni = (pos - kKeyHeaderArea) / kNodeSize;
    if (!ValidNodePos(pos) || pos + static_cast<uint64_t>(kNodeSize) > size || ni >= checked_.size() ||
        !checked_[ni])
      break;
    leaves[nl++] = pos;
  }
  uint8_t touched = 0;
  for (int j = 0; j < nl; ++j)
    for (uint32_t off = 0; off < kNodeSize; off += 64) touched |= view[leaves[j] + off];
  // Stored in a member so that the reads above have a use and are not dropped.
  touch_sink_ = touched;
  for (int j = 0; j < nl && got < max; ++j) {
    const uint8_t* n = nullptr;
    if (ViewTreeNode(cur.key, leaves[j], t.height - 1, &n) != kOk) break;
    if (!take(n, forward ? 0 : Count(n) - 1)) return got;
  }
  return got;
}

int KeyFile::StepFrom(int k, bool forward, uint32_t from, uint8_t* found, uint32_t* position,
                      KeyCursor* cursor, bool* stale) {
  *stale = true;
  // `*stale` stays true whenever no step was tried. Together with kOk it means that `found` and
  // `*position` were not set and the caller has to search for the place anew.
  if (!file_) return kNotStarted;
  if (poison_) return kFileFailed;
  if (!cursor || cursor->version != version_ || cursor->key != k) return kOk;
  int st = StepCursor(k, forward, nullptr, from, cursor, found, position);
  if (st == kStaleCursor) return kOk;
  *stale = false;
  return st;
}

int KeyFile::Seek(int k, SeekMode mode, const uint8_t* key, uint8_t* found, uint32_t* position,
                  KeyCursor* cursor) {
  if (!file_) return kNotStarted;
  if (poison_) return kFileFailed;
  const Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  // A step to the next or previous key can start from the cursor when nothing was written since.
  // If the cursor stands on another key, the full search below is done instead.
  if (cursor && cursor->version == version_ && cursor->key == k &&
      (mode == SeekMode::kGreater || mode == SeekMode::kLess)) {
    int st = StepCursor(k, mode == SeekMode::kGreater, key, 0, cursor, found, position);
    if (st != kStaleCursor) return st;
  }
  KeyCursor local;
  KeyCursor* cur = cursor ? cursor : &local;
  // Cleared first and set again only at the end, so a search that fails leaves a cursor that
  // cannot be stepped.
  cur->version = 0;
  cur->path.depth = 0;
  cur->ahead = 0;
  uint32_t lp = 0;
  const uint8_t* leaf = nullptr;
  bool left = mode == SeekMode::kFirst, right = mode == SeekMode::kLast;
  int st = Descend(k, key, left, right, &cur->path, &lp, &leaf);
  if (st) return st;
  int n = Count(leaf);
  int i = 0;
  switch (mode) {
    case SeekMode::kFirst: i = 0; break;
    case SeekMode::kLast: i = n - 1; break;
    case SeekMode::kEqual:
      i = L.Bound(leaf, key, false);
      if (i >= n || std::memcmp(L.Entry(leaf, i), key, static_cast<size_t>(L.klen)) != 0)
        return kNotFound;
      break;
    case SeekMode::kGreaterEq:
    case SeekMode::kGreater:
      // The descent picks the leaf where the key would belong, but the answer may lie in the next
      // one. With leaves 10, 20 and 30, 40, a search for a key above 25 ends past the first leaf
      // and steps on to 30.
      i = L.Bound(leaf, key, mode == SeekMode::kGreater);
      if (i >= n) {
        st = StepLeaf(k, &cur->path, true, &lp, &leaf);
        if (st) return st;
        i = 0;
      }
      break;
    case SeekMode::kLessEq:
    case SeekMode::kLess:
      // The entry before the bound: with 10, 20, 30 and key 20, kLessEq gives 2 - 1 = 1 (20) and
      // kLess gives 1 - 1 = 0 (10). A result of -1 means that the entry is the last one of the
      // leaf to the left.
      i = L.Bound(leaf, key, mode == SeekMode::kLessEq) - 1;
      if (i < 0) {
        st = StepLeaf(k, &cur->path, false, &lp, &leaf);
        if (st) return st;
        i = Count(leaf) - 1;
      }
      break;
  }
  if (found) std::memcpy(found, L.Entry(leaf, i), static_cast<size_t>(L.klen));
  *position = L.Ptr(leaf, i);
  if (cursor) {
    cursor->version = version_;
    cursor->key = k;
    cursor->leaf = lp;
    cursor->slot = i;
    cursor->leaf_bytes = leaf == scratch_.data() ? nullptr : leaf;
  }
  return kOk;
}

// ---- Changing ---------------------------------------------------------------

int KeyFile::Insert(int k, const uint8_t* key, uint32_t position) {
  if (!file_) return kNotStarted;
  int st = EnsureMarked();
  if (st) return st;
  Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  if (t.root == 0) {
    uint32_t pos;
    st = AllocNode(&pos);
    if (st) return Poison(st);
    Node n{};
    n[0] = kNodeLeaf;
    n[1] = static_cast<uint8_t>(k);
    L.InsertAt(n.data(), 0, key, position);
    st = WriteNode(pos, n);
    if (st) return Poison(st);
    // The tree points to the node only once it has been written.
    t.root = pos;
    t.height = 1;
    t.count = 1;
    return kOk;
  }
  TreePath path;
  uint32_t lp = 0;
  const uint8_t* lv = nullptr;
  st = Descend(k, key, false, false, &path, &lp, &lv);
  if (st) return Poison(st);
  Node leaf;
  // Copied because the bytes may lie in scratch_, which AllocNode can overwrite when it loads a
  // free node.
  std::memcpy(leaf.data(), lv, kNodeSize);
  int n = Count(leaf.data());
  int i = L.Bound(leaf.data(), key, false);
  if (i < n && std::memcmp(L.Entry(leaf.data(), i), key, static_cast<size_t>(L.klen)) == 0)
    return kDuplicate;
  if (n < t.capacity) {
    L.InsertAt(leaf.data(), i, key, position);
    st = WriteNode(lp, leaf);
  } else {
    // Split: the lower half stays, the upper half moves to a new right leaf.
    std::vector<uint8_t> all(static_cast<size_t>((n + 1) * L.es));
    // All n + 1 entries are laid out in order first, so it does not matter which half the new key
    // falls into. With n = 4, the left leaf keeps 2 and the right one gets 3.
    std::memcpy(all.data(), L.Entry(leaf.data(), 0), static_cast<size_t>(i * L.es));
    std::memcpy(all.data() + i * L.es, key, static_cast<size_t>(L.klen));
    Put32(all.data() + i * L.es + L.klen, position);
    std::memcpy(all.data() + (i + 1) * L.es, L.Entry(leaf.data(), i),
                static_cast<size_t>((n - i) * L.es));
    int left = (n + 1) / 2, right = n + 1 - left;
    uint32_t rp;
    st = AllocNode(&rp);
    if (st) return Poison(st);
    Node r{};
    r[0] = kNodeLeaf;
    r[1] = static_cast<uint8_t>(k);
    SetCount(r.data(), right);
    std::memcpy(L.Entry(r.data(), 0), all.data() + left * L.es, static_cast<size_t>(right * L.es));
    std::memset(L.Entry(leaf.data(), 0), 0, kNodeSize - kNodeHeader);
    std::memcpy(L.Entry(leaf.data(), 0), all.data(), static_cast<size_t>(left * L.es));
    SetCount(leaf.data(), left);
    // The new right leaf goes first: if its write fails, the old leaf in the file still holds all
    // its entries.
    st = WriteNode(rp, r);
    if (!st) st = WriteNode(lp, leaf);
    // The right leaf's first key becomes the separator. It is copied up and stays in the leaf too,
    // because only leaves hold record positions.
    if (!st) st = InsertUp(k, path, all.data() + left * L.es, rp);
  }
  if (st) return Poison(st);
  t.count++;
  return kOk;  // the headers follow at the clean close
}

// Hooks the new node `right` in next to the child the path went through, splitting full branches
// on the way up. Each split leaves a new separator and right node for the next level.
int KeyFile::InsertUp(int k, TreePath& path, const uint8_t* sep_in, uint32_t right) {
  Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  std::vector<uint8_t> sep(sep_in, sep_in + L.klen);
  while (!path.empty()) {
    PathStep step = path.back();
    path.pop_back();
    Node b;
    // After the pop, the path's size is the depth of the branch just taken off it.
    int st = ReadTreeNode(k, step.pos, static_cast<int>(path.size()), &b);
    if (st) return st;
    int n = Count(b.data());
    if (n < t.capacity) {
      // Entry i carries child i + 1, so the new right neighbour of child c belongs at entry c.
      L.InsertAt(b.data(), step.child, sep.data(), right);
      return WriteNode(step.pos, b);
    }
    // Split the branch: entry `mid` moves up, its child becomes the new
    // right branch's first child.
    std::vector<uint8_t> all(static_cast<size_t>((n + 1) * L.es));
    int c = step.child;
    std::memcpy(all.data(), L.Entry(b.data(), 0), static_cast<size_t>(c * L.es));
    std::memcpy(all.data() + c * L.es, sep.data(), static_cast<size_t>(L.klen));
    Put32(all.data() + c * L.es + L.klen, right);
    std::memcpy(all.data() + (c + 1) * L.es, L.Entry(b.data(), c),
                static_cast<size_t>((n - c) * L.es));
    // With n = 4, m is 5 and mid is 2: entries 0 and 1 stay, entry 2 moves up, entries 3 and 4 go
    // right. Unlike in a leaf split, the middle key stays in neither half.
    int m = n + 1, mid = m / 2;
    uint32_t rp;
    st = AllocNode(&rp);
    if (st) return st;
    Node r{};
    r[0] = kNodeBranch;
    r[1] = static_cast<uint8_t>(k);
    Put32(r.data() + 4, Get32(all.data() + mid * L.es + L.klen));
    SetCount(r.data(), m - mid - 1);
    std::memcpy(L.Entry(r.data(), 0), all.data() + (mid + 1) * L.es,
                static_cast<size_t>((m - mid - 1) * L.es));
    std::memset(L.Entry(b.data(), 0), 0, kNodeSize - kNodeHeader);
    std::memcpy(L.Entry(b.data(), 0), all.data(), static_cast<size_t>(mid * L.es));
    SetCount(b.data(), mid);
    st = WriteNode(rp, r);
    if (!st) st = WriteNode(step.pos, b);
    if (st) return st;
    sep.assign(all.data() + mid * L.es, all.data() + mid * L.es + L.klen);
    right = rp;
  }
  // The root split: a new root above the two halves.
  if (t.height >= kMaxTreeHeight) return kFileTooLarge;
  uint32_t nr;
  int st = AllocNode(&nr);
  if (st) return st;
  Node r{};
  r[0] = kNodeBranch;
  r[1] = static_cast<uint8_t>(k);
  // The old root becomes the first child and the new right node hangs on the single entry. Root
  // and height change only after this node is written.
  Put32(r.data() + 4, t.root);
  L.InsertAt(r.data(), 0, sep.data(), right);
  st = WriteNode(nr, r);
  if (st) return st;
  t.root = nr;
  t.height++;
  return kOk;
}

int KeyFile::Erase(int k, const uint8_t* key, uint32_t position) {
  if (!file_) return kNotStarted;
  if (poison_) return kFileFailed;
  Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  TreePath path;
  uint32_t lp = 0;
  const uint8_t* lv = nullptr;
  int st = Descend(k, key, false, false, &path, &lp, &lv);
  if (st) return st == kNotFound ? st : Poison(st);
  Node leaf;
  std::memcpy(leaf.data(), lv, kNodeSize);
  int n = Count(leaf.data());
  int i = L.Bound(leaf.data(), key, false);
  if (i >= n || std::memcmp(L.Entry(leaf.data(), i), key, static_cast<size_t>(L.klen)) != 0)
    return kNotFound;
  // The key exists but belongs to another record. This and kNotFound return before the file is
  // marked, so a refused erase writes nothing.
  if (L.Ptr(leaf.data(), i) != position) return kBadPosition;
  st = EnsureMarked();
  if (st) return st;
  if (n > 1) {
    // The separators above stay as they are, even when the leaf's first key goes. They are only
    // bounds: with 20 gone from a leaf under separator 20, a search for 20 still comes here and
    // finds nothing. Leaves that run low are not merged either.
    L.RemoveAt(leaf.data(), i);
    st = WriteNode(lp, leaf);
  } else {
    st = FreeNode(lp);
    if (!st) st = EraseFromBranches(k, path);
    // A root branch left with one child gives way to that child.
    while (!st && t.height > 1) {
      Node r;
      st = ReadTreeNode(k, t.root, 0, &r);
      if (st || Count(r.data()) != 0) break;
      // Read from the copy before the old root is freed, because freeing overwrites the child
      // pointer with the free list's link.
      uint32_t child = Child0(r.data());
      st = FreeNode(t.root);
      t.root = child;
      t.height--;
    }
  }
  if (st) return Poison(st);
  t.count--;
  return kOk;  // the headers follow at the clean close
}

// Removes the freed child from its branch. A branch that had no other child is freed as well, and
// the removal goes on one level up.
int KeyFile::EraseFromBranches(int k, TreePath& path) {
  Tree& t = trees_[static_cast<size_t>(k)];
  Layout L{t.key_length, t.key_length + 4};
  while (!path.empty()) {
    PathStep step = path.back();
    path.pop_back();
    Node b;
    int st = ReadTreeNode(k, step.pos, static_cast<int>(path.size()), &b);
    if (st) return st;
    if (Count(b.data()) == 0) {  // its only child went: the branch goes too
      st = FreeNode(step.pos);
      if (st) return st;
      continue;
    }
    if (step.child == 0) {
      // The first child has no entry of its own, so the child of entry 0 takes its place and that
      // separator is dropped. With children A, 20 B, 40 C, removing A leaves B, 40 C, while
      // removing B drops entry 0 and leaves A, 40 C.
      Put32(b.data() + 4, L.Ptr(b.data(), 0));
      L.RemoveAt(b.data(), 0);
    } else {
      L.RemoveAt(b.data(), step.child - 1);
    }
    return WriteNode(step.pos, b);
  }
  // Reached when every branch on the path went, or when the leaf itself was the root: the tree is
  // empty. Root and height go to zero together, as Open demands.
  t.root = 0;
  t.height = 0;
  return kOk;
}

}  // namespace isam
