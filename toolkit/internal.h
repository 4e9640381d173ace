// The toolkit's own state: windows, items, the event queue, the menus and
// the display. Only the toolkit's sources include this header.
//
// Windows and items are never freed while the window system runs: a
// destroyed one is emptied and marked dead, so a stale handle held by the
// program is recognised (WX_Live) instead of aliasing a new window.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit/dialog.h"
#include "toolkit/display/display.h"
#include "toolkit/menu.h"
#include "toolkit/testing.h"
#include "toolkit/types.h"
#include "toolkit/wx.h"

namespace wx {
// The rows of a select box. Kept as pointers so that inserting in the middle
// of ten thousand rows moves pointers, not strings.
class RowList {
 public:
  RowList() = default;
  RowList(const RowList&) = delete;
  RowList& operator=(const RowList&) = delete;
  ~RowList() { clear(); }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const std::string& operator[](size_t i) const { return *rows_[i]; }
  void insert(size_t at, std::string text) {
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), new std::string(std::move(text)));
  }
  void clear() {
    for (std::string* r : rows_) delete r;
    rows_.clear();
    rows_.shrink_to_fit();
  }

 private:
  std::vector<std::string*> rows_;
};
}  // namespace wx

struct WX_Control {
  WX_Window* win = nullptr;
  int index = 0;  // from 1
  int kind = 0;   // CTRL_*
  bool dead = false;
  bool inert = false;  // user item or unknown kind: never acts
  bool building = false;  // its attribute list is being applied
  // Rectangle in the window's content cells.
  int x = 0, y = 0, w = 1, h = 1;
  bool placed = false;  // a position or rectangle was given
  bool rect_sized = false;  // a rectangle was given: keeps its size
  std::string caption, text2, text;
  int value = 0, minimum = 0, maximum = 0;
  bool enabled = true;
  bool calls_proc = true;
  bool default_button = false;
  bool double_clicked = false;
  std::map<int, int32_t> ints;  // every other integer attribute
  std::map<int, std::vector<uint8_t>> blobs;  // raw attributes (IA_RAW, IA_RECT_47, IA_FOUR_BYTES)
  ScrollActionProc action = nullptr;
  void* proc127 = nullptr;
  // Select box.
  wx::RowList rows;
  int selected = -1;  // 0-based, -1 none
  int top = 0;        // first row shown (select box, text), 0-based
  bool drawing = true;
  // Edit and text boxes.
  int caret = 0, anchor = 0;  // selection is [min, max)
  int left = 0;               // first column shown (single line)
  int goal_col = -1;          // column kept while moving up and down
  bool follow_v = true, follow_h = true, single_line = false;
  bool single_line_set = false;
  std::string scratch;  // text handed out by DLG_GetItem for 814 / select rows
  // Text box coupling.
  int vbar = 0, hbar = 0;
  int bound_text = 0;  // on a scroll bar: the text item it scrolls
  // Mouse tracking.
  bool pressed = false;
  int drag_from_value = 0;
};

struct WX_Window {
  int serial = 0;
  bool dead = false;
  bool listed = false;  // in the window list
  bool visible = true;
  std::string title, menu_name;
  std::map<int, std::string> texts;  // other text attributes (WA_TEXT_*)
  int frame_def = 0;
  bool save_under = false, resizable = true, iconizable = true;
  bool iconized = false;  // shrunk to its title bar by the user
  int icon = 0;
  // Content area in screen cells; the frame lies one cell around it.
  int x = 0, y = 0, cw = 20, ch = 5;
  bool sized = false, positioned = false;
  // The place the window was given (by the program or the user) and where
  // the last resize showed it: a screen too small for it shows it moved,
  // and a larger one puts it back (see FitToScreen).
  int home_x = 0, home_y = 0, shown_x = 0, shown_y = 0;
  bool homed = false;
  CloseProc close = nullptr;
  EventProc event = nullptr;
  ItemProc item_proc = nullptr;
  FilterProc filter = nullptr;
  std::map<int, void*> procs;  // other procedure attributes (WA_PROC_*)
  void* user_data = nullptr;
  WX_Region region{};
  bool has_region = false;
  bool background = false;
  std::vector<std::unique_ptr<WX_Control>> items;
  int current = 0;  // focused item, 0 none
  int last_acted = 0;
  int default_item = 0;
  int modal = 0;
  std::map<int, int32_t> ints;
  std::map<int, std::array<int, 2>> pairs;  // two-number attributes (WA_PAIR_*)
  std::map<int, std::vector<uint8_t>> blobs;
  int pressed_item = 0;  // item holding the mouse
  int dialog_number = 0;  // "DLOG" number it was made from
};

namespace wx {

// A menu as installed: its resource and the state changed in code.
struct MenuInfo {
  int number = 0;
  bool valid = false;
  std::string title;
  std::string item_proc;  // default item procedure reference
  struct Item {
    std::string text, argument;
    std::string shortcut;  // shown at the right: the text after a tab
    bool has_argument = false;
    char state = '+';
    char kind = 'P';
  };
  std::vector<Item> items;
};

enum : int16_t {
  EV_INTERNAL_MENU = 30,    // message: index into State::menu_choices
  EV_INTERNAL_RESIZE = 31,  // the screen changed size
};

struct MenuChoice {
  int menu = 0;  // "MENU" number
  int item = 0;  // from 1
};

// Pull-down state.
struct MenuTrack {
  bool open = false;
  int title = 0;              // index of the highlighted bar title
  std::vector<int> stack;     // menu numbers: [0] the title's menu, then submenus
  std::vector<int> hilite;    // highlighted item (0-based) per level
  bool keyboard = false;
};

struct Glyphs {
  const char* h;  const char* v;  const char* tl; const char* tr;
  const char* bl; const char* br; const char* dh; const char* dv;
  const char* dtl; const char* dtr; const char* dbl; const char* dbr;
  const char* up; const char* down; const char* lf; const char* rt;
  const char* track; const char* thumb; const char* check; const char* radio_on;
  const char* shade; const char* full; const char* half; const char* light;
  const char* close; const char* sub; const char* bullet; const char* busy;
};

// The window list and z-order: changed by window.cpp alone (NewWindow,
// DestroyWindow, BringToFront, Unlist); everyone else reads it.
struct WindowList {
  std::vector<WX_Window*> zorder;  // listed windows, back first
  std::vector<std::unique_ptr<WX_Window>> all;  // every window made, dead ones too
  std::set<const WX_Window*> live;
  std::set<const WX_Control*> live_controls;
  int next_serial = 1;
};

// The event queue and the clock of ticks: core.cpp's.
struct EventQueue {
  std::deque<EVNT_Record> queue;
  std::vector<MenuChoice> menu_choices;
  int32_t tick_base = 0;
  int bg_turn = 0;  // round robin of background events
  // Double-click detection.
  int32_t last_down_tick = -1000;
  int last_down_x = -1, last_down_y = -1;
};

// Mouse capture and the keyboard move mode: wm.cpp's.
struct Capture {
  WX_Window* drag_window = nullptr;  // moving by its title bar
  int drag_dx = 0, drag_dy = 0;
  WX_Window* mouse_window = nullptr;  // content press in progress
  WX_Window* size_window = nullptr;   // resizing by its bottom right corner
  bool move_mode = false;             // keyboard move (F7)
};

// The menu bar, the loaded menus and their tracking: menu.cpp's.
struct Menus {
  int bar_number = 0;
  std::map<int, MenuInfo> menus;                 // loaded menus by number
  std::map<std::pair<int, int>, char> states;    // state set in code
  MenuTrack track;
  std::map<int, WX_Window*> w_dialogs;           // dialogs made by "W" items
};

// What the test harness installs and records: testing.cpp's (alerts.cpp
// appends to the transcript and takes the automatic answer).
struct TestHooks {
  std::vector<WXT_BoxRecord> transcript;
  int auto_answer = WXT_ANSWER_NONE;
  WXT_StallHandler stall = nullptr;
  WXT_DelayHook delay_hook = nullptr;
  WXT_TerminateHook terminate_hook = nullptr;
  int idle_ticks_allowed = 0;
};

// The one root of the toolkit's state; each part above belongs to the
// module named there.
struct State {
  bool running = false;
  bool terminated = false;
  bool want_headless = false;
  int hl_cols = 80, hl_rows = 25;
  std::unique_ptr<Display> display;
  bool unicode = true;
  int colors = 16;
  const Glyphs* g = nullptr;
  bool motif = false;
  Canvas canvas;
  bool dirty = true;

  WindowList windows;
  EventQueue events;
  Capture capture;
  Menus menu;
  TestHooks tests;

  int cursor = CURSOR_NORMAL;
  int beeps = 0;
  std::string clipboard;

  std::vector<WX_Window*> modal_stack;
  WX_HelpKeyProc help_key = nullptr;  // F1 (WX_SetHelpKeyProc)
};

State& S();

// core.cpp
bool Live(const WX_Window* w);
bool LiveControl(const WX_Control* c);
void MarkDirty();
int32_t Ticks();
// The next event for a loop; modal loops pass their window (stall check).
void NextEvent(EVNT_Record* ev, WX_Window* modal);
// Routes one event; `modal` limits it to that window.
void Dispatch(EVNT_Record* ev, WX_Window* modal);
void Compose();
void Present();
void IdleBackground(int32_t when);
// Queues the choice of a menu item, as if it were made with the mouse.
void PostMenuChoice(const MenuChoice& mc);

// window.cpp
WX_Window* NewWindow();
// Whether the title bar shows (and a click takes) the icon control: not
// on a window too narrow for it, nor on a running modal dialog, which
// must stay in sight until it is answered.
bool HasIconControl(const WX_Window* w);
void DestroyWindow(WX_Window* w);
WX_Window* FrontWindow();  // front visible listed window
WX_Window* WindowAt(int x, int y);
void BringToFront(WX_Window* w);
void Unlist(WX_Window* w);
void SendToBack(WX_Window* w);  // listed, behind every other window
void AddLiveControl(const WX_Control* c);
void ClampToScreen(WX_Window* w);
// After the screen changed size: the window at the place it was given,
// as far as the new screen allows.
void FitToScreen(WX_Window* w);
// The smallest screen the dialogs fit; below it only a line says so.
constexpr int kMinCols = 80, kMinRows = 24;
bool ScreenTooSmall();
void CenterWindow(WX_Window* w);
void FitToItems(WX_Window* w);
// Delivers an event to a window: its event procedure, else DLG_Button.
void Deliver(WX_Window* w, EVNT_Record* ev);
bool TryClose(WX_Window* w);

// dialog.cpp
WX_Control* ItemOf(WX_Window* w, int item);
WX_Control* AddControl(WX_Window* w, int kind, const char* text);
void NaturalSize(WX_Control* c);
bool Focusable(const WX_Control* c);
void SetFocus(WX_Window* w, int item);
// Tab (dir 1) and Shift-Tab (-1): the next focusable item in screen order
// (by row, then column); without a focus, the first (or last) by number.
void MoveFocus(WX_Window* w, int dir);
// The radio buttons of `member`'s group (item attribute IA_RADIO_GROUP, 0
// when not set) that can take the focus, in screen order.
std::vector<WX_Control*> RadioGroup(WX_Window* w, const WX_Control* member);
void ActItem(WX_Window* w, WX_Control* c, EVNT_Record* ev);
int DefaultItem(WX_Window* w);
void ApplyWindowDefaults(WX_Window* w);
void FinishDialog(WX_Window* w, bool select);

// items.cpp: behaviour and drawing of each kind
// Returns true when the item acted.
bool ItemKey(WX_Window* w, WX_Control* c, EVNT_Record* ev);
bool ItemMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly);
void DrawItem(Canvas& cv, WX_Window* w, WX_Control* c, bool focused);
int ScrollAct(WX_Window* w, WX_Control* c, EVNT_Record* ev, int action);
void SyncTextBars(WX_Window* w, WX_Control* text);

// text.cpp: the edit model
struct Line { int start, len; };
std::vector<Line> WrapLines(const WX_Control* c);
void SetText(WX_Control* c, const std::string& text);
void Replace(WX_Control* c, const std::string& with);
void ClampSel(WX_Control* c);
void FollowCaret(WX_Control* c);
bool EditKey(WX_Window* w, WX_Control* c, EVNT_Record* ev);
void EditMouse(WX_Control* c, int lx, int ly, bool extend);
bool Multiline(const WX_Control* c);

// select.cpp
bool SelectKey(WX_Window* w, WX_Control* c, EVNT_Record* ev);
bool SelectMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly);
void SelectScrollTo(WX_Control* c);

// menu.cpp
const MenuInfo* LoadMenu(int number);
int MenuNumberFrom(const std::string& ref);
void DrawMenus(Canvas& cv);
bool MenuKey(EVNT_Record* ev);    // true when the menus used it
bool MenuMouse(EVNT_Record* ev);  // true when the menus used it
void OpenMenuBar(int title, bool keyboard);
void CloseMenus();
void RunMenuChoice(int menu, int item);
std::vector<std::pair<int, int>> BarTitles();  // (menu number, x) for each title
void ResetMenus();
void ForgetMenuDialog(const WX_Window* w);  // `w` is being destroyed

// menu_bind.cpp
// Calls the procedure bound under `ref`; 0 when none is bound.
int CallBinding(const std::string& ref, int value, int menu);
// The name a command item calls: its argument before any "/value" (which
// goes to *value), else the menu's default item procedure.
std::string BoundName(const MenuInfo& m, const MenuInfo::Item& it, int* value);

// The virtual wall clock back to its default, and set to `seconds` since
// the epoch (toolkit/clock.cpp).
void ResetWallClock();
void SetVirtualClock(int64_t seconds);

// alerts.cpp
int AlertBox(const char* text);
void InstallAlertHandler();

// draw.cpp
void DrawWindow(Canvas& cv, WX_Window* w, bool front);
std::string Trimmed(const std::string& s);  // caption shown cleanly
extern const Glyphs kUnicodeGlyphs;
extern const Glyphs kAsciiGlyphs;

// Utilities.
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
std::string Latin1ToUtf8(const std::string& s);

}  // namespace wx
