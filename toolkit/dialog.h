// Dialogs and their items: creating them from "DLOG" resources or in code,
// running them modally, the standard dialog handling, and item access.
//
// Items are numbered from 1 in the order they were created. Rectangles are
// left, top, right, bottom with right and bottom exclusive, in the window's
// content area (cells from (0, 0) at its top left corner). Pixels convert
// to the nearest cell edge (8 x 16 pixels per cell), millimetres likewise
// (4 per column, 8 per row). Their kinds are
// the "CTRL" resources 901 to 915 (CTRL_* in toolkit/types.h) entered by
// DLG_Init. Item attributes are the IA_* numbers. Coordinates in pixels
// convert at 8 x 16 pixels per cell.
//
// Attribute lists in code (DLG_New, DLG_AddItem): tags, each followed by the
// values it takes, ended by a tag 0. Values are ints, `const char*` strings,
// pointers or procedure pointers, exactly as listed:
//
//   window tag                      values
//   1 title, 27, 28 menu name, 106  const char*
//   6 frame definition              int
//   8 close, 11 event, 104 item,    the procedure (CloseProc, EventProc,
//     114 filter                      ItemProc, FilterProc; null for none)
//   9, 10, 12                       a procedure pointer (stored)
//   107 user data                   void*
//   7, 18, 23                       int, int
//   21, 22, 112, 113                int x4 (stored)
//   47, 50                          int left, top, right, bottom (screen pixels)
//   48, 51                          int left, top, right, bottom (screen cells,
//                                     the content area)
//   49, 52                          int x4 (millimetres: 4 per column, 8 per row)
//   53, 54, 55                      int columns, rows of the content area
//                                     (53 pixels, 54 cells, 55 millimetres)
//   111                             int attribute, int size, const void* data
//   16 select when created          int (default 1)
//   26, 57 background events        int (applied after the items)
//   any other below 900 or >= 2000  int
//
//   An int from 901 to 1999 in a tag's place starts an item: the kind, then
//   the item's text (const char*, may be null), then its tags:
//
//   item tag                        values
//   1 caption, 2 second text,       const char*
//     122 text
//   110 action procedure            ScrollActionProc
//   127                             a procedure pointer (stored)
//   47                              int x4 (stored)
//   100                             int, int (stored)
//   112, 115 rectangle in pixels    int left, top, right, bottom (window content)
//   113, 116 rectangle in cells     int left, top, right, bottom
//   114, 117 rectangle in mm        int left, top, right, bottom
//   121                             none: the window's content region
//   201, 202, 203 position          int x, int y (pixels, cells, mm); natural size
//   204, 205, 206 row, centred      int (pixels, rows, mm)
//   207                             int attribute, int size, const void* data
//   any other                       int (101 value, 102 min, 103 max, 105 value,
//                                     108 enabled, 40-46 font, colours, pattern,
//                                     200 calls the item procedure, 810-816,
//                                     126 default button, 10000, 11000, ...)
//
// An item's text becomes its caption; items start enabled and call the item
// procedure when they act (200 = 1); without a position they sit at (0, 0)
// with their natural size. A window without a size tag is sized to hold its
// items. The first item that takes the focus is the current item.
#pragma once

#include "toolkit/types.h"

struct WX_Control;                 // one item of a dialog
using ControlPtr = WX_Control*;    // nullptr: none

// ---- Creating and destroying ------------------------------------------------------

// Creates the dialog of "DLOG" resource `number`: window defaults, the window
// tags in list order, the items from their "CTRL" kinds with their tags, then
// selects it unless tag 16 is 0. None when the resource is missing or holds no
// valid list. A user item (904) shows "Can't have userItms in a DLOG
// resource!!"; a kind without a "CTRL" resource shows an attention alert;
// such items are kept inert (disabled, never acting).
WindowPtr DLOG_New(int number);
// Enters a procedure under `name` so that dialog scripts can name it:
// type "DFNC" for the window tags 8 to 12, 104 and 114 (close, event, item,
// filter procedures), "IFNC" for the item tags 110 and 127 (scroll-bar
// actions). Pass the procedure cast to void (*)(); it is called with its
// own signature. Returns the resource number, 0 on failure. A name a script
// gives that is not entered leaves that procedure unset.
int DLG_BindProc(const char* type, void (*proc)(), const char* name);
// Creates a dialog from an attribute list in code (table above), ended by 0.
WindowPtr DLG_New(int tag, ...);
// Adds one item of `kind` with `text` and its tags (ended by 0) to the
// dialog. Returns the new item's number, 0 when the dialog does not exist or
// the kind is unknown.
int DLG_AddItem(WindowPtr dialog, int kind, const char* text, ...);
// Destroys the dialog and its items at once (no close procedure).
void DLG_Dispose(WindowPtr dialog);
// Marks the whole dialog to be drawn again.
void DLG_Draw(WindowPtr dialog);

// ---- Running ------------------------------------------------------------------------

// Shows and selects the dialog if needed and runs it modally: events go to
// it alone (the menu bar and other windows beep) until one of its items acts;
// returns that item's number. Background events still reach windows that
// take them. Returns 0 when the dialog does not exist or is closed while
// running (an item procedure that destroys it still gives its item).
int DLG_SimpleModal(WindowPtr dialog);
// The standard dialog handling of one event: the window's filter procedure
// (attribute 114, else DLG_StdFilter) first; when it reports no item, Tab and
// Shift-Tab move the focus in screen order (by row, then column), the arrows
// on a radio button choose the next one of its group (IA_RADIO_GROUP), other
// keys go to the focused item and mouse events to
// the item under the mouse; when an item acted its value 105 is set (buttons
// 1, check boxes toggled, radio buttons 1) and the item procedure (attribute
// 104) is called with its number. Returns the number of the item that acted,
// or 0.
int DLG_Button(WindowPtr dialog, EVNT_Record* event);
// The standard filter: Enter (13) and line feed (10) press the default item
// (attribute 105 of the window, else the first enabled button marked 126,
// else the first enabled button, else item 1); Escape presses a button
// captioned "Cancel" when there is one. Stores the item in *item and returns
// 1 then; otherwise returns 0 and leaves the event unchanged.
int DLG_StdFilter(WindowPtr dialog, EVNT_Record* event, int* item);
// The item that acted last in the dialog (0 none); DLG_SimpleModal uses it.
int DLG_LastActed(WindowPtr dialog);

// ---- Item attributes -----------------------------------------------------------------

// Sets an attribute from `size` bytes at `data`:
//   IA_CAPTION (1), IA_TEXT2 (2), IA_TEXT (122): a C string; null clears. On
//     an edit or text box 122 replaces the text (size is not used); on a
//     select box 122 selects the first row equal to the text;
//   IA_SELECTED_TEXT (814): replaces the selection of an edit or text box;
//   IA_RECT (115, pixels), IA_RECT_CELLS (113), IA_RECT_PIXELS (112): a
//     WX_Rect in window content coordinates;
//   IA_POS_CELLS (202), IA_POS_PIXELS (201): two int16 x, y;
//   IA_ACTION_PROC (110): the address of a ScrollActionProc;
//   any integer attribute: an int16 or int32 by size.
// Returns 1, or 0 when the dialog or item does not exist.
int DLG_SetItem(WindowPtr dialog, int item, int attribute, int size, const void* data);
// Gives a pointer to a text attribute (1, 2, 122, 814) and its length; valid
// until the item changes. On a select box 122 is the selected row's text
// (empty when none). Returns 1, or 0 (with "" and 0) when there is none.
int DLG_GetItem(WindowPtr dialog, int item, int attribute, int* length, char** text);
// Copies an attribute (the layouts of DLG_SetItem; texts NUL-terminated)
// into at most `size` bytes; returns the bytes copied.
int DLG_GetItemCopy(WindowPtr dialog, int item, int attribute, int size, void* data);
// Integer attributes: 101 / 105 value, 102 minimum, 103 maximum, 108 enabled,
// 124 double-clicked, 200 calls the item procedure, 810 - 812, 815, 816
// (selection start and end, clamped to the text), 40 - 46, 126, 130 - 133,
// 10000, 11000 and any other number (stored). Setting 101 or 105 on a scroll
// bar clamps it to its range; on a select box 105 selects that row (1 the
// first, 0 none).
int DLG_SetIItem(WindowPtr dialog, int item, int attribute, int value);
int DLG_GetIItem(WindowPtr dialog, int item, int attribute);

// The same on an item handle.
ControlPtr CTRL_IdxToPtr(WindowPtr dialog, int item);  // none when missing
int CTRL_GetI(ControlPtr control, int attribute);
int CTRL_SetI(ControlPtr control, int attribute, int value);
int CTRL_Get(ControlPtr control, int attribute, int* length, char** text);
int CTRL_Set(ControlPtr control, int attribute, int size, const void* data);
int CTRL_Index(ControlPtr control);       // the item's number, 0 when none
WindowPtr CTRL_Window(ControlPtr control);

// ---- Select boxes ------------------------------------------------------------------------

// Inserts `line` in case-insensitive order, comparing over the length of the
// shorter text (a text with line feeds adds one row per line). Returns the
// new row's number (from 1), 0 on failure.
int SLCT_Add(WindowPtr dialog, int item, const char* line);
// Appends `line` as the last row, out of text order, for lists in an order of
// their own (a text with line feeds adds one row per line). Returns the new
// last row's number, 0 on failure.
int SLCT_Append(WindowPtr dialog, int item, const char* line);
// Removes every row.
void SLCT_Clear(WindowPtr dialog, int item);
// 0 stops drawing the box (rows can be added quickly); 1 draws it again.
void SLCT_Update(WindowPtr dialog, int item, int on);
// Selects row `row` (from 1; 0 or out of range: none) and scrolls to it.
void SLCT_SetSelected(WindowPtr dialog, int item, int row);
// The text of the selected row; "" when none. Valid until the box changes.
const char* SLCT_GetSelected(WindowPtr dialog, int item);
// The selected row's number from 1, or SLCT_NONE (-32000) when none.
int SLCT_SelectedIdx(WindowPtr dialog, int item);
// Number of rows.
int SLCT_Count(WindowPtr dialog, int item);
// The text of row `row` (from 1); "" when there is none.
const char* SLCT_GetRow(WindowPtr dialog, int item, int row);

// ---- Scroll bars -----------------------------------------------------------------------

// Applies a scroll-bar action to `value`: the arrows move it by `arrow`, the
// page areas by `page`, clamped to the bar's range; sets the bar's value and
// returns it. Other actions return the bar's current value.
int SCRLBR_Update(WindowPtr dialog, int item, int action, int value, int arrow, int page);

// ---- Text --------------------------------------------------------------------------------

// Couples a text box (or multi-line edit box) with a vertical and a
// horizontal scroll bar (0: none): the text scrolls with the bars and the
// bars follow the text and the caret. Returns 1, or 0 when an item is missing.
int TEXT_Bind(WindowPtr dialog, int text_item, int vertical_bar, int horizontal_bar);
// Appends the file at `path` to the dialog's text box (its first text-box
// item, else item 1), read in chunks of 1025 bytes. Nothing happens when the
// file cannot be opened; a file that would make the text longer than 32767
// characters is refused with "File is too large for the NotePad." and the
// text stays as it was. Returns 1 when the file was read.
int TEDIT_Read(WindowPtr dialog, const char* path);
// The longest text an edit or text box holds.
constexpr int TE_MAX_TEXT = 32767;
