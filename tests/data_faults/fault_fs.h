// A file system in memory for the engine's file interface, with faults:
//   - fail the Nth write, read or sync (once, or that one and every later);
//   - short writes (half the bytes land, then an error) and a full disk
//     (writes past a byte budget land as far as it allows, then ENOSPC);
//   - a power cut: every write not yet synced is lost (or, with a seed, a
//     random subset of its 512-byte sectors lands, as a disk's cache may
//     write them in any order), and so is every file name not yet made
//     durable by a directory sync.
// Each file keeps what a power cut would leave (`durable`) beside what a
// running program sees (`current`), which its view shows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/isam/file_io.h"

namespace faults {

enum class Op { kWrite, kRead, kSync };

struct FaultPlan {
  Op op = Op::kWrite;
  int nth = 0;              // 1-based; 0: no fault
  bool persistent = false;  // that one and every later one of the same kind
  bool short_write = false; // a failing write lands its first half
  int64_t disk_budget = -1; // bytes of file data the disk holds; -1: no limit
  int cut_at_write = 0;     // a power cut just before this write (1-based); 0: none
  int cut_at_sync = 0;      // a power cut while this sync is under way (1-based); 0: none
  // At the cut, keep each 512-byte sector of every write not yet synced with
  // a chance of one half (so a write straddling sectors may land in part);
  // 0: lose every unsynced write.
  uint64_t cut_keeps_some_seed = 0;
  // Every truncation fails and changes nothing (a file system that cannot
  // give space back, or a cut that loses it).
  bool truncate_fails = false;
};

class MemFs : public isam::FileSystem {
 public:
  struct Node {
    std::vector<uint8_t> current, durable;
    bool durable_name = false;  // the name survives a power cut
    struct Pending {
      uint64_t off;
      std::vector<uint8_t> bytes;
    };
    std::vector<Pending> unsynced;  // writes since the last sync, in order
  };

  void Arm(const FaultPlan& plan);  // counting starts from here
  void Disarm() { plan_ = FaultPlan(); }

  bool fault_hit() const { return fault_hit_; }  // a planned fault fired
  bool cut() const { return cut_; }              // the power cut happened
  int writes() const { return writes_; }
  int reads() const { return reads_; }
  int syncs() const { return syncs_; }

  // What the program sees now (a process that goes on), or what a power cut
  // leaves (the snapshot taken at the cut, or now when there was none).
  std::map<std::string, std::vector<uint8_t>> Current() const;
  std::map<std::string, std::vector<uint8_t>> AfterPowerCut() const;
  // A power cut now (when none came yet): the unsynced writes are treated as
  // the plan's seed says.
  void CutNow() {
    if (!cut_) TakeCutSnapshot();
  }
  // Loads files as durable content (the state of a directory on disk).
  void Load(const std::map<std::string, std::vector<uint8_t>>& files);

  // isam::FileSystem
  int Open(const std::string& path, isam::OpenMode mode, std::unique_ptr<isam::File>* out) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncDir(const std::string& path_in_dir) override;
  int Exists(const std::string& path) override;

  // Called by the files.
  int OnWrite(Node* node, uint64_t off, const void* buf, size_t n);
  int OnRead(Node* node, uint64_t off, void* buf, size_t n, size_t* got);
  int OnSync(Node* node);
  int OnTruncate(Node* node, uint64_t size);
  // The file's view: its current bytes, which every write changes in place
  // (none while reads are to fail or after a power cut).
  const uint8_t* OnView(Node* node, uint64_t* size);

 private:
  bool Fires(Op op, int count);
  void TakeCutSnapshot();
  int64_t Used() const;

  std::map<std::string, std::shared_ptr<Node>> files_;
  FaultPlan plan_;
  int writes_ = 0, reads_ = 0, syncs_ = 0;
  bool fault_hit_ = false;
  bool cut_ = false;
  std::map<std::string, std::vector<uint8_t>> cut_image_;
};

// Writes `files` into the directory `dir` (which exists), replacing files of
// the same names.
void WriteDir(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files);
// Reads every regular file of `dir`.
std::map<std::string, std::vector<uint8_t>> ReadDir(const std::string& dir);

}  // namespace faults
