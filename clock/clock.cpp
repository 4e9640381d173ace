// The clock window: built in code, one static text of 24 characters, below
// the calendar at the right of the screen. It refreshes from background
// events on the wall-clock minute (or second), and moves today's texts on
// when the date changes.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "clock/clock.h"
#include "toolkit/toolkit.h"

WindowPtr clockDP = nullptr;
int32_t nextTime = 0;
int countSecs = 0;

namespace {

constexpr int kTextLength = 24;
constexpr int kTop = 13;  // screen row of the content, below the calendar
constexpr int kTextItem = 1;
constexpr int kSecondsItem = 1;  // of CLOCK_Menu

const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void NowText(char* out, int size) {
  WX_DateTime n = WX_Now();
  CLOCK_Text(n.year, n.month, n.day, n.hour, n.minute, n.weekday, out, size);
}

// Ticks from now to the next wall-clock second, or minute.
int32_t TicksToNext(const WX_DateTime& now, bool seconds) {
  int32_t to_second = 60 - now.tick;
  if (seconds) return to_second;
  int secs = now.second > 59 ? 59 : now.second;
  return (59 - secs) * 60 + to_second;
}

// Moves today's texts on when the date has changed since they were built.
void FollowDate(const WX_DateTime& now) {
  char date8[16];
  std::snprintf(date8, sizeof date8, "%02d-%02d-%02d", now.month, now.day, now.year % 100);
  if (std::strncmp(mytime, date8, 8) != 0) CLOCK_Today();
}

}  // namespace

void CLOCK_Text(int year, int month, int day, int hour, int minute, int weekday, char* out,
                int size) {
  if (!out || size <= 0) return;
  if (month < 1 || month > 12) month = 0;
  if (weekday < 0 || weekday > 6) weekday = 0;
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  std::snprintf(out, static_cast<size_t>(size), "%s %s %02d %02d:%02d %s %04d", kDays[weekday],
                kMonths[month], day, h12, minute, hour < 12 ? "am" : "pm", year);
}

WindowPtr CLOCK_New() {
  if (WND_Exists(clockDP)) {
    WND_Select(clockDP);
    return clockDP;
  }
  MENU_BindItemProc(CLOCK_Menu, "CLOCK_Select", 0);
  char text[32];
  NowText(text, sizeof text);
  int left = WX_ScreenWidth() - kTextLength - 1;
  if (left < 1) left = 1;
  clockDP = DLG_New(
      WA_TITLE, "Clock",
      WA_MENU_NAME, "CLOCK_Menu",
      WA_RECT_CELLS, left, kTop, left + kTextLength, kTop + 1,
      WA_ICONIZABLE, 0,
      WA_RESIZABLE, 0,
      WA_EVENT_PROC, CLOCK_Event,
      WA_CLOSE_PROC, CLOCK_Close,
      WA_BACKGROUND_EVENTS, 1,
      CTRL_STATIC_TEXT, text, IA_RECT_CELLS, 0, 0, kTextLength, 1, IA_ENABLED, 0,
      0);
  return clockDP;
}

int CLOCK_Event(WindowPtr window, EVNT_Record* event) {
  if (!event || event->what != EV_BACKGROUND) return 0;
  // The difference, not the values, decides: it stays right when the tick
  // count passes its largest value.
  int32_t wait = static_cast<int32_t>(static_cast<uint32_t>(nextTime) -
                                      static_cast<uint32_t>(event->when));
  if (nextTime != 0 && wait > 0) return 0;
  WX_DateTime now = WX_Now();
  char text[32];
  CLOCK_Text(now.year, now.month, now.day, now.hour, now.minute, now.weekday, text, sizeof text);
  int length = 0;
  char* shown = nullptr;
  DLG_GetItem(window, kTextItem, IA_TEXT, &length, &shown);
  if (!shown || std::string_view(shown, static_cast<size_t>(length)) != text)
    DLG_SetItem(window, kTextItem, IA_TEXT, static_cast<int>(std::strlen(text)), text);
  FollowDate(now);
  nextTime = static_cast<int32_t>(static_cast<uint32_t>(event->when) +
                                  static_cast<uint32_t>(TicksToNext(now, countSecs == 1)));
  if (nextTime == 0) nextTime = 1;  // 0 means "refresh at once"
  return 0;
}

int CLOCK_Menu(WindowPtr, int menu, int item) {
  if (item == kSecondsItem) {
    countSecs = countSecs ? 0 : 1;
    MENU_SetItemCheck(menu, item, countSecs);
    nextTime = 0;  // the new pace starts now
  }
  return item;
}

int CLOCK_Close(WindowPtr) { return 0; }

void CLOCK_Reset() {
  clockDP = nullptr;
  nextTime = 0;
  countSecs = 0;
  birthday1[0] = '\0';
  mytime[0] = '\0';
}
