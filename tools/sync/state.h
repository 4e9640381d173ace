// DIR/sync.state: what the last sync left, per collection (its URL and the
// server's sync-token) and per record (its UID, href and ETag on the server,
// a hash of the record as last synced, and the local records it stands
// for). A text file of mode 0600, written whole beside its place and
// renamed over it, so a crash leaves the old state or the new one.
//
//   orvalis-sync-state 1
//   collection URL TOKEN
//   record UID HREF ETAG HASH UNIT...
// Fields are separated by tabs; each is percent-escaped (bytes below 0x21,
// 0x7F and above, and '%'), an empty one is written "%". HASH is 16 hex
// digits. A UNIT names a local record by its kind and key ("address",
// last, first; see local.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvsync {

struct StateRecord {
  std::string uid, href, etag;
  uint64_t hash = 0;               // of the local records as last synced
  std::vector<std::string> units;  // empty: held on the server only
};

struct CollectionState {
  std::string token;
  std::vector<StateRecord> records;
};

struct SyncState {
  std::map<std::string, CollectionState> collections;  // by URL
};

// A missing file is an empty state; false with the reason when the file
// cannot be read or is not a state file.
bool LoadState(const std::string& path, SyncState* state, std::string* why);
bool SaveState(const std::string& path, const SyncState& state, std::string* why);

}  // namespace orvsync
