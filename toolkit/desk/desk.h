// The window system's desk accessories, bound by the program as menu
// commands: the notepad ("WordProc") and the desk calculator ("Calculator").
//
// The notepad is a free-text editing window with a menu of its own (New,
// Open, Save, Save As, Close; Cut, Copy, Paste, Select All; Find, Find
// Next). It asks before unsaved text is lost. The calculator is a
// twelve-digit desk calculator with a memory, worked from the keyboard and
// the mouse. Both are written on the toolkit's public API only.
#pragma once

#include "toolkit/types.h"

// Opens a new, empty notepad window and returns it (none when the window
// cannot be made). Each call opens another notepad.
WindowPtr TEDIT_New();

// Closes every notepad, asking first about each one whose text is not
// saved (Save, Don't Save, Cancel). Returns 1 when all are closed, 0 when the
// user chose Cancel (the notepads from that one on stay open).
int TEDIT_CloseAll();
// 1 when `window` is an open notepad.
int TEDIT_IsNotepad(WindowPtr window);

// Opens the desk calculator, or brings it to the front when it is open.
// Returns its window.
WindowPtr DESKTOP_Calculator();
// 1 when `window` is the open calculator.
int DESKTOP_IsCalculator(WindowPtr window);
