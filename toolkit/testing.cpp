// The headless test harness (toolkit/testing.h).
#include "toolkit/testing.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "toolkit/alert.h"
#include "toolkit/internal.h"
#include "toolkit/toolkit.h"

namespace wx {
// Drives the toolkit from test code by turning simulated keys, mouse actions, menu choices and
// resizes into work for its ordinary event dispatcher, then reads back what was drawn. Keys and
// mouse actions are only appended to the queue in the shared State; nothing reacts until a run
// function takes them off and hands them to EVNT_System. Screen readers compose the canvas afresh
// but dispatch nothing, so they show the effect of events already handled. Choose the headless
// size before starting, and reset between tests, because queue, hooks, transcript and settings
// live in that one State.
bool FindCommand(const std::string& command, MenuChoice* out);
bool FindByTitle(const std::string& title, const std::string& item, MenuChoice* out);
}  // namespace wx

using namespace wx;

void WXT_UseHeadless(int cols, int rows) {
  State& s = S();
  s.want_headless = true;
  s.hl_cols = std::max(cols, 80);
  s.hl_rows = std::max(rows, 24);
}

void WXT_Start(int cols, int rows) {
  WXT_UseHeadless(cols, rows);
  WX_Start(0, nullptr);
}

int WXT_IsHeadless() { return S().display && S().display->Headless() ? 1 : 0; }

// The alert handler, menus and wall clock have reset calls of their own, made before State is
// replaced. Only the headless choice and size are carried over, so hooks, colours, auto-answer
// mode and allowed idle ticks must be set again after a reset.
void WXT_Reset() {
  State& s = S();
  if (s.display) s.display->Close();
  ALRT_SetHandler(nullptr);
  ResetMenus();
  ResetWallClock();
  State* fresh = new State();
  fresh->want_headless = s.want_headless;
  fresh->hl_cols = s.hl_cols;
  fresh->hl_rows = s.hl_rows;
  // The old windows stay allocated so stale handles never alias new ones.
  static std::vector<std::unique_ptr<WX_Window>>* graveyard = new std::vector<std::unique_ptr<WX_Window>>();
  // Ownership moves to a list that is never freed, so a handle kept from an earlier test still
  // points at a window marked dead. Memory therefore grows with each reset.
  for (auto& w : s.windows.all) {
    if (!w->dead) w->dead = true;
    graveyard->push_back(std::move(w));
  }
  s.windows.all.clear();
  s = std::move(*fresh);
  delete fresh;
}

void WXT_SetTerminateHook(WXT_TerminateHook hook) { S().tests.terminate_hook = hook; }
void WXT_SetStallHandler(WXT_StallHandler handler) { S().tests.stall = handler; }
void WXT_SetDelayHook(WXT_DelayHook hook) { S().tests.delay_hook = hook; }

void WXT_Post(const EVNT_Record& ev) { S().events.queue.push_back(ev); }

void WXT_Resize(int cols, int rows) {
  State& s = S();
  if (!s.display) return;
  // The display has its new size at once, but the toolkit reacts only when the event queued here
  // is dispatched, after any input posted earlier.
  s.display->Resize(cols, rows);
  EVNT_Record ev{};
  ev.what = EV_INTERNAL_RESIZE;
  WXT_Post(ev);
}
int WXT_Pending() { return static_cast<int>(S().events.queue.size()); }

void WXT_Key(int ch, int scan, int modifiers) {
  if (ch < 0) ch &= 0xFF;  // a plain char above 127 passed as negative
  EVNT_Record ev{};
  ev.what = EV_KEY_DOWN;
  ev.message = EVNT_KeyMessage(scan, ch);
  ev.modifiers = static_cast<int16_t>(modifiers);
  WXT_Post(ev);
}

int WXT_KeyNamed(const char* name, int modifiers) {
  // The mods column holds modifiers that belong to the name itself: BackTab is Tab with MOD_SHIFT.
  // Keys with ch 0 are told apart by scan code alone, the form in which EditKey looks for them.
  static const struct { const char* n; int ch, scan, mods; } keys[] = {
      {"Enter", KEY_ENTER, SCAN_ENTER, 0},    {"Tab", KEY_TAB, SCAN_TAB, 0},
      {"BackTab", KEY_TAB, SCAN_TAB, MOD_SHIFT}, {"Escape", KEY_ESCAPE, SCAN_ESC, 0},
      {"Space", KEY_SPACE, SCAN_SPACE, 0},    {"Backspace", KEY_BACKSPACE, SCAN_BACKSPACE, 0},
      {"Delete", 0, SCAN_DELETE, 0},          {"Insert", 0, SCAN_INSERT, 0},
      {"Home", 0, SCAN_HOME, 0},              {"End", 0, SCAN_END, 0},
      {"Up", 0, SCAN_UP, 0},                  {"Down", 0, SCAN_DOWN, 0},
      {"Left", 0, SCAN_LEFT, 0},              {"Right", 0, SCAN_RIGHT, 0},
      {"PgUp", 0, SCAN_PGUP, 0},              {"PgDn", 0, SCAN_PGDN, 0},
      {"F1", 0, SCAN_F1, 0},   {"F2", 0, SCAN_F2, 0},   {"F3", 0, SCAN_F3, 0},
      {"F4", 0, SCAN_F4, 0},   {"F5", 0, SCAN_F5, 0},   {"F6", 0, SCAN_F6, 0},
      {"F7", 0, SCAN_F7, 0},   {"F8", 0, SCAN_F8, 0},   {"F9", 0, SCAN_F9, 0},
      {"F10", 0, SCAN_F10, 0}, {"F11", 0, SCAN_F11, 0}, {"F12", 0, SCAN_F12, 0},
  };
  if (!name) return 0;
  // Case is ignored, and the caller's modifiers are added to the key's own, so "backtab" with
  // MOD_CTRL is posted with both Shift and Ctrl.
  for (const auto& k : keys)
    if (strcasecmp(k.n, name) == 0) {
      WXT_Key(k.ch, k.scan, k.mods | modifiers);
      return 1;
    }
  return 0;
}

void WXT_Text(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    // Bytes are posted singly, so a two-byte UTF-8 character becomes two key presses.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') WXT_Key(KEY_ENTER, SCAN_ENTER);
    else if (c == '\t') WXT_Key(KEY_TAB, SCAN_TAB);
    else WXT_Key(c, 0);
  }
}

static void Mouse(int what, int col, int row, int mods) {
  EVNT_Record ev{};
  ev.what = static_cast<int16_t>(what);
  ev.where.h = static_cast<int16_t>(col);
  ev.where.v = static_cast<int16_t>(row);
  ev.modifiers = static_cast<int16_t>(mods);
  ev.when = 0;
  WXT_Post(ev);
}

void WXT_Click(int col, int row, int modifiers) {
  Mouse(EV_MOUSE_DOWN, col, row, modifiers);
  Mouse(EV_MOUSE_UP, col, row, modifiers);
}

// No double-click flag is set here: the four events just share a cell and a zero `when`.
void WXT_DoubleClick(int col, int row) {
  WXT_Click(col, row);
  WXT_Click(col, row);
}

void WXT_Drag(int col, int row, int to_col, int to_row) {
  Mouse(EV_MOUSE_DOWN, col, row, 0);
  // The longer axis sets the number of drag events, so no cell along it is skipped; the other axis
  // is rounded by integer division. From (2,1) to (6,3) the drags go to (3,1), (4,2), (5,2) and
  // (6,3). With equal end points there is only a press and a release.
  int steps = std::max(std::abs(to_col - col), std::abs(to_row - row));
  for (int i = 1; i <= steps; ++i)
    Mouse(EV_MOUSE_DRAG, col + (to_col - col) * i / steps, row + (to_row - row) * i / steps, 0);
  Mouse(EV_MOUSE_UP, to_col, to_row, 0);
}

void WXT_Wheel(int col, int row, int steps) {
  // Each step is a press without a release, with the direction carried in the modifiers; zero
  // steps post nothing.
  for (int i = 0; i < std::abs(steps); ++i)
    Mouse(EV_MOUSE_DOWN, col, row, steps < 0 ? MOD_WHEEL_UP : MOD_WHEEL_DOWN);
}

int WXT_ClickItem(WindowPtr w, int item) {
  WX_Control* c = ItemOf(w, item);
  if (!c) return 0;
  // Item positions are relative to the window's content, so both offsets are added: content at
  // column 10 and an item at 3, 8 wide, give column 17.
  WXT_Click(w->x + c->x + c->w / 2, w->y + c->y + c->h / 2);
  return 1;
}

static int PostChoice(const MenuChoice& mc) {
  PostMenuChoice(mc);
  return 1;
}

int WXT_MenuCommand(const char* command) {
  MenuChoice mc;
  if (!command || !FindCommand(command, &mc)) return 0;
  return PostChoice(mc);
}

int WXT_MenuChoose(const char* title, const char* item) {
  MenuChoice mc;
  if (!title || !item || !FindByTitle(title, item, &mc)) return 0;
  return PostChoice(mc);
}

void WXT_RunUntilIdle() {
  State& s = S();
  if (!s.running) return;
  int guard = 0;
  // The queue is tested again after each dispatch because a handler may post more events, and a
  // modal loop started inside it may consume several. The guard ends the loop if handlers keep
  // posting without end, in which case events can be left over.
  while (!s.events.queue.empty() && ++guard < 10000000) {
    EVNT_Record ev;
    NextEvent(&ev, nullptr);
    EVNT_System(&ev);
  }
  MarkDirty();
  Present();
}

// Queued input is handled before each tick passes. The null event then goes straight to the
// dispatcher, not through the queue, and the last run handles whatever the final tick posted.
void WXT_RunTicks(int ticks) {
  State& s = S();
  if (!s.running) return;
  for (int i = 0; i < ticks; ++i) {
    WXT_RunUntilIdle();
    s.display->WaitTicks(1);
    EVNT_Record ev{};
    ev.what = EV_NULL;
    ev.when = Ticks();
    EVNT_System(&ev);
  }
  WXT_RunUntilIdle();
}

int32_t WXT_Ticks() { return Ticks(); }
void WXT_AllowIdleTicks(int ticks) { S().tests.idle_ticks_allowed = std::max(0, ticks); }

std::string WXT_Screen() {
  State& s = S();
  if (!s.running) return std::string();
  Compose();
  return s.canvas.ToText();
}

std::string WXT_Row(int row) {
  State& s = S();
  if (!s.running) return std::string();
  Compose();
  return s.canvas.RowText(row);
}

WXT_Cell WXT_CellAt(int col, int row) {
  State& s = S();
  WXT_Cell out;
  if (!s.running) return out;
  Compose();
  const Cell* c = s.canvas.at(col, row);
  if (!c) return out;
  out.ch = c->ch;
  out.fg = c->fg;
  out.bg = c->bg;
  out.attr = c->attr;
  out.mono_reversed = MonoReversed(*c);
  return out;
}

void WXT_SetColors(int colors) {
  // Any value other than 8 or 0 counts as 16.
  S().colors = colors == 8 || colors == 0 ? colors : 16;
  MarkDirty();
}

std::string WXT_WindowText(WindowPtr w) {
  State& s = S();
  // The text is cut from the composed screen, not taken from the window's items, so anything drawn
  // over the window shows up in it.
  if (!Live(w) || !w->listed || !w->visible || !s.running) return std::string();
  Compose();
  std::string out;
  for (int y = w->y; y < w->y + w->ch; ++y) {
    if (y != w->y) out.push_back('\n');
    std::string row = s.canvas.RowText(y);
    // Columns are cells; the row text is UTF-8, so cut by code points.
    std::string cut;
    int col = 0;
    for (size_t i = 0; i < row.size();) {
      unsigned char c = static_cast<unsigned char>(row[i]);
      // The lead byte gives the length of the sequence: 0xE2 shifted right by 4 is 14, so three
      // bytes are copied as one column.
      size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      if (col >= w->x && col < w->x + w->cw) cut += row.substr(i, n);
      i += n;
      ++col;
    }
    out += cut;
  }
  return out;
}

std::string WXT_Title(WindowPtr w) { return Live(w) ? w->title : std::string(); }

WindowPtr WXT_FindWindow(const char* title) {
  State& s = S();
  if (!title) return nullptr;
  std::string want = Trimmed(title);
  // The z-order list runs from back to front, so walking it in reverse finds the frontmost match.
  for (auto it = s.windows.zorder.rbegin(); it != s.windows.zorder.rend(); ++it)
    if (Trimmed((*it)->title) == want) return *it;
  return nullptr;
}

std::vector<WindowPtr> WXT_Windows() {
  State& s = S();
  return std::vector<WindowPtr>(s.windows.zorder.rbegin(), s.windows.zorder.rend());
}

WX_Rect WXT_WindowRect(WindowPtr w) {
  if (!Live(w)) return WX_Rect{};
  // x, y, cw and ch describe the content, and the frame adds one cell on each side: x 10 with cw
  // 20 gives left 9 and exclusive right 31.
  return WX_Rect{static_cast<int16_t>(w->x - 1), static_cast<int16_t>(w->y - 1),
                 static_cast<int16_t>(w->x + w->cw + 1), static_cast<int16_t>(w->y + w->ch + 1)};
}

WX_Rect WXT_ItemRect(WindowPtr w, int item) {
  WX_Control* c = ItemOf(w, item);
  if (!c) return WX_Rect{};
  return WX_Rect{static_cast<int16_t>(w->x + c->x), static_cast<int16_t>(w->y + c->y),
                 static_cast<int16_t>(w->x + c->x + c->w), static_cast<int16_t>(w->y + c->y + c->h)};
}

WindowPtr WXT_ModalWindow() {
  State& s = S();
  return s.modal_stack.empty() ? nullptr : s.modal_stack.back();
}

int WXT_MenuOpen() { return S().menu.track.open ? 1 : 0; }

// The reference is to the live list, which grows as boxes are recorded and empties on a clear;
// copy it to compare before and after.
const std::vector<WXT_BoxRecord>& WXT_Transcript() { return S().tests.transcript; }
void WXT_ClearTranscript() { S().tests.transcript.clear(); }

std::string WXT_LastAlert() {
  const auto& t = S().tests.transcript;
  for (auto it = t.rbegin(); it != t.rend(); ++it)
    if (it->kind == "alert") return it->text;
  return std::string();
}

void WXT_AutoAnswer(int mode) { S().tests.auto_answer = mode; }
int WXT_BeepCount() { return S().beeps; }
int WXT_CursorShape() { return S().cursor; }

void WXT_SetClockEpoch(int64_t seconds) { wx::SetVirtualClock(seconds); }

int WXT_SetClock(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  tzset();
  std::time_t e = std::mktime(&t);
  // mktime returns -1 for failure but also for the last second before the epoch, so that date is
  // let through. Fields out of range are not refused: mktime turns 31 April into 1 May.
  if (e == static_cast<std::time_t>(-1) && !(year == 1969 && month == 12 && day == 31)) return 0;
  wx::SetVirtualClock(static_cast<int64_t>(e));
  return 1;
}
