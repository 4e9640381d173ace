// Items: select boxes, scroll bars, edit boxes and text boxes.
#include <cstdio>
#include <fstream>

#include "tests/toolkit/fixture.h"

namespace {

// A list window: select box 1 (8 rows), OK button 2.
WindowPtr List() {
  return DLG_New(WA_TITLE, "List", WA_SIZE_CELLS, 40, 12,
                 CTRL_SELECT_BOX, "", IA_RECT_CELLS, 1, 1, 31, 9,
                 CTRL_BUTTON, "OK", IA_POS_CELLS, 33, 1, 0);
}

TEST_F(Toolkit, SelectBoxKeepsCaseInsensitiveOrderOverTheShorterLength) {
  WindowPtr w = List();
  for (const char* line : {"Baker,Al", "adams,Jo", "Smith,John", "SMITH", "carter", "Adams,Ann"})
    SLCT_Add(w, 1, line);
  // Over the shorter length: "Adams,Ann" < "adams,Jo"; "SMITH" equals
  // "Smith,John" over five characters and goes after it.
  const char* want[] = {"Adams,Ann", "adams,Jo", "Baker,Al", "carter", "Smith,John", "SMITH"};
  ASSERT_EQ(SLCT_Count(w, 1), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(SLCT_GetRow(w, 1, i + 1)), want[i]) << i;
  EXPECT_EQ(SLCT_SelectedIdx(w, 1), SLCT_NONE);
  EXPECT_EQ(std::string(SLCT_GetSelected(w, 1)), "");
  EXPECT_EQ(ItemText(w, 1), "");
  SLCT_Add(w, 1, "x1\nx2");  // one row per line
  EXPECT_EQ(SLCT_Count(w, 1), 8);
  SLCT_SetSelected(w, 1, 3);
  EXPECT_EQ(ItemText(w, 1), "Baker,Al");
  SLCT_Clear(w, 1);
  EXPECT_EQ(SLCT_Count(w, 1), 0);
  EXPECT_EQ(SLCT_SelectedIdx(w, 1), SLCT_NONE);
}

TEST_F(Toolkit, SelectBoxSelectionAndActivation) {
  WindowPtr w = List();
  char line[16];
  for (int i = 0; i < 30; ++i) {
    std::snprintf(line, sizeof line, "row %02d", i);
    SLCT_Add(w, 1, line);
  }
  SLCT_SetSelected(w, 1, 1);
  WX_Rect r = WXT_ItemRect(w, 1);
  struct Case {
    const char* what;
    void (*post)(const WX_Rect&);
    int row;
    int activated;
    int acts = 1;  // times the box acts (each ends one modal loop)
  } cases[] = {
      {"click on the third row", [](const WX_Rect& r) { WXT_Click(r.left + 2, r.top + 2); }, 3, 0},
      {"double-click", [](const WX_Rect& r) { WXT_DoubleClick(r.left + 2, r.top + 4); }, 5, 1, 2},
      {"Down", [](const WX_Rect&) { WXT_KeyNamed("Down"); }, 6, 0},
      {"Page Down", [](const WX_Rect&) { WXT_KeyNamed("PgDn"); }, 13, 0},
      {"End", [](const WX_Rect&) { WXT_KeyNamed("End"); }, 30, 0},
      {"Space selects", [](const WX_Rect&) { WXT_KeyNamed("Space"); }, 30, 0},
      {"Space with bit 8 activates",
       [](const WX_Rect&) { WXT_Key(KEY_SPACE, SCAN_SPACE, MOD_DOUBLE_CLICK); }, 30, 1},
      {"Home", [](const WX_Rect&) { WXT_KeyNamed("Home"); }, 1, 0},
  };
  for (const Case& c : cases) {
    c.post(r);
    for (int i = 0; i < c.acts; ++i) EXPECT_EQ(DLG_SimpleModal(w), 1) << c.what;
    EXPECT_EQ(WXT_Pending(), 0) << c.what;
    EXPECT_EQ(SLCT_SelectedIdx(w, 1), c.row) << c.what;
    EXPECT_EQ(DLG_GetIItem(w, 1, IA_DOUBLE_CLICKED), c.activated) << c.what;
  }
  // The selected row is in view after keyboard moves.
  WXT_KeyNamed("End");
  EXPECT_EQ(DLG_SimpleModal(w), 1);
  EXPECT_NE(WXT_WindowText(w).find("row 29"), std::string::npos);
  // The wheel scrolls without selecting.
  WXT_Wheel(r.left + 1, r.top + 1, -5);
  WXT_RunUntilIdle();
  EXPECT_EQ(SLCT_SelectedIdx(w, 1), 30);
  EXPECT_EQ(WXT_WindowText(w).find("row 29"), std::string::npos);
}

TEST_F(Toolkit, EnterInAListWithSpaceFilterSelectsWithoutActivating) {
  WindowPtr w = List();
  SLCT_Add(w, 1, "one");
  SLCT_Add(w, 1, "two");
  FilterProc f = [](WindowPtr win, EVNT_Record* ev, int* item) {
    if (ev->what == EV_KEY_DOWN && EVNT_KeyChar(ev->message) == KEY_ENTER) ev->message = KEY_SPACE;
    return DLG_StdFilter(win, ev, item);
  };
  WND_Set(w, WA_FILTER_PROC, 4, &f);
  WXT_KeyNamed("Down");
  WXT_KeyNamed("Enter");
  EXPECT_EQ(DLG_SimpleModal(w), 1);
  EXPECT_EQ(DLG_SimpleModal(w), 1);  // Enter: the list, not the OK button
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_DOUBLE_CLICKED), 0);
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_VALUE), 0);
}

TEST_F(Toolkit, TenThousandRowsInsertAndScroll) {
  WindowPtr w = List();
  SLCT_Update(w, 1, 0);
  char line[32];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(line, sizeof line, "name %05d", (i * 7919) % 10000);
    SLCT_Add(w, 1, line);
  }
  SLCT_Update(w, 1, 1);
  EXPECT_EQ(SLCT_Count(w, 1), 10000);
  EXPECT_EQ(std::string(SLCT_GetRow(w, 1, 1)), "name 00000");
  EXPECT_EQ(std::string(SLCT_GetRow(w, 1, 10000)), "name 09999");
  SLCT_SetSelected(w, 1, 5000);
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(w).find("name 04999"), std::string::npos);
}

struct ActionLog {
  std::vector<std::pair<int, int>> calls;  // action, value before
};
ActionLog g_log;

int LogAction(WindowPtr w, int item, EVNT_Record*, int action, int value, void*) {
  g_log.calls.push_back({action, value});
  if (action == SCRL_THUMB_TRACK) return 0;
  if (action == 0) return DLG_GetIItem(w, item, IA_VALUE);
  return SCRLBR_Update(w, item, action, value, 1, 2);
}

TEST_F(Toolkit, ScrollBarActionsReachTheActionProcedure) {
  ScrollActionProc proc = LogAction;
  // Vertical bar of 12 cells, range 1 to 12.
  WindowPtr w = DLG_New(WA_TITLE, "Bars", WA_SIZE_CELLS, 30, 14,
                        CTRL_SCROLL_BAR, "", IA_RECT_CELLS, 20, 0, 21, 12, IA_MINIMUM, 1,
                        IA_MAXIMUM, 12, IA_VALUE_INIT, 6, IA_ACTION_PROC, proc, 0);
  ASSERT_NE(w, nullptr);
  WX_Rect r = WXT_ItemRect(w, 1);
  struct Case {
    const char* what;
    int row;  // in the bar
    int action;
    int value;
  } cases[] = {
      {"up arrow", 0, SCRL_ARROW_UP, 5},
      {"down arrow", 11, SCRL_ARROW_DOWN, 6},
      {"page area below the thumb", 10, SCRL_PAGE_DOWN, 8},
      {"page area above the thumb", 1, SCRL_PAGE_UP, 6},
  };
  for (const Case& c : cases) {
    g_log.calls.clear();
    int before = DLG_GetIItem(w, 1, IA_VALUE);
    WXT_Click(r.left, r.top + c.row);
    EXPECT_EQ(DLG_SimpleModal(w), 1) << c.what;
    ASSERT_EQ(g_log.calls.size(), 1u) << c.what;
    EXPECT_EQ(g_log.calls[0].first, c.action) << c.what;
    EXPECT_EQ(g_log.calls[0].second, before) << c.what;
    EXPECT_EQ(DLG_GetIItem(w, 1, IA_VALUE), c.value) << c.what;
  }
  // Dragging the thumb: 129 while it moves, then 0 with the value set.
  g_log.calls.clear();
  int thumb = -1;
  std::string text = WXT_WindowText(w);
  for (int y = 1; y < 11; ++y) {
    std::string row = WXT_Row(r.top + y);
    if (row.find("█") != std::string::npos) thumb = y;
  }
  ASSERT_GE(thumb, 1);
  WXT_Drag(r.left, r.top + thumb, r.left, r.top + 10);
  EXPECT_EQ(DLG_SimpleModal(w), 1);
  ASSERT_GE(g_log.calls.size(), 2u);
  EXPECT_EQ(g_log.calls.front().first, SCRL_THUMB_TRACK);
  EXPECT_EQ(g_log.calls.back().first, SCRL_THUMB_DONE);
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_VALUE), 12);
}

TEST_F(Toolkit, HorizontalScrollBarWithoutActionProcedureSteps) {
  // Wider than high: arrows at the left and right ends.
  WindowPtr w = DLG_New(WA_SIZE_CELLS, 30, 3, CTRL_SCROLL_BAR, "", IA_RECT_CELLS, 0, 1, 20, 2,
                        IA_MINIMUM, 1900, IA_MAXIMUM, 2099, IA_VALUE, 1990, 0);
  WX_Rect r = WXT_ItemRect(w, 1);
  WXT_Click(r.right - 1, r.top);
  EXPECT_EQ(DLG_SimpleModal(w), 1);
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_VALUE), 1991);
  WXT_Click(r.left, r.top);
  WXT_Click(r.left, r.top);
  EXPECT_EQ(DLG_SimpleModal(w), 1);
  EXPECT_EQ(DLG_SimpleModal(w), 1);
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_VALUE), 1989);
}

TEST_F(Toolkit, ScrollBarUpdateClampsToTheRange) {
  WindowPtr w = DLG_New(CTRL_SCROLL_BAR, "", IA_MINIMUM, 1900, IA_MAXIMUM, 2099, IA_VALUE, 2098, 0);
  EXPECT_EQ(SCRLBR_Update(w, 1, SCRL_PAGE_DOWN, 2098, 1, 2), 2099);
  EXPECT_EQ(SCRLBR_Update(w, 1, SCRL_ARROW_UP, 1900, 1, 2), 1900);
  EXPECT_EQ(SCRLBR_Update(w, 1, SCRL_THUMB_TRACK, 1950, 1, 2), 1900);  // not an step: the value
}

WindowPtr Field(int single) {
  WindowPtr w = DLG_New(WA_TITLE, "Edit", WA_SIZE_CELLS, 40, 8,
                        CTRL_EDIT_BOX, "", IA_RECT_CELLS, 1, 1, 21, single ? 2 : 5,
                        IA_SINGLE_LINE, single, CTRL_BUTTON, "OK", IA_POS_CELLS, 30, 6, 0);
  WND_SetI(w, WA_CURRENT_ITEM, 1);
  return w;
}

TEST_F(Toolkit, EditBoxKeys) {
  struct Case {
    const char* keys;  // letters typed; '<' Left, '>' Right, '^' Home, '$' End, '#' Backspace,
                       // '~' Delete, '{' Shift-Left, 'x' cut, 'v' paste
    const char* text;
  } cases[] = {
      {"abc", "abc"},
      {"abc##d", "ad"},
      {"abc^~", "bc"},
      {"abc<<Z", "aZbc"},
      {"abc^$d", "abcd"},
      {"hello{{xv$v", "hellolo"},
      {"ab{{x", ""},
      {"\xe0\xe9", "\xe0\xe9"},  // Latin-1 letters are text, not key prefixes
  };
  for (const Case& c : cases) {
    WindowPtr w = Field(1);
    for (const char* p = c.keys; *p; ++p) {
      switch (*p) {
        case '<': WXT_KeyNamed("Left"); break;
        case '>': WXT_KeyNamed("Right"); break;
        case '^': WXT_KeyNamed("Home"); break;
        case '$': WXT_KeyNamed("End"); break;
        case '#': WXT_KeyNamed("Backspace"); break;
        case '~': WXT_KeyNamed("Delete"); break;
        case '{': WXT_KeyNamed("Left", MOD_SHIFT); break;
        case 'x': WXT_Key(24, 45, MOD_CTRL); break;
        case 'v': WXT_Key(22, 47, MOD_CTRL); break;
        default: WXT_Key(static_cast<unsigned char>(*p)); break;
      }
    }
    WXT_RunUntilIdle();
    EXPECT_EQ(ItemText(w, 1), c.text) << c.keys;
    DLG_Dispose(w);
  }
}

TEST_F(Toolkit, SelectionAttributesCutTextBackToAMaximum) {
  // What a length-limiting event procedure does after each event.
  WindowPtr w = Field(1);
  WXT_Text("abcdefgh");
  WXT_KeyNamed("Left");
  WXT_RunUntilIdle();
  ControlPtr c = CTRL_IdxToPtr(w, 1);
  int start = CTRL_GetI(c, IA_SEL_START), end = CTRL_GetI(c, IA_SEL_END);
  EXPECT_EQ(start, 7);
  CTRL_SetI(c, IA_SEL_START, 5);
  CTRL_SetI(c, IA_SEL_END, 32000);
  CTRL_Set(c, IA_SELECTED_TEXT, 1, "");
  CTRL_SetI(c, IA_SEL_START, start);
  CTRL_SetI(c, IA_SEL_END, end);
  int len = 0;
  char* text = nullptr;
  CTRL_Get(c, IA_TEXT, &len, &text);
  EXPECT_EQ(std::string(text, size_t(len)), "abcde");
  EXPECT_EQ(CTRL_GetI(c, IA_SEL_START), 5);  // clamped to the text
}

TEST_F(Toolkit, FieldCutBackScrollsItsTextIntoView) {
  // A 3-cell field held to 2 characters: the third one typed scrolls the
  // field, the cut that follows must bring the whole text back into view.
  WindowPtr w = DLG_New(WA_TITLE, "Edit", WA_SIZE_CELLS, 20, 4, CTRL_EDIT_BOX, "",
                        IA_RECT_CELLS, 1, 1, 4, 2, IA_SINGLE_LINE, 1, 0);
  WND_SetI(w, WA_CURRENT_ITEM, 1);
  WXT_Text("123");
  WXT_RunUntilIdle();
  ControlPtr c = CTRL_IdxToPtr(w, 1);
  CTRL_SetI(c, IA_SEL_START, 2);
  CTRL_SetI(c, IA_SEL_END, 32000);
  CTRL_Set(c, IA_SELECTED_TEXT, 1, "");
  WXT_RunUntilIdle();
  EXPECT_EQ(CTRL_GetI(c, IA_SCROLL_LEFT), 0);
  EXPECT_NE(WXT_WindowText(w).find("12"), std::string::npos) << WXT_WindowText(w);
}

TEST_F(Toolkit, MultiLineEditWrapsAndFollowsTheCaret) {
  WindowPtr w = Field(0);
  DLG_SetIItem(w, 1, IA_FOLLOW_CARET_V, 1);
  WXT_Text("one two three four five six seven eight nine ten eleven twelve");
  WXT_KeyNamed("Enter");  // a new line in a multi-line field, not the default button
  WXT_Text("last line");
  WXT_RunUntilIdle();
  std::string t = ItemText(w, 1);
  EXPECT_NE(t.find("\nlast line"), std::string::npos);
  EXPECT_NE(WXT_WindowText(w).find("last line"), std::string::npos);
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_VALUE), 0);
}

TEST_F(Toolkit, SettingTextNullClearsAndLongTextIsClipped) {
  WindowPtr w = Field(1);
  DLG_SetItem(w, 1, IA_TEXT, 5, "hello");
  EXPECT_EQ(ItemText(w, 1), "hello");
  DLG_SetItem(w, 1, IA_TEXT, 0, nullptr);
  EXPECT_EQ(ItemText(w, 1), "");
  std::string longer(500, 'z');
  DLG_SetItem(w, 1, IA_TEXT, 0, longer.c_str());
  WXT_RunUntilIdle();
  EXPECT_EQ(ItemText(w, 1).size(), 500u);
  EXPECT_EQ(WXT_WindowText(w).find(std::string(21, 'z')), std::string::npos);
}

TEST_F(Toolkit, TextBoxReadsFilesAndScrollsWithItsBar) {
  std::string path = ::testing::TempDir() + "/doc.txt";
  {
    std::ofstream out(path);
    for (int i = 1; i <= 40; ++i) out << "line " << i << "\n";
  }
  WindowPtr w = DLG_New(WA_TITLE, "Help", WA_SIZE_CELLS, 50, 12,
                        CTRL_TEXT_BOX, "", IA_RECT_CELLS, 0, 0, 40, 10,
                        CTRL_SCROLL_BAR, "", IA_RECT_CELLS, 40, 0, 41, 10,
                        CTRL_BUTTON, "Close", IA_POS_CELLS, 43, 10, 0);
  EXPECT_EQ(TEXT_Bind(w, 1, 2, 0), 1);
  EXPECT_EQ(TEDIT_Read(w, path.c_str()), 1);
  DLG_SetIItem(w, 1, IA_SEL_START, 0);
  DLG_SetIItem(w, 1, IA_SEL_END, 0);
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowText(w).find("line 1 "), std::string::npos);
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_MAXIMUM), 31);  // 41 lines, 10 shown
  WX_Rect r = WXT_ItemRect(w, 2);
  for (int i = 0; i < 5; ++i) WXT_Click(r.left, r.bottom - 1);
  WXT_RunUntilIdle();
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_SCROLL_TOP), 5);
  EXPECT_NE(WXT_WindowText(w).find("line 6"), std::string::npos);
  EXPECT_EQ(TEDIT_Read(w, "/no/such/file"), 0);
  EXPECT_TRUE(WXT_Transcript().empty());
}

TEST_F(Toolkit, TooLargeFileIsRefused) {
  std::string path = ::testing::TempDir() + "/big.txt";
  {
    std::ofstream out(path);
    out << std::string(40000, 'x');
  }
  WindowPtr w = DLG_New(CTRL_TEXT_BOX, "", IA_RECT_CELLS, 0, 0, 40, 10, 0);
  WXT_KeyNamed("Enter");  // acknowledges the alert
  EXPECT_EQ(TEDIT_Read(w, path.c_str()), 0);
  EXPECT_EQ(WXT_Pending(), 0);
  ASSERT_EQ(WXT_Transcript().size(), 1u);
  EXPECT_EQ(WXT_Transcript()[0].text, "File is too large for the NotePad.");
  EXPECT_EQ(ItemText(w, 1), "");
}

}  // namespace

namespace focus {

constexpr int kAttrUnderline = 4;

// The cell where `text` begins on the screen (col -1 when absent).
std::pair<int, int> Where(const std::string& text) {
  for (int y = 0; y < 25; ++y) {
    std::string r = WXT_Row(y);
    size_t p = r.find(text);
    if (p == std::string::npos) continue;
    int col = 0;
    for (size_t i = 0; i < p; ++i)
      if ((static_cast<unsigned char>(r[i]) & 0xC0) != 0x80) ++col;
    return {col, y};
  }
  return {-1, -1};
}

// What tells a cell apart at a glance: in colour its background; in
// monochrome whether it shows reversed or underlined (bold alone is too
// faint to count).
std::string Look(const std::string& text, bool mono) {
  auto [x, y] = Where(text);
  if (x < 0) return "absent";
  WXT_Cell c = WXT_CellAt(x, y);
  if (mono) return std::to_string(c.mono_reversed) + "/" + std::to_string(c.attr & kAttrUnderline);
  return std::to_string(c.bg);
}

}  // namespace focus

// Every item that takes the focus shows it plainly, in colour and on a
// monochrome terminal, and the focus is not taken for the default button.
TEST_F(Toolkit, TheFocusedItemStandsOutInColourAndMonochrome) {
  WindowPtr w = DLG_New(WA_TITLE, "Focus", WA_SIZE_CELLS, 50, 14,
                        CTRL_BUTTON, "Alpha", IA_POS_CELLS, 1, 1,
                        CTRL_BUTTON, "Bravo", IA_POS_CELLS, 12, 1,
                        CTRL_BUTTON, "Cocoa", IA_POS_CELLS, 23, 1,
                        CTRL_CHECK_BOX, "Delta", IA_POS_CELLS, 1, 4,
                        CTRL_CHECK_BOX, "Echo", IA_POS_CELLS, 20, 4,
                        CTRL_RADIO_BUTTON, "Foxtrot", IA_POS_CELLS, 1, 6,
                        CTRL_SELECT_BOX, "", IA_RECT_CELLS, 1, 8, 20, 12, 0);
  SLCT_Add(w, 7, "golf");
  SLCT_Add(w, 7, "hotel");
  SLCT_SetSelected(w, 7, 1);
  WXT_RunUntilIdle();
  // Item -> its caption, and an item of the same kind that stays unfocused.
  struct Case {
    int item;
    const char* caption;
    const char* other;  // null: the item itself unfocused is the comparison
  } cases[] = {
      {2, "Bravo", "Cocoa"},
      {4, "Delta", "Echo"},
      {6, "Foxtrot", nullptr},
      {7, "golf", nullptr},
  };
  for (bool mono : {false, true}) {
    WXT_SetColors(mono ? 0 : 16);
    for (const Case& c : cases) {
      // The focus on the first button (the default one), then on the item.
      WND_SetI(w, WA_CURRENT_ITEM, 1);
      WXT_RunUntilIdle();
      std::string unfocused = focus::Look(c.caption, mono);
      std::string other = c.other ? focus::Look(c.other, mono) : unfocused;
      WND_SetI(w, WA_CURRENT_ITEM, c.item);
      WXT_RunUntilIdle();
      std::string focused = focus::Look(c.caption, mono);
      EXPECT_NE(focused, unfocused) << c.caption << (mono ? " monochrome" : " colour");
      EXPECT_NE(focused, other) << c.caption << (mono ? " monochrome" : " colour");
      if (c.other) {
        EXPECT_EQ(focus::Look(c.other, mono), other) << c.other;
      }
    }
    // A list with no selected row shows the focus on its top row.
    SLCT_SetSelected(w, 7, 0);
    WND_SetI(w, WA_CURRENT_ITEM, 1);
    WXT_RunUntilIdle();
    std::string plain = focus::Look("golf", mono);
    WND_SetI(w, WA_CURRENT_ITEM, 7);
    WXT_RunUntilIdle();
    EXPECT_NE(focus::Look("golf", mono), plain) << (mono ? "monochrome" : "colour");
    SLCT_SetSelected(w, 7, 1);
    // The default button keeps its marks, the focused one gets none.
    WND_SetI(w, WA_CURRENT_ITEM, 2);
    WXT_RunUntilIdle();
    EXPECT_TRUE(OnScreen("► Alpha ◄")) << WXT_Screen();
    EXPECT_FALSE(OnScreen("► Bravo")) << WXT_Screen();
  }
}
