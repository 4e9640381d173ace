// A private CalDAV/CardDAV server for the sync's tests and benchmark:
// Radicale (htpasswd user "alice", password "wonderland") or Xandikos (no
// authentication) started in a temporary directory on 127.0.0.1 on a free
// port, and stopped in the destructor, on success and on failure alike.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/sync/http.h"

namespace sync_test {

// A port on 127.0.0.1 that nothing listens on.
int FreeLocalPort();
std::string MakeTempDir(const char* what);
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& text, int mode = 0600);
std::string ReadFile(const std::string& path);

class DavServer {
 public:
  enum Kind { kRadicale, kXandikos };
  // False (with the reason) when the server program is missing.
  static bool Available(Kind kind, std::string* why);

  explicit DavServer(Kind kind);
  ~DavServer();
  bool Start();  // on the same port and storage after a Stop
  void Stop();   // SIGKILL: a server that goes away mid-request
  bool running() const { return pid_ > 0; }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The collections the tests sync with.
  std::string book() const;
  std::string calendar() const;
  const std::string& storage() const { return root_; }

  // Requests straight to the server, as another client (a phone) sends them.
  orvsync::HttpResponse Send(const std::string& method, const std::string& url, const std::string& body = "",
                             const std::vector<std::pair<std::string, std::string>>& headers = {});
  // The members' hrefs and bodies of a collection.
  // `card`: an address book (every collection but calendar() by default).
  std::vector<std::pair<std::string, std::string>> Members(const std::string& collection, int card = -1);
  bool Put(const std::string& collection, const std::string& name, const std::string& text);

 private:
  Kind kind_;
  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// Cards and calendars as a phone writes them.
std::string Card(const std::string& uid, const std::string& family, const std::string& given,
                 const std::string& tel, const std::string& extra = "");
std::string Event(const std::string& uid, const std::string& summary, const std::string& start,
                  const std::string& extra = "");

}  // namespace sync_test
