// The calendar window: built in code, 30 x 9 cells, at the right of the
// screen below the menu bar. Row 1 holds the weekday header, rows 2 to 7
// the six weeks (a day cell is 3 columns, one column apart, under its
// weekday's name), the right column the month bar and the bottom row the
// year bar.
#include <cstdio>
#include <cstring>
#include <new>

#include "calendar/calendar.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int kWidth = 30;       // content columns
constexpr int kHeight = 9;       // content rows
constexpr int kTop = 2;          // screen row of the content's top
constexpr int kGridLeft = 1;
constexpr int kGridTop = 2;
constexpr int kCellStep = 4;     // columns from one weekday to the next
constexpr int kCellWidth = 3;    // "*31"
constexpr int kFrameDef = 4;
constexpr int kIcon = 11;
constexpr int kEmptyPattern = 3;  // background of a cell without a day

const char* const kHeader = "Sun Mon Tue Wed Thu Fri Sat";

CalendarRec* StateOf(WindowPtr window) {
  CalendarRec* cal = nullptr;
  if (WND_GetCopy(window, WA_USER_DATA, sizeof cal, &cal) != sizeof cal) return nullptr;
  return cal;
}

void SetTitle(CalendarRec* cal) {
  char title[32];
  int m = (cal->month >= 1 && cal->month <= 12) ? cal->month : 0;
  int n = std::snprintf(title, sizeof title, "%s, %4d", DATE_MonthNames[m], cal->year);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof title)) n = sizeof title - 1;
  WND_Set(cal->dp, WA_TITLE, n + 1, title);
}

bool IsToday(const CalendarRec* cal, int day) {
  return day > 0 && cal->year == cal->thisYr && cal->month == cal->thisMo && day == cal->thisDa;
}

// Shows year and month through the scroll bars and rebuilds the grid.
void Show(CalendarRec* cal, int year, int month) {
  DLG_SetIItem(cal->dp, CAL_ITEM_YEAR, IA_VALUE_INIT, year);
  DLG_SetIItem(cal->dp, CAL_ITEM_MONTH, IA_VALUE_INIT, month);
  CAL_NewMonth(cal);
}

// Steps the shown month by `months`; past either end of the range the
// calendar stops at that end with a beep.
void Step(CalendarRec* cal, int months) {
  int total = cal->year * 12 + (cal->month - 1) + months;
  int first = CAL_FIRST_YEAR * 12, last = CAL_LAST_YEAR * 12 + 11;
  if (total < first || total > last) {
    WX_Beep();
    total = total < first ? first : last;
  }
  Show(cal, total / 12, total % 12 + 1);
}

// At midnight today moves on; a calendar that showed today's month follows
// it into the next month.
void FollowToday(CalendarRec* cal) {
  WX_DateTime now = WX_Now();
  if (now.year == cal->thisYr && now.month == cal->thisMo && now.day == cal->thisDa) return;
  if (now.year < CAL_FIRST_YEAR || now.year > CAL_LAST_YEAR) return;
  bool showing_today = cal->year == cal->thisYr && cal->month == cal->thisMo;
  cal->thisYr = now.year;
  cal->thisMo = now.month;
  cal->thisDa = now.day;
  if (showing_today) {
    cal->day = now.day;
    Show(cal, now.year, now.month);
  } else {
    CAL_NewMonth(cal);
  }
}

int Scroll(WindowPtr window, int item, int action, int value, bool year) {
  if (action == SCRL_THUMB_TRACK) return 0;
  CalendarRec* cal = StateOf(window);
  int v = action != SCRL_THUMB_DONE ? SCRLBR_Update(window, item, action, value, 1, 2)
                                    : DLG_GetIItem(window, item, IA_VALUE_INIT);
  if (!cal) return v;
  (year ? cal->year : cal->month) = v;
  if (v != value) SetTitle(cal);
  return v;
}

}  // namespace

void CAL_Reset(CalendarRec* cal) {
  if (!cal) return;
  WX_DateTime now = WX_Now();
  int y = now.year;
  if (y < CAL_FIRST_YEAR) y = CAL_FIRST_YEAR;
  if (y > CAL_LAST_YEAR) y = CAL_LAST_YEAR;
  cal->year = cal->thisYr = y;
  cal->month = cal->thisMo = now.month;
  cal->day = cal->thisDa = now.day;
}

void CAL_NewMonth(CalendarRec* cal) {
  if (!cal || !WND_Exists(cal->dp)) return;
  cal->year = DLG_GetIItem(cal->dp, CAL_ITEM_YEAR, IA_VALUE_INIT);
  cal->month = DLG_GetIItem(cal->dp, CAL_ITEM_MONTH, IA_VALUE_INIT);
  int ma[42];
  CAL_FillMonth(cal->year, cal->month, ma);
  SetTitle(cal);
  for (int i = 0; i < 42; ++i) {
    int item = CAL_ITEM_FIRST_DAY + i;
    char text[16];
    CAL_CellText(cal, cal->year, cal->month, ma[i], text, sizeof text);
    DLG_SetIItem(cal->dp, item, IA_VALUE, IsToday(cal, ma[i]) ? 1 : 0);
    DLG_SetIItem(cal->dp, item, IA_BACK_PATTERN, ma[i] ? 0 : kEmptyPattern);
    DLG_SetItem(cal->dp, item, IA_TEXT, static_cast<int>(std::strlen(text)), text);
  }
}

WindowPtr DESKTOP_Calendar() {
  auto* cal = new (std::nothrow) CalendarRec();
  if (!cal) {
    ALRT_Alert("Not enough memory for new\ncalendar.");
    return nullptr;
  }
  CAL_Reset(cal);
  int ma[42];
  CAL_FillMonth(cal->year, cal->month, ma);
  char title[32];
  std::snprintf(title, sizeof title, "%s, %4d", DATE_MonthNames[cal->month], cal->year);

  int left = WX_ScreenWidth() - kWidth - 1;
  if (left < 1) left = 1;
  WindowPtr dp = DLG_New(
      WA_RECT_CELLS, left, kTop, left + kWidth, kTop + kHeight,
      WA_SELECT_ON_CREATE, 0,
      WA_FRAME_DEF, kFrameDef,
      WA_TITLE, title,
      WA_RESIZABLE, 0,
      WA_CLOSE_PROC, CAL_Close,
      WA_ITEM_PROC, CAL_Item,
      WA_EVENT_PROC, CAL_Event,
      WA_ICONIZABLE, 0,
      CTRL_STATIC_TEXT, kHeader, IA_RECT_CELLS, kGridLeft, 1, kGridLeft + 7 * kCellStep, 2,
          IA_ENABLED, 0,
      0);
  if (!dp) return nullptr;  // cal is kept: the calendar state lives for the run
  cal->dp = dp;
  WND_SetI(dp, WA_ICON, kIcon);
  WND_Set(dp, WA_USER_DATA, sizeof cal, &cal);

  // The year bar along the bottom, the month bar down the right.
  DLG_AddItem(dp, CTRL_SCROLL_BAR, nullptr, IA_RECT_CELLS, 0, kHeight - 1, kWidth - 1, kHeight,
              IA_MINIMUM, CAL_FIRST_YEAR, IA_MAXIMUM, CAL_LAST_YEAR, IA_VALUE_INIT, cal->year,
              IA_ACTION_PROC, CAL_yr_scroll, 0);
  DLG_AddItem(dp, CTRL_SCROLL_BAR, nullptr, IA_RECT_CELLS, kWidth - 1, kGridTop, kWidth,
              kHeight - 1, IA_MINIMUM, 1, IA_MAXIMUM, 12, IA_VALUE_INIT, cal->month,
              IA_ACTION_PROC, CAL_mo_scroll, 0);
  // The content without the two bars.
  WX_Rect content, strip;
  WND_GetCopy(dp, WA_CONTENT_RECT, sizeof content, &content);
  WX_Region region;
  RGN_Rect(&region, &content);
  WX_SetRect(&strip, content.left, content.bottom - WX_CELL_H, content.right, content.bottom);
  RGN_DiffRect(&region, &strip);
  WX_SetRect(&strip, content.right - WX_CELL_W, content.top, content.right, content.bottom);
  RGN_DiffRect(&region, &strip);
  WND_Set(dp, WA_CONTENT_REGION, sizeof region, &region);

  for (int i = 0; i < 42; ++i) {
    int x = kGridLeft + (i % 7) * kCellStep, y = kGridTop + i / 7;
    char text[16];
    CAL_CellText(cal, cal->year, cal->month, ma[i], text, sizeof text);
    DLG_AddItem(dp, CTRL_STATIC_TEXT, text, IA_RECT_CELLS, x, y, x + kCellWidth, y + 1,
                IA_ENABLED, 0, IA_VALUE, IsToday(cal, ma[i]) ? 1 : 0,
                IA_BACK_PATTERN, ma[i] ? 0 : kEmptyPattern, 0);
  }
  // Background events: today's highlight moves on at midnight.
  WND_SetI(dp, WA_BACKGROUND_EVENTS, 1);
  DLG_Draw(dp);
  return dp;
}

int CAL_Event(WindowPtr window, EVNT_Record* event) {
  CalendarRec* cal = StateOf(window);
  if (cal && event->what == EV_BACKGROUND) {
    // Once a second is enough to see the date change; the difference of
    // tick counts stays right when the count wraps.
    int32_t since = static_cast<int32_t>(static_cast<uint32_t>(event->when) -
                                         static_cast<uint32_t>(cal->looked));
    if (!cal->have_looked || since >= 60 || since < 0) {
      cal->have_looked = true;
      cal->looked = event->when;
      FollowToday(cal);
    }
    return 0;
  }
  if (cal && (event->what == EV_KEY_DOWN || event->what == EV_AUTO_KEY)) {
    switch (EVNT_KeyScan(event->message)) {
      case SCAN_HOME:
        CAL_Reset(cal);
        Show(cal, cal->year, cal->month);
        return 0;
      case SCAN_UP: Step(cal, -1); return 0;
      case SCAN_DOWN: Step(cal, 1); return 0;
      case SCAN_LEFT: Step(cal, -12); return 0;
      case SCAN_RIGHT: Step(cal, 12); return 0;
      default: break;
    }
  }
  return DLG_Button(window, event);
}

int CAL_Item(WindowPtr window, int item, EVNT_Record*) {
  if (item == CAL_ITEM_YEAR || item == CAL_ITEM_MONTH) CAL_NewMonth(StateOf(window));
  return item;
}

int CAL_yr_scroll(WindowPtr window, int item, EVNT_Record*, int action, int value, void*) {
  return Scroll(window, item, action, value, true);
}

int CAL_mo_scroll(WindowPtr window, int item, EVNT_Record*, int action, int value, void*) {
  return Scroll(window, item, action, value, false);
}

int CAL_Close(WindowPtr) { return 0; }
