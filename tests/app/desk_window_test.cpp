// The notepad and the calculator windows through the headless display.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace fs = std::filesystem;

namespace {

class DeskTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("orvalis_desk_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    WXT_Start(100, 30);
  }
  void TearDown() override {
    WXT_Reset();
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  static std::string Read(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Text(WindowPtr w, int item = 1) {
    int len = 0;
    char* text = nullptr;
    DLG_GetItem(w, item, IA_TEXT, &len, &text);
    return text ? std::string(text, static_cast<size_t>(len)) : std::string();
  }
  static void Ctrl(char letter) { WXT_Key(letter - '@', 0, MOD_CTRL); }
  fs::path home_, dir_;
};

// ---- Calculator -----------------------------------------------------------------


TEST_F(DeskTest, CalculatorFromKeysAndClicks) {
  WindowPtr calc = DESKTOP_Calculator();
  ASSERT_NE(calc, nullptr);
  WXT_Text("12+7=");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find(" 19"), std::string::npos) << WXT_WindowText(calc);

  // The same with the mouse: the buttons follow the display, row by row.
  // C, 1, /, 8, = gives 0.125.
  const int kC = 2 + 4, k1 = 2 + 16, kDiv = 2 + 11, k8 = 2 + 9, kEq = 2 + 22;
  for (int item : {kC, k1, kDiv, k8, kEq}) ASSERT_TRUE(WXT_ClickItem(calc, item)) << item;
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find("0.125"), std::string::npos) << WXT_WindowText(calc);

  WXT_Text("5/0=");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find("Divide by zero"), std::string::npos) << WXT_WindowText(calc);
  WXT_Key(KEY_ESCAPE, SCAN_ESC);  // clear
  WXT_Text("7p");                 // into the memory
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find("M"), std::string::npos) << WXT_WindowText(calc);
}

// Enter gives the result, so "=" is the button marked as the default one
// and it has the focus: Space presses it too.
TEST_F(DeskTest, CalculatorMarksEqualsAsItsDefaultButton) {
  WindowPtr calc = DESKTOP_Calculator();
  WXT_RunUntilIdle();
  std::string shown = WXT_WindowText(calc);
  EXPECT_NE(shown.find("► = ◄"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("►MC"), std::string::npos) << shown;
  WXT_Text("2+3");
  WXT_KeyNamed("Space");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find(" 5"), std::string::npos) << WXT_WindowText(calc);
  WXT_Text("*2\n");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(calc).find(" 10"), std::string::npos) << WXT_WindowText(calc);
}

TEST_F(DeskTest, CalculatorIsOneWindowKeepingItsState) {
  WindowPtr calc = DESKTOP_Calculator();
  WXT_Text("3*3=");
  WXT_RunUntilIdle();
  DLG_New(WA_TITLE, "other", WA_SIZE_CELLS, 10, 3, 0);
  EXPECT_EQ(DESKTOP_Calculator(), calc);
  EXPECT_EQ(WND_Front(), calc);
  EXPECT_NE(WXT_WindowText(calc).find(" 9"), std::string::npos);
  EXPECT_EQ(WND_Dispose(calc), 1);
  WindowPtr again = DESKTOP_Calculator();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(WND_Exists(again));
}

// ---- Notepad ------------------------------------------------------------------------

TEST_F(DeskTest, NotepadEditsAndSavesAFile) {
  WindowPtr note = TEDIT_New();
  ASSERT_NE(note, nullptr);
  WXT_Text("Dear diary");
  Ctrl('S');                 // untitled: asks for a name
  WXT_Text("diary.txt\n");
  WXT_RunUntilIdle();
  EXPECT_EQ(Read("diary.txt"), "Dear diary");
  EXPECT_EQ(WXT_Title(note), "Notepad - diary.txt");

  WXT_Text(", again");
  Ctrl('S');  // saved under its name without asking
  WXT_RunUntilIdle();
  EXPECT_EQ(Read("diary.txt"), "Dear diary, again");
  EXPECT_TRUE(WXT_Transcript().empty());
}

TEST_F(DeskTest, NotepadAsksBeforeReplacingAnotherFile) {
  { std::ofstream("other.txt") << "old"; }
  WindowPtr note = TEDIT_New();
  WXT_Text("new");
  Ctrl('S');
  WXT_Text("other.txt\n");
  WXT_Key(KEY_ESCAPE, SCAN_ESC);  // do not replace: the name box again
  WXT_Key(KEY_ESCAPE, SCAN_ESC);  // and give up
  WXT_RunUntilIdle();
  ASSERT_EQ(WXT_Transcript().size(), 1u);
  EXPECT_EQ(WXT_Transcript()[0].text, "other.txt already exists.\nReplace it?");
  EXPECT_EQ(Read("other.txt"), "old");
  EXPECT_EQ(WXT_Title(note), "Notepad");

  Ctrl('S');
  WXT_Text("other.txt\n");
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // replace
  WXT_RunUntilIdle();
  EXPECT_EQ(Read("other.txt"), "new");
  EXPECT_EQ(WXT_Title(note), "Notepad - other.txt");
}

TEST_F(DeskTest, NotepadOpensAFileAndFindsInIt) {
  { std::ofstream("in.txt") << "one two\nthree two\n"; }
  WindowPtr note = TEDIT_New();
  Ctrl('O');
  WXT_Text("in.txt\n");
  WXT_RunUntilIdle();
  EXPECT_EQ(Text(note), "one two\nthree two\n");
  EXPECT_EQ(WXT_Title(note), "Notepad - in.txt");

  Ctrl('F');
  WXT_Text("TWO\n");
  WXT_RunUntilIdle();
  EXPECT_EQ(DLG_GetIItem(note, 1, IA_SEL_START), 4);
  EXPECT_EQ(DLG_GetIItem(note, 1, IA_SEL_END), 7);
  WXT_Key(0, SCAN_F3);  // find next
  WXT_RunUntilIdle();
  EXPECT_EQ(DLG_GetIItem(note, 1, IA_SEL_START), 14);
  WXT_Key(0, SCAN_F3);  // from the start again
  WXT_RunUntilIdle();
  EXPECT_EQ(DLG_GetIItem(note, 1, IA_SEL_START), 4);

  Ctrl('F');
  WXT_Text("\b\b\bfour\n");
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // acknowledges the alert
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_LastAlert(), "Cannot find \"four\".");
}

TEST_F(DeskTest, NotepadRefusesBadFilesWithAMessage) {
  { std::ofstream("bin.dat", std::ios::binary) << std::string("a\0b", 3); }
  WindowPtr note = TEDIT_New();
  WXT_Text("keep me");
  Ctrl('S');
  WXT_Text("kept.txt\n");
  Ctrl('O');
  WXT_Text("bin.dat\n");    // refused: the name box stays up
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // acknowledges the alert
  WXT_Key(KEY_ESCAPE, SCAN_ESC);   // gives up
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_LastAlert(), "Cannot open bin.dat:\nis not a text file");
  EXPECT_EQ(Text(note), "keep me");
  EXPECT_EQ(WXT_Title(note), "Notepad - kept.txt");
}

TEST_F(DeskTest, NotepadAsksBeforeLosingText) {
  WindowPtr note = TEDIT_New();
  WXT_Text("unsaved");
  WXT_RunUntilIdle();

  // Cancel keeps the window and its text.
  Ctrl('W');
  WXT_Key(KEY_ESCAPE, SCAN_ESC);
  WXT_RunUntilIdle();
  ASSERT_TRUE(WND_Exists(note));
  EXPECT_EQ(Text(note), "unsaved");

  // Save asks for a name, writes the file and closes.
  Ctrl('W');
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // "Save", the default
  WXT_Text("saved.txt\n");
  WXT_RunUntilIdle();
  EXPECT_FALSE(WND_Exists(note));
  EXPECT_EQ(Read("saved.txt"), "unsaved");

  // Closing all at the end of a session asks for each unsaved one.
  WindowPtr a = TEDIT_New();
  WXT_Text("a");
  WXT_RunUntilIdle();
  WindowPtr b = TEDIT_New();
  WXT_RunUntilIdle();
  WXT_Key(KEY_ESCAPE, SCAN_ESC);  // cancel for a
  EXPECT_EQ(TEDIT_CloseAll(), 0);
  EXPECT_TRUE(WND_Exists(a));
  EXPECT_TRUE(WND_Exists(b));
  WXT_Key(KEY_TAB, SCAN_TAB);
  WXT_Key(' ', SCAN_SPACE);  // "Don't Save"
  EXPECT_EQ(TEDIT_CloseAll(), 1);
  EXPECT_FALSE(WND_Exists(a));
  EXPECT_FALSE(WND_Exists(b));
}

// A UTF-8 file opens with its accented letters as letters, and what is
// typed into it is saved as UTF-8 too; a file of other bytes is saved with
// the very bytes it had.
TEST_F(DeskTest, NotepadKeepsTheEncodingOfItsFile) {
  {
    std::ofstream("utf8.txt", std::ios::binary) << "caf\xc3\xa9\n";
    std::ofstream("latin1.txt", std::ios::binary) << "caf\xe9\n";
  }
  struct Case {
    const char* file;
    const char* shown;  // the window's text, as UTF-8 on the screen
    const char* saved;
  } cases[] = {
      {"utf8.txt", "café", "\xc3\xa0" "caf\xc3\xa9\n"},
      {"latin1.txt", "café", "\xe0" "caf\xe9\n"},
  };
  for (const Case& c : cases) {
    WindowPtr note = TEDIT_New();
    Ctrl('O');
    WXT_Text(c.file);
    WXT_Text("\n");
    WXT_RunUntilIdle();
    EXPECT_NE(WXT_WindowText(note).find(c.shown), std::string::npos) << c.file << "\n"
                                                                     << WXT_WindowText(note);
    WXT_KeyNamed("Home");
    WXT_Key(0xE0);  // à, as the terminal gives it
    Ctrl('S');
    WXT_RunUntilIdle();
    EXPECT_EQ(Read(c.file), c.saved) << c.file;
    EXPECT_TRUE(WXT_Transcript().empty()) << WXT_LastAlert();
    WND_Dispose(note);
    WXT_RunUntilIdle();
  }
}

// A name that cannot be saved to is said so and offered again, as typed,
// to be put right; Cancel then keeps the text unsaved.
TEST_F(DeskTest, NotepadSaveAsOffersAFailedNameAgain) {
  WindowPtr note = TEDIT_New();
  WXT_Text("keep me");
  Ctrl('S');
  WXT_Text("no-such-dir/a.txt\n");
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // acknowledges "Cannot save ..."
  // The box again, holding the name: cut "no-such-dir/" from its front.
  WXT_KeyNamed("Home");
  for (int i = 0; i < 12; ++i) WXT_KeyNamed("Delete");
  WXT_Text("\n");
  WXT_RunUntilIdle();
  ASSERT_EQ(WXT_Transcript().size(), 1u) << WXT_LastAlert();
  EXPECT_EQ(WXT_Transcript()[0].text.rfind("Cannot save no-such-dir/a.txt:", 0), 0u)
      << WXT_Transcript()[0].text;
  EXPECT_EQ(Read("a.txt"), "keep me");
  EXPECT_EQ(WXT_Title(note), "Notepad - a.txt");

  // Cancel after a failure: nothing saved, the text still unsaved.
  WXT_Text(" more");
  WXT_MenuChoose("Notepad", "Save As...");
  Ctrl('A');
  WXT_Text("no-such-dir/c.txt\n");
  WXT_Key(KEY_ENTER, SCAN_ENTER);
  WXT_Key(KEY_ESCAPE, SCAN_ESC);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_FindWindow("Save As"), nullptr);
  EXPECT_EQ(WXT_Transcript().size(), 2u);
  EXPECT_EQ(Read("a.txt"), "keep me");
  EXPECT_EQ(Text(note), "keep me more");
}

// A notepad window destroyed without its close procedure has nothing left
// to offer: the end of a session is not held up by it.
TEST_F(DeskTest, ANotepadDestroyedOutrightDoesNotHoldUpTheEnd) {
  WindowPtr gone = TEDIT_New();
  WXT_Text("lost with its window");
  WXT_RunUntilIdle();
  DLG_Dispose(gone);
  WXT_RunUntilIdle();
  ASSERT_FALSE(WND_Exists(gone));
  EXPECT_EQ(TEDIT_CloseAll(), 1);
  EXPECT_TRUE(WXT_Transcript().empty());
}

TEST_F(DeskTest, NotepadCutCopyPasteFromItsMenu) {
  WindowPtr note = TEDIT_New();
  WXT_Text("abc");
  WXT_RunUntilIdle();
  DLG_SetIItem(note, 1, IA_SEL_START, 0);
  DLG_SetIItem(note, 1, IA_SEL_END, 2);
  ASSERT_TRUE(WXT_MenuChoose("Notepad", "Cut"));
  WXT_RunUntilIdle();
  EXPECT_EQ(Text(note), "c");
  DLG_SetIItem(note, 1, IA_SEL_START, 1);
  DLG_SetIItem(note, 1, IA_SEL_END, 1);
  ASSERT_TRUE(WXT_MenuChoose("Notepad", "Paste"));
  ASSERT_TRUE(WXT_MenuChoose("Notepad", "Paste"));
  WXT_RunUntilIdle();
  EXPECT_EQ(Text(note), "cabab");
  ASSERT_TRUE(WXT_MenuChoose("Notepad", "Select All"));
  ASSERT_TRUE(WXT_MenuChoose("Notepad", "Copy"));
  WXT_RunUntilIdle();
  WindowPtr other = TEDIT_New();
  ASSERT_TRUE(WXT_MenuChoose("Notepad", "Paste"));
  WXT_RunUntilIdle();
  EXPECT_EQ(Text(other), "cabab");
}

TEST_F(DeskTest, NotepadMenuShowsTheKeysThatWorkWithItClosed) {
  TEDIT_New();
  WXT_RunUntilIdle();
  size_t title = WXT_Row(0).find("Notepad");
  ASSERT_NE(title, std::string::npos) << WXT_Row(0);
  WXT_Click(static_cast<int>(title) + 1, 0);
  WXT_RunUntilIdle();
  ASSERT_TRUE(WXT_MenuOpen());
  struct { const char* item; const char* keys; } rows[] = {
      {"New", "Ctrl-N"},   {"Open...", "Ctrl-O"},     {"Save ", "Ctrl-S"},
      {"Close", "Ctrl-W"}, {"Select All", "Ctrl-A"}, {"Find...", "Ctrl-F"},
      {"Find Next", "F3"}};
  const std::string screen = WXT_Screen();
  for (const auto& r : rows) {
    size_t at = screen.find(std::string(" ") + r.item);
    ASSERT_NE(at, std::string::npos) << r.item << "\n" << screen;
    std::string line = screen.substr(at, screen.find('\n', at) - at);
    EXPECT_NE(line.find(r.keys), std::string::npos) << r.item << ": " << line;
  }
  WXT_KeyNamed("Escape");
  WXT_RunUntilIdle();
  ASSERT_FALSE(WXT_MenuOpen());
  // The shortcut shown is the one that works with the menu closed.
  const size_t before = WXT_Windows().size();
  Ctrl('N');
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_Windows().size(), before + 1);
}

}  // namespace
