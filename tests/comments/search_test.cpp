// The comments search window: opening, hiding and the window rules, the
// exact lookup behind Edit and Delete with its date and time checks, and
// browsing in both orders through the shared `scanme`.
#include <algorithm>

#include "comments/comments.h"
#include "data/changes.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "tests/comments/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

// commaddon is 1 while the window is on, commsearvisible is 1 while it exists but is hidden.
// Choosing the command again has to do nothing but alert when the window is on, and has to empty
// the fields when it was hidden. The browse order lives in `scanme` and not in the window, so it
// outlasts the hiding.
TEST_F(CommentsTest, HideKeepsTheWindowAndTheCommandShowsItAgainEmpty) {
  OpenComments();
  ASSERT_NE(dpcommsear, nullptr);
  EXPECT_EQ(commaddon, 1);
  EXPECT_EQ(WXT_Title(WND_Front()), " Comments ");
  WindowPtr first = dpcommsear;
  TypeKey("01", "05", "94", "09", "30", "am", "Smith");
  Press(dpcommsear, CS_NAME_ORDER);

  OpenComments();
  EXPECT_EQ(Shown(), Strings{"Comments Already On!!!"});
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Smith") << "already on changes nothing";

  Press(dpcommsear, CS_HIDE);
  EXPECT_EQ(commaddon, 0);
  EXPECT_EQ(commsearvisible, 1);
  EXPECT_EQ(WXT_WindowText(dpcommsear), "");
  OpenComments();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(dpcommsear, first) << "shown again, not created again";
  EXPECT_EQ(commaddon, 1);
  EXPECT_EQ(commsearvisible, 0);
  EXPECT_EQ(WND_Front(), dpcommsear);
  EXPECT_EQ(ShownKey(), "--   ") << "fields cleared";
  EXPECT_EQ(scanme, 1) << "the browse order survives";
  EXPECT_EQ(DLG_GetIItem(dpcommsear, CS_NAME_ORDER, IA_VALUE), 1);
}

TEST_F(CommentsTest, FourthSearchWindowIsRefusedAlsoWhenHidden) {
  OpenComments();
  Press(dpcommsear, CS_HIDE);
  // Three windows are made to look open by their flags alone. The limit counts windows that are
  // on, so a hidden comments window is refused as the fourth. It stays hidden and can be shown
  // once a flag drops to 0.
  addraddon = scheaddon = clieaddon = 1;
  OpenComments();
  EXPECT_EQ(Shown(), Strings{"Too Many Windows Open!!!"});
  EXPECT_EQ(commsearvisible, 1);
  scheaddon = 0;  // the schedule window hidden
  OpenComments();
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(commaddon, 1);
}

TEST_F(CommentsTest, FrameCloseForgetsTheWindow) {
  OpenComments();
  // Stands for a close through the frame. Once the events have run, both the pointer and commaddon
  // must be reset, or the command would take the window for one still open.
  WND_Dispose(dpcommsear);
  WXT_RunUntilIdle();
  EXPECT_EQ(dpcommsear, nullptr);
  EXPECT_EQ(commaddon, 0);
  OpenComments();
  EXPECT_EQ(Shown(), Strings{}) << "no \"Already On\" without a window";
  ASSERT_NE(dpcommsear, nullptr);
  EXPECT_TRUE(WND_Exists(dpcommsear));
}

class CommentsWithoutSearch : public CommentsTest {
 public:
  // Set before SetUp runs, as the fixture's constructor comes first.
  CommentsWithoutSearch() { missing_dialog_ = 2300; }
};

TEST_F(CommentsWithoutSearch, MissingDialogIsReportedAndLeavesTheWindowClosed) {
  OpenComments();
  EXPECT_EQ(Shown(), Strings{"Error 2300 ... Cannot find commsear.rsc file or file is corrupted"});
  EXPECT_EQ(commaddon, 0);
  // The same error again shows that commaddon stayed 0 after the failure; a 1 would bring
  // "Comments Already On!!!".
  OpenComments();
  EXPECT_EQ(Shown(), Strings{"Error 2300 ... Cannot find commsear.rsc file or file is corrupted"});
}

TEST_F(CommentsTest, FieldsAreHeldToTheirLengthsWithABeep) {
  OpenComments();
  const int beeps = WXT_BeepCount();
  Type(dpcommsear, CS_MONTH, "123");
  EXPECT_EQ(Text(dpcommsear, CS_MONTH), "12");
  Type(dpcommsear, CS_NAME, std::string(36, 'n'));
  EXPECT_EQ(Text(dpcommsear, CS_NAME), std::string(35, 'n'));
  // One beep for each refused character: the third digit of the month and the 36th "n" of the
  // name.
  EXPECT_EQ(WXT_BeepCount(), beeps + 2);
}

// The three dialogs fit an 80 x 24 screen below the menu bar, and Tab
// visits their fields in reading order.
TEST_F(CommentsTest, DialogsFitTheScreenAndTabFollowsTheLayout) {
  // The search window, the list and the form, in this order.
  for (int number : {2300, 2310, 2320}) {
    WindowPtr w = DLOG_New(number);
    ASSERT_NE(w, nullptr) << number;
    WXT_RunUntilIdle();
    const WX_Rect frame = WXT_WindowRect(w);
    EXPECT_GE(frame.top, 1) << number;
    EXPECT_LE(frame.bottom, 24) << number;
    EXPECT_GE(frame.left, 0) << number;
    EXPECT_LE(frame.right, 80) << number;

    std::vector<int> visited;
    WND_SetI(w, WA_CURRENT_ITEM, 2);
    // Tab is followed until it returns to the first item. The limit of 40 ends the loop if it
    // never does, and the comparison below then fails on the repeated items.
    for (int i = 0; i < 40; ++i) {
      const int item = WND_GetI(w, WA_CURRENT_ITEM);
      if (!visited.empty() && item == visited.front()) break;
      visited.push_back(item);
      WXT_KeyNamed("Tab");
      WXT_RunUntilIdle();
    }
    auto reading = visited;
    // Sorts by row, then by column within a row. The sort is stable, so items at the same place
    // keep the order in which Tab reached them.
    std::stable_sort(reading.begin(), reading.end(), [&](int a, int b) {
      const WX_Rect ra = WXT_ItemRect(w, a), rb = WXT_ItemRect(w, b);
      return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    // Buttons of the top row come first in both orders; the rest follows
    // the rows from the top.
    EXPECT_EQ(visited, reading) << number;
    // Keeps the comparison from passing on a Tab that is stuck on one item, since a single visit
    // is always in order. The list has just its lines, OK and Cancel.
    EXPECT_GE(visited.size(), number == 2310 ? 3u : 9u) << number;
    DLG_Dispose(w);
  }
}

// ---- Edit and Delete: the exact lookup ------------------------------------

struct LookupCase {
  const char* what;
  const char* month;
  const char* day;
  const char* year;
  const char* hour;
  const char* minute;
  const char* ampm;
  const char* name;
  Strings shown;  // alerts, in order; empty: the form opened on the comment
};
// Makes GoogleTest name the case in a failure instead of printing the struct's bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.what; }
class CommentsLookup : public CommentsTest, public ::testing::WithParamInterface<LookupCase> {};

// Edit must match the whole key: date, time, am/pm and name. The stored comments include keys at
// the edge of the checks, such as day 00, the time 1175 and no time at all. An empty `shown` means
// the form opened, with choiceme at 2 for Edit; any alert means it stayed closed.
TEST_P(CommentsLookup, EditNeedsTheWholeKeyOfAStoredComment) {
  const LookupCase& c = GetParam();
  for (const Comm& s : {Comm{"Smith", "01-05-94", "am", "0930", "Call", "About the lease"},
                        Comm{" Jones", "02-29-92", "pm", "1300", "Visit", "Brought plans"},
                        Comm{"Baker", "03-00-00", "pm", "1175", "Lunch", "Paid"},
                        Comm{"Lee", "02-29-00", "am", "0000", "Note", "x"},
                        // Stored without a time, as the form stores it after
                        // "Time not legal !!!".
                        Comm{"Ng", "04-01-94", "am", "", "Call", "x"}})
    AddComment(s);
  OpenComments();
  TypeKey(c.month, c.day, c.year, c.hour, c.minute, c.ampm, c.name);
  Press(dpcommsear, CS_EDIT);
  EXPECT_EQ(Shown(), c.shown) << c.what;
  if (c.shown.empty()) {
    ASSERT_EQ(commform, 1) << c.what;
    EXPECT_EQ(Text(dpcommadd, CF_NAME), c.name);
    EXPECT_EQ(choiceme, 2);
  } else {
    EXPECT_EQ(commform, 0) << c.what;
  }
}

const Strings kNotFound{"\nComment not found !!!"};
// A failed check does not end the lookup: its message comes first and "not found" follows. 11:75
// is 11 * 60 + 75 = 735 minutes and passes the limit of 780, 13:01 is 781 and fails. Unlike the
// entry form, the lookup doesn't fold "AM" to "am", and it says nothing of a one-character hour.
// Two blanks each for hour and minute must match a time stored empty, or a picked line without a
// time could not be edited.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommentsLookup,
    ::testing::Values(
        LookupCase{"exact", "01", "05", "94", "09", "30", "am", "Smith", {}},
        LookupCase{"leading blank kept", "02", "29", "92", "13", "00", "pm", " Jones", {}},
        LookupCase{"11:75 is 735 minutes", "03", "00", "00", "11", "75", "pm", "Baker", {}},
        LookupCase{"02-29-00 is legal", "02", "29", "00", "00", "00", "am", "Lee", {}},
        LookupCase{"name without its blank", "02", "29", "92", "13", "00", "pm", "Jones", kNotFound},
        LookupCase{"other case", "01", "05", "94", "09", "30", "am", "smith", kNotFound},
        LookupCase{"AM is not am", "01", "05", "94", "09", "30", "AM", "Smith", kNotFound},
        LookupCase{"another minute", "01", "05", "94", "09", "31", "am", "Smith", kNotFound},
        LookupCase{"13:01", "02", "29", "92", "13", "01", "pm", " Jones",
                   {"Time not legal !!!", "\nComment not found !!!"}},
        LookupCase{"month 13", "13", "05", "94", "09", "30", "am", "Smith",
                   {"\nDate not legal", "\nComment not found !!!"}},
        LookupCase{"02-29-93", "02", "29", "93", "09", "30", "am", "Smith",
                   {"\nDate not legal", "\nComment not found !!!"}},
        LookupCase{"one-character hour: no message", "01", "05", "94", "9", "30", "am", "Smith",
                   kNotFound},
        // The blank time that a picked list line puts into the fields.
        LookupCase{"blank time of a comment stored without one", "04", "01", "94", "  ", "  ", "am",
                   "Ng", {}}));

// Goes through the same lookup as Edit; the caption shows which action the form took on, and the
// detail that it was filled from the record.
TEST_F(CommentsTest, DeleteOpensTheFormForDelete) {
  AddComment({"Smith", "01-05-94", "am", "0930", "Call", "About the lease"});
  OpenComments();
  TypeKey("01", "05", "94", "09", "30", "am", "Smith");
  Press(dpcommsear, CS_DELETE);
  ASSERT_EQ(commform, 1);
  EXPECT_EQ(Caption(dpcommadd, CF_ACTION), "\nDelete");
  EXPECT_EQ(Text(dpcommadd, CF_DETAIL), "About the lease");
}

// ---- Browsing --------------------------------------------------------------

struct BrowseCase {
  const char* what;
  int order_item;
  int button;
  Strings names;  // the name shown after each press
};
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.what; }
class CommentsBrowse : public CommentsTest, public ::testing::WithParamInterface<BrowseCase> {};

// The window shows no comment at the start, so the first press in either direction lands on the
// first one. The names are gathered after each press and compared as a whole, so one wrong step
// shows the entire path.
TEST_P(CommentsBrowse, StepsInTheChosenOrderAndWraps) {
  const BrowseCase& c = GetParam();
  AddComment({"Baker", "12-31-93", "am", "0800", "d", "d"});
  AddComment({"Adams", "01-05-94", "pm", "0100", "d", "d"});
  AddComment({"Clark", "01-05-94", "am", "1000", "d", "d"});
  OpenComments();
  Press(dpcommsear, c.order_item);
  Strings seen;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    Press(dpcommsear, c.button);
    seen.push_back(Text(dpcommsear, CS_NAME));
  }
  EXPECT_EQ(seen, c.names) << c.what;
  EXPECT_EQ(Shown(), Strings{});
}

// Next goes from the last comment to the first, but Previous does not wrap and stays at the first.
// In date order Clark (am 1000) precedes Adams (pm 0100) on the same day, because am/pm is
// compared before the time.
INSTANTIATE_TEST_SUITE_P(
    Orders, CommentsBrowse,
    ::testing::Values(
        BrowseCase{"name order, Next wraps", CS_NAME_ORDER, CS_NEXT,
                   {"Adams", "Baker", "Clark", "Adams"}},
        BrowseCase{"name order, Previous stays at the first", CS_NAME_ORDER, CS_PREVIOUS,
                   {"Adams", "Adams"}},
        // "mm-dd-yy" text order: 01-05-94 before 12-31-93; am before pm.
        BrowseCase{"date order, Next wraps", CS_DATE_ORDER, CS_NEXT,
                   {"Clark", "Adams", "Baker", "Clark"}},
        BrowseCase{"date order, Previous stays at the first", CS_DATE_ORDER, CS_PREVIOUS,
                   {"Clark", "Clark"}}));

TEST_F(CommentsTest, BrowseShowsTheWholeKeyAndBackStepsFromTheCurrentComment) {
  AddComment({"Baker", "12-31-93", "am", "0800", "d", "d"});
  AddComment({"Adams", "01-05-94", "pm", "0100", "d", "d"});
  OpenComments();
  Press(dpcommsear, CS_NAME_ORDER);
  Press(dpcommsear, CS_NEXT);
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(ShownKey(), "12-31-93 am 0800 Baker");
  Press(dpcommsear, CS_PREVIOUS);
  EXPECT_EQ(ShownKey(), "01-05-94 pm 0100 Adams");
  // Browsing must fill every field in the form the lookup expects, am/pm and time included, or
  // this Edit would not find the comment.
  Press(dpcommsear, CS_EDIT);
  EXPECT_EQ(Shown(), Strings{}) << "a browsed comment is found exactly";
  EXPECT_EQ(commform, 1);
}

TEST_F(CommentsTest, AWindowShowingNoCommentStartsAtTheFirst) {
  AddComment({"Adams", "01-05-94", "pm", "0100", "d", "d"});
  AddComment({"Baker", "12-31-93", "am", "0800", "d", "d"});
  AddComment({"Clark", "02-01-94", "am", "1000", "d", "d"});
  OpenComments();
  Press(dpcommsear, CS_NAME_ORDER);
  Press(dpcommsear, CS_NEXT);
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Baker");
  // Name order looks at the month field: emptied, the next step starts over.
  Type(dpcommsear, CS_MONTH, "");
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Adams");
  // Date order looks at the name field.
  Press(dpcommsear, CS_DATE_ORDER);
  // Adams is current and Clark (02-01) would follow by date. Adams showing again proves that the
  // emptied name restarted the walk.
  Type(dpcommsear, CS_NAME, "");
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Adams") << "first in date order";
}

TEST_F(CommentsTest, BrowsingNothingOrWithoutAnOrder) {
  OpenComments();
  // No order has been pressed yet, so Next has nothing to go by. With an order chosen, an empty
  // file gives the same message in both directions and leaves the fields empty.
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Shown(), Strings{}) << "no order chosen: nothing happens";
  Press(dpcommsear, CS_DATE_ORDER);
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Shown(), Strings{"First Record Read"});
  Press(dpcommsear, CS_PREVIOUS);
  EXPECT_EQ(Shown(), Strings{"First Record Read"});
  EXPECT_EQ(ShownKey(), "--   ");
}

// The schedule window keeps its browse choice in the same variable: what it
// chose last is the order the comments window browses in (its by-month and
// by-date orders are the comments' name and date orders), and the radio
// buttons say so after the next action.
TEST_F(CommentsTest, TheBrowseOrderIsSharedWithTheScheduleWindow) {
  AddComment({"Baker", "12-31-93", "am", "0800", "d", "d"});
  AddComment({"Adams", "01-05-94", "pm", "0100", "d", "d"});
  OpenComments();
  Press(dpcommsear, CS_NAME_ORDER);
  ASSERT_EQ(WXT_MenuCommand("Scheduler"), 1);
  WXT_RunUntilIdle();
  ASSERT_NE(dpschesear, nullptr);
  // Changes `scanme` from the other window while the comments window still has its name order
  // button set. That button is brought up to date only by the next action there.
  Press(dpschesear, 31);  // by date
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Adams");
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Baker") << "date order";
  // Adams comes before Baker by name and by date alike, so it is the two button values that show
  // which order is in force.
  EXPECT_EQ(DLG_GetIItem(dpcommsear, CS_DATE_ORDER, IA_VALUE), 1);
  EXPECT_EQ(DLG_GetIItem(dpcommsear, CS_NAME_ORDER, IA_VALUE), 0);

  // This choice has no counterpart among the comments orders. Next must then leave Baker in place
  // without an alert, and the date button goes off.
  Press(dpschesear, 34);  // the open entries: an order of the schedule only
  Press(dpcommsear, CS_NEXT);
  EXPECT_EQ(Text(dpcommsear, CS_NAME), "Baker") << "no step";
  EXPECT_EQ(DLG_GetIItem(dpcommsear, CS_DATE_ORDER, IA_VALUE), 0);
  EXPECT_EQ(Shown(), Strings{});

  // The sharing works both ways: a choice made here replaces the schedule's own.
  Press(dpcommsear, CS_NAME_ORDER);
  EXPECT_EQ(scanme, 1) << "and back: the schedule browses by month";
}
