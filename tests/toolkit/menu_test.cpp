// Menus from scripts: choosing items by the harness, the mouse and the
// keyboard; item kinds and states; command binding; window menus.
#include <cstdlib>
#include <vector>

#include "tests/toolkit/fixture.h"

namespace {

// Builds menus from a script, drives them with harness calls, keys and mouse clicks, and checks
// which bound procedures ran and with what value. The procedures append to one shared list, which
// outlives a test and so is cleared before a fresh count. Choices and input are queued:
// WXT_RunUntilIdle has to run before their effects are checked.
std::vector<int> g_calls;
void Plain() { g_calls.push_back(-1); }
int WithValue(int v) {
  g_calls.push_back(v);
  return v;
}
int g_menu = 0;
// The added 100 tells a call through this window procedure from one through WithValue, so item 1
// is recorded as 101.
int ForWindow(WindowPtr, int menu, int value) {
  g_menu = menu;
  g_calls.push_back(100 + value);
  return value;
}

// Item numbers count from 1 after each menu's title line, so inserting a line shifts the values
// the tests expect. "Checked" names a procedure without a "/" argument and gets its own number, 6,
// while "Valued" gets the 7 after the slash. Menu 31 names "Numbered" on its title line, which
// serves "Default proc", an item with no procedure of its own.
const char* kMenus = R"(
MENU 3 "Bar"
  "" ; ; ; ; ; 0 ;
  "File" M 31 ;
  "Tools" M "ToolsMenu" ;
MENU 31 "FileMenu"
  "File" ; ; ; "Numbered" ; ; 0 ;
  "Plain"         P "Plain" ;
  "Valued"        P "Numbered/7" ;
  "Default proc" ;
  - "Disabled"    P "Plain" ;
  ! "Inactive"    P "Plain" ;
  * "Checked"     P "Numbered" ;
  "By number"     D 42 ;
MENU 32 "ToolsMenu"
  "Tools" ; ; ; ; ; 0 ;
  "More"          M 33 ;
  "Open dialog"   W 600 ;
MENU 33 "MoreMenu"
  "More" ; ; ; ; ; 0 ;
  "Deep"          P "Numbered/9" ;
MENU 40 "WinMenu"
  "Window" ; ; ; "WinProc" ; ; 0 ;
  "Show Seconds" ;
DLOG 600 "dlg" 1 "From Menu" ; 903 "OK" ;
)";

class Menus : public Toolkit {
 protected:
  void SetUp() override {
    // Must come first: the base SetUp resets the store, which would drop a script loaded earlier.
    Toolkit::SetUp();
    Script(kMenus);
    MENU_BindItemProc(Plain, "Plain", 0);
    MENU_BindItemProc(WithValue, "Numbered", 0);
    MENU_BindItemProc(ForWindow, "WinProc", 0);
    ASSERT_EQ(MENU_SetBar(3), 1);
    MENU_DrawBar();
    g_calls.clear();
  }
};

TEST_F(Menus, ChoosingAnItemCallsItsProcedureWithItsValue) {
  struct Case {
    const char* title;
    const char* item;
    int call;  // -1 the plain procedure, else the value; 0 nothing
  } cases[] = {
      {"File", "Plain", -1},
      {"File", "Valued", 7},
      {"File", "Default proc", 3},  // no argument: the menu's default, the item's number
      {"File", "Checked", 6},
      {"File", "By number", 42},
      {"Tools/More", "Deep", 9},
      {"File", "Disabled", 0},
      {"File", "Inactive", 0},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    // Read anew for each case, so that one beep can be pinned on this choice.
    int beeps = WXT_BeepCount();
    // The result says that the item was found, not that it ran: the disabled and inactive items
    // also give 1, then beep without a call.
    ASSERT_EQ(WXT_MenuChoose(c.title, c.item), 1) << c.item;
    WXT_RunUntilIdle();
    if (c.call == 0) {
      EXPECT_TRUE(g_calls.empty()) << c.item;
      EXPECT_EQ(WXT_BeepCount(), beeps + 1) << c.item;
    } else {
      ASSERT_EQ(g_calls.size(), 1u) << c.item;
      EXPECT_EQ(g_calls[0], c.call) << c.item;
    }
  }
  EXPECT_EQ(WXT_MenuChoose("File", "No such item"), 0);
  EXPECT_EQ(WXT_MenuCommand("Plain"), 1);
  EXPECT_EQ(WXT_MenuCommand("Unbound"), 0);
}

TEST_F(Menus, WindowItemCreatesTheDialogOnce) {
  WXT_MenuChoose("Tools", "Open dialog");
  WXT_RunUntilIdle();
  WindowPtr w = WXT_FindWindow("From Menu");
  ASSERT_NE(w, nullptr);
  WXT_MenuChoose("Tools", "Open dialog");
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_Windows().size(), 1u);
}

TEST_F(Menus, KeyboardOpensMovesAndChooses) {
  WXT_KeyNamed("F10");
  WXT_RunUntilIdle();
  EXPECT_TRUE(WXT_MenuOpen());
  EXPECT_TRUE(OnScreen("Valued"));
  WXT_KeyNamed("Down");  // Valued
  WXT_KeyNamed("Enter");
  WXT_RunUntilIdle();
  EXPECT_FALSE(WXT_MenuOpen());
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], 7);
  // A hotkey chooses at once; a disabled item is passed over by the arrows.
  g_calls.clear();
  WXT_KeyNamed("F10");
  WXT_Key('b');  // By number
  WXT_KeyNamed("F10");
  WXT_KeyNamed("Right");  // Tools
  WXT_KeyNamed("Right");  // into More (a submenu opens with Right)
  WXT_KeyNamed("Enter");  // Deep
  WXT_KeyNamed("F10");
  WXT_KeyNamed("Escape");
  WXT_RunUntilIdle();
  EXPECT_FALSE(WXT_MenuOpen());
  EXPECT_EQ(g_calls, (std::vector<int>{42, 9}));
}

// Each title and item has a hotkey, shown highlighted: the first initial
// no item above took, else a free letter of its text. While a menu is open
// the letter chooses the item (a disabled one only beeps); Alt and a
// title's letter opens that title from anywhere.
TEST_F(Menus, HotkeysChooseWhileTheMenuIsOpen) {
  struct Case {
    std::vector<int> keys;  // characters; negative: Alt and the character
    std::vector<int> calls;
    bool open_after;
  } cases[] = {
      {{'v'}, {7}, false},                 // File > Valued
      {{'D'}, {3}, false},                 // Default proc
      {{'i'}, {}, true},                   // Disabled: the first free letter, i
      {{'n'}, {}, true},                   // Inactive: n
      {{'c'}, {6}, false},                 // Checked
      {{-'t', 'm', 'd'}, {9}, false},      // Alt-T: Tools; More; Deep
      {{'t'}, {}, true},                   // no item of File has t: the title Tools opens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys[0]);
    g_calls.clear();
    const int beeps = WXT_BeepCount();
    if (c.keys[0] > 0) WXT_KeyNamed("F10");
    for (int k : c.keys) WXT_Key(k < 0 ? -k : k, 0, k < 0 ? MOD_ALT : 0);
    WXT_RunUntilIdle();
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(WXT_MenuOpen() != 0, c.open_after);
    if (c.calls.empty()) {
      EXPECT_EQ(WXT_BeepCount(), beeps + (c.keys[0] == 't' ? 0 : 1));
    }
    WXT_KeyNamed("Escape");
    WXT_KeyNamed("Escape");
    WXT_RunUntilIdle();
  }
  // Shown: the hotkey in red on the bar and in the open menu.
  WXT_KeyNamed("F10");
  WXT_RunUntilIdle();
  for (const char* text : {"Valued", "Tools"}) {
    int col = -1, row = -1;
    for (int y = 0; y < 12 && row < 0; ++y) {
      std::string r = WXT_Row(y);
      size_t p = r.find(text);
      if (p == std::string::npos) continue;
      row = y;
      col = 0;
      for (size_t i = 0; i < p; ++i)
        if ((static_cast<unsigned char>(r[i]) & 0xC0) != 0x80) ++col;
    }
    ASSERT_GE(row, 0) << text;
    EXPECT_EQ(WXT_CellAt(col, row).fg, 4) << text;  // red
    EXPECT_NE(WXT_CellAt(col + 1, row).fg, 4) << text;
  }
}

TEST_F(Menus, MouseOpensAndChooses) {
  std::string bar = WXT_Row(0);
  size_t file = bar.find("File");
  ASSERT_NE(file, std::string::npos);
  // The byte offset serves as the column as long as the text before "File" has one byte per cell.
  WXT_Click(static_cast<int>(file), 0);
  WXT_RunUntilIdle();
  ASSERT_TRUE(WXT_MenuOpen());
  int row = -1, col = -1;
  for (int y = 1; y < 12; ++y) {
    std::string r = WXT_Row(y);
    size_t p = r.find("Valued");
    if (p != std::string::npos) {
      row = y;
      // Count cells, not bytes, up to the match.
      col = 0;
      // UTF-8 continuation bytes have 10 as their top two bits and are skipped. In a row starting
      // with "│ Valued" the match is at byte 4, since the border takes three bytes, but the column
      // is 2.
      for (size_t i = 0; i < p; ++i)
        if ((static_cast<unsigned char>(r[i]) & 0xC0) != 0x80) ++col;
    }
  }
  ASSERT_GE(row, 0);
  WXT_Click(col, row);
  WXT_RunUntilIdle();
  EXPECT_EQ(g_calls, (std::vector<int>{7}));
  // A disabled item can be seen but not chosen.
  WXT_Click(static_cast<int>(file), 0);
  WXT_RunUntilIdle();
  EXPECT_TRUE(OnScreen("Disabled"));
}

TEST_F(Menus, CheckMarksAndTheWindowMenu) {
  MENU_SetItemCheck(31, 1, 1);
  WXT_KeyNamed("F10");
  WXT_RunUntilIdle();
  EXPECT_TRUE(OnScreen("√ Plain"));
  // The menu is closed before the mark changes, so the next F10 draws it with the new state.
  WXT_KeyNamed("Escape");
  MENU_SetItemCheck(31, 1, 0);
  WXT_KeyNamed("F10");
  WXT_RunUntilIdle();
  EXPECT_FALSE(OnScreen("√ Plain"));
  WXT_KeyNamed("Escape");
  // A window's own menu is on the bar while the window is in front.
  WindowPtr w = DLG_New(WA_TITLE, "Clock", WA_MENU_NAME, "WinMenu", CTRL_STATIC_TEXT, "12:00", 0);
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_Row(0).find("Window"), std::string::npos);
  WXT_MenuChoose("Window", "Show Seconds");
  WXT_RunUntilIdle();
  // "Show Seconds" has no procedure of its own, so the menu's WinProc gets item number 1, recorded
  // as 100 + 1, together with menu number 40.
  EXPECT_EQ(g_calls, (std::vector<int>{101}));
  EXPECT_EQ(g_menu, 40);
  WND_Detach(w);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_Row(0).find("Window"), std::string::npos);
}

// Starts at -1, which neither answer of the box (0 or 1) can be mistaken for.
int g_answer = -1;
void AskFirst() { g_answer = UT_OKBox(" End Session ", "Sure?", 2); }

TEST_F(Menus, RunUntilIdleFeedsModalLoopsStartedByACommand) {
  MENU_BindItemProc(AskFirst, "Plain", 0);  // rebinds the File item
  WXT_MenuChoose("File", "Plain");
  // Queued behind the choice, this key is consumed by the box that the choice opens. Escape gives
  // the first box the answer 0 and Enter the second 1, so g_answer ends as 1.
  WXT_KeyNamed("Escape");
  WXT_MenuChoose("File", "Plain");
  WXT_KeyNamed("Enter");
  WXT_RunUntilIdle();
  ASSERT_EQ(WXT_Transcript().size(), 2u);
  EXPECT_EQ(WXT_Transcript()[0].answer, 0);
  EXPECT_EQ(WXT_Transcript()[1].answer, 1);
  EXPECT_EQ(g_answer, 1);
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

// Uses the plain Toolkit fixture, so the scripted menus are not in the store. The fixed seed lets
// a failing round be repeated with the same C library.
TEST_F(Toolkit, RandomMenuImagesNeverCrash) {
  const unsigned seed = 42;
  std::srand(seed);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(size_t(std::rand() % 120 + 1));
    for (auto& b : bytes) b = static_cast<uint8_t>(std::rand() % 4 == 0 ? 'M' : std::rand());
    // The numbers cycle through 3, 4 and 5 while the bar is set to 3, so images 4 and 5 matter
    // just when another menu refers to them.
    RSRC_AddCopy(bytes.data(), static_cast<int32_t>(bytes.size()), "MENU", 3 + round % 3, "r");
    // The result is ignored because random bytes need not form a usable bar; the input that
    // follows is sent either way.
    MENU_SetBar(3);
    WXT_KeyNamed("F10");
    WXT_KeyNamed("Down");
    WXT_KeyNamed("Right");
    WXT_KeyNamed("Enter");
    WXT_KeyNamed("Escape");
    WXT_Click(3, 0);
    WXT_Click(3, 2);
    WXT_RunUntilIdle();
    ASSERT_FALSE(WXT_Row(0).empty()) << "seed " << seed << " round " << round;
  }
}

TEST_F(Menus, BindingEntersIprcResourcesAndRebinds) {
  int n = MENU_BindItemProc(Plain, "Again", 0);
  EXPECT_GE(n, 1000);
  EXPECT_EQ(RSRC_GetIDFromName("IPRC", "Again"), n);
  // Binding a known name again keeps its number and swaps the procedure: the call below records 5,
  // where Plain would have recorded -1.
  EXPECT_EQ(MENU_BindItemProc(WithValue, "Again", 0), n);
  EXPECT_EQ(MENU_Call("Again", 5), 1);
  EXPECT_EQ(g_calls, (std::vector<int>{5}));
  EXPECT_EQ(MENU_SetBar(999), 0);
}

}  // namespace

namespace {

int g_hint_in_modal = -1;
// Looks at the bar from inside the modal loop, which the test body cannot do while DLG_SimpleModal
// runs. The first call stores 0 or 1, later calls keep it, and the event still goes to the
// standard filter so that the dialog can end.
int LookingFilter(WindowPtr w, EVNT_Record* ev, int* item) {
  if (g_hint_in_modal < 0) g_hint_in_modal = WXT_Row(0).find("F10 Menu") != std::string::npos;
  return DLG_StdFilter(w, ev, item);
}

// The hint at the right of the bar says how to reach the menus, gives way
// to the busy state, an open menu and a modal dialog, and opens the bar
// when clicked.
TEST_F(Menus, TheBarHintsAtF10) {
  auto hinted = [] { return WXT_Row(0).find("F10 Menu") != std::string::npos; };
  EXPECT_TRUE(hinted()) << WXT_Row(0);
  // The bar is checked right after the cursor changes, with no WXT_RunUntilIdle between, so the
  // hint has to be redrawn by the call itself.
  WX_SetCursor(CURSOR_BUSY);
  EXPECT_FALSE(hinted());
  EXPECT_NE(WXT_Row(0).find("Busy"), std::string::npos);
  WX_SetCursor(CURSOR_NORMAL);
  EXPECT_TRUE(hinted());
  WXT_KeyNamed("F10");
  WXT_RunUntilIdle();
  EXPECT_FALSE(hinted());
  WXT_KeyNamed("Escape");
  WXT_RunUntilIdle();
  ASSERT_TRUE(hinted());
  // Column 75 falls within the hint at the right end of the 80-column bar.
  WXT_Click(75, 0);
  WXT_RunUntilIdle();
  EXPECT_TRUE(WXT_MenuOpen());
  EXPECT_TRUE(OnScreen("Plain")) << WXT_Screen();
  WXT_KeyNamed("Escape");
  WXT_RunUntilIdle();
  // Not while a modal dialog has the bar dimmed.
  g_hint_in_modal = -1;
  WindowPtr d = DLG_New(WA_TITLE, "Ask", CTRL_BUTTON, "OK", 0);
  FilterProc f = LookingFilter;
  WND_Set(d, WA_FILTER_PROC, 4, &f);
  // Queued before the loop starts, so that DLG_SimpleModal finds the key that ends it.
  WXT_Key(KEY_ENTER, SCAN_ENTER);
  DLG_SimpleModal(d);
  DLG_Dispose(d);
  // Zero also proves that the filter ran, since the value would otherwise still be -1.
  EXPECT_EQ(g_hint_in_modal, 0);
  EXPECT_TRUE(hinted());
}

}  // namespace
