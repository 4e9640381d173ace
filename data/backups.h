// The backup generations of a data directory, as the start-up backup
// (app/backup.h) writes them and the start-up check and `orvalis-data
// restore` and `backups` read them.
//
// Layout: DIR/temp1/gen-NNNNNN/ holds the ".dat" and ".idx" files of one
// start and a MANIFEST, written last:
//
//   orvalis backup 1
//   date 2026-12-22 10:50:21
//   restore-of 3                   (only in a generation saved by a restore)
//   file kdb001.dat 12345 120      (name, bytes, active records or -1)
//   file kdb001.idx 2048 -1
//
// A generation is built as gen-NNNNNN.part and renamed to its name only when
// every file and the manifest are written and synced, so a listed
// generation is always complete. Numbers only grow; the newest generations
// are kept (BACKUP_KEEP) and so is every generation holding a PINNED file:
// one the start-up check found to hold records the data files lost, and
// every generation a restore saved (the files it replaced, journals too,
// before it put generation N back; its manifest says "restore-of N").
// Copies left directly in temp1 by earlier versions are listed as
// generation 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The backup directory below the data directory.
inline constexpr const char* BACKUP_DIR = "temp1";
// Generations kept besides the pinned ones.
inline constexpr int BACKUP_KEEP = 5;

struct BACKUP_File {
  std::string name;      // "kdb001.dat"
  uint64_t bytes = 0;
  int64_t records = -1;  // active records of a data file; -1 for a key file or unknown
};

struct BACKUP_Generation {
  int number = 0;
  std::string date;  // "2026-12-22 10:50:21" (local time), or "" when unknown
  std::filesystem::path path;
  std::vector<BACKUP_File> files;
  bool pinned = false;
  int restore_of = 0;  // saved by the restore of that generation; 0 for a start's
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

// The manifest text of a generation of `files` taken at `date`, saved by
// the restore of generation `restore_of` (0: made by a start).
std::string BACKUP_Manifest(const std::string& date, const std::vector<BACKUP_File>& files,
                            int restore_of = 0);
// The newest generation a start made (the one `restore` puts back when no
// number is given), else the newest of all; null when there is none.
const BACKUP_Generation* BACKUP_NewestOfAStart(const std::vector<BACKUP_Generation>& gens);
inline constexpr const char* BACKUP_MANIFEST = "MANIFEST";
inline constexpr const char* BACKUP_PINNED = "PINNED";
// "gen-000007" for 7.
std::string BACKUP_GenerationName(int number);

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
