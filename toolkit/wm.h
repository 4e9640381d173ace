// The window manager's own handling of events, before any window sees them:
// the keys F1 (help for the window in front), F6 / Shift-F6 (switch
// windows), F7 (keyboard move mode, ended by Enter, Escape or F7), F8 (close
// the front window); the mouse held on a title bar (drag), on the grow
// corner (size) or on an item (the window keeps the mouse until release);
// and a press on a frame control. Each returns true when it used the event.
// Toolkit-internal.
#pragma once

#include "toolkit/types.h"

struct WX_Window;

namespace wx {

// A key the window manager takes (in a modal loop only F1, F7 and F8 act,
// on the modal window).
bool WM_Key(EVNT_Record* ev, WX_Window* modal);
// A move or release while the mouse is held: drag, size, or the window
// that had the press.
bool WM_MouseHeld(EVNT_Record* ev, WX_Window* modal);
// A press on `w`'s frame (not its content): the close and icon controls,
// the title bar (starts a drag), the grow corner (starts sizing).
bool WM_FramePress(WX_Window* w, EVNT_Record* ev);
// A press in `w`'s content: `w` keeps the mouse until it is released.
void WM_HoldMouse(WX_Window* w);
// Ends the keyboard move mode (a modal loop starts).
void WM_EndMoveMode();
// Drops every hold of the mouse by `w` (it is being destroyed).
void WM_Release(const WX_Window* w);

}  // namespace wx
