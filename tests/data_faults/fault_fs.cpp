/*
 * Simulates a disk in memory, so that storage code can be run against failing writes, reads, syncs
 * and power cuts. Handles from Open pass reads, writes, truncations, syncs and views back to the
 * file system, which holds the counters, the armed plan and the cut state they share. A write
 * changes the current bytes and is queued as unsynced; a sync copies them to the durable bytes,
 * while names become durable separately through SyncDir. After a cut these operations fail or show
 * no view until Arm is called again, and AfterPowerCut returns the snapshot.
 */
#include "tests/data_faults/fault_fs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace faults {
namespace {

// The handle shares ownership of its node, so it still works after the name is removed or renamed.
// It holds the file system by plain pointer, so that must outlive it.
class MemFile : public isam::File {
 public:
  MemFile(MemFs* fs, std::shared_ptr<MemFs::Node> node, bool writable)
      : fs_(fs), node_(std::move(node)), writable_(writable) {}

  int ReadAt(uint64_t off, void* buf, size_t n, size_t* got) override {
    return fs_->OnRead(node_.get(), off, buf, n, got);
  }
  int WriteAt(uint64_t off, const void* buf, size_t n) override {
    // Refused before OnWrite, so this attempt does not advance the write count a plan refers to.
    if (!writable_) return EBADF;
    return fs_->OnWrite(node_.get(), off, buf, n);
  }
  int Sync() override { return fs_->OnSync(node_.get()); }
  int Size(uint64_t* size) override {
    *size = node_->current.size();
    return 0;
  }
  int Truncate(uint64_t size) override { return fs_->OnTruncate(node_.get(), size); }
  int Lock() override { return 0; }
  int Close() override { return 0; }
  const uint8_t* View(uint64_t* size) override { return fs_->OnView(node_.get(), size); }

 private:
  MemFs* fs_;
  std::shared_ptr<MemFs::Node> node_;
  bool writable_;
};

}  // namespace

// Restarts the counts and ends a cut, but leaves the files and their unsynced writes as they are.
void MemFs::Arm(const FaultPlan& plan) {
  plan_ = plan;
  writes_ = reads_ = syncs_ = 0;
  fault_hit_ = cut_ = false;
  cut_image_.clear();
}

// Counts run per kind of operation: with nth 3, the third write fires, and with persistent set so
// do the fourth and later ones.
bool MemFs::Fires(Op op, int count) {
  if (plan_.nth == 0 || op != plan_.op) return false;
  if (count == plan_.nth || (plan_.persistent && count > plan_.nth)) {
    fault_hit_ = true;
    return true;
  }
  return false;
}

int64_t MemFs::Used() const {
  int64_t used = 0;
  for (const auto& [name, node] : files_) used += static_cast<int64_t>(node->current.size());
  return used;
}

void MemFs::TakeCutSnapshot() {
  cut_ = true;
  cut_image_.clear();
  std::mt19937_64 rng(plan_.cut_keeps_some_seed);
  for (const auto& [name, node] : files_) {
    // A file whose name is not yet durable is left out whole, even if its bytes were synced.
    if (!node->durable_name) continue;
    std::vector<uint8_t> image = node->durable;
    if (plan_.cut_keeps_some_seed != 0) {
      // Sector by sector, each piece of each write kept or lost on its own;
      // the kept pieces land in the order they were written.
      for (const Node::Pending& w : node->unsynced) {
        uint64_t at = w.off, end = w.off + w.bytes.size();
        while (at < end) {
          // Pieces end at the next multiple of 512: 1000 bytes written at offset 300 split at 512
          // and 1024 into pieces of 212, 512 and 276 bytes.
          uint64_t piece_end = std::min<uint64_t>(end, (at / 512 + 1) * 512);
          if (rng() % 2 == 1) {
            // If an earlier piece was lost, the gap before this one reads as zeros.
            if (image.size() < piece_end) image.resize(piece_end, 0);
            std::memcpy(image.data() + at, w.bytes.data() + (at - w.off), piece_end - at);
          }
          at = piece_end;
        }
      }
    }
    cut_image_[name] = image;
  }
}

int MemFs::OnWrite(Node* node, uint64_t off, const void* buf, size_t n) {
  ++writes_;
  if (cut_) return EIO;  // the machine is off: nothing lands any more
  if (plan_.cut_at_write != 0 && writes_ == plan_.cut_at_write) {
    TakeCutSnapshot();
    return EIO;
  }
  size_t land = n;
  int err = 0;
  if (Fires(Op::kWrite, writes_)) {
    err = plan_.short_write ? ENOSPC : EIO;
    land = plan_.short_write ? n / 2 : 0;
  }
  if (plan_.disk_budget >= 0) {
    // Only growth uses up the budget. With 1000 allowed, 900 used and a 400-byte file, 300 bytes
    // at offset 350 need 250 more but have room for 100, so 400 + 100 - 350 = 150 bytes land. A
    // gap before the write counts as growth too.
    int64_t grow = static_cast<int64_t>(off + n) - static_cast<int64_t>(node->current.size());
    int64_t room = plan_.disk_budget - Used();
    if (grow > 0 && grow > room) {
      fault_hit_ = true;
      int64_t fits = static_cast<int64_t>(node->current.size()) + std::max<int64_t>(room, 0) -
                     static_cast<int64_t>(off);
      land = std::min(land, static_cast<size_t>(std::max<int64_t>(fits, 0)));
      err = ENOSPC;
    }
  }
  if (land > 0) {
    if (node->current.size() < off + land) node->current.resize(off + land, 0);
    std::memcpy(node->current.data() + off, buf, land);
    const uint8_t* b = static_cast<const uint8_t*>(buf);
    // Queues only the bytes that landed, so a short write can leave just its first part after a
    // cut.
    node->unsynced.push_back({off, std::vector<uint8_t>(b, b + land)});
  }
  return err;
}

int MemFs::OnRead(Node* node, uint64_t off, void* buf, size_t n, size_t* got) {
  ++reads_;
  *got = 0;
  if (cut_) return EIO;
  if (Fires(Op::kRead, reads_)) return EIO;
  if (off >= node->current.size()) return 0;
  size_t have = std::min<size_t>(n, node->current.size() - off);
  std::memcpy(buf, node->current.data() + off, have);
  *got = have;
  return 0;
}

// Views are not counted as reads. The pointer is into the live vector, so a write or truncation
// that reallocates it makes the pointer invalid.
const uint8_t* MemFs::OnView(Node* node, uint64_t* size) {
  // Reads that are to fail must come through OnRead; so must every read
  // after a power cut.
  if (cut_ || (plan_.op == Op::kRead && plan_.nth != 0) || node->current.empty()) return nullptr;
  *size = node->current.size();
  return node->current.data();
}

// The durable bytes keep their old length until the next successful sync.
int MemFs::OnTruncate(Node* node, uint64_t size) {
  if (cut_) return EIO;
  if (plan_.truncate_fails) return EIO;
  node->current.resize(size);
  return 0;
}

int MemFs::OnSync(Node* node) {
  ++syncs_;
  if (cut_) return EIO;
  if (plan_.cut_at_sync != 0 && syncs_ == plan_.cut_at_sync) {
    // Taken before the copy below, so the writes this sync was to secure are still at risk. A sync
    // that merely fails also leaves them queued for a later one.
    TakeCutSnapshot();
    return EIO;
  }
  if (Fires(Op::kSync, syncs_)) return EIO;
  node->durable = node->current;
  node->unsynced.clear();
  return 0;
}

int MemFs::Open(const std::string& path, isam::OpenMode mode, std::unique_ptr<isam::File>* out) {
  if (cut_) return EIO;
  auto it = files_.find(path);
  if (mode == isam::OpenMode::kCreateNew) {
    if (it != files_.end()) return EEXIST;
    // The name starts out not durable: syncing the file alone does not carry it through a cut;
    // SyncDir must follow.
    auto node = std::make_shared<Node>();
    files_[path] = node;
    out->reset(new MemFile(this, node, true));
    return 0;
  }
  if (it == files_.end()) return ENOENT;
  out->reset(new MemFile(this, it->second, mode == isam::OpenMode::kReadWrite));
  return 0;
}

int MemFs::Remove(const std::string& path) {
  if (cut_) return EIO;
  return files_.erase(path) ? 0 : ENOENT;
}

int MemFs::Rename(const std::string& from, const std::string& to) {
  if (cut_) return EIO;
  auto it = files_.find(from);
  if (it == files_.end()) return ENOENT;
  // Copied before the erase, which invalidates the iterator. An existing target is replaced.
  auto node = it->second;
  files_.erase(it);
  // Until the next SyncDir, a cut leaves the file under neither name.
  node->durable_name = false;
  files_[to] = node;
  return 0;
}

int MemFs::SyncDir(const std::string&) {
  if (cut_) return EIO;
  // The path is ignored and all names become durable; contents do not, so a new file never synced
  // comes back empty.
  for (auto& [name, node] : files_) node->durable_name = true;
  return 0;
}

int MemFs::Exists(const std::string& path) {
  if (cut_) return EIO;
  return files_.count(path) ? 0 : ENOENT;
}

std::map<std::string, std::vector<uint8_t>> MemFs::Current() const {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& [name, node] : files_) out[name] = node->current;
  return out;
}

std::map<std::string, std::vector<uint8_t>> MemFs::AfterPowerCut() const {
  // Without a cut the plan's seed plays no part here and all unsynced writes are dropped; CutNow
  // applies the seed.
  if (cut_) return cut_image_;
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& [name, node] : files_)
    if (node->durable_name) out[name] = node->durable;
  return out;
}

void MemFs::Load(const std::map<std::string, std::vector<uint8_t>>& files) {
  // Handles opened earlier keep their old nodes and do not see the loaded files.
  files_.clear();
  for (const auto& [name, bytes] : files) {
    auto node = std::make_shared<Node>();
    node->current = node->durable = bytes;
    node->durable_name = true;
    files_[name] = node;
  }
}

void WriteDir(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files) {
  for (const auto& [name, bytes] : files) {
    // Keeps what follows the last slash, so "a/b.dat" becomes "b.dat"; names that differ only in
    // directory would overwrite each other.
    std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    std::ofstream f(dir + "/" + base, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

std::map<std::string, std::vector<uint8_t>> ReadDir(const std::string& dir) {
  std::map<std::string, std::vector<uint8_t>> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream f(path, std::ios::binary);
    out[e->d_name] = std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  closedir(d);
  return out;
}

}  // namespace faults
