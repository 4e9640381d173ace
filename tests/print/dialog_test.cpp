// The report dialog through the headless display: choosing a report, the
// label option, the range fields, and Print and Close.
#include <cstring>

#include "print/print.h"
#include "tests/print/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

// These numbers must match the dialog's own item numbering, since they are handed straight to the
// click, get and set calls. Item 13 has no name here and is reached as D_CLIE_NAME + 1.
enum : int {
  D_PRINT = 2,
  D_CLOSE = 3,
  D_START = 5,
  D_END = 6,
  D_ADDRESS = 7,
  D_SCHE_NAME = 8,
  D_SCHE_DATE = 9,
  D_UNFINISHED = 10,
  D_CLIE_NAME = 12,
  D_LABELS = 14,
};

// Each helper except Open queues one step for the dialog, and the steps run in the order they were
// queued once WXT_RunUntilIdle is called. A test therefore opens, queues, runs, and only then
// looks at what was printed or shown.
class DialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    AddFixedRecords();
  }
  static void Open() { ASSERT_EQ(WXT_MenuCommand("PrintOneOn"), 1); }
  // The item is captured by value because the step runs after Click has returned.
  static void Click(int item) {
    WhenModal([item](WindowPtr d) { EXPECT_EQ(WXT_ClickItem(d, item), 1) << item; });
  }
  // Only the two pointers are captured, so the texts must outlive the queued step; string literals
  // do.
  static void Range(const char* start, const char* end) {
    WhenModal([=](WindowPtr d) {
      DLG_SetItem(d, D_START, IA_TEXT, 0, start);
      DLG_SetItem(d, D_END, IA_TEXT, 0, end);
    });
  }
  static void Check(std::function<void(WindowPtr)> check) { WhenModal(std::move(check)); }
};

TEST_F(DialogTest, PrintRunsTheChosenReportOverTheTypedRangeAndEndsTheDialog) {
  Open();
  Click(D_ADDRESS);
  Range("Jackson", "Smith");
  Click(D_PRINT);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_EQ(WXT_FindWindow("Print Report"), nullptr);
  const std::string out = Printed();
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the output begins with this text.
  EXPECT_EQ(out.rfind(Header(REPORT_ADDRESS) + "Jackson, Jim\n", 0), 0u) << out;
  EXPECT_NE(out.find("Smith, Sam"), std::string::npos);
  EXPECT_EQ(out.find("Smithson"), std::string::npos);
  EXPECT_TRUE(Shown().empty());
  // "Jackson" has seven letters, so the eighth character shows the blank padding, and a length of
  // 70 shows that the end text was padded too.
  EXPECT_EQ(std::string(PrintStart, 8), "Jackson ");
  EXPECT_EQ(std::strlen(PrintEnd), 70u);
}

// Three refused prints in one dialog: no report chosen, an empty end field, and a start date of 30
// February. The order of the expected messages proves which step caused which.
TEST_F(DialogTest, PrintWithoutAReportOrWithoutItsRangeSaysSoAndKeepsTheDialog) {
  Open();
  Click(D_PRINT);
  Click(D_ADDRESS);
  Range("Jackson", "");
  Click(D_PRINT);
  Click(D_SCHE_DATE);
  Range("02-30-93", "03-01-93");
  Click(D_PRINT);
  // The Print button must have sprung back to 0, and the dialog must still be there to take the
  // Close click.
  Check([](WindowPtr d) {
    EXPECT_EQ(DLG_GetIItem(d, D_PRINT, IA_VALUE), 0);
    EXPECT_EQ(WXT_ClickItem(d, D_CLOSE), 1);
  });
  WXT_RunUntilIdle();
  EXPECT_EQ(Shown(), (std::vector<std::string>{PRN_NO_REPORT, PRN_INCOMPLETE, PRN_BAD_DATE}));
  EXPECT_EQ(Printed(), "");
}

TEST_F(DialogTest, TheLabelOptionStaysOffForScheduleReportsAndTheChoiceShowsOnReopening) {
  Open();
  Click(D_SCHE_NAME);
  Click(D_LABELS);
  // Both the program's variable and the button on the screen are checked, since either could
  // change without the other.
  Check([](WindowPtr d) {
    EXPECT_EQ(mail1, 0);
    EXPECT_EQ(DLG_GetIItem(d, D_LABELS, IA_VALUE), 0);
  });
  Click(D_ADDRESS);
  Click(D_LABELS);
  Check([](WindowPtr d) {
    EXPECT_EQ(mail1, REPORT_LABELS);
    EXPECT_EQ(DLG_GetIItem(d, D_SCHE_NAME, IA_VALUE), 0);
    EXPECT_EQ(DLG_GetIItem(d, D_ADDRESS, IA_VALUE), 1);
  });
  Click(D_CLOSE);
  WXT_RunUntilIdle();

  // The report and the label option outlive the window, so the second dialog starts from them
  // without a click.
  Open();
  Check([](WindowPtr d) {
    EXPECT_EQ(DLG_GetIItem(d, D_ADDRESS, IA_VALUE), 1);
    EXPECT_EQ(DLG_GetIItem(d, D_LABELS, IA_VALUE), 1);
    EXPECT_EQ(DLG_GetIItem(d, D_SCHE_NAME, IA_VALUE), 0);
  });
  Range("A", "Z");
  Click(D_PRINT);
  WXT_RunUntilIdle();
  // With labels on, the output starts directly with the first record. Printing then clears mail1,
  // so the next report is an ordinary one.
  EXPECT_EQ(Printed().rfind("Adams, Ann\n1 Main St  Apt 2\n", 0), 0u) << "labels: no header";
  EXPECT_EQ(mail1, 0);
}

TEST_F(DialogTest, ReportsWithoutARangeAndTheClientReportPrint) {
  Open();
  // No range step is queued here: this report prints with its fields left alone.
  Click(D_UNFINISHED);
  Click(D_PRINT);
  WXT_RunUntilIdle();
  EXPECT_EQ(Printed().rfind(Header(REPORT_UNFINISHED) + "\n-----\n", 0), 0u);

  Open();
  Click(D_CLIE_NAME);
  // "Acme" sorts before "Acme Ltd" and so admits it, the end text is inclusive, and "Bolt Inc"
  // falls outside.
  Range("Acme", "Acme Ltd");
  Click(D_PRINT);
  WXT_RunUntilIdle();
  EXPECT_EQ(Printed().rfind(Header(REPORT_CLIE_NAME) + "Acme Ltd\n", 0), 0u) << Printed();
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DialogTest, ARangeFieldTakesNoMoreThanSeventyCharacters) {
  Open();
  Check([](WindowPtr d) {
    // Typed text goes to the current item, so the start field is made current first. Of the 75
    // characters 70 stay, and the five refused ones account for the beep.
    WND_SetI(d, WA_CURRENT_ITEM, D_START);
    WXT_Text(std::string(75, 'x').c_str());
  });
  Check([](WindowPtr d) {
    EXPECT_EQ(Text(d, D_START), std::string(70, 'x'));
    EXPECT_EQ(WXT_ClickItem(d, D_CLOSE), 1);
  });
  WXT_RunUntilIdle();
  EXPECT_GT(WXT_BeepCount(), 0);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxLeaveWithoutPrinting) {
  Open();
  Click(D_ADDRESS);
  // A valid report and range are filled in, so empty output can only come from leaving, not from a
  // refused print.
  Range("A", "Z");
  Check([](WindowPtr) { WXT_KeyNamed("Escape"); });
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);

  Open();
  Check([](WindowPtr d) {
    WX_Rect frame = WXT_WindowRect(d);
    WXT_Click(frame.left + 2, frame.top);
  });
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_EQ(WXT_FindWindow("Print Report"), nullptr);
  EXPECT_EQ(Printed(), "");
  EXPECT_TRUE(Shown().empty());
}

}  // namespace

namespace {

// The arrows move among the report buttons, choosing as they go (Down the
// column, Right across); the label option is off again when a schedule
// report is reached this way, as when it is clicked.
TEST_F(DialogTest, ArrowKeysChooseAmongTheReports) {
  Open();
  Click(D_ADDRESS);
  Click(D_LABELS);
  // The queued steps hold a reference to this vector, so it must live until the last
  // WXT_RunUntilIdle.
  std::vector<int> chosen;
  Click(D_CLOSE);
  WXT_RunUntilIdle();
  // Opened again: the focus is on the chosen report, the arrows go on
  // from there.
  Open();
  WhenModal([&](WindowPtr d) {
    EXPECT_EQ(mail1, REPORT_LABELS);
    EXPECT_EQ(WND_GetI(d, WA_CURRENT_ITEM), D_ADDRESS);
    WXT_KeyNamed("Down");
  });
  // Each step first records what the previous key chose, then presses its own, so the results lag
  // one step behind. From the address report, Down gives schedule by name, Down by date, Up by
  // name again, and Right goes from item 8 to item 13.
  for (const char* key : {"Down", "Up", "Right"})
    WhenModal([&chosen, key](WindowPtr) {
      chosen.push_back(reportme);
      WXT_KeyNamed(key);
    });
  WhenModal([&](WindowPtr d) {
    chosen.push_back(reportme);
    EXPECT_EQ(DLG_GetIItem(d, D_CLIE_NAME + 1, IA_VALUE), 1);
    EXPECT_EQ(DLG_GetIItem(d, D_SCHE_NAME, IA_VALUE), 0);
    WXT_ClickItem(d, D_CLOSE);
  });
  WXT_RunUntilIdle();
  EXPECT_EQ(chosen, (std::vector<int>{REPORT_SCHE_NAME, REPORT_SCHE_DATE, REPORT_SCHE_NAME,
                                      REPORT_CLIE_DESC}));
  EXPECT_EQ(mail1, 0);
}

}  // namespace
