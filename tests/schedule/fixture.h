// The schedule scenario fixture: the address-book fixture (a fresh data
// directory, the headless window system, the program's scripts, alerts
// answered and recorded) with "Scheduler" bound as well, and helpers for
// schedule records and the schedule's three dialogs.
#pragma once

#include <string>
#include <vector>

#include "tests/addressbook/fixture.h"

using Strings = std::vector<std::string>;

// A schedule entry as the tests write and read it.
struct Entry {
  std::string date, ampm, time, mode, name;
  std::string done = "1";
  std::string desc = "";
  std::string other = "1";
  std::string when = "";
};

class ScheduleTest : public AddressBookTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores an entry through the record layer.
  static void Store(const Entry& e);
  // A client record of that name.
  static void StoreClient(const std::string& name);
  // Every schedule entry in date1_idx order, as "date|ampm|time|mode|name|done|when".
  static Strings Entries();
  static std::string Line(const UC1& r);

  // Chooses "Scheduler" from the menu bar and runs until idle.
  static void OpenSchedule();
  // Types the search window's date (mm, dd, yy), time (hh, mm, am/pm) and
  // name; empty strings leave an item empty.
  static void SearchFields(const std::string& mm, const std::string& dd, const std::string& yy,
                           const std::string& hh, const std::string& mi, const std::string& ap,
                           const std::string& name);
  // Fills the form's texts the same way (desc and detail too).
  static void FormFields(const std::string& mm, const std::string& dd, const std::string& yy,
                         const std::string& hh, const std::string& mi, const std::string& ap,
                         const std::string& name, const std::string& desc = "");
  // The value of a radio button or button.
  static int Value(WindowPtr w, int item);
  static std::string Caption(WindowPtr w, int item);
};

// Item numbers of the three dialogs.
enum : int {
  SS_LIST = 2, SS_CLOSE = 3, SS_MONTH = 4, SS_DAY = 5, SS_YEAR = 6, SS_HOUR = 7, SS_MINUTE = 8,
  SS_AMPM = 9, SS_NAME = 16, SS_KIND1 = 18, SS_ADD = 26, SS_EDIT = 27, SS_DELETE = 28,
  SS_BY_MONTH = 30, SS_BY_DATE = 31, SS_BY_NAME = 32, SS_OPEN = 34, SS_PREVIOUS = 35,
  SS_NEXT = 36,
  SL_LINES = 2, SL_OK = 3, SL_CANCEL = 4, SL_MORE = 5, SL_COUNT = 7,
  SF_ACTION = 2, SF_CANCEL = 3, SF_MONTH = 4, SF_DAY = 5, SF_YEAR = 6, SF_HOUR = 7,
  SF_MINUTE = 8, SF_AMPM = 9, SF_KIND1 = 10, SF_CLIENT = 17, SF_OTHER_NAME = 18, SF_NAME = 19,
  SF_DESC = 20, SF_DETAIL = 21, SF_DONE = 34, SF_WHEN = 36, SF_OPEN = 37,
};
