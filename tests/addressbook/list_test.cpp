// The list window: set and whole-book modes, pages of 20 with "more", the
// line layout and order, and the ways a line is picked or not.
#include <cstdio>
#include <set>

#include "addressbook/addressbook.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "resources/store.h"
#include "tests/addressbook/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

namespace {
// The rows of the list as "last,first" (trailing blanks off), in row order.
Strings Rows(WindowPtr list) {
  // Rows are numbered from 1, so the loop runs up to and including the count. Trimming takes off
  // the blanks that pad a line to 70, so tests can compare with short literals such as "S01,x".
  Strings rows;
  for (int r = 1; r <= SLCT_Count(list, LIST_LINES); ++r)
    rows.push_back(Trim(SLCT_GetRow(list, LIST_LINES, r)));
  return rows;
}
std::string Count(WindowPtr list) { return Text(list, LIST_COUNT); }
int MoreEnabled(WindowPtr list) { return DLG_GetIItem(list, LIST_MORE, IA_ENABLED); }

// Two digits keep text order and number order the same: "S02" sorts before "S10", where "S2" would
// sort after it.
std::string Numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%02d", prefix, n);
  return text;
}
}  // namespace

// The search for "Smith" matches no entry but finds the set with its initial, S. The 25 S entries
// fill page one (S01 to S20) and start page two (S21 to S25), which T01 to T15 then fill up to 20.
// Page three has the remaining 15, T16 to T30. Adams sorts before the set and must not turn up on
// any page.
TEST_F(AddressBookTest, PagesOfTwentyGoOnInKeyOrderBeyondTheSet) {
  for (int i = 1; i <= 25; ++i) AddEntry(Numbered("S", i), "x");
  for (int i = 1; i <= 30; ++i) AddEntry(Numbered("T", i), "y");
  AddEntry("Adams", "Jo");
  OpenSearch();

  // The lines of entries `prefix` from..to, with their first names.
  auto lines = [](std::set<std::string>* want, const char* prefix, int from, int to,
                  const char* first) {
    for (int i = from; i <= to; ++i) want->insert(Numbered(prefix, i) + "," + first);
  };
  // Compares as sets, so neither row order nor a repeated row shows here. The window's own count
  // is therefore checked against the size of the wanted set as well.
  auto expect_page = [](WindowPtr list, const std::set<std::string>& want, int more) {
    Strings rows = Rows(list);
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), want);
    EXPECT_EQ(Count(list), std::to_string(want.size()));
    EXPECT_EQ(MoreEnabled(list), more);
  };
  // Handlers are queued before the search because SearchWindow does not return until the list has
  // ended. They run in the order queued, one for each time the modal list is waiting. Capturing
  // locals by reference works because the test body is still inside SearchWindow then.
  WhenModal([&](WindowPtr list) {
    std::set<std::string> want;
    lines(&want, "S", 1, 20, "x");
    expect_page(list, want, 1);
    const std::string shown = WXT_WindowText(list);
    EXPECT_NE(shown.find("S01,x"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Lines: 20"), std::string::npos) << shown;
    WXT_ClickItem(list, LIST_MORE);
  });
  WhenModal([&](WindowPtr list) {
    std::set<std::string> want;  // the rest of the S set, then on in key order
    lines(&want, "S", 21, 25, "x");
    lines(&want, "T", 1, 15, "y");
    expect_page(list, want, 1);
    WXT_ClickItem(list, LIST_MORE);
  });
  WhenModal([&](WindowPtr list) {
    std::set<std::string> want;
    lines(&want, "T", 16, 30, "y");
    expect_page(list, want, 1);  // "more" stays enabled
    WXT_ClickItem(list, LIST_MORE);
  });
  WhenModal([&](WindowPtr list) {
    EXPECT_EQ(Rows(list), Strings{"T30,y"}) << "more after the last page: the last entry";
    WXT_ClickItem(list, LIST_CANCEL);
  });
  // Runs the four handlers above. The last one cancels, which leaves ok at 1 and the typed name in
  // its field.
  SearchWindow("Smith", "", SEAR_SEARCH);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "Smith");
}

// At 80 x 24 a full page is on screen at once, with the list's buttons.
TEST_F(AddressBookTest, AFullPageIsAllOnScreen) {
  // One entry more than a page holds, so the page is full and the count must still say 20, not 21.
  for (int i = 1; i <= 21; ++i) AddEntry(Numbered("S", i), "x");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    const std::string shown = WXT_WindowText(list);
    for (int i = 1; i <= 20; ++i)
      EXPECT_NE(shown.find(Numbered("S", i) + ",x"), std::string::npos) << i << "\n" << shown;
    EXPECT_NE(shown.find("Lines: 20"), std::string::npos) << shown;
    for (const char* button : {"OK", "Cancel", "More"})
      EXPECT_NE(shown.find(button), std::string::npos) << button << "\n" << shown;
    // Right and bottom are one past the last cell, so a frame that reaches exactly 80 or 24 still
    // fits the screen.
    const WX_Rect frame = WXT_WindowRect(list);
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, 80);
    EXPECT_LE(frame.bottom, 24);
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("S", "", SEAR_SEARCH);
}

// Taylor follows the set in key order, yet "more" is off: it depends on whether the S set goes
// past 20 lines, not on whether the book goes on. With 25 S entries, as in the paging test, it is
// on and the later pages run into T.
TEST_F(AddressBookTest, ASetOfExactlyTwentyHasNoMore) {
  for (int i = 1; i <= 20; ++i) AddEntry(Numbered("S", i), "x");
  AddEntry("Taylor", "Tim");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(SLCT_Count(list, LIST_LINES), 20);
    EXPECT_EQ(Count(list), "20");
    EXPECT_EQ(MoreEnabled(list), 0);
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("S", "", SEAR_SEARCH);
}

// No entry starts with Z, so there is no set to show and a box offers the whole book instead. The
// test sets no answer, and the box is accepted. The list then starts at B01, and the 21st entry
// turns "more" on.
TEST_F(AddressBookTest, WholeBookModeListsFromTheFirstEntry) {
  for (int i = 1; i <= 21; ++i) AddEntry(Numbered("B", i), "x");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(SLCT_Count(list, LIST_LINES), 20);
    EXPECT_EQ(Trim(SLCT_GetRow(list, LIST_LINES, 1)), "B01,x");
    EXPECT_EQ(MoreEnabled(list), 1);
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("Zed", "", SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List AddressBook ? "});
  ASSERT_FALSE(WXT_Transcript().empty());
  EXPECT_EQ(WXT_Transcript().back().title, " Not Found ");
}

// Plain byte order would put "adams" last, since lower-case letters come after upper-case ones.
// The empty search fields lead to whole-book mode, and Rows is compared as a vector, so the order
// counts here.
TEST_F(AddressBookTest, LinesAreSortedWithoutRegardToCase) {
  AddEntry("Baker", "Al");
  AddEntry("adams", "Jo");
  AddEntry("Carter", "Cy");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(Rows(list), (Strings{"adams,Jo", "Baker,Al", "Carter,Cy"}));
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("", "", SEAR_SEARCH);
}

// A last name of 35 characters puts the comma at index 35 and the first name at index 36, leaving
// 34 positions for it. For a shorter name the comma follows directly, without the padding of the
// stored field: "Smith,John" is 10 characters and 60 blanks.
TEST_F(AddressBookTest, LineLayoutIsLastCommaFirstPaddedTo70) {
  const std::string full(35, 'L');
  AddEntry(full, "First");
  AddEntry("Smith", "John");
  OpenSearch();
  WhenModal([&](WindowPtr list) {
    std::string line = SLCT_GetRow(list, LIST_LINES, 1);
    EXPECT_EQ(line.size(), 70u);
    EXPECT_EQ(line.substr(0, 36), full + ",");
    EXPECT_EQ(line.substr(36, 5), "First");
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("L", "", SEAR_SEARCH);
  WhenModal([&](WindowPtr list) {
    std::string line = SLCT_GetRow(list, LIST_LINES, 1);
    EXPECT_EQ(line, "Smith,John" + std::string(60, ' '));
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("S", "", SEAR_SEARCH);
}

TEST_F(AddressBookTest, EnterSelectsTheHighlightedLineAndKeepsTheListOpen) {
  AddEntry("Sam", "One");
  AddEntry("Sid", "Two");
  AddEntry("Sue", "Three");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    // The first row is already selected when the list opens, so OK works without any move. Down
    // and Enter must take the selection to row 2.
    EXPECT_EQ(SLCT_SelectedIdx(list, LIST_LINES), 1);
    WXT_KeyNamed("Down");
    WXT_KeyNamed("Enter");
  });
  WhenModal([](WindowPtr list) {  // still the list: Enter pressed nothing
    EXPECT_EQ(WND_Exists(list), 1);
    EXPECT_EQ(SLCT_SelectedIdx(list, LIST_LINES), 2);
    WXT_ClickItem(list, LIST_OK);
  });
  SearchWindow("S", "", SEAR_SEARCH);
  EXPECT_EQ(Trim(Text(dpsear, SEAR_LAST)), "Sid");
  EXPECT_EQ(Trim(Text(dpsear, SEAR_FIRST)), "Two");
}

TEST_F(AddressBookTest, DoubleClickPicksALine) {
  AddEntry("Sam", "One");
  AddEntry("Sid", "Two");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    // The second row: find its cell from the first selected row's place.
    WX_Rect box = WXT_ItemRect(list, LIST_LINES);
    // -1 means not found yet and also keeps the loop going. It goes through the screen rows the
    // list box covers and stops at the first one showing the entry.
    int row = -1;
    for (int r = box.top; r < box.bottom && row < 0; ++r)
      if (WXT_Row(r).find("Sid,Two") != std::string::npos) row = r;
    // A failed ASSERT leaves this handler, not the whole test.
    ASSERT_GE(row, 0) << WXT_Screen();
    WXT_DoubleClick(box.left + 2, row);
  });
  SearchWindow("S", "", SEAR_SEARCH);
  EXPECT_EQ(Trim(Text(dpsear, SEAR_LAST)), "Sid");
  // A pick sets ok to 0, where Cancel or a list that never opened leaves it at 1.
  EXPECT_EQ(ok, 0);
  ASSERT_NE(target2, nullptr);
  EXPECT_EQ(Trim(target2), "Sid,Two");  // still readable after the list is gone
}

TEST_F(AddressBookTest, OkWithoutASelectionAsksForOne) {
  AddEntry("Sam", "One");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    // Rows count from 1, so 0 takes the selection away. OK then raises the alert and the list
    // stays up, which is why a second handler gets its turn.
    SLCT_SetSelected(list, LIST_LINES, 0);
    WXT_ClickItem(list, LIST_OK);
  });
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(WXT_LastAlert(), "Must Select First !!!");
    WXT_ClickItem(list, LIST_CANCEL);
  });
  SearchWindow("S", "", SEAR_SEARCH);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "S");
}

// The list ends only through its buttons or a pick: its frame's close
// control is refused, so the dialog is still there when the list ends.
TEST_F(AddressBookTest, CloseThroughTheFrameIsRefused) {
  AddEntry("Sam", "One");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    const WX_Rect frame = WXT_WindowRect(list);
    WXT_Click(frame.left + 2, frame.top);  // the close control
  });
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(WND_Exists(list), 1);
    // Dispose returns 0 for a refusal, so code cannot close the list from outside either. OK then
    // ends it in the normal way, with the first row picked.
    EXPECT_EQ(WND_Dispose(list), 0);
    WXT_ClickItem(list, LIST_OK);
  });
  SearchWindow("S", "", SEAR_SEARCH);
  EXPECT_EQ(Trim(Text(dpsear, SEAR_LAST)), "Sam");
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

// With an empty book there is no offer to list anything, just the message. With one entry of
// another initial the box does appear, and cancelling it also opens no list. Both ways end with ok
// at 1.
TEST_F(AddressBookTest, NoListWithoutEntries) {
  OpenSearch();
  SearchWindow("Smith", "", SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{"No Data Yet"});
  EXPECT_EQ(ok, 1);

  AddEntry("Adams", "Jo");
  // Set before the press, because the box comes up and is answered inside it. Press is enough
  // here: the fields still hold "Smith" from the first search.
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  Press(dpsear, SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List AddressBook ? "});
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "Smith");
}

// gtest builds the fixture before it runs SetUp, so a value set in the constructor is in place for
// SetUp and for the test body. 2110 is the number the error message gives for the list dialog.
class AddressBookWithoutList : public AddressBookTest {
 public:
  AddressBookWithoutList() { missing_dialog_ = 2110; }
};

// The search window itself still opens and the S set has an entry; just the list cannot be loaded.
// The outcome matches a cancelled list: ok is 1, no picked line, and the typed text stays.
TEST_F(AddressBookWithoutList, MissingListDialogIsReported) {
  AddEntry("Smith", "John");
  OpenSearch();
  SearchWindow("S", "", SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{"Error 2110 ... Cannot find addrlist.rsc file or file is corrupted"});
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(target2, nullptr);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "S");
}
