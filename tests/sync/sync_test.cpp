// orvalis-data sync against a private Radicale (and Xandikos for the first
// sync), each test with its own server and data directories.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/sync/fixture.h"
#include "tools/sync/sync.h"

namespace sync_test {
namespace {

#define NEED_SERVER(kind)                                      \
  do {                                                         \
    std::string why_missing;                                   \
    if (!DavServer::Available(kind, &why_missing)) GTEST_SKIP() << why_missing; \
  } while (0)

bool Has(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

int CountWith(const std::vector<std::pair<std::string, std::string>>& members, const std::string& part) {
  return static_cast<int>(std::count_if(members.begin(), members.end(),
                                        [&](const auto& m) { return m.second.find(part) != std::string::npos; }));
}

TEST_F(SyncTest, FirstSyncGoesBothWays) {
  NEED_SERVER(DavServer::kRadicale);
  DavServer server(DavServer::kRadicale);
  ASSERT_TRUE(server.running());
  std::string dir = NewDir(server);
  AddEntry(dir, "Lindqvist", "Åsa", "555-0101", "03-14-80");
  AddEntry(dir, "Moreau", "Jean", "555-0102");
  AddScheduleEntry(dir, "02-10-27", "0930", "am", "Dentist", "bring the card");
  AddComment(dir, "Moreau", "01-20-27", "called about the offer");
  ASSERT_TRUE(server.Put(server.book(), "phone-1.vcf", Card("phone-1", "Okafor", "Chidi", "555-0199")));
  ASSERT_TRUE(server.Put(server.calendar(), "phone-ev.ics", Event("phone-ev", "Lunch with Chidi", "20270212T120000")));

  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  std::vector<std::string> address = Dump(dir, "address");
  EXPECT_EQ(address.size(), 3u);
  EXPECT_TRUE(Has(address, "Okafor\tChidi")) << out_;
  EXPECT_TRUE(Has(Dump(dir, "schedule"), "Lunch with Chidi")) << out_;
  auto cards = server.Members(server.book());
  EXPECT_EQ(cards.size(), 3u);
  EXPECT_EQ(CountWith(cards, "Lindqvist"), 1);
  EXPECT_EQ(CountWith(cards, "BDAY"), 1);
  auto cal = server.Members(server.calendar());
  EXPECT_EQ(CountWith(cal, "SUMMARY:Dentist"), 1);
  EXPECT_EQ(CountWith(cal, "BEGIN:VJOURNAL"), 1);
  EXPECT_EQ(CountWith(cal, "Birthday"), 0) << "birthday entries travel as the card's BDAY";
  EXPECT_NE(out_.find("to the server 2 added"), std::string::npos) << out_;
}

}  // namespace
}  // namespace sync_test
