// The clock window and the start-of-day reminder.
//
// The clock is a small permanent window that shows the local date and time
// on a 12-hour clock ("Tue Dec 05 02:51 pm 1993") and refreshes itself from
// background events while the user works elsewhere: every minute, on the
// wall-clock minute, or every second once item 1 of its menu "CLOCK_Menu"
// is checked. It cannot be closed.
//
// The reminder runs after every about box: it lists today's schedule
// entries and the birthdays on today's month and day (dialog 3000), or
// says "No Schedule for the Day !!!". It reads the schedule without side
// effects (data/read_only.h) and sets `globaldate`, which the clock also
// moves on at midnight.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

struct UC1;

extern WindowPtr clockDP;  // the clock window; none until created
extern int32_t nextTime;   // tick at or after which the display is next refreshed
extern int countSecs;      // 1: refresh every second; 0: every minute

// Opens the clock window (binding "CLOCK_Select" first), or brings it to
// the front when it exists. Returns the window.
WindowPtr CLOCK_New();
// The clock's event procedure: refreshes on background events, ignores the rest.
int CLOCK_Event(WindowPtr window, EVNT_Record* event);
// The clock menu's procedure ("CLOCK_Select"): item 1 switches countSecs
// and its check mark. Returns the item.
int CLOCK_Menu(WindowPtr window, int menu, int item);
// The close procedure: 0, the clock stays.
int CLOCK_Close(WindowPtr window);

// The 24-character display text of a local date and time into out (at
// least 25 bytes): "Www Mmm dd hh:mm am yyyy", hour 0 shown as 12 am.
void CLOCK_Text(int year, int month, int day, int hour, int minute, int weekday, char* out,
                int size);

// The start-of-day reminder. Returns 0.
int start_of_day();

// Today's texts, built by the reminder and moved on at midnight by the clock.
extern char birthday1[6];  // "mm-dd"
extern char mytime[15];    // "mm-dd-yy" + "am"/"pm" + hh (12-hour) + mm
// Builds birthday1, mytime and globaldate (kit/record_helpers.h)
// from the wall clock.
void CLOCK_Today();

// One reminder line (68 characters and a NUL into out, at least 69 bytes)
// from a schedule record in buffer-0 form: date | ampm time | mode | name.
void CLOCK_ReminderLine(const UC1& entry, char* out, int size);

// Back to the state at start (tests).
void CLOCK_Reset();

// The reminder's dialog and its items.
enum : int {
  REMINDER_DIALOG = 3000,
  REMINDER_LIST = 2,
  REMINDER_TAKE = 3,
  REMINDER_CANCEL = 4,
  REMINDER_COUNT = 5,
};
