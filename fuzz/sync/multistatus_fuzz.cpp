// A server's multistatus answer on arbitrary bytes: parsed, every response
// and property looked at, hrefs decoded and resolved against a collection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/sync/dav.h"
#include "tools/sync/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  orvsync::Multistatus ms = orvsync::ParseMultistatus(body);
  if (!ms.ok && !ms.responses.empty()) std::abort();
  size_t seen = ms.sync_token.size();
  for (const orvsync::DavResponse& r : ms.responses) {
    seen += orvsync::HrefKey(r.href).size();
    seen += orvsync::ResolveUrl("http://127.0.0.1:5232/alice/contacts/", r.href).size();
    if (const orvsync::DavProp* p = r.Prop(orvsync::kDav, "getetag")) seen += p->text.size();
    seen += r.HasChild(orvsync::kDav, "resourcetype", orvsync::kCalDav, "calendar");
    for (const auto& [name, prop] : r.props) seen += name.name.size() + prop.hrefs.size() + prop.comps.size();
  }
  return seen == static_cast<size_t>(-1);
}
