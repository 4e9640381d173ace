// The calendar's arithmetic and its marks: the month grid on the real
// (Gregorian) calendar, the exact-date marks read from the schedule's date
// key, and the birthday index by month and day that the change notices keep.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "calendar/calendar.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/watch.h"
#include "toolkit/window.h"

namespace {

constexpr std::string_view kBirthday = "Birthday !!!";

bool HasBirthday(const UC1& r) {
  std::string_view desc(r.desc, strnlen(r.desc, sizeof r.desc));
  return desc.find(kBirthday) != std::string_view::npos;
}

// Month and day of a "mm-dd-yy" date text; false when its first five
// characters are not of that form.
bool MonthDay(const char* date, int* m, int* d) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(date[0]) || !digit(date[1]) || date[2] != '-' || !digit(date[3]) || !digit(date[4]))
    return false;
  *m = (date[0] - '0') * 10 + (date[1] - '0');
  *d = (date[3] - '0') * 10 + (date[4] - '0');
  return true;
}

void Count(CalendarRec* cal, const UC1& r, int delta) {
  int m, d;
  if (HasBirthday(r) && MonthDay(r.date1, &m, &d)) cal->birthdays[m][d] += delta;
}

// One walk over the schedule's date key (through its leaves, faster than
// a pass over the data file).
void BuildIndex(CalendarRec* cal) {
  std::memset(cal->birthdays, 0, sizeof cal->birthdays);
  UC1 r;
  RO_Cursor c;
  int st = RO_First(DB_DATE1_IDX, "", 0, &r, sizeof r, &c);
  for (; st == 0; st = RO_Next(&c, &r, sizeof r)) Count(cal, r, 1);
  // Not open yet: try again at the next month. A damaged file keeps what
  // was counted before the damage; its other days stay unmarked.
  if (st != DT_WRONG_KIND) cal->indexed = true;
}

void OnChange(void* data, int file, const void* before, const void* after) {
  if (file != DB_SCHEDULE) return;
  auto* cal = static_cast<CalendarRec*>(data);
  if (cal->indexed) {
    if (before) Count(cal, *static_cast<const UC1*>(before), -1);
    if (after) Count(cal, *static_cast<const UC1*>(after), 1);
  }
  if (WND_Exists(cal->dp)) CAL_NewMonth(cal);
}

}  // namespace

void CAL_FillMonth(int year, int month, int ma[42]) {
  using namespace std::chrono;
  for (int i = 0; i < 42; ++i) ma[i] = 0;
  if (year < CAL_FIRST_YEAR || year > CAL_LAST_YEAR || month < 1 || month > 12) return;
  year_month_day first{std::chrono::year{year}, std::chrono::month{unsigned(month)}, day{1}};
  int lead = static_cast<int>(weekday{sys_days{first}}.c_encoding());  // 0 Sunday
  year_month_day_last last{std::chrono::year{year}, month_day_last{std::chrono::month{unsigned(month)}}};
  int length = static_cast<int>(unsigned(last.day()));
  for (int d = 1; d <= length; ++d) ma[lead + d - 1] = d;
}

int CAL_DayMarked(CalendarRec* cal, int year, int month, int day) {
  if (!cal || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  if (!cal->watch) cal->watch = DT_Watch(OnChange, cal);
  char key[16];
  std::snprintf(key, sizeof key, "%02d-%02d-%02d", month, day, ((year % 100) + 100) % 100);
  if (RO_Exists(DB_DATE1_IDX, key, 8)) return 1;
  if (!cal->indexed) BuildIndex(cal);
  return cal->indexed && cal->birthdays[month][day] > 0 ? 1 : 0;
}

void CAL_CellText(CalendarRec* cal, int year, int month, int day, char* out, int size) {
  if (!out || size <= 0) return;
  if (day <= 0) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, static_cast<size_t>(size), CAL_DayMarked(cal, year, month, day) ? "*%d" : "%d",
                day);
}
