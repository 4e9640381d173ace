// Discovery of address books and calendars (RFC 6764, 5397, 4791, 6352).
#include "tools/sync/discover.h"

#include <set>
#include <vector>

#include "tools/sync/dav.h"
#include "tools/sync/engine.h"

namespace orvsync {
namespace {

// Finds a user's address books and calendars on a server and prints them as lines for sync.conf.
// Discover walks from the start URL to the principal, from there to the home sets, and lists the
// collections in them; Find makes each of these PROPFIND requests. Find also writes the address
// that finally answered back into its url argument, and the hrefs in an answer are resolved
// against that address. Nothing is printed until the walk has succeeded.
const std::map<std::string, std::string> kXml = {{"Content-Type", "application/xml; charset=utf-8"}};

// PROPFIND, following redirects on the same server; the final URL in `url`.
bool Find(Http& http, std::string* url, const std::vector<PropName>& props, const char* depth, Multistatus* ms,
          std::string* why) {
  // Six requests at the most, so an answer is accepted after up to five redirects.
  for (int hop = 0; hop < 6; ++hop) {
    std::map<std::string, std::string> h = kXml;
    h["Depth"] = depth;
    HttpResponse r = http.Send("PROPFIND", *url, PropfindBody(props), h);
    if (r.status >= 300 && r.status < 400 && !r.Header("location").empty()) {
      std::string next = ResolveUrl(*url, r.Header("location"));
      // The repeated request would take the user's login along, so it stays on the server that was
      // named.
      if (!SameServer(next, *url)) {
        *why = *url + " sends to another server (" + next + "); give that URL to --discover if it is right";
        return false;
      }
      *url = next;
      continue;
    }
    if (r.status != 207) {
      *why = HttpFailure(r, *url);
      return false;
    }
    *ms = ParseMultistatus(r.body);
    if (!ms->ok) *why = *url + ": the answer is no WebDAV multistatus";
    return ms->ok;
  }
  *why = *url + ": too many redirects";
  return false;
}

std::string FirstHref(const Multistatus& ms, const char* ns, const char* name) {
  for (const DavResponse& r : ms.responses)
    if (const DavProp* p = r.Prop(ns, name); p != nullptr && !p->hrefs.empty()) return p->hrefs[0];
  return "";
}

std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r\n"));
  s.erase(s.find_last_not_of(" \t\r\n") + 1);
  return s;
}

}  // namespace

bool Discover(Http& http, const std::string& start, const std::string& user, std::ostream& out, std::string* why) {
  if (std::string bad = UrlRefused(start); !bad.empty()) {
    *why = bad;
    return false;
  }
  // The principal: from the URL, else from the well-known URLs.
  std::string principal;
  std::string at = start;
  Multistatus ms;
  // A failure here is not final: the reason stays in `why` and is reported only if the well-known
  // URLs name no principal either.
  if (Find(http, &at, {{kDav, "current-user-principal"}}, "0", &ms, why))
    principal = FirstHref(ms, kDav, "current-user-principal");
  if (principal.empty()) {
    for (const char* wk : {"/.well-known/carddav", "/.well-known/caldav"}) {
      std::string w = ResolveUrl(start, wk);
      std::string wwhy;
      if (Find(http, &w, {{kDav, "current-user-principal"}}, "0", &ms, &wwhy)) {
        principal = FirstHref(ms, kDav, "current-user-principal");
        if (!principal.empty()) {
          // The principal's href may be a bare path and has to be resolved against the address
          // that named it.
          at = w;
          break;
        }
      } else if (why->empty()) {
        *why = wwhy;
      }
    }
  }
  if (principal.empty()) {
    if (why->empty()) *why = start + ": the server names no current-user-principal";
    return false;
  }
  // The first question may have failed before a well-known URL answered; its reason would
  // otherwise stay behind on success.
  why->clear();
  std::string purl = ResolveUrl(at, principal);
  if (!Find(http, &purl, {{kCardDav, "addressbook-home-set"}, {kCalDav, "calendar-home-set"}}, "0", &ms, why))
    return false;
  // A set, since both home sets may be one URL, which is then listed once.
  std::set<std::string> homes;
  for (const auto& [ns, name] : {std::pair{kCardDav, "addressbook-home-set"}, std::pair{kCalDav, "calendar-home-set"}})
    if (std::string h = FirstHref(ms, ns, name); !h.empty()) homes.insert(ResolveUrl(purl, h));
  if (homes.empty()) homes.insert(purl);

  struct Found {
    std::string url, name;
    std::vector<std::string> comps;
    bool calendar = false;
  };
  std::vector<Found> books, calendars;
  std::set<std::string> seen;
  // A copy, because Find changes it on a redirect and the elements of a set are constant.
  for (std::string home : homes) {
    if (!Find(http, &home,
              {{kDav, "resourcetype"}, {kDav, "displayname"}, {kCalDav, "supported-calendar-component-set"}}, "1",
              &ms, why))
      return false;
    for (const DavResponse& r : ms.responses) {
      std::string url = ResolveUrl(home, r.href);
      // Depth 1 also returns the home itself, and homes may overlap; the decoded path lets a
      // collection through once.
      if (!seen.insert(HrefKey(url)).second) continue;
      const DavProp* dn = r.Prop(kDav, "displayname");
      Found f{url, dn ? Trim(dn->text) : "", {}, false};
      if (const DavProp* c = r.Prop(kCalDav, "supported-calendar-component-set")) f.comps = c->comps;
      if (r.HasChild(kDav, "resourcetype", kCardDav, "addressbook")) books.push_back(f);
      f.calendar = r.HasChild(kDav, "resourcetype", kCalDav, "calendar");
      if (f.calendar) calendars.push_back(f);
    }
  }
  auto takes = [](const Found& f, const char* comp) {
    if (f.comps.empty()) return true;  // the server names none: all
    for (const std::string& c : f.comps)
      if (c == comp) return true;
    return false;
  };
  // A calendar called Work with two components gives "  # Work (VEVENT VTODO)", and without a name
  // "  # (VEVENT VTODO)".
  auto note = [](const Found& f) {
    std::string s = f.name.empty() ? "" : "  # " + f.name;
    if (!f.comps.empty() && f.calendar) {
      s += s.empty() ? "  # " : " ";
      s += "(";
      for (size_t i = 0; i < f.comps.size(); ++i) s += (i ? " " : "") + f.comps[i];
      s += ")";
    }
    return s;
  };
  out << "# sync.conf lines for " << start << " (keep the file owner-only: chmod 600 sync.conf)\n";
  out << "url = " << ResolveUrl(start, "/") << "\n";
  if (!user.empty()) out << "user = " << user << "\n";
  out << "# password_file = /path/to/a/file/of/mode/0600   or   password_command = pass show dav\n";
  if (books.empty()) out << "# no address book found\n";
  // The first book becomes the active line; further ones are printed as comments to choose from.
  for (size_t i = 0; i < books.size(); ++i)
    out << (i == 0 ? "" : "# ") << "addressbook = " << books[i].url << note(books[i]) << "\n";
  // First choice is a calendar taking both events and tasks, second one taking events. The
  // pointers lead into calendars, which must not grow from here on.
  const Found* cal = nullptr;
  for (const Found& f : calendars)
    if (takes(f, "VEVENT") && takes(f, "VTODO") && cal == nullptr) cal = &f;
  for (const Found& f : calendars)
    if (takes(f, "VEVENT") && cal == nullptr) cal = &f;
  // Looked for only when the chosen calendar takes no VJOURNAL, because comments go to the
  // calendar unless a journal is named.
  const Found* journal = nullptr;
  if (cal != nullptr && !takes(*cal, "VJOURNAL"))
    for (const Found& f : calendars)
      if (takes(f, "VJOURNAL") && journal == nullptr) journal = &f;
  if (calendars.empty()) out << "# no calendar found\n";
  for (const Found& f : calendars) {
    const char* name = &f == cal ? "calendar" : &f == journal ? "journal" : nullptr;
    if (name != nullptr) out << name << " = " << f.url << note(f) << "\n";
    else out << "# calendar = " << f.url << note(f) << "\n";
  }
  return true;
}

}  // namespace orvsync
