// The integrity check of one data file and its key file, shared by the
// tests and `orvalis-data check`. It reads the files only (never writes),
// trusts nothing in them, and lists every problem it finds with where it
// found it. An empty list means the pair is sound.
//
// What it verifies: the data file header (version, type, bounds, record
// count, serial counter, update mark), every block of the record area, the
// deleted chain (each link a deleted record, no cycle, every deleted record
// chained), the key file headers, every node of every tree (checksum, own
// position, kind, count, key order within bounds, uniform depth, no node
// reached twice), that each key has exactly one entry per active record and
// that each entry points at an active record, the free-node chain, and, when
// `key_of` is given, that each entry's key value is the one its record gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/isam/file_io.h"

namespace isam {

struct Problem {
  std::string file;     // path of the file
  uint64_t offset = 0;  // where in it
  std::string what;
};

struct CheckTarget {
  std::string data_path;
  std::string key_path;         // empty: no key file
  int record_length = 0;        // 0: take the header's
  std::vector<int> key_lengths; // empty: take the key file's headers
  // Writes the value of key `k` of `record` into `out` (optional).
  std::function<void(int k, const uint8_t* record, uint8_t* out)> key_of;
};

struct CheckReport {
  std::vector<Problem> problems;  // at most kMaxProblems, then one "more problems"
  uint32_t active = 0;            // active records found by the scan
  uint32_t deleted = 0;           // deleted records found by the scan
  bool data_mark_set = false;     // the update mark of the data file is set
  bool key_mark_set = false;
  bool ok() const { return problems.empty(); }
};

constexpr size_t kMaxProblems = 1000;

// Checks the pair; `fs` null means the current file system. A set update
// mark is reported as a problem too (the file was not closed after a change).
CheckReport CheckFiles(const CheckTarget& target, FileSystem* fs = nullptr);

}  // namespace isam
