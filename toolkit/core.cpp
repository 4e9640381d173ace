// Start and end of the window system, the event queue, the tick clock,
// the dispatcher and the screen update after each dispatch.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/alert.h"
#include "toolkit/internal.h"
#include "toolkit/item_kind.h"
#include "toolkit/wm.h"
#include "toolkit/wx.h"

namespace wx {

// The state is made on first use and never deleted, so it can still be used while std::exit
// destroys other static objects.
State& S() {
  static State* s = new State();
  return *s;
}

// The pointer is only looked up in the set, not followed, so a pointer to a window already
// destroyed may be tested here. Null gives false.
bool Live(const WX_Window* w) { return w && S().windows.live.count(w) > 0; }
bool LiveControl(const WX_Control* c) { return c && S().windows.live_controls.count(c) > 0; }
void MarkDirty() { S().dirty = true; }

// Ticks count from tick_base, which WX_Init takes from the display, so program time starts near 0.
// Without a display the answer is 0.
int32_t Ticks() {
  State& s = S();
  if (!s.display) return 0;
  return s.display->Ticks() - s.events.tick_base;
}

namespace {

WX_StopHandler g_stop_handler = nullptr;  // WX_SetStopHandler

// Moves waiting input into the event queue, sleeping at most timeout_ms for the first item. A stop
// signal is taken here, before the poll, so the handler runs from the event loop; with no handler
// set the signal is left untaken.
void PullInput(int timeout_ms) {
  State& s = S();
  if (!s.display) return;
  if (g_stop_handler)
    if (int sig = TakeStopSignal()) g_stop_handler(sig);
  Input in;
  while (s.display->Poll(&in, timeout_ms)) {
    // Only the first poll may wait; the rest drain what has already arrived.
    timeout_ms = 0;
    if (in.kind == Input::kResize) {
      // A resize is queued like any other event, so it is handled in turn with the keys and clicks
      // around it.
      EVNT_Record ev{};
      ev.what = EV_INTERNAL_RESIZE;
      s.events.queue.push_back(ev);
    } else if (in.kind == Input::kEvent) {
      in.event.when = Ticks();
      s.events.queue.push_back(in.event);
    }
    in = Input{};
  }
}

// Bit n of the mask admits kind n: kind 3 needs a mask containing 8. Kinds from EV_INTERNAL_MENU
// up pass every mask, so a caller waiting for keys alone cannot hold them back.
bool Matches(const EVNT_Record& ev, int mask) {
  if (mask == -1) return true;
  if (ev.what >= EV_INTERNAL_MENU) return true;
  return (mask & (1 << ev.what)) != 0;
}

// Takes the oldest matching event; those passed over keep their place for a later call. The erase
// invalidates the iterator, hence the immediate return.
bool TakeQueued(int mask, EVNT_Record* ev) {
  State& s = S();
  for (auto it = s.events.queue.begin(); it != s.events.queue.end(); ++it) {
    if (Matches(*it, mask)) {
      *ev = *it;
      s.events.queue.erase(it);
      return true;
    }
  }
  return false;
}

// Marks the second press of a pair. A press at tick 100, column 10, and another at tick 125,
// column 12, on the same row make a double click; a third at tick 130 is measured from -1000 and
// so begins a new pair. Wheel and right-button presses return early and leave the remembered press
// alone.
void DoubleClick(EVNT_Record* ev) {
  State& s = S();
  if (ev->what != EV_MOUSE_DOWN) return;
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN | MOD_BUTTON_RIGHT)) return;
  int32_t now = ev->when;
  // Within half a second, on the same row and a few columns apart.
  if (now - s.events.last_down_tick <= 30 && std::abs(ev->where.h - s.events.last_down_x) <= 3 &&
      ev->where.v == s.events.last_down_y) {
    ev->modifiers |= MOD_DOUBLE_CLICK;
    s.events.last_down_tick = -1000;  // a third click starts again
  } else {
    s.events.last_down_tick = now;
  }
  s.events.last_down_x = ev->where.h;
  s.events.last_down_y = ev->where.v;
}

// Ends a headless run that would otherwise wait forever. The test hook gets the message first; if
// it returns, the program still aborts.
void Stall(WX_Window* modal) {
  State& s = S();
  char msg[400];
  std::snprintf(msg, sizeof msg,
                "headless display: the modal window \"%s\" waits for input, but no "
                "events are queued (post the keys or clicks it needs, or use WXT_AutoAnswer)",
                modal ? modal->title.c_str() : "");
  if (s.tests.stall) {
    s.tests.stall(msg);
  }
  std::fprintf(stderr, "%s\n", msg);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

// Queued events come before any waiting. When nothing arrives the result is an EV_NULL event,
// which Dispatch turns into a background turn.
void NextEvent(EVNT_Record* ev, WX_Window* modal) {
  State& s = S();
  *ev = EVNT_Record{};
  if (TakeQueued(-1, ev)) {
    // A time of 0 counts as unset. It must be filled in before DoubleClick, which compares press
    // times.
    if (ev->when == 0) ev->when = Ticks();
    DoubleClick(ev);
    return;
  }
  if (s.display && s.display->Headless()) {
    if (modal) {
      // Each empty pass of a modal loop spends one allowed tick and moves the clock by one. With 3
      // allowed, three calls give EV_NULL and the fourth stalls.
      if (s.tests.idle_ticks_allowed > 0) {
        --s.tests.idle_ticks_allowed;
        s.display->WaitTicks(1);
      } else {
        Stall(modal);
      }
    }
  } else {
    // Changes must reach the screen before the sleep, or they would stay unseen until the next
    // event.
    Present();
    // Wait for input up to the next tick: an idle loop sleeps in the poll.
    PullInput(16);
    if (TakeQueued(-1, ev)) {
      DoubleClick(ev);
      return;
    }
  }
  ev->what = EV_NULL;
  ev->when = Ticks();
}

// Gives one background window a turn per call, going round them, so a single idle event never runs
// them all.
void IdleBackground(int32_t when) {
  State& s = S();
  std::vector<WX_Window*> takers;
  for (auto* w : s.windows.zorder)
    if (w->background && w->event) takers.push_back(w);
  if (takers.empty()) return;
  // The remainder uses the present count, so the index stays in range after windows close: turn 4
  // with 2 takers left gives 5 % 2 = 1.
  s.events.bg_turn = (s.events.bg_turn + 1) % static_cast<int>(takers.size());
  WX_Window* w = takers[s.events.bg_turn];
  EVNT_Record bg{};
  bg.what = EV_BACKGROUND;
  bg.when = when;
  w->event(w, &bg);
}

// A screen too small for the dialogs shows only why, centred, in as few
// lines as its width allows.
static void ComposeTooSmall(Canvas& cv) {
  Cell blank;
  blank.fg = kWhite;
  blank.bg = kBlack;
  cv.Fill(blank);
  // A size stays whole on a line: its blanks are held as \1 until drawn.
  auto size = [](int cols, int rows) {
    // \1 takes one character just as a blank does, so the widths measured while wrapping still
    // hold after the replacement.
    return std::to_string(cols) + "\1x\1" + std::to_string(rows);
  };
  const std::string text = "Orvalis needs a terminal of at least " + size(kMinCols, kMinRows) +
                           "; this one is " + size(cv.width(), cv.height());
  std::vector<std::string> lines;
  std::string line;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 is the blank between words: 7 and 5 letters need 13 columns, so a width of 12 breaks
    // the line. A word wider than the screen still gets a line of its own.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cv.width()) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  lines.push_back(line);
  // Three lines on a height of 10 start at row 3. Text taller than the screen starts at row 0.
  const int top = std::max(0, (cv.height() - static_cast<int>(lines.size())) / 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::replace(lines[i].begin(), lines[i].end(), '\1', ' ');
    const int left = std::max(0, (cv.width() - static_cast<int>(lines[i].size())) / 2);
    cv.Text(left, top + static_cast<int>(i), lines[i], kWhite, kBlack, kAttrBold);
  }
}

// Paints the whole canvas from the bottom up: desktop, windows in zorder, then menus, so later
// parts cover earlier ones. Nothing reaches the display until Present hands the canvas over.
void Compose() {
  State& s = S();
  if (!s.display) return;
  Canvas& cv = s.canvas;
  if (cv.width() != s.display->Width() || cv.height() != s.display->Height())
    cv.Resize(s.display->Width(), s.display->Height());
  cv.ResetClip();
  if (ScreenTooSmall()) {
    ComposeTooSmall(cv);
    s.display->SetCaret(-1, 0);
    return;
  }
  Cell desk;
  desk.ch = s.unicode ? U'░' : U' ';
  desk.fg = kBlue;
  desk.bg = s.unicode ? kLightGray : kBlue;
  if (!s.motif) {
    desk.ch = U' ';
    desk.bg = kBlue;
  }
  cv.Fill(desk);
  WX_Window* front = FrontWindow();
  for (auto* w : s.windows.zorder)
    if (w->visible) DrawWindow(cv, w, w == front);
  DrawMenus(cv);
  // The caret of the focused item, when it shows one in sight.
  int cx = -1, cy = 0;
  // An open menu or a window being moved has the keyboard's attention, so the item's caret is left
  // out.
  if (front && !s.menu.track.open && !s.capture.move_mode) {
    WX_Control* c = ItemOf(front, front->current);
    int col = 0, row = 0;
    if (c && KindOf(c).caret && KindOf(c).caret(c, &col, &row)) {
      // The offsets add up: window at 10, item at 2, caret at 3 gives column 15. Past the right or
      // bottom edge cx stays -1, as for no caret.
      int sx = front->x + c->x + col, sy = front->y + c->y + row;
      if (sx < cv.width() && sy < cv.height()) {
        cx = sx;
        cy = sy;
      }
    }
  }
  s.display->SetCaret(cx, cy);
}

void Present() {
  State& s = S();
  if (!s.display || !s.running) return;
  if (!s.dirty) return;
  // Cleared before composing, so a MarkDirty made during drawing causes another update instead of
  // being lost.
  s.dirty = false;
  Compose();
  s.display->Present(s.canvas);
}

// Routes one event. In a modal loop only the modal window is reachable.
void Dispatch(EVNT_Record* ev, WX_Window* modal) {
  State& s = S();
  switch (ev->what) {
    case EV_NULL:
      // The modal window is not consulted, so background windows keep getting turns behind it.
      IdleBackground(ev->when);
      return;
    case EV_INTERNAL_RESIZE:
      if (s.display) s.canvas.Resize(s.display->Width(), s.display->Height());
      for (auto& w : s.windows.all)
        if (!w->dead) FitToScreen(w.get());
      MarkDirty();
      Present();
      return;
    case EV_INTERNAL_MENU: {
      // The message is an index into menu_choices. A negative one becomes a huge size_t and fails
      // the range test below.
      size_t i = static_cast<size_t>(ev->message);
      if (modal || i >= s.events.menu_choices.size()) {
        WX_Beep();
        return;
      }
      // Copied because running the choice may post another, and growing the vector would
      // invalidate a reference.
      MenuChoice mc = s.events.menu_choices[i];
      RunMenuChoice(mc.menu, mc.item);
      return;
    }
    default:
      break;
  }
  // On a screen too small for the dialogs nothing can be seen to be used:
  // keys and the mouse wait for it to grow (they are dropped).
  if (ScreenTooSmall() && (ev->what == EV_KEY_DOWN || ev->what == EV_AUTO_KEY ||
                           ev->what == EV_MOUSE_DOWN || ev->what == EV_MOUSE_UP ||
                           ev->what == EV_MOUSE_DRAG))
    return;
  // Keys: the menus, then the window manager, then the focused window.
  if (ev->what == EV_KEY_DOWN || ev->what == EV_AUTO_KEY) {
    // Each stage returns true when it has used the key, which stops it from going further.
    if (!modal && MenuKey(ev)) return;
    if (WM_Key(ev, modal)) return;
    WX_Window* w = modal ? modal : FrontWindow();
    if (w) Deliver(w, ev);
    return;
  }
  // The mouse: the menus, then what holds the mouse, then the window under
  // it (its frame controls, else its content, which keeps the mouse).
  if (ev->what == EV_MOUSE_DOWN || ev->what == EV_MOUSE_UP || ev->what == EV_MOUSE_DRAG) {
    if (!modal && MenuMouse(ev)) return;
    // Drags and releases skip the search by position, so a drag that leaves its window still
    // belongs to whatever holds the mouse.
    if (ev->what != EV_MOUSE_DOWN) {
      WM_MouseHeld(ev, modal);
      return;
    }
    WX_Window* w = WindowAt(ev->where.h, ev->where.v);
    if (!w || (modal && w != modal)) {
      if (modal) WX_Beep();
      return;
    }
    if (w != FrontWindow()) BringToFront(w);
    // A wheel turn goes straight to the content, without trying the frame or holding the mouse.
    if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) {
      Deliver(w, ev);
      return;
    }
    if (WM_FramePress(w, ev)) return;
    // Set before delivery, so the hold is already in place while the window's handler runs.
    WM_HoldMouse(w);
    Deliver(w, ev);
    return;
  }
  // Other kinds go to the front window.
  WX_Window* w = modal ? modal : FrontWindow();
  if (w) Deliver(w, ev);
}

}  // namespace wx

using namespace wx;

int WX_Init(int, char**) {
  State& s = S();
  // A repeated call while running succeeds and changes nothing.
  if (s.running) return 1;
  if (s.want_headless) {
    s.display = MakeHeadlessDisplay(s.hl_cols, s.hl_rows);
  } else {
    s.display = MakeTerminalDisplay();
  }
  std::string why;
  if (!s.display->Open(&why)) {
    // Dropped so that code testing s.display sees no display at all.
    s.display.reset();
    // On a line of its own: the text screen may end in the middle of one.
    ALRT_Alert("\n%s", why.c_str());
    return 0;
  }
  s.running = true;
  s.terminated = false;
  s.unicode = s.display->Unicode();
  s.colors = s.display->Colors();
  s.g = s.unicode ? &kUnicodeGlyphs : &kAsciiGlyphs;
  s.events.tick_base = s.display->Ticks();
  s.canvas.Resize(s.display->Width(), s.display->Height());
  s.dirty = true;
  // Installed only once the display is open; WX_Terminate removes it after closing the display.
  InstallAlertHandler();
  return 1;
}

int WX_CheckTerminal() {
  State& s = S();
  // A running or headless program needs no terminal test.
  if (s.running || s.want_headless) return 1;
  std::string why;
  if (CheckTerminal(&why)) return 1;
  ALRT_Alert("\n%s", why.c_str());
  return 0;
}

int WX_Start(int argc, char** argv) {
  if (!WX_Init(argc, argv)) return 0;
  EVNT_Init();
  MENU_Init();
  WX_InitCursor();
  TE_Init();
  LST_Init();
  DLG_Init();
  MotifStyle();
  return 1;
}

// Events posted before this call are dropped.
void EVNT_Init() { S().events.queue.clear(); }
void MENU_Init() { MarkDirty(); }
void WX_InitCursor() { WX_SetCursor(CURSOR_NORMAL); }
void TE_Init() {}
void LST_Init() {}
void MotifStyle() {
  S().motif = true;
  MarkDirty();
}

int WX_IsRunning() { return S().running ? 1 : 0; }

// Never returns. Windows are destroyed while the display is still open; the display object itself
// is kept after Close, because Headless is asked of it below.
void WX_Terminate(int status) {
  State& s = S();
  if (s.running) {
    for (auto& w : s.windows.all)
      if (!w->dead) DestroyWindow(w.get());
    if (s.display) s.display->Close();
    s.running = false;
    s.terminated = true;
    ALRT_SetHandler(nullptr);
  }
  bool headless = s.display && s.display->Headless();
  if (headless && s.tests.terminate_hook) s.tests.terminate_hook(status);
  std::fflush(stdout);
  std::exit(status);
}

void WX_SetStopHandler(WX_StopHandler handler) {
  g_stop_handler = handler;
  // Stop signals are deferred only while a handler exists for PullInput to call.
  SetDeferStopSignals(handler != nullptr);
}

int EVNT_GetNext(int mask, EVNT_Record* ev) {
  if (!ev) return 0;
  State& s = S();
  *ev = EVNT_Record{};
  if (mask != -1) {
    // A headless display with an empty queue is not waited on: the caller gets EV_NULL at once.
    if (!s.events.queue.empty() || (s.display && !s.display->Headless())) {
      if (s.events.queue.empty()) {
        Present();
        PullInput(16);
      }
      if (TakeQueued(mask, ev)) {
        DoubleClick(ev);
        return 1;
      }
    }
    ev->what = EV_NULL;
    ev->when = Ticks();
    return 0;
  }
  // No modal window is passed, so an empty headless queue gives EV_NULL here and never a stall.
  NextEvent(ev, nullptr);
  return ev->what != EV_NULL ? 1 : 0;
}

int EVNT_System(EVNT_Record* ev) {
  State& s = S();
  if (!ev || !s.running) return 0;
  WX_Window* modal = s.modal_stack.empty() ? nullptr : s.modal_stack.back();
  // The top of the stack may have been destroyed meanwhile; events are then routed as if no window
  // were modal.
  if (modal && !Live(modal)) modal = nullptr;
  Dispatch(ev, modal);
  Present();
  return ev->what != EV_NULL ? 1 : 0;
}

void EVNT_Delay(int ticks) {
  State& s = S();
  if (!s.display) return;
  // The screen is brought up to date first, so it shows the current state throughout the delay.
  Present();
  if (s.tests.delay_hook) s.tests.delay_hook(ticks);
  s.display->WaitTicks(ticks);
}

int32_t EVNT_TickCount() { return Ticks(); }

void WX_SetHelpKeyProc(WX_HelpKeyProc proc) { S().help_key = proc; }

namespace wx {
void PostMenuChoice(const MenuChoice& mc) {
  EventQueue& q = S().events;
  q.menu_choices.push_back(mc);
  EVNT_Record ev{};
  ev.what = EV_INTERNAL_MENU;
  // The event carries just the position in the list: the third choice stored travels as 2.
  ev.message = static_cast<int32_t>(q.menu_choices.size() - 1);
  q.queue.push_back(ev);
}
}  // namespace wx

void EVNT_Post(const EVNT_Record* ev) {
  if (!ev) return;
  // The event is copied, so the caller may reuse its record.
  S().events.queue.push_back(*ev);
}

void WX_SetCursor(int shape) {
  State& s = S();
  if (shape != s.cursor) MarkDirty();
  s.cursor = shape;
  if (s.display) s.display->SetPointerShape(shape);
}

int WX_GetCursor() { return S().cursor; }

void WX_Beep() {
  State& s = S();
  ++s.beeps;
  if (s.display) s.display->Beep();
}

// Before a display exists the size is taken as 80 by 25.
int WX_ScreenWidth() { return S().display ? S().display->Width() : 80; }
int WX_ScreenHeight() { return S().display ? S().display->Height() : 25; }

void WX_Refresh() {
  // Present skips a clean screen, so marking it first forces the redraw.
  MarkDirty();
  Present();
}
