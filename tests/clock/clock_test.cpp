// The clock window through the headless display with the virtual clock:
// its text on the 12-hour clock, refreshes on the wall-clock minute or
// second, the menu's check mark, the refused close, midnight, and tick
// counts that pass their largest value.
#include <climits>
#include <string>

#include "clock/clock.h"
#include "kit/record_helpers.h"
#include "tests/calendar/fixture.h"

namespace caltest {
namespace {

TEST(ClockText, TwelveHourClockWithMidnightAndNoonAsTwelve) {
  struct Case {
    int hour, minute;
    const char* text;
  } cases[] = {
      {0, 30, "Tue Dec 05 12:30 am 1995"},  {1, 0, "Tue Dec 05 01:00 am 1995"},
      {11, 59, "Tue Dec 05 11:59 am 1995"}, {12, 5, "Tue Dec 05 12:05 pm 1995"},
      {13, 7, "Tue Dec 05 01:07 pm 1995"},  {23, 59, "Tue Dec 05 11:59 pm 1995"},
  };
  for (const Case& c : cases) {
    char text[32];
    CLOCK_Text(1995, 12, 5, c.hour, c.minute, 2, text, sizeof text);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(std::string(text).size(), 24u);
  }
  char small[10];
  CLOCK_Text(1995, 12, 5, 13, 7, 2, small, sizeof small);  // cut, never overrun
  EXPECT_EQ(std::string(small), "Tue Dec 0");
}

class ClockWindow : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    win_ = CLOCK_New();
    ASSERT_NE(win_, nullptr);
    ASSERT_EQ(win_, clockDP);
    WXT_RunTicks(2);
  }
  std::string Shown() { return ItemText(win_, 1); }
  WindowPtr win_ = nullptr;
};

TEST_F(ClockWindow, ShowsTheTimeInBothRefreshModes) {
  struct Case {
    int hour, minute;
    const char* text;
  } cases[] = {
      {0, 30, "Mon May 10 12:30 am 1993"},
      {12, 5, "Mon May 10 12:05 pm 1993"},
      {13, 7, "Mon May 10 01:07 pm 1993"},
  };
  EXPECT_EQ(Shown(), "Mon May 10 09:30 am 1993");
  EXPECT_EQ(WXT_Title(win_), "Clock");
  for (int secs : {0, 1}) {
    countSecs = secs;
    for (const Case& c : cases) {
      WXT_SetClock(1993, 5, 10, c.hour, c.minute, 20);
      nextTime = 0;
      WXT_RunTicks(3);
      EXPECT_EQ(Shown(), c.text) << "countSecs " << secs;
    }
  }
}

// The minute changes on the screen when it changes on the wall clock, in
// either mode, not up to a minute later.
TEST_F(ClockWindow, TheMinuteChangesOnTheWallClockMinute) {
  for (int secs : {0, 1}) {
    countSecs = secs;
    WXT_SetClock(1993, 5, 10, 10, 0, 30);
    nextTime = 0;
    WXT_RunTicks(3);
    ASSERT_EQ(Shown(), "Mon May 10 10:00 am 1993");
    WXT_RunTicks(30 * 60 - 10);
    EXPECT_EQ(Shown(), "Mon May 10 10:00 am 1993") << secs;
    WXT_RunTicks(14);  // the minute, and the turn of the background events
    EXPECT_EQ(Shown(), "Mon May 10 10:01 am 1993") << secs;
  }
}

TEST_F(ClockWindow, ItsMenuSwitchesTheRefreshWithACheckMark) {
  WND_Select(win_);
  ASSERT_TRUE(WXT_MenuChoose("Clock", "Refresh Every Second"));
  WXT_RunUntilIdle();
  EXPECT_EQ(countSecs, 1);
  WXT_KeyNamed("F10");
  WXT_KeyNamed("Left");  // the window's menu, last on the bar
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_Screen().find("√ Refresh Every Second"), std::string::npos) << WXT_Screen();
  WXT_KeyNamed("Escape");
  WXT_KeyNamed("Escape");
  ASSERT_TRUE(WXT_MenuChoose("Clock", "Refresh Every Second"));
  WXT_RunUntilIdle();
  EXPECT_EQ(countSecs, 0);
  WXT_KeyNamed("F10");
  WXT_KeyNamed("Left");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_Screen().find("Refresh Every Second"), std::string::npos) << WXT_Screen();
  EXPECT_EQ(WXT_Screen().find("√"), std::string::npos) << WXT_Screen();
}

TEST_F(ClockWindow, TheCloseIsRefusedAndASecondNewOnlyBringsItForward) {
  EXPECT_EQ(WND_Dispose(win_), 0);
  EXPECT_TRUE(WND_Exists(win_));
  WND_Select(helper_);
  EXPECT_EQ(CLOCK_New(), win_);
  EXPECT_EQ(WND_Front(), win_);
}

class ClockAtMidnight : public ClockWindow {
 protected:
  void Clock() override { WXT_SetClock(1999, 12, 31, 23, 59, 58); }
};

TEST_F(ClockAtMidnight, TheDateAndGlobaldateMoveOn) {
  CLOCK_Today();
  EXPECT_EQ(std::string(globaldate), "12-31-99");
  EXPECT_EQ(Shown(), "Fri Dec 31 11:59 pm 1999");
  WXT_RunTicks(3 * 60);
  EXPECT_EQ(Shown(), "Sat Jan 01 12:00 am 2000");
  EXPECT_EQ(std::string(globaldate), "01-01-00");
  EXPECT_EQ(std::string(birthday1), "01-01");
}

// The next refresh is found by the difference of tick counts, so it stays
// right when the count passes its largest value and turns negative.
TEST_F(ClockWindow, TickCountsThatWrapStillRefreshOnTime) {
  EVNT_Record ev{};
  ev.what = EV_BACKGROUND;
  WXT_SetClock(1993, 5, 10, 10, 0, 0);
  nextTime = INT32_MAX - 100;
  ev.when = INT32_MAX - 200;  // before the refresh is due
  CLOCK_Event(win_, &ev);
  EXPECT_EQ(Shown(), "Mon May 10 09:30 am 1993");
  ev.when = INT32_MIN + 50;  // after it, past the wrap
  CLOCK_Event(win_, &ev);
  EXPECT_EQ(Shown(), "Mon May 10 10:00 am 1993");
  int32_t due = nextTime;
  EXPECT_GT(due, INT32_MIN + 50);
  EXPECT_LE(due, INT32_MIN + 50 + 3600);
  // Events other than background ones change nothing.
  WXT_SetClock(1993, 5, 10, 11, 0, 0);
  ev.what = EV_KEY_DOWN;
  ev.when = due + 10;
  CLOCK_Event(win_, &ev);
  EXPECT_EQ(Shown(), "Mon May 10 10:00 am 1993");
}

}  // namespace
}  // namespace caltest
