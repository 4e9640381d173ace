// orvalis-data sync against a private Radicale (and Xandikos for the first
// sync), each test with its own server and data directories.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/sync/fixture.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "tools/sync/dav.h"
#include "tools/sync/sync.h"

namespace sync_test {
namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// has to be the test itself. The do/while makes it a single statement.
#define NEED_SERVER(kind)                                      \
  do {                                                         \
    std::string why_missing;                                   \
    if (!DavServer::Available(kind, &why_missing)) GTEST_SKIP() << why_missing; \
  } while (0)

// Looks for a part of a line. Dump separates fields by tabs, so a part such as "Okafor\tChidi"
// asks for two neighbouring fields, the first one ending in Okafor.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Searches the address book only and returns the first match, or "" when no card holds the text.
// SyncedTest has a member of the same name that takes the collection as an argument.
std::string HrefWith(DavServer& server, const std::string& part) {
  for (const auto& [href, text] : server.Members(server.book()))
    if (text.find(part) != std::string::npos) return href;
  return "";
}

// Counts members, not occurrences: a card that holds the text twice counts once.
int CountWith(const std::vector<std::pair<std::string, std::string>>& members, const std::string& part) {
  return static_cast<int>(std::count_if(members.begin(), members.end(),
                                        [&](const auto& m) { return m.second.find(part) != std::string::npos; }));
}

// Records are made on both sides before anything has been synced, so the one run has to send and
// fetch in each collection. The two entries made here and the phone's card give three on either
// side.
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
  // Of the three people only Lindqvist was given a birth date; Moreau's is the placeholder, which
  // must not turn into a BDAY.
  EXPECT_EQ(CountWith(cards, "BDAY"), 1);
  auto cal = server.Members(server.calendar());
  EXPECT_EQ(CountWith(cal, "SUMMARY:Dentist"), 1);
  // The comment shares the calendar with the events, as a VJOURNAL, because this sync.conf names
  // no journal collection.
  EXPECT_EQ(CountWith(cal, "BEGIN:VJOURNAL"), 1);
  EXPECT_EQ(CountWith(cal, "Birthday"), 0) << "birthday entries travel as the card's BDAY";
  // The count is the address book's: Lindqvist and Moreau go up, while Okafor comes down.
  EXPECT_NE(out_.find("to the server 2 added"), std::string::npos) << out_;
}

// A directory and the server after a first sync: two entries made here
// (Lindqvist, Moreau), a card and an event made on a phone (Okafor, Nguyen;
// lunch).
class SyncedTest : public SyncTest {
 protected:
  // Brings both sides to the same state and ends with a first sync, so sync.state exists when a
  // test body starts. A skip or a fatal failure here keeps the body from running, which is why the
  // tests can use server_ without looking at it.
  void SetUp() override {
    SyncTest::SetUp();
    std::string why;
    if (!DavServer::Available(DavServer::kRadicale, &why)) GTEST_SKIP() << why;
    server_ = std::make_unique<DavServer>(DavServer::kRadicale);
    ASSERT_TRUE(server_->running());
    dir_ = NewDir(*server_);
    AddEntry(dir_, "Lindqvist", "Asa", "555-0101", "03-14-80");
    AddEntry(dir_, "Moreau", "Jean", "555-0102");
    AddScheduleEntry(dir_, "02-10-27", "0930", "am", "Dentist", "bring the card");
    ASSERT_TRUE(server_->Put(server_->book(), "okafor.vcf", Card("okafor", "Okafor", "Chidi", "555-0199")));
    ASSERT_TRUE(server_->Put(server_->book(), "nguyen.vcf", Card("nguyen", "Nguyen", "Lan", "555-0198")));
    ASSERT_TRUE(server_->Put(server_->calendar(), "lunch.ics", Event("lunch", "Lunch", "20270212T120000")));
    ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
  }
  // The body of the member whose text holds `part`; "" when none.
  std::string CardWith(const std::string& part) {
    // Looks in the address book only; the result "" doubles as the sign that a card is gone.
    for (const auto& [href, text] : server_->Members(server_->book()))
      if (text.find(part) != std::string::npos) return text;
    return "";
  }
  std::string HrefWith(const std::string& collection, const std::string& part) {
    for (const auto& [href, text] : server_->Members(collection))
      if (text.find(part) != std::string::npos) return href;
    return "";
  }
  // Destroyed with the fixture object, after TearDown has removed the data directories, so the
  // server outlives the files that name it.
  std::unique_ptr<DavServer> server_;
  std::string dir_;
};

// The second round shows that a sync with nothing to do leaves a state from which the next one can
// do as little. The two requests are one listing for the address book and one for the calendar.
TEST_F(SyncedTest, SecondSyncWithNothingChangedSendsOneReportPerCollection) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
    EXPECT_EQ(orvsync::LastRequestCount(), 2) << out_;
    // The summary writes its counts between blanks, as in "0 added, 1 changed", so a single record
    // moved in either direction would show up as " 1 ".
    EXPECT_EQ(out_.find(" 1 "), std::string::npos) << "nothing moved:\n" << out_;
  }
  EXPECT_EQ(server_->Members(server_->book()).size(), 4u);
  EXPECT_EQ(Dump(dir_, "address").size(), 4u);
}

// Each side gets one changed and one deleted card, on four different people, so no two edits meet
// and no conflict can arise. The calendar gets a changed event besides.
TEST_F(SyncedTest, ChangesAndDeletesOnEachSideReachTheOther) {
  ChangePhone(dir_, "Lindqvist", "Asa", "555-7777");
  DeleteEntry(dir_, "Moreau", "Jean");
  ASSERT_TRUE(server_->Put(server_->book(), "okafor.vcf", Card("okafor", "Okafor", "Chidi", "555-8888")));
  // The href is a path from the server's root, so base() goes in front of it. Dividing by 100
  // accepts every success code, 200 as well as 204.
  ASSERT_EQ(server_->Send("DELETE", server_->base() + HrefWith(server_->book(), "Nguyen")).status / 100, 2);
  ASSERT_TRUE(server_->Put(server_->calendar(), "lunch.ics", Event("lunch", "Lunch moved", "20270213T130000")));

  ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
  EXPECT_NE(CardWith("Lindqvist").find("555-7777"), std::string::npos);
  EXPECT_EQ(CardWith("Moreau"), "");
  std::vector<std::string> address = Dump(dir_, "address");
  EXPECT_TRUE(Has(address, "555-8888")) << out_;
  EXPECT_FALSE(Has(address, "Nguyen"));
  std::vector<std::string> schedule = Dump(dir_, "schedule");
  EXPECT_FALSE(Has(schedule, "Nguyen")) << "the deleted entry's birthday entry goes with it";
  // The store keeps a twelve-hour clock: 20270213T130000 becomes the date 02-13-27 with pm and
  // 0100.
  EXPECT_TRUE(Has(schedule, "02-13-27\tpm\t0100")) << "the moved event";
  // The tab asks for a field that ends in "Lunch", so "Lunch moved" does not match; together with
  // the old date it would mean the old entry was left beside the new one.
  EXPECT_FALSE(Has(schedule, "Lunch\t") && Has(schedule, "02-12-27"));
  // Lindqvist's number and Moreau's deletion go up, Okafor's number and Nguyen's deletion come
  // down, which gives one change and one deletion each way.
  EXPECT_NE(out_.find("to the server 0 added, 1 changed, 1 deleted; from the server 0 added, 1 changed, 1 deleted"),
            std::string::npos)
      << out_;
  // The changes sent a moment ago must not come back as the server's own; two requests mean that
  // only the listings were made.
  ASSERT_EQ(Sync({dir_}), 0);
  EXPECT_EQ(orvsync::LastRequestCount(), 2) << out_;
}

// The same card gets a new number on both sides after the last common sync. The server's 555-2222
// has to win in the store and on the server, while 555-1111 survives only in a file under
// sync-conflicts.
TEST_F(SyncedTest, AConflictKeepsTheServersVersionAndSavesTheLocalOne) {
  ChangePhone(dir_, "Okafor", "Chidi", "555-1111");
  std::string href = HrefWith(server_->book(), "Okafor");
  // Put takes a member's name, not its href, so the part after the last slash is cut out. The card
  // replaces the existing member instead of making a second one with the same UID.
  ASSERT_TRUE(server_->Put(server_->book(), href.substr(href.rfind('/') + 1),
                           Card("okafor", "Okafor", "Chidi", "555-2222")));
  ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
  EXPECT_TRUE(Has(Dump(dir_, "address"), "555-2222"));
  EXPECT_NE(CardWith("Okafor").find("555-2222"), std::string::npos);
  std::vector<std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/sync-conflicts")) saved.push_back(e.path());
  // Exactly one file: the conflict is saved once, and nothing else is set aside. The assertion is
  // fatal because saved[0] is read next.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NE(ReadFile(saved[0]).find("555-1111"), std::string::npos);
  EXPECT_NE(saved[0].find(".vcf"), std::string::npos);
  EXPECT_NE(out_.find("conflict, address 'Okafor, Chidi'"), std::string::npos) << out_;
  EXPECT_NE(out_.find(saved[0]), std::string::npos) << "the summary names the file";
  ASSERT_EQ(Sync({dir_}), 0);
  EXPECT_EQ(orvsync::LastRequestCount(), 2) << "settled";
}

// Sends a card and an event with more in them than the store's fields take. The store keeps what
// fits and the summary names what was lost, but the shortened record must not count as a local
// change, or the next sync would overwrite the full one on the server.
TEST_F(SyncedTest, ARecordTheStoreCannotHoldWholeIsKeptAsFarAsItCanAndNotSentBack) {
  // The doubled backslash puts the two characters \n into the card, which is how a vCard writes a
  // line break inside a value. The street is thus one component with three lines.
  const std::string long_street = "ADR;TYPE=HOME:;;12 Long Road\\nBuilding C\\nThird line;Lund;;22100;Sweden\r\n";
  const std::string card = Card("okafor", "Okafor", "Chidi", "+46 46 555 01 99 00 11",
                                long_street + "NOTE:likes \xF0\x9F\x8C\xB2 trees\r\n");
  std::string href = HrefWith(server_->book(), "Okafor");
  ASSERT_TRUE(server_->Put(server_->book(), href.substr(href.rfind('/') + 1), card));
  const std::string alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Lunch\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
  std::string event = Event("lunch", "Lunch", "20270212T120000", alarm);
  std::string event_href = HrefWith(server_->calendar(), "Lunch");
  ASSERT_TRUE(server_->Put(server_->calendar(), event_href.substr(event_href.rfind('/') + 1), event));
  ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
  EXPECT_NE(out_.find("VALARM"), std::string::npos) << out_;
  EXPECT_NE(out_.find("from the server, address 'Okafor, Chidi': not kept: telephone cut to 14 characters"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("outside ISO 8859-1"), std::string::npos) << out_;
  EXPECT_NE(out_.find("street line 3"), std::string::npos) << out_;
  // The first 14 characters of the number end in a blank, so the 13 before it are looked for.
  EXPECT_TRUE(Has(Dump(dir_, "address"), "+46 46 555 01"));
  // Taken after the sync that shortened the record, so the comparison below shows whether the
  // following sync wrote anything back.
  const std::string before = CardWith("Okafor");
  ASSERT_EQ(Sync({dir_}), 0);
  EXPECT_EQ(orvsync::LastRequestCount(), 2) << "nothing sent back\n" << out_;
  EXPECT_EQ(CardWith("Okafor"), before);
  EXPECT_NE(before.find("Third line"), std::string::npos);
  EXPECT_NE(HrefWith(server_->calendar(), "BEGIN:VALARM"), "") << "the alarm stays on the server";
}

// The store makes birthday entries from the birth dates in cards, so an event of that shape must
// neither become a schedule entry nor be removed from the calendar. The first round meets it as
// new, the second as already seen.
TEST_F(SyncedTest, ABirthdayEventFromTheServerStaysThere) {
  // As `export` writes a birthday entry, taken to a phone's calendar.
  ASSERT_TRUE(server_->Put(server_->calendar(), "bday.ics",
                           Event("bday", "Okafor", "20270704", "CATEGORIES:Social\r\nCOMMENT:Birthday !!!\r\n"
                                 "RRULE:FREQ=YEARLY\r\n")));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
    EXPECT_NE(HrefWith(server_->calendar(), "Birthday !!!"), "") << "round " << round << "\n" << out_;
  }
  // The event's day, 20270704, would stand in the schedule as 07-04-27.
  EXPECT_FALSE(Has(Dump(dir_, "schedule"), "07-04-27"));
}

// The new text differs from the real password, so a leak of either can be told apart. Output and
// errors are searched together, and the state file as well, since what is written there stays on
// disk.
TEST_F(SyncedTest, AWrongPasswordIsRefusedWithoutEchoingIt) {
  WriteFile(dir_ + "/password", "Sesame-77-open\n");
  const auto before = Dump(dir_, "address");
  EXPECT_EQ(Sync({dir_}), 1);
  EXPECT_NE(err_.find("401"), std::string::npos) << err_;
  EXPECT_EQ((out_ + err_).find("Sesame"), std::string::npos);
  EXPECT_EQ((out_ + err_).find("wonderland"), std::string::npos);
  // The whole dump is compared, so a refused login must leave each address record as it was.
  EXPECT_EQ(Dump(dir_, "address"), before);
  EXPECT_EQ(ReadFile(dir_ + "/sync.state").find("Sesame"), std::string::npos);
}

// The entry is deleted here, with its birthday entry, while a phone changes the same card. The
// change outweighs the deletion: the record returns with the new number, and its birthday entry
// has to be made again.
TEST_F(SyncedTest, DeletedHereWhileChangedThereComesBack) {
  DeleteEntry(dir_, "Okafor", "Chidi");
  std::string href = HrefWith(server_->book(), "Okafor");
  ASSERT_TRUE(server_->Put(server_->book(), href.substr(href.rfind('/') + 1),
                           Card("okafor", "Okafor", "Chidi", "555-3333")));
  ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
  EXPECT_TRUE(Has(Dump(dir_, "address"), "555-3333"));
  EXPECT_TRUE(Has(Dump(dir_, "schedule"), "Okafor")) << "with its birthday entry";
}

// There is something to add in each direction, so an empty plan could not pass. Afterwards the
// server, the store and the state file are each checked for being untouched.
TEST_F(SyncedTest, ADryRunChangesNothing) {
  AddEntry(dir_, "Haddad", "Rami", "555-0303");
  ASSERT_TRUE(server_->Put(server_->book(), "new.vcf", Card("new", "Petrov", "Ivan", "555-0404")));
  // The state is compared as a whole: had a dry run stored a new token, the next real sync would
  // miss Petrov's card.
  const std::string state = ReadFile(dir_ + "/sync.state");
  ASSERT_EQ(Sync({dir_, "--dry-run"}), 0) << out_ << err_;
  EXPECT_NE(out_.find("to the server 1 to add"), std::string::npos) << out_;
  EXPECT_NE(out_.find("from the server 1 to add"), std::string::npos) << out_;
  EXPECT_EQ(CardWith("Haddad"), "");
  EXPECT_FALSE(Has(Dump(dir_, "address"), "Petrov"));
  EXPECT_EQ(ReadFile(dir_ + "/sync.state"), state);
}

// A 412: the server's record changed between the listing and the PUT. The
// state is given the server's newest token, so the listing misses the
// change the phone made.
TEST_F(SyncedTest, APreconditionFailureFetchesAndRetriesOnce) {
  // The ringtone is a property the store has no use for, so the phone's edit and the local number
  // do not collide and the PUT is repeated. The note does reach the store, so there the two edits
  // are a conflict and the server's version is kept.
  struct Case {
    const char* phone_change;  // what the phone adds to the card
    bool conflict;
  } cases[] = {{"X-PHONE-RINGTONE:bells\r\n", false}, {"NOTE:moved to Oslo\r\n", true}};
  // Both cases run on the same card one after the other, so the second starts from what the first
  // left: the ringtone in the card and the number 555-5555. The different numbers make each case a
  // real change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone_change);
    std::string href = HrefWith(server_->book(), "Okafor");
    std::string name = href.substr(href.rfind('/') + 1);
    std::string card = CardWith("Okafor");
    // The line goes in front of END:VCARD, so the card stays well formed and everything the server
    // already held is kept.
    card.insert(card.find("END:VCARD"), c.phone_change);
    ASSERT_TRUE(server_->Put(server_->book(), name, card));
    // The newest token into the state.
    auto r = server_->Send("REPORT", server_->book(), orvsync::SyncCollectionBody("", {}),
                          {{"Depth", "0"}, {"Content-Type", "application/xml"}});
    // A REPORT with an empty token asks for a first listing, and its answer carries the
    // collection's current token, which already covers the change just put.
    std::string token = orvsync::ParseMultistatus(r.body).sync_token;
    ASSERT_FALSE(token.empty());
    std::string state = ReadFile(dir_ + "/sync.state");
    size_t at = state.find("collection\t" + server_->book() + "\t");
    ASSERT_NE(at, std::string::npos);
    // "collection" and its tab take 11 characters, so the search from at + 11 starts at the URL
    // and finds the tab behind it. What lies between that tab and the end of the line is replaced
    // by the token.
    size_t tab = state.find('\t', at + 11), end = state.find('\n', at);
    std::string escaped;
    // A percent sign is the state file's escape character, so one inside the token is written as
    // %25 to be read back as itself.
    for (char ch : token) escaped += ch == '%' ? std::string("%25") : std::string(1, ch);
    state.replace(tab + 1, end - tab - 1, escaped);
    WriteFile(dir_ + "/sync.state", state);

    ChangePhone(dir_, "Okafor", "Chidi", c.conflict ? "555-4444" : "555-5555");
    ASSERT_EQ(Sync({dir_}), 0) << out_ << err_;
    // The listing, the refused PUT, the GET of the server's version, the
    // second PUT when it still holds what was synced; the calendar's listing.
    EXPECT_EQ(orvsync::LastRequestCount(), c.conflict ? 4 : 5) << out_;
    if (c.conflict) {
      EXPECT_NE(out_.find("conflict, address 'Okafor, Chidi'"), std::string::npos) << out_;
      EXPECT_NE(CardWith("Okafor").find("moved to Oslo"), std::string::npos);
      EXPECT_TRUE(Has(Dump(dir_, "address"), "moved to Oslo"));
    } else {
      EXPECT_NE(CardWith("Okafor").find("555-5555"), std::string::npos) << out_;
      EXPECT_NE(out_.find("to the server 0 added, 1 changed"), std::string::npos) << out_;
    }
  }
}

// The server dies while 120 cards are on their way. The next sync has to send what is missing
// without sending again, under a new name, a card that was stored before its answer got through.
TEST_F(SyncTest, TheServerStoppedInTheMiddleIsFinishedByTheNextSync) {
  NEED_SERVER(DavServer::kRadicale);
  DavServer server(DavServer::kRadicale);
  ASSERT_TRUE(server.running());
  std::string dir = NewDir(server);
  AddEntries(dir, 120, "Sam");
  // The cards are counted in the server's storage on disk, so the count also works while the
  // server is down and adds no requests of its own.
  const std::string folder = server.storage() + "/collections/collection-root/alice/contacts";
  auto cards_stored = [&] {
    int n = 0;
    std::error_code ec;
    // With the error code, a folder that does not exist yet yields an empty iteration and a count
    // of 0 instead of an exception in the killer thread.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      n += e.path().extension() == ".vcf";
    return n;
  };
  // Ends the killer's wait if the sync returns before 30 cards are stored; otherwise the join
  // below could hang. It is atomic because both threads use it.
  std::atomic<bool> stop{false};
  std::thread killer([&] {
    while (!stop && cards_stored() < 30) std::this_thread::sleep_for(std::chrono::microseconds(200));
    server.Stop();
  });
  EXPECT_EQ(Sync({dir}), 1);
  stop = true;
  // The join comes before the server object is used again, since Stop runs on the other thread and
  // Start must not overlap with it.
  killer.join();
  EXPECT_NE(err_.find("cannot reach the server"), std::string::npos) << err_;
  const int first = cards_stored();
  // Between 30 and 119 cards prove that the stop really fell in the middle: some were stored and
  // some were still to come.
  EXPECT_GE(first, 30);
  EXPECT_LT(first, 120);

  ASSERT_TRUE(server.Start());
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  // Exactly 120: fewer would mean lost entries, more would mean cards sent twice across the break.
  EXPECT_EQ(cards_stored(), 120);
  EXPECT_EQ(server.Members(server.book()).size(), 120u);
  EXPECT_EQ(Dump(dir, "address").size(), 120u);
  ASSERT_EQ(Sync({dir}), 0);
  EXPECT_EQ(orvsync::LastRequestCount(), 2) << out_;
}

// Two directories share one account and meet only through the server. Each starts with records of
// its own and one in common, and both must end up with the same contents.
TEST_F(SyncTest, TwoDirectoriesSyncedThroughOneServerConverge) {
  NEED_SERVER(DavServer::kRadicale);
  DavServer server(DavServer::kRadicale);
  ASSERT_TRUE(server.running());
  std::string a = NewDir(server), b = NewDir(server);
  AddEntry(a, "Adams", "Ann", "555-0001", "07-04-76");
  AddEntry(a, "Common", "Cy", "555-0003");
  AddEntry(b, "Brown", "Bo", "555-0002");
  AddEntry(b, "Common", "Cy", "555-0333");  // the same entry, typed differently: a conflict
  AddScheduleEntry(b, "03-01-27", "1100", "am", "Board", "quarterly");
  AddComment(a, "Adams", "01-05-27", "sent the contract");
  // The order a, b, a is the shortest that spreads everything: a sends its records, b fetches them
  // and sends its own, and a fetches those.
  auto round = [&] {
    for (const std::string& d : {a, b, a}) ASSERT_EQ(Sync({d}), 0) << d << "\n" << out_ << err_;
  };
  round();
  EXPECT_EQ(Dump(a, "address").size(), 3u);
  // Whole dumps are compared, so the order of the records has to agree as well as their fields.
  EXPECT_EQ(Dump(a, "address"), Dump(b, "address"));
  EXPECT_EQ(server.Members(server.book()).size(), 3u) << "the common entry once";
  // a synced first, so its number was already on the server when b arrived with 555-0333; b is
  // therefore the side whose version is set aside.
  EXPECT_TRUE(Has(Dump(b, "address"), "555-0003")) << "the server's version, from a";
  EXPECT_TRUE(std::filesystem::exists(b + "/sync-conflicts")) << "b's own version kept aside";

  // A change in a, a deletion in b and a new card from a phone: the second round has to carry each
  // of them to the places that did not make it.
  ChangePhone(a, "Adams", "Ann", "555-1001");
  DeleteEntry(b, "Brown", "Bo");
  ASSERT_TRUE(server.Put(server.book(), "phone.vcf", Card("phone", "Phone", "Pia", "555-0009")));
  round();
  for (const char* kind : {"address", "schedule", "comments"}) EXPECT_EQ(Dump(a, kind), Dump(b, kind)) << kind;
  std::vector<std::string> address = Dump(a, "address");
  EXPECT_TRUE(Has(address, "555-1001"));
  EXPECT_FALSE(Has(address, "Brown"));
  EXPECT_TRUE(Has(address, "Phone\tPia"));
  EXPECT_TRUE(Has(Dump(b, "comments"), "sent the contract"));
}

TEST_F(SyncTest, XandikosTakesTheFirstSyncBothWays) {
  NEED_SERVER(DavServer::kXandikos);
  DavServer server(DavServer::kXandikos);
  ASSERT_TRUE(server.running());
  std::string dir = NewDir(server);
  // Replaces the file NewDir wrote with one that has no user or password, as this server asks for
  // none.
  WriteFile(dir + "/sync.conf", "addressbook = " + server.book() + "\ncalendar = " + server.calendar() + "\n");
  AddEntry(dir, "Lindqvist", "Asa", "555-0101", "03-14-80");
  AddScheduleEntry(dir, "02-10-27", "0930", "am", "Dentist", "bring the card");
  ASSERT_TRUE(server.Put(server.book(), "okafor.vcf", Card("okafor", "Okafor", "Chidi", "555-0199")));
  ASSERT_TRUE(server.Put(server.calendar(), "lunch.ics", Event("lunch", "Lunch", "20270212T120000")));
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  EXPECT_TRUE(Has(Dump(dir, "address"), "Okafor\tChidi")) << out_;
  EXPECT_TRUE(Has(Dump(dir, "schedule"), "Lunch"));
  EXPECT_EQ(server.Members(server.book()).size(), 2u);
  EXPECT_EQ(server.Members(server.calendar()).size(), 2u);
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  // An upper limit, not an exact number as in the Radicale tests; the search below is what shows
  // that no record moved.
  EXPECT_LE(orvsync::LastRequestCount(), 4) << out_;
  EXPECT_EQ(out_.find(" 1 "), std::string::npos) << out_;
}

TEST_F(SyncTest, RefusedWhileTheProgramHasTheDataFiles) {
  NEED_SERVER(DavServer::kRadicale);
  DavServer server(DavServer::kRadicale);
  std::string dir = NewDir(server);
  // The pipe lets the parent wait until the child has tried to open the store; without it the sync
  // could run before the files are taken.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    // Stands for the running program: the store open, its lock held.
    if (chdir(dir.c_str()) != 0) _exit(1);
    int st = DT_SETTY(1);
    if (st == 0) st = DT_IFILS(10, 0, 4);
    char c = st == 0 ? 'y' : 'n';
    // Sent after the open, with 'n' if it failed, so the parent stops at its own check instead of
    // testing against files nobody holds. The child leaves through _exit, which runs neither the
    // parent's destructors nor its exit handlers in the copy.
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // Keeps the store open until the parent's SIGKILL.
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(Sync({dir}), 1);
  // The child is ended and reaped before the messages are checked, so a failed expectation there
  // leaves no process behind.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_NE(err_.find("a running Personal Orvalis has them"), std::string::npos) << err_;
  // Zero requests: the refusal comes before the server is asked for anything.
  EXPECT_EQ(orvsync::LastRequestCount(), 0);
}

TEST_F(SyncTest, DiscoverPrintsTheCollectionsLines) {
  for (DavServer::Kind kind : {DavServer::kRadicale, DavServer::kXandikos}) {
    std::string missing;
    // GTEST_SKIP would end the test for both kinds, so a missing server is only reported and the
    // other one still gets its turn.
    if (!DavServer::Available(kind, &missing)) {
      std::cout << "skipped: " << missing << "\n";
      continue;
    }
    DavServer server(kind);
    ASSERT_TRUE(server.running());
    std::string dir = NewDir(server);
    // Takes away the user and password that NewDir wrote, since this server has no login.
    if (kind == DavServer::kXandikos) WriteFile(dir + "/sync.conf", "# no password\n");
    ASSERT_EQ(Sync({dir, "--discover", server.base() + "/"}), 0) << out_ << err_;
    // The newline in front asks for the setting at the start of a line, the form it has in
    // sync.conf, so the output can be copied there.
    EXPECT_NE(out_.find("\naddressbook = " + server.book()), std::string::npos) << out_;
    EXPECT_NE(out_.find("\ncalendar = " + server.calendar()), std::string::npos) << out_;
    if (kind == DavServer::kRadicale) {
      EXPECT_NE(out_.find("user = alice"), std::string::npos) << out_;
    }
    EXPECT_EQ(out_.find("wonderland"), std::string::npos);
  }
}

// A client record holds two contacts, while the server holds one card per person. The test follows
// one client through a changed card, an added one, a nameless one and then the removal of each
// contact, checking that the client record and the birthday entries keep in step.
TEST_F(SyncTest, ClientsTravelAsTheirContactsCards) {
  NEED_SERVER(DavServer::kRadicale);
  DavServer server(DavServer::kRadicale);
  ASSERT_TRUE(server.running());
  std::string dir = NewDir(server);
  AddClient(dir, "Acme Tools", "Jane Roe", "05-06-70", "", "555-0500");
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  auto cards = server.Members(server.book());
  ASSERT_EQ(cards.size(), 1u) << "no card for the contact left empty";
  // ORG and X-ORVALIS-CONTACT together lead back from a card to its place: the first names the
  // client, the second says which of the two contacts it is.
  EXPECT_NE(cards[0].second.find("ORG:Acme Tools"), std::string::npos) << cards[0].second;
  EXPECT_NE(cards[0].second.find("X-ORVALIS-CONTACT:1"), std::string::npos);
  const std::string jane_href = cards[0].first;

  // A phone adds a second contact and gives the first a new number.
  std::string jane = cards[0].second;
  // Old and new number are both 8 characters long and the rest of the card stays as it was sent,
  // so the edit looks like one made on a phone that keeps unknown properties.
  jane.replace(jane.find("555-0500"), 8, "555-0600");
  ASSERT_TRUE(server.Put(server.book(), jane_href.substr(jane_href.rfind('/') + 1), jane));
  // Contact number 2 with the same ORG fills the place the client had left empty. The BDAY
  // 1981-09-10 should come out as the schedule entry 09-10-81 below.
  ASSERT_TRUE(server.Put(server.book(), "rob.vcf",
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:rob\r\nFN:Rob Poe\r\nN:Poe;Rob;;;\r\nORG:Acme Tools\r\n"
                         "BDAY:1981-09-10\r\nX-ORVALIS-CONTACT:2\r\nEND:VCARD\r\n"));
  // The name is the company's own and there is no N, so there is no person to store. It also
  // claims place 1, which is Jane's; it must be reported and must not push her out.
  ASSERT_TRUE(server.Put(server.book(), "nobody.vcf",
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:nobody\r\nFN:Acme Tools\r\nORG:Acme Tools\r\n"
                         "X-ORVALIS-CONTACT:1\r\nEND:VCARD\r\n"));
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  EXPECT_NE(out_.find("a contact card without a person's name"), std::string::npos) << out_;
  std::vector<std::string> clients = Dump(dir, "clients");
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_NE(clients[0].find("Rob Poe"), std::string::npos) << clients[0];
  EXPECT_NE(clients[0].find("555-0600"), std::string::npos) << clients[0];
  // Position and birth date are still there after the phone's change, so the card updates the
  // contact without emptying its other fields.
  EXPECT_NE(clients[0].find("Jane Roe\tBuyer\t05-06-70"), std::string::npos) << clients[0];
  std::vector<std::string> schedule = Dump(dir, "schedule");
  EXPECT_TRUE(Has(schedule, "09-10-81")) << "the new contact's birthday entry";
  EXPECT_TRUE(Has(schedule, "05-06-70"));
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  // Jane's, Rob's and the nameless card: one that cannot be taken into the store is not deleted
  // from the server either.
  EXPECT_EQ(server.Members(server.book()).size(), 3u) << "the nameless card stays";
  EXPECT_LE(orvsync::LastRequestCount(), 3) << out_;

  // The first contact's card goes: the client keeps the second; then the
  // second goes, and the client with it.
  ASSERT_EQ(server.Send("DELETE", server.base() + jane_href).status / 100, 2);
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  clients = Dump(dir, "clients");
  ASSERT_EQ(clients.size(), 1u);
  // The client stays as one record while a contact is left, but Jane's name and, in the check
  // below, her birthday entry go with her card.
  EXPECT_EQ(clients[0].find("Jane Roe"), std::string::npos) << clients[0];
  EXPECT_FALSE(Has(Dump(dir, "schedule"), "05-06-70"));
  ASSERT_EQ(server.Send("DELETE", server.base() + HrefWith(server, "Rob Poe")).status / 100, 2);
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  // With the last contact's card gone nothing holds the client, so the record and the schedule
  // entries under its name go too.
  EXPECT_TRUE(Dump(dir, "clients").empty());
  EXPECT_FALSE(Has(Dump(dir, "schedule"), "Acme Tools"));
}

// A python server of this directory (a misbehaving or a minimal one) on a
// free port; stopped with the object.
class ScriptServer {
 public:
  // The port is chosen before the fork so that both processes know it: the child passes it to the
  // script as its first argument, with the log's path as the second, and the parent builds its
  // URLs from it.
  ScriptServer(const std::string& script, const std::string& work) : port_(FreeLocalPort()), log_(work + "/log") {
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/bin/python3", "python3", script.c_str(), std::to_string(port_).c_str(), log_.c_str(), nullptr);
      // Reached only when execl fails, as a successful call does not return. Without the exit the
      // child would go on as a second copy of the test.
      _exit(127);
    }
    // Up to 100 tries with 50 ms between them, so about 5 seconds of waiting. Any HTTP status
    // counts as an answer, a 404 for /ready included; 0 means that no answer came.
    for (int i = 0; i < 100; ++i) {  // until it answers
      orvsync::Http probe("", "");
      if (probe.Send("GET", url("/ready"), "", {}).status != 0) break;
      usleep(50000);
    }
  }
  ~ScriptServer() {
    // The waitpid after the kill reaps the child, so it is really gone when the destructor
    // returns.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  // Read anew on each call, so it shows the requests written up to that moment.
  std::string log() const { return ReadFile(log_); }

 private:
  int port_;
  std::string log_;
  pid_t pid_ = -1;
};

// A server that misbehaves on purpose: it lists a member on another server,
// refuses a card (415) and answers every other PUT with 507.
const char kUnkindServer[] = R"PY(
import http.server, sys
port, log = int(sys.argv[1]), open(sys.argv[2], "a", buffering=1)
CARD = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nFN:Ann Ash\r\nN:Ash;Ann;;;\r\nEND:VCARD\r\n"
class H(http.server.BaseHTTPRequestHandler):
    def answer(self, code, body=b"", kind="application/xml"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_REPORT(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        log.write("REPORT " + self.path + "\n")
        data = "<C:address-data>%s</C:address-data>" % CARD if "multiget" in body else ""
        self.answer(207, ('<?xml version="1.0"?><D:multistatus xmlns:D="DAV:" '
            'xmlns:C="urn:ietf:params:xml:ns:carddav"><D:sync-token>t1</D:sync-token>'
            '<D:response><D:href>/book/a.vcf</D:href><D:propstat><D:prop><D:getetag>"1"</D:getetag>%s'
            '</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>'
            '<D:response><D:href>http://localhost:%d/steal.vcf</D:href><D:propstat><D:prop>'
            '<D:getetag>"2"</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>'
            '</D:response></D:multistatus>' % (data, port + 1)).encode())
    def do_PUT(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        log.write("PUT " + self.path + "\n")
        self.answer(415 if "Refuse" in body else 507)
    def do_GET(self):
        log.write("GET " + self.path + "\n")
        self.answer(404)
    def log_message(self, *a):
        pass
http.server.HTTPServer(("127.0.0.1", port), H).serve_forever()
)PY";

TEST_F(SyncTest, ARefusedCardAFullServerAndAMemberElsewhereAreSaidPlainly) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  std::string work = MakeTempDir("unkind");
  dirs_.push_back(work);
  WriteFile(work + "/server.py", kUnkindServer);
  // Declared in the test body, so the script is stopped before TearDown removes the directory with
  // its log.
  ScriptServer unkind(work + "/server.py", work);
  const int port = unkind.port();
  std::string dir = MakeTempDir("unkind-data");
  dirs_.push_back(dir);
  WriteFile(dir + "/sync.conf", "addressbook = http://127.0.0.1:" + std::to_string(port) + "/book/\n");
  // The script looks for "Refuse" in the body: this card gets a 415, which concerns one record,
  // and Birch's gets a 507, which concerns the server as a whole. Hence the first is expected in
  // the summary and the second among the errors.
  AddEntry(dir, "Refuse", "Me", "555-0808");
  AddEntry(dir, "Birch", "Bo", "555-0707");
  EXPECT_EQ(Sync({dir}), 1);
  EXPECT_NE(out_.find("address 'Refuse, Me': not sent: the server refused it (415)"), std::string::npos) << out_;
  EXPECT_NE(err_.find("the server has no room left (507 Insufficient Storage)"), std::string::npos) << err_;
  // The foreign member was listed under the name localhost and the next port, so it differs from
  // the configured server in both host and port.
  EXPECT_NE(out_.find("names a member on another server (http://localhost:" + std::to_string(port + 1) +
                      "/steal.vcf): left alone"),
            std::string::npos)
      << out_;
  // Ann Ash's card came with the script's answer to the multiget and has to be in the store
  // although the run as a whole ends with 1.
  EXPECT_TRUE(Has(Dump(dir, "address"), "Ash\tAnn")) << "what could be done was done";
  const std::string log = unkind.log();
  EXPECT_NE(log.find("PUT /book/"), std::string::npos) << log;
  // The script logs the path of every REPORT, PUT and GET it gets, so this shows that the foreign
  // member's path was not asked for on this server instead.
  EXPECT_EQ(log.find("steal"), std::string::npos) << log;
  // The script still answers 507, so a second failure shows that Birch's unsent card was not
  // marked as done.
  ASSERT_EQ(Sync({dir}), 1) << "the next sync tries again";
}

TEST_F(SyncTest, CommentsGoToTheirOwnJournalWhenOneIsNamed) {
  NEED_SERVER(DavServer::kRadicale);
  DavServer server(DavServer::kRadicale);
  ASSERT_TRUE(server.running());
  const std::string journal = server.base() + "/alice/journal/";
  // The collection is made before the sync runs; 201 is the answer for one newly created.
  ASSERT_EQ(server.Send("MKCALENDAR", journal).status, 201);
  std::string dir = NewDir(server);
  // The file is written again with its old text and one more line, so the settings from NewDir
  // stay in force.
  WriteFile(dir + "/sync.conf", ReadFile(dir + "/sync.conf") + "journal = " + journal + "\n");
  AddScheduleEntry(dir, "02-10-27", "0930", "am", "Dentist", "bring the card");
  AddComment(dir, "Moreau", "01-20-27", "called about the offer");
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  auto cal = server.Members(server.calendar());
  // The event alone: had the comment gone here too, the calendar would hold two members.
  ASSERT_EQ(cal.size(), 1u);
  EXPECT_NE(cal[0].second.find("BEGIN:VEVENT"), std::string::npos);
  // The 0 says that this is no address book; by default Members takes every collection but
  // calendar() for one.
  auto notes = server.Members(journal, 0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].second.find("BEGIN:VJOURNAL"), std::string::npos);
  EXPECT_NE(out_.find("journal " + journal), std::string::npos) << out_;
  ASSERT_EQ(Sync({dir}), 0);
  EXPECT_EQ(orvsync::LastRequestCount(), 3) << "one listing for each of the three collections\n" << out_;
}

// The script stands for a server that refuses the sync REPORT. Changes then have to be found by
// comparing the ETags of a plain listing with those remembered from the last sync.
TEST_F(SyncTest, WithoutSyncTokensTheETagsOfOnePropfindTellTheChanges) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  std::string work = MakeTempDir("etags");
  dirs_.push_back(work);
  // The macro is a string literal, joined to the path at compile time, so the script is found
  // whatever the working directory is.
  ScriptServer server(ORVALIS_SOURCE_DIR "/tests/sync/etag_only_server.py", work);
  // Plays the phone: a client of its own without a login, whose requests go around the sync.
  orvsync::Http phone("", "");
  auto put = [&](const std::string& name, const std::string& card) {
    return phone.Send("PUT", server.url("/book/" + name), card, {{"Content-Type", "text/vcard"}}).status;
  };
  ASSERT_EQ(put("okafor.vcf", Card("okafor", "Okafor", "Chidi", "555-0199")), 201);
  std::string dir = MakeTempDir("etags-data");
  dirs_.push_back(dir);
  WriteFile(dir + "/sync.conf", "addressbook = " + server.url("/book/") + "\n");
  AddEntry(dir, "Lindqvist", "Asa", "555-0101");

  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  EXPECT_TRUE(Has(Dump(dir, "address"), "Okafor\tChidi")) << out_;
  EXPECT_NE(server.log().find("PUT /book/"), std::string::npos);
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  // A single request, as only an address book is configured. The refusal must have been remembered
  // from the first sync, or a REPORT would be tried again here.
  EXPECT_EQ(orvsync::LastRequestCount(), 1) << "one PROPFIND: the REPORT it refused is not asked again\n" << out_;

  // The same name is put again, so the card keeps its href and only its ETag can tell the sync
  // that it changed.
  ASSERT_EQ(put("okafor.vcf", Card("okafor", "Okafor", "Chidi", "555-9999")), 201);
  ChangePhone(dir, "Lindqvist", "Asa", "555-7777");
  ASSERT_EQ(Sync({dir}), 0) << out_ << err_;
  EXPECT_TRUE(Has(Dump(dir, "address"), "555-9999")) << out_;
  // One change in each direction, found in the same run: the phone's from the new ETag, the local
  // one from the store.
  EXPECT_NE(out_.find("to the server 0 added, 1 changed, 0 deleted; from the server 0 added, 1 changed"),
            std::string::npos)
      << out_;
  const std::string log = server.log();
  // Without tokens a removal can be seen only by a member's absence from the listing; a change on
  // either side must not be mistaken for one and sent on as a DELETE.
  EXPECT_EQ(log.find("DELETE"), std::string::npos) << log;
}

}  // namespace
}  // namespace sync_test
