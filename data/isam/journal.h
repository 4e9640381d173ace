// Internal: the redo journal of one data file (NAME.jnl beside NAME.dat).
//
// Every change to a data file is first appended here as one entry, the
// bytes of every range it will write (record, header, growth fill), with a
// checksum, and the journal alone is synced: that sync is what makes the
// change acknowledged. Only then is the data file written in place, without
// a sync of its own. A checkpoint (when the journal has grown, and at a
// clean close) syncs the data file and starts the journal over.
//
// After a power cut or a kill the data file's update mark is set, so the
// next start refuses it (status 14) and `orvalis-data rebuild` replays the
// journal into the data file before it rebuilds the key file: every entry
// whose checksum holds is written again, in order, which restores each
// acknowledged change whole however its in-place writes were torn; the
// entry of a change that was not acknowledged is torn or missing and stops
// the replay, so that change is wholly absent. Entries are full byte images,
// so replaying one twice does no harm.
//
// JOURNAL FILE (little-endian)
//
//   sector 0     "ORVJNL1\0", 4 bytes epoch, 4 bytes CRC-32 of the 12 bytes
//                before it; the rest zero. Written alone, at the start and
//                at every checkpoint (with a new epoch).
//   from 512     entries, one after the other:
//                  4 "JENT", 4 epoch, 4 sequence (0, 1, ... since the
//                  epoch began), 4 total length, 2 number of ranges, then per
//                  range: 4 position, 4 length, 1 kind (0 bytes follow,
//                  1 one fill byte follows), the bytes or the fill byte;
//                  last, 4 bytes CRC-32 of everything before it.
//
// An entry of another epoch (an older round, not yet overwritten) or with
// the wrong sequence ends the replay like a torn one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/isam/file_io.h"

namespace isam {

// "DIR/NAME.jnl" for "DIR/NAME.dat" (or the path with ".jnl" added).
std::string JournalPath(const std::string& data_path);

struct JournalRange {
  uint32_t pos = 0;
  uint32_t length = 0;
  const uint8_t* bytes = nullptr;  // null: `length` copies of `fill`
  uint8_t fill = 0;
};

class Journal {
 public:
  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  bool open() const { return file_ != nullptr; }
  // Creates the journal anew (a stale one of an earlier run is removed),
  // with the space of one round between checkpoints written as zeros, and
  // makes it and its name durable. Returns 0 or a status.
  int Begin(FileSystem* fs, const std::string& path);
  // Appends one change and syncs it: 0 when it is durable. On failure the
  // entry does not count (the next one is written in its place).
  int Append(const std::vector<JournalRange>& ranges);
  // The entries have passed CheckpointBytes() (isam.h).
  bool WantsCheckpoint() const;
  // After the data file is synced: a new epoch, synced; the old entries no
  // longer count.
  int Restart();
  // Closes and, when `remove`, deletes the journal (after a clean close).
  void Close(bool remove);

  static constexpr uint32_t kFirstEntry = 512;

 private:
  int WriteHead(bool sync);

  FileSystem* fs_ = nullptr;
  std::string path_;
  std::unique_ptr<File> file_;
  uint32_t epoch_ = 0;
  uint32_t seq_ = 0;
  uint64_t end_ = kFirstEntry;
  std::vector<uint8_t> buf_;
};

// Replays the journal at `path` into `data` (writes only, no sync): the
// entries of its current epoch, in order, up to the first that is torn,
// missing or out of sequence. *entries receives the number replayed (with
// `data` null, only counted). A missing journal replays nothing. Returns 0
// or an errno value.
int ReplayJournal(FileSystem* fs, const std::string& path, File* data, int* entries);

}  // namespace isam
