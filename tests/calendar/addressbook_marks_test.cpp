// The calendar beside the address book: a birthday typed in the entry form
// puts a star on its day at once, an edit moves it, a delete takes it away,
// without a scroll or a key in the calendar.
#include <string>

#include "addressbook/addressbook.h"
#include "calendar/calendar.h"
#include "kit/open_windows.h"
#include "tests/addressbook/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

class CalendarBesideTheAddressBook : public AddressBookTest {
 protected:
  void SetUp() override {
    AddressBookTest::SetUp();
    WXT_SetClock(1993, 3, 2, 10, 0);
    cal_ = DESKTOP_Calendar();
    ASSERT_NE(cal_, nullptr);
  }
  // The text of the cell of `day` in the shown month.
  std::string Day(int day) {
    for (int i = 0; i < 42; ++i) {
      std::string t = Text(cal_, CAL_ITEM_FIRST_DAY + i);
      if (t == std::to_string(day) || t == "*" + std::to_string(day)) return t;
    }
    return "?";
  }
  WindowPtr cal_ = nullptr;
};

TEST_F(CalendarBesideTheAddressBook, ABirthdayMarksItsDayAtOnce) {
  ASSERT_EQ(Day(15), "15");
  OpenSearch();
  Press(dpsear, SEAR_ADD);
  ASSERT_NE(dpadd, nullptr);
  Type(dpadd, FORM_LAST, "Smith");
  Type(dpadd, FORM_FIRST, "John");
  Type(dpadd, FORM_BIRTHDATE, "03-15-60");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Day(15), "*15");

  SearchWindow("Smith", "John", SEAR_EDIT);
  ASSERT_NE(dpadd, nullptr);
  Type(dpadd, FORM_BIRTHDATE, "03-20-60");
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Day(15), "15");
  EXPECT_EQ(Day(20), "*20");

  SearchWindow("Smith", "John", SEAR_DELETE);
  Press(dpadd, FORM_ACTION);
  EXPECT_EQ(Day(20), "20");
}

}  // namespace
