// The private servers of the sync tests and a data directory per test.
//
// DavServer starts Radicale (htpasswd user "alice", password "wonderland")
// or Xandikos (no authentication) in a temporary directory on 127.0.0.1 on
// a free port, and stops it in its destructor, on success and on failure
// alike. SyncTest gives each test a data directory with a sync.conf, its
// password file, and helpers that put records into the store and read them
// back.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/sync/http.h"

namespace sync_test {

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
  std::vector<std::pair<std::string, std::string>> Members(const std::string& collection);
  bool Put(const std::string& collection, const std::string& name, const std::string& text);

 private:
  Kind kind_;
  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A data directory synced with `server` (one made by NewDir).
  std::string NewDir(const DavServer& server, const std::string& password = "wonderland");
  // Records put into the store of `dir` as the windows write them.
  void AddEntry(const std::string& dir, const std::string& last, const std::string& first,
                const std::string& phone, const std::string& birthdate = "mm-dd-yy");
  void AddScheduleEntry(const std::string& dir, const std::string& date, const std::string& time,
                        const std::string& ampm, const std::string& name, const std::string& detail);
  // Several entries "Name0001".."NameNNNN", first name `first`, at once.
  void AddEntries(const std::string& dir, int count, const std::string& first);
  // The entry's telephone changed, or the entry and its birthday entry
  // deleted, as the entry form does.
  void ChangePhone(const std::string& dir, const std::string& last, const std::string& first,
                   const std::string& phone);
  void DeleteEntry(const std::string& dir, const std::string& last, const std::string& first);
  void AddComment(const std::string& dir, const std::string& name, const std::string& date,
                  const std::string& detail);
  // The records of a kind as `orvalis-data dump` shows them, header left out.
  std::vector<std::string> Dump(const std::string& dir, const char* kind);
  // orvalis-data sync with these arguments.
  int Sync(std::vector<std::string> args);
  std::string out_, err_;

  std::vector<std::string> dirs_;
};

// Cards and calendars as a phone writes them.
std::string Card(const std::string& uid, const std::string& family, const std::string& given,
                 const std::string& tel, const std::string& extra = "");
std::string Event(const std::string& uid, const std::string& summary, const std::string& start,
                  const std::string& extra = "");

}  // namespace sync_test
