/*
 * Turns keys and mouse events into changes of a window's place, size, stacking order or life. Its
 * memory between events is the shared capture state: a press on the frame stores the window to
 * drag or size, later mouse events act on that window, and the release clears it. Keyboard move
 * mode is a flag in the same state and takes every key until one ends it. Changes are marked dirty
 * rather than drawn here.
 */
#include "toolkit/wm.h"

#include <algorithm>
#include <vector>

#include "toolkit/frame.h"
#include "toolkit/internal.h"

namespace wx {

namespace {

void Move(EVNT_Record* ev, WX_Window* modal) {
  State& s = S();
  const int scan = EVNT_KeyScan(ev->message), ch = EVNT_KeyChar(ev->message);
  WX_Window* w = modal ? modal : FrontWindow();
  // Any other key that carries a character falls through both branches: the window stays where it
  // is, move mode goes on, and the key is still used up.
  if (!w || scan == SCAN_ENTER || ch == KEY_ENTER || ch == KEY_ESCAPE || scan == SCAN_F7) {
    s.capture.move_mode = false;
  } else if (ch == 0) {
    w->x += scan == SCAN_LEFT ? -1 : scan == SCAN_RIGHT ? 1 : 0;
    w->y += scan == SCAN_UP ? -1 : scan == SCAN_DOWN ? 1 : 0;
    ClampToScreen(w);
  }
  MarkDirty();
}

// F6 brings the window behind the front one forward (the old front goes to
// the back, so F6 cycles through all); Shift-F6 the backmost.
void Switch(bool backmost) {
  State& s = S();
  std::vector<WX_Window*> shown;
  for (auto* w : s.windows.zorder)
    if (w->visible) shown.push_back(w);
  if (shown.size() < 2) return;
  if (backmost) {
    BringToFront(shown.front());
  } else {
    // The list runs from back to front. With A, B, C shown, B is raised and C sent to the back,
    // giving C, A, B; the next F6 raises A.
    WX_Window* top = shown.back();
    BringToFront(shown[shown.size() - 2]);
    SendToBack(top);
  }
  MarkDirty();
}

}  // namespace

bool WM_Key(EVNT_Record* ev, WX_Window* modal) {
  State& s = S();
  const int scan = EVNT_KeyScan(ev->message), ch = EVNT_KeyChar(ev->message);
  // Tested before the character check below, since Enter and Escape carry characters and must
  // still reach Move.
  if (s.capture.move_mode) {
    Move(ev, modal);
    return true;
  }
  if (ch != 0) return false;
  WX_Window* front = modal ? modal : FrontWindow();
  switch (scan) {
    case SCAN_F1:
      if (!s.help_key) return false;
      s.help_key(front);
      return true;
    case SCAN_F7:
      s.capture.move_mode = true;
      MarkDirty();
      return true;
    case SCAN_F6:
      if (modal) return false;
      Switch(ev->modifiers & MOD_SHIFT);
      return true;
    case SCAN_F8:
      if (front) TryClose(front);
      return true;
    default:
      return false;
  }
}

bool WM_MouseHeld(EVNT_Record* ev, WX_Window* modal) {
  State& s = S();
  const int x = ev->where.h, y = ev->where.v;
  const bool released = ev->what == EV_MOUSE_UP;
  if (s.capture.size_window) {
    if (Live(s.capture.size_window)) {
      // The minimum keeps the content at least 8 columns by 1 row: with the window at x 10, a
      // pointer at 15 gives 8, not 5.
      s.capture.size_window->cw = std::max(8, x - s.capture.size_window->x);
      s.capture.size_window->ch = std::max(1, y - s.capture.size_window->y);
      MarkDirty();
    }
    if (released) s.capture.size_window = nullptr;
    return true;
  }
  if (s.capture.drag_window) {
    if (Live(s.capture.drag_window)) {
      s.capture.drag_window->x = x - s.capture.drag_dx;
      s.capture.drag_window->y = y - s.capture.drag_dy;
      ClampToScreen(s.capture.drag_window);
      MarkDirty();
    }
    if (released) s.capture.drag_window = nullptr;
    return true;
  }
  WX_Window* w = s.capture.mouse_window;
  // The hold is dropped before delivery, but the copy in w still lets the window receive the
  // release itself.
  if (released) s.capture.mouse_window = nullptr;
  if (Live(w) && (!modal || w == modal)) Deliver(w, ev);
  return true;
}

bool WM_FramePress(WX_Window* w, EVNT_Record* ev) {
  State& s = S();
  const int x = ev->where.h, y = ev->where.v;
  switch (FrameHit(w, x, y)) {
    case FramePart::kContent: return false;
    case FramePart::kGrow: s.capture.size_window = w; return true;
    case FramePart::kClose: TryClose(w); return true;
    case FramePart::kIcon:
      // Shrink to the title bar, or open again.
      w->iconized = !w->iconized;
      if (!w->iconized) BringToFront(w);
      MarkDirty();
      return true;
    case FramePart::kTitle:
      s.capture.drag_window = w;
      // Keeps the grabbed spot under the pointer: a press at 25 on a window at 20 stores 5, so a
      // move to 30 puts it at 25.
      s.capture.drag_dx = x - w->x;
      s.capture.drag_dy = y - w->y;
      return true;
    case FramePart::kEdge:
    case FramePart::kOutside: return true;
  }
  return true;
}

void WM_HoldMouse(WX_Window* w) { S().capture.mouse_window = w; }

void WM_EndMoveMode() { S().capture.move_mode = false; }

// Has to run before the window's memory goes, so that no capture pointer outlives it.
void WM_Release(const WX_Window* w) {
  Capture& c = S().capture;
  if (c.drag_window == w) c.drag_window = nullptr;
  if (c.mouse_window == w) c.mouse_window = nullptr;
  if (c.size_window == w) c.size_window = nullptr;
}

}  // namespace wx
