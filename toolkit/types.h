// The window system's shared vocabulary: the event record, event kinds, key
// codes, the window handle, the procedure types the program installs, and
// the window and item attribute numbers. Every layer above the toolkit names
// these constants instead of writing bare numbers.
#pragma once

#include <cstdint>

// ---- Events ---------------------------------------------------------------

struct WX_Point {
  int16_t h = 0;  // column, in character cells
  int16_t v = 0;  // row, in character cells
};

struct EVNT_Record {
  int16_t what = 0;      // EV_* kind
  int32_t message = 0;   // key: char code in the low word, scan code in the high word
  int32_t when = 0;      // ticks of 1/60 s since the window system started
  WX_Point where{};      // mouse position, screen cells
  int16_t modifiers = 0; // MOD_* bits
};

enum : int16_t {
  EV_NULL = 0,
  EV_MOUSE_DOWN = 1,
  EV_MOUSE_UP = 2,
  EV_KEY_DOWN = 3,
  EV_KEY_UP = 4,
  EV_AUTO_KEY = 5,
  EV_UPDATE = 6,
  EV_ACTIVATE = 8,
  EV_MOUSE_DRAG = 9,  // the mouse moved with a button held (where: the new cell)
  EV_BACKGROUND = 15,
};

// Event masks for EVNT_GetNext: bit (1 << kind); -1 takes every kind.
constexpr int EVNT_MASK_ALL = -1;
constexpr int EVNT_Mask(int kind) { return 1 << kind; }

enum : int16_t {
  MOD_SHIFT = 0x0001,
  MOD_CTRL = 0x0002,
  MOD_ALT = 0x0004,
  MOD_DOUBLE_CLICK = 0x0100,  // on EV_MOUSE_DOWN: second click of a double-click
  MOD_BUTTON_RIGHT = 0x0200,
  MOD_BUTTON_MIDDLE = 0x0400,
  MOD_WHEEL_UP = 0x1000,      // on EV_MOUSE_DOWN: wheel turned away from the user
  MOD_WHEEL_DOWN = 0x2000,
};

// Character codes (low word of message).
enum : int {
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_LINEFEED = 10,
  KEY_ENTER = 13,
  KEY_ESCAPE = 27,
  KEY_SPACE = 32,
  KEY_DELETE_CHAR = 127,
};

// PC keyboard scan codes (high word of message).
enum : int {
  SCAN_ESC = 1,
  SCAN_BACKSPACE = 14,
  SCAN_TAB = 15,
  SCAN_ENTER = 28,
  SCAN_SPACE = 57,
  SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63,
  SCAN_F6 = 64, SCAN_F7 = 65, SCAN_F8 = 66, SCAN_F9 = 67, SCAN_F10 = 68,
  SCAN_HOME = 71,
  SCAN_UP = 72,
  SCAN_PGUP = 73,
  SCAN_LEFT = 75,
  SCAN_RIGHT = 77,
  SCAN_END = 79,
  SCAN_DOWN = 80,
  SCAN_PGDN = 81,
  SCAN_INSERT = 82,
  SCAN_DELETE = 83,
  SCAN_F11 = 87, SCAN_F12 = 88,
};

constexpr int32_t EVNT_KeyMessage(int scan, int ch) {
  return static_cast<int32_t>((static_cast<uint32_t>(scan & 0xFFFF) << 16) |
                              static_cast<uint32_t>(ch & 0xFFFF));
}
constexpr int EVNT_KeyChar(int32_t message) { return message & 0xFFFF; }
constexpr int EVNT_KeyScan(int32_t message) { return (message >> 16) & 0xFFFF; }

// ---- Windows and procedures -----------------------------------------------

struct WX_Window;               // a window; every dialog is a window
using WindowPtr = WX_Window*;   // nullptr: none

// Item procedure (window attribute WA_ITEM_PROC): called with the number of
// the item that acted.
using ItemProc = int (*)(WindowPtr window, int item, EVNT_Record* event);
// Close procedure (WA_CLOSE_PROC): 0 refuses the close, anything else lets
// the window be destroyed.
using CloseProc = int (*)(WindowPtr window);
// Window event procedure (WA_EVENT_PROC): sees every event given to the window.
using EventProc = int (*)(WindowPtr window, EVNT_Record* event);
// Event filter (WA_FILTER_PROC): may rewrite the event; stores the number of
// an item it reports as acted in *item and returns non-zero then.
using FilterProc = int (*)(WindowPtr window, EVNT_Record* event, int* item);
// Scroll-bar action procedure (item attribute IA_ACTION_PROC).
using ScrollActionProc = int (*)(WindowPtr window, int item, EVNT_Record* event,
                                 int action, int value, void* data);

// ---- Window attributes (WND_SetI, WND_GetI, WND_Set, WND_GetCopy) -----------

enum : int {
  WA_TITLE = 1,
  WA_SAVE_UNDER = 4,
  WA_FRAME_DEF = 6,
  WA_CLOSE_PROC = 8,
  WA_EVENT_PROC = 11,
  WA_RESIZABLE = 14,
  WA_VISIBLE = 16,
  WA_SELECT_ON_CREATE = 16,  // in a dialog description: select when created
  WA_CONTENT_RECT = 19,
  WA_ICON = 24,
  WA_ICONIZABLE = 25,
  WA_MENU_NAME = 28,
  WA_RECT_PIXELS = 47,
  WA_RECT_CELLS = 48,
  WA_RECT_MM = 49,
  WA_SIZE_PIXELS = 53,
  WA_SIZE_CELLS = 54,
  WA_SIZE_MM = 55,
  WA_BACKGROUND_EVENTS = 57,
  WA_CONTENT_REGION = 58,
  WA_CURRENT_ITEM = 103,
  WA_ITEM_PROC = 104,
  WA_USER_DATA = 107,
  WA_FILTER_PROC = 114,
};

// ---- Item attributes (DLG_SetIItem, DLG_GetIItem, DLG_SetItem, DLG_GetItem,
// CTRL_GetI, CTRL_SetI) --------------------------------------------------------

enum : int {
  IA_CAPTION = 1,
  IA_TEXT2 = 2,
  IA_FONT = 40,
  IA_FONT_SIZE = 41,
  IA_TEXT_MODE = 42,
  IA_FACE = 43,
  IA_BACK_COLOR = 44,
  IA_PEN_COLOR = 45,
  IA_BACK_PATTERN = 46,
  IA_VALUE_INIT = 101,
  IA_MINIMUM = 102,
  IA_MAXIMUM = 103,
  IA_VALUE = 105,
  IA_ENABLED = 108,
  IA_ACTION_PROC = 110,
  IA_RECT_PIXELS = 112,
  IA_RECT_CELLS = 113,
  IA_RECT_MM = 114,
  IA_RECT = 115,
  IA_TEXT = 122,
  IA_DOUBLE_CLICKED = 124,
  IA_CALLS_PROC = 200,
  IA_POS_PIXELS = 201,
  IA_POS_CELLS = 202,
  IA_POS_MM = 203,
  IA_FOLLOW_CARET_V = 810,
  IA_FOLLOW_CARET_H = 811,
  IA_SINGLE_LINE = 812,
  IA_SELECTED_TEXT = 814,
  IA_SEL_START = 815,
  IA_SEL_END = 816,
  IA_USER_ITEM_NUMBER = 10000,  // the program's own: stored, never read by the toolkit
  IA_USER_MAX_LENGTH = 11000,   // the program's own: stored, never read by the toolkit
};

// ---- Item kinds ("CTRL" resource numbers) -----------------------------------

enum : int {
  CTRL_STATIC_TEXT = 901,
  CTRL_EDIT_BOX = 902,
  CTRL_BUTTON = 903,
  CTRL_USER_ITEM = 904,
  CTRL_CHECK_BOX = 905,
  CTRL_SELECT_BOX = 906,
  CTRL_SCROLL_BAR = 907,
  CTRL_TEXT_BOX = 908,
  CTRL_RADIO_BUTTON = 909,
  CTRL_COLOR_ITEM = 911,
  CTRL_ICON = 912,
  CTRL_PATTERN = 913,
  CTRL_FILL_BOX = 914,
  CTRL_BITMAP = 915,
};

// Select box: SLCT_SelectedIdx when no row is selected.
constexpr int SLCT_NONE = -32000;

// Cursor shapes (WX_SetCursor).
enum : int { CURSOR_NORMAL = 0, CURSOR_BUSY = 5 };

// ---- Toolkit-own attribute numbers ------------------------------------------
// Numbers the program's lists do not use; the toolkit keeps its own state there.

enum : int {
  WA_DEFAULT_ITEM = 105,    // window: the item Enter presses (0: the first enabled button)
  WA_MODAL = 106,           // window: read-only, 1 while a modal loop runs on it
  WA_DLOG_NUMBER = 140,     // window: read-only, the "DLOG" it was made from (0: made in code)
  IA_DEFAULT_BUTTON = 126,  // item: 1 marks a button as the window's default
  IA_SCROLL_TOP = 130,      // item: first row shown (select box, text box, multi-line edit)
  IA_SCROLL_LEFT = 131,     // item: first column shown (edit box, text box)
  IA_ROW_COUNT = 132,       // select box: read-only number of rows
  IA_KIND = 133,            // item: read-only "CTRL" kind (901 to 915)
  IA_READ_ONLY = 134,       // edit or text box: 1 refuses the user's changes (beep);
                            // the caret, the selection, scrolling and copying still work
  IA_RADIO_GROUP = 135,     // radio button: its group (default 0); the arrow keys move
                            // among the buttons of one group, choosing as they go
};

// ---- Tags of dialog descriptions (DLG_New lists and "DLOG" resources) ------
// A description is a list of tags, each followed by its values. Most tags are
// the window or item attribute of the same number (the WA_* and IA_* above,
// or any other number, which sets that integer attribute); these are the
// tags that are not, or that take other values than one number.

enum : int {
  WA_FONT = 40,               // window: text font (default 1)
  WA_FONT_SIZE = 41,          // window: text size (default 10)
  WA_TEXT_MODE = 42,          // window: text mode (default 0)
  WA_FACE = 43,               // window: face (default 0)
  WA_PAIR_7 = 7,              // two numbers, kept
  WA_PAIR_18 = 18,            // two numbers, kept
  WA_PAIR_23 = 23,            // two numbers, kept
  WA_PROC_9 = 9,              // a procedure, kept
  WA_PROC_10 = 10,            // a procedure, kept
  WA_PROC_12 = 12,            // a procedure, kept
  WA_RECT_21 = 21,            // a rectangle of four numbers, kept as 8 bytes
  WA_RECT_22 = 22,            // a rectangle of four numbers, kept as 8 bytes
  WA_RECT_21_ALIAS = 112,     // tag only: stands for WA_RECT_21
  WA_RECT_22_ALIAS = 113,     // tag only: stands for WA_RECT_22
  WA_AFTER_ITEMS_26 = 26,     // one number, applied after the items
  WA_TEXT_27 = 27,            // a text, kept
  WA_TEXT_106 = 106,          // a text, kept (the integer attribute 106 is WA_MODAL)
  WA_BOUNDS_PIXELS = 50,      // tag only: the window's rectangle, as WA_RECT_PIXELS
  WA_BOUNDS_CELLS = 51,       // tag only: as WA_RECT_CELLS
  WA_BOUNDS_MM = 52,          // tag only: as WA_RECT_MM
  WA_RAW = 111,               // tag only: an attribute number, then its value as bytes
};

enum : int {
  IA_RECT_47 = 47,            // item: a rectangle of four numbers, kept as 8 bytes
  IA_FOUR_BYTES = 100,        // item: two numbers, kept as 4 bytes
  IA_KEPT_111 = 111,          // item: one number, kept
  IA_PROC_127 = 127,          // item: a procedure, kept
  IA_BOUNDS_PIXELS = 115,     // tag: the item's rectangle in pixels (as IA_RECT)
  IA_BOUNDS_CELLS = 116,      // tag only: the item's rectangle in cells
  IA_BOUNDS_MM = 117,         // tag only: the item's rectangle in millimetres
  IA_RECT_FROM_REGION = 121,  // tag only, no values: the rectangle of the window's region
  IA_CENTERED_ROW_PIXELS = 204,  // tag only: the row, the item centred across the window
  IA_CENTERED_ROW_CELLS = 205,
  IA_CENTERED_ROW_MM = 206,
  IA_RAW = 207,               // tag only: an attribute number, then its value as bytes
};

// ---- Scroll-bar actions (the action argument of a ScrollActionProc and of
// SCRLBR_Update) ------------------------------------------------------------

enum : int {
  SCRL_THUMB_DONE = 0,     // the thumb was dragged and released: the value is already set
  SCRL_ARROW_UP = 20,      // the up (or left) arrow: one step back
  SCRL_ARROW_DOWN = 21,    // the down (or right) arrow: one step on
  SCRL_PAGE_UP = 22,       // the page area before the thumb
  SCRL_PAGE_DOWN = 23,     // the page area after the thumb
  SCRL_THUMB_TRACK = 129,  // the thumb is being dragged: the value is not final yet
};

// ---- Geometry ---------------------------------------------------------------

// A rectangle; right and bottom are exclusive. Attributes that end in
// _PIXELS and the plain IA_RECT / WA_CONTENT_RECT use pixels (8 x 16 per
// character cell), the _CELLS ones character cells.
struct WX_Rect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};
static_assert(sizeof(WX_Rect) == 8, "WX_Rect is the 8-byte rectangle of the attributes");

constexpr int WX_CELL_W = 8;   // pixels per column
constexpr int WX_CELL_H = 16;  // pixels per row

// A region (window attribute WA_CONTENT_REGION): its bounding rectangle and
// a handle to the toolkit's list of rectangles cut out of it (0: none).
struct WX_Region {
  WX_Rect bounds;
  int32_t holes = 0;
};
static_assert(sizeof(WX_Region) == 12, "WX_Region is the 12-byte region of attribute 58");
