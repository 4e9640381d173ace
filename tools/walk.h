// A walk of a data file's record area that trusts nothing it reads: the
// header is decoded and bounded, every block is checked before it is visited,
// and damage is described with where and why. A damaged block costs one
// record: the walk steps over it on the grid of the record length and goes
// on; only a tail too short for a record stops it. Used by
// `dump` (which must show what can be read of a damaged file) and `rebuild`
// (which copies what the walk recovered).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/isam/file_io.h"
#include "data/isam/format.h"

namespace datatool {

// kDamaged: a record-length stretch on the grid that is neither a record
// nor a resource block (a damaged start, a torn block); the walk goes on
// after it.
enum class BlockKind { kActive, kDeleted, kResource, kDamaged };

struct Block {
  uint32_t pos;
  BlockKind kind;
  uint32_t length;       // record length, or the resource block's total length
  const uint8_t* bytes;  // `length` bytes, valid during the visit only
};

struct WalkResult {
  bool header_usable = false;  // version, type and record length are right
  isam::Header header;
  uint64_t file_size = 0;
  uint32_t area_start = 0;   // first position after the header area
  uint32_t end = 0;          // where the walk was to stop (bounded logical end + 1)
  uint32_t walked_end = 0;   // position after the last whole block visited
  bool area_damaged = false; // the walk stopped before `end`
  uint32_t active = 0, deleted = 0, resources = 0, damaged = 0;
  // One line per problem of the header or the area, without the file name.
  std::vector<std::string> problems;
};

// Walks the file's area with `reclen`-byte records. `visit` may stop the walk
// early by returning false. Returns 0, or an errno value of a failed read.
// With `past_logical_end`, the walk goes on to the physical end (or the end
// of the file, if shorter): a header whose logical end was set back still
// shows the records behind it (rebuild); fill bytes there come as deleted
// blocks whose bytes are all 0xFF.
int WalkDataFile(isam::File* file, uint32_t reclen, WalkResult* result,
                 const std::function<bool(const Block&)>& visit, bool past_logical_end = false);

}  // namespace datatool
