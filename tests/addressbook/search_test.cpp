// The search window: the exact-match shortcut, picks from the list, Previous
// and Next with their fall-backs, Close and reopen, the already-on and
// too-many-windows rules, the name-field limits and the Enter key.
#include <cstdio>
#include <cstring>

#include "addressbook/addressbook.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "resources/store.h"
#include "tests/addressbook/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

// "John" is also the start of "Johnny", so this book holds two candidates for the typed name. The
// exact one has to win without a list being offered.
TEST_F(AddressBookTest, SearchForAnExactNameSaysSoAndOpensNoList) {
  AddEntry("Smith", "John");
  AddEntry("Smith", "Johnny");
  OpenSearch();
  ASSERT_NE(dpsear, nullptr);
  SearchWindow("Smith", "John", SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{"Record Found... No need to search"});
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

// A picked line goes back split at its first comma within 35 characters.
struct PickCase {
  const char* last;
  const char* first;
  const char* typed;        // last name typed before Search
  const char* want_last;    // item 4 afterwards, trailing blanks off
  const char* want_first;   // item 5 afterwards, trailing blanks off
};
class AddressBookPick : public AddressBookTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(AddressBookPick, PickedLineIsSplitIntoTheNameFields) {
  const PickCase& c = GetParam();
  AddEntry(c.last, c.first);
  OpenSearch();
  // The handler must be set before Search is pressed: the list is modal, and the handler's click
  // on OK is what ends it.
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(SLCT_Count(list, LIST_LINES), 1);
    WXT_ClickItem(list, LIST_OK);
  });
  SearchWindow(c.typed, "", SEAR_SEARCH);
  EXPECT_EQ(Trim(Text(dpsear, SEAR_LAST)), c.want_last);
  // The stored last name keeps its padding, so "Smith" comes back as 5 letters and 30 blanks. That
  // is why the comparisons around this one go through Trim.
  EXPECT_EQ(Text(dpsear, SEAR_LAST).size(), 35u) << "padded to 35";
  EXPECT_EQ(Trim(Text(dpsear, SEAR_FIRST)), c.want_first);
  EXPECT_EQ(Shown(), Strings{});
}

// In "Lee, Jr" the first comma belongs to the last name itself, so the fields get "Lee" and "
// Jr,Bob", leading blank included. The third last name is exactly 35 characters long, which puts
// its separating comma just past the limit.
INSTANTIATE_TEST_SUITE_P(
    Lines, AddressBookPick,
    ::testing::Values(PickCase{"Smith", "John", "Sm", "Smith", "John"},
                      PickCase{"Lee, Jr", "Bob", "L", "Lee", " Jr,Bob"},
                      PickCase{"Abcdefghijabcdefghijabcdefghijabcde", "Zed", "A",
                               "Abcdefghijabcdefghijabcdefghijabcde", "Zed"}));

// The pick leaves a blank-padded last name in the field. Pressing Search again without editing
// shows that the padding does not spoil the exact match.
TEST_F(AddressBookTest, PickedNameIsThenFoundExactly) {
  AddEntry("Baker", "Al");
  OpenSearch();
  WhenModal([](WindowPtr list) { WXT_ClickItem(list, LIST_OK); });
  SearchWindow("B", "", SEAR_SEARCH);
  // Each call returns only the messages since the previous call, so this one drops whatever the
  // first search said and the check below sees the second search alone.
  Shown();
  Press(dpsear, SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{"Record Found... No need to search"});
}

TEST_F(AddressBookTest, SearchWithEmptyFieldsAsksForTheWholeBook) {
  AddEntry("Smith", "John");
  AddEntry("Adams", "Jo");
  OpenSearch();
  WhenModal([](WindowPtr list) {
    EXPECT_EQ(SLCT_Count(list, LIST_LINES), 2);
    WXT_ClickItem(list, LIST_CANCEL);
  });
  Press(dpsear, SEAR_SEARCH);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List AddressBook ? "});
  // ok is 1 although the list was cancelled. It is target2, still null, and the untouched name
  // field that show nothing was picked.
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(target2, nullptr);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "");
}

// Previous and Next: the fields after the step and the messages shown.
struct StepCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  Strings entries;  // "last,first"
  const char* last;
  const char* first;
  int button;
  int answer;  // for the OK box
  const char* want_last;
  const char* want_first;
  Strings want_shown;
};
class AddressBookStep : public AddressBookTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(AddressBookStep, StepsThroughTheBookInNameOrder) {
  const StepCase& c = GetParam();
  for (const std::string& e : c.entries) {
    // Each entry needs its comma. Without one, find returns npos, comma + 1 wraps to 0, and the
    // whole string would be used as both last and first name.
    std::size_t comma = e.find(',');
    AddEntry(e.substr(0, comma), e.substr(comma + 1));
  }
  OpenSearch();
  // The answer has to be in place before the button is pressed, since the OK box comes up while
  // the press is being handled.
  WXT_AutoAnswer(c.answer);
  SearchWindow(c.last, c.first, c.button);
  // Compared without Trim, unlike a picked line: a step leaves no trailing blanks in the fields.
  EXPECT_EQ(Text(dpsear, SEAR_LAST), c.want_last);
  EXPECT_EQ(Text(dpsear, SEAR_FIRST), c.want_first);
  // Checks the text the window displays as well as the field's value. This is a substring search,
  // so it proves only that the displayed name begins with the expected one.
  EXPECT_NE(WXT_WindowText(dpsear).find(std::string("Last name:  ") + c.want_last),
            std::string::npos)
      << WXT_WindowText(dpsear);
  EXPECT_EQ(Shown(), c.want_shown);
  for (const WXT_BoxRecord& box : WXT_Transcript())
    if (box.kind == "okbox") {
      EXPECT_EQ(box.title, " Not Found ");
    }
}

// Entered out of name order on purpose. Next from Adams must give Baker, whereas the order of
// entry would give Smith.
const Strings kBook = {"Baker,Al", "Adams,Jo", "Smith,John", "Carter,Cy"};
const char* kNotFound = " Name not found ... Show First Record ? ";

// Both ends of the book stay on their record and say so instead of wrapping round. "Smyth" is
// unknown but shares its initial with Smith, so Smith is shown; no entry begins with Z, so "Zorro"
// falls back to Adams, the first in the book. Cancel leaves the typed name alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressBookStep,
    ::testing::Values(
        StepCase{"EmptyBook", {}, "Smith", "John", SEAR_NEXT, WXT_ANSWER_OK, "Smith", "John",
                 {"No Data Yet ..."}},
        StepCase{"NextSteps", kBook, "Adams", "Jo", SEAR_NEXT, WXT_ANSWER_OK, "Baker", "Al", {}},
        StepCase{"PreviousSteps", kBook, "Carter", "Cy", SEAR_PREVIOUS, WXT_ANSWER_OK, "Baker",
                 "Al", {}},
        StepCase{"NextOnLast", kBook, "Smith", "John", SEAR_NEXT, WXT_ANSWER_OK, "Smith", "John",
                 {"Last Record Read"}},
        StepCase{"PreviousOnFirst", kBook, "Adams", "Jo", SEAR_PREVIOUS, WXT_ANSWER_OK, "Adams",
                 "Jo", {"First Record Read"}},
        StepCase{"EmptyFieldsShowFirst", kBook, "", "", SEAR_NEXT, WXT_ANSWER_OK, "Adams", "Jo",
                 {kNotFound}},
        StepCase{"UnknownNameShowsFirstOfItsInitial", kBook, "Smyth", "", SEAR_PREVIOUS,
                 WXT_ANSWER_OK, "Smith", "John", {kNotFound}},
        StepCase{"UnknownInitialShowsFirst", kBook, "Zorro", "", SEAR_NEXT, WXT_ANSWER_OK,
                 "Adams", "Jo", {kNotFound}},
        StepCase{"CancelShowsNothing", kBook, "Zorro", "", SEAR_NEXT, WXT_ANSWER_CANCEL, "Zorro",
                 "", {kNotFound}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(AddressBookTest, CloseHidesAndTheCommandBringsTheSameWindowBackEmpty) {
  OpenSearch();
  WindowPtr first = dpsear;
  Type(dpsear, SEAR_LAST, "Smith");
  Press(dpsear, SEAR_CLOSE);
  EXPECT_EQ(WND_GetI(first, WA_VISIBLE), 0);
  EXPECT_EQ(WXT_WindowText(first), "");
  // The two flags swap together: after Close addraddon is 0 and addrsearvisible is 1, and
  // reopening reverses both. So addrsearvisible is 1 while the window is hidden, not while it
  // shows.
  EXPECT_EQ(addraddon, 0);
  EXPECT_EQ(addrsearvisible, 1);

  OpenSearch();
  EXPECT_EQ(dpsear, first);
  EXPECT_EQ(WND_Front(), first);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "");
  EXPECT_EQ(addraddon, 1);
  EXPECT_EQ(addrsearvisible, 0);
  EXPECT_EQ(Shown(), Strings{});
}

// Unlike reopening after Close, a command given while the window is on must keep what was typed.
TEST_F(AddressBookTest, CommandWhileOnSaysAlreadyOnAndChangesNothing) {
  OpenSearch();
  WindowPtr first = dpsear;
  Type(dpsear, SEAR_LAST, "Smith");
  OpenSearch();
  EXPECT_EQ(Shown(), Strings{"AddressBook Already On!!!"});
  EXPECT_EQ(dpsear, first);
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "Smith");
}

TEST_F(AddressBookTest, FourthSearchWindowIsRefused) {
  // No other window is opened here; raising three flags is enough, so the limit is judged by the
  // flags.
  scheaddon = clieaddon = commaddon = 1;
  OpenSearch();
  EXPECT_EQ(Shown(), Strings{"Too Many Windows Open!!!"});
  EXPECT_EQ(dpsear, nullptr);
  EXPECT_EQ(addraddon, 0);
}

class AddressBookWithoutSearch : public AddressBookTest {
 public:
  // Set in the constructor because googletest runs it before SetUp, so the value is already there
  // for any set-up code that reads it.
  AddressBookWithoutSearch() { missing_dialog_ = 2100; }
};

TEST_F(AddressBookWithoutSearch, MissingDialogIsReportedAndLeavesTheWindowOff) {
  OpenSearch();
  EXPECT_EQ(Shown(), Strings{"Error 2100 ... Cannot find addrsear.rsc file or file is corrupted"});
  EXPECT_EQ(dpsear, nullptr);
  // No window, so the flag stays down: a search window that failed to load
  // does not count against the three-windows rule (it used to go up before
  // the result was known and stay up until the next request).
  EXPECT_EQ(addraddon, 0);
  // The second request must fail with the same message, not claim that the window is already on.
  OpenSearch();
  EXPECT_EQ(Shown(), Strings{"Error 2100 ... Cannot find addrsear.rsc file or file is corrupted"});
  EXPECT_EQ(dpsear, nullptr);
}

TEST_F(AddressBookTest, NameFieldsHoldThirtyFiveCharactersWithABeep) {
  OpenSearch();
  // The count is a running total, so only the difference matters: 40 characters typed into a field
  // of 35 give 5 beeps.
  const int beeps = WXT_BeepCount();
  Type(dpsear, SEAR_LAST, std::string(35, 'a') + "bcdef");
  EXPECT_EQ(Text(dpsear, SEAR_LAST), std::string(35, 'a'));
  EXPECT_EQ(WXT_BeepCount() - beeps, 5);
  // Typed in the middle of a full field: the end is cut, the caret stays
  // after the typed character.
  WXT_KeyNamed("Home");
  // The caret stands after the fifth "a". Inserting "X" there and cutting the last "a" gives 5 + 1
  // + 29 = 35 characters with the caret at 6; equal start and end mean nothing is selected.
  for (int i = 0; i < 5; ++i) WXT_KeyNamed("Right");
  WXT_Text("X");
  WXT_RunUntilIdle();
  EXPECT_EQ(Text(dpsear, SEAR_LAST), std::string(5, 'a') + "X" + std::string(29, 'a'));
  EXPECT_EQ(DLG_GetIItem(dpsear, SEAR_LAST, IA_SEL_START), 6);
  EXPECT_EQ(DLG_GetIItem(dpsear, SEAR_LAST, IA_SEL_END), 6);
  Type(dpsear, SEAR_LAST, "Smith");  // and the field still takes text
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "Smith");
}

TEST_F(AddressBookTest, EnterMovesToTheNextFieldWithoutPressingAButton) {
  AddEntry("Smith", "John");
  OpenSearch();
  Type(dpsear, SEAR_LAST, "Smith\n");
  EXPECT_EQ(WND_GetI(dpsear, WA_CURRENT_ITEM), SEAR_FIRST);
  // Sent to whichever field has the focus, so "John" arriving in the first-name field confirms the
  // move.
  WXT_Text("John");
  WXT_RunUntilIdle();
  EXPECT_EQ(Text(dpsear, SEAR_LAST), "Smith");
  EXPECT_EQ(Text(dpsear, SEAR_FIRST), "John");
  EXPECT_EQ(Shown(), Strings{});
}

TEST_F(AddressBookTest, EditOrDeleteOfAnUnknownNameOpensNoForm) {
  AddEntry("Smith", "John");
  OpenSearch();
  // Smith is in the book and only the first name differs, yet the message speaks of the last name.
  // Both names have to match.
  SearchWindow("Smith", "Jon", SEAR_EDIT);
  EXPECT_EQ(Shown(), Strings{"Last Name Not Found"});
  Press(dpsear, SEAR_DELETE);
  EXPECT_EQ(Shown(), Strings{"Last Name Not Found"});
  EXPECT_EQ(dpadd, nullptr);
  EXPECT_EQ(addrform, 0);
}

// A damaged record met by Next is reported with the file and the command
// that mends it, each time, and never as the end of the book.
TEST_F(AddressBookTest, NextOntoADamagedRecordSaysSoInsteadOfLastRecordRead) {
  // The damaged record is second of four, so Next from Adams runs into it while good records still
  // follow.
  for (const char* last : {"Adams", "Baker", "Carter", "Dunn"}) AddEntry(last, "Al");
  OpenSearch();
  // Baker's record start spoiled on disk (the engine reads the file as it is).
  std::FILE* f = std::fopen("kdb001.dat", "r+b");
  ASSERT_NE(f, nullptr);
  std::string bytes(1 << 16, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  // The last name padded to 35, a zero byte and then the first name: matching all three finds the
  // record itself rather than a stray "Baker" elsewhere in the file.
  size_t at = bytes.find(std::string("Baker") + std::string(30, ' ') + '\0' + "Al");
  ASSERT_NE(at, std::string::npos);
  std::fseek(f, static_cast<long>(at), SEEK_SET);
  std::fputc(0xFF, f);
  std::fclose(f);
  const std::string damaged =
      "\nkdb001.dat is damaged (error=611): what follows the damage cannot be read. End the session and run "
      "\"orvalis-data rebuild\" in this directory !!!";
  SearchWindow("Adams", "Al", SEAR_NEXT);
  EXPECT_EQ(Shown(), Strings{damaged});
  // The fields still say Adams, so this press tries the same step again and must report the damage
  // again, not skip on to Carter.
  Press(dpsear, SEAR_NEXT);
  EXPECT_EQ(Shown(), Strings{damaged});
  EXPECT_EQ(Trim(Text(dpsear, SEAR_LAST)), "Adams");
}
