// Windows: overlapping, z-ordered, framed, with a title, a close control, an
// optional menu of their own, and the program's procedures.
//
// Every dialog is a window. Window attributes are the WA_* numbers of
// toolkit/types.h; integer ones go through WND_SetI / WND_GetI, text,
// rectangles and procedures through WND_Set / WND_GetCopy. A window taken out
// of the window list (WND_Detach) is neither drawn nor given events until
// WND_Select puts it back. Handles of destroyed windows are recognised and
// ignored by every call here.
#pragma once

#include "toolkit/types.h"

// Sets an integer attribute: WA_SAVE_UNDER (4), WA_FRAME_DEF (6),
// WA_RESIZABLE (14), WA_VISIBLE (16: 1 shows, 0 hides), WA_ICON (24),
// WA_ICONIZABLE (25), WA_BACKGROUND_EVENTS (57), WA_CURRENT_ITEM (103: moves
// the focus), WA_DEFAULT_ITEM (105), and any other number, which is stored.
// Returns 1, or 0 for a window that does not exist.
int WND_SetI(WindowPtr window, int attribute, int value);
// Reads an integer attribute (0 when unset or the window does not exist).
// WA_CURRENT_ITEM gives the focused item's number, WA_VISIBLE 1 while shown.
int WND_GetI(WindowPtr window, int attribute);
// Sets an attribute from `size` bytes at `data`:
//   WA_TITLE (1), WA_MENU_NAME (28) and other text: a C string (size is its
//     length + 1; the text ends at the first NUL or after size bytes);
//   WA_CLOSE_PROC (8), WA_EVENT_PROC (11), WA_ITEM_PROC (104),
//     WA_FILTER_PROC (114): the address of the procedure pointer
//     (WND_Set(w, 104, 4, &MyProc)); a null procedure removes it;
//   WA_USER_DATA (107): the address of a pointer, stored as given;
//   WA_RECT_CELLS (48), WA_RECT_PIXELS (47): a WX_Rect moving and sizing
//     the window's content area (inside the frame), in screen cells or
//     screen pixels;
//   WA_SIZE_CELLS (54, two int16: columns, rows of the content area);
//   WA_CONTENT_REGION (58): a WX_Region.
// Returns 1, or 0 for a window that does not exist.
int WND_Set(WindowPtr window, int attribute, int size, const void* data);
// Copies an attribute into `data` (at most `size` bytes): the same layouts
// as WND_Set. WA_CONTENT_RECT (19) gives the content area in the window's
// own pixels (left and top 0, right and bottom its size). Returns the number
// of bytes copied, 0 when none.
int WND_GetCopy(WindowPtr window, int attribute, int size, void* data);
// Brings the window to the front, puts it back in the window list if it was
// detached, shows it and gives it the focus. Returns 1, or 0 when the window
// does not exist.
int WND_Select(WindowPtr window);
// Takes the window out of the window list without destroying it.
int WND_Detach(WindowPtr window);
// The window behind `window` in the window list (none for the last one, for
// a detached window or for none). WND_Next(nullptr) gives the front window.
WindowPtr WND_Next(WindowPtr window);
// The front window of the list, none when the list is empty.
WindowPtr WND_Front();
// Closes the window through its close procedure: when that returns 0 the
// window stays and WND_Dispose returns 0; otherwise (or without a close
// procedure) the window and its items are destroyed and 1 is returned.
int WND_Dispose(WindowPtr window);
// 1 when `window` is a window that exists (listed or detached).
int WND_Exists(WindowPtr window);
