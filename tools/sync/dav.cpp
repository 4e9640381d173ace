// libxml2 under the WebDAV bodies and answers.
#include "tools/sync/dav.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "tools/sync/http.h"

namespace orvsync {
namespace {

// Builds the XML bodies of the WebDAV requests and reads multistatus answers into plain structs.
// The body functions each make a Builder, which owns the document and declares the namespaces on
// its root, add elements and return the dumped text. ParseMultistatus goes the other way:
// ReadResponse takes each response apart and ReadProp each property answered with 200. The structs
// hold copies, so nothing points into the libxml2 tree once it is freed. HrefKey stands apart and
// gives hrefs one spelling for comparison.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool Is(const xmlNode* n, const char* ns, const char* name) {
  return n != nullptr && n->type == XML_ELEMENT_NODE && n->ns != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

std::string Text(const xmlNode* n) {
  // xmlNodeGetContent joins the text of all nested elements in a new buffer, which has to be freed
  // with xmlFree.
  xmlChar* t = xmlNodeGetContent(n);
  std::string s = t != nullptr ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return s;
}

std::string Trimmed(std::string s) {
  // A string of blanks only is emptied here, since npos erases to the end; npos + 1 below is then
  // 0 and erases nothing more.
  s.erase(0, s.find_first_not_of(" \t\r\n"));
  s.erase(s.find_last_not_of(" \t\r\n") + 1);
  return s;
}

// "HTTP/1.1 404 Not Found" -> 404.
long StatusOf(const std::string& line) {
  size_t sp = line.find(' ');
  return sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
}

DavProp ReadProp(const xmlNode* p) {
  DavProp prop;
  prop.text = Text(p);
  for (const xmlNode* c = p->children; c != nullptr; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (Is(c, kDav, "href")) prop.hrefs.push_back(Trimmed(Text(c)));
    if (Is(c, kCalDav, "comp")) {
      // The attribute's value is a newly allocated copy as well, and null when the attribute is
      // missing.
      xmlChar* name = xmlGetProp(c, X("name"));
      if (name != nullptr) prop.comps.push_back(reinterpret_cast<const char*>(name));
      xmlFree(name);
    }
    prop.children.push_back({c->ns ? reinterpret_cast<const char*>(c->ns->href) : "",
                             reinterpret_cast<const char*>(c->name)});
  }
  return prop;
}

DavResponse ReadResponse(const xmlNode* r) {
  DavResponse out;
  for (const xmlNode* c = r->children; c != nullptr; c = c->next) {
    if (Is(c, kDav, "href") && out.href.empty()) out.href = Trimmed(Text(c));
    if (Is(c, kDav, "status")) out.status = StatusOf(Trimmed(Text(c)));
    if (!Is(c, kDav, "propstat")) continue;
    long status = 0;
    const xmlNode* prop = nullptr;
    // Status and prop are both collected before either is used, because the status may stand after
    // the properties it belongs to. Without a status the value stays 0 and the properties are
    // dropped.
    for (const xmlNode* s = c->children; s != nullptr; s = s->next) {
      if (Is(s, kDav, "status")) status = StatusOf(Trimmed(Text(s)));
      if (Is(s, kDav, "prop")) prop = s;
    }
    if (status != 200 || prop == nullptr) continue;
    for (const xmlNode* p = prop->children; p != nullptr; p = p->next)
      if (p->type == XML_ELEMENT_NODE && p->ns != nullptr)
        out.props[{reinterpret_cast<const char*>(p->ns->href), reinterpret_cast<const char*>(p->name)}] =
            ReadProp(p);
  }
  return out;
}

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// A document with a root element in `ns`, and its namespaces.
struct Builder {
  Doc doc{xmlNewDoc(X("1.0")), &xmlFreeDoc};
  xmlNode* root = nullptr;
  xmlNs* dav = nullptr;
  xmlNs* card = nullptr;
  xmlNs* cal = nullptr;

  Builder(const char* root_ns, const char* root_name) {
    // The root is made without a namespace: the declarations need a node to hang on, and only
    // after them can NsOf return the one to set.
    root = xmlNewNode(nullptr, X(root_name));
    xmlDocSetRootElement(doc.get(), root);
    dav = xmlNewNs(root, X(kDav), X("d"));
    card = xmlNewNs(root, X(kCardDav), X("card"));
    cal = xmlNewNs(root, X(kCalDav), X("cal"));
    xmlSetNs(root, NsOf(root_ns));
  }
  xmlNs* NsOf(const std::string& ns) {
    if (ns == kDav) return dav;
    if (ns == kCardDav) return card;
    if (ns == kCalDav) return cal;
    return xmlNewNs(root, X(ns.c_str()), nullptr);
  }
  xmlNode* Add(xmlNode* parent, const std::string& ns, const char* name, const std::string* text = nullptr) {
    // xmlNewTextChild escapes the text, so an href with an & in it arrives intact; a null text
    // gives an empty element.
    return xmlNewTextChild(parent, NsOf(ns), X(name), text ? X(text->c_str()) : nullptr);
  }
  void Props(xmlNode* parent, const std::vector<PropName>& props) {
    xmlNode* prop = Add(parent, kDav, "prop");
    for (const PropName& p : props) Add(prop, p.ns, p.name.c_str());
  }
  std::string Dump() {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &mem, &size, "UTF-8");
    std::string s(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
    xmlFree(mem);
    return s;
  }
};

}  // namespace

const DavProp* DavResponse::Prop(const char* ns, const char* name) const {
  // The pointer leads into the props map and lasts no longer than this response.
  auto it = props.find({ns, name});
  return it == props.end() ? nullptr : &it->second;
}

bool DavResponse::HasChild(const char* prop_ns, const char* prop, const char* ns, const char* name) const {
  const DavProp* p = Prop(prop_ns, prop);
  if (p == nullptr) return false;
  for (const PropName& c : p->children)
    if (c.ns == ns && c.name == name) return true;
  return false;
}

Multistatus ParseMultistatus(const std::string& body) {
  Multistatus ms;
  // The limit of 268435456 bytes also keeps the size within int for the cast below.
  if (body.empty() || body.size() > (256u << 20)) return ms;
  // No network, no entity expansion, libxml2's size limits kept: an answer
  // is data, never a reference.
  Doc doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
          &xmlFreeDoc);
  if (!doc) return ms;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!Is(root, kDav, "multistatus")) return ms;
  // Set before the children are read: a multistatus without responses is a good answer and means
  // there is nothing to report.
  ms.ok = true;
  for (const xmlNode* c = root->children; c != nullptr; c = c->next) {
    if (Is(c, kDav, "response")) ms.responses.push_back(ReadResponse(c));
    if (Is(c, kDav, "sync-token")) ms.sync_token = Trimmed(Text(c));
  }
  return ms;
}

std::string PropfindBody(const std::vector<PropName>& props) {
  Builder b(kDav, "propfind");
  b.Props(b.root, props);
  return b.Dump();
}

std::string SyncCollectionBody(const std::string& token, const std::vector<PropName>& props) {
  Builder b(kDav, "sync-collection");
  // An empty token still writes the element, which is how the first sync asks for everything.
  b.Add(b.root, kDav, "sync-token", &token);
  const std::string level = "1";
  b.Add(b.root, kDav, "sync-level", &level);
  b.Props(b.root, props);
  return b.Dump();
}

std::string MultigetBody(bool card, const std::vector<std::string>& hrefs) {
  Builder b(card ? kCardDav : kCalDav, card ? "addressbook-multiget" : "calendar-multiget");
  b.Props(b.root, {{kDav, "getetag"}, {card ? kCardDav : kCalDav, card ? "address-data" : "calendar-data"}});
  for (const std::string& h : hrefs) b.Add(b.root, kDav, "href", &h);
  return b.Dump();
}

std::string HrefKey(const std::string& href) {
  std::string path = href;
  UrlParts p;
  if (SplitUrl(href, &p)) path = p.path;
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // %40 becomes @, as hex 40 is 64. A % without two hex digits after it is kept, and decoding is
    // done once: %2540 gives %40.
    if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace orvsync
