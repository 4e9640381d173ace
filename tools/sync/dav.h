// WebDAV XML of the sync (RFC 4918, 6578, CalDAV RFC 4791, CardDAV RFC
// 6352), built and read with libxml2: request bodies for PROPFIND and the
// REPORTs (sync-collection, addressbook-multiget, calendar-multiget), and
// multistatus answers read into plain structs. Elements are told apart by
// namespace and local name, never by prefix, since each server picks its
// own prefixes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvsync {

inline constexpr const char* kDav = "DAV:";
inline constexpr const char* kCardDav = "urn:ietf:params:xml:ns:carddav";
inline constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";

// A property's name: namespace and local name.
struct PropName {
  std::string ns, name;
  bool operator<(const PropName& o) const { return ns != o.ns ? ns < o.ns : name < o.name; }
};

struct DavProp {
  std::string text;                   // the text inside (etag, token, data)
  std::vector<std::string> hrefs;     // DAV:href children (principal, home sets)
  std::vector<PropName> children;     // child elements (resourcetype)
  std::vector<std::string> comps;     // CalDAV comp names (supported components)
};

struct DavResponse {
  std::string href;
  long status = 0;  // a status of the response itself (404: removed), else 0
  std::map<PropName, DavProp> props;  // the properties answered with 200

  const DavProp* Prop(const char* ns, const char* name) const;
  bool HasChild(const char* prop_ns, const char* prop, const char* ns, const char* name) const;
};

struct Multistatus {
  bool ok = false;  // a well-formed DAV:multistatus
  std::vector<DavResponse> responses;
  std::string sync_token;  // of a sync-collection answer
};

Multistatus ParseMultistatus(const std::string& body);

// <propfind><prop>...</prop></propfind>
std::string PropfindBody(const std::vector<PropName>& props);
// <sync-collection>: `token` "" for the first sync; sync-level 1.
std::string SyncCollectionBody(const std::string& token, const std::vector<PropName>& props);
// addressbook-multiget (`card` true) or calendar-multiget of `hrefs`, with
// the etag and the data.
std::string MultigetBody(bool card, const std::vector<std::string>& hrefs);

// Percent-decoded path, for comparing hrefs written differently.
std::string HrefKey(const std::string& href);

}  // namespace orvsync
