// The comments scenario fixture: the address-book fixture's data directory,
// headless window system, resource scripts and menu bar, with the
// "Comments" and "Scheduler" commands bound as well (the two windows share
// their browse order).
#pragma once

#include <string>
#include <vector>

#include "data/records.h"
#include "tests/addressbook/fixture.h"

// One comment as stored: name, "mm-dd-yy", am/pm, "hhmm", description, detail.
struct Comm {
  std::string name, date, ampm, time, desc, detail;
};

class CommentsTest : public AddressBookTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a comment through the record layer, as the form stores it.
  static void AddComment(const Comm& c);
  // Every comment in name order (key 11) or date order (key 12).
  static std::vector<Comm> InNameOrder();
  static std::vector<Comm> InDateOrder();

  // Chooses "Comments" from the menu bar and runs until idle.
  static void OpenComments();
  // Types a date, time, am/pm and name into the search window's fields
  // (each part typed as given, "" leaves it empty).
  static void TypeKey(const std::string& month, const std::string& day, const std::string& year,
                      const std::string& hour, const std::string& minute,
                      const std::string& ampm, const std::string& name);
  // The search window's fields as "mm-dd-yy ap hhmm name" (name as shown).
  static std::string ShownKey();
  // Types a comment into the entry form's fields: the date split at '-',
  // the time at ':' when it has one, else after two characters.
  static void FillForm(const Comm& c);
  // The text of an item's caption.
  static std::string Caption(WindowPtr window, int item);
};

// Item numbers of the three dialogs.
enum : int {
  CS_LIST = 2, CS_HIDE = 3, CS_MONTH = 4, CS_DAY = 5, CS_YEAR = 6, CS_HOUR = 7,
  CS_MINUTE = 8, CS_AMPM = 9, CS_NAME = 11, CS_ADD = 12, CS_EDIT = 13, CS_DELETE = 14,
  CS_DATE_ORDER = 23, CS_NAME_ORDER = 24, CS_PREVIOUS = 25, CS_NEXT = 26,
  CL_LINES = 2, CL_OK = 3, CL_CANCEL = 4, CL_COUNT = 7,
  CF_ACTION = 2, CF_CANCEL = 3, CF_MONTH = 12, CF_DAY = 13, CF_YEAR = 14, CF_HOUR = 15,
  CF_MINUTE = 16, CF_AMPM = 17, CF_NAME = 18, CF_DESC = 19, CF_DETAIL = 20,
};
