// One two-way sync of a collection: the server's changes since the last
// sync (from its sync-token, RFC 6578, else from the ETags of one PROPFIND)
// and the local ones (from the hashes in the state) met record by record.
//
//   local \ server   unchanged      changed               deleted
//   unchanged        -              stored here           deleted here
//   changed          sent (If-Match) conflict             sent again
//   deleted          deleted there   stored here again     -
//   new              sent (If-None-Match: *)
// A conflict keeps the server's version: it is stored, and the local one is
// written to DIR/sync-conflicts/ and named. A 412 (changed meanwhile)
// fetches the server's version; when it still holds what was last synced
// the request is sent once more, else it is a conflict. Records that match
// by UID or by key without a state (a first sync, an interrupted one) are
// bound, or are a conflict when they differ.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/sync/http.h"
#include "tools/sync/local.h"
#include "tools/sync/state.h"

namespace orvsync {

struct Collection {
  std::string url;  // absolute, ends in '/'
  bool cards = false;
  bool schedule = false, comments = false;
};

struct Counts {
  int added = 0, changed = 0, deleted = 0;
};

struct CollectionResult {
  Counts sent, received;
  int conflicts = 0, kept_out = 0;
  std::vector<std::string> lines;  // named records: conflicts, losses, refusals
  bool failed = false;
  std::string failure;  // one line, no password
};

struct SyncOptions {
  bool dry_run = false;
  std::string tzid;
  std::string conflicts_dir;  // absolute
  std::ostream* progress = nullptr;  // a terminal, or null
};

CollectionResult SyncCollection(Http& http, LocalStore& store, CollectionState& state, const Collection& c,
                                const SyncOptions& opt);

// The message of an answer that is not what was asked for.
std::string HttpFailure(const HttpResponse& r, const std::string& url);

}  // namespace orvsync
