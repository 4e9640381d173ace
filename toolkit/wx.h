// The window system's life cycle, its event queue and dispatcher, the
// cursor, the bell and the look.
//
// One thread: the program fetches events with EVNT_GetNext and hands each to
// EVNT_System, which routes it to the menu bar, the windows and dialogs and
// the program's procedures; modal dialogs run nested loops on the same queue.
// Procedures only change state; the screen is composed after each dispatch
// and only changed cells reach the terminal.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

// ---- Start and end ------------------------------------------------------------

// Starts the window system on the terminal (or on the headless display when a
// test chose it, see toolkit/testing.h): alternate screen, raw keys, mouse,
// colours, and the handlers that restore the terminal on SIGTERM, SIGHUP and
// fatal signals. argv is not read. Returns 1, or 0 when no terminal can be
// used (an alert on the text screen says why).
int WX_Init(int argc, char** argv);
// Whether WX_Init could use the terminal, asked without touching it: 1, or
// 0 after saying why on the text screen (on a line of its own, as WX_Init
// would). A program checks this before work it would not do in vain.
int WX_CheckTerminal();
// The further start-up steps, called in this order after WX_Init. Each is
// harmless when called again.
void EVNT_Init();     // the event queue and the tick clock
void MENU_Init();     // an empty menu bar
void WX_InitCursor(); // cursor shape 0
void TE_Init();       // text editing (edit boxes, text boxes, the clipboard)
void LST_Init();      // select boxes
void DLG_Init();      // dialogs; enters the "CTRL" resources 901 to 915
// Selects the three-dimensional look: raised buttons, framed fields, shadows.
void MotifStyle();
// All of the above in their order, for the toolkit's own demo, the
// benchmarks and the tests (the program makes the calls itself). Returns
// WX_Init's answer; nothing else is done when it is 0.
int WX_Start(int argc, char** argv);
// Leaves the window system: destroys every window, restores the terminal and
// ends the program with `status`. Alerts go back to the text screen.
[[noreturn]] void WX_Terminate(int status);
// 1 between WX_Init and WX_Terminate.
int WX_IsRunning();

// A request from outside to stop (SIGTERM, or SIGHUP when the terminal goes
// away). With a handler set, such a signal no longer ends the program at
// once: the next wait for input calls handler(signal) on the loop's thread,
// between two events, so the program can close its files cleanly; the
// handler should end the program. nullptr restores the default (the
// terminal is given back and the signal ends the program).
using WX_StopHandler = void (*)(int signal);
void WX_SetStopHandler(WX_StopHandler handler);

// The help key: with a procedure set, F1 (when no menu is open) calls it
// with the window in front (the running modal dialog, if any) instead of
// going to that window. nullptr: F1 goes to the windows like any key.
using WX_HelpKeyProc = void (*)(WindowPtr front);
void WX_SetHelpKeyProc(WX_HelpKeyProc proc);

// ---- Events -------------------------------------------------------------------

// Fetches the next event whose kind is in `mask` (EVNT_Mask bits, -1 all)
// into *ev without waiting; a null event (EV_NULL) when nothing is pending.
// When the queue stays empty the call waits for input up to one tick first,
// so a polling loop costs almost no CPU. Returns 1 for a real event, 0 for a
// null event.
int EVNT_GetNext(int mask, EVNT_Record* ev);
// Dispatches one event: menu bar, window moves and closes, then the front
// window (its event procedure, attribute 11, else DLG_Button). A null event
// becomes idle work: background events (kind 15, `when` = ticks) go in turn
// to the windows whose attribute 57 is set. Redraws what changed. Returns 1
// when the event was used.
int EVNT_System(EVNT_Record* ev);
// Waits `ticks` ticks of 1/60 s with the screen up to date; no event is
// handled meanwhile (the headless display advances its virtual clock at once).
void EVNT_Delay(int ticks);
// Ticks of 1/60 s since the window system started (virtual in headless mode).
int32_t EVNT_TickCount();
// Appends an event to the queue (the program's own events, tests).
void EVNT_Post(const EVNT_Record* ev);

// ---- Cursor, bell -------------------------------------------------------------

// Sets the pointer shape: 0 normal, 5 busy; a "CRSR" resource with that
// number replaces the built-in shape. The busy state also shows on the menu bar.
void WX_SetCursor(int shape);
int WX_GetCursor();
// Sounds the bell.
void WX_Beep();

// ---- The screen -----------------------------------------------------------------

// Size of the screen in character cells.
int WX_ScreenWidth();
int WX_ScreenHeight();
// Composes and shows whatever changed now (the dispatcher does this itself).
void WX_Refresh();
