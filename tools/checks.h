// The per-file checks shared by `check` and `rebuild` (which rebuilds only
// the files whose check finds a problem).
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/isam/file_io.h"

#include "tools/pairs.h"

namespace datatool {

struct PairCheck {
  int problems = 0;      // lines added for this pair
  bool dat_missing = false;
  bool in_use = false;   // another process holds the data file's lock
  bool data_mark = false;
  bool key_mark = false;
  bool keys_broken = false;
  uint32_t records = 0;  // active records walked
  std::vector<std::string> notes;  // facts that are no problem
};

// Checks one data file and its key file, appending one line per problem.
// `locked_here`: this process holds the lock, so a lock seen on the file is
// no sign of a running program.
// `progress`: counts the records up on a terminal (may be null).
class Progress;
PairCheck CheckPair(const Pair& pair, std::vector<std::string>* lines, bool locked_here = false,
                    Progress* progress = nullptr);

// Takes the program's lock on every data file of `pairs` that exists, as
// the program does at start, into `locked` (held until they are closed).
// False, with one line on `out` naming `command`, when the program is
// running or a file cannot be opened (a permission problem said as such).
bool LockDirectory(const std::vector<Pair>& pairs, const char* command,
                   std::vector<std::unique_ptr<isam::File>>* locked, std::ostream& out);

// True when another open file (another process, or another descriptor of
// this one) holds a lock on the file.
bool HeldByAnother(const std::string& path);

}  // namespace datatool
