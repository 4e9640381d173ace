// Storing a client with its contacts' birthday entries without a window:
// entries added, moved, shared with the address book and deleted with
// their last owner; names taken, clients gone and failing writes refused
// with nothing written; contact entries that collide left out and
// reported. Nothing is shown on any path.
#include <string>
#include <vector>

#include "clients/clients.h"
#include "clients/store.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "kit/record_helpers.h"
#include "tests/clients/fixture.h"

using Strings = std::vector<std::string>;

namespace {

const std::string kNoInfo = "|No Birthday Info Yet";
const std::string kBirthday = "|Birthday !!!";

class ClientsStore : public ClientsTest {
 protected:
  static UC2 Stored(const std::string& name) {
    UC2 r{};
    EXPECT_TRUE(ReadClient(name, &r)) << name;
    return r;
  }
};

TEST_F(ClientsStore, AddEditAndDeleteCarryTheContactsEntries) {
  const UC2 acme = ClientRecord({"Acme", "Bolts", "Ann", "03-15-55"});
  ClieStoreReport report;
  ASSERT_TRUE(CLIE_StoreClient(1, nullptr, &acme, &report));
  EXPECT_EQ(report.outcome, ClieStoreReport::STORED);
  EXPECT_EQ(ClientNames(), Strings{"Acme"});
  EXPECT_EQ(EntriesOf("Acme"), (Strings{"01-01-92 0002 Acme" + kNoInfo, "03-15-55 0000 Ann" + kBirthday}));

  // Ann's birthday moves; Bob is given Ann's new day, so the two share it.
  const UC2 edited = ClientRecord({"Acme", "Bolts", "Ann", "04-16-56", "Bob", "04-16-70"});
  ASSERT_TRUE(CLIE_StoreClient(2, &acme, &edited, &report));
  EXPECT_EQ(EntriesOf("Acme"), Strings{"04-16-56 0000 Ann" + kBirthday});
  UC2 stored = Stored("Acme");
  EXPECT_EQ(std::string(stored.birthdate2), "04-16-70");

  // A rename takes both contacts' entries along.
  const UC2 renamed = ClientRecord({"Beta", "Bolts", "Ann", "04-16-56", "Bob", "05-17-71"});
  ASSERT_TRUE(CLIE_StoreClient(2, &stored, &renamed, &report));
  EXPECT_EQ(ClientNames(), Strings{"Beta"});
  EXPECT_EQ(EntriesOf("Acme"), Strings{});
  EXPECT_EQ(EntriesOf("Beta"), (Strings{"04-16-56 0000 Ann" + kBirthday, "05-17-71 0000 Bob" + kBirthday}));

  stored = Stored("Beta");
  ASSERT_TRUE(CLIE_StoreClient(3, &stored, nullptr, &report));
  EXPECT_EQ(ClientNames(), Strings{});
  EXPECT_EQ(Schedule().size(), 0u);
  EXPECT_EQ(Shown(), Strings{});
}

// Deleting a client whose contact shares its entry with an address-book
// entry of the client's name leaves that entry to the address book.
TEST_F(ClientsStore, ADeletedOwnerLeavesASharedEntryToTheOther) {
  AddEntry("Acme", "Bob", "03-15-55");
  const Strings shared = EntriesOf("Acme");
  ASSERT_EQ(shared.size(), 1u);
  const UC2 acme = ClientRecord({"Acme", "", "Alice", "03-15-80"});
  ASSERT_TRUE(CLIE_StoreClient(1, nullptr, &acme));
  EXPECT_EQ(EntriesOf("Acme"), (Strings{"01-01-92 0002 Acme" + kNoInfo, shared[0]}));
  const UC2 stored = Stored("Acme");
  ASSERT_TRUE(CLIE_StoreClient(3, &stored, nullptr));
  EXPECT_EQ(ClientNames(), Strings{});
  EXPECT_EQ(EntriesOf("Acme"), shared);
  EXPECT_EQ(Shown(), Strings{});
}

// Each refusal names what the form's alert names and leaves the files as
// they were.
TEST_F(ClientsStore, RefusalsWriteNothing) {
  StoreClientWithEntries({"Acme", "", "Ann", "03-15-55"});
  StoreClientWithEntries({"Beta", "", "Cy", "06-06-66"});
  const UC2 acme = Stored("Acme");
  const UC2 ghost = ClientRecord({"Ghost", "", "Gus", "07-07-77"});
  const UC2 onto_beta = ClientRecord({"Beta", "", "Ann", "08-08-88"});
  const UC2 marked = ClientRecord({"\xff" "Acme", "", "Ann", "09-09-99", "Bob", "10-10-60"});
  struct Case {
    const char* what;
    int action;
    const UC2* stored;
    const UC2* filled;
    ClieStoreReport::Outcome outcome;
    KitFailure failure;
  } cases[] = {
      {"a taken name added", 1, nullptr, &onto_beta, ClieStoreReport::NAME_TAKEN, {1, DT_DUPLICATE, DB_CLIENT_IDX}},
      {"renamed onto a taken name", 2, &acme, &onto_beta, ClieStoreReport::NAME_TAKEN, {2, DT_DUPLICATE, DB_CLIENT_IDX}},
      {"a gone client edited", 2, &ghost, &ghost, ClieStoreReport::CLIENT_GONE, {2, DT_NOT_FOUND, DB_CLIENT_IDX}},
      {"a gone client deleted", 3, &ghost, nullptr, ClieStoreReport::CLIENT_GONE, {3, DT_NOT_FOUND, DB_CLIENT_IDX}},
      {"a record the layer refuses", 1, nullptr, &marked, ClieStoreReport::NOT_STORED, {1, DT_ADD_MARKED, DB_CLIENTS}},
      {"edited into one the layer refuses", 2, &acme, &marked, ClieStoreReport::NOT_STORED, {2, DT_REWRITE_MARKED, DB_CLIENTS}},
      {"an add with a stored client", 1, &acme, &acme, ClieStoreReport::NOT_STORED, {0, 0, 0}},
      {"a delete without one", 3, nullptr, nullptr, ClieStoreReport::NOT_STORED, {0, 0, 0}},
  };
  const std::vector<UC1> schedule = Schedule();
  for (const Case& c : cases) {
    ClieStoreReport report;
    EXPECT_FALSE(CLIE_StoreClient(c.action, c.stored, c.filled, &report)) << c.what;
    EXPECT_EQ(report.outcome, c.outcome) << c.what;
    EXPECT_EQ(report.failure.action, c.failure.action) << c.what;
    EXPECT_EQ(report.failure.status, c.failure.status) << c.what;
    EXPECT_EQ(report.failure.file, c.failure.file) << c.what;
    if (c.failure.status != 0) {
      EXPECT_EQ(error, c.failure.status) << c.what;
    }
    EXPECT_EQ(ClientNames(), (Strings{"Acme", "Beta"})) << c.what;
    EXPECT_EQ(Schedule().size(), schedule.size()) << c.what;
    EXPECT_EQ(EntriesOf("Acme"), (Strings{"01-01-92 0002 Acme" + kNoInfo, "03-15-55 0000 Ann" + kBirthday}))
        << c.what;
  }
  EXPECT_EQ(Shown(), Strings{});
}

// A contact's entry whose keys another schedule entry holds is left out and
// reported; the client and the other contact's entry are stored.
TEST_F(ClientsStore, ACollidingContactEntryIsLeftOutAndReported) {
  clear_UC1();
  REC_COPY(uc1[0].date1, PLACEHOLDER_DATE);
  REC_COPY(uc1[0].ampm, "am");
  REC_COPY(uc1[0].time1, "0002");
  REC_COPY(uc1[0].mode, "Call");
  REC_COPY(uc1[0].name, "Acme");
  REC_COPY(uc1[0].done, "1");
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  const UC2 acme = ClientRecord({"Acme", "", "Ann", "03-15-55"});
  ClieStoreReport report;
  ASSERT_TRUE(CLIE_StoreClient(1, nullptr, &acme, &report));
  EXPECT_EQ(report.outcome, ClieStoreReport::STORED);
  ASSERT_EQ(report.refused_count, 1);
  EXPECT_EQ(report.refused[0].action, 1);
  EXPECT_EQ(report.refused[0].status, DT_DUPLICATE);
  EXPECT_EQ(report.refused[0].file, DB_NAME1_IDX);
  EXPECT_EQ(ClientNames(), Strings{"Acme"});
  EXPECT_EQ(Schedule().size(), 2u);
  EXPECT_EQ(Shown(), Strings{});
}

}  // namespace
