// The clients scenario fixture: the address-book fixture (a fresh data
// directory, the headless window system, the program's scripts and menu
// bar, automatic answers, WhenModal steps) with the "Clients" command bound
// as well, and helpers for client records and their contacts' entries.
#pragma once

#include <string>
#include <vector>

#include "data/records.h"
#include "tests/addressbook/fixture.h"

// A client as the tests store and read it.
struct ClientRow {
  std::string name, description;
  std::string person1 = "", birthdate1 = "mm-dd-yy";
  std::string person2 = "", birthdate2 = "mm-dd-yy";
};

class ClientsTest : public AddressBookTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- Records, through the record layer --------------------------------
  // The client record as the form fills it: a contact left empty holds the
  // client's name. Built in uc2[0].
  static UC2 ClientRecord(const ClientRow& c);
  // Stores a client record only (no schedule entries).
  static void StoreClient(const ClientRow& c);
  // Stores a client and its contacts' entries as the form would.
  static void StoreClientWithEntries(const ClientRow& c);
  // Closes and reopens the data files, as between two sessions: no file
  // has a current record then.
  static void Reopen();
  // Every client name, in name order.
  static std::vector<std::string> ClientNames();
  // The client with exactly this name; false when there is none.
  static bool ReadClient(const std::string& name, UC2* out);
  // The schedule entries named `name`, in date1_idx order, each as
  // "date time detail|desc" (desc trailing blanks off).
  static std::vector<std::string> EntriesOf(const std::string& name);

  // ---- Windows ----------------------------------------------------------
  // Chooses "Clients" from the menu bar and runs until idle.
  static void OpenClients();
  // Types a name and a description into the search window, presses `button`.
  static void SearchFor(const std::string& name, const std::string& description, int button);
  // Fills the form's fields from `c` (contacts and birthdates as given;
  // "mm-dd-yy" types nothing).
  static void FillForm(const ClientRow& c);
  // Opens the form for Add, fills it from `c` and presses the action button.
  static void AddThroughForm(const ClientRow& c);
  // The caption of an item.
  static std::string Caption(WindowPtr window, int item);
};

// Item numbers of the three dialogs.
enum : int {
  CS_NAME = 3, CS_DESCRIPTION = 4, CS_ADD = 5, CS_EDIT = 6, CS_DELETE = 7,
  CS_BY_NAME = 12, CS_BY_DESCRIPTION = 13, CS_PREVIOUS = 14, CS_NEXT = 15,
  CS_SEARCH = 17, CS_CLOSE = 18,
  CL_LINES = 2, CL_OK = 3, CL_CANCEL = 4, CL_COUNT = 6,
  CF_ACTION = 2, CF_CANCEL = 3, CF_CLIENT = 20, CF_DESCRIPTION = 21, CF_STREET1 = 22,
  CF_STREET2 = 23, CF_CITY = 24, CF_STATE = 25, CF_ZIP = 26, CF_TELEPHONE = 27, CF_FAX = 28,
  CF_PERSON1 = 29, CF_POSITION1 = 30, CF_BIRTHDATE1 = 31, CF_HOME1 = 32, CF_PERSON2 = 33,
  CF_POSITION2 = 34, CF_BIRTHDATE2 = 35,
};
