// Dialog 5000 through the headless display, at a fixed instant in New York:
// typed names, list picks (the first row, the same row twice), an unknown
// name on either side, the field limit, the list's order, closing.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "resources/path.h"
#include "resources/store.h"
#include "timezone/timezone.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

// Test steps waiting to run inside the modal dialog. When() appends them, Stepper() takes one from
// the front per background event and hands it the modal window, and Run() adds the closing step
// and opens the dialog. What a step clicks or types is handled after it returns, so the result is
// read in a later step.
std::deque<std::function<void(WindowPtr)>> steps;

// Runs as the event procedure of a small helper window, since the test body cannot act while the
// modal loop has control.
int Stepper(WindowPtr, EVNT_Record* ev) {
  if (ev->what != EV_BACKGROUND || steps.empty()) return 1;
  // Until the dialog is up the step stays in the queue and waits for a later background event.
  WindowPtr modal = WXT_ModalWindow();
  if (modal == nullptr) return 1;
  // The step leaves the queue before it is called, so a background event arriving during the call
  // would find the next step and not run this one again.
  auto step = std::move(steps.front());
  steps.pop_front();
  step(modal);
  return 1;
}

std::string Text(WindowPtr w, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(w, item, IA_TEXT, &length, &text);
  // The length given by the toolkit bounds the copy, and a null text becomes an empty string.
  return text ? std::string(text, size_t(length)) : "";
}

class TimeZoneDialog : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // An unset TZ and an empty one are different settings, so the flag is kept beside the text.
    had_tz_ = tz != nullptr;
    // The value is copied because the following setenv may invalidate the pointer that getenv
    // returned.
    if (had_tz_) old_tz_ = tz;
    ::setenv("TZ", "America/New_York", 1);
    tzset();
    // The queue is global, so steps left by a test that stopped early would otherwise run in the
    // next one.
    steps.clear();
    WXT_Start(80, 24);
    // 15 July 2026, 15:30:10 in New York (EDT).
    WXT_SetClockEpoch(1784143810);
    ASSERT_EQ(RSRC_OpenResourceFile(ORVALIS_SOURCE_DIR "/resources/scripts/co11.txt"), 1);
    ASSERT_EQ(RSRC_OpenResourceFile(ORVALIS_SOURCE_DIR "/resources/scripts/co11.rsc"), 1);
    TimeZoneOn();
    MENU_SetBar(3);
    MENU_DrawBar();
    // This one-cell window in the corner exists to receive background events for Stepper. It is
    // not selected on creation, so it does not take the front.
    ASSERT_NE(DLG_New(WA_TITLE, "", WA_RECT_CELLS, 78, 22, 79, 23, WA_SELECT_ON_CREATE, 0,
                      WA_BACKGROUND_EVENTS, 1, WA_EVENT_PROC, Stepper, 0),
              nullptr);
  }
  void TearDown() override {
    // A step still queued means the dialog closed too early and that the checks in it were not
    // made.
    EXPECT_TRUE(steps.empty()) << "steps left unused";
    WXT_Reset();
    RSRC_ResetForTests();
    if (had_tz_) ::setenv("TZ", old_tz_.c_str(), 1);
    else ::unsetenv("TZ");
    tzset();
  }

  // Idle ticks are allowed with each step because the modal loop has no input queued while it
  // waits for the background event that runs the step.
  static void When(std::function<void(WindowPtr)> step) {
    steps.push_back(std::move(step));
    WXT_AllowIdleTicks(600);
  }
  // Opens the lookup from the menu, runs the steps, then closes it.
  static void Run() {
    // The close goes to the end of the queue, so a test must queue its own steps before it calls
    // Run().
    When([](WindowPtr w) { WXT_ClickItem(w, TZ_CLOSE); });
    ASSERT_TRUE(WXT_MenuChoose("Calendar", "Time Zones..."));
    WXT_RunUntilIdle();
    EXPECT_EQ(WXT_ModalWindow(), nullptr);
  }
  // Empties an edit field and types `text` into it.
  static void Type(WindowPtr w, int item, const char* text) {
    WXT_ClickItem(w, item);
    WXT_Key(1, 0, MOD_CTRL);  // select all
    // Backspace deletes the selection, so the old name is gone before the new one is typed.
    WXT_Key(KEY_BACKSPACE, SCAN_BACKSPACE);
    WXT_Text(text);
  }
  // Clicks list row `row` (from 1, among those shown).
  static void ClickRow(WindowPtr w, int row) {
    // Rows are one cell high: row 3 is clicked at the list's top plus 2. The list must not be
    // scrolled if row 1 is to be its first entry.
    WX_Rect r = WXT_ItemRect(w, TZ_LIST);
    WXT_Click(r.left + 2, r.top + row - 1);
  }

  bool had_tz_ = false;
  std::string old_tz_;
};

TEST_F(TimeZoneDialog, OpensWithNewYorkOnBothSidesAndTheListInAlphabeticalOrder) {
  // The steps fill these by reference. They outlive the steps because Run() returns after the
  // dialog has closed.
  std::string home, target, first, last, selected;
  int rows = 0;
  When([&](WindowPtr w) {
    home = Text(w, TZ_HOME);
    target = Text(w, TZ_TARGET);
    rows = SLCT_Count(w, TZ_LIST);
    first = SLCT_GetRow(w, TZ_LIST, 1);
    last = SLCT_GetRow(w, TZ_LIST, rows);
    selected = SLCT_GetSelected(w, TZ_LIST);
  });
  Run();
  EXPECT_EQ(home, "New York");
  EXPECT_EQ(target, "New York");
  EXPECT_EQ(rows, TZ_STATES);
  EXPECT_EQ(first, "Alabama");
  EXPECT_EQ(last, "Wyoming");
  EXPECT_EQ(selected, "Alabama");
}

TEST_F(TimeZoneDialog, TypedNamesGiveTheTimeThereWhateverTheirCase) {
  std::string line1, line2, screen;
  When([](WindowPtr w) {
    Type(w, TZ_TARGET, "  california ");
    WXT_ClickItem(w, TZ_COMPUTE);
  });
  When([&](WindowPtr w) {
    line1 = Text(w, TZ_LINE1);
    line2 = Text(w, TZ_LINE2);
    screen = WXT_WindowText(w);
    Type(w, TZ_HOME, "HAWAII");
    Type(w, TZ_TARGET, "Newfoundland");
    WXT_ClickItem(w, TZ_COMPUTE);
  });
  When([&](WindowPtr w) {
    EXPECT_EQ(Text(w, TZ_LINE1), "The time in Newfoundland");
    // The real time there, whatever home is: 19:30:10 UTC is 17:00:10 in
    // St. John's (NDT).
    EXPECT_EQ(Text(w, TZ_LINE2), "is 05:00:10");
  });
  Run();
  EXPECT_EQ(line1, "The time in California");
  EXPECT_EQ(line2, "is 12:30:10");
  EXPECT_NE(screen.find("The time in California"), std::string::npos) << screen;
  EXPECT_NE(screen.find("is 12:30:10"), std::string::npos) << screen;
}

// The machine's own zone decides the home state the lookup starts with
// (New York where the table has no state of that zone), never the answer:
// at 19:30:10 UTC it is 12:30:10 in California on any machine.
TEST_F(TimeZoneDialog, TheMachinesZoneGivesTheHomeStateNotTheAnswer) {
  const struct {
    const char* machine;
    const char* home;
  } cases[] = {{"UTC", "New York"}, {"America/Chicago", "Illinois"},
               {"Asia/Tokyo", "New York"}, {"America/Los_Angeles", "California"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    ::setenv("TZ", c.machine, 1);
    tzset();
    std::string home, line2;
    When([&](WindowPtr w) {
      home = Text(w, TZ_HOME);
      Type(w, TZ_TARGET, "California");
      WXT_ClickItem(w, TZ_COMPUTE);
    });
    When([&](WindowPtr w) { line2 = Text(w, TZ_LINE2); });
    Run();
    EXPECT_EQ(home, c.home);
    EXPECT_EQ(line2, "is 12:30:10");
  }
}

TEST_F(TimeZoneDialog, AnUnknownNameOnEitherSideClearsTheOldAnswer) {
  for (int side : {TZ_TARGET, TZ_HOME}) {
    SCOPED_TRACE(side);
    // The "-" start values show that the reading step ran; otherwise an empty second line could
    // pass by default.
    std::string line1 = "-", line2 = "-";
    When([](WindowPtr w) { WXT_ClickItem(w, TZ_COMPUTE); });  // New York: an answer
    When([side](WindowPtr w) {
      EXPECT_EQ(Text(w, TZ_LINE2), "is 03:30:10");
      Type(w, side, "Atlantis");
      WXT_ClickItem(w, TZ_COMPUTE);
    });
    When([&](WindowPtr w) {
      line1 = Text(w, TZ_LINE1);
      line2 = Text(w, TZ_LINE2);
    });
    Run();
    EXPECT_EQ(line1, "State does not exist in array!");
    EXPECT_EQ(line2, "");
  }
}

TEST_F(TimeZoneDialog, EveryListPickTakesItsRowTheFirstAndTheSameTwice) {
  std::string after_first, after_retype, after_again, after_other;
  When([](WindowPtr w) { ClickRow(w, 1); });  // Alabama, selected from the start
  When([&](WindowPtr w) {
    after_first = Text(w, TZ_TARGET);
    // Typing over the target leaves row 1 selected in the list, so the next click changes no
    // selection and must still fill in the name.
    Type(w, TZ_TARGET, "Texas");
    ClickRow(w, 1);  // Alabama again
  });
  When([&](WindowPtr w) {
    after_again = Text(w, TZ_TARGET);
    ClickRow(w, 3);  // Alberta
  });
  When([&](WindowPtr w) {
    after_other = Text(w, TZ_TARGET);
    WXT_ClickItem(w, TZ_COMPUTE);
  });
  When([](WindowPtr w) {
    EXPECT_EQ(Text(w, TZ_LINE1), "The time in Alberta");
    // Alberta is two hours behind New York: 13:30:10, shown on the 12-hour dial as 01:30:10.
    EXPECT_EQ(Text(w, TZ_LINE2), "is 01:30:10");
  });
  Run();
  EXPECT_EQ(after_first, "Alabama");
  EXPECT_EQ(after_again, "Alabama");
  EXPECT_EQ(after_other, "Alberta");
}

TEST_F(TimeZoneDialog, ANameIsHeldToTwentyFiveCharacters) {
  std::string held;
  int beeps = 0;
  When([&](WindowPtr w) {
    beeps = WXT_BeepCount();
    // These are 30 characters; the first 25 end at "y", and the last five are refused.
    Type(w, TZ_HOME, "abcdefghijklmnopqrstuvwxyz0123");
  });
  When([&](WindowPtr w) {
    held = Text(w, TZ_HOME);
    beeps = WXT_BeepCount() - beeps;
  });
  Run();
  EXPECT_EQ(held, "abcdefghijklmnopqrstuvwxy");
  EXPECT_GE(beeps, 1);
}

TEST_F(TimeZoneDialog, EscapeClosesAndAMissingDialogDoesNothing) {
  When([](WindowPtr) { WXT_Key(KEY_ESCAPE, SCAN_ESC); });
  // Run() is not used here, because it would queue a click on the close button and Escape has to
  // do the closing.
  ASSERT_TRUE(WXT_MenuCommand("TimeZoneOn"));
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);

  // Dropping the resources takes dialog 5000 away while the program is otherwise still set up.
  RSRC_ResetForTests();
  TimeZone();  // no dialog 5000: returns at once
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  // An empty transcript means that no message box was shown for the missing dialog.
  EXPECT_TRUE(WXT_Transcript().empty());
}

}  // namespace
