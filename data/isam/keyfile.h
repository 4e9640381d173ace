// Internal: one key file, holding a B+tree of 512-byte nodes per key
// (layout in format.h).
//
// Reads: nodes are read in place through the file's view (the page cache,
// mapped), each node's checksum checked once until it is written again; a
// file without a view is read node by node. Every node write gives the file
// a new version, so a cursor (where the last seek ended: leaf, slot and the
// path above) lets the next step continue from that leaf while the tree is
// unchanged, and is simply ignored once it is stale.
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
#include <memory>
#include <string>
#include <vector>

#include "data/isam/file_io.h"
#include "data/isam/format.h"

namespace isam {

enum class SeekMode { kFirst, kLast, kEqual, kGreaterEq, kGreater, kLessEq, kLess };

// The branches above a leaf: the node, the child taken, its entry count.
struct PathStep {
  uint32_t pos;
  int child;  // 0: the first child, i: the child of entry i-1
  int count;  // entries of that branch
};
struct TreePath {
  PathStep steps[kMaxTreeHeight];
  int depth = 0;
  bool empty() const { return depth == 0; }
  size_t size() const { return static_cast<size_t>(depth); }
  PathStep& back() { return steps[depth - 1]; }
  void push_back(const PathStep& s) { steps[depth++] = s; }  // REQUIRES depth < kMaxTreeHeight
  void pop_back() { --depth; }
};

// Where a seek ended. A hint only: a step whose cursor is stale (the file
// changed since, or it belongs to another key or file) seeks from the root,
// so the result never depends on it.
struct KeyCursor {
  uint64_t version = 0;  // 0: empty
  int key = -1;
  uint32_t leaf = 0;
  int slot = 0;
  // The leaf's bytes in the file's view (null when read into a buffer):
  // unchanged and still mapped while `version` holds, since every node
  // write, growth and close gives the file a new version.
  const uint8_t* leaf_bytes = nullptr;
  TreePath path;
  int ahead = 0;  // steps whose records were already asked for (read-ahead)
  // A walk of the entries that begin with these bytes (bound_len 0: all of
  // them) reads ahead no records past its set. Left as it is by seeks.
  int bound_len = 0;
  uint8_t bound[kMaxKeyLength];
  void SetBound(const uint8_t* prefix, int len) {
    bound_len = len < 0 ? 0 : len > kMaxKeyLength ? kMaxKeyLength : len;
    for (int i = 0; i < bound_len; ++i) bound[i] = prefix[i];
  }
};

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
           bool read_only);

  // Clean close: sync, clear the update mark, sync. A poisoned file (or
  // `clean` false) is only closed, its mark left as it is.
  int Close(bool clean);

  // REQUIRES: 0 <= k < keys(); key points at key_length(k) bytes.
  int Insert(int k, const uint8_t* key, uint32_t position);  // kDuplicate if present
  // Removes the entry equal to `key`; kNotFound if none, kBadPosition if it
  // points at another record than `position`.
  int Erase(int k, const uint8_t* key, uint32_t position);
  // Finds the entry that `mode` asks for relative to `key` (ignored for
  // kFirst and kLast); kNotFound if none. `found` may be null. With a
  // cursor, a kGreater or kLess seek from the entry the cursor points at
  // steps from its leaf, and the cursor is left at the entry found (emptied
  // when none is).
  int Seek(int k, SeekMode mode, const uint8_t* key, uint8_t* found, uint32_t* position,
           KeyCursor* cursor = nullptr);

  // The step of a kGreater (forward) or kLess seek from the entry of the
  // record at position `from`, when the cursor is fresh and points at that
  // entry: no key value is built or compared. *stale, with nothing done,
  // when the cursor cannot tell (the caller then seeks by the key value).
  int StepFrom(int k, bool forward, uint32_t from, uint8_t* found, uint32_t* position,
               KeyCursor* cursor, bool* stale);

  // The record positions of up to `max` entries after (forward) or before
  // the entry a fresh cursor points at, from its leaf and the neighbouring
  // one; 0 when the cursor is stale.
  int Upcoming(const KeyCursor& cursor, bool forward, uint32_t* positions, int max);

  // Checks every node of the file (checksum, own position, kind), as the
  // start does: kBadNode at the first that fails. Cheap next to the reads
  // it saves: a node found sound is not checked again until it is written.
  int VerifyNodes();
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

  int EnsureMarked();
  int WriteHeaders();
  bool ValidNodePos(uint32_t pos) const;
  // Points at the intact node at `pos` (checksum and own position checked);
  // the pointer is good until the next call that reads or writes a node.
  int LoadNode(uint32_t pos, const uint8_t** out);
  // As LoadNode, and the node is the kind the tree wants at that depth.
  int ViewTreeNode(int k, uint32_t pos, int depth, const uint8_t** out);
  int ReadTreeNode(int k, uint32_t pos, int depth, Node* out);  // a copy to change
  int WriteNode(uint32_t pos, Node& node);
  int AllocNode(uint32_t* pos);
  int FreeNode(uint32_t pos);
  int Descend(int k, const uint8_t* key, bool leftmost, bool rightmost, TreePath* path,
              uint32_t* leaf_pos, const uint8_t** leaf);
  int StepLeaf(int k, TreePath* path, bool forward, uint32_t* leaf_pos, const uint8_t** leaf);
  // The step of Seek from a fresh cursor; kStaleCursor when it does not point at `key`.
  // (from `key`'s entry, or with key null from the entry of record `from`).
  int StepCursor(int k, bool forward, const uint8_t* key, uint32_t from, KeyCursor* cur,
                 uint8_t* found, uint32_t* position);
  int InsertUp(int k, TreePath& path, const uint8_t* sep, uint32_t right);
  int EraseFromBranches(int k, TreePath& path);
  int Poison(int status);
  void SetChecked(uint32_t pos, bool ok);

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

  uint64_t version_ = 0;         // new with every node written
  std::vector<uint8_t> checked_;  // per node: its checksum held when read through the view
  Node scratch_;                  // the node read last, where there is no view
  volatile uint8_t touch_sink_ = 0;  // keeps the loads of the read-ahead
};

}  // namespace isam
