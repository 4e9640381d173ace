// The headless test harness: drive the real windows without a terminal.
//
// Choose the headless display before WX_Init, post keys, text, clicks and
// menu choices, run the dispatcher until everything posted has been
// handled (nested modal loops included), then read the screen as text, the
// transcript of every alert and OK box, the beeps and the cursor shape.
// Time is virtual: EVNT_Delay and background ticks advance it at once.
//
//   WXT_UseHeadless(80, 25);
//   WX_Init(0, nullptr); EVNT_Init(); ... DLG_Init();
//   WindowPtr w = DLOG_New(2100);
//   WXT_Text("Smith"); WXT_Key(KEY_TAB, SCAN_TAB);
//   WXT_RunUntilIdle();
//   EXPECT_NE(WXT_Screen().find("Smith"), std::string::npos);
//   WXT_Reset();
//
// A modal loop that finds the queue empty ends the process with a message
// naming the modal window (see WXT_SetStallHandler), so a test never hangs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/types.h"

// ---- Set-up ------------------------------------------------------------------

// Makes the next WX_Init use the headless display of cols x rows cells
// (at least 80 x 24; default 80 x 25).
void WXT_UseHeadless(int cols = 80, int rows = 25);
// Starts the whole window system headless in one call: WXT_UseHeadless,
// WX_Init and the init calls in order, MotifStyle.
void WXT_Start(int cols = 80, int rows = 25);
// 1 when the headless display is in use.
int WXT_IsHeadless();
// Destroys every window, the menu bar, the queue, the transcript, the
// clipboard, the clock and every toolkit setting: back to before WX_Init
// (the resource store is left alone). Alerts go back to the text screen.
void WXT_Reset();
// Called by WX_Terminate(status) in headless mode instead of ending the
// process (null: end the process with that status, for EXPECT_EXIT). The
// hook may throw or longjmp; if it returns the process ends anyway.
using WXT_TerminateHook = void (*)(int status);
void WXT_SetTerminateHook(WXT_TerminateHook hook);
// Called when a modal loop waits on an empty queue, with a message naming
// the window; null restores the default, which prints the message and aborts.
using WXT_StallHandler = void (*)(const char* message);
void WXT_SetStallHandler(WXT_StallHandler handler);
// Called by EVNT_Delay once the screen is shown, before the wait: a test sees
// what a program shows while it waits without handling input.
using WXT_DelayHook = void (*)(int ticks);
void WXT_SetDelayHook(WXT_DelayHook hook);

// ---- Input -------------------------------------------------------------------

// A key press: character code, PC scan code, MOD_* modifiers.
void WXT_Key(int ch, int scan = 0, int modifiers = 0);
// Named keys with their codes: "Enter", "Tab", "BackTab", "Escape", "Space",
// "Backspace", "Delete", "Insert", "Home", "End", "Up", "Down", "Left",
// "Right", "PgUp", "PgDn", "F1" to "F12". Returns 0 for an unknown name.
int WXT_KeyNamed(const char* name, int modifiers = 0);
// Each character of `text` as a key press ('\n' as Enter, '\t' as Tab).
void WXT_Text(const char* text);
// A press and release of the left button at a screen cell.
void WXT_Click(int col, int row, int modifiers = 0);
// Two clicks at the same cell within the double-click time.
void WXT_DoubleClick(int col, int row);
// Press at one cell, move through the cells between, release at the other.
void WXT_Drag(int col, int row, int to_col, int to_row);
// A wheel turn at a cell: negative up, positive down, one event per step.
void WXT_Wheel(int col, int row, int steps);
// Clicks the middle of item `item` of `window` (nothing when not visible).
int WXT_ClickItem(WindowPtr window, int item);
// Chooses a menu item as the user would (the choice goes through the queue,
// so it is handled in order with keys and clicks). By the "IPRC" command
// name an item calls; or by the title on the bar and the item's text (both
// compared without surrounding blanks, "Title/Sub" for a submenu). Returns 0
// (and posts nothing) when no installed menu holds such an item.
int WXT_MenuCommand(const char* command);
int WXT_MenuChoose(const char* title, const char* item);
// The terminal changes size: the next dispatch redraws and keeps every
// window reachable.
void WXT_Resize(int cols, int rows);
// Posts a raw event.
void WXT_Post(const EVNT_Record& ev);
// Number of events still queued.
int WXT_Pending();

// ---- Running ------------------------------------------------------------------

// Dispatches until the queue is empty and every window is drawn; modal loops
// started meanwhile take their events from the same queue.
void WXT_RunUntilIdle();
// Advances the virtual clock `ticks` ticks, one at a time, handing out the
// background events of each tick (and handling queued events first).
void WXT_RunTicks(int ticks);
// Virtual ticks since WX_Init.
int32_t WXT_Ticks();
// Sets the virtual wall clock (toolkit/clock.h) to a local date and time,
// from which it advances with the virtual ticks; may be called before
// WX_Init. Returns 0 when the system cannot represent that time.
int WXT_SetClock(int year, int month, int day, int hour, int minute, int second = 0);
// The same from seconds since the epoch (UTC).
void WXT_SetClockEpoch(int64_t seconds);
// Lets modal loops wait up to `ticks` virtual ticks on an empty queue
// (background events still flow) before stalling; 0 (the default) stalls at once.
void WXT_AllowIdleTicks(int ticks);

// ---- Reading the screen --------------------------------------------------------

// The screen as text, rows joined with '\n', trailing blanks kept.
std::string WXT_Screen();
// One row of the screen.
std::string WXT_Row(int row);
// The text inside a window's frame (its content rows joined with '\n'),
// "" when it is not shown.
std::string WXT_WindowText(WindowPtr window);
// One cell of the screen as the display is given it: the character, the
// colours (0-15, the PC palette: 0 black, 1 blue, 3 cyan, 7 light grey, 14
// yellow, 15 white) and the attributes (or-ed: 1 bold, 2 reverse,
// 4 underline, 8 dim). `mono_reversed` tells whether a monochrome terminal
// shows the cell in reverse video. A cell off the screen reads as a blank.
struct WXT_Cell {
  char32_t ch = U' ';
  int fg = 7, bg = 0, attr = 0;
  bool mono_reversed = false;
};
WXT_Cell WXT_CellAt(int col, int row);
// Draws from now on as for a terminal of `colors` colours (16, 8, or 0 for
// monochrome); WXT_Reset goes back to 16.
void WXT_SetColors(int colors);
// The first listed window whose title, without surrounding blanks, equals
// `title`; none otherwise.
WindowPtr WXT_FindWindow(const char* title);
// The windows of the list, front first.
std::vector<WindowPtr> WXT_Windows();
// The title of a window ("" for none).
std::string WXT_Title(WindowPtr window);
// The screen rectangle of a window's frame, in cells (right, bottom exclusive).
WX_Rect WXT_WindowRect(WindowPtr window);
// The screen rectangle of an item, in cells.
WX_Rect WXT_ItemRect(WindowPtr window, int item);
// The window of the running modal loop (innermost), none when none.
WindowPtr WXT_ModalWindow();
// 1 when a pull-down menu is open.
int WXT_MenuOpen();

// ---- Alerts, OK boxes, bell, cursor ---------------------------------------------

struct WXT_BoxRecord {
  std::string kind;   // "alert" or "okbox"
  std::string title;  // "" for an alert
  std::string text;   // exactly as given
  int answer = 0;     // alert 1; OK box 1 for OK, 0 for Cancel
  bool automatic = false;  // answered by the auto-answer mode
};
// Every alert and OK box shown since the last reset or clear, in order.
const std::vector<WXT_BoxRecord>& WXT_Transcript();
void WXT_ClearTranscript();
// The text of the last alert ("" when none).
std::string WXT_LastAlert();
// Answers alerts and OK boxes without input: 0 off (the default: they wait
// for posted keys), 1 answer OK, 2 answer Cancel (alerts are acknowledged).
enum { WXT_ANSWER_NONE = 0, WXT_ANSWER_OK = 1, WXT_ANSWER_CANCEL = 2 };
void WXT_AutoAnswer(int mode);
// Beeps since the last reset.
int WXT_BeepCount();
// The current cursor shape (WX_SetCursor).
int WXT_CursorShape();
