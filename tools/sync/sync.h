// `orvalis-data sync`: the data directory synced with CalDAV and CardDAV
// collections, and the discovery of those collections.
//
//   orvalis-data sync [DIR] [--dry-run]
//   orvalis-data sync [DIR] --discover URL [--user NAME]
//                     [--password-file FILE | --password-command CMD]
//
// The sync reads DIR/sync.conf (config.h), opens the data store as the
// program does (refused while the program runs), syncs the address book
// with the `addressbook` collection, the schedule and the comments with
// `calendar` (the comments with `journal` when named), writes DIR/sync.state
// after each collection, and prints a summary: what went each way, the
// conflicts (the local versions in DIR/sync-conflicts/), what the store
// could not keep, and the number of requests. Discovery prints the
// sync.conf lines of the address books and calendars it finds.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvsync {

// The whole command; args after "sync". Exit status 0 all well, 1 the sync
// failed (unreachable, refused, ...), 2 a usage error.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The requests the last Main sent (tests and the benchmark count them).
int LastRequestCount();

}  // namespace orvsync
