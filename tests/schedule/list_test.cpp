// The schedule list: the search fall-backs, pages of 20 within the set,
// the line layout, and the pick handed back to the search window.
#include "tests/schedule/fixture.h"

#include <set>

#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

Strings Rows(WindowPtr list) {
  Strings rows;
  for (int i = 1; i <= SLCT_Count(list, SL_LINES); ++i) rows.push_back(Trim(SLCT_GetRow(list, SL_LINES, i)));
  return rows;
}

// The list line of an entry, trailing blanks off.
std::string L(const std::string& date, const std::string& ampm_time, const std::string& mode,
              const std::string& name) {
  std::string line = date + "|" + ampm_time + "|" + mode;
  line.resize(37, ' ');
  return line + "|" + name;
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class ScheduleList : public ScheduleTest {
 protected:
  // Runs List with the fields typed and returns the rows of the first page
  // (the list is cancelled).
  Strings ListRows(const std::string& mm, const std::string& dd, const std::string& yy,
                   const std::string& name) {
    SearchFields(mm, dd, yy, "", "", "", name);
    Strings rows;
    WhenModal([&](WindowPtr list) {
      rows = Rows(list);
      WXT_ClickItem(list, SL_CANCEL);
    });
    Press(dpschesear, SS_LIST);
    return rows;
  }
};

TEST_F(ScheduleList, FallsBackFromTheDateToMonthDayToMonthToTheInitial) {
  Store({"03-05-92", "am", "0900", "Call", "Adams"});
  Store({"03-05-93", "am", "0900", "Call", "Baker"});
  Store({"03-20-91", "am", "0900", "Call", "Clark"});
  Store({"05-01-92", "am", "0900", "Call", "Smith"});
  Store({"05-02-92", "am", "0900", "Call", "smith"});
  OpenSchedule();
  const std::string a = L("03-05-92", "am0900", "Call", "Adams");
  const std::string b = L("03-05-93", "am0900", "Call", "Baker");
  const std::string c = L("03-20-91", "am0900", "Call", "Clark");
  const std::string s = L("05-01-92", "am0900", "Call", "Smith");
  struct Case {
    std::string mm, dd, yy, name;
    Strings rows;
  } cases[] = {
      {"03", "05", "92", "", {a}},            // the exact date
      {"03", "05", "94", "", {a, b}},         // month and day, any year
      {"03", "07", "94", "", {a, b, c}},      // the month
      {"07", "07", "94", "Sam", {s}},         // the name's initial, case-sensitive
      {"", "", "", "Sam", {s}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mm + "-" + k.dd + "-" + k.yy + " " + k.name);
    EXPECT_EQ(ListRows(k.mm, k.dd, k.yy, k.name), k.rows);
    EXPECT_EQ(Shown(), Strings{});
  }
  // Nothing typed: the question, then the whole schedule in date-key order.
  Strings rows = ListRows("", "", "", "");
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Schedule ? "});
  EXPECT_EQ(rows.size(), 5u);
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  SearchFields("", "", "", "", "", "", "");
  Press(dpschesear, SS_LIST);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Schedule ? "});
  EXPECT_EQ(target2, nullptr);
}

TEST_F(ScheduleList, AnEmptyScheduleHasNoDataYet) {
  OpenSchedule();
  Press(dpschesear, SS_LIST);
  EXPECT_EQ(Shown(), Strings{"No Data Yet ..."});
}

TEST_F(ScheduleList, OpenEntriesOnlyWhateverIsTyped) {
  Store({"03-05-92", "am", "0900", "Call", "Adams"});
  Store({"03-05-92", "am", "1000", "Call", "Baker", "2"});
  OpenSchedule();
  Press(dpschesear, SS_OPEN);
  EXPECT_EQ(ListRows("03", "05", "92", "Baker"), Strings{L("03-05-92", "am0900", "Call", "Adams")});
}

// 20 matches fill one page and leave More disabled; 21 enable it, and More
// then shows the 21st alone. The lines of a page are sorted without regard
// to case, so 01-05-94 comes above 12-31-93.
TEST_F(ScheduleList, PagesOfTwentyWithinTheSet) {
  for (int n : {20, 21}) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    for (int d = 1; d <= n; ++d) Store({"03-" + Two(d) + "-92", "am", "0900", "Call", "Smith"});
    Store({"04-01-92", "am", "0900", "Call", "Later"});  // not in the month: never listed
    OpenSchedule();
    Strings second;
    WhenModal([&](WindowPtr list) {
      EXPECT_EQ(Rows(list).size(), 20u);
      EXPECT_EQ(Text(list, SL_COUNT), "20");
      EXPECT_EQ(DLG_GetIItem(list, SL_MORE, IA_ENABLED), n > 20 ? 1 : 0);
      if (n == 20) {
        WXT_ClickItem(list, SL_CANCEL);
        return;
      }
      WXT_ClickItem(list, SL_MORE);
      WhenModal([&](WindowPtr list2) {
        second = Rows(list2);
        EXPECT_EQ(Text(list2, SL_COUNT), "1");
        EXPECT_EQ(DLG_GetIItem(list2, SL_MORE, IA_ENABLED), 0);
        WXT_ClickItem(list2, SL_CANCEL);
      });
    });
    SearchFields("03", "", "", "", "", "", "");
    Press(dpschesear, SS_LIST);
    if (n == 21) {
      EXPECT_EQ(second, Strings{L("03-21-92", "am0900", "Call", "Smith")});
    }
  }
  TearDown();
  SetUp();
  Store({"12-31-93", "am", "0900", "Call", "Smith"});
  Store({"01-05-94", "am", "0900", "Call", "Smith"});
  OpenSchedule();
  WXT_AutoAnswer(WXT_ANSWER_OK);
  Strings rows = ListRows("", "", "", "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 8), "01-05-94");
}

TEST_F(ScheduleList, APickFillsTheSearchFieldsAndCancelLeavesThem) {
  Store({"03-05-92", "pm", "0130", "Appointment", "Adams"});
  OpenSchedule();
  SearchFields("03", "", "", "", "", "", "");
  WhenModal([](WindowPtr list) {
    // Each line is 75 characters, the columns the search window reads.
    EXPECT_EQ(std::string(SLCT_GetRow(list, SL_LINES, 1)).size(), 75u);
    WXT_ClickItem(list, SL_OK);
  });
  Press(dpschesear, SS_LIST);
  EXPECT_EQ(Text(dpschesear, SS_MONTH) + Text(dpschesear, SS_DAY) + Text(dpschesear, SS_YEAR),
            "030592");
  EXPECT_EQ(Text(dpschesear, SS_HOUR) + Text(dpschesear, SS_MINUTE) + Text(dpschesear, SS_AMPM),
            "0130pm");
  EXPECT_EQ(Text(dpschesear, SS_NAME), "Adams");
  EXPECT_EQ(Value(dpschesear, SS_KIND1 + 3), 1);
  EXPECT_EQ(modeme, 4);
  // The picked entry can now be edited.
  Press(dpschesear, SS_EDIT);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(scheform, 1);
  Press(dpscheadd, SF_CANCEL);
  // Cancel in the list leaves the fields as they were.
  Type(dpschesear, SS_NAME, "Zed");
  WhenModal([](WindowPtr list) { WXT_ClickItem(list, SL_CANCEL); });
  Press(dpschesear, SS_LIST);
  EXPECT_EQ(Text(dpschesear, SS_NAME), "Zed");
  EXPECT_EQ(Text(dpschesear, SS_MONTH), "03");
}

class ScheduleWithoutList : public ScheduleTest {
 public:
  ScheduleWithoutList() { missing_dialog_ = 2210; }
};

TEST_F(ScheduleWithoutList, MissingDialogIsReported) {
  Store({"03-05-92", "am", "0900", "Call", "Adams"});
  OpenSchedule();
  Type(dpschesear, SS_NAME, "Zed");
  Press(dpschesear, SS_LIST);
  EXPECT_EQ(Shown(), Strings{"Error 2210 ... Cannot find addrlist.rsc file or file is corrupted"});
  EXPECT_EQ(Text(dpschesear, SS_NAME), "Zed");
}

}  // namespace
