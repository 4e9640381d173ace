// The calendar's arithmetic and its marks: the month grid on the real
// (Gregorian) calendar, the exact-date marks read from the schedule's date
// key, and which months and days hold a birthday, looked up day by day as
// they are shown and kept by the change notices.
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

enum : uint8_t { kDayUnknown = 0, kDayWithout = 1, kDayWith = 2 };

// Whether some entry of that month and day is a birthday: the day's set of
// the date key, read until the first one.
void LookUpDay(CalendarRec* cal, int month, int day) {
  char key[8];
  std::snprintf(key, sizeof key, "%02d-%02d", month, day);
  UC1 r;
  RO_Cursor c;
  int st = RO_First(DB_DATE1_IDX, key, 5, &r, sizeof r, &c);
  for (; st == 0; st = RO_Next(&c, &r, sizeof r)) {
    if (HasBirthday(r)) {
      cal->birthday_days[month][day] = kDayWith;
      return;
    }
  }
  // Not open yet: looked up again next time. A damaged file keeps the day
  // unmarked rather than reading it again at every month shown.
  if (st != DT_WRONG_KIND) cal->birthday_days[month][day] = kDayWithout;
}

void OnChange(void* data, int file, const void* before, const void* after) {
  if (file != DB_SCHEDULE) return;
  auto* cal = static_cast<CalendarRec*>(data);
  int m, d;
  const auto* gone = static_cast<const UC1*>(before);
  const auto* now = static_cast<const UC1*>(after);
  if (gone && HasBirthday(*gone) && MonthDay(gone->date1, &m, &d) && m <= 12 && d <= 31)
    cal->birthday_days[m][d] = kDayUnknown;
  if (now && HasBirthday(*now) && MonthDay(now->date1, &m, &d) && m <= 12 && d <= 31)
    cal->birthday_days[m][d] = kDayWith;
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
  if (cal->birthday_days[month][day] == kDayUnknown) LookUpDay(cal, month, day);
  return cal->birthday_days[month][day] == kDayWith ? 1 : 0;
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
