// The client form: adds, edits and deletes with the contacts' birthday
// entries, the date rule, refused names, missing and shared entries, the
// save that changes only the client the form was opened for, and the
// changes taken back when the client record cannot be written.
#include <cstring>
#include <utility>

#include "clients/clients.h"
#include "clients/contacts.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/watch.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "tests/clients/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

namespace {
const char* const kNotLegal1 = "Contact #1 Birthdate Not Legal";
const char* const kNotLegal2 = "Contact #2 Birthdate Not Legal";
// Both texts start with the bar that EntriesOf puts before desc, so a test appends them straight
// to "date time detail".
const std::string kNoInfo = "|No Birthday Info Yet";
const std::string kBirthday = "|Birthday !!!";

// The changes of the data files, in order, as "file:add", "file:rewrite",
// "file:delete".
Strings changes;
// A null before is an add and a null after is a delete; with both present the record was
// rewritten. In the expected lists file 3 holds the schedule entries and file 7 the clients, so
// "3:add", "3:add", "7:add" is two entries followed by their client.
void note_change(void*, int file, const void* before, const void* after) {
  const char* what = before == nullptr ? "add" : after == nullptr ? "delete" : "rewrite";
  changes.push_back(std::to_string(file) + ":" + what);
}

class ClientsForm : public ClientsTest {
 protected:
  // The list is shared by the whole program, so it is emptied for each test, and the watch starts
  // only after the base fixture has opened the data files. TearDown takes the watch off before the
  // files are closed.
  void SetUp() override {
    ClientsTest::SetUp();
    changes.clear();
    watch_ = DT_Watch(note_change, nullptr);
  }
  void TearDown() override {
    DT_Unwatch(watch_);
    ClientsTest::TearDown();
  }
  // Opens the form on a stored client by its name.
  void OpenOn(const std::string& name, int button) {
    SearchFor(name, "", button);
    ASSERT_NE(dpclieadd, nullptr);
    ASSERT_EQ(clieform, 1);
    // Whatever storing the client and opening the form recorded or showed is dropped, so a test
    // that calls this can compare the complete lists with what its own later steps cause.
    changes.clear();
    ForgetShown();
  }
  // The first schedule entry named `name`.
  static UC1 FirstEntryOf(const std::string& name) {
    // Entries come in date order, so this is the earliest by month and day. With no match the
    // result is an empty record, whose fields compare as "".
    for (const UC1& e : Schedule())
      if (name == e.name) return e;
    return UC1{};
  }
  int watch_ = 0;
};

}  // namespace

// With no contacts typed, both take the client's name, and each empty birthdate gives a
// placeholder entry. The two share date, kind and name, so only the times 0001 and 0002 keep their
// keys apart.
TEST_F(ClientsForm, AddWithOnlyTheNameStoresTwoPlaceholders) {
  OpenClients();
  Press(dpcliesear, CS_ADD);
  EXPECT_EQ(Caption(dpclieadd, CF_ACTION), "\nAdd");
  EXPECT_EQ(Caption(dpclieadd, CF_CANCEL), "\nCancel");
  FillForm({"Acme", ""});
  changes.clear();
  Press(dpclieadd, CF_ACTION);

  EXPECT_EQ(Shown(), (Strings{kNotLegal1, kNotLegal2}));
  // The contacts' entries are written before the client record. The take-back test further down
  // depends on this order.
  EXPECT_EQ(changes, (Strings{"3:add", "3:add", "7:add"}));
  EXPECT_EQ(EntriesOf("Acme"), (Strings{"01-01-92 0001 Acme" + kNoInfo, "01-01-92 0002 Acme" + kNoInfo}));
  const UC1 e = FirstEntryOf("Acme");
  EXPECT_STREQ(e.ampm, "am");
  EXPECT_STREQ(e.mode, "Social");
  EXPECT_STREQ(e.other, "0");
  EXPECT_STREQ(e.done, "2");
  EXPECT_STREQ(e.when, "");
  UC2 c;
  ASSERT_TRUE(ReadClient("Acme", &c));
  EXPECT_STREQ(c.person1, "Acme");
  EXPECT_STREQ(c.person2, "Acme");
  EXPECT_STREQ(c.birthdate1, "mm-dd-yy");
  EXPECT_STREQ(c.birthdate2, "mm-dd-yy");

  // A finished form is hidden, not destroyed: clieform drops to 0 while clieaddvisible stays 1,
  // and the window can be shown again later.
  EXPECT_EQ(clieform, 0);
  EXPECT_EQ(clieaddvisible, 1);
  EXPECT_EQ(WND_GetI(dpclieadd, WA_VISIBLE), 0);
  EXPECT_EQ(WND_Front(), dpcliesear);
}

TEST_F(ClientsForm, AddStoresEveryFieldAndBothBirthdays) {
  OpenClients();
  Press(dpcliesear, CS_ADD);
  // The order here has to match that of the stored array below, because the two are compared by
  // index.
  const std::pair<int, std::string> typed[] = {
      {CF_CLIENT, "Acme Tools"}, {CF_DESCRIPTION, "Hardware"}, {CF_STREET1, "1 Main St"},
      {CF_STREET2, "Suite 4"}, {CF_CITY, "Springfield"}, {CF_STATE, "IL"}, {CF_ZIP, "62701"},
      {CF_TELEPHONE, "217-555-0100"}, {CF_FAX, "217-555-0101"}, {CF_PERSON1, "Ann Lee"},
      {CF_POSITION1, "Buyer"}, {CF_BIRTHDATE1, "03-15-55"}, {CF_HOME1, "217-555-0199"},
      {CF_PERSON2, "Bob Roe"}, {CF_POSITION2, "Owner"}, {CF_BIRTHDATE2, "07/07/82"}};
  for (const auto& [item, text] : typed) Type(dpclieadd, item, text);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});

  UC2 c;
  ASSERT_TRUE(ReadClient("Acme Tools", &c));
  const std::string stored[] = {c.client, c.personnal, c.street1, c.street2, c.city, c.state,
                                c.zip, c.telephone, c.fax, c.person1, c.position1, c.birthdate1,
                                c.home1, c.person2, c.position2, c.birthdate2};
  // Index 15 is contact 2's birthdate, typed with slashes as "07/07/82" and stored with dashes as
  // "07-07-82". The other fields come back exactly as typed.
  for (std::size_t i = 0; i < std::size(typed); ++i)
    EXPECT_EQ(stored[i], i == 15 ? "07-07-82" : typed[i].second) << "item " << typed[i].first;
  EXPECT_EQ(EntriesOf("Acme Tools"),
            (Strings{"03-15-55 0000 Ann Lee" + kBirthday, "07-07-82 0000 Bob Roe" + kBirthday}));
}

// Contact 1's birthdate as typed: what the client stores, its entry, and
// whether "Contact #1 Birthdate Not Legal" is shown.
struct BirthdateCase {
  const char* typed;
  // What the client record holds afterwards: the date with dashes, or "mm-dd-yy" when it was not
  // accepted.
  const char* stored;
  bool legal;
};
class ClientsBirthdate : public ClientsForm, public ::testing::WithParamInterface<BirthdateCase> {};

// Contact 2 always has a legal date, so a message can only be about contact 1. Dates sort as text,
// month first, and the accepted dates in the cases as well as the placeholder 01-01-92 come before
// 07-07-82, so contact 1's entry is at index 0.
TEST_P(ClientsBirthdate, OnlyALegalEightCharacterDateIsABirthday) {
  const BirthdateCase& c = GetParam();
  AddThroughForm({"Acme", "", "Ann", c.typed, "Bob", "07-07-82"});
  UC2 stored;
  ASSERT_TRUE(ReadClient("Acme", &stored));
  EXPECT_STREQ(stored.birthdate1, c.stored);
  if (c.legal) {
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(EntriesOf("Acme")[0], std::string(c.stored) + " 0000 Ann" + kBirthday);
  } else {
    EXPECT_EQ(Shown(), Strings{kNotLegal1});
    EXPECT_EQ(EntriesOf("Acme")[0], "01-01-92 0001 Ann" + kNoInfo);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientsBirthdate,
    ::testing::Values(BirthdateCase{"03-15-55", "03-15-55", true},
                      BirthdateCase{"03/15/55", "03-15-55", true},
                      BirthdateCase{"02-29-00", "02-29-00", true},
                      BirthdateCase{"02-29-92", "02-29-92", true},
                      BirthdateCase{"01-00-92", "01-00-92", true},
                      BirthdateCase{"02-29-91", "mm-dd-yy", false},
                      BirthdateCase{"13-01-92", "mm-dd-yy", false},
                      BirthdateCase{"03-1a-55", "mm-dd-yy", false},
                      BirthdateCase{"1-01-92", "mm-dd-yy", false},
                      BirthdateCase{"1-1-92", "mm-dd-yy", false},
                      BirthdateCase{"mm-dd-yy", "mm-dd-yy", false}));

// One character more than fits is typed into each field. For the state, "777" must leave "77" and
// beep once, for the character that was refused. The beep counter runs on from field to field, so
// it is read again before each one.
TEST_F(ClientsForm, EveryFieldIsHeldToItsLength) {
  OpenClients();
  Press(dpcliesear, CS_ADD);
  const std::pair<int, std::size_t> limits[] = {
      {CF_CLIENT, 35}, {CF_DESCRIPTION, 80}, {CF_STREET1, 35}, {CF_STREET2, 35}, {CF_CITY, 35},
      {CF_STATE, 2}, {CF_ZIP, 15}, {CF_TELEPHONE, 15}, {CF_FAX, 15}, {CF_PERSON1, 35},
      {CF_POSITION1, 35}, {CF_BIRTHDATE1, 8}, {CF_HOME1, 15}, {CF_PERSON2, 35},
      {CF_POSITION2, 35}, {CF_BIRTHDATE2, 8}};
  for (const auto& [item, limit] : limits) {
    const int beeps = WXT_BeepCount();
    Type(dpclieadd, item, std::string(limit + 1, '7'));
    EXPECT_EQ(Text(dpclieadd, item), std::string(limit, '7')) << "item " << item;
    EXPECT_EQ(WXT_BeepCount(), beeps + 1) << "item " << item;
  }
}

TEST_F(ClientsForm, BothContactsBornTheSameDayShareOneEntry) {
  AddThroughForm({"Acme", "", "Ann", "03-15-55", "Bob", "03-15-55"});
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(ClientNames(), Strings{"Acme"});
  EXPECT_EQ(EntriesOf("Acme"), Strings{"03-15-55 0000 Ann" + kBirthday});

  // Edit: the one entry stays, and nothing is refused.
  OpenOn("Acme", CS_EDIT);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"), Strings{"03-15-55 0000 Ann" + kBirthday});

  // Contact 2 moves to another day: now it has an entry of its own.
  OpenOn("Acme", CS_EDIT);
  Type(dpclieadd, CF_BIRTHDATE2, "04-16-56");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"),
            (Strings{"03-15-55 0000 Ann" + kBirthday, "04-16-56 0000 Bob" + kBirthday}));

  // Born the same day of another year: one entry a month and day, shared
  // the same way, and deleted with the client.
  AddThroughForm({"Dates", "", "Ann", "03-15-55", "Bob", "03-15-60"});
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Dates"), Strings{"03-15-55 0000 Ann" + kBirthday});
  UC2 dates;
  EXPECT_TRUE(ReadClient("Dates", &dates));
  OpenOn("Dates", CS_DELETE);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Dates"), Strings{});

  // Two unnamed contacts (both the client's name) born the same day: the
  // one entry is contact 1's, never moved away as contact 2's.
  StoreClientWithEntries({"Twins", "", "", "03-15-55", "", "03-15-55"});
  OpenOn("Twins", CS_EDIT);
  Type(dpclieadd, CF_BIRTHDATE2, "04-16-56");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Twins"),
            (Strings{"03-15-55 0000 Twins" + kBirthday, "04-16-56 0000 Twins" + kBirthday}));
  // Contact 1 moves away instead: the entry stays for contact 2, and
  // contact 1 gets one on its new day.
  StoreClientWithEntries({"Pair", "", "", "03-15-55", "", "03-15-55"});
  OpenOn("Pair", CS_EDIT);
  Type(dpclieadd, CF_BIRTHDATE1, "04-16-56");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(changes, (Strings{"3:add", "7:rewrite"}));
  EXPECT_EQ(EntriesOf("Pair"),
            (Strings{"03-15-55 0000 Pair" + kBirthday, "04-16-56 0000 Pair" + kBirthday}));
}

// The name has to be checked before the contacts are handled, since the entries are written ahead
// of the client. Otherwise a refused add would leave Ann's 03-15-55 entry under the existing
// "Acme".
TEST_F(ClientsForm, ATakenNameIsRefusedBeforeAnythingIsWritten) {
  StoreClientWithEntries({"Acme", "old"});
  StoreClientWithEntries({"Beta", "other"});
  const auto schedule = EntriesOf("Acme");
  changes.clear();
  AddThroughForm({"Acme", "new", "Ann", "03-15-55"});
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=8\nA client with this name exists already."});
  EXPECT_EQ(changes, Strings{});
  EXPECT_EQ(EntriesOf("Acme"), schedule);
  // A refused name leaves the form up, so the user can correct it and press the button again.
  EXPECT_EQ(clieform, 1);  // the form keeps what was typed
  EXPECT_EQ(Text(dpclieadd, CF_DESCRIPTION), "new");

  // Renaming a client onto another's name is refused the same way.
  Press(dpclieadd, CF_CANCEL);
  // A rename is checked against the other clients' names too; the client keeps its old name and
  // its entries stay untouched.
  OpenOn("Acme", CS_EDIT);
  Type(dpclieadd, CF_CLIENT, "Beta");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{"\nUnable to edit record error=2 file number=8\nA client with this name exists already."});
  EXPECT_EQ(changes, Strings{});
  EXPECT_EQ(ClientNames(), (Strings{"Acme", "Beta"}));
}

// A description alone is not enough. The name is the client's key, so the save stops before
// writing either entries or client, and the form stays up with its text.
TEST_F(ClientsForm, AnEmptyNameIsIncomplete) {
  AddThroughForm({"", "something"});
  EXPECT_EQ(Shown(), Strings{"Data Incomplete to continue !!!\n"});
  EXPECT_EQ(changes, Strings{});
  EXPECT_EQ(clieform, 1);
  EXPECT_EQ(Text(dpclieadd, CF_DESCRIPTION), "something");
}

TEST_F(ClientsForm, EditRenamesTheClientAndMovesBothEntries) {
  StoreClientWithEntries({"Acme", "Tools", "Ann", "03-15-55", "Bob", "mm-dd-yy"});
  OpenOn("Acme", CS_EDIT);
  EXPECT_EQ(Text(dpclieadd, CF_BIRTHDATE1), "03-15-55");
  EXPECT_EQ(Text(dpclieadd, CF_BIRTHDATE2), "mm-dd-yy");  // as stored
  Type(dpclieadd, CF_CLIENT, "Acme Corp");
  // The two contacts change in opposite directions: Ann's birthday turns into the placeholder
  // 01-01-92 0001, and Bob's placeholder turns into a birthday on 12-25-60. Both entries also take
  // the new client name.
  Type(dpclieadd, CF_BIRTHDATE1, "");
  Type(dpclieadd, CF_BIRTHDATE2, "12-25-60");
  Press(dpclieadd, CF_ACTION);

  EXPECT_EQ(Shown(), Strings{kNotLegal1});
  // Existing entries are rewritten in place, not deleted and added again, even when date, time and
  // name all change at once.
  EXPECT_EQ(changes, (Strings{"3:rewrite", "3:rewrite", "7:rewrite"}));
  EXPECT_EQ(ClientNames(), Strings{"Acme Corp"});
  EXPECT_EQ(EntriesOf("Acme"), Strings{});
  EXPECT_EQ(EntriesOf("Acme Corp"),
            (Strings{"01-01-92 0001 Ann" + kNoInfo, "12-25-60 0000 Bob" + kBirthday}));
}

TEST_F(ClientsForm, EditOfAClientWithoutBirthdaysSaysSoAgain) {
  StoreClientWithEntries({"Acme", "Tools"});
  const auto before = EntriesOf("Acme");
  OpenOn("Acme", CS_EDIT);
  Type(dpclieadd, CF_CLIENT, "Acme ");  // a trailing blank: the same name
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), (Strings{kNotLegal1, kNotLegal2}));
  // Nothing differs from what is stored, yet all three records are written again. The client's own
  // record must not count as a taken name here, nor its own entries as collisions.
  EXPECT_EQ(changes, (Strings{"3:rewrite", "3:rewrite", "7:rewrite"}));
  EXPECT_EQ(EntriesOf("Acme"), before);
}

TEST_F(ClientsForm, DeleteRemovesBothEntriesThenTheClient) {
  StoreClientWithEntries({"Acme", "Tools", "Ann", "03-15-55", "Bob", "mm-dd-yy"});
  // Beta has a contact born on the same day as Ann, so the delete must go by client name as well
  // as date to leave Beta's two entries alone.
  StoreClientWithEntries({"Beta", "Bolts", "Cy", "03-15-55"});
  OpenOn("Acme", CS_DELETE);
  EXPECT_EQ(Caption(dpclieadd, CF_ACTION), "\nDelete");
  // The entries to delete are found from the stored birthdates, so Ann's 03-15-55 entry still goes
  // although the field now says something else.
  Type(dpclieadd, CF_BIRTHDATE1, "99-99-99");  // not examined
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(changes, (Strings{"3:delete", "3:delete", "7:delete"}));
  EXPECT_EQ(ClientNames(), Strings{"Beta"});
  EXPECT_EQ(EntriesOf("Acme"), Strings{});
  EXPECT_EQ(EntriesOf("Beta").size(), 2u);
}

// An entry deleted through the schedule, or refused when the client was
// added, does not block the client: Edit adds it again, Delete deletes what
// is there.
TEST_F(ClientsForm, MissingEntriesAreAddedAgainOrPassedOver) {
  StoreClientWithEntries({"Acme", "Tools", "Ann", "03-15-55", "Bob", "04-16-56"});
  char key[CLIE_KEY_LEN + 1];
  CLIE_ContactKey(key, 2, "Acme", "04-16-56");
  // The lookup makes Bob's entry the current record, and the delete that follows takes no key but
  // removes whatever is current. The two calls have to stay together in this order.
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);

  OpenOn("Acme", CS_EDIT);
  Type(dpclieadd, CF_POSITION2, "Owner");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  // Ann's entry is still there and is rewritten; Bob's is not found and is added, which is not
  // treated as an error.
  EXPECT_EQ(changes, (Strings{"3:rewrite", "3:add", "7:rewrite"}));
  UC2 c;
  ASSERT_TRUE(ReadClient("Acme", &c));
  EXPECT_STREQ(c.person2, "Bob");
  EXPECT_STREQ(c.position2, "Owner");
  EXPECT_STREQ(c.birthdate2, "04-16-56");
  EXPECT_EQ(EntriesOf("Acme"),
            (Strings{"03-15-55 0000 Ann" + kBirthday, "04-16-56 0000 Bob" + kBirthday}));

  // Now Ann's entry is removed behind the client's back, so the delete finds only Bob's and the
  // list has a single "3:delete" before the client's.
  CLIE_ContactKey(key, 1, "Acme", "03-15-55");
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, key), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  OpenOn("Acme", CS_DELETE);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(changes, (Strings{"3:delete", "7:delete"}));
  EXPECT_EQ(EntriesOf("Acme"), Strings{});
  EXPECT_EQ(ClientNames(), Strings{});
}

TEST_F(ClientsForm, TheSaveChangesOnlyTheClientItWasOpenedFor) {
  StoreClientWithEntries({"Acme", "Tools", "Ann", "03-15-55"});
  StoreClientWithEntries({"Beta", "Bolts", "Cy", "05-05-65"});
  const auto beta = EntriesOf("Beta");
  OpenOn("Acme", CS_EDIT);
  Press(dpcliesear, CS_BY_NAME);
  Press(dpcliesear, CS_NEXT);  // the search window reads Beta meanwhile
  ASSERT_EQ(Text(dpcliesear, CS_NAME), "Beta");
  Type(dpclieadd, CF_DESCRIPTION, "Tools and more");
  Type(dpclieadd, CF_BIRTHDATE1, "03-16-55");
  // The record layer's current client is Beta by now. The save has to find Acme again by the name
  // the form was opened with; writing to the current record would put Acme's fields into Beta.
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{kNotLegal2});
  UC2 c;
  ASSERT_TRUE(ReadClient("Acme", &c));
  EXPECT_STREQ(c.personnal, "Tools and more");
  ASSERT_TRUE(ReadClient("Beta", &c));
  EXPECT_STREQ(c.personnal, "Bolts");
  EXPECT_EQ(EntriesOf("Beta"), beta);
  // The placeholder of the unnamed contact 2 sorts first, 01-01 before 03-16, and carries the
  // client's name as its detail.
  EXPECT_EQ(EntriesOf("Acme"),
            (Strings{"01-01-92 0002 Acme" + kNoInfo, "03-16-55 0000 Ann" + kBirthday}));
}

TEST_F(ClientsForm, AClientGoneBeforeTheSaveChangesNothing) {
  StoreClientWithEntries({"Acme", "Tools", "Ann", "03-15-55"});
  const auto before = EntriesOf("Acme");
  OpenOn("Acme", CS_EDIT);
  // OpenOn leaves Acme as the current client, so it can be deleted without a lookup. That delete
  // is itself recorded, which is why the list is emptied again before the save.
  ASSERT_EQ(DT_DLREC(DB_CLIENTS), 0);  // Acme is the current client
  changes.clear();
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{"\nUnable to edit record error=101 file number=8\nThe record is no longer there: it was changed or deleted meanwhile."});
  // The client has to be found before its contacts are handled, or the entries would be rewritten
  // for a record that no longer exists.
  EXPECT_EQ(changes, Strings{});
  EXPECT_EQ(EntriesOf("Acme"), before);
  // Unlike a refused name, a client that is gone takes the form down, as there is nothing left to
  // save to.
  EXPECT_EQ(clieform, 0);
}

// An address-book entry stored before the client, of the client's name and
// a contact's birthday: the contact shares its entry, no save of the client
// is refused for it, and the entry goes with whichever owner is deleted
// last.
class ClientsSharedWithAddressBook : public ClientsForm,
                                     public ::testing::WithParamInterface<bool> {};

TEST_P(ClientsSharedWithAddressBook, TheEntryGoesWithItsLastOwner) {
  const bool entry_first = GetParam();
  AddEntry("Acme", "Bob", "03-15-55");
  const auto shared = EntriesOf("Acme");
  ASSERT_EQ(shared.size(), 1u);
  AddThroughForm({"Acme", "", "Alice", "03-15-55"});
  EXPECT_EQ(Shown(), Strings{kNotLegal2});
  const Strings both = {"01-01-92 0002 Acme" + kNoInfo, shared[0]};
  EXPECT_EQ(EntriesOf("Acme"), both);
  for (int edit = 0; edit < 2; ++edit) {
    OpenOn("Acme", CS_EDIT);
    Press(dpclieadd, CF_ACTION);
    EXPECT_EQ(Shown(), Strings{kNotLegal2});
  }
  EXPECT_EQ(EntriesOf("Acme"), both);

  auto delete_entry = [] {
    OpenSearch();
    SearchWindow("Acme", "Bob", SEAR_DELETE);
    Press(dpadd, FORM_ACTION);
  };
  auto delete_client = [this] {
    OpenOn("Acme", CS_DELETE);
    Press(dpclieadd, CF_ACTION);
  };
  if (entry_first) delete_entry(); else delete_client();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"), entry_first ? both : shared) << "the other owner keeps it";
  if (entry_first) delete_client(); else delete_entry();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Names(), Strings{});
  EXPECT_EQ(ClientNames(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"), Strings{});
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, ClientsSharedWithAddressBook, ::testing::Bool());

// An address-book entry added after the client, of the client's name and a
// contact's birthday, shares that contact's entry: the client's changes
// leave it for the address book.
TEST_F(ClientsForm, AContactEntryThatAnAddressBookEntrySharesStays) {
  // The order is the reverse of the test before: the client's entry is there first, and the
  // address book then relies on it.
  AddThroughForm({"Acme", "", "Ann", "03-15-55", "Bob", "04-16-56"});
  AddEntry("Acme", "Joe", "03-15-55");  // its own birthday entry is refused: shared
  ASSERT_EQ(EntriesOf("Acme").size(), 2u);
  ForgetShown();

  OpenOn("Acme", CS_EDIT);
  Type(dpclieadd, CF_BIRTHDATE1, "05-17-57");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  // Moving Ann to 05-17-57 adds a new entry where an unshared one would be rewritten, because the
  // 03-15-55 entry has to stay for Joe. Bob's entry is not shared and is rewritten as usual.
  EXPECT_EQ(changes, (Strings{"3:add", "3:rewrite", "7:rewrite"}));
  OpenOn("Acme", CS_DELETE);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(changes, (Strings{"3:delete", "3:delete", "7:delete"}));
  // The two deletes took the entries on 05-17-57 and 04-16-56. What is left still has Ann as its
  // detail, since the address book shares it as the client wrote it.
  EXPECT_EQ(EntriesOf("Acme"), Strings{"03-15-55 0000 Ann" + kBirthday});
}

// A contact born on 1 January shares the placeholder entry of an
// address-book entry of the client's name without a birthday: the shared
// entry is the contact's birthday while the contact needs it, and the
// placeholder again when the client is gone.
TEST_F(ClientsForm, ANewYearsDayContactTakesOverAnAddressBookPlaceholder) {
  AddEntry("Acme", "Al");
  const Strings placeholder = EntriesOf("Acme");
  ASSERT_EQ(placeholder.size(), 1u);
  AddThroughForm({"Acme", "", "Ann", "01-01-70"});
  EXPECT_EQ(Shown(), Strings{kNotLegal2});
  EXPECT_EQ(EntriesOf("Acme"),
            (Strings{"01-01-70 0000 Ann" + kBirthday, "01-01-92 0002 Acme" + kNoInfo}));

  OpenOn("Acme", CS_DELETE);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"), placeholder);
}

// A Social entry of the user's own at am 0000, done, of the client's name
// and a contact's month and day is not that contact's birthday entry: the
// contact's entry is refused beside it, and deleting the client leaves it.
TEST_F(ClientsForm, AnOwnSocialEntryIsNotAContactsBirthdayEntry) {
  clear_UC1();
  REC_COPY(uc1[0].date1, "03-15-27");
  REC_COPY(uc1[0].ampm, "am");
  REC_COPY(uc1[0].time1, "0000");
  REC_COPY(uc1[0].mode, "Social");
  REC_COPY(uc1[0].name, "Acme");
  REC_COPY(uc1[0].other, "0");
  std::memcpy(uc1[0].done, "2", 2);
  REC_COPY(uc1[0].desc, "Anniversary party");
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  const Strings party = {"03-15-27 0000 |Anniversary party"};

  AddThroughForm({"Acme", "", "Ann", "03-15-55", "Bob", "04-16-56"});
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=6\nA schedule entry with "
                             "this name, kind and time on the same month and day exists already."});
  EXPECT_EQ(ClientNames(), Strings{"Acme"});
  EXPECT_EQ(EntriesOf("Acme"), (Strings{party[0], "04-16-56 0000 Bob" + kBirthday}));

  OpenOn("Acme", CS_DELETE);
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(ClientNames(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"), party);
}

// A client record that the record layer refuses (a first byte of 0xFF is
// the mark of a deleted record) takes the entries written for it back.
TEST_F(ClientsForm, EntriesAreTakenBackWhenTheClientCannotBeWritten) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and the "A"
  // and "c" of "Acme" would be read as part of it.
  AddThroughForm({"\xff" "Acme", "", "Ann", "03-15-55", "Bob", "04-16-56"});
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=114 file number=7\nThe first field may not begin with the character \xFF or \xFE."});
  // Both entries are already written when the client is refused, so each add is matched by a
  // delete and the schedule ends up empty.
  EXPECT_EQ(changes, (Strings{"3:add", "3:add", "3:delete", "3:delete"}));
  EXPECT_EQ(Schedule().size(), 0u);

  StoreClientWithEntries({"Beta", "Bolts", "Cy", "05-05-65"});
  const auto before = EntriesOf("Beta");
  OpenOn("Beta", CS_EDIT);
  Type(dpclieadd, CF_CLIENT, "\xff" "Beta");
  // Changing the date as well as the name gives the save something to undo: the entries must get
  // back both the old name and 05-05-65.
  Type(dpclieadd, CF_BIRTHDATE1, "06-06-66");
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(Shown(), (Strings{kNotLegal2, "\nUnable to edit record error=1265 file number=7\nThe first field may not begin with the character \xFF or \xFE."}));
  EXPECT_EQ(ClientNames(), Strings{"Beta"});
  // After a failed edit the entries are put back as they were, not deleted, since the client still
  // exists under its old name.
  EXPECT_EQ(EntriesOf("Beta"), before);
}

TEST_F(ClientsForm, ARequestWhileTheFormIsShownKeepsItsActionAndFields) {
  StoreClientWithEntries({"Acme", "Tools"});
  OpenClients();
  Press(dpcliesear, CS_ADD);
  Type(dpclieadd, CF_CLIENT, "Newco");
  // The Edit request finds the form in use for an add. It only shows the message and brings the
  // form to the front, without loading Acme into it.
  SearchFor("Acme", "", CS_EDIT);
  EXPECT_EQ(Shown(), Strings{"Client Form Already On!!!"});
  EXPECT_EQ(Caption(dpclieadd, CF_ACTION), "\nAdd");
  EXPECT_EQ(Text(dpclieadd, CF_CLIENT), "Newco");
  EXPECT_EQ(WND_Front(), dpclieadd);
  // Pressing the button proves that the action behind the caption is still Add: Newco becomes a
  // second client and Acme keeps its description.
  Press(dpclieadd, CF_ACTION);
  EXPECT_EQ(ClientNames(), (Strings{"Acme", "Newco"}));
  UC2 c;
  ASSERT_TRUE(ReadClient("Acme", &c));
  EXPECT_STREQ(c.personnal, "Tools");
}

TEST_F(ClientsForm, AFormShownAgainIsSetUpForTheNewRequest) {
  StoreClientWithEntries({"Acme", "Tools", "Ann", "03-15-55"});
  OpenOn("Acme", CS_EDIT);
  Press(dpclieadd, CF_CANCEL);
  EXPECT_EQ(clieform, 0);
  EXPECT_EQ(clieaddvisible, 1);
  EXPECT_EQ(WND_Front(), dpcliesear);
  // The pointer is kept to show that the hidden window is used again, not built anew, so its
  // caption and fields have to be reset for each request.
  WindowPtr form = dpclieadd;
  Press(dpcliesear, CS_ADD);
  EXPECT_EQ(dpclieadd, form);
  EXPECT_EQ(Caption(form, CF_ACTION), "\nAdd");
  // The item numbers run without a gap from 20 to 35, so the loop reaches all sixteen fields. Text
  // left over from Acme would otherwise be saved with the new client.
  for (int item = CF_CLIENT; item <= CF_BIRTHDATE2; ++item) EXPECT_EQ(Text(form, item), "") << item;
  Press(form, CF_CANCEL);
  SearchFor("Acme", "", CS_DELETE);
  EXPECT_EQ(Caption(form, CF_ACTION), "\nDelete");
  EXPECT_EQ(Text(form, CF_PERSON1), "Ann");
  // No second contact was given, so the client's name was stored in its place and is what the form
  // shows.
  EXPECT_EQ(Text(form, CF_PERSON2), "Acme");
}

class ClientsWithoutForm : public ClientsTest {
 protected:
  // gtest constructs the fixture before calling SetUp, so the number is in place before the base
  // class sets up.
  ClientsWithoutForm() { missing_dialog_ = 2420; }
};

TEST_F(ClientsWithoutForm, MissingDialogIsReportedAndNoFlagGoesUp) {
  const std::string message = "Error 2420 ... Cannot find addradd.rsc file or file is corrupted";
  OpenClients();
  Press(dpcliesear, CS_ADD);
  EXPECT_EQ(clieform, 0);
  EXPECT_EQ(clieaddvisible, 0);
  // The second press has to give the same message. Had clieform stayed up after the first failure,
  // the answer would be "Client Form Already On!!!" with no form to show.
  Press(dpcliesear, CS_ADD);
  EXPECT_EQ(Shown(), (Strings{message, message}));
  EXPECT_EQ(dpclieadd, nullptr);
}
