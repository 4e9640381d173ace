// Internal: the redo journal of one data file (NAME.jnl beside NAME.dat).
//
// Every change to a data file is first appended here as one entry, the
// bytes of every range it will write (record, header, growth fill), with a
// checksum, and the journal alone is synced: that sync is what makes the
// change acknowledged. Only then is the data file written in place, without
// a sync of its own. A checkpoint (when the journal has grown, and at a
// clean close) syncs the data file and starts the journal over in a new
// round.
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
// A journal names the data file it belongs to: its name, record length and
// file id (format.h, offset 96) and its first round, which the data file's
// header keeps too (offset 104, written with the update mark). A journal
// that names another file, or another run's round, is not replayed.
//
// JOURNAL FILE (little-endian)
//
//   OFFSET SIZE DESCRIPTION (sector 0, written alone: at the start and at
//                           every checkpoint, with the next round)
//      0    8   "ORVJNL2\0"
//      8    4   first round: the round the journal began in, at the first
//               change of the run; the data file's header keeps it (offset 104)
//     12    4   record length of the data file
//     16    8   file id of the data file
//     24    8   session: a random number per run of the engine; the change
//               numbers of journals of one session form one order
//     32   24   name of the data file ("kdb001.dat"), NUL-padded
//     56    4   round: the first round, plus one for every checkpoint since
//     60    4   CRC-32 of bytes 0 to 59
//   from 512    entries, one after the other:
//                  4 "JENT", 4 round, 4 sequence (0, 1, ... in the round),
//                  4 total length, 2 number of ranges, 8 change number (one
//                  counter for every file of the session), then per range:
//                  4 position, 4 length, 1 kind (0 bytes follow, 1 one fill
//                  byte follows), the bytes or the fill byte; last, 4 bytes
//                  CRC-32 of everything before it.
//
// An entry of another round (an older one, not yet overwritten) or with the
// wrong sequence ends the replay like a torn one. The file grows by steps
// (holes, which take disk space only as entries fill them: a change that
// fits on the disk is made) and is cut back to its head at every
// checkpoint.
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

// What a journal says it belongs to.
struct JournalOwner {
  std::string name;  // the data file's name without its directory
  uint32_t record_length = 0;
  uint64_t file_id = 0;
  uint32_t round = 0;  // the first round of the run
};

class Journal {
 public:
  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  bool open() const { return file_ != nullptr; }
  // Creates the journal anew (a stale one of an earlier run is removed) for
  // `owner`, in its first round owner.round, and makes it and its name
  // durable.
  // Returns 0 or a status.
  int Begin(FileSystem* fs, const std::string& path, const JournalOwner& owner, uint64_t session);
  // Appends one change and syncs it: 0 when it is durable. On failure the
  // entry does not count: it is wiped (the next one is written in its
  // place), and *maybe_kept tells that even the wipe failed, so a replay
  // may still find the entry whole.
  int Append(const std::vector<JournalRange>& ranges, uint64_t change, bool* maybe_kept);
  // The entries have passed CheckpointBytes() (isam.h).
  bool WantsCheckpoint() const;
  // After the data file is synced: the next round, synced; the old entries
  // no longer count, and the file is cut back to its head.
  int Restart();
  // Closes and, when `remove`, deletes the journal (after a clean close).
  void Close(bool remove);

  static constexpr uint32_t kFirstEntry = 512;

 private:
  int WriteHead(bool sync);
  void MakeRoom(uint64_t need);

  FileSystem* fs_ = nullptr;
  std::string path_;
  std::unique_ptr<File> file_;
  JournalOwner owner_;
  uint64_t session_ = 0;
  uint32_t round_ = 0;
  uint32_t seq_ = 0;
  uint64_t end_ = kFirstEntry;
  uint64_t room_ = kFirstEntry;  // bytes the file holds (written zeros included)
  std::vector<uint8_t> buf_;
};

// What a look through a journal found, before anything is replayed.
struct JournalScan {
  bool present = false;   // there is a journal
  bool readable = false;  // its head is whole (else nothing can be replayed)
  // In the format of the previous version, which names no file: taken as
  // the data file's own, its entries without change numbers.
  bool old_format = false;
  // Not empty: the journal belongs to another file or round (what it names).
  std::string foreign;
  JournalOwner owner;     // what the head names
  uint32_t round = 0;     // its current round
  uint64_t session = 0;
  int whole = 0;             // entries of the round in order, up to the stop
  uint64_t last_change = 0;  // change number of the last of them (0: none)
  std::vector<uint64_t> changes;  // the change numbers of those entries
  uint64_t stop_offset = 0;  // where they end
  // Whole entries of the round found after the stop: the journal is damaged
  // in its middle, and these changes cannot be replayed.
  int after = 0;
};

// Reads the journal at `path` and judges it against the data file's owner
// (name, record length, file id, round). Returns 0 or an errno value.
int ScanJournal(FileSystem* fs, const std::string& path, const JournalOwner& data, JournalScan* scan);

// Replays into `data` (writes only, no sync) the entries of the journal's
// round, in order, up to the first that is torn, missing or out of
// sequence, and only those whose change number is below `cut` (0: no cut).
// *entries receives the number replayed. Call only for a journal that
// ScanJournal found to belong. Returns 0 or an errno value.
int ReplayJournal(FileSystem* fs, const std::string& path, File* data, uint64_t cut, int* entries);

// A random non-zero number (file ids, rounds, sessions).
uint64_t RandomId();

}  // namespace isam
