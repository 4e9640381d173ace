// The backup generations of a data directory: made by every start (and by
// `orvalis-data restore`, of the files it replaces), read by the start-up
// check and by `orvalis-data restore` and `backups`.
//
// The start-up backup puts every ".dat" and ".idx" file of the data
// directory into a new generation below its "temp1" subdirectory (created
// when missing) and removes the oldest generations beyond the kept ones.
// No command interpreter is used; a changed file is copied by the kernel (a
// clone of its blocks where the file system offers one) and synced. Any
// failure removes the unfinished generation, so a full disk never leaves a
// mix of files from different starts, and the generations of earlier
// starts stay as they were; it costs one line on the text screen and
// start-up goes on. On a terminal, a file of many records that is copied
// shows a line that counts up.
//
// Layout: DIR/temp1/gen-NNNNNN/ holds the ".dat" and ".idx" files of one
// start and a MANIFEST, written last:
//
//   orvalis backup 1
//   date 2026-12-22T09:50:21Z      (the start's instant, in UTC)
//   restore-of 3                   (only in a generation saved by a restore)
//   file kdb001.dat 12345 120 D I M C H   (name, bytes, active records or
//   file kdb001.idx 2048 -1 D I M C H      -1, then the live file's identity)
//
// A generation is built as gen-NNNNNN.part and renamed to its name only when
// every file and the manifest are written and synced, so a listed
// generation is always complete.
//
// A file unchanged since the newest generation is not copied again: the new
// generation holds a second name (a hard link) of that generation's copy.
// Copies are read-only and never written after they are made, so every
// generation holding one sees the same bytes, and removing a generation
// removes only its names: a copy goes with the last generation holding it.
// A link is never made to a live file, which the program changes in place.
//
// "Unchanged" is judged without reading the file, by its identity (the
// D I M C H of its manifest line): device and inode, size, modification and
// status-change times in nanoseconds, and a CRC-32 of its first 512 bytes,
// which hold a data file's header (counts, ends, serial, update mark) and a
// key file's key headers (counts, roots). Every write through the engine
// moves both times, and the status-change time cannot be set back by any
// program, so a file written since the copy differs; a file put in place by
// a rename (restore, rebuild) is another inode. Times are only as fine as
// the file system's clock: a copy whose times are not older than its
// generation's MANIFEST (a write in the same clock tick could leave them
// as they are) is never shared, but copied again. Numbers only grow; the newest generations
// are kept (BACKUP_KEEP) and so is every generation holding a PINNED file:
// one the start-up check found to hold records the data files lost, and
// every generation a restore saved (the files it replaced, journals too,
// before it put generation N back; its manifest says "restore-of N").
// Copies left directly in temp1 by earlier versions are listed as
// generation 0.
//
// A date is shown in the reader's local time with its offset from UTC, so
// generations made under different TZ values read in one zone. Manifests
// of earlier versions hold the start's local time with no zone
// ("2026-12-22 10:50:21"): it is shown as written, marked "(zone not
// recorded)". Nothing orders generations by their dates: the order is
// their numbers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The backup directory below the data directory.
inline constexpr const char* BACKUP_DIR = "temp1";
// Generations kept besides the pinned ones.
inline constexpr int BACKUP_KEEP = 5;

// What a live file was when a generation copied it (see above).
struct BACKUP_Identity {
  bool known = false;  // false for manifests of earlier versions
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified_ns = 0, changed_ns = 0;
  uint32_t head_crc = 0;
  bool operator==(const BACKUP_Identity&) const = default;
};
// The identity of the open file `fd` (one stat and one read of 512 bytes);
// not known when either fails.
BACKUP_Identity BACKUP_Identify(int fd);

struct BACKUP_File {
  std::string name;      // "kdb001.dat"
  uint64_t bytes = 0;
  int64_t records = -1;  // active records of a data file; -1 for a key file or unknown
  BACKUP_Identity identity;  // of the live file the copy was taken of
};

struct BACKUP_Generation {
  int number = 0;
  // As shown: "2026-12-22 10:50:21 +0100" in local time, an earlier
  // version's "2026-12-22 10:50:21 (zone not recorded)", or "" when unknown.
  std::string date;
  bool dated = false;  // made_at is known
  int64_t made_at = 0;  // the start's instant, seconds since the epoch
  std::filesystem::path path;
  std::vector<BACKUP_File> files;
  bool pinned = false;
  int restore_of = 0;  // saved by the restore of that generation; 0 for a start's
  int64_t made_ns = 0;  // the MANIFEST's modification time, on the file system's clock
  const BACKUP_File* Find(const std::string& name) const;
};

// True for the names a backup copies: ending in ".dat" or ".idx".
bool BACKUP_IsDataFile(const std::string& name);
// True for the names a generation may hold: those and journals (".jnl"),
// which a restore saves with the data files they belong to.
bool BACKUP_IsGenerationFile(const std::string& name);

// The complete generations of dir/temp1, oldest first.
std::vector<BACKUP_Generation> BACKUP_List(const std::filesystem::path& dir);

// The active records of a data file as its header gives them; -1 when the
// file is missing or has no usable header.
int64_t BACKUP_RecordCount(const std::filesystem::path& file);

// "2026-12-22T09:50:21Z": the instant `t` as a manifest holds it.
std::string BACKUP_ManifestDate(int64_t t);
// "2026-12-22 10:50:21 +0100": the instant `t` in local time (TZ).
std::string BACKUP_ShowDate(int64_t t);

// The manifest text of a generation of `files` taken at `date` (as
// BACKUP_ManifestDate gives it), saved by the restore of generation
// `restore_of` (0: made by a start).
std::string BACKUP_Manifest(const std::string& date, const std::vector<BACKUP_File>& files,
                            int restore_of = 0);
// The newest generation a start made (the one `restore` puts back when no
// number is given), else the newest of all; null when there is none.
const BACKUP_Generation* BACKUP_NewestOfAStart(const std::vector<BACKUP_Generation>& gens);
inline constexpr const char* BACKUP_MANIFEST = "MANIFEST";
inline constexpr const char* BACKUP_PINNED = "PINNED";
// "gen-000007" for 7.
std::string BACKUP_GenerationName(int number);

// The space the generations take. A copy shared by several generations is
// counted once in `total` and in no generation's own bytes; a generation's
// own bytes are those that removing it alone would free.
struct BACKUP_Space {
  std::vector<uint64_t> own;  // per generation, in the order given
  uint64_t total = 0;         // every copy once, and the manifests
};
BACKUP_Space BACKUP_Measure(const std::vector<BACKUP_Generation>& gens);
// "415 bytes", "12.3 kB", "1.9 GB" (powers of 1000).
std::string BACKUP_Bytes(uint64_t bytes);

// A data file that holds far fewer records than in the newest generation
// (or is gone), and the newest generation that holds the records.
struct BACKUP_Loss {
  std::string name;       // "kdb001.dat"
  int64_t now = 0;        // records now (0 when the file is missing)
  bool missing = false;
  int64_t then = 0;       // records in the generation
  BACKUP_Generation generation;
};
// Compares the data files of `dir` with the newest generation (or, when a
// restore saved that one, with the generation the restore put back: the
// files are then what the user chose). Far fewer: none left of at least
// one, or fewer than half of at least 20.
std::vector<BACKUP_Loss> BACKUP_FindLosses(const std::filesystem::path& dir);

// One line for the text screen about a loss: which file, which backup
// holds the records, and the command that puts it back.
std::string BACKUP_LossLine(const BACKUP_Loss& loss);

// ---- Making generations (backup_make.cpp) ----

// Makes a new generation of the data and key files of `dir` and prunes the
// old ones. Failures are written to `report` (one line each, beginning with
// a line feed). Returns the number of failures.
int BACKUP_Run(const std::filesystem::path& dir, std::FILE* report);

// What a generation is made for: a start's (the defaults), or a restore's
// save of the files it is about to replace.
struct BACKUP_Request {
  int restore_of = 0;     // the generation the restore puts back
  std::string pin;        // not empty: the generation is pinned, this its reason
  bool journals = false;  // the ".jnl" files too
};
struct BACKUP_Outcome {
  int number = 0;     // the generation made; 0 when none was
  std::string what;   // what failed ("kdb003.dat", "temp1/gen-000004")
  int err = 0;        // and its errno value; 0 on success
};
// Makes one generation of `dir` (temp1 is created when missing). A file
// of many records counts up on `progress_out` when it is a terminal (may
// be null). Nothing of an unfinished generation is left behind.
BACKUP_Outcome BACKUP_Make(const std::filesystem::path& dir, const BACKUP_Request& request,
                           std::FILE* progress_out);

// Before the backup: the data files of `dir` that lost most of their
// records since the newest generation. Each is said in one line on
// `report`, the generation that holds the records is pinned (never
// removed), and, when `answer` is a terminal, the user chooses to go on or
// to end here. Returns false when the program is to end.
bool BACKUP_CheckLosses(const std::filesystem::path& dir, std::FILE* report, std::FILE* answer);
