// Calendar dates from 1900 to 2099 as serial day numbers.
//
// The serial of a date is (year - 1900) * 365 + day of the year
// + (year - 1901) / 4 + 1 for years after 1900 and the day of the year for
// 1900, with February of 29 days in every year divisible by 4 (1900
// included); its weekday is (serial - 1) mod 7, 0 for Sunday.
#pragma once

#include <cstdint>

// Serial of the date; 0 outside 1900-2099 or for an impossible month or day.
int32_t DATE_Encode(int year, int month, int day);
// 0 Sunday to 6 Saturday; -1 for a serial below 1.
int DATE_WeekDay(int32_t serial);
// 1 when the year is divisible by 4.
int DATE_IsLeapYear(int year);
// Month lengths: DATE_DayTable[leap][month], month 1 to 12 (index 0 is 0).
extern const int DATE_DayTable[2][13];
// "January" to "December" at 1 to 12; index 0 is "".
extern const char* const DATE_MonthNames[13];
// The serial `n` months later (n may be negative), the day cut to the length
// of the month reached; 0 when that leaves 1900-2099 or serial is invalid.
int32_t DATE_AddMonths(int32_t serial, int n);
// Splits a serial into year, month, day; returns 1, or 0 (all 0) when the
// serial is outside 1900-2099.
int DATE_Decode(int32_t serial, int* year, int* month, int* day);
