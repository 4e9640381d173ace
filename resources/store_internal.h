// How the script reader enters resources: the store side of reader.cpp.
// Not for the program; it uses store.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rsrc {

// Enters `bytes` as an owned resource of `type` (at least four characters),
// replacing the same number; number 0 becomes the first free from 1000 up.
// `name` nullptr: no name. Returns the number used.
int EnterOwned(const char* type, int number, const char* name,
               std::vector<uint8_t> bytes);

// Enters a resource whose data is read from `file` when first asked for.
int EnterLazy(const char* type, int number, const char* name, std::string file);

// The name of a resource; false when there is no such resource.
bool NameOf(const char* type, int number, std::string* name, bool* hasName);

// The numbers in use in a type, ascending.
std::vector<int> Numbers(const char* type);

// The reader's state that lives as long as the store (reset with it).
struct ReaderState {
  bool haveEvnt = false;  // an "EVNT" has been read
  int lastEvnt = 0;       // its number
};
ReaderState& SharedReaderState();

}  // namespace rsrc
