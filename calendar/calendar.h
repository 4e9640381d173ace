// The month calendar: a small permanent window that shows one month as a
// grid of days under "Sun Mon Tue Wed Thu Fri Sat", the month's name and
// the year in its title, a star before each day that has a schedule entry
// on that date or that is someone's birthday in any year, and today
// highlighted. Two scroll bars (year, month) and the keys Home, Up, Down,
// Left, Right change the month; the window cannot be closed.
//
// Promises:
//   - The marks are read without side effects (data/read_only.h): building
//     a month never disturbs another window's browse or record buffers.
//   - The marks follow the data: each change of the schedule file rebuilds
//     the shown month at once (data/watch.h).
//   - Dates are the real calendar's in every year from 1900 to 2099.
//   - At midnight today's highlight moves to the new day.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

// Years the calendar shows.
constexpr int CAL_FIRST_YEAR = 1900;
constexpr int CAL_LAST_YEAR = 2099;

// The calendar's state, allocated once with the window and kept for the
// whole run; the window holds a pointer to it in attribute 107.
struct CalendarRec {
  WindowPtr dp = nullptr;  // the calendar window
  int year = 0;            // year shown, 1900 to 2099
  int month = 0;           // month shown, 1 to 12
  int day = 0;             // day carried along for keyboard stepping
  int thisYr = 0;          // today
  int thisMo = 0;
  int thisDa = 0;
  // Whether some schedule entry of that month and day (any year) holds
  // "Birthday !!!": 0 not known yet, 1 none, 2 at least one. A day is looked
  // up the first time it is shown (its entries read until the first
  // birthday), so no month waits on a pass over the whole file; the change
  // notices keep it: a birthday stored marks its day, a birthday changed or
  // deleted sends its day back to be looked up again.
  uint8_t birthday_days[13][32] = {};
  int watch = 0;  // the change-notice handle
  int32_t looked = 0;   // tick of the last look at the date (background events)
  bool have_looked = false;
};

// Creates the calendar window on today's month and returns it; none (after
// "Not enough memory for new\ncalendar.") when the state cannot be had.
WindowPtr DESKTOP_Calendar();
// year, month, day and today's fields to the local date.
void CAL_Reset(CalendarRec* cal);
// The 42 cells of 6 weeks, Sunday first: 0 before the first and after the
// last day, the days 1 to the month's length between. All 0 for a year
// outside 1900-2099 or a month outside 1-12.
void CAL_FillMonth(int year, int month, int ma[42]);
// Takes the year and month from the scroll bars (items 2 and 3) and
// rebuilds the title and the 42 cells.
void CAL_NewMonth(CalendarRec* cal);
// The window's event procedure: the keys, today's date at midnight, the
// rest to DLG_Button.
int CAL_Event(WindowPtr window, EVNT_Record* event);
// The item procedure: after a scroll bar acted, CAL_NewMonth.
int CAL_Item(WindowPtr window, int item, EVNT_Record* event);
// The scroll bars' action procedures (year bar, month bar).
int CAL_yr_scroll(WindowPtr window, int item, EVNT_Record* event, int action, int value,
                  void* data);
int CAL_mo_scroll(WindowPtr window, int item, EVNT_Record* event, int action, int value,
                  void* data);
// The close procedure: 0, the calendar stays.
int CAL_Close(WindowPtr window);

// The marking rule for one day: 1 when the schedule holds an entry on that
// exact date, or any entry of that month and day (any year) is a birthday.
int CAL_DayMarked(CalendarRec* cal, int year, int month, int day);
// The text of a cell: "" for 0, "*%d" when marked, "%d" otherwise.
void CAL_CellText(CalendarRec* cal, int year, int month, int day, char* out, int size);

// Items of the window.
enum : int {
  CAL_ITEM_HEADER = 1,
  CAL_ITEM_YEAR = 2,
  CAL_ITEM_MONTH = 3,
  CAL_ITEM_FIRST_DAY = 4,  // 4 + 7 * week + weekday, to 45
};
