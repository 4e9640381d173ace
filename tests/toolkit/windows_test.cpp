// Windows: close procedures, hide, detach and select, moving, background
// events, stale handles.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/fixture.h"

namespace {

WindowPtr Win(const char* title, int x, int y) {
  WindowPtr w = DLG_New(WA_TITLE, title, WA_RECT_CELLS, x, y, x + 20, y + 5, CTRL_BUTTON, "OK", 0);
  return w;
}

int g_close_calls = 0;
int Refuse(WindowPtr) { ++g_close_calls; return 0; }
int Allow(WindowPtr) { ++g_close_calls; return 1; }

TEST_F(Toolkit, RefusingCloseProcedureKeepsTheWindow) {
  WindowPtr w = Win("Clock", 10, 5);
  CloseProc p = Refuse;
  WND_Set(w, WA_CLOSE_PROC, 4, &p);
  g_close_calls = 0;
  EXPECT_EQ(WND_Dispose(w), 0);
  WX_Rect r = WXT_WindowRect(w);
  WXT_Click(r.left + 2, r.top);  // the close control
  WXT_KeyNamed("F8");            // the close key
  WXT_RunUntilIdle();
  EXPECT_EQ(g_close_calls, 3);
  EXPECT_TRUE(WND_Exists(w));
  EXPECT_EQ(WXT_FindWindow("Clock"), w);
}

// What the frame draws is what a click finds: a window too narrow to show
// its close control cannot be closed by a click where it would be.
TEST_F(Toolkit, TheCloseControlIsClickedWhereItIsDrawn) {
  struct { int width; bool control; } cases[] = {{3, false}, {4, true}, {20, true}};
  for (const auto& c : cases) {
    WindowPtr w = DLG_New(WA_TITLE, "", WA_RECT_CELLS, 10, 5, 10 + c.width, 8, 0);
    CloseProc p = Refuse;
    WND_Set(w, WA_CLOSE_PROC, 4, &p);
    WXT_RunUntilIdle();
    WX_Rect r = WXT_WindowRect(w);
    const bool drawn = WXT_Row(r.top).find("[■]") != std::string::npos ||
                       WXT_Row(r.top).find("[x]") != std::string::npos;
    EXPECT_EQ(drawn, c.control) << "width " << c.width << ": " << WXT_Row(r.top);
    g_close_calls = 0;
    WXT_Click(r.left + 2, r.top);
    WXT_RunUntilIdle();
    EXPECT_EQ(g_close_calls, c.control ? 1 : 0) << "width " << c.width;
    DLG_Dispose(w);
  }
}

TEST_F(Toolkit, AcceptedCloseDestroysAndTheHandleIsIgnoredAfter) {
  WindowPtr w = Win("Search", 10, 5);
  CloseProc p = Allow;
  WND_Set(w, WA_CLOSE_PROC, 4, &p);
  g_close_calls = 0;
  WX_Rect r = WXT_WindowRect(w);
  WXT_Click(r.left + 2, r.top);
  WXT_RunUntilIdle();
  EXPECT_EQ(g_close_calls, 1);
  EXPECT_FALSE(WND_Exists(w));
  EXPECT_EQ(WXT_FindWindow("Search"), nullptr);
  // Every call on the destroyed window is ignored.
  EXPECT_EQ(WND_Select(w), 0);
  EXPECT_EQ(WND_SetI(w, WA_VISIBLE, 1), 0);
  EXPECT_EQ(DLG_SetIItem(w, 1, IA_VALUE, 1), 0);
  EXPECT_EQ(DLG_SimpleModal(w), 0);
  EXPECT_EQ(CTRL_IdxToPtr(w, 1), nullptr);
  EXPECT_EQ(WND_Next(w), nullptr);
  DLG_Dispose(w);
  EXPECT_EQ(WND_Dispose(w), 0);
}

TEST_F(Toolkit, HideDetachAndSelect) {
  WindowPtr a = Win("Calendar", 2, 3);
  WindowPtr b = Win("Search", 30, 6);
  ASSERT_EQ(WND_Front(), b);
  EXPECT_EQ(WND_Next(b), a);
  EXPECT_EQ(WND_Next(nullptr), b);
  // What a search window's Close button does.
  WND_SetI(b, WA_VISIBLE, 0);
  WindowPtr behind = WND_Next(b);
  WND_Detach(b);
  WND_Select(behind);
  WXT_RunUntilIdle();
  EXPECT_FALSE(OnScreen("Search"));
  EXPECT_EQ(WND_Front(), a);
  EXPECT_EQ(WND_Next(b), nullptr);
  EXPECT_TRUE(WND_Exists(b));
  WXT_Click(35, 7);  // where it was: nothing there now
  WXT_RunUntilIdle();
  // Shown again, at its place, in front, with the focus.
  WND_SetI(b, WA_VISIBLE, 1);
  WND_Select(b);
  WXT_RunUntilIdle();
  EXPECT_TRUE(OnScreen("Search"));
  EXPECT_EQ(WND_Front(), b);
  EXPECT_EQ(WXT_WindowRect(b).left, 29);
}

TEST_F(Toolkit, ClickBringsToFrontAndKeysSwitchAndMove) {
  WindowPtr a = Win("One", 2, 3);
  WindowPtr b = Win("Two", 12, 5);
  WXT_Click(3, 4);  // a part of One that Two does not cover
  WXT_RunUntilIdle();
  EXPECT_EQ(WND_Front(), a);
  WXT_KeyNamed("F6");
  WXT_RunUntilIdle();
  EXPECT_EQ(WND_Front(), b);
  // F7, arrows, Enter: keyboard move.
  WX_Rect before = WXT_WindowRect(b);
  WXT_KeyNamed("F7");
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_Row(0).find("arrow keys move it, Enter or Esc ends"), std::string::npos) << WXT_Row(0);
  WXT_KeyNamed("Right");
  WXT_KeyNamed("Right");
  WXT_KeyNamed("Down");
  WXT_KeyNamed("Enter");
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_Row(0).find("arrow keys"), std::string::npos) << WXT_Row(0);
  WX_Rect after = WXT_WindowRect(b);
  EXPECT_EQ(after.left, before.left + 2);
  EXPECT_EQ(after.top, before.top + 1);
  // Dragging the title bar.
  WXT_Drag(after.left + 8, after.top, after.left + 18, after.top + 3);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_WindowRect(b).left, after.left + 10);
  EXPECT_EQ(WXT_WindowRect(b).top, after.top + 3);
  // A window dragged off the screen keeps its title bar reachable.
  WXT_Drag(WXT_WindowRect(b).left + 8, WXT_WindowRect(b).top, 79, 24);
  WXT_RunUntilIdle();
  EXPECT_LE(WXT_WindowRect(b).left, 76);
  EXPECT_LE(WXT_WindowRect(b).top, 23);
}

std::vector<std::pair<WindowPtr, int32_t>> g_bg;
int TakeBackground(WindowPtr w, EVNT_Record* ev) {
  if (ev->what == EV_BACKGROUND) g_bg.push_back({w, ev->when});
  return 0;
}

TEST_F(Toolkit, BackgroundEventsGoInTurnToWindowsThatTakeThem) {
  WindowPtr a = Win("Clock", 2, 3);
  WindowPtr b = Win("Other", 30, 3);
  WindowPtr c = Win("Plain", 50, 3);
  EventProc p = TakeBackground;
  for (WindowPtr w : {a, b, c}) WND_Set(w, WA_EVENT_PROC, 4, &p);
  WND_SetI(a, WA_BACKGROUND_EVENTS, 1);
  WND_SetI(b, WA_BACKGROUND_EVENTS, 1);
  g_bg.clear();
  int32_t t0 = WXT_Ticks();
  WXT_RunTicks(4);
  ASSERT_EQ(g_bg.size(), 4u);
  EXPECT_NE(g_bg[0].first, g_bg[1].first);
  EXPECT_EQ(g_bg[0].first, g_bg[2].first);
  for (auto& e : g_bg) EXPECT_NE(e.first, c);
  EXPECT_EQ(g_bg[3].second, t0 + 4);
  // The virtual clock: a five-second wait takes no time.
  EVNT_Delay(300);
  EXPECT_EQ(WXT_Ticks(), t0 + 304);
}

TEST_F(Toolkit, ModalLoopKeepsOtherWindowsOut) {
  WindowPtr a = Win("Behind", 2, 3);
  WindowPtr m = Win("Modal", 40, 10);
  WXT_Click(3, 4);  // on the other window: a beep, nothing else
  WXT_ClickItem(m, 1);
  int beeps = WXT_BeepCount();
  EXPECT_EQ(DLG_SimpleModal(m), 1);
  EXPECT_EQ(WXT_BeepCount(), beeps + 1);
  EXPECT_EQ(WND_Front(), m);
  (void)a;
}

TEST_F(Toolkit, ShrinkingTheScreenKeepsEveryWindowReachable) {
  WXT_Resize(140, 50);
  WXT_RunUntilIdle();
  WindowPtr far = Win("Far", 110, 40);
  WXT_Resize(80, 24);
  WXT_RunUntilIdle();
  WX_Rect r = WXT_WindowRect(far);
  EXPECT_LT(r.left + 4, 80);
  EXPECT_LT(r.top, 24);
  EXPECT_GE(r.top, 1);
  EXPECT_NE(WXT_Row(r.top).find("Far"), std::string::npos) << WXT_Screen();
}

// Each window keeps the place it was given: a smaller screen only shows it
// moved, and growing back puts it back; one moved meanwhile keeps its new
// place.
TEST_F(Toolkit, GrowingTheScreenBackPutsEveryWindowBackInItsPlace) {
  WXT_Resize(140, 50);
  WXT_RunUntilIdle();
  WindowPtr far = Win("Far", 110, 40);
  WindowPtr moved = Win("Moved", 100, 30);
  WindowPtr near = Win("Near", 5, 3);
  WXT_RunUntilIdle();
  const WX_Rect far_at = WXT_WindowRect(far), near_at = WXT_WindowRect(near);
  WXT_Resize(80, 24);
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_WindowRect(far).left, far_at.left);
  // Moved by the user on the small screen: that is its place from now on.
  WX_Rect m = WXT_WindowRect(moved);
  WXT_Drag(m.left + 2, m.top, m.left - 8, m.top + 2);
  WXT_RunUntilIdle();
  const WX_Rect moved_at = WXT_WindowRect(moved);
  for (auto [cols, rows] : {std::pair{100, 30}, std::pair{140, 50}}) {
    WXT_Resize(cols, rows);
    WXT_RunUntilIdle();
  }
  EXPECT_EQ(WXT_WindowRect(far).left, far_at.left);
  EXPECT_EQ(WXT_WindowRect(far).top, far_at.top);
  EXPECT_EQ(WXT_WindowRect(near).left, near_at.left);
  EXPECT_EQ(WXT_WindowRect(near).top, near_at.top);
  EXPECT_EQ(WXT_WindowRect(moved).left, moved_at.left);
  EXPECT_EQ(WXT_WindowRect(moved).top, moved_at.top);
}

// Below 80 x 24 only one centred line shows, saying so; keys wait for the
// screen to grow (nothing acts unseen), and the windows come back.
TEST_F(Toolkit, BelowTheDialogsSizeOnlyACentredLineShows) {
  WindowPtr w = Win("Dialog", 10, 5);
  WXT_RunUntilIdle();
  const WX_Rect at = WXT_WindowRect(w);
  struct Case {
    int cols, rows;
    std::vector<std::string> lines;
  } cases[] = {
      {79, 30, {"Orvalis needs a terminal of at least 80 x 24; this one is 79 x 30"}},
      {40, 12, {"Orvalis needs a terminal of at least", "80 x 24; this one is 40 x 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    WXT_Resize(c.cols, c.rows);
    WXT_RunUntilIdle();
    std::vector<std::string> shown;
    int first = -1;
    for (int row = 0; row < c.rows; ++row) {
      std::string text = WXT_Row(row);
      size_t from = text.find_first_not_of(' ');
      if (from == std::string::npos) continue;
      if (first < 0) first = row;
      size_t to = text.find_last_not_of(' ');
      const int left = static_cast<int>(from), right = static_cast<int>(text.size() - 1 - to);
      EXPECT_LE(std::abs(left - right), 1) << "centred: " << text;
      shown.push_back(text.substr(from, to - from + 1));
    }
    EXPECT_EQ(shown, c.lines);
    EXPECT_EQ(first, (c.rows - static_cast<int>(c.lines.size())) / 2);
  }
  WXT_Key(KEY_ENTER, SCAN_ENTER);  // would press OK and close nothing here
  WXT_RunUntilIdle();
  EXPECT_EQ(DLG_LastActed(w), 0);
  WXT_Resize(80, 24);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_WindowRect(w).left, at.left);
  EXPECT_EQ(WXT_WindowRect(w).top, at.top);
  EXPECT_TRUE(OnScreen("Dialog"));
}

TEST_F(Toolkit, IconizableWindowShrinksToItsTitleBarAndOpensAgain) {
  WindowPtr w = DLG_New(WA_TITLE, "Notes", WA_RECT_CELLS, 10, 5, 40, 12,
                        CTRL_STATIC_TEXT, "inside text", IA_POS_CELLS, 1, 1, 0);
  WindowPtr fixed = Win("Fixed", 45, 5);
  WND_SetI(fixed, WA_ICONIZABLE, 0);
  WXT_RunUntilIdle();
  WX_Rect r = WXT_WindowRect(w);
  WXT_Click(r.right - 3, r.top);
  WXT_RunUntilIdle();
  EXPECT_FALSE(OnScreen("inside text"));
  EXPECT_TRUE(OnScreen("Notes"));
  EXPECT_EQ(WND_Front(), fixed);
  WXT_Click(r.right - 3, r.top);
  WXT_RunUntilIdle();
  EXPECT_TRUE(OnScreen("inside text"));
  EXPECT_EQ(WND_Front(), w);
  // A window that may not be iconized has no such control.
  WX_Rect f = WXT_WindowRect(fixed);
  WXT_Click(f.right - 3, f.top);
  WXT_RunUntilIdle();
  EXPECT_TRUE(OnScreen("OK"));
}

// A modal dialog stays in sight until it is answered: while it runs it has
// no icon control, and a click where the control was leaves it open.
std::string g_modal_title_bar;
int ClickIconControlOnce(WindowPtr w, EVNT_Record* ev, int* item) {
  if (g_modal_title_bar.empty()) {
    WX_Rect r = WXT_WindowRect(w);
    g_modal_title_bar = WXT_Row(r.top);
    WXT_Click(r.right - 3, r.top);
    WXT_Key(KEY_ENTER, SCAN_ENTER);
  }
  return DLG_StdFilter(w, ev, item);
}

TEST_F(Toolkit, AModalDialogCannotBeIconized) {
  WindowPtr w = DLG_New(WA_TITLE, "Question", WA_RECT_CELLS, 10, 5, 40, 12,
                        CTRL_STATIC_TEXT, "the question", IA_POS_CELLS, 1, 1,
                        CTRL_BUTTON, "OK", IA_POS_CELLS, 1, 3, 0);
  WXT_RunUntilIdle();
  EXPECT_NE(WXT_Row(WXT_WindowRect(w).top).find("[▼]"), std::string::npos) << WXT_Screen();
  FilterProc f = ClickIconControlOnce;
  WND_Set(w, WA_FILTER_PROC, 4, &f);
  g_modal_title_bar.clear();
  WXT_Key('z');  // something for the loop to start on
  EXPECT_EQ(DLG_SimpleModal(w), 2);
  EXPECT_EQ(g_modal_title_bar.find("[▼]"), std::string::npos) << g_modal_title_bar;
  EXPECT_TRUE(OnScreen("the question")) << WXT_Screen();
}

TEST_F(Toolkit, TerminateEndsWithTheStatus) {
  Win("Any", 2, 3);
  EXPECT_EXIT(WX_Terminate(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(Toolkit, ResetForgetsEveryWindow) {
  WindowPtr w = Win("Old", 2, 3);
  WXT_Reset();
  EXPECT_FALSE(WND_Exists(w));
  WXT_Start(100, 30);
  EXPECT_EQ(WX_ScreenWidth(), 100);
  EXPECT_EQ(WXT_Windows().size(), 0u);
  EXPECT_EQ(WXT_FindWindow("Old"), nullptr);
}

}  // namespace
