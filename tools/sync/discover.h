// Finding a user's collections from a server URL: the URL itself, else
// /.well-known/carddav and /.well-known/caldav (redirects followed on the
// same server only), then current-user-principal, the home sets of address
// books and calendars, and the collections in them.
#pragma once

#include <ostream>
#include <string>

#include "tools/sync/http.h"

namespace orvsync {

// Prints the sync.conf lines to `out`; false with the reason.
bool Discover(Http& http, const std::string& url, const std::string& user, std::ostream& out, std::string* why);

}  // namespace orvsync
