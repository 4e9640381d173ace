// The about box: the product's name and version, shown until Enter, then a
// countdown of five seconds during which no input is handled.
#include <string>

#include "app/shell.h"
#include "clock/clock.h"
#include "toolkit/toolkit.h"

namespace {

// Box size in character cells and the countdown item.
constexpr int kWidth = 51;
constexpr int kHeight = 21;
constexpr int kCountItem = 6;
// The icons: pictures 2 and 3 of co11.txt, 7 x 4 cells.
constexpr int kIconWidth = 7;
constexpr int kIconHeight = 4;
// Item tag: the row in cells, the item centred across the window.
constexpr int kRowCentred = 205;

// Only Enter (or line feed) closes the box: it reports item 1; every other
// key and every click is dropped.
int InfoFilter(WindowPtr window, EVNT_Record* event, int* item) {
  if (event->what == EV_KEY_DOWN || event->what == EV_AUTO_KEY) {
    int ch = EVNT_KeyChar(event->message);
    if (ch == KEY_ENTER || ch == KEY_LINEFEED) {
      *item = 1;
      return 1;
    }
    event->what = EV_NULL;
  } else if (event->what == EV_MOUSE_DOWN || event->what == EV_MOUSE_UP) {
    event->what = EV_NULL;
  }
  return 0;
}

// The close box does not close it either.
int InfoClose(WindowPtr) { return 0; }

}  // namespace

int ShowInfo() {
  WindowPtr dp = DLG_New(
      WA_TITLE, " Personal Orvalis ",
      WA_SIZE_CELLS, kWidth, kHeight,
      WA_RESIZABLE, 0,
      WA_ICONIZABLE, 0,
      WA_FILTER_PROC, InfoFilter,
      WA_CLOSE_PROC, InfoClose,
      CTRL_ICON, "2", IA_RECT_CELLS, 3, 2, 3 + kIconWidth, 2 + kIconHeight, IA_ENABLED, 0,
      CTRL_ICON, "3", IA_RECT_CELLS, 44, 2, 44 + kIconWidth, 2 + kIconHeight, IA_ENABLED, 0,
      CTRL_STATIC_TEXT, "Personal Orvalis", kRowCentred, 2, IA_ENABLED, 0,
      CTRL_STATIC_TEXT, (std::string("Version ") + MAIN_Version()).c_str(), kRowCentred, 4, IA_ENABLED, 0,
      CTRL_STATIC_TEXT, "", kRowCentred, 5, IA_ENABLED, 0,
      CTRL_STATIC_TEXT, " 05 ", kRowCentred, 16, IA_ENABLED, 0,
      0);
  if (dp) {
    DLG_SimpleModal(dp);
    // No input is handled during the countdown: the bar says so, at start
    // and from the menu alike.
    WX_SetCursor(CURSOR_BUSY);
    static const char* const kCount[] = {" 04 ", " 03 ", " 02 ", " 01 ", " 00 "};
    for (const char* text : kCount) {
      EVNT_Delay(60);
      DLG_SetItem(dp, kCountItem, IA_TEXT, 4, text);
      WX_Refresh();
    }
    DLG_Dispose(dp);
    WX_SetCursor(CURSOR_NORMAL);
  }
  // The start-of-day reminder follows the box.
  return start_of_day();
}
