// libcurl under the sync's requests.
#include "tools/sync/http.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace orvsync {
namespace {

// Sends the sync's requests one at a time through a single libcurl handle and hands back status,
// headers and body as an HttpResponse. Send puts the URL through UrlRefused before curl sees it,
// sets the options afresh, and lets KeepBody and KeepHeader fill the response while the transfer
// runs. SplitUrl is the one parser behind UrlRefused and SameServer, so policy and server
// comparison read a URL the way libcurl does. Schemes, hosts and header names are brought to lower
// case, which lets them be compared as plain strings.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Answers beyond this size are cut off (curl then fails the request): a
// collection of 10,000 cards answers a few MiB.
constexpr size_t kMaxBody = 256u << 20;

size_t KeepBody(char* data, size_t size, size_t n, void* user) {
  auto* body = static_cast<std::string*>(user);
  // Taking fewer bytes than offered makes curl end the transfer with a write error, so Send
  // reports a failure instead of passing on a shortened body.
  if (body->size() + size * n > kMaxBody) return 0;
  body->append(data, size * n);
  return size * n;
}

size_t KeepHeader(char* data, size_t size, size_t n, void* user) {
  auto* headers = static_cast<std::map<std::string, std::string>*>(user);
  std::string line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) headers->clear();  // a new response (after 100 Continue)
  size_t colon = line.find(':');
  // The status line and the blank line that ends the headers normally have no colon and are passed
  // over; of a header sent twice the last value stays.
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.pop_back();
    (*headers)[Lower(line.substr(0, colon))] = value;
  }
  return size * n;
}

// The parts of a URL as libcurl reads it.
bool UrlPart(CURLU* u, CURLUPart part, std::string* out) {
  char* text = nullptr;
  // A part the URL does not have, such as an unwritten port, comes back as an error too: `out` is
  // then empty.
  if (curl_url_get(u, part, &text, 0) != CURLUE_OK) {
    out->clear();
    return false;
  }
  *out = text;
  curl_free(text);
  return true;
}

}  // namespace

std::string HttpResponse::Header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? "" : it->second;
}

bool SplitUrl(const std::string& url, UrlParts* parts) {
  CURLU* u = curl_url();
  // With no flags set, libcurl refuses a text without a scheme, so a relative reference fails
  // here.
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            UrlPart(u, CURLUPART_SCHEME, &parts->scheme) && UrlPart(u, CURLUPART_HOST, &parts->host);
  if (ok) {
    // The port may be missing, so its result is not part of `ok`; SameServer fills in the default.
    UrlPart(u, CURLUPART_PORT, &parts->port);
    UrlPart(u, CURLUPART_PATH, &parts->path);
    parts->scheme = Lower(parts->scheme);
    parts->host = Lower(parts->host);
  }
  curl_url_cleanup(u);
  return ok && (parts->scheme == "http" || parts->scheme == "https");
}

std::string UrlRefused(const std::string& url) {
  UrlParts p;
  if (!SplitUrl(url, &p)) return "'" + url + "' is not an http:// or https:// URL";
  if (p.scheme == "https") return "";
  if (p.host == "localhost" || p.host == "127.0.0.1" || p.host == "[::1]" || p.host == "::1") return "";
  return "'" + url + "' is plain http:// to another machine: the password would cross the network "
         "unencrypted; use https://";
}

std::string ResolveUrl(const std::string& base, const std::string& ref) {
  CURLU* u = curl_url();
  std::string out = ref;
  // Setting a second URL on the same handle resolves it against the first: base path /a/b/ with
  // c.ics gives /a/b/c.ics, with /x gives /x. When either is refused, `ref` is returned as it
  // came.
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, ref.c_str(), 0) == CURLUE_OK)
    UrlPart(u, CURLUPART_URL, &out);
  curl_url_cleanup(u);
  return out;
}

bool SameServer(const std::string& a, const std::string& b) {
  UrlParts x, y;
  if (!SplitUrl(a, &x) || !SplitUrl(b, &y)) return false;
  // An unwritten port equals the scheme's default, so an https URL with :443 and one without are
  // the same server.
  auto port = [](const UrlParts& p) { return p.port.empty() ? (p.scheme == "https" ? "443" : "80") : p.port; };
  return x.scheme == y.scheme && x.host == y.host && port(x) == port(y);
}

Http::Http(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password)) {
  // curl_global_init is for the whole process, so it runs once however many Http objects are made.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  curl_ = curl_easy_init();
}

Http::~Http() {
  if (curl_ != nullptr) curl_easy_cleanup(curl_);
  std::fill(password_.begin(), password_.end(), '\0');
}

HttpResponse Http::Send(const std::string& method, const std::string& url, const std::string& body,
                        const std::map<std::string, std::string>& headers) {
  HttpResponse r;
  if (std::string why = UrlRefused(url); !why.empty()) {
    r.failure = why;
    return r;
  }
  // Counted after the policy check: a refused URL is no request.
  ++requests_;
  CURL* c = curl_;
  // Clears the options of the request before, such as its body and method, but keeps the open
  // connection for reuse.
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "orvalis-data-sync/1");
  if (!user_.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
  }
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "GET") curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  // These methods get a body even when it is empty, so that a length of 0 is sent. curl does not
  // copy the bytes; `body` outlives the transfer because the caller holds it.
  if (!body.empty() || method == "PUT" || method == "PROPFIND" || method == "REPORT") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  list = curl_slist_append(list, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, KeepBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, KeepHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
  char why[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, why);
  CURLcode rc = curl_easy_perform(c);
  // curl reads the list during the transfer, so it may be freed only now.
  curl_slist_free_all(list);
  // This is about transport alone: a 404 or 412 is CURLE_OK and comes back through `status`. After
  // a failure, body and headers may hold a part of an answer, so callers go by status 0.
  if (rc != CURLE_OK) {
    r.failure = why[0] != '\0' ? why : curl_easy_strerror(rc);
    r.status = 0;
    return r;
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  return r;
}

}  // namespace orvsync
