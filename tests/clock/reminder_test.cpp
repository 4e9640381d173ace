// The start-of-day reminder: today's entries and every year's birthdays of
// today's month and day, in time order with 12 counting as 0, the count,
// the ways the dialog ends, and the alerts when there is nothing or no
// dialog.
#include <string>
#include <vector>

#include "clock/clock.h"
#include "kit/record_helpers.h"
#include "tests/calendar/fixture.h"

namespace caltest {
namespace {

class Reminder : public Scenario {
 protected:
  // Every expectation below rests on this fixed now: today is 12-05-93, and 09:30 gives the
  // "am0930" at the end of mytime.
  void Clock() override { WXT_SetClock(1993, 12, 5, 9, 30); }

  // What the dialog showed while it waited.
  struct Seen {
    std::vector<std::string> rows;
    std::string count;
    int selected = 0;
  };
  // Runs the reminder; while its dialog waits, records it and presses `key`.
  Seen Run(const char* key = "Escape") {
    Seen seen;
    // The step is queued before start_of_day because the dialog holds that call until it ends; the
    // key press is what lets it return.
    WhenModal([&seen, key](WindowPtr dp) {
      for (int i = 1; i <= SLCT_Count(dp, REMINDER_LIST); ++i)
        seen.rows.push_back(SLCT_GetRow(dp, REMINDER_LIST, i));
      seen.count = ItemText(dp, REMINDER_COUNT);
      seen.selected = SLCT_SelectedIdx(dp, REMINDER_LIST);
      WXT_KeyNamed(key);
    });
    start_of_day();
    // When nothing is listed no dialog opens and the step stays queued; it refers to the local
    // `seen`, so it must not outlive this call.
    modal_steps.clear();
    return seen;
  }
};

TEST_F(Reminder, NothingTodaySaysSoAndStillSetsTodaysTexts) {
  // Neither entry counts: one has today's month and day but is no birthday and is a year old, the
  // other is tomorrow's.
  ASSERT_EQ(AddEntry("12-05-92", "pm", "0300", "Call", "Last year"), 0);
  ASSERT_EQ(AddEntry("12-06-93", "am", "0900", "Call", "Tomorrow"), 0);
  Seen seen = Run();
  EXPECT_TRUE(seen.rows.empty());
  ASSERT_EQ(WXT_Transcript().size(), 1u);
  EXPECT_EQ(WXT_Transcript()[0].text, "No Schedule for the Day !!!");
  EXPECT_STREQ(globaldate, "12-05-93");
  EXPECT_STREQ(birthday1, "12-05");
  EXPECT_STREQ(mytime, "12-05-93am0930");
}

TEST_F(Reminder, ListsTodayAndEveryYearsBirthdaysInTimeOrder) {
  ASSERT_EQ(AddEntry("12-05-93", "pm", "1230", "Lunch", "Adams"), 0);
  ASSERT_EQ(AddEntry("12-05-93", "pm", "0100", "Meeting", "Brown"), 0);
  ASSERT_EQ(AddEntry("12-05-93", "am", "0900", "Call", "Clark"), 0);
  ASSERT_EQ(AddEntry("12-05-93", "am", "1215", "To Do", "Night owl"), 0);
  ASSERT_EQ(AddEntry("12-05-92", "pm", "0300", "Call", "Last year"), 0);
  // A plain entry dated earlier than both birthdays must neither be listed nor keep the birthdays
  // after it from being found.
  ASSERT_EQ(AddEntry("12-05-50", "am", "0800", "Call", "Before the birthday"), 0);
  ASSERT_EQ(AddBirthday("12-05-70", "Young"), 0);
  ASSERT_EQ(AddBirthday("12-05-60", "A name longer than thirty characters"), 0);
  Seen seen = Run();
  EXPECT_TRUE(WXT_Transcript().empty());
  // With 12 taken as 0, am1200 is 00:00, am1215 is 00:15 and pm1230 is 12:30, ahead of pm0100 at
  // 13:00. The two birthdays tie on time and stand in year order.
  std::vector<std::string> want = {
      "12-05-60|am1200|Social               |A name longer than thirty char",
      "12-05-70|am1200|Social               |Young",
      "12-05-93|am1215|To Do                |Night owl",
      "12-05-93|am0900|Call                 |Clark",
      "12-05-93|pm1230|Lunch                |Adams",
      "12-05-93|pm0100|Meeting              |Brown",
  };
  // A full row is 8 + 1 + 6 + 1 + 21 + 1 + 30 = 68 characters, so the long name is cut to 30 and
  // shorter ones are padded with blanks.
  for (std::string& w : want) w.resize(68, ' ');
  EXPECT_EQ(seen.rows, want);
  EXPECT_EQ(seen.count, "6");
  EXPECT_EQ(seen.selected, 1);
  EXPECT_EQ(WXT_FindWindow("Today's Schedule"), nullptr);  // gone after Cancel
}

TEST_F(Reminder, ASingleClickSelectsADoubleClickEnds) {
  ASSERT_EQ(AddBirthday("12-05-60", "Baker"), 0);
  ASSERT_EQ(AddEntry("12-05-93", "am", "1000", "Call", "Clark"), 0);
  int selected = 0;
  WhenModal([](WindowPtr dp) {
    WX_Rect r = WXT_ItemRect(dp, REMINDER_LIST);
    WXT_Click(r.left + 3, r.top + 1);  // the second line
  });
  WhenModal([&selected](WindowPtr dp) {
    selected = SLCT_SelectedIdx(dp, REMINDER_LIST);
    WX_Rect r = WXT_ItemRect(dp, REMINDER_LIST);
    WXT_DoubleClick(r.left + 3, r.top + 1);
  });
  start_of_day();
  EXPECT_EQ(selected, 2);
  // Both steps were used up by one start_of_day, so the single click left the dialog waiting.
  EXPECT_TRUE(modal_steps.empty());
  EXPECT_EQ(WXT_FindWindow("Today's Schedule"), nullptr);
}

TEST_F(Reminder, WithoutItsDialogTheAlertNamesTheScript) {
  // Something must be due today, or the alert for an empty day would come instead.
  ASSERT_EQ(AddBirthday("12-05-60", "Baker"), 0);
  RSRC_ResetForTests();
  start_of_day();
  ASSERT_EQ(WXT_Transcript().size(), 1u);
  EXPECT_EQ(WXT_Transcript()[0].text, "Error 3000 ... Cannot find co.rsc file or file is corrupted");
  EXPECT_STREQ(globaldate, "12-05-93");
}

}  // namespace
}  // namespace caltest
