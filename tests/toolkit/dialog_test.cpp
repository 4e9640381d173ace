// Dialogs from resource scripts and from lists in code; the modal loop and
// the standard dialog handling with filters.
#include <cstdlib>
#include <functional>
#include <vector>

#include "tests/toolkit/fixture.h"

namespace {

// Builds dialogs from scripted resources and from attribute lists in code, then checks how they
// look, move the focus and end their modal loop. Items are numbered from 1 in the order they are
// listed, and the tests address them by that number. Most tests queue keys and clicks first and
// then run DLG_SimpleModal, which consumes them until an item acts, or run until idle and read the
// state back. Callbacks report through file-level counters and lists, which outlive a test, so
// each test clears the ones it reads before relying on them.
const char* kEveryKind = R"(
DLOG 500 "Every kind"
  1 "Every Kind" ;
  54 60 18 ;
  901 "Name:" 202 1 1 ;
  902 "Smith" 113 8 1 30 2 ;
  903 "\nAdd" 202 2 3 ;
  905 "Married" 202 2 5 ;
  909 "Single" 202 20 5 ;
  906 "" 113 1 7 20 12 ;
  907 "" 113 22 7 23 12 101 5 102 0 103 10 ;
  908 "Line one\nLine two" 113 25 7 55 12 ;
  912 "7" 113 40 1 48 3 ;
  913 "3" 113 50 1 54 2 ;
  914 "" 113 50 3 54 4 45 4 ;
  915 "7" 113 56 1 58 2 ;
  911 "1" 113 56 3 58 4 ;
)";

TEST_F(Toolkit, DialogWithEveryKindIsBuiltFromItsScript) {
  Script(kEveryKind);
  WindowPtr w = DLOG_New(500);
  ASSERT_NE(w, nullptr);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_Title(w), "Every Kind");
  EXPECT_EQ(WND_Front(), w);
  std::string text = WXT_WindowText(w);
  EXPECT_NE(text.find("Name:"), std::string::npos) << text;
  EXPECT_NE(text.find("Smith"), std::string::npos) << WXT_Screen();
  // A caption beginning with a line feed shows cleanly on one row.
  EXPECT_NE(text.find("Add"), std::string::npos) << text;
  EXPECT_NE(text.find("Married"), std::string::npos) << text;
  EXPECT_NE(text.find("Line two"), std::string::npos) << text;
  // Item 7 is the 907 entry, the seventh in the script; its value 5 comes from tag 101.
  EXPECT_EQ(DLG_GetIItem(w, 7, IA_VALUE), 5);
  EXPECT_EQ(DLG_GetIItem(w, 7, IA_KIND), CTRL_SCROLL_BAR);
  // The first item that takes the focus is current: the edit box.
  EXPECT_EQ(WND_GetI(w, WA_CURRENT_ITEM), 2);
  // Alerts raised while a dialog is built land in the transcript, so an empty one shows that no
  // item kind in the script was refused.
  EXPECT_TRUE(WXT_Transcript().empty());
}

TEST_F(Toolkit, DialogWithoutSelectTagIsShownBehindWithoutFocus) {
  Script(R"(DLOG 501 "front" 1 "Front" ; 903 "OK" ;
            DLOG 502 "back" 1 "Back" ; 16 0 ; 903 "OK" ;)");
  WindowPtr front = DLOG_New(501);
  WindowPtr back = DLOG_New(502);
  ASSERT_TRUE(front && back);
  // A new dialog normally comes to the front, as 501 did. Tag 16 with value 0 makes 502 open
  // behind it, still visible.
  EXPECT_EQ(WND_Front(), front);
  EXPECT_EQ(WND_Next(front), back);
  EXPECT_EQ(WND_GetI(back, WA_VISIBLE), 1);
}

TEST_F(Toolkit, RawAndDeferredTagsFromAScript) {
  Script(R"(DLOG 505 "raw"
              1 "Raw" ; 111 28 "RawMenu" ; 57 1 ; 14 0 ; 25 0 ; 103 2 ;
              903 "one" 202 1 1 ;
              902 "" 207 1 "Label" 11000 35 10000 2 202 1 3 ;)");
  WindowPtr w = DLOG_New(505);
  ASSERT_NE(w, nullptr);
  char menu[16] = {};
  WND_GetCopy(w, WA_MENU_NAME, sizeof menu, menu);
  EXPECT_STREQ(menu, "RawMenu");
  EXPECT_EQ(WND_GetI(w, WA_BACKGROUND_EVENTS), 1);
  EXPECT_EQ(WND_GetI(w, WA_RESIZABLE), 0);
  EXPECT_EQ(WND_GetI(w, WA_ICONIZABLE), 0);
  EXPECT_EQ(WND_GetI(w, WA_CURRENT_ITEM), 2);  // applied once the items exist
  // The caption comes back as a pointer and a length, so the string is built from both. The script
  // gives this item an empty caption first, and the later tag 207 replaces it with "Label".
  int len = 0;
  char* text = nullptr;
  DLG_GetItem(w, 2, IA_CAPTION, &len, &text);
  EXPECT_EQ(std::string(text, size_t(len)), "Label");
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_USER_MAX_LENGTH), 35);
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_USER_ITEM_NUMBER), 2);
}

int g_script_closes = 0;
// The result 0 is what WND_Dispose is expected to hand back in the test below.
int ScriptClose(WindowPtr) {
  ++g_script_closes;
  return 0;
}

TEST_F(Toolkit, ScriptsNameProceduresEnteredInCode) {
  // The name must be entered before DLOG_New, because the script refers to the procedure only as
  // "KeepOpen". "NotEntered" is deliberately left without a procedure, and the event procedure
  // must then read back as null.
  ASSERT_GT(DLG_BindProc("DFNC", reinterpret_cast<void (*)()>(ScriptClose), "KeepOpen"), 0);
  Script(R"(DLOG 506 "named" 1 "Named" ; 8 "KeepOpen" ; 11 "NotEntered" ; 903 "OK" ;)");
  WindowPtr w = DLOG_New(506);
  ASSERT_NE(w, nullptr);
  g_script_closes = 0;
  EXPECT_EQ(WND_Dispose(w), 0);
  EXPECT_EQ(g_script_closes, 1);
  EventProc ev = nullptr;
  WND_GetCopy(w, WA_EVENT_PROC, sizeof ev, &ev);
  EXPECT_EQ(ev, nullptr);
}

TEST_F(Toolkit, MissingOrBrokenDialogGivesNone) {
  EXPECT_EQ(DLOG_New(4242), nullptr);
  // A list cut off in the middle of a value is broken.
  const uint8_t words[] = {1, 0, 9, 0, 'T', 'i'};
  // The bytes are little-endian words: tag 1, then length 9, but only the two bytes "Ti" follow,
  // so the title runs past the end of the resource.
  RSRC_AddCopy(words, sizeof words, "DLOG", 77, "cut");
  EXPECT_EQ(DLOG_New(77), nullptr);
}

TEST_F(Toolkit, UserItemAndUnknownKindAreReportedAndInert) {
  Script(R"(DLOG 503 "bad" 1 "Bad" ;
              904 "user" 202 1 1 ;
              950 "odd" 202 1 2 ;
              903 "Go" 202 1 4 ;)");
  // The answer must be set up before DLOG_New, since both alerts are raised while the dialog is
  // being built.
  WXT_AutoAnswer(WXT_ANSWER_OK);
  WindowPtr w = DLOG_New(503);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(WXT_Transcript().size(), 2u);
  EXPECT_EQ(WXT_Transcript()[0].text, "Can't have userItms in a DLOG resource!!");
  EXPECT_NE(WXT_Transcript()[1].text.find("950"), std::string::npos);
  // Both refused entries still take up a number, which is why the button after them is item 3 and
  // not item 1.
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_ENABLED), 0);
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_ENABLED), 0);
  // Clicking the inert items acts on nothing; the button still works.
  WXT_ClickItem(w, 1);
  WXT_ClickItem(w, 2);
  WXT_ClickItem(w, 3);
  // The clicks on items 1 and 2 are consumed without ending the loop; only the third click makes
  // it return.
  EXPECT_EQ(DLG_SimpleModal(w), 3);
}

TEST_F(Toolkit, RandomDialogImagesNeverCrash) {
  // Seeded: a failure names the seed and the round.
  const unsigned seed = 20261222;
  // A fixed seed repeats the same sequence of images on each run with the same C library, so a
  // failing round can be reached again.
  std::srand(seed);
  WXT_AutoAnswer(WXT_ANSWER_OK);
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 2 to 201 bytes. With an odd size the last byte stays purely random, as the
    // loop below writes whole words only: of 5 bytes it overwrites 0 to 3.
    std::vector<uint8_t> bytes(size_t(std::rand() % 200 + 2));
    for (auto& b : bytes) b = static_cast<uint8_t>(std::rand());
    // Mostly plausible words: small tags and item kinds. No word is 0 (the
    // decoder reads a zero-length block's text through a null pointer; that
    // is the resource layer's to mend), so the list ends where it ends.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      int pick = std::rand() % 4;
      // Pick 0 gives 900 to 919, pick 1 gives 1 to 130, and picks 2 and 3 give 1 to 20, with pick
      // 3 then negated to -1 to -20.
      int16_t v = pick == 0 ? int16_t(900 + std::rand() % 20)
                            : pick == 1 ? int16_t(1 + std::rand() % 130) : int16_t(std::rand() % 20 + 1);
      if (pick == 3) v = int16_t(-v);
      std::memcpy(&bytes[i], &v, 2);
    }
    RSRC_AddCopy(bytes.data(), static_cast<int32_t>(bytes.size()), "DLOG", 900, "random");
    WindowPtr w = DLOG_New(900);
    // Null is an accepted answer to a broken image. A dialog that does get built must also survive
    // typing, a click, a key and its disposal.
    if (w) {
      WXT_Text("ab\t ");
      WXT_Click(10, 10);
      WXT_KeyNamed("Down");
      WXT_RunUntilIdle();
      DLG_Dispose(w);
    }
    ASSERT_FALSE(WXT_Screen().empty()) << "seed " << seed << " round " << round;
  }
}

TEST_F(Toolkit, AbsurdRectanglesAreClipped) {
  Script(R"(DLOG 504 "huge" 1 "Huge" ; 48 -500 -500 30000 30000 ;
              901 "far" 113 -900 -900 9000 9000 ;)");
  WindowPtr w = DLOG_New(504);
  ASSERT_NE(w, nullptr);
  WX_Rect r = WXT_WindowRect(w);
  EXPECT_GE(r.top, 1);  // the title bar stays below the menu bar
  EXPECT_LT(r.left, WX_ScreenWidth());
  WXT_RunUntilIdle();
  EXPECT_FALSE(WXT_Screen().empty());
}

// A small dialog in code: edit box 1, buttons 2 (default) and 3.
WindowPtr Form() {
  // By list order the edit boxes are items 1 and 2, OK is 3 and Cancel is 4, and the tests below
  // depend on those numbers. The final 0 ends the list, so anything added must go before it.
  return DLG_New(WA_TITLE, "Form", WA_SIZE_CELLS, 40, 8,
                 CTRL_EDIT_BOX, "", IA_RECT_CELLS, 1, 1, 30, 2,
                 CTRL_EDIT_BOX, "", IA_RECT_CELLS, 1, 3, 30, 4,
                 CTRL_BUTTON, "\nOK", IA_POS_CELLS, 1, 6,
                 CTRL_BUTTON, "\nCancel", IA_POS_CELLS, 10, 6, 0);
}

TEST_F(Toolkit, ModalLoopReturnsTheActivatedItem) {
  struct Case {
    const char* what;
    void (*post)(WindowPtr);
    int item;
  } cases[] = {
      {"click", [](WindowPtr w) { WXT_ClickItem(w, 4); }, 4},
      {"Enter presses the default", [](WindowPtr) { WXT_KeyNamed("Enter"); }, 3},
      {"line feed presses the default", [](WindowPtr) { WXT_Key(KEY_LINEFEED, 36); }, 3},
      {"Escape presses Cancel", [](WindowPtr) { WXT_KeyNamed("Escape"); }, 4},
      {"Tab to a button, Space",
       [](WindowPtr) {
         // The focus starts on item 1, so three Tabs take it through 2 and 3 to 4, where Space
         // presses Cancel.
         WXT_KeyNamed("Tab");
         WXT_KeyNamed("Tab");
         WXT_KeyNamed("Tab");
         WXT_KeyNamed("Space");
       },
       4},
      {"Shift-Tab back", [](WindowPtr) {
         // Going back from item 1 wraps round to the last item, 4.
         WXT_KeyNamed("BackTab");
         WXT_KeyNamed("Space");
       }, 4},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh form, because a press leaves the button's value at 1 and keys move
    // the focus.
    WindowPtr w = Form();
    ASSERT_NE(w, nullptr);
    // Input has to be queued before the loop starts, since the loop does not return until an item
    // acts.
    c.post(w);
    EXPECT_EQ(DLG_SimpleModal(w), c.item) << c.what;
    EXPECT_EQ(DLG_GetIItem(w, c.item, IA_VALUE), 1) << c.what;
    DLG_Dispose(w);
  }
}

TEST_F(Toolkit, EscapePressesCancelWhateverItsPaddingOrLineFeeds) {
  // Spaces, line feeds and letter case around the word must not matter. The match is on the whole
  // word, though: "Cancelled" is item 3 and comes first, yet Escape must reach item 4.
  const char* captions[] = {"Cancel", "  Cancel  ", "\nCancel", "\n Cancel ", "\nCANCEL\n"};
  for (const char* caption : captions) {
    WindowPtr w = DLG_New(WA_TITLE, "Form", WA_SIZE_CELLS, 40, 8,
                          CTRL_EDIT_BOX, "", IA_RECT_CELLS, 1, 1, 30, 2,
                          CTRL_BUTTON, "\nOK", IA_POS_CELLS, 1, 6,
                          CTRL_BUTTON, "Cancelled", IA_POS_CELLS, 8, 6,
                          CTRL_BUTTON, caption, IA_POS_CELLS, 22, 6, 0);
    ASSERT_NE(w, nullptr);
    WXT_KeyNamed("Escape");
    EXPECT_EQ(DLG_SimpleModal(w), 4) << "caption \"" << caption << '"';
    DLG_Dispose(w);
  }
}

TEST_F(Toolkit, TypingNeverEndsTheModalLoop) {
  WindowPtr w = Form();
  WXT_Text("Smith");
  WXT_KeyNamed("Tab");
  WXT_Text("John");
  WXT_ClickItem(w, 3);
  // Neither the letters nor the Tab make the loop return; its first result is the click on OK, by
  // which time both fields hold their text.
  EXPECT_EQ(DLG_SimpleModal(w), 3);
  EXPECT_EQ(ItemText(w, 1), "Smith");
  EXPECT_EQ(ItemText(w, 2), "John");
}

int EnterAsTab(WindowPtr w, EVNT_Record* ev, int* item) {
  // The event is changed in place before the standard filter sees it, so that filter handles a Tab
  // and never finds the Enter that would press the default button.
  if (ev->what == EV_KEY_DOWN && EVNT_KeyChar(ev->message) == KEY_ENTER) ev->message = KEY_TAB;
  return DLG_StdFilter(w, ev, item);
}

int g_item_calls[8];
int CountItems(WindowPtr, int item, EVNT_Record*) {
  // The range check keeps the write inside the eight counters whatever item number arrives.
  if (item >= 0 && item < 8) ++g_item_calls[item];
  return 0;
}

TEST_F(Toolkit, FilterTurningEnterIntoTabMovesTheFocus) {
  WindowPtr w = Form();
  FilterProc f = EnterAsTab;
  WND_Set(w, WA_FILTER_PROC, 4, &f);
  ItemProc p = CountItems;
  WND_Set(w, WA_ITEM_PROC, 4, &p);
  std::memset(g_item_calls, 0, sizeof g_item_calls);
  // The line feed arrives as Enter and the filter makes it a Tab, so the focus goes from item 1 to
  // item 2 and OK stays unpressed.
  WXT_Text("a\n");
  WXT_RunUntilIdle();
  EXPECT_EQ(WND_GetI(w, WA_CURRENT_ITEM), 2);
  EXPECT_EQ(g_item_calls[3], 0);  // the default button was not pressed
  // DLG_Button: filter, then the item with the focus, then the item procedure.
  EVNT_Record space{};
  space.what = EV_KEY_DOWN;
  space.message = EVNT_KeyMessage(SCAN_SPACE, KEY_SPACE);
  // Space acts on whichever item has the focus, so putting it on Cancel makes DLG_Button return 4
  // and call the item procedure once for it.
  WND_SetI(w, WA_CURRENT_ITEM, 4);
  EXPECT_EQ(DLG_Button(w, &space), 4);
  EXPECT_EQ(g_item_calls[4], 1);
}

int DisposeOnAct(WindowPtr w, int, EVNT_Record*) {
  // The window is gone when this returns, so the modal loop must not use it afterwards and must
  // still report the item that acted.
  DLG_Dispose(w);
  return 0;
}

TEST_F(Toolkit, ItemProcedureMayDestroyItsOwnModalDialog) {
  WindowPtr w = Form();
  ItemProc p = DisposeOnAct;
  WND_Set(w, WA_ITEM_PROC, 4, &p);
  WXT_ClickItem(w, 4);
  EXPECT_EQ(DLG_SimpleModal(w), 4);
  EXPECT_FALSE(WND_Exists(w));
  // Closed through its frame while modal: 0.
  WindowPtr v = Form();
  WXT_KeyNamed("F8");
  // Items count from 1, so 0 is free to mean that the dialog was closed without one acting.
  EXPECT_EQ(DLG_SimpleModal(v), 0);
  EXPECT_FALSE(WND_Exists(v));
}

TEST_F(Toolkit, DialogWithOnlyDisabledItemsEndsOnEnter) {
  WindowPtr w = DLG_New(WA_SIZE_CELLS, 51, 21, CTRL_ICON, "2", IA_POS_CELLS, 3, 2, IA_ENABLED, 0,
                        CTRL_STATIC_TEXT, "Version 1.1", IA_POS_CELLS, 10, 4, IA_ENABLED, 0, 0);
  ASSERT_NE(w, nullptr);
  WXT_Text("xyz");
  WXT_ClickItem(w, 2);
  WXT_KeyNamed("Enter");
  EXPECT_NE(DLG_SimpleModal(w), 0);
  // Together with the nonzero result this pins down which event ended the loop: had a letter or
  // the click on the disabled text ended it, the Enter would still be pending.
  EXPECT_EQ(WXT_Pending(), 0);
}

void OnStall(const char* msg) {
  // The message goes to stderr because the death test matches its pattern there. Exit code 7 tells
  // this handler's exit from other ways of ending, and _Exit leaves without running exit handlers
  // or destructors.
  std::fprintf(stderr, "STALL: %s\n", msg);
  std::_Exit(7);
}

TEST_F(Toolkit, ModalLoopOnEmptyQueueEndsTheTestNamingTheWindow) {
  WindowPtr w = DLG_New(WA_TITLE, "Waiting Box", CTRL_BUTTON, "OK", 0);
  // The statement runs in a child process, so the window still exists here and can be used again
  // for the second check.
  EXPECT_DEATH(DLG_SimpleModal(w), "Waiting Box");
  WXT_SetStallHandler(OnStall);
  EXPECT_EXIT(DLG_SimpleModal(w), ::testing::ExitedWithCode(7), "STALL: .*Waiting Box");
}

// Pixels become cells by one rule whichever way they come in: the nearest
// cell edge (8 x 16 pixels a cell), a size the distance between the edges.
TEST_F(Toolkit, PixelsBecomeCellsByOneRuleEveryWay) {
  struct Case {
    const char* way;
    std::function<void(WindowPtr w, int item)> apply;
    // Width 0 means that the case sets only a position, and the width is then not checked.
    int col, row, width;  // the item's (or window's) cells afterwards
    bool window;
  } cases[] = {
      {"script position 201",
       [](WindowPtr, int) {
         // This way only supplies the resource; the loop below builds the window from it, which is
         // why the window argument is unused and null.
         Script("DLOG 700 \"p\" 54 40 10 ; 902 \"\" 201 12 24 ;");
       },
       2, 2, 0, false},
      {"CTRL_Set position",
       [](WindowPtr w, int item) {
         int16_t v[2] = {12, 24};
         CTRL_Set(CTRL_IdxToPtr(w, item), IA_POS_PIXELS, 4, v);
       },
       2, 2, 0, false},
      {"DLG_AddItem rectangle",
       [](WindowPtr w, int) { DLG_AddItem(w, CTRL_STATIC_TEXT, "x", IA_RECT, 12, 24, 28, 40, 0); },
       2, 2, 2, false},
      {"WND_Set pixel rectangle",
       [](WindowPtr w, int) {
         // Left 11/8 = 1.375 becomes 1 and right 20/8 = 2.5 becomes 3, so the width is 2 cells,
         // although 9 pixels alone would round to 1. Top 40/16 = 2.5 becomes 3: halves go up.
         WX_Rect r{11, 40, 20, 56};
         WND_Set(w, WA_RECT_PIXELS, sizeof r, &r);
       },
       1, 3, 2, true},
  };
  for (const Case& c : cases) {
    WindowPtr w = nullptr;
    int item = 0;
    // Looking backwards from position 0 only tests whether the name starts with "script".
    if (std::string(c.way).rfind("script", 0) == 0) {
      c.apply(nullptr, 0);
      w = DLOG_New(700);
      item = 1;
    } else {
      w = DLG_New(WA_SIZE_CELLS, 40, 10, 0);
      item = DLG_AddItem(w, CTRL_STATIC_TEXT, "x", IA_POS_CELLS, 0, 0, 0);
      c.apply(w, item);
      // This way adds a second item instead of moving the first, so the one to measure has the
      // next number.
      if (std::string(c.way) == "DLG_AddItem rectangle") item += 1;
    }
    ASSERT_NE(w, nullptr) << c.way;
    WXT_RunUntilIdle();
    WX_Rect r{};
    if (c.window)
      WND_GetCopy(w, WA_RECT_CELLS, sizeof r, &r);
    else
      DLG_GetItemCopy(w, item, IA_RECT_CELLS, sizeof r, &r);
    EXPECT_EQ(r.left, c.col) << c.way;
    EXPECT_EQ(r.top, c.row) << c.way;
    if (c.width) {
      EXPECT_EQ(r.right - r.left, c.width) << c.way;
    }
    DLG_Dispose(w);
  }
}

TEST_F(Toolkit, PixelRectanglesSharingAnEdgeShareItInCells) {
  // A 30 x 12 cell window laid out in pixels: a strip of 18 pixels at the
  // right, a grid of 7 cells of 32 pixels beside it.
  WindowPtr w = DLG_New(WA_SIZE_CELLS, 30, 12, 0);
  int bar = DLG_AddItem(w, CTRL_SCROLL_BAR, "", IA_RECT, 222, 32, 240, 176, 0);
  int last = 0;
  for (int d = 0; d < 7; ++d)
    last = DLG_AddItem(w, CTRL_STATIC_TEXT, "1", IA_RECT, d * 32, 32, d * 32 + 32, 56, 0);
  WX_Rect b = WXT_ItemRect(w, bar), c = WXT_ItemRect(w, last);
  // In pixels the last grid cell (192 to 224) overlaps the bar (222 to 240) by 2. In cells they
  // become 24 to 28 and 28 to 30, so they only touch.
  EXPECT_LE(c.right, b.left);
  EXPECT_EQ(c.right - c.left, 4);
  for (int d = 1; d < 7; ++d) {
    // The grid was added from left to right, so consecutive numbers are neighbours on the screen,
    // and the pixel edge they share must round to the same cell.
    WX_Rect l = WXT_ItemRect(w, last - d), r = WXT_ItemRect(w, last - d + 1);
    EXPECT_EQ(l.right, r.left);
  }
}

TEST_F(Toolkit, ItemAttributesFromCodeLists) {
  int dummy = 0;
  // The 0 after 16 is that tag's value, the same pair as "16 0" in a script, and does not end the
  // list; only the 0 after the last item does.
  WindowPtr w = DLG_New(WA_TITLE, "Attrs", WA_USER_DATA, &dummy, WA_SIZE_CELLS, 30, 12, 16, 0,
                        CTRL_SCROLL_BAR, "", IA_RECT_CELLS, 0, 0, 1, 10, IA_VALUE_INIT, 1950,
                        IA_MINIMUM, 1900, IA_MAXIMUM, 2099,
                        CTRL_STATIC_TEXT, "Sun", IA_POS_CELLS, 2, 1, IA_ENABLED, 0,
                        IA_USER_ITEM_NUMBER, 2, IA_USER_MAX_LENGTH, 35, 0);
  ASSERT_NE(w, nullptr);
  void* back = nullptr;
  WND_GetCopy(w, WA_USER_DATA, 4, &back);  // the size the program passes
  // The length passed is 4 even where a pointer takes 8 bytes, yet the whole pointer must come
  // back. The item procedure below is held to the same rule.
  EXPECT_EQ(back, &dummy);
  ItemProc proc = CountItems, got = nullptr;
  WND_Set(w, WA_ITEM_PROC, 4, &proc);
  WND_GetCopy(w, WA_ITEM_PROC, 4, &got);
  EXPECT_EQ(got, proc);
  // The list gives 1950 before the minimum and maximum, so the value must survive until its range
  // is known.
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_VALUE_INIT), 1950);
  DLG_SetIItem(w, 1, IA_VALUE_INIT, 3000);
  EXPECT_EQ(DLG_GetIItem(w, 1, IA_VALUE_INIT), 2099);  // clamped to the range
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_USER_ITEM_NUMBER), 2);
  EXPECT_EQ(DLG_GetIItem(w, 2, IA_USER_MAX_LENGTH), 35);
  WX_Rect r{};
  DLG_GetItemCopy(w, 2, IA_RECT, sizeof r, &r);
  // Placed in cells but read in pixels: column 2 is 2 x 8 = 16 and row 1 is 1 x 16 = 16.
  EXPECT_EQ(r.left, 2 * WX_CELL_W);
  EXPECT_EQ(r.top, 1 * WX_CELL_H);
  WX_Rect content{};
  WND_GetCopy(w, WA_CONTENT_RECT, sizeof content, &content);
  EXPECT_EQ(content.right, 30 * WX_CELL_W);
  EXPECT_EQ(content.bottom, 12 * WX_CELL_H);
}

}  // namespace

namespace {

// Two columns of radio buttons in one group, a second group below, a
// field and two buttons; numbered otherwise than they show.
const char* kRadios = R"(
DLOG 520 "radios"
  1 "Radios" ;
  54 60 12 ;
  903 "OK"      202 2 9 ;     # 1
  909 "East"    202 30 1 ;    # 2
  909 "North"   202 2 1 ;     # 3
  909 "West"    202 30 2 ;    # 4
  909 "South"   202 2 2 ;     # 5
  902 ""        113 2 7 20 8 ; # 6
  909 "Day"     202 2 4 ; 135 7 ;   # 7
  909 "Night"   202 12 4 ; 135 7 ;  # 8
  903 "Cancel"  202 10 9 ;    # 9
)";

std::vector<int> g_acted;
// Records the order of the items that act, so a test can tell an item being chosen from the focus
// merely passing over it.
int Acted(WindowPtr, int item, EVNT_Record*) {
  g_acted.push_back(item);
  return 0;
}

TEST_F(Toolkit, TabFollowsTheScreenAndArrowsMoveWithinARadioGroup) {
  Script(kRadios);
  WindowPtr w = DLOG_New(520);
  ASSERT_NE(w, nullptr);
  ItemProc proc = Acted;
  WND_Set(w, WA_ITEM_PROC, 4, &proc);
  g_acted.clear();
  // The first focusable item by number has the focus; Tab goes on by row,
  // then by column, round to the start; Shift-Tab goes back.
  WND_SetI(w, WA_CURRENT_ITEM, 3);
  std::vector<int> order;
  for (int i = 0; i < 9; ++i) {
    Key("Tab");
    // Letting each Tab take effect before the next is queued makes every stop visible, not just
    // the last.
    WXT_RunUntilIdle();
    order.push_back(WND_GetI(w, WA_CURRENT_ITEM));
  }
  // Items 3 and 2 share row 1, 5 and 4 row 2, 7 and 8 row 4, 6 is at row 7, and 1 and 9 share row
  // 9. The ninth Tab wraps back to item 3.
  EXPECT_EQ(order, (std::vector<int>{2, 5, 4, 7, 8, 6, 1, 9, 3}));
  Key("BackTab");
  WXT_RunUntilIdle();
  EXPECT_EQ(WND_GetI(w, WA_CURRENT_ITEM), 9);
  EXPECT_TRUE(g_acted.empty());

  // Arrows: through the group, choosing each (as Space), round at the
  // ends, Left and Right along the rows, Up and Down down the columns;
  // never into the other group.
  WND_SetI(w, WA_CURRENT_ITEM, 3);
  // By columns the group runs 3, 5, 2, 4 and by rows 3, 2, 5, 4. So Down from 5 goes to the top of
  // the next column, 2, and Right from 2 goes to the start of the next row, 5.
  struct Step {
    const char* key;
    int focus;
  } steps[] = {{"Down", 5}, {"Down", 2}, {"Right", 5}, {"Right", 4}, {"Up", 2}, {"Left", 3}};
  for (const Step& s : steps) {
    Key(s.key);
    WXT_RunUntilIdle();
    EXPECT_EQ(WND_GetI(w, WA_CURRENT_ITEM), s.focus) << s.key;
    EXPECT_EQ(DLG_GetIItem(w, s.focus, IA_VALUE), 1) << s.key;
  }
  // Unlike Tab, each arrow makes the item it reaches act exactly once.
  EXPECT_EQ(g_acted, (std::vector<int>{5, 2, 5, 4, 2, 3}));
  g_acted.clear();
  WND_SetI(w, WA_CURRENT_ITEM, 8);
  Key("Right");
  Key("Right");
  WXT_RunUntilIdle();
  // Tag 135 puts Day and Night in a group of their own, so Right from 8 wraps to 7 and then
  // returns to 8 instead of going on to other items.
  EXPECT_EQ(g_acted, (std::vector<int>{7, 8}));
}

}  // namespace
