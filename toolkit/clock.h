// The wall clock: today's local date and time for the program.
//
// On a terminal it is the system's clock, shown in the local zone (TZ is
// respected). Under the headless display it is a virtual clock that tests
// set (WXT_SetClock in toolkit/testing.h) and that advances with the
// virtual ticks: 60 ticks are one second, so EVNT_Delay and WXT_RunTicks
// move it on. Until a test sets it, the virtual clock starts at
// Monday 1 June 2026 09:00:00 local time.
#pragma once

#include <cstdint>

struct WX_DateTime {
  int year = 0;     // e.g. 2026
  int month = 0;    // 1 to 12
  int day = 0;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 60 (a leap second)
  int tick = 0;     // 0 to 59: ticks of 1/60 s within the second
  int weekday = 0;  // 0 Sunday to 6 Saturday
};

// Seconds since 1970-01-01 00:00:00 UTC, now.
int64_t WX_Time();
// The local date and time of `seconds` (as WX_Time gives them); tick is 0.
// Returns 0 (and a zeroed *out) when the system cannot represent it.
int WX_LocalTime(int64_t seconds, WX_DateTime* out);
// The local date and time now, with the tick within the second.
WX_DateTime WX_Now();
