// The comments list: which comments it lists (name initial, then the typed
// date, then the question), its order and its 49-character lines, picking
// a line back into the search fields, and its failure.
#include "comments/comments.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "tests/comments/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

namespace {
// Rows count from 1, so the loop runs up to and including SLCT_Count; an empty list gives no
// lines.
Strings Lines(WindowPtr list) {
  Strings lines;
  for (int row = 1; row <= SLCT_Count(list, CL_LINES); ++row)
    lines.push_back(SLCT_GetRow(list, CL_LINES, row));
  return lines;
}

class CommentsList : public CommentsTest {
 protected:
  // The names cover the initial rule: two with "S", one with "s", one with a leading blank and one
  // other. Smith has the earliest real date, but "12-31-93" is the last as text, which shows that
  // lines sort as text.
  void SetUp() override {
    CommentsTest::SetUp();
    AddComment({"Smith", "12-31-93", "am", "0800", "d", "d"});
    AddComment({"Sanders", "01-05-94", "pm", "0100", "d", "d"});
    AddComment({"smythe", "01-05-94", "am", "1000", "d", "d"});
    AddComment({" Gray", "02-02-94", "am", "1111", "d", "d"});
    AddComment({"Young", "01-05-94", "am", "0930", "d", "d"});
  }
  // Runs List with the fields given; `pick` answers the list (none: Cancel).
  // Returns the lines listed, or {"no list"} when none was shown.
  Strings ListWith(const std::string& date, const std::string& name, int answer = CL_CANCEL) {
    OpenComments();
    TypeKey(date.substr(0, 2), date.size() > 3 ? date.substr(3, 2) : "",
            date.size() > 6 ? date.substr(6, 2) : "", "", "", "", name);
    // Stays in place if the list never opens, so a test can tell that from a list opened with no
    // rows.
    Strings lines{"no list"};
    // Registered before the press, because the list is modal: the handler reads and answers it
    // while Press is still under way. `lines` is captured by reference and is filled by the time
    // it is returned.
    WhenModal([&lines, answer](WindowPtr list) {
      lines = Lines(list);
      EXPECT_EQ(Text(list, CL_COUNT), std::to_string(lines.size())) << "count of lines";
      EXPECT_EQ(WND_GetI(list, WA_SAVE_UNDER), 1);
      WXT_ClickItem(list, answer);
    });
    Press(dpcommsear, CS_LIST);
    return lines;
  }
};
}  // namespace

// A list line: the date, am/pm, time and name, padded to 49.
std::string Line(const std::string& date_ampm_time, const std::string& name) {
  // The widths are 8 for the date, 2 for am/pm, 4 for the time and 35 for the name, 49 together.
  std::string line = date_ampm_time + name;
  line.resize(49, ' ');
  return line;
}

// Only the first letter counts, so "Sx" finds Sanders and Smith but not "smythe". A matching name
// also wins over the date, as no comment has 07-07-82.
TEST_F(CommentsList, ANameListsEveryCommentOfItsInitialCaseSensitively) {
  EXPECT_EQ(ListWith("07-07-82", "Sx"),
            (Strings{Line("01-05-94pm0100", "Sanders"), Line("12-31-93am0800", "Smith")}));
  EXPECT_EQ(Shown(), Strings{}) << "a date typed is not checked in a List";
}

// On the screen the header names the columns right above them.
TEST_F(CommentsList, TheHeaderStandsOverTheColumnsOfTheLines) {
  OpenComments();
  std::string screen;
  WhenModal([&screen](WindowPtr list) {
    screen = WXT_WindowText(list);
    WXT_ClickItem(list, CL_CANCEL);
  });
  TypeKey("", "", "", "", "", "", "Y");
  Press(dpcommsear, CS_LIST);
  std::size_t header = screen.find("mm-dd-yyamhhmmName");
  std::size_t line = screen.find("01-05-94am0930Young");
  ASSERT_NE(header, std::string::npos) << screen;
  ASSERT_NE(line, std::string::npos) << screen;
  // Counts from the last newline before the position. On the first line rfind returns npos, and
  // npos + 1 wraps to 0, the start of the text.
  const auto column = [&screen](std::size_t at) { return at - (screen.rfind('\n', at) + 1); };
  EXPECT_EQ(column(header), column(line)) << screen;
  EXPECT_NE(screen.find("Lines: 1"), std::string::npos) << screen;
}

TEST_F(CommentsList, ANameWithALeadingBlankListsTheNamesThatBeginWithOne) {
  EXPECT_EQ(ListWith("", " "), Strings{Line("02-02-94am1111", " Gray")});
}

// No name begins with "Q", so the date decides, whatever the initial: "smythe" is listed here too.
TEST_F(CommentsList, WithoutAMatchingNameTheTypedDateIsListed) {
  // Ordered by the line: am before pm, then time.
  EXPECT_EQ(ListWith("01-05-94", "Q"),
            (Strings{Line("01-05-94am0930", "Young"), Line("01-05-94am1000", "smythe"),
                     Line("01-05-94pm0100", "Sanders")}));
}

TEST_F(CommentsList, NothingMatchingAsksAndOkListsEveryCommentInLineOrder) {
  // Neither name nor date matches, and no answer is set, so the test counts on the question being
  // taken as OK. All five comments follow.
  EXPECT_EQ(ListWith("12-31-99", "Q"),
            (Strings{Line("01-05-94am0930", "Young"), Line("01-05-94am1000", "smythe"),
                     Line("01-05-94pm0100", "Sanders"), Line("02-02-94am1111", " Gray"),
                     Line("12-31-93am0800", "Smith")}));
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Comments ? "});
  EXPECT_EQ(WXT_Transcript().back().title, " ERROR ");
}

TEST_F(CommentsList, AnIncompleteDateMatchesNothingEvenAfterAFullOne) {
  // This List finds three comments by the full date. With the year emptied the next one must match
  // nothing and ask, and Cancel then shows no list.
  ListWith("01-05-94", "Q");
  ForgetShown();
  // "01-05-" must not find 01-05-94 through what the last List left behind.
  Type(dpcommsear, CS_YEAR, "");
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  Press(dpcommsear, CS_LIST);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Comments ? "});
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

TEST_F(CommentsList, CancelledQuestionShowsNoListAndKeepsTheFields) {
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  OpenComments();
  TypeKey("12", "31", "99", "10", "00", "am", "Q");
  Press(dpcommsear, CS_LIST);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Comments ? "});
  EXPECT_EQ(target2, nullptr);
  EXPECT_EQ(ShownKey(), "12-31-99 am 1000 Q");
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

TEST_F(CommentsList, OkPicksTheSelectedLineIntoEveryField) {
  OpenComments();
  WhenModal([](WindowPtr list) {
    // "S" lists Sanders in row 1 and Smith in row 2, so Smith is picked.
    SLCT_SetSelected(list, CL_LINES, 2);
    WXT_ClickItem(list, CL_OK);
  });
  TypeKey("", "", "", "", "", "", "S");
  Press(dpcommsear, CS_LIST);
  // The name arrives as it stands in the line, padded to 35: "Smith" and 30 blanks. Edit must
  // still find the comment, so trailing blanks do not count in the lookup.
  EXPECT_EQ(ShownKey(), "12-31-93 am 0800 " + std::string("Smith") + std::string(30, ' '));
  Press(dpcommsear, CS_EDIT);
  EXPECT_EQ(Shown(), Strings{}) << "the picked comment is found exactly";
  EXPECT_EQ(commform, 1);
}

TEST_F(CommentsList, ADoubleClickPicksASingleClickOnlySelects) {
  OpenComments();
  WhenModal([](WindowPtr list) {
    const WX_Rect r = WXT_ItemRect(list, CL_LINES);
    WXT_Click(r.left + 3, r.top);  // first row: selects, the list stays
  });
  // The handlers run in the order they were registered. The single click leaves the list open, so
  // this one meets the same list with row 1 selected and double-clicks the row below.
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(SLCT_SelectedIdx(list, CL_LINES), 1);
    const WX_Rect r = WXT_ItemRect(list, CL_LINES);
    WXT_DoubleClick(r.left + 3, r.top + 1);
  });
  TypeKey("", "", "", "", "", "", " ");
  ForgetShown();
  // Gives the list its second row: " Gray" of 02-02 comes first, " Ames" of 03-03 next. Its
  // leading blank makes the double blank in the expected text, and Trim takes off the padding.
  AddComment({" Ames", "03-03-94", "pm", "0200", "d", "d"});
  Press(dpcommsear, CS_LIST);
  EXPECT_EQ(Trim(ShownKey()), "03-03-94 pm 0200  Ames");
}

TEST_F(CommentsList, CancelLeavesTheFieldsAsTheyWere) {
  ListWith("01-05-94", "Sa", CL_CANCEL);
  EXPECT_EQ(target2, nullptr);
  EXPECT_EQ(ShownKey(), "01-05-94   Sa");
}

// Built on CommentsTest, which adds no comments. The count starts at -1 so that 0 proves the
// handler ran: after the question an empty list does open, and OK without a selection picks
// nothing.
TEST_F(CommentsTest, AnEmptyFileListsNothingAfterTheQuestion) {
  OpenComments();
  int count = -1;
  WhenModal([&count](WindowPtr list) {
    count = SLCT_Count(list, CL_LINES);
    EXPECT_EQ(Text(list, CL_COUNT), "0");
    WXT_ClickItem(list, CL_OK);  // nothing selected: no pick
  });
  Press(dpcommsear, CS_LIST);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Comments ? "});
  EXPECT_EQ(target2, nullptr);
  EXPECT_EQ(ShownKey(), "--   ");
}

TEST_F(CommentsList, CloseThroughTheFrameIsRefused) {
  OpenComments();
  // The dispose must leave the modal list alive; Cancel is then what ends it and lets Press
  // return.
  WhenModal([](WindowPtr list) {
    WND_Dispose(list);
    EXPECT_TRUE(WND_Exists(list));
    WXT_ClickItem(list, CL_CANCEL);
  });
  Press(dpcommsear, CS_LIST);
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

class CommentsWithoutList : public CommentsTest {
 public:
  CommentsWithoutList() { missing_dialog_ = 2310; }
};

TEST_F(CommentsWithoutList, MissingListIsReportedAndTheFieldsStay) {
  // Gives the "S" something to match. Otherwise the "Data not found" question would come up too,
  // and the missing dialog would not be the only alert.
  AddComment({"Smith", "12-31-93", "am", "0800", "d", "d"});
  OpenComments();
  TypeKey("", "", "", "", "", "", "S");
  Press(dpcommsear, CS_LIST);
  EXPECT_EQ(Shown(), Strings{"Error 2310 ... Cannot find addrlist.rsc file or file is corrupted"});
  EXPECT_EQ(target2, nullptr);
  EXPECT_EQ(ShownKey(), "--   S");
}
