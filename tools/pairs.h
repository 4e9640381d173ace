// The files of the data store as the maintenance tool sees them: one entry
// per data file of the schema, with its key file, its record length, its
// keys (built from the record bytes by the schema's segments) and its
// fields. The tool works on files only; it never opens the data store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/schema.h"

namespace datatool {

struct Pair {
  const DT_FileDef* def = nullptr;
  std::string base;    // "kdb001"
  std::string family;  // "address", "schedule", "clients", "comments"; "" otherwise
  std::string dat;     // DIR/kdb001.dat
  std::string idx;     // DIR/kdb001.idx; empty when the file has no keys
  int reclen = 0;
  std::vector<int> key_lengths;
  std::vector<std::string> key_names;
  std::vector<const DT_FieldDef*> fields;  // first to last field of the record

  int keys() const { return static_cast<int>(key_lengths.size()); }
  // The value of key `k` of a record in its padded disk form.
  void KeyValue(int k, const uint8_t* record, uint8_t* out) const;
  // The first field of an active record that does not end in its NUL, as
  // every field the program writes does (a record torn by a power cut, or
  // whose tail is fill bytes); "" when all do.
  std::string Unterminated(const uint8_t* record) const;
};

// Every data file of the schema in force, in table order, in `dir`.
std::vector<Pair> SchemaPairs(const std::string& dir);

// The family names that `dump` accepts, in output order.
const std::vector<std::string>& Families();

// The active records of a pair's data file in the order of its first key,
// in their padded disk form, read from the data file alone (no lock, no
// key file); records a rebuild set aside go to `set_aside` (may be null).
// Returns 0, or 1 with one line per problem of a damaged or unreadable
// file (what could be read is still returned).
int ReadRecords(const Pair& pair, std::vector<std::vector<uint8_t>>* records,
                std::vector<std::vector<uint8_t>>* set_aside, std::vector<std::string>* problems);

// "" when `path` is a regular file (or a link to one) or does not exist;
// otherwise what it is ("a FIFO", "a directory", ...), for a message.
std::string NotRegular(const std::string& path);

// The target of `path` when it is a symbolic link that leads nowhere (its
// file gone, or on a disk that is not mounted); "" otherwise.
std::string DanglingTarget(const std::string& path);

// Text of a key value for messages: printable bytes as they are, trailing
// blanks cut, others as \xNN.
std::string Printable(const uint8_t* bytes, size_t n);

}  // namespace datatool
