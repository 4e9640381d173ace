/*
 * Sets up client scenarios in two ways: straight through the record layer, or by driving the
 * search window and form as a user would. The record helpers pass data through the shared buffer
 * uc2[0], so each one that fills or reads a client overwrites what the one before left there. The
 * window helpers work on dpcliesear and dpclieadd, which exist only once the program has opened
 * them.
 */
#include "tests/clients/fixture.h"

#include <cstring>

#include "clients/clients.h"
#include "clients/contacts.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

void ClientsTest::SetUp() {
  AddressBookTest::SetUp();
  Clients();
}

void ClientsTest::TearDown() {
  AddressBookTest::TearDown();
  Clients_Reset();
}

UC2 ClientsTest::ClientRecord(const ClientRow& c) {
  clear_UC2();
  UC2& r = uc2[0];
  REC_COPY(r.client, c.name.c_str());
  REC_COPY(r.personnal, c.description.c_str());
  REC_COPY(r.person1, (c.person1.empty() ? c.name : c.person1).c_str());
  REC_COPY(r.birthdate1, c.birthdate1.c_str());
  REC_COPY(r.person2, (c.person2.empty() ? c.name : c.person2).c_str());
  REC_COPY(r.birthdate2, c.birthdate2.c_str());
  return r;
}

void ClientsTest::StoreClient(const ClientRow& c) {
  // The returned copy is dropped on purpose: the call leaves the record in uc2[0], and DT_ADREC
  // stores it from there.
  ClientRecord(c);
  ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0) << c.name;
}

void ClientsTest::StoreClientWithEntries(const ClientRow& c) {
  StoreClient(c);
  const std::string people[2] = {c.person1.empty() ? c.name : c.person1,
                                 c.person2.empty() ? c.name : c.person2};
  const std::string dates[2] = {c.birthdate1, c.birthdate2};
  for (int n = 1; n <= 2; ++n) {
    // A null date asks for the placeholder entry. With "Ann" born 03-15-55 and no second date, n=1
    // gives "03-15-55 0000 Ann" and n=2 gives "01-01-92 0002" under the client's name.
    const bool none = dates[n - 1] == NO_BIRTHDATE;
    CLIE_FillContactEntry(n, c.name.c_str(), people[n - 1].c_str(),
                          none ? nullptr : dates[n - 1].c_str());
    DT_ADREC(DB_SCHEDULE);  // a colliding entry is refused, as in the program
  }
}

void ClientsTest::Reopen() {
  closeme();
  startme();
}

std::vector<std::string> ClientsTest::ClientNames() {
  std::vector<std::string> names;
  for (int rc = DT_FSREC(DB_CLIENT_IDX); rc == 0; rc = DT_NXREC(DB_CLIENT_IDX))
    names.push_back(uc2[0].client);
  return names;
}

bool ClientsTest::ReadClient(const std::string& name, UC2* out) {
  char key[KEYBUF_SIZE];
  // The key is blank-padded to the full 35 characters, so "Acme" does not match "Acme Corp". When
  // nothing matches, *out is left untouched.
  REC_KeyBlank(key, 35);
  REC_KeyPut(key, 0, name.c_str(), 35);
  if (DT_EQREC(DB_CLIENT_IDX, key) != 0) return false;
  *out = uc2[0];
  return true;
}

std::vector<std::string> ClientsTest::EntriesOf(const std::string& name) {
  std::vector<std::string> found;
  for (const UC1& e : Schedule())
    if (name == e.name)
      found.push_back(std::string(e.date1) + " " + e.time1 + " " + e.detail + "|" + e.desc);
  return found;
}

void ClientsTest::OpenClients() {
  ASSERT_EQ(WXT_MenuCommand("Clients"), 1);
  WXT_RunUntilIdle();
}

void ClientsTest::SearchFor(const std::string& name, const std::string& description, int button) {
  if (dpcliesear == nullptr) OpenClients();
  Type(dpcliesear, CS_NAME, name);
  Type(dpcliesear, CS_DESCRIPTION, description);
  Press(dpcliesear, button);
}

void ClientsTest::FillForm(const ClientRow& c) {
  Type(dpclieadd, CF_CLIENT, c.name);
  Type(dpclieadd, CF_DESCRIPTION, c.description);
  Type(dpclieadd, CF_PERSON1, c.person1);
  // Typing an empty string leaves the date field empty. Empty contact names also go in as they
  // are, so the program's own fill-in is what gets tested.
  Type(dpclieadd, CF_BIRTHDATE1, c.birthdate1 == NO_BIRTHDATE ? "" : c.birthdate1);
  Type(dpclieadd, CF_PERSON2, c.person2);
  Type(dpclieadd, CF_BIRTHDATE2, c.birthdate2 == NO_BIRTHDATE ? "" : c.birthdate2);
}

void ClientsTest::AddThroughForm(const ClientRow& c) {
  if (dpcliesear == nullptr) OpenClients();
  Press(dpcliesear, CS_ADD);
  // A failed assertion returns from this helper only; the calling test carries on.
  ASSERT_NE(dpclieadd, nullptr);
  FillForm(c);
  Press(dpclieadd, CF_ACTION);
}

std::string ClientsTest::Caption(WindowPtr window, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(window, item, IA_CAPTION, &length, &text);
  return text ? text : "";
}
