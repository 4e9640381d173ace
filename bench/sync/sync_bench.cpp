// orvalis-data sync of a large address book with a private Radicale, each
// phase in requests and seconds (and the client's own CPU seconds beside
// the wall clock, the rest being the server's):
//   pull   a first sync that takes 10,000 cards from the server into an
//          empty data directory, then a sync with nothing changed;
//   push   a first sync that sends the entries of a data directory to an
//          empty address book, then a sync with nothing changed.
// Radicale checks each PUT's UID against every card of the collection, so
// its PUTs slow down as the collection grows: the push phase has 2,000
// entries by default. ORVALIS_SYNC_BENCH_RECORDS (10000) and
// ORVALIS_SYNC_BENCH_PUSH (2000) set the sizes. The checksum covers the
// state files the syncs leave and every card on the server.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "tests/sync/dav_server.h"
#include "tools/sync/local.h"
#include "tools/sync/sync.h"

namespace {

using sync_test::DavServer;

int Env(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// An empty store in `dir`, or one with `count` entries (and their
// placeholder birthday entries).
bool Fill(const std::string& dir, int count) {
  if (chdir(dir.c_str()) != 0) return false;
  int st = DT_SETTY(1);
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  for (int i = 0; st == 0 && i < count; ++i) {
    char last[24], phone[16];
    std::snprintf(last, sizeof last, "Family%05d", i);
    std::snprintf(phone, sizeof phone, "555-%04d", i % 10000);
    clear_UC0();
    REC_COPY(uc0[0].last, last);
    REC_COPY(uc0[0].first, "Alex");
    REC_COPY(uc0[0].city, "Lund");
    REC_COPY(uc0[0].telephone, phone);
    REC_COPY(uc0[0].birthdate, NO_BIRTHDATE);
    st = DT_ADREC(DB_ADDRESS);
    if (st == 0) {
      REC_FillBirthdayEntry(last, nullptr);
      st = DT_ADREC(DB_SCHEDULE);
    }
  }
  int closed = CLISAM();
  DataStore_ResetForTests();
  if (chdir("/") != 0) return false;
  return st == 0 && closed == 0;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool SyncOnce(const std::string& dir, const char* what) {
  std::ostringstream out, err;
  double cpu = CpuSeconds();
  auto t0 = std::chrono::steady_clock::now();
  int st = orvsync::Main({dir}, out, err);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cpu = CpuSeconds() - cpu;
  if (st != 0) std::fprintf(stderr, "%s%s", out.str().c_str(), err.str().c_str());
  std::printf("sync, %-38s %6d requests  %8.3f s  (client CPU %.3f s)\n", what, orvsync::LastRequestCount(), s,
              cpu);
  return st == 0;
}

std::string NewDir(const DavServer& server, const std::string& book) {
  std::string dir = sync_test::MakeTempDir("sync-bench");
  sync_test::WriteFile(dir + "/password", "wonderland\n");
  sync_test::WriteFile(dir + "/sync.conf", "user = alice\npassword_file = " + dir + "/password\naddressbook = " +
                                               book + "\n");
  return dir;
}

}  // namespace

int main() {
  std::string why;
  if (!DavServer::Available(DavServer::kRadicale, &why)) {
    std::printf("sync: skipped: %s\n", why.c_str());
    return 0;
  }
  const int pull = Env("ORVALIS_SYNC_BENCH_RECORDS", 10000), push = Env("ORVALIS_SYNC_BENCH_PUSH", 2000);
  DataStore_SetSyncing(false);
  DavServer server(DavServer::kRadicale);
  if (!server.running()) {
    std::printf("sync: radicale did not start\n");
    return 1;
  }
  bool ok = true;
  uint64_t sum = 0;
  char what[64];

  // Pull: the cards put on the server at once, as a whole collection.
  std::string cards;
  for (int i = 0; i < pull; ++i) {
    char uid[32], family[24], tel[16];
    std::snprintf(uid, sizeof uid, "bench-%05d", i);
    std::snprintf(family, sizeof family, "Family%05d", i);
    std::snprintf(tel, sizeof tel, "555-%04d", i % 10000);
    cards += sync_test::Card(uid, family, "Alex", tel, "ADR;TYPE=HOME:;;1 Main Street;Lund;;22100;Sweden\r\n");
  }
  if (!server.Put(server.book(), "", cards)) {
    std::printf("sync: the cards could not be put on the server\n");
    return 1;
  }
  std::string pull_dir = NewDir(server, server.book());
  ok = Fill(pull_dir, 0);
  std::snprintf(what, sizeof what, "first sync, %d cards from the server:", pull);
  ok = ok && SyncOnce(pull_dir, what);
  ok = ok && SyncOnce(pull_dir, "nothing changed:");
  sum ^= orvsync::Fnv64(sync_test::ReadFile(pull_dir + "/sync.state"));

  // Push: the entries of a directory to an empty address book.
  const std::string push_book = server.base() + "/alice/push/";
  server.Send("MKCOL", push_book,
              "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\"><set><prop>"
              "<resourcetype><collection/><CR:addressbook/></resourcetype></prop></set></mkcol>",
              {{"Content-Type", "application/xml"}});
  std::string push_dir = NewDir(server, push_book);
  ok = ok && Fill(push_dir, push);
  std::snprintf(what, sizeof what, "first sync, %d entries to the server:", push);
  ok = ok && SyncOnce(push_dir, what);
  ok = ok && SyncOnce(push_dir, "nothing changed:");
  sum ^= orvsync::Fnv64(sync_test::ReadFile(push_dir + "/sync.state"));

  size_t stored = 0;
  for (const std::string& book : {server.book(), push_book})
    for (const auto& [href, text] : server.Members(book)) {
      sum ^= orvsync::Fnv64(text) + stored;
      ++stored;
    }
  std::printf("sync: %zu cards on the server, checksum %016llx\n", stored, static_cast<unsigned long long>(sum));
  sync_test::RemoveTree(pull_dir);
  sync_test::RemoveTree(push_dir);
  return ok && stored == static_cast<size_t>(pull + push) ? 0 : 1;
}
