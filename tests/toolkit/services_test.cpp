// Alerts, the OK box, the busy cursor, the file search, dates and regions.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/toolkit/fixture.h"

namespace {

// Checks the toolkit's modal boxes, cursor, path search, date arithmetic and regions against fixed
// expected values. The box tests run on the scripted screen of the fixture: input or an automatic
// answer is arranged first, then the blocking call is made, then the transcript, the key queue or
// the menu bar row is read. Where the box must be looked at while it is still open, a small
// background window does it from its event procedure and passes the text out through a global
// string. The date and region tests need no window, and the path search test works on real files
// in the temporary directory.
TEST_F(Toolkit, OkBoxAnswersAndIsRecorded) {
  struct Case {
    const char* key;
    int answer;
  } cases[] = {{"Enter", 1}, {"Escape", 0}};
  for (const Case& c : cases) {
    WXT_ClearTranscript();
    // The key has to be queued before the call, because UT_OKBox returns only once the box has
    // been answered.
    WXT_KeyNamed(c.key);
    EXPECT_EQ(UT_OKBox(" End Session ", "This will end your Kestrune session", 2), c.answer) << c.key;
    ASSERT_EQ(WXT_Transcript().size(), 1u);
    const WXT_BoxRecord& r = WXT_Transcript()[0];
    EXPECT_EQ(r.kind, "okbox");
    EXPECT_EQ(r.title, " End Session ");
    EXPECT_EQ(r.answer, c.answer);
  }
  // The buttons are shown with their captions.
  WXT_KeyNamed("Tab");
  WXT_KeyNamed("Space");  // Tab from OK to Cancel, then press it
  EXPECT_EQ(UT_OKBox(" Not Found ", " Name not found ... Show First Record ? ", 2), 0);
}

// The alert formats its arguments as printf does and returns 1 on Enter. No pending input
// afterwards shows that the box itself consumed the key.
TEST_F(Toolkit, AlertShowsTheTextAsAModalBox) {
  WXT_KeyNamed("Enter");
  EXPECT_EQ(ALRT_Alert("\nUnable to edit record error=%d file number=%d", 101, 1), 1);
  EXPECT_EQ(WXT_LastAlert(), "\nUnable to edit record error=101 file number=1");
  EXPECT_EQ(WXT_Pending(), 0);
  WXT_KeyNamed("Escape");  // Escape acknowledges an alert too
  ALRT_Alert("No Data Yet ...");
  EXPECT_EQ(WXT_Pending(), 0);
}

// While an alert waits, a background window reads the box and answers it.
std::string g_box_text;
// Acts once per round: a filled g_box_text stops later background events from queuing a second
// Enter, so the string must be cleared before each alert. The text is read before Enter is queued,
// while the box is still there.
int ReadBoxThenEnter(WindowPtr, EVNT_Record* ev) {
  WindowPtr modal = WXT_ModalWindow();
  if (ev->what != EV_BACKGROUND || modal == nullptr || !g_box_text.empty()) return 1;
  g_box_text = WXT_WindowText(modal);
  WXT_KeyNamed("Enter");
  return 1;
}

TEST_F(Toolkit, AlertBeginningWithALineFeedShowsNoEmptyFirstLine) {
  EventProc reader = ReadBoxThenEnter;
  ASSERT_NE(DLG_New(WA_TITLE, "", WA_RECT_CELLS, 78, 22, 79, 23, WA_BACKGROUND_EVENTS, 1,
                    WA_EVENT_PROC, reader, 0),
            nullptr);
  for (const char* text : {"\nUnable to add record error=2 file number=4",
                           "\n\nUnable to add record error=2 file number=4\n"}) {
    g_box_text.clear();
    // No key is waiting when the alert opens. The answer comes only from the background procedure,
    // so idle time has to be allowed first.
    WXT_AllowIdleTicks(60);
    // Passing the text through "%s" keeps it from being read as a format itself.
    ALRT_Alert("%s", text);
    ASSERT_FALSE(g_box_text.empty());
    // The icon's row holds the first line of text.
    std::size_t icon = g_box_text.find("(!)");
    ASSERT_NE(icon, std::string::npos) << g_box_text;
    std::size_t row_end = g_box_text.find('\n', icon);
    // With no line feed after the icon, npos as the count takes the rest of the string. Otherwise
    // the count is a difference: an icon at 30 and a line feed at 75 give 45 characters.
    std::string icon_row = g_box_text.substr(icon, row_end == std::string::npos ? row_end : row_end - icon);
    EXPECT_NE(icon_row.find("Unable to add record error=2 file number=4"), std::string::npos)
        << g_box_text;
  }
}

// The answer stays in force until it is set again, so the alert is also answered under the cancel
// setting. It is the second of three boxes, hence index 1 in the transcript.
TEST_F(Toolkit, AutoAnswerNeedsNoKeys) {
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  EXPECT_EQ(UT_OKBox("t", "x", 2), 0);
  ALRT_Alert("Too Many Windows Open!!!");
  WXT_AutoAnswer(WXT_ANSWER_OK);
  EXPECT_EQ(UT_OKBox("t", "y", 2), 1);
  ASSERT_EQ(WXT_Transcript().size(), 3u);
  EXPECT_TRUE(WXT_Transcript()[1].automatic);
  EXPECT_EQ(WXT_Transcript()[1].text, "Too Many Windows Open!!!");
}

TEST_F(Toolkit, BusyCursorShowsOnTheBar) {
  WX_SetCursor(CURSOR_BUSY);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_CursorShape(), 5);
  EXPECT_NE(WXT_Row(0).find("Busy"), std::string::npos);
  WX_SetCursor(CURSOR_NORMAL);
  EXPECT_EQ(WXT_Row(0).find("Busy"), std::string::npos);
  WX_Beep();
  EXPECT_EQ(WXT_BeepCount(), 1);
}

// While a modal box waits for the user the bar must not say Busy: the
// program is waiting, not working. The shape set before the box is back
// once it is answered.
std::string bar_while_waiting;
int NoteTheBarThenAnswer(WindowPtr, EVNT_Record* ev) {
  if (ev->what != EV_BACKGROUND || WXT_ModalWindow() == nullptr) return 1;
  bar_while_waiting = WXT_Row(0);
  WXT_Key(KEY_ENTER, SCAN_ENTER);
  return 1;
}

TEST_F(Toolkit, ModalBoxesWaitWithoutTheBusyCursorAndGiveItBack) {
  ASSERT_NE(DLG_New(WA_TITLE, "", WA_RECT_CELLS, 78, 22, 79, 23, WA_SELECT_ON_CREATE, 0,
                    WA_BACKGROUND_EVENTS, 1, WA_EVENT_PROC, NoteTheBarThenAnswer, 0),
            nullptr);
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so both kinds of box can share
    // one loop.
    void (*ask)();
  } cases[] = {
      {"alert", [] { ALRT_Alert("No Schedule for the Day !!!"); }},
      {"OK box", [] { UT_OKBox(" Print Error ", "Check your printer and cable connection", 2); }},
  };
  for (const Case& c : cases) {
    bar_while_waiting.clear();
    WX_SetCursor(CURSOR_BUSY);
    WXT_AllowIdleTicks(600);
    c.ask();
    // An empty string would pass the search for "Busy" below, so this first proves that the
    // background procedure ran while the box was open.
    ASSERT_FALSE(bar_while_waiting.empty()) << c.what;
    EXPECT_EQ(bar_while_waiting.find("Busy"), std::string::npos) << c.what << ": " << bar_while_waiting;
    EXPECT_EQ(WXT_CursorShape(), CURSOR_BUSY) << c.what;
    WX_SetCursor(CURSOR_NORMAL);
  }
}

TEST(PathFileLook, TakesTheFirstDirectoryWithReadAndWriteAccess) {
  // The process id in the names keeps test runs going on at the same time out of each other's
  // directories.
  std::string base = ::testing::TempDir() + "/pfl" + std::to_string(getpid());
  std::string ro = base + "_ro", rw = base + "_rw";
  mkdir(ro.c_str(), 0755);
  mkdir(rw.c_str(), 0755);
  std::ofstream(ro + "/doc.txt") << "x";
  std::ofstream(rw + "/doc.txt") << "y";
  chmod((ro + "/doc.txt").c_str(), 0444);
  char out[UT_PATH_MAX];
  std::string paths = ro + ";" + rw;
  bool root = geteuid() == 0;  // root may write a read-only file
  UT_PathFileLook(paths.c_str(), "doc.txt", out, 0);
  // The read-only copy comes first in the list, so an ordinary user gets the second directory,
  // while root can write both and gets the first.
  EXPECT_EQ(std::string(out), (root ? ro : rw) + "/doc.txt");
  UT_PathFileLook(nullptr, "doc.txt", out, 0);
  EXPECT_EQ(std::string(out), "doc.txt");
  UT_PathFileLook(paths.c_str(), "/abs/name.doc", out, 0);
  EXPECT_EQ(std::string(out), "/abs/name.doc");
  // A name found in no directory comes back unchanged, just as it does with a null list.
  UT_PathFileLook(paths.c_str(), "missing.doc", out, 0);
  EXPECT_EQ(std::string(out), "missing.doc");
  // A candidate longer than the result buffer is passed over.
  std::string deep = std::string(200, 'd') + ";" + rw;
  UT_PathFileLook(deep.c_str(), "doc.txt", out, 0);
  EXPECT_EQ(std::string(out), rw + "/doc.txt");
}

TEST(Dates, SerialsWeekdaysAndMonths) {
  struct Case {
    int y, m, d;
    int weekday;
  } cases[] = {
      {1992, 3, 1, 0},   // a Sunday
      {1901, 1, 1, 2},   // a Tuesday
      {1993, 12, 5, 0},
      {2000, 2, 29, 2},
      {1900, 1, 1, 0},
      {2099, 12, 31, 4},
  };
  for (const Case& c : cases) {
    int32_t s = DATE_Encode(c.y, c.m, c.d);
    ASSERT_GT(s, 0) << c.y << "-" << c.m << "-" << c.d;
    // Weekdays count from 0 for Sunday. 1 January 1900 was really a Monday but is 0 here, because
    // the extra 29 February sets the days before it back by one. A year of 366 days later, 366 % 7
    // = 2 gives the correct Tuesday for 1 January 1901.
    EXPECT_EQ(DATE_WeekDay(s), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    ASSERT_EQ(DATE_Decode(s, &y, &m, &d), 1);
    // Packing the date into one number, such as 19920301, compares year, month and day at once.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  EXPECT_EQ(DATE_Encode(1900, 2, 29), 60);  // February 1900 has 29 days here
  // Zero marks a date that cannot be encoded, either because the day does not exist or because the
  // year lies past 2099. Valid serials are above zero.
  EXPECT_EQ(DATE_Encode(1999, 2, 29), 0);
  EXPECT_EQ(DATE_Encode(2100, 1, 1), 0);
  // The first index picks the common or leap year row. Months count from 1, so 2 is February, as
  // 12 is December in the names.
  EXPECT_EQ(DATE_DayTable[DATE_IsLeapYear(2000)][2], 29);
  EXPECT_EQ(DATE_DayTable[DATE_IsLeapYear(1999)][2], 28);
  EXPECT_STREQ(DATE_MonthNames[12], "December");
  int y, m, d;
  DATE_Decode(DATE_AddMonths(DATE_Encode(1993, 1, 31), -1), &y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19921231);
  // A day the target month lacks is cut to its last day: 31 January 1992 plus one month gives 29
  // February.
  DATE_Decode(DATE_AddMonths(DATE_Encode(1992, 1, 31), 1), &y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19920229);
  // Results in 2100 or 1899 fall outside the range and give 0, not the nearest valid date.
  EXPECT_EQ(DATE_AddMonths(DATE_Encode(2099, 6, 1), 12), 0);
  EXPECT_EQ(DATE_AddMonths(DATE_Encode(1900, 6, 1), -12), 0);
}

TEST(Regions, StripsShrinkTheBoundsAndHolesAreKept) {
  WX_Rect content, bottom, right, hole;
  WX_SetRect(&content, 0, 0, 240, 192);
  WX_SetRect(&bottom, 0, 176, 240, 192);
  WX_SetRect(&right, 222, 0, 240, 192);
  WX_SetRect(&hole, 10, 10, 20, 20);
  WX_Region r;
  RGN_Rect(&r, &content);
  RGN_DiffRect(&r, &bottom);
  // This strip reaches down to 192, past the bottom already cut to 176. It still covers the full
  // height of what is left, so the right bound moves in from 240 to 222.
  RGN_DiffRect(&r, &right);
  EXPECT_EQ(r.bounds.right, 222);
  EXPECT_EQ(r.bounds.bottom, 176);
  // A hole in the middle touches no edge and cannot show in the bounds, so single points are
  // tested: one in the hole, one beside it and one in the right strip removed earlier.
  RGN_DiffRect(&r, &hole);
  EXPECT_EQ(RGN_PtIn(&r, 15, 15), 0);
  EXPECT_EQ(RGN_PtIn(&r, 30, 30), 1);
  EXPECT_EQ(RGN_PtIn(&r, 230, 30), 0);
}

}  // namespace
