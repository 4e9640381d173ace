// HTTP for the sync, through libcurl: one connection kept open for every
// request of a run, TLS checked against the system's certificates, Basic
// authentication. Plain http:// is taken only for the local machine
// (localhost, 127.0.0.1, ::1), so a password never crosses a network in the
// clear. Redirects are not followed here: the caller decides (discovery
// follows them on the same server only).
#pragma once

#include <curl/curl.h>

#include <map>
#include <string>

namespace orvsync {

struct HttpResponse {
  long status = 0;  // 0: no answer (see `failure`)
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string failure;  // why no answer came (unreachable, TLS...)

  std::string Header(const std::string& lower_name) const;
};

// The parts of a URL that the policy and relative references need.
struct UrlParts {
  std::string scheme, host, port, path;
};
// False when `url` is no absolute http(s) URL.
bool SplitUrl(const std::string& url, UrlParts* parts);
// "" when the URL may be used; else why not, for a message.
std::string UrlRefused(const std::string& url);
// `ref` (an absolute URL, an absolute path or a relative path) taken
// against `base`.
std::string ResolveUrl(const std::string& base, const std::string& ref);
// Same scheme, host and port.
bool SameServer(const std::string& a, const std::string& b);

class Http {
 public:
  Http(std::string user, std::string password);
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // One request; extra headers as "Name: value" lines.
  HttpResponse Send(const std::string& method, const std::string& url, const std::string& body,
                    const std::map<std::string, std::string>& headers);

  // Requests sent (each attempt counts), for the summary and the benchmark.
  int requests() const { return requests_; }

 private:
  CURL* curl_;
  std::string user_, password_;
  int requests_ = 0;
};

}  // namespace orvsync
