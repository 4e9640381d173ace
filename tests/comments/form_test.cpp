// The comment entry form: the chain of checks with its messages and what
// each stores, refused keys, the form shown again for a new request, and
// Edit and Delete on the comment the form was opened for. The records are
// checked in the file.
#include <ostream>

#include "comments/comments.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "kit/open_windows.h"
#include "tests/comments/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

// Compares all six fields, so a test on the file also notices a changed description or detail. It
// stands in the global namespace beside Comm, where the comparison of two vectors finds it by
// argument-dependent lookup.
bool operator==(const Comm& a, const Comm& b) {
  return a.name == b.name && a.date == b.date && a.ampm == b.ampm && a.time == b.time &&
         a.desc == b.desc && a.detail == b.detail;
}
// Lets a failed expectation print the comments readably. The bars keep empty fields visible: a
// comment stored without a time shows "||" between am/pm and description.
std::ostream& operator<<(std::ostream& os, const Comm& c) {
  return os << "{" << c.name << "|" << c.date << "|" << c.ampm << "|" << c.time << "|" << c.desc
            << "|" << c.detail << "}";
}

namespace {
using Comms = std::vector<Comm>;

// The two sort differently: Jones comes first by name, Smith first by date (01-05 before 02-03). A
// test can therefore tell the two orders apart.
const Comm kSmith{"Smith", "01-05-94", "am", "0930", "Call", "About the lease"};
const Comm kJones{"Jones", "02-03-94", "pm", "0115", "Visit", "Brought the plans"};

class CommentsForm : public CommentsTest {
 protected:
  // The menu command is skipped when the search window exists, since choosing it for a window
  // already on raises an alert that would end up in the test's Shown().
  void OpenAdd() {
    if (dpcommsear == nullptr) OpenComments();
    Press(dpcommsear, CS_ADD);
    ASSERT_EQ(commform, 1);
  }
  // Opens the form for Edit or Delete on a stored comment, as the user
  // would: its key typed into the search window.
  void OpenOn(const Comm& c, int button) {
    // The offsets need a full "mm-dd-yy" date and a four-character time: "01-05-94" gives "01",
    // "05" and "94". A time shorter than two characters makes substr throw, so this can't open a
    // comment stored without one.
    if (dpcommsear == nullptr) OpenComments();
    TypeKey(c.date.substr(0, 2), c.date.substr(3, 2), c.date.substr(6, 2), c.time.substr(0, 2),
            c.time.substr(2, 2), c.ampm, c.name);
    Press(dpcommsear, button);
    ASSERT_EQ(commform, 1) << c;
    // Drops alerts raised on the way here, so that the test's next Shown() holds only what the
    // form itself says.
    ForgetShown();
  }
};
}  // namespace

TEST_F(CommentsForm, AddStoresEveryFieldAndHidesTheForm) {
  OpenAdd();
  EXPECT_EQ(Caption(dpcommadd, CF_ACTION), "\nAdd");
  EXPECT_EQ(Caption(dpcommadd, CF_CANCEL), "\nCancel");
  // Typed as "AM" but expected in the file as "am": the form stores am/pm in lower case. The comma
  // in the detail must come through as an ordinary character.
  FillForm({"Smith", "01-05-94", "AM", "0930", "Call", "About the lease, and the roof"});
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(InNameOrder(),
            (Comms{{"Smith", "01-05-94", "am", "0930", "Call", "About the lease, and the roof"}}));
  EXPECT_EQ(commform, 0);
  // The flag is 1 while the form is hidden, not while it can be seen. The window still exists,
  // which is why its text can be asked for and is empty.
  EXPECT_EQ(commaddvisible, 1);
  EXPECT_EQ(WXT_WindowText(dpcommadd), "");
  EXPECT_EQ(WND_Front(), dpcommsear);
}

// What each form stores, or why it stores nothing.
struct CheckCase {
  const char* what;
  Comm typed;
  Strings shown;
  Comms stored;    // the file afterwards
  bool stays_open;
};
// GoogleTest finds this by argument-dependent lookup and names the case by its text; without it a
// failure would print the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }
class CommentsChecks : public CommentsForm, public ::testing::WithParamInterface<CheckCase> {};

// Each case starts from an empty file, so `stored` is the whole file after one press. Only an
// incomplete form stays open; the detail field is then read back to show that the typing was not
// lost.
TEST_P(CommentsChecks, TheChainOfChecks) {
  const CheckCase& c = GetParam();
  OpenAdd();
  FillForm(c.typed);
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), c.shown) << c.what;
  EXPECT_EQ(InNameOrder(), c.stored) << c.what;
  EXPECT_EQ(commform, c.stays_open ? 1 : 0) << c.what;
  if (c.stays_open) {
    EXPECT_EQ(Text(dpcommadd, CF_DETAIL), c.typed.detail) << "typing kept";
  }
}

const Strings kIncomplete{"Data Incomplete to continue !!!\n"};
const Strings kDateNotLegal{"\nDate not legal"};
// Incomplete input stops everything and keeps the form. A bad time is reported but the comment is
// still stored, with an empty time; a bad date stores nothing. Both hide the form. The time limit
// is in minutes: 13:00 is 13 * 60 = 780 and passes, 13:01 is 781 and does not. Only "AM" and "PM"
// are folded, "Am" counts as missing. The last case fixes the order of the messages, time before
// date.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentsChecks,
    ::testing::Values(
        CheckCase{"PM", {"A", "02-29-92", "PM", "1200", "d", "x"}, {},
                  {{"A", "02-29-92", "pm", "1200", "d", "x"}}, false},
        CheckCase{"Am", {"A", "01-01-94", "Am", "1200", "d", "x"}, kIncomplete, {}, true},
        CheckCase{"no am/pm", {"A", "01-01-94", "", "1200", "d", "x"}, kIncomplete, {}, true},
        CheckCase{"no name", {"", "01-01-94", "am", "1200", "d", "x"}, kIncomplete, {}, true},
        CheckCase{"no description", {"A", "01-01-94", "am", "1200", "", "x"}, kIncomplete, {},
                  true},
        CheckCase{"no detail", {"A", "01-01-94", "am", "1200", "d", ""}, kIncomplete, {}, true},
        CheckCase{"no minute", {"A", "01-01-94", "am", "12", "d", "x"}, kIncomplete, {}, true},
        CheckCase{"no year", {"A", "01-01", "am", "1200", "d", "x"}, kIncomplete, {}, true},
        CheckCase{"one-character hour", {"A", "01-01-94", "am", "9:30", "d", "x"},
                  {"\nTime not legal"}, {{"A", "01-01-94", "am", "", "d", "x"}}, false},
        CheckCase{"13:00 is 780 minutes", {"A", "01-01-94", "pm", "1300", "d", "x"}, {},
                  {{"A", "01-01-94", "pm", "1300", "d", "x"}}, false},
        CheckCase{"13:01", {"A", "01-01-94", "pm", "1301", "d", "x"}, {"Time not legal !!!"},
                  {{"A", "01-01-94", "pm", "", "d", "x"}}, false},
        CheckCase{"minute 0a", {"A", "01-01-94", "am", "100a", "d", "x"}, {"Time not legal !!!"},
                  {{"A", "01-01-94", "am", "", "d", "x"}}, false},
        CheckCase{"day 1a", {"A", "01-1a-94", "am", "1200", "d", "x"}, kDateNotLegal, {}, false},
        CheckCase{"day 00", {"A", "05-00-94", "am", "0100", "d", "x"}, {},
                  {{"A", "05-00-94", "am", "0100", "d", "x"}}, false},
        CheckCase{"month 13", {"A", "13-01-94", "am", "1200", "d", "x"}, kDateNotLegal, {}, false},
        CheckCase{"02-29-93", {"A", "02-29-93", "am", "1200", "d", "x"}, kDateNotLegal, {}, false},
        CheckCase{"bad time, then bad date", {"A", "13-01-94", "am", "1301", "d", "x"},
                  {"Time not legal !!!", "\nDate not legal"}, {}, false}));

TEST_F(CommentsForm, OneCharacterDatePartIsNotLegal) {
  OpenAdd();
  FillForm({"A", "01-01-94", "am", "1200", "d", "x"});
  // Retyped after FillForm so that just the day is short. An empty part counts as incomplete and
  // keeps the form open, but a part of one character reaches the date check and the form hides.
  Type(dpcommadd, CF_DAY, "1");
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), kDateNotLegal);
  EXPECT_EQ(InNameOrder(), Comms{});
  EXPECT_EQ(commform, 0);
}

TEST_F(CommentsForm, TwoCommentsWithTheSameKeyAreRefused) {
  AddComment(kSmith);
  OpenAdd();
  // Name, date, am/pm and time equal those of kSmith while description and detail differ, so these
  // two take no part in the duplicate check. The comment already stored must stay as it was.
  FillForm({"Smith", "01-05-94", "am", "0930", "Other", "Another"});
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{"\nUnable to add record error=2 file number=11\nA comment for this name, date and time exists already."});
  EXPECT_EQ(InNameOrder(), Comms{kSmith});
  EXPECT_EQ(commform, 0) << "hidden all the same";
}

TEST_F(CommentsForm, FieldsAreHeldToTheirLengths) {
  OpenAdd();
  // The surplus is cut from the end: 40 characters become 35, 170 become 160, and "pmx" becomes
  // "pm".
  Type(dpcommadd, CF_NAME, std::string(40, 'n'));
  Type(dpcommadd, CF_DETAIL, std::string(170, 'd'));
  Type(dpcommadd, CF_AMPM, "pmx");
  EXPECT_EQ(Text(dpcommadd, CF_NAME).size(), 35u);
  EXPECT_EQ(Text(dpcommadd, CF_DETAIL).size(), 160u);
  EXPECT_EQ(Text(dpcommadd, CF_AMPM), "pm");
}

TEST_F(CommentsForm, EditWhileAnAddIsOpenBringsTheAddFormForward) {
  AddComment(kSmith);
  OpenAdd();
  FillForm(kJones);
  // A complete key of a stored comment, so the lookup has no reason to complain and the one alert
  // comes from the form being in use. The refused Edit must not change the form's action either:
  // the later press still adds Jones.
  TypeKey("01", "05", "94", "09", "30", "am", "Smith");
  Press(dpcommsear, CS_EDIT);
  EXPECT_EQ(Shown(), Strings{"Comment Form Already On!!!"});
  EXPECT_EQ(WND_Front(), dpcommadd);
  EXPECT_EQ(Caption(dpcommadd, CF_ACTION), "\nAdd");
  EXPECT_EQ(Text(dpcommadd, CF_NAME), "Jones") << "contents unchanged";
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(InNameOrder(), (Comms{kJones, kSmith})) << "it still adds";
}

TEST_F(CommentsForm, TheFormComesBackEmptyForAddAndFilledForEdit) {
  AddComment(kSmith);
  AddComment(kJones);
  OpenAdd();
  // Leaves typing behind in a cancelled form. As the same window is shown again, each opening has
  // to refill or empty the fields, or "X" would turn up in the next request.
  FillForm({"X", "01-01-94", "am", "1200", "d", "x"});
  Press(dpcommadd, CF_CANCEL);
  EXPECT_EQ(commaddvisible, 1);
  WindowPtr form = dpcommadd;

  OpenOn(kJones, CS_EDIT);
  EXPECT_EQ(dpcommadd, form) << "shown again, not created again";
  EXPECT_EQ(Caption(dpcommadd, CF_ACTION), "\nEdit");
  EXPECT_EQ(Text(dpcommadd, CF_NAME), "Jones");
  EXPECT_EQ(Text(dpcommadd, CF_MONTH) + Text(dpcommadd, CF_DAY) + Text(dpcommadd, CF_YEAR) +
                Text(dpcommadd, CF_HOUR) + Text(dpcommadd, CF_MINUTE) + Text(dpcommadd, CF_AMPM),
            "020394" "0115" "pm");
  EXPECT_EQ(Text(dpcommadd, CF_DESC), "Visit");
  EXPECT_EQ(Text(dpcommadd, CF_DETAIL), "Brought the plans");
  Press(dpcommadd, CF_CANCEL);

  Press(dpcommsear, CS_ADD);
  EXPECT_EQ(Caption(dpcommadd, CF_ACTION), "\nAdd");
  // Relies on the item numbers from CF_MONTH to CF_DETAIL, 12 to 20, being the nine input fields
  // without a gap.
  for (int item = CF_MONTH; item <= CF_DETAIL; ++item) EXPECT_EQ(Text(dpcommadd, item), "") << item;
}

TEST_F(CommentsForm, EditMovesTheCommentInBothOrders) {
  AddComment(kSmith);
  AddComment(kJones);
  // Smith starts last by name and first by date. With the name Adams and month 03 it must become
  // first by name and last by date, so both indexes have to follow the edit.
  OpenOn(kSmith, CS_EDIT);
  Type(dpcommadd, CF_NAME, "Adams");
  Type(dpcommadd, CF_MONTH, "03");
  Type(dpcommadd, CF_DESC, "Called back");
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{});
  const Comm edited{"Adams", "03-05-94", "am", "0930", "Called back", "About the lease"};
  EXPECT_EQ(InNameOrder(), (Comms{edited, kJones}));
  EXPECT_EQ(InDateOrder(), (Comms{kJones, edited}));
}

// Browsing or listing while the form is open moves the file's current
// record, and another window may set `choiceme`; the form still does its
// own action on the comment it was opened for.
TEST_F(CommentsForm, EditAndDeleteChangeTheCommentTheFormWasOpenedFor) {
  AddComment(kSmith);
  AddComment(kJones);
  // Edit goes first and rewrites only the detail. The key stays the same, so the Delete round can
  // open the form on kSmith again.
  for (int button : {CS_EDIT, CS_DELETE}) {
    SCOPED_TRACE(button);
    OpenOn(kSmith, button);
    Press(dpcommsear, CS_NAME_ORDER);
    // With two comments, two steps end on Smith whether the first starts at Jones or wraps round
    // from Smith. The step back then makes Jones the current record, the one a careless Edit or
    // Delete would hit.
    Press(dpcommsear, CS_NEXT);
    Press(dpcommsear, CS_NEXT);
    ASSERT_EQ(Text(dpcommsear, CS_NAME), "Smith");
    Press(dpcommsear, CS_PREVIOUS);
    ASSERT_EQ(Text(dpcommsear, CS_NAME), "Jones") << "Jones is current now";
    if (button == CS_EDIT) Type(dpcommadd, CF_DETAIL, "Rewritten");
    // The search window's Edit sets this to 2. The form must go by what it was opened for and not
    // by the value at the time of the press.
    choiceme = 1;  // another window's Add meanwhile
    Press(dpcommadd, CF_ACTION);
    EXPECT_EQ(Shown(), Strings{});
  }
  EXPECT_EQ(InNameOrder(), Comms{kJones});
}

TEST_F(CommentsForm, DeleteWithAOneCharacterPartOfTheDateOrTime) {
  AddComment(kSmith);
  OpenOn(kSmith, CS_DELETE);
  // A Delete still looks at the date: a one-character month is reported, the comment stays and the
  // form hides. The hour "9" in the second half is no obstacle, and the comment goes.
  Type(dpcommadd, CF_MONTH, "1");
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), kDateNotLegal) << "said, not silently passed over";
  EXPECT_EQ(InNameOrder(), Comms{kSmith});
  EXPECT_EQ(commform, 0);

  OpenOn(kSmith, CS_DELETE);
  Type(dpcommadd, CF_HOUR, "9");
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{}) << "a Delete does not care for the time";
  EXPECT_EQ(InNameOrder(), Comms{});
}

TEST_F(CommentsForm, ACommentGoneSinceTheFormOpenedIsNotReplaced) {
  AddComment(kSmith);
  OpenOn(kSmith, CS_EDIT);
  char key[64];
  // Deletes the comment behind the form's back. DT_EQREC has to come first, because it makes the
  // comment the current record and DT_DLREC takes no key. The Edit then fails with error 101 and
  // must not add the comment anew.
  COMM_NameKey(key);
  ASSERT_EQ(DT_EQREC(DB_COMNAME_IDX, key), 0);
  ASSERT_EQ(DT_DLREC(DB_COMMENTS), 0);
  Press(dpcommadd, CF_ACTION);
  EXPECT_EQ(Shown(), Strings{"\nUnable to edit record error=101 file number=11\nThe record is no longer there: it was changed or deleted meanwhile."});
  EXPECT_EQ(InNameOrder(), Comms{});
}

TEST_F(CommentsForm, FrameClosesForgetTheWindowClosed) {
  AddComment(kSmith);
  OpenOn(kSmith, CS_EDIT);
  // The search window goes while the form is on: the form's flags stay, the
  // search window's are cleared, and the form's hide step selects a live
  // window.
  WND_Dispose(dpcommsear);
  // The flags are checked after the pending events have run. commform stays 1 since the form is
  // still there, while commaddon drops to 0, so the later menu command opens a search window
  // without an "Already On" alert.
  WXT_RunUntilIdle();
  EXPECT_EQ(commform, 1);
  EXPECT_EQ(commaddon, 0);
  Press(dpcommadd, CF_CANCEL);
  EXPECT_NE(WND_Front(), nullptr);
  EXPECT_TRUE(WND_Exists(WND_Front()));
  OpenComments();
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_TRUE(WND_Exists(dpcommsear));

  // The form goes: the next request creates a new one.
  Press(dpcommsear, CS_ADD);
  // Here dpcommadd must become null as well as commform 0. A pointer left over would make the next
  // Add show a window that no longer exists.
  WND_Dispose(dpcommadd);
  WXT_RunUntilIdle();
  EXPECT_EQ(commform, 0);
  EXPECT_EQ(dpcommadd, nullptr);
  Press(dpcommsear, CS_ADD);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(commform, 1);
  EXPECT_TRUE(WND_Exists(dpcommadd));
}

class CommentsWithoutForm : public CommentsForm {
 public:
  // Set in the constructor because GoogleTest runs it before SetUp, so the dialog is already
  // missing when the fixture is set up.
  CommentsWithoutForm() { missing_dialog_ = 2320; }
};

TEST_F(CommentsWithoutForm, MissingFormIsReportedEachTime) {
  OpenComments();
  Press(dpcommsear, CS_ADD);
  EXPECT_EQ(Shown(), Strings{"Error 2320 ... Cannot find addradd.rsc file or file is corrupted"});
  EXPECT_EQ(commform, 0);
  // The second press must give the same error. Had the failed attempt left commform at 1, the
  // alert would be "Comment Form Already On!!!" instead.
  Press(dpcommsear, CS_ADD);
  EXPECT_EQ(Shown(), Strings{"Error 2320 ... Cannot find addradd.rsc file or file is corrupted"});
}
