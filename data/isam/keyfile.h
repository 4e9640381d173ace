// Internal: one key file, holding a B+tree of 512-byte nodes per key
// (layout in format.h), with a cache of hot nodes.
//
// Nodes are written through as they change; the headers (roots, counts,
// ends) are written when the file is marked (before its first change) and
// at a clean close, and the file is synced at both. After a crash the mark
// is set and the key file is rebuilt from its data file, so nothing in it
// needs to be durable before the clean close. Any failure in the
// middle of a change poisons the file: every later call returns
// kFileFailed and the close leaves the update mark set, so the next open
// refuses the file until its keys are rebuilt from the data file.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/isam/file_io.h"
#include "data/isam/format.h"

namespace isam {

enum class SeekMode { kFirst, kLast, kEqual, kGreaterEq, kGreater, kLessEq, kLess };

class KeyFile {
 public:
  KeyFile() = default;
  KeyFile(const KeyFile&) = delete;
  KeyFile& operator=(const KeyFile&) = delete;

  // Creates a new key file with empty trees; kExists when the path exists,
  // kCannotCreate when it cannot be made. Nothing is left behind on failure.
  static int Create(FileSystem* fs, const std::string& path, const std::vector<int>& key_lengths);

  // Opens an existing key file and checks its headers against `key_lengths`:
  // kNoFile, kOpenFailed, kTruncated, kBadVersion, kHeaderMismatch,
  // kBadHeader, kNotClosed (update mark set; not checked when read_only).
  int Open(FileSystem* fs, const std::string& path, const std::vector<int>& key_lengths,
           int cache_nodes, bool read_only);

  // Clean close: sync, clear the update mark, sync. A poisoned file (or
  // `clean` false) is only closed, its mark left as it is.
  int Close(bool clean);

  // REQUIRES: 0 <= k < keys(); key points at key_length(k) bytes.
  int Insert(int k, const uint8_t* key, uint32_t position);  // kDuplicate if present
  // Removes the entry equal to `key`; kNotFound if none, kBadPosition if it
  // points at another record than `position`.
  int Erase(int k, const uint8_t* key, uint32_t position);
  // Finds the entry that `mode` asks for relative to `key` (ignored for
  // kFirst and kLast); kNotFound if none. `found` may be null.
  int Seek(int k, SeekMode mode, const uint8_t* key, uint8_t* found, uint32_t* position);

  // Sets and syncs the update mark before the first change of this run.
  int Mark() { return EnsureMarked(); }

  int keys() const { return static_cast<int>(trees_.size()); }
  int key_length(int k) const { return trees_[k].key_length; }
  uint32_t entries(int k) const { return trees_[k].count; }
  bool poisoned() const { return poison_ != 0; }
  // Sets the file aside as after a failure of its own (its data file failed).
  void SetAside(int status) { Poison(status); }
  int poison_status() const { return poison_; }

 private:
  struct Tree {
    int key_length = 0;
    int capacity = 0;
    uint32_t root = 0;
    int height = 0;
    uint32_t count = 0;
  };
  using Node = std::array<uint8_t, kNodeSize>;
  struct PathStep {
    uint32_t pos;
    int child;  // 0: the first child, i: the child of entry i-1
    int count;  // entries of that branch
  };

  int EnsureMarked();
  int WriteHeaders();
  bool ValidNodePos(uint32_t pos) const;
  int ReadNode(uint32_t pos, Node* out);
  int ReadTreeNode(int k, uint32_t pos, int depth, Node* out);
  // As ReadTreeNode, but points into the cache instead of copying; the pointer
  // is good only until the next call that reads, writes or drops a node.
  int ViewTreeNode(int k, uint32_t pos, int depth, const Node** out);
  int WriteNode(uint32_t pos, Node& node);
  int AllocNode(uint32_t* pos);
  int FreeNode(uint32_t pos);
  int Descend(int k, const uint8_t* key, bool leftmost, bool rightmost,
              std::vector<PathStep>* path, uint32_t* leaf_pos, Node* leaf);
  int StepLeaf(int k, std::vector<PathStep>* path, bool forward, uint32_t* leaf_pos, Node* leaf);
  int InsertUp(int k, std::vector<PathStep>& path, const uint8_t* sep, uint32_t right);
  int EraseFromBranches(int k, std::vector<PathStep>& path);
  int Poison(int status);

  void CachePut(uint32_t pos, const Node& node);
  const Node* CacheGet(uint32_t pos);
  void CacheDrop(uint32_t pos);

  std::unique_ptr<File> file_;
  std::string path_;
  bool read_only_ = false;
  bool marked_ = false;
  int poison_ = 0;
  uint8_t header_block_[kKeyHeaderArea];
  Header headers_[kMaxKeysPerFile];
  uint32_t physical_end_ = 0;
  uint32_t logical_end_ = 0;
  uint32_t free_head_ = 0;
  std::vector<Tree> trees_;

  size_t cache_cap_ = 0;
  std::list<std::pair<uint32_t, Node>> lru_;
  std::unordered_map<uint32_t, std::list<std::pair<uint32_t, Node>>::iterator> index_;
};

}  // namespace isam
