// The start-up backup: every ".dat" and ".idx" file of the data directory is
// copied into a new generation below its "temp1" subdirectory (created when
// missing; layout in data/backups.h), and the oldest generations beyond the
// kept ones are removed.
//
// The copy is done here, byte for byte, without any command interpreter.
// The generation is built as "gen-NNNNNN.part" and renamed to its name only
// once every file and its manifest are complete and synced; any failure
// removes the unfinished generation, so a full disk never leaves a mix of
// files from different starts and the generations of earlier starts stay as
// they were. A failure costs one line on the text screen and start-up goes
// on. On a terminal, a file of many records shows a line that counts up.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/backups.h"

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
// of many records counts up on `progress` when it is a terminal (may be
// null). Nothing of an unfinished generation is left behind.
BACKUP_Outcome BACKUP_Make(const std::filesystem::path& dir, const BACKUP_Request& request,
                           std::FILE* progress);

// Before the backup: the data files of `dir` that lost most of their
// records since the newest generation. Each is said in one line on
// `report`, the generation that holds the records is pinned (never
// removed), and, when `answer` is a terminal, the user chooses to go on or
// to end here. Returns false when the program is to end.
bool BACKUP_CheckLosses(const std::filesystem::path& dir, std::FILE* report, std::FILE* answer);
