// The month calendar: its arithmetic against the real calendar, and the
// window through the headless display with the virtual clock: marks,
// stepping, the scroll bars, today's highlight, midnight, the refused
// close, and a schedule browse that goes on unharmed.
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "tests/calendar/fixture.h"

namespace caltest {
namespace {

TEST(CalFillMonth, FollowsTheRealCalendar) {
  struct Case {
    int year, month;
    int first;   // column of day 1, 0 Sunday
    int length;  // days in the month
  } cases[] = {
      {1992, 3, 0, 31}, {1901, 1, 2, 31}, {1900, 1, 1, 31}, {1900, 2, 4, 28},
      {1900, 3, 4, 31}, {1999, 2, 1, 28}, {2000, 2, 2, 29}, {2099, 12, 2, 31},
      {2027, 1, 5, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    int ma[42];
    CAL_FillMonth(c.year, c.month, ma);
    for (int i = 0; i < 42; ++i) {
      int want = (i >= c.first && i < c.first + c.length) ? i - c.first + 1 : 0;
      ASSERT_EQ(ma[i], want) << "cell " << i;
    }
  }
  for (auto [y, m] : {std::pair{1899, 12}, {2100, 1}, {2000, 0}, {2000, 13}}) {
    int ma[42];
    std::fill(ma, ma + 42, 7);
    CAL_FillMonth(y, m, ma);
    EXPECT_EQ(std::count(ma, ma + 42, 0), 42) << y << "-" << m;
  }
}

class Calendar : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    win_ = DESKTOP_Calendar();
    ASSERT_NE(win_, nullptr);
    WND_GetCopy(win_, WA_USER_DATA, sizeof cal_, &cal_);
    ASSERT_NE(cal_, nullptr);
    WXT_RunUntilIdle();
  }
  // Shows a month as the scroll bars would.
  void Show(int year, int month) {
    DLG_SetIItem(win_, CAL_ITEM_YEAR, IA_VALUE_INIT, year);
    DLG_SetIItem(win_, CAL_ITEM_MONTH, IA_VALUE_INIT, month);
    CAL_NewMonth(cal_);
  }
  // The cell text of a day of the shown month.
  std::string Day(int day) {
    for (int i = 0; i < 42; ++i) {
      std::string t = ItemText(win_, CAL_ITEM_FIRST_DAY + i);
      if (t == std::to_string(day) || t == "*" + std::to_string(day)) return t;
    }
    return "?";
  }
  // The highlighted cells' texts.
  std::string Highlighted() {
    std::string out;
    for (int i = 0; i < 42; ++i)
      if (DLG_GetIItem(win_, CAL_ITEM_FIRST_DAY + i, IA_VALUE) == 1)
        out += ItemText(win_, CAL_ITEM_FIRST_DAY + i) + " ";
    return out;
  }
  std::string Title() { return WXT_Title(win_); }
  void Key(const char* name) {
    WND_Select(win_);
    WXT_KeyNamed(name);
    WXT_RunUntilIdle();
  }

  WindowPtr win_ = nullptr;
  CalendarRec* cal_ = nullptr;
};

TEST_F(Calendar, OpensOnTodaysMonthWithTodayHighlightedAndNotSelected) {
  EXPECT_EQ(Title(), "May, 1993");
  EXPECT_EQ(ItemText(win_, CAL_ITEM_HEADER), "Sun Mon Tue Wed Thu Fri Sat");
  EXPECT_EQ(ItemText(win_, CAL_ITEM_FIRST_DAY + 6), "1");  // 1 May 1993: a Saturday
  EXPECT_EQ(ItemText(win_, CAL_ITEM_FIRST_DAY + 5), "");
  EXPECT_EQ(Highlighted(), "10 ");
  EXPECT_NE(WND_Front(), win_);
  std::string text = WXT_WindowText(win_);
  EXPECT_NE(text.find("Sun Mon Tue Wed Thu Fri Sat"), std::string::npos) << text;
  EXPECT_NE(text.find(" 9   10  11 "), std::string::npos) << text;
  // Today only in today's month and year.
  Show(1993, 6);
  EXPECT_EQ(Highlighted(), "");
  Show(1994, 5);
  EXPECT_EQ(Highlighted(), "");
  Show(1993, 5);
  EXPECT_EQ(Highlighted(), "10 ");
}

TEST_F(Calendar, MarksExactDatesAndBirthdaysOfEveryYear) {
  ASSERT_EQ(AddEntry("05-17-93", "am", "0900", "Call", "Adams"), 0);
  ASSERT_EQ(AddBirthday("05-20-62", "Baker"), 0);
  // A birthday behind a lower entry of the same month and day that is not one.
  ASSERT_EQ(AddEntry("06-10-55", "am", "0900", "Meeting", "Clark"), 0);
  ASSERT_EQ(AddBirthday("06-10-62", "Davis"), 0);
  ASSERT_EQ(AddEntry("07-04-00", "pm", "0100", "Social", "Evans"), 0);
  struct Case {
    int year, month, day;
    const char* text;
  } cases[] = {
      {1993, 5, 17, "*17"}, {1993, 5, 18, "18"}, {1994, 5, 17, "17"},  // exact date only
      {1993, 5, 20, "*20"}, {2050, 5, 20, "*20"}, {1900, 5, 20, "*20"},  // a birthday, any year
      {1993, 6, 10, "*10"}, {1955, 6, 10, "*10"}, {1956, 6, 10, "*10"},
      {2000, 7, 4, "*4"},   {2001, 7, 4, "4"},    {1993, 7, 4, "4"},   // year "00"
  };
  for (const Case& c : cases) {
    Show(c.year, c.month);
    EXPECT_EQ(Day(c.day), c.text) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST_F(Calendar, MarksFollowEveryChangeOfTheScheduleAtOnce) {
  EXPECT_EQ(Day(25), "25");
  ASSERT_EQ(AddBirthday("05-25-60", "Smith"), 0);
  EXPECT_EQ(Day(25), "*25");  // no scroll, no key
  // The birthday becomes an ordinary entry of 1960: no longer a mark in 1993.
  std::strcpy(uc1[0].desc, "No Birthday Info Yet");
  ASSERT_EQ(DT_RWREC(DB_SCHEDULE), 0);
  EXPECT_EQ(Day(25), "25");
  std::strcpy(uc1[0].desc, "Birthday !!!");
  ASSERT_EQ(DT_RWREC(DB_SCHEDULE), 0);
  EXPECT_EQ(Day(25), "*25");
  // Two birthdays on one day: deleting one keeps the mark.
  ASSERT_EQ(AddBirthday("05-25-71", "Young"), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  EXPECT_EQ(Day(25), "*25");
  ASSERT_EQ(DT_EQREC(DB_NAME1_IDX, (std::string("Smith") + std::string(30, ' ') + "05-25-60am0000").c_str()), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  EXPECT_EQ(Day(25), "25");
  // An entry of today's exact date.
  ASSERT_EQ(AddEntry("05-11-93", "pm", "0200", "Call", "Jones"), 0);
  EXPECT_EQ(Day(11), "*11");
  EXPECT_NE(WXT_WindowText(win_).find("*11"), std::string::npos);
}

TEST_F(Calendar, KeysStepByMonthAndYearAndStopAtTheEndsWithABeep) {
  struct Case {
    int year, month;
    const char* key;
    const char* title;
    int beeps;
  } cases[] = {
      {1993, 1, "Up", "December, 1992", 0},   {1992, 12, "Down", "January, 1993", 0},
      {1993, 3, "Left", "March, 1992", 0},    {1993, 3, "Right", "March, 1994", 0},
      {1900, 6, "Left", "January, 1900", 1},  {1900, 1, "Up", "January, 1900", 1},
      {2099, 6, "Right", "December, 2099", 1}, {2099, 12, "Down", "December, 2099", 1},
      {2000, 1, "PgDn", "January, 2000", 0},  // any other key: no step
  };
  for (const Case& c : cases) {
    Show(c.year, c.month);
    int beeps = WXT_BeepCount();
    Key(c.key);
    EXPECT_EQ(Title(), c.title) << c.year << "-" << c.month << " " << c.key;
    EXPECT_EQ(WXT_BeepCount() - beeps, c.beeps) << c.key;
    // The bars show the month reached.
    EXPECT_EQ(Title(), std::string(DATE_MonthNames[DLG_GetIItem(win_, CAL_ITEM_MONTH, IA_VALUE_INIT)]) +
                           ", " + std::to_string(DLG_GetIItem(win_, CAL_ITEM_YEAR, IA_VALUE_INIT)));
  }
  // Stepping on the 31st into a shorter month shows the month, whole.
  WXT_SetClock(1993, 1, 31, 12, 0);
  Key("Home");
  EXPECT_EQ(Title(), "January, 1993");
  Key("Down");
  EXPECT_EQ(Title(), "February, 1993");
  EXPECT_EQ(Day(28), "28");
  Key("Down");
  EXPECT_EQ(Title(), "March, 1993");
  Key("Home");
  EXPECT_EQ(Title(), "January, 1993");
  EXPECT_EQ(Highlighted(), "31 ");
}

TEST_F(Calendar, ScrollBarsStepByOneOnTheArrowsAndTwoOnThePageAreas) {
  WX_Rect yr = WXT_ItemRect(win_, CAL_ITEM_YEAR);
  WX_Rect mo = WXT_ItemRect(win_, CAL_ITEM_MONTH);
  ASSERT_GT(yr.right - yr.left, yr.bottom - yr.top);  // across the bottom
  ASSERT_GT(mo.bottom - mo.top, mo.right - mo.left);  // down the right
  struct Case {
    int col, row;
    const char* title;
  } cases[] = {
      {yr.left, yr.top, "May, 1992"},        {yr.right - 1, yr.top, "May, 1993"},
      {yr.left + 3, yr.top, "May, 1991"},    {yr.right - 3, yr.top, "May, 1993"},
      {mo.left, mo.bottom - 1, "June, 1993"}, {mo.left, mo.top, "May, 1993"},
      {mo.left, mo.top + 1, "March, 1993"},
  };
  for (const Case& c : cases) {
    WXT_Click(c.col, c.row);
    WXT_RunUntilIdle();
    EXPECT_EQ(Title(), c.title) << c.col << "," << c.row;
  }
  // The grid follows: March 1993 begins on a Monday.
  EXPECT_EQ(ItemText(win_, CAL_ITEM_FIRST_DAY + 1), "1");
  EXPECT_EQ(Highlighted(), "");
}

TEST_F(Calendar, TheCloseIsRefusedAndDayCellsDoNothing) {
  EXPECT_EQ(WND_Dispose(win_), 0);
  EXPECT_TRUE(WND_Exists(win_));
  WX_Rect frame = WXT_WindowRect(win_);
  WXT_Click(frame.left + 2, frame.top);  // the close box
  WXT_RunUntilIdle();
  EXPECT_TRUE(WND_Exists(win_));
  WX_Rect cell = WXT_ItemRect(win_, CAL_ITEM_FIRST_DAY + 7 + 3);
  WXT_Click(cell.left, cell.top);
  WXT_RunUntilIdle();
  EXPECT_EQ(Title(), "May, 1993");
  EXPECT_EQ(Highlighted(), "10 ");
}

class CalendarAtMidnight : public Calendar {
 protected:
  void Clock() override { WXT_SetClock(2026, 12, 31, 23, 59, 50); }
};

TEST_F(CalendarAtMidnight, TheHighlightMovesToTheNewDay) {
  EXPECT_EQ(Title(), "December, 2026");
  EXPECT_EQ(Highlighted(), "31 ");
  WXT_RunTicks(15 * 60);
  EXPECT_EQ(Title(), "January, 2027");
  EXPECT_EQ(Highlighted(), "1 ");
  // Looking at another month, today moves on without the month changing.
  Show(2026, 3);
  WXT_SetClock(2027, 1, 1, 23, 59, 59);
  WXT_RunTicks(120);
  EXPECT_EQ(Title(), "March, 2026");
  EXPECT_EQ(Highlighted(), "");
  Show(2027, 1);
  EXPECT_EQ(Highlighted(), "2 ");
}

// A browse of the schedule in its date order goes on where it was after
// the calendar built other months, also when a change of the browsed entry
// rebuilds the shown month, and the record it shows is untouched.
TEST_F(Calendar, AScheduleBrowseSurvivesCalendarScrolls) {
  for (const char* d : {"05-17-55", "05-17-62", "05-17-93", "05-18-93"})
    ASSERT_EQ(AddEntry(d, "am", "0900", "Call", (std::string("N") + d).c_str()), 0);
  ASSERT_EQ(AddBirthday("06-01-70", "Birth"), 0);
  ASSERT_EQ(DT_FSSET(DB_DATE1_IDX, "05-17", 5), 0);
  ASSERT_EQ(DT_NXSET(DB_DATE1_IDX), 0);
  ASSERT_STREQ(uc1[0].date1, "05-17-62");
  UC1 shown[3];
  std::memcpy(shown, uc1, sizeof uc1);
  Key("Down");
  Key("Right");
  Key("Home");
  EXPECT_EQ(std::memcmp(shown, uc1, sizeof uc1), 0);
  // The form rewrites the entry the browse is on: the calendar rebuilds.
  std::strcpy(uc1[0].desc, "Birthday !!!");
  ASSERT_EQ(DT_RWREC(DB_SCHEDULE), 0);
  EXPECT_EQ(Day(17), "*17");
  ASSERT_EQ(DT_NXSET(DB_DATE1_IDX), 0);
  EXPECT_STREQ(uc1[0].date1, "05-17-93");
  ASSERT_EQ(DT_NXREC(DB_DATE1_IDX), 0);
  EXPECT_STREQ(uc1[0].date1, "05-18-93");
}

}  // namespace
}  // namespace caltest
