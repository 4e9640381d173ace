// The schedule search window: opening, the four browse orders, the search
// action of Edit and Delete, hiding and closing.
#include "tests/schedule/fixture.h"

#include "data/record_layer.h"
#include "data/records.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

// What the search window shows: "mm-dd-yy|ampm|hhmm|kind|name".
std::string Shows() {
  WindowPtr w = dpschesear;
  // Stays 0 when none of the six kind buttons is on, so a cleared window ends in "|0|"; were
  // several on, the highest would be reported.
  int kind = 0;
  for (int k = 0; k < 6; ++k)
    if (DLG_GetIItem(w, SS_KIND1 + k, IA_VALUE)) kind = k + 1;
  // The texts go in as they stand, so empty fields leave their separators: with only the month 11
  // typed the result is "11--|||0|".
  return Text(w, SS_MONTH) + "-" + Text(w, SS_DAY) + "-" + Text(w, SS_YEAR) + "|" +
         Text(w, SS_AMPM) + "|" + Text(w, SS_HOUR) + Text(w, SS_MINUTE) + "|" +
         std::to_string(kind) + "|" + Text(w, SS_NAME);
}

// Four entries stored out of order, so that the sorting of each index shows. By date key they run
// 02-10-92, 03-01-93, 03-02-92, 04-01-92, because the key compares month and day before the year.
// By name they run Brown, Jones, Smith, smith.
class ScheduleSearch : public ScheduleTest {
 protected:
  void SetUp() override {
    ScheduleTest::SetUp();
    Store({"03-02-92", "am", "0900", "Call", "Smith"});
    Store({"03-01-93", "pm", "0100", "Meeting", "Jones"});
    // The sixth value "2" marks the entry as done, which keeps it out of the open set. Its small
    // initial puts it behind Smith in name order.
    Store({"04-01-92", "am", "1000", "to-do", "smith", "2"});
    Store({"02-10-92", "am", "0800", "Other", "Brown"});
    OpenSchedule();
  }
  // Messages raised by the steps pile up until the next Shown(), which hands over only those since
  // the last reading. A test can therefore take several steps and check all their messages at
  // once.
  void Step(int button, int times = 1) {
    for (int i = 0; i < times; ++i) Press(dpschesear, button);
  }
};

// Typing the month only chooses where browsing begins. The first Next finds the set of "03", and
// later steps walk the whole index from there in either direction.
TEST_F(ScheduleSearch, ByMonthStartsAtTheMonthAndGoesOnThroughTheKeyOrder) {
  Press(dpschesear, SS_BY_MONTH);
  Type(dpschesear, SS_MONTH, "03");
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "03-01-93|pm|0100|5|Jones") << "03-01-93 sorts before 03-02-92";
  EXPECT_EQ(modeme, 5) << "the shown entry's kind becomes current";
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "03-02-92|am|0900|1|Smith");
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "04-01-92|am|1000|3|smith") << "on past the month";
  Step(SS_NEXT);
  EXPECT_EQ(Shown(), Strings{"Last Record Read"});
  EXPECT_EQ(Shows(), "04-01-92|am|1000|3|smith") << "the fields keep what they showed";
  // The refused Next did not move the position, so three steps back from 04-01-92 pass 03-02-92
  // and 03-01-93 and end on 02-10-92.
  Step(SS_PREVIOUS, 3);
  EXPECT_EQ(Shows(), "02-10-92|am|0800|6|Brown");
  Step(SS_PREVIOUS);
  EXPECT_EQ(Shown(), Strings{"First Record Read"});
}

// Month and day count as entered only with both digits: "3" and "1" are refused just as an empty
// field is. A filled month and day do not stand in for the name when browsing by name. Each case
// expects exactly one message.
TEST_F(ScheduleSearch, EachOrderAsksForWhatItNeeds) {
  struct Case {
    int order;
    std::string month, day, name, message;
  } cases[] = {
      {SS_BY_MONTH, "3", "", "", "Please Enter Month ..."},
      {SS_BY_DATE, "", "01", "", "Please Enter Month ..."},
      {SS_BY_DATE, "03", "1", "", "Please Enter Date ..."},
      {SS_BY_NAME, "03", "01", "", "Please Enter Name ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " " + c.month + "/" + c.day);
    Press(dpschesear, c.order);
    SearchFields(c.month, c.day, "", "", "", "", c.name);
    Step(SS_NEXT);
    EXPECT_EQ(Shown(), Strings{c.message});
  }
}

TEST_F(ScheduleSearch, ByDateAndByNameStartInTheirSet) {
  Press(dpschesear, SS_BY_DATE);
  SearchFields("04", "01", "", "", "", "", "");
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "04-01-92|am|1000|3|smith");
  // By name: the set of the capital initial; the comparison is by code.
  Press(dpschesear, SS_BY_NAME);
  // No entry is called Sam; the S alone selects the set, and its first entry is Smith. The next
  // step reaches smith because 'S' (83) sorts before 's' (115).
  Type(dpschesear, SS_NAME, "Sam");
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "03-02-92|am|0900|1|Smith");
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "04-01-92|am|1000|3|smith") << "then on in name order";
  EXPECT_EQ(Shown(), Strings{});
}

// Cancel leaves the typed month in place and browsing not started, so the same question comes
// again at the next step. OK starts at the first entry of the index, and from then on Next moves
// ahead without searching for month 11 again.
TEST_F(ScheduleSearch, NothingInTheSetAsksToListFromTheFirstEntry) {
  Press(dpschesear, SS_BY_MONTH);
  Type(dpschesear, SS_MONTH, "11");
  // The answer is set before the step, since the question is raised and answered while the button
  // press is still running.
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  Step(SS_NEXT);
  EXPECT_EQ(Shown(), Strings{"Schedule not found... List Schedule ?"});
  EXPECT_EQ(Shows(), "11--|||0|");
  WXT_AutoAnswer(WXT_ANSWER_OK);
  Step(SS_NEXT);
  EXPECT_EQ(Shown(), Strings{"Schedule not found... List Schedule ?"});
  EXPECT_EQ(Shows(), "02-10-92|am|0800|6|Brown");
  Step(SS_NEXT);
  EXPECT_EQ(Shows(), "03-01-93|pm|0100|5|Jones") << "started: no question again";
}

TEST_F(ScheduleSearch, OpenEntriesStayWithinTheOpenSet) {
  Press(dpschesear, SS_OPEN);
  EXPECT_EQ(printme, 3000);
  Strings seen;
  // Three of the four entries are open, so the loop uses up the set and the step after it must
  // report the end instead of going on to 04-01-92.
  for (int i = 0; i < 3; ++i) {
    Step(SS_NEXT);
    seen.push_back(Shows());
  }
  // dana1_idx: done, then month-day: 02-10, 03-01, 03-02; the done 04-01 never.
  EXPECT_EQ(seen, (Strings{"02-10-92|am|0800|6|Brown", "03-01-93|pm|0100|5|Jones",
                           "03-02-92|am|0900|1|Smith"}));
  Step(SS_NEXT);
  EXPECT_EQ(Shown(), Strings{"Last Record Read"});
  // A set search of another window (a month's entries) ends the open set.
  Press(dpschesear, SS_OPEN);
  Step(SS_NEXT);
  // Called directly, this stands in for another window's search; 0 means that it found entries.
  // Afterwards both directions report an end, so the browse neither resumes the open entries nor
  // strays into those of March.
  ASSERT_EQ(DT_FSSET(DB_DATE1_IDX, "03", 2), 0);
  Step(SS_NEXT);
  Step(SS_PREVIOUS);
  EXPECT_EQ(Shown(), (Strings{"Last Record Read", "First Record Read"}));
  // Another order leaves the open set and printme.
  Press(dpschesear, SS_BY_MONTH);
  EXPECT_EQ(printme, 0);
  EXPECT_EQ(Value(dpschesear, SS_OPEN), 0);
  EXPECT_EQ(Value(dpschesear, SS_BY_MONTH), 1);
}

class ScheduleEmpty : public ScheduleTest {};

// Two different messages are kept apart: no entries at all, and entries of which none is open. The
// entry is stored while the window is already on, so each press has to look at the data anew.
TEST_F(ScheduleEmpty, BrowsingAnEmptyScheduleAndNoOpenEntries) {
  OpenSchedule();
  Press(dpschesear, SS_OPEN);
  Press(dpschesear, SS_NEXT);
  EXPECT_EQ(Shown(), Strings{"No Data Yet..."});
  Store({"03-02-92", "am", "0900", "Call", "Smith", "2"});
  Press(dpschesear, SS_NEXT);
  EXPECT_EQ(Shown(), Strings{"No Open Schedule"});
}

// Only an exact match of the stored entry opens the form. An illegal date or time gives its own
// message first, and the search still runs and adds "Schedule Not Found", so those cases expect
// two messages in that order.
TEST_F(ScheduleSearch, EditNeedsTheExactKeyOfAStoredEntry) {
  struct Case {
    std::string mm, dd, yy, hh, mi, ap;
    Strings shown;
  } cases[] = {
      {"03", "02", "92", "09", "00", "PM", {"Schedule Not Found"}},  // "pm" is stored
      {"02", "30", "92", "09", "00", "am", {"\nDate not legal", "Schedule Not Found"}},
      {"03", "02", "92", "13", "01", "am", {"Time not legal !!!", "Schedule Not Found"}},
      {"03", "0a", "92", "09", "00", "am", {"\nDate not legal", "Schedule Not Found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mm + c.dd + c.yy + " " + c.hh + c.mi + c.ap);
    SearchFields(c.mm, c.dd, c.yy, c.hh, c.mi, c.ap, "Smith");
    // The kind and the name match the stored Smith entry in every case, which leaves the date,
    // time or am/pm under test as the only cause of the refusal.
    Press(dpschesear, SS_KIND1);  // Call
    Press(dpschesear, SS_EDIT);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(dpscheadd, nullptr);
  }
  // Filled by a browse step, Edit opens the form on that entry.
  Press(dpschesear, SS_BY_NAME);
  Type(dpschesear, SS_NAME, "S");
  Press(dpschesear, SS_NEXT);
  Press(dpschesear, SS_EDIT);
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpscheadd, nullptr);
  EXPECT_EQ(scheform, 1);
  EXPECT_EQ(Text(dpscheadd, SF_NAME), "Smith");
  EXPECT_EQ(Value(dpscheadd, SF_KIND1), 1) << "the entry's own kind, not the Other of modeme 6";
}

TEST_F(ScheduleSearch, CloseHidesAndTheCommandShowsItAgainEmpty) {
  Press(dpschesear, SS_BY_NAME);
  SearchFields("03", "02", "92", "09", "00", "am", "Smith");
  Press(dpschesear, SS_KIND1 + 2);
  // Kept to show that the next command brings back this same window instead of making a second
  // one.
  WindowPtr first = dpschesear;
  Press(dpschesear, SS_CLOSE);
  EXPECT_EQ(WND_GetI(first, WA_VISIBLE), 0);
  EXPECT_EQ(scheaddon, 0);
  // This flag reads 1 here although the window has just been hidden, so it must not be taken as a
  // sign that the window is on the screen. That scheaddon is 0 is what lets the next command show
  // it.
  EXPECT_EQ(schesearvisible, 1);
  OpenSchedule();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(dpschesear, first);
  EXPECT_EQ(WND_Front(), first);
  EXPECT_EQ(Shows(), "--|||0|");
  // The order buttons are cleared although scanme keeps the order, so the buttons alone do not
  // tell which order Next will follow.
  for (int item : {SS_BY_MONTH, SS_BY_DATE, SS_BY_NAME, SS_OPEN}) EXPECT_EQ(Value(first, item), 0);
  EXPECT_EQ(scanme, 3) << "the order chosen before is still in force";
  OpenSchedule();
  EXPECT_EQ(Shown(), Strings{"Schedule Already On!!!"});
}

TEST_F(ScheduleSearch, AFourthSearchWindowIsRefusedEvenWhenHidden) {
  Press(dpschesear, SS_CLOSE);
  // The three flags stand for three other search windows being on. Showing the hidden window again
  // would make a fourth, so it is refused like a new one.
  addraddon = clieaddon = commaddon = 1;
  OpenSchedule();
  EXPECT_EQ(Shown(), Strings{"Too Many Windows Open!!!"});
  EXPECT_EQ(WND_GetI(dpschesear, WA_VISIBLE), 0);
}

// A frame close of the search window while the form is on forgets the
// search window (not the form): the next command makes a new one, and the
// form's hide step selects no destroyed window.
TEST_F(ScheduleSearch, SearchWindowClosedThroughItsFrameWhileTheFormIsOn) {
  Press(dpschesear, SS_ADD);
  ASSERT_EQ(scheform, 1);
  // Held for comparison only: after the dispose below it points to a destroyed window and must not
  // be passed to a toolkit call.
  WindowPtr old_search = dpschesear;
  ASSERT_EQ(WND_Dispose(dpschesear), 1);
  EXPECT_EQ(scheform, 1) << "the form is still on";
  EXPECT_EQ(scheaddon, 0);
  Press(dpscheadd, SF_CANCEL);
  EXPECT_EQ(WND_GetI(dpscheadd, WA_VISIBLE), 0);
  EXPECT_NE(WND_Front(), old_search);
  OpenSchedule();
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpschesear, nullptr);
  EXPECT_EQ(WND_Exists(dpschesear), 1);
  EXPECT_EQ(WND_Front(), dpschesear);
}

class ScheduleWithoutSearch : public ScheduleTest {
 public:
  // Set in the constructor because googletest builds the fixture before it calls SetUp, so the
  // dialog is missing from the start.
  ScheduleWithoutSearch() { missing_dialog_ = 2200; }
};

TEST_F(ScheduleWithoutSearch, MissingDialogIsReportedAndLeavesTheWindowClosed) {
  OpenSchedule();
  EXPECT_EQ(Shown(), Strings{"Error 2200 ... Cannot find addrsear.rsc file or file is corrupted"});
  EXPECT_EQ(scheaddon, 0);
  // The second try must give the same error and not "Schedule Already On!!!", which would mean
  // that the failed opening had left the window marked as on.
  OpenSchedule();
  EXPECT_EQ(Shown(), Strings{"Error 2200 ... Cannot find addrsear.rsc file or file is corrupted"});
}

}  // namespace
