// The shell through the headless display: start-up, the about box, the menu
// commands, the end of a session.
#include <cstring>
#include <fstream>
#include <set>

#include "data/backups.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/open_windows.h"
#include "resources/store.h"
#include "tests/app/shell_fixture.h"

namespace shell_test {
namespace {

TEST_F(ShellTest, FirstStartCreatesFilesBacksThemUpAndReachesTheWindows) {
  std::string text = Start();
  // Both text-screen messages, in order, and nothing else: the backup worked.
  EXPECT_EQ(text, "\nChecking Data !!!\nBackup in Progress !!!");
  for (const char* name : kDataFiles) {
    EXPECT_TRUE(fs::is_regular_file(name)) << name;
    ASSERT_TRUE(fs::is_regular_file(fs::path("temp1/gen-000001") / name)) << name;
    EXPECT_EQ(fs::file_size(fs::path("temp1/gen-000001") / name), fs::file_size(name)) << name;
  }
  // The about box came up once, over the menu bar, with the countdown at
  // " 05 ", and is gone now.
  ASSERT_EQ(about_seen.size(), 1u);
  const std::string& seen = about_seen[0].screen;
  EXPECT_NE(seen.find("Version 1.1"), std::string::npos) << seen;
  EXPECT_NE(seen.find(" 05 "), std::string::npos) << seen;
  EXPECT_NE(seen.find("Records"), std::string::npos) << seen;
  EXPECT_EQ(WXT_FindWindow("Personal Orvalis"), nullptr);
  // The calendar and the clock were on screen behind the box.
  EXPECT_NE(seen.find("December, 2026"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Sun Mon Tue Wed Thu Fri Sat"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Dec 22 09:30 am 2026"), std::string::npos) << seen;  // the clock
  // The reminder came after the countdown of five seconds: with nothing in
  // the schedule, the one alert of the start.
  ASSERT_EQ(reminder_seen.size(), 1u);
  EXPECT_EQ(reminder_seen[0].title, "Alert");
  EXPECT_GE(reminder_seen[0].tick - about_seen[0].tick, 300);
  EXPECT_LE(reminder_seen[0].tick - about_seen[0].tick, 306);
  EXPECT_EQ(reminder_seen[0].screen.find("Version 1.1"), std::string::npos);
  ASSERT_EQ(WXT_Transcript().size(), 1u);
  EXPECT_EQ(WXT_Transcript()[0].text, "No Schedule for the Day !!!");
  // Busy through the binding; while the about box waits for Enter the
  // program waits for the user, and once the session waits it is normal.
  EXPECT_EQ(about_seen[0].cursor, CURSOR_NORMAL);
  EXPECT_EQ(about_seen[0].screen.find("Busy"), std::string::npos);
  EXPECT_EQ(WXT_CursorShape(), CURSOR_NORMAL);
}

TEST_F(ShellTest, StartWithoutTemp1AfterAnEarlierRun) {
  {
    // An earlier run left data files (closed cleanly) but no backup.
    testing::internal::CaptureStdout();
    startme();
    closeme();
    testing::internal::GetCapturedStdout();
    DataStore_ResetForTests();
  }
  ASSERT_FALSE(fs::exists("temp1"));
  EXPECT_EQ(Start(), "\nChecking Data !!!\nBackup in Progress !!!");
  for (const char* name : kDataFiles) EXPECT_TRUE(fs::exists(fs::path("temp1/gen-000001") / name)) << name;
  EXPECT_EQ(about_seen.size(), 1u);
}

TEST_F(ShellTest, BackupFailureIsOneLineAndStartUpGoesOn) {
  { std::ofstream("temp1") << "in the way"; }
  std::string text = Start();
  EXPECT_EQ(text.rfind("\nChecking Data !!!\nBackup in Progress !!!\nBackup of temp1 failed: ", 0), 0u)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  EXPECT_EQ(about_seen.size(), 1u);
  EXPECT_NE(WXT_Row(0).find("Records"), std::string::npos) << WXT_Screen();
}

// Both files of the address book lost since the last start: the start
// creates them empty but says, before the backup, which backup holds the
// records and how to put them back; that backup is kept.
TEST_F(ShellTest, LostAddressBookIsNamedWithTheBackupThatHoldsIt) {
  {
    testing::internal::CaptureStdout();
    startme();
    for (int i = 0; i < 3; ++i) {
      std::memset(&uc0[0], 0, sizeof(UC0));
      std::snprintf(uc0[0].last, sizeof uc0[0].last, "Last%d", i);
      ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
    }
    closeme();
    ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
    testing::internal::GetCapturedStdout();
    DataStore_ResetForTests();
  }
  fs::remove("kdb001.dat");
  fs::remove("kdb001.idx");
  std::string text = Start();
  std::string date = BACKUP_List(".").front().date;
  EXPECT_EQ(text, "\nChecking Data !!!\nkdb001.dat holds 0 records; the backup of " + date +
                      " in temp1/gen-000001 holds 3 records: to put it back, end here and run "
                      "\"orvalis-data restore . 1\"\nBackup in Progress !!!");
  EXPECT_TRUE(fs::exists("temp1/gen-000001/PINNED"));
  EXPECT_TRUE(fs::exists("temp1/gen-000002"));
  EXPECT_EQ(about_seen.size(), 1u);
}

// A data store that cannot be opened ends the program on the text screen
// before the backup: the copies of the previous start stay as they were.
TEST_F(ShellTest, FailedOpenEndsBeforeTheBackup) {
  fs::create_directory("temp1");
  { std::ofstream("temp1/kdb003.dat") << "previous backup"; }
  { std::ofstream("kdb003.dat") << "a data file whose key file is missing"; }
  EXPECT_EXIT(
      {
        WXT_UseHeadless(100, 30);
        MAIN_Start(0, nullptr);
      },
      testing::ExitedWithCode(1), "");
  std::ifstream in("temp1/kdb003.dat");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "previous backup");
  EXPECT_FALSE(fs::exists("temp1/kdb001.dat"));
  EXPECT_FALSE(fs::exists("temp1/gen-000001"));
}

TEST_F(ShellTest, WithoutCo11RscTheMenuBarIsCo11Txt) {
  fs::create_directory("scripts");
  fs::copy_file(ORVALIS_SOURCE_DIR "/resources/scripts/co11.txt", "scripts/co11.txt");
  ::setenv("WNDXPATH", (dir_ / "scripts").c_str(), 1);
  Start();
  std::string bar = WXT_Row(0);
  for (const char* title : {"File", "Records", "Calendar", "Desk", "Help"})
    EXPECT_NE(bar.find(title), std::string::npos) << bar;
  EXPECT_EQ(about_seen.size(), 1u);
  EXPECT_EQ(RSRC_Get("DLOG", 2100), nullptr);  // the dialogs of co11.rsc are absent
}

// The end box, from the menu or from anywhere with Alt-X (the key the File
// menu shows at the item); Cancel changes nothing.
TEST_F(ShellTest, CancelInTheEndBoxChangesNothing) {
  Start();
  Command("Calculator");
  std::vector<WindowPtr> before = Windows();
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "Alt-X" : "File > End Session");
    WXT_ClearTranscript();
    if (by_key)
      WXT_Key('x', 45, MOD_ALT);
    else
      ASSERT_TRUE(WXT_MenuCommand("ProgramExit"));
    WXT_Key(KEY_ESCAPE, SCAN_ESC);
    WXT_RunUntilIdle();
    ASSERT_EQ(WXT_Transcript().size(), 1u);
    const WXT_BoxRecord& box = WXT_Transcript().back();
    EXPECT_EQ(box.kind, "okbox");
    EXPECT_EQ(box.title, " End Session ");
    EXPECT_EQ(box.text, "This will end your Kestrune session");
    EXPECT_EQ(box.answer, 0);
    EXPECT_EQ(Windows(), before);
    EXPECT_TRUE(WX_IsRunning());
  }
  // The data store is still open: a read finds the empty file.
  EXPECT_EQ(DT_FSREC(2), 101);
}

// Unsaved notepad text is asked about after OK and before anything closes:
// Cancel there keeps the session, the data store and the text.
TEST_F(ShellTest, UnsavedNotepadCancelKeepsTheSession) {
  Start();
  Command("WordProc");
  WindowPtr note = WXT_FindWindow("Notepad");
  ASSERT_NE(note, nullptr);
  WXT_Text("draft");
  ASSERT_TRUE(WXT_MenuCommand("ProgramExit"));
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // OK in the end box
  WXT_Key(KEY_ESCAPE, SCAN_ESC);   // Cancel in the notepad's question
  WXT_RunUntilIdle();
  EXPECT_TRUE(WX_IsRunning());
  EXPECT_TRUE(WND_Exists(note));
  EXPECT_NE(WXT_WindowText(note).find("draft"), std::string::npos);
  EXPECT_EQ(DT_FSREC(2), 101);
}

void ReportEnd(int status) {
  std::fprintf(stderr, "status=%d ticks=%d\n", status, static_cast<int>(WXT_Ticks()));
  std::fflush(stderr);
  std::_Exit(status);
}

TEST_F(ShellTest, OkEndsTheSessionWithStatusZeroAfterTwoSeconds) {
  Start();
  int32_t from = WXT_Ticks();
  EXPECT_EXIT(
      {
        WXT_SetTerminateHook(ReportEnd);
        std::fprintf(stderr, "from=%d\n", static_cast<int>(from));
        WXT_MenuCommand("ProgramExit");
        WXT_Key(KEY_ENTER, SCAN_ENTER);
        WXT_RunUntilIdle();
        std::fprintf(stderr, "still running\n");
        std::_Exit(3);
      },
      testing::ExitedWithCode(0), "status=0 ticks=" + std::to_string(from + 120) + "\n");
}

TEST_F(ShellTest, ShowInfoAgainFromTheMenu) {
  Start();
  about_answered = nullptr;
  int32_t from = WXT_Ticks();
  Command("ShowInfo");
  ASSERT_EQ(about_seen.size(), 2u);
  EXPECT_NE(about_seen[1].screen.find(" 05 "), std::string::npos) << about_seen[1].screen;
  EXPECT_NE(about_seen[1].screen.find("Version 1.1"), std::string::npos);
  EXPECT_GE(WXT_Ticks() - from, 300);
  EXPECT_EQ(WXT_FindWindow("Personal Orvalis"), nullptr);
  EXPECT_EQ(reminder_seen.size(), 2u);  // the reminder follows every about box
}

// The bar shows the busy state through the whole countdown, whether the box
// came up at start or from the menu.
std::vector<std::string> bars_while_waiting;
void KeepTheBar(int) { bars_while_waiting.push_back(WXT_Row(0)); }

TEST_F(ShellTest, CountdownShowsBusyOnTheBarAtStartAndFromTheMenu) {
  for (bool from_menu : {false, true}) {
    bars_while_waiting.clear();
    WXT_SetDelayHook(KeepTheBar);
    if (from_menu) {
      about_answered = nullptr;
      Command("ShowInfo");
    } else {
      Start();
    }
    WXT_SetDelayHook(nullptr);
    ASSERT_GE(bars_while_waiting.size(), 5u) << (from_menu ? "menu" : "start");
    for (const std::string& bar : bars_while_waiting)
      EXPECT_NE(bar.find("Busy"), std::string::npos) << (from_menu ? "menu: " : "start: ") << bar;
    EXPECT_EQ(WXT_CursorShape(), CURSOR_NORMAL);
  }
}

// During the countdown nothing is handled: keys typed meanwhile wait in the
// queue and reach what comes after the box: the reminder, then the window
// in front.
TEST_F(ShellTest, CountdownLastsFiveSecondsAndKeysWaitForIt) {
  Start();
  Command("Calculator");
  WindowPtr calc = WXT_FindWindow("Calculator");
  ASSERT_NE(calc, nullptr);
  WXT_ClearTranscript();
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // closes the box
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // typed during the countdown: answers the reminder
  WXT_Text("42");                  // and these reach the calculator
  int32_t from = WXT_Ticks();
  ShowInfo();
  EXPECT_EQ(WXT_Ticks() - from, 300);
  ASSERT_EQ(WXT_Transcript().size(), 1u);
  EXPECT_EQ(WXT_Transcript()[0].text, "No Schedule for the Day !!!");
  EXPECT_EQ(WXT_Pending(), 2);
  EXPECT_EQ(WXT_FindWindow("Personal Orvalis"), nullptr);
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find("42"), std::string::npos) << WXT_WindowText(calc);
}

TEST_F(ShellTest, AboutBoxIgnoresEverythingButEnter) {
  Start();
  about_answered = nullptr;
  about_action = [](WindowPtr box) {
    WX_Rect r = WXT_WindowRect(box);
    WXT_Key(KEY_ESCAPE, SCAN_ESC);
    WXT_Key(' ', SCAN_SPACE);
    WXT_Key('q');
    WXT_Click(r.left + 2, r.top);                     // the close box
    WXT_Click((r.left + r.right) / 2, r.top + 4);     // the icons' row
    WXT_Click((r.left + r.right) / 2, r.bottom - 5);  // the countdown
    WXT_Key(KEY_LINEFEED);                            // line feed counts as Enter
  };
  ShowInfo();
  ASSERT_EQ(about_seen.size(), 2u);
  ASSERT_EQ(reminder_seen.size(), 2u);
  // All but the line feed was dropped: the countdown, then the reminder.
  EXPECT_GE(reminder_seen[1].tick - about_seen[1].tick, 300);
  EXPECT_LE(reminder_seen[1].tick - about_seen[1].tick, 306);
  EXPECT_EQ(WXT_Pending(), 0);
  EXPECT_EQ(WXT_FindWindow("Personal Orvalis"), nullptr);
}

// Commands of modules still to come are on the menu but not bound: choosing
// one does nothing.
TEST_F(ShellTest, UnboundCommandDoesNothing) {
  Start();
  WXT_ClearTranscript();  // the start's reminder
  std::vector<WindowPtr> before = Windows();
  for (const char* name : {"Scheduler", "Clients", "Comments", "PrintOneOn", "TimeZoneOn",
                           "HelpAdd000", "HelpCal000"}) {
    if (RSRC_GetNamed("IPRC", name)) continue;  // bound in this build
    Command(name);
    EXPECT_EQ(Windows(), before) << name;
    EXPECT_TRUE(WXT_Transcript().empty()) << name;
  }
}

// The screen column of a byte offset into a row (rows are UTF-8).
int Column(const std::string& row, size_t offset) {
  int col = 0;
  for (size_t i = 0; i < offset && i < row.size(); ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

// The menu bar by mouse: a click on "Desk", then on "Calculator".
TEST_F(ShellTest, MenuByMouse) {
  Start();
  size_t desk = WXT_Row(0).find("Desk");
  ASSERT_NE(desk, std::string::npos) << WXT_Row(0);
  WXT_Click(Column(WXT_Row(0), desk) + 1, 0);
  WXT_RunUntilIdle();
  ASSERT_TRUE(WXT_MenuOpen());
  int row = 1;
  size_t col = std::string::npos;
  for (; row < 10 && col == std::string::npos; ++row) col = WXT_Row(row).find("Calculator");
  ASSERT_NE(col, std::string::npos) << WXT_Screen();
  WXT_Click(Column(WXT_Row(row - 1), col) + 2, row - 1);
  WXT_RunUntilIdle();
  EXPECT_FALSE(WXT_MenuOpen());
  EXPECT_NE(WXT_FindWindow("Calculator"), nullptr) << WXT_Screen();
}

TEST_F(ShellTest, BoundCommandsOpenTheirWindows) {
  Start();
  Command("Calculator");
  EXPECT_NE(WXT_FindWindow("Calculator"), nullptr);
  Command("WordProc");
  EXPECT_NE(WXT_FindWindow("Notepad"), nullptr);
  Command("AddressBook");
  EXPECT_EQ(addraddon, 1);
}

}  // namespace
}  // namespace shell_test
