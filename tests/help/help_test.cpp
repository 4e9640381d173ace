// The help viewer through the headless display: each help command shows its
// document from the first line and scrolls to its last, the text cannot be
// changed, the document is found along WNDXPATH, the current directory and
// the installed directory with read access alone, a missing or oversized
// document is reported, and F1 opens the document of the window in front.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "data/db.h"
#include "help/help.h"
#include "resources/path.h"
#include "resources/reader.h"
#include "resources/store.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

namespace fs = std::filesystem;

const std::string kScripts = ORVALIS_SOURCE_DIR "/resources/scripts";
const std::string kDocs = ORVALIS_SOURCE_DIR "/resources/docs";

// Work waiting for a modal window, in order. WhenModal appends and Stepper takes from the front,
// one step per background event.
std::deque<std::function<void(WindowPtr)>> steps;

// Takes background events (they flow while a modal loop waits) and runs the
// next step on the modal window.
int Stepper(WindowPtr, EVNT_Record* ev) {
  if (ev->what != EV_BACKGROUND || steps.empty()) return 1;
  // Without a modal window the step stays queued for a later event, so steps may be queued before
  // the window they act on exists.
  WindowPtr modal = WXT_ModalWindow();
  if (modal == nullptr) return 1;
  // Taken off the queue before it runs: a step may cause further events, and they must find the
  // next step rather than this one again.
  auto step = std::move(steps.front());
  steps.pop_front();
  step(modal);
  return 1;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With no newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Trailing newlines are ignored. For "a\nbc\n" the last other character is at 3 and the newline
// before it at 1, so the result is the 2 characters from 2, "bc".
std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The toolkit hands back a pointer and a length, so the string is built from both and does not
// rely on a terminating zero. A null pointer gives an empty string.
std::string ItemText(WindowPtr w, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(w, item, IA_TEXT, &length, &text);
  return text ? std::string(text, size_t(length)) : "";
}

bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("orvalis_help_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ::setenv("WNDXPATH", (kScripts + ";" + kDocs).c_str(), 1);
    RSRC_SetInstalledDir((dir_ / "not-installed").c_str());
    steps.clear();

    WXT_Start(80, 24);
    ASSERT_EQ(RSRC_OpenResourceFile("co11.txt"), 1);
    ASSERT_EQ(RSRC_OpenResourceFile("co11.rsc"), 1);
    HelpClie000();
    HelpComm000();
    HelpAdd000();
    HelpSche000();
    HelpCal000();
    HelpPrint000();
    HelpDesk000();
    WX_SetHelpKeyProc(HELP_Key);
    MENU_SetBar(3);
    MENU_DrawBar();
    WXT_AutoAnswer(WXT_ANSWER_OK);
    ASSERT_NE(DLG_New(WA_TITLE, "", WA_RECT_CELLS, 78, 22, 79, 23, WA_SELECT_ON_CREATE, 0,
                      WA_BACKGROUND_EVENTS, 1, WA_EVENT_PROC, Stepper, 0),
              nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(steps.empty()) << "steps left unused";
    WXT_Reset();
    RSRC_ResetForTests();
    RSRC_SetInstalledDir(nullptr);
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  // Queues a step for the next time a modal loop waits.
  static void WhenModal(std::function<void(WindowPtr)> step) {
    steps.push_back(std::move(step));
    WXT_AllowIdleTicks(600);
  }
  // Opens `command`'s viewer, records what it shows, then closes it with
  // its button. Returns the viewer's text item as it stood when opened.
  struct Seen {
    std::string title, text, window, scrolled;
    int dialog = 0;
  };
  // Both steps are queued before `open_it` runs, because the viewer's modal loop is what plays
  // them. The first records the opening state and sends Ctrl+End; the second runs on a later
  // background event, records the scrolled window and closes the viewer.
  static Seen Open(const std::function<void()>& open_it) {
    Seen seen;
    WhenModal([&seen](WindowPtr w) {
      seen.title = WXT_Title(w);
      seen.text = ItemText(w, HELP_TEXT);
      seen.window = WXT_WindowText(w);
      seen.dialog = WND_GetI(w, WA_DLOG_NUMBER);
      WXT_Key(0, SCAN_END, MOD_CTRL);
    });
    WhenModal([&seen](WindowPtr w) {
      seen.scrolled = WXT_WindowText(w);
      WXT_ClickItem(w, HELP_CLOSE);
    });
    open_it();
    WXT_RunUntilIdle();
    return seen;
  }
  // The assertion sits in the lambda because ASSERT_TRUE returns without a value, which a function
  // returning Seen cannot do. On failure it leaves just the lambda.
  static Seen Command(const char* name) {
    return Open([name] { ASSERT_TRUE(WXT_MenuCommand(name)) << name; });
  }
  fs::path home_, dir_;
};

// ---- The five commands --------------------------------------------------------

struct CommandCase {
  // The menu command, the number of the dialog it must open and the shipped file that dialog must
  // show.
  const char* command;
  int dialog;
  const char* document;
};
const CommandCase kCommands[] = {
    {"HelpAdd000", 102, "address1.doc"}, {"HelpClie000", 104, "clients.doc"},
    {"HelpComm000", 106, "comments.doc"}, {"HelpSche000", 112, "schedule.doc"},
    {"HelpCal000", 114, "calendar.doc"},  {"HelpPrint000", 116, "printer.doc"},
    {"HelpDesk000", 118, "desk.doc"},
};

TEST_F(HelpTest, EachCommandShowsItsDocumentFromTheTopAndScrollsToItsEnd) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.command);
    std::string doc = FileText(fs::path(kDocs) / c.document);
    Seen seen = Command(c.command);
    EXPECT_EQ(seen.dialog, c.dialog);
    EXPECT_EQ(seen.text, doc);
    EXPECT_TRUE(Contains(seen.window, FirstLine(doc)));
    // Gives the scrolling checks below their meaning: if the last line were visible at once,
    // finding it after Ctrl+End would prove nothing.
    EXPECT_FALSE(Contains(seen.window, LastLine(doc)));  // longer than one screen
    EXPECT_TRUE(Contains(seen.scrolled, LastLine(doc)));
    EXPECT_FALSE(Contains(seen.scrolled, FirstLine(doc)));
    EXPECT_EQ(WXT_ModalWindow(), nullptr) << "the viewer is closed";
    // An empty transcript means that no alert came up on the way.
    EXPECT_TRUE(WXT_Transcript().empty());
  }
}

TEST_F(HelpTest, OnlyTheCloseButtonEscapeOrEnterEndTheViewer) {
  // Counts the steps that still found the viewer open. The second step proves that the click in
  // the text and Page Down left it open, the third that the scroll bar did, hence 2 at the end;
  // Escape then closes it.
  int closed_after = 0;
  WhenModal([](WindowPtr w) { WXT_ClickItem(w, HELP_TEXT); WXT_Key(0, SCAN_PGDN); });
  WhenModal([&](WindowPtr w) {
    ++closed_after;
    WXT_ClickItem(w, HELP_BAR);  // the scroll bar is not the close button
  });
  WhenModal([&](WindowPtr) {
    ++closed_after;
    WXT_Key(KEY_ESCAPE, SCAN_ESC);
  });
  ASSERT_TRUE(WXT_MenuCommand("HelpAdd000"));
  WXT_RunUntilIdle();
  EXPECT_EQ(closed_after, 2);
  EXPECT_EQ(WXT_ModalWindow(), nullptr);

  // Enter needs a viewer of its own, since Escape has already ended the first one.
  WhenModal([](WindowPtr) { WXT_Key(KEY_ENTER, SCAN_ENTER); });
  ASSERT_TRUE(WXT_MenuCommand("HelpCal000"));
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

TEST_F(HelpTest, TypingChangesNeitherTheTextNorTheFile) {
  // Works on a copy, placed on the search path instead of the shipped directory, so that a write
  // by the viewer could not damage the source file.
  fs::copy_file(fs::path(kDocs) / "address1.doc", dir_ / "address1.doc");
  ::setenv("WNDXPATH", (kScripts + ";" + dir_.string()).c_str(), 1);
  const std::string before = FileText(dir_ / "address1.doc");
  std::string after_typing;
  int beeps = 0;
  WhenModal([&](WindowPtr w) {
    // Holds the starting count here; the next step turns it into the difference.
    beeps = WXT_BeepCount();
    WXT_ClickItem(w, HELP_TEXT);
    WXT_Text("xyz");
    WXT_Key(KEY_BACKSPACE, SCAN_BACKSPACE);
    WXT_Key(0, SCAN_DELETE);
    WXT_Key(22, 0, MOD_CTRL);  // paste
  });
  WhenModal([&](WindowPtr w) {
    after_typing = ItemText(w, HELP_TEXT);
    beeps = WXT_BeepCount() - beeps;
    WXT_ClickItem(w, HELP_CLOSE);
  });
  ASSERT_TRUE(WXT_MenuCommand("HelpAdd000"));
  WXT_RunUntilIdle();
  EXPECT_EQ(after_typing, before);
  // One beep for each refused key: three letters, Backspace, Delete and paste.
  EXPECT_EQ(beeps, 6);
  EXPECT_EQ(FileText(dir_ / "address1.doc"), before);
  // Opening the document again shows that the next viewer also starts from the unchanged text.
  EXPECT_EQ(Command("HelpAdd000").text, before);
}

// ---- Finding the document --------------------------------------------------------

TEST_F(HelpTest, WithoutWndxpathTheCurrentDirectoryThenTheInstalledOneServe) {
  ::unsetenv("WNDXPATH");
  // The first round has no calendar.doc in the current directory, so the installed one is found.
  // Adding a file there for the second round must then hide the installed one.
  fs::create_directories(dir_ / "share");
  std::ofstream(dir_ / "share" / "calendar.doc") << "installed calendar help\n";
  RSRC_SetInstalledDir((dir_ / "share").c_str());
  EXPECT_EQ(Command("HelpCal000").text, "installed calendar help\n");

  std::ofstream(dir_ / "calendar.doc") << "calendar help here\n";
  EXPECT_EQ(Command("HelpCal000").text, "calendar help here\n");
}

TEST_F(HelpTest, AReadOnlyDocumentOnALongPathIsFound) {
  // A directory name far beyond the 120 characters of a fixed path buffer.
  fs::path deep = dir_ / std::string(150, 'd');
  fs::create_directories(deep);
  std::ofstream(deep / "schedule.doc") << "schedule help\n";
  // With no write permission for anyone, the file is found just when the search asks for read
  // access and nothing more.
  fs::permissions(deep / "schedule.doc", fs::perms::owner_read | fs::perms::group_read |
                                             fs::perms::others_read);
  ::setenv("WNDXPATH", (kScripts + ";" + deep.string() + ";" + kDocs).c_str(), 1);
  // The shipped directory comes later on the path, so a skipped long directory would show up as
  // the shipped text instead of this one.
  EXPECT_EQ(Command("HelpSche000").text, "schedule help\n");
}

TEST_F(HelpTest, AnUnreadableDocumentIsPassedOverForTheNextDirectory) {
  // File permissions do not stop root, so the locked file would be read and the fallback never
  // reached.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  fs::create_directories(dir_ / "locked");
  std::ofstream(dir_ / "locked" / "comments.doc") << "unreadable\n";
  fs::permissions(dir_ / "locked" / "comments.doc", fs::perms::none);
  ::setenv("WNDXPATH", (kScripts + ";" + (dir_ / "locked").string() + ";" + kDocs).c_str(), 1);
  // The locked file comes first on the path, so getting the shipped text proves that the search
  // went on past it.
  EXPECT_EQ(Command("HelpComm000").text, FileText(fs::path(kDocs) / "comments.doc"));
}

TEST_F(HelpTest, AMissingDocumentSaysWhatWasLookedForAndWhere) {
  ::setenv("WNDXPATH", (kScripts + ";" + (dir_ / "nothing here").string()).c_str(), 1);
  // A made-up directory, so that the message can be checked for naming the installed place too.
  RSRC_SetInstalledDir("/nowhere/share/orvalis");
  Seen seen = Command("HelpClie000");
  // The report must name the document and every place searched: both WNDXPATH entries, the current
  // directory and the installed one.
  for (const std::string& part :
       {std::string("\"clients.doc\" was not found"), kScripts, (dir_ / "nothing here").string(),
        fs::current_path().string() + "   (the current directory)",
        std::string("/nowhere/share/orvalis")})
    EXPECT_TRUE(Contains(seen.text, part)) << part << "\nin:\n" << seen.text;
  EXPECT_TRUE(Contains(seen.window, "\"clients.doc\" was not found"));
  // The report stands in the viewer's own text item, so no alert is expected.
  EXPECT_TRUE(WXT_Transcript().empty());
}

TEST_F(HelpTest, AnOversizedDocumentIsRefusedWithAnEmptyText) {
  // One character over the limit, the smallest size that must be refused.
  std::ofstream(dir_ / "address1.doc") << std::string(TE_MAX_TEXT + 1, 'x');
  ::setenv("WNDXPATH", (kScripts + ";" + dir_.string()).c_str(), 1);
  Seen seen = Command("HelpAdd000");
  EXPECT_EQ(seen.text, "");
  EXPECT_EQ(WXT_LastAlert(), "File is too large for the NotePad.");

  // Exactly as long as the text item holds: shown whole.
  WXT_ClearTranscript();
  // Opening the stream again truncates the file, so its size is now exactly the limit.
  std::ofstream(dir_ / "address1.doc") << std::string(TE_MAX_TEXT, 'y');
  EXPECT_EQ(Command("HelpAdd000").text.size(), size_t(TE_MAX_TEXT));
  EXPECT_TRUE(WXT_Transcript().empty());
}

TEST_F(HelpTest, AMissingHelpDialogDoesNothing) {
  // Drops the resources SetUp loaded. The dialogs come from co11.rsc, which is not opened again
  // here, so the menu texts are there but dialog 102 is not.
  RSRC_ResetForTests();
  ASSERT_EQ(RSRC_OpenResourceFile("co11.txt"), 1);
  HelpAdd();  // no dialog 102: returns at once, nothing shown
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_TRUE(WXT_Transcript().empty());
}

// ---- F1 ----------------------------------------------------------------------------

// Dialogs numbered as each family's windows, made from a small script.
constexpr char kFamilyDialogs[] =
    "DLOG 2100 \"a\" 1 \"A\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 2110 \"b\" 1 \"B\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 2220 \"c\" 1 \"C\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 2300 \"d\" 1 \"D\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 2410 \"e\" 1 \"E\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 3000 \"f\" 1 \"F\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 5000 \"g\" 1 \"G\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 5200 \"h\" 1 \"H\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n"
    "DLOG 5210 \"i\" 1 \"I\"; 48 2 2 30 6; 903 \"x\" 202 1 1;\n";

TEST_F(HelpTest, F1OpensTheDocumentOfTheFamilyInFront) {
  ASSERT_EQ(RSRC_ReadScript(kFamilyDialogs, sizeof kFamilyDialogs - 1), 9);
  const struct {
    int dialog;
    int help;
  } cases[] = {{2100, 102}, {2110, 102}, {2220, 112}, {2300, 106}, {2410, 104},
               {3000, 114}, {5000, 114}, {5200, 116}, {5210, 116}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    WindowPtr w = DLOG_New(c.dialog);
    ASSERT_NE(w, nullptr);
    WXT_RunUntilIdle();
    Seen seen = Open([] { WXT_KeyNamed("F1"); });
    EXPECT_EQ(seen.dialog, c.help);
    EXPECT_FALSE(seen.text.empty());
    DLG_Dispose(w);
  }
}

TEST_F(HelpTest, F1OverAModalWindowOfNoFamilyServesTheWindowBehind) {
  ASSERT_EQ(RSRC_ReadScript(kFamilyDialogs, sizeof kFamilyDialogs - 1), 9);
  ASSERT_NE(DLOG_New(2300), nullptr);
  WindowPtr box = DLG_New(WA_TITLE, "Question", WA_RECT_CELLS, 10, 10, 30, 13, CTRL_BUTTON, "OK",
                          IA_POS_CELLS, 1, 1, 0);
  ASSERT_NE(box, nullptr);
  int help = 0;
  WhenModal([](WindowPtr) { WXT_KeyNamed("F1"); });
  WhenModal([&](WindowPtr viewer) {
    help = WND_GetI(viewer, WA_DLOG_NUMBER);
    // F1 inside the viewer opens no second one.
    WXT_KeyNamed("F1");
    WXT_ClickItem(viewer, HELP_CLOSE);
  });
  WhenModal([](WindowPtr modal) { WXT_ClickItem(modal, 1); });
  EXPECT_EQ(DLG_SimpleModal(box), 1);
  EXPECT_EQ(help, 106);
  EXPECT_TRUE(steps.empty());
}

TEST_F(HelpTest, F1InFrontOfTheCalendarOrTheClockOpensTheCalendarDocument) {
  DataStore_SetSyncing(false);
  startme();  // the calendar reads the schedule
  // Both functions take nothing and return the new window, so one loop covers them.
  for (WindowPtr (*open)() : {DESKTOP_Calendar, CLOCK_New}) {
    WindowPtr w = open();
    ASSERT_NE(w, nullptr);
    // The calendar is still open when the clock's turn comes, so the window under test is brought
    // to the front explicitly.
    WND_Select(w);
    WXT_RunUntilIdle();
    EXPECT_EQ(Open([] { WXT_KeyNamed("F1"); }).dialog, 114);
  }
  // Ends what startme began, once both windows have been tried.
  closeme();
}

// The notepad and the calculator have their own document, also when they
// stand in front of a record window (never the one behind); a plain
// window of no family gets nothing.
TEST_F(HelpTest, F1InFrontOfTheNotepadOrCalculatorOpensTheirDocumentNeverTheOneBehind) {
  ASSERT_EQ(RSRC_ReadScript(kFamilyDialogs, sizeof kFamilyDialogs - 1), 9);
  ASSERT_NE(DLOG_New(2300), nullptr);  // a comments window behind
  for (WindowPtr (*open)() : {TEDIT_New, DESKTOP_Calculator}) {
    WindowPtr w = open();
    ASSERT_NE(w, nullptr);
    WXT_RunUntilIdle();
    Seen seen = Open([] { WXT_KeyNamed("F1"); });
    EXPECT_EQ(seen.dialog, 118);
    EXPECT_NE(seen.text.find("NOTEPAD AND CALCULATOR"), std::string::npos);
    WND_Dispose(w);
  }
  ASSERT_NE(DLG_New(WA_TITLE, "Plain", WA_RECT_CELLS, 10, 10, 30, 13, 0), nullptr);
  WXT_RunUntilIdle();
  WXT_KeyNamed("F1");
  WXT_RunUntilIdle();  // a viewer would stall here: no step is queued
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

// The viewer scrolls from the first key: PgDn shows the next page, PgUp
// the previous one, Ctrl-End the end and Ctrl-Home the top, whatever the
// caret did before.
TEST_F(HelpTest, ViewerKeysScrollFromTheFirstPress) {
  // The text rows shown (the document's 77 columns), after each key.
  std::vector<std::vector<std::string>> shown;
  auto take = [&](WindowPtr w) {
    std::vector<std::string> rows;
    const std::string text = WXT_WindowText(w);
    for (size_t at = 0; rows.size() < 19 && at < text.size();) {
      size_t nl = text.find('\n', at);
      rows.push_back(text.substr(at, std::min<size_t>(77, nl - at)));
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    shown.push_back(rows);
  };
  const std::vector<std::function<void()>> keys = {
      [] { WXT_KeyNamed("PgDn"); },          [] { WXT_KeyNamed("PgDn"); },
      [] { WXT_KeyNamed("PgUp"); },          [] { WXT_Key(0, SCAN_END, MOD_CTRL); },
      [] { WXT_Key(0, SCAN_HOME, MOD_CTRL); }};
  for (const auto& key : keys)
    WhenModal([&, key](WindowPtr w) {
      take(w);
      key();
    });
  WhenModal([&](WindowPtr w) {
    take(w);
    WXT_ClickItem(w, HELP_CLOSE);
  });
  ASSERT_TRUE(WXT_MenuCommand("HelpAdd000"));
  WXT_RunUntilIdle();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[1][0], shown[0][18]) << "the first PgDn shows the next page";
  EXPECT_EQ(shown[2][0], shown[1][18]);
  EXPECT_EQ(shown[3], shown[1]) << "PgUp goes back a page";
  std::string last = FileText(fs::path(kDocs) / "address1.doc");
  last.pop_back();
  last = last.substr(last.rfind('\n') + 1);
  // Ctrl-End: the last line in sight, the empty one after its line feed at
  // the bottom.
  EXPECT_EQ(shown[4][17].rfind(last, 0), 0u) << "Ctrl-End shows the end: " << shown[4][17];
  EXPECT_EQ(shown[5], shown[0]) << "Ctrl-Home the top";
}

}  // namespace
