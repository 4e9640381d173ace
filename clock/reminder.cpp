// The start-of-day reminder (dialog 3000): today's schedule entries and the
// birthdays that fall on today's month and day, in time order, read without
// side effects from the schedule's date key.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "clock/clock.h"
#include "data/read_only.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

char birthday1[6];
char mytime[15];

namespace {

constexpr int kLineLength = 68;
constexpr std::string_view kBirthday = "Birthday !!!";

bool HasBirthday(const UC1& r) {
  std::string_view desc(r.desc, strnlen(r.desc, sizeof r.desc));
  return desc.find(kBirthday) != std::string_view::npos;
}

// Places `text` (at most `width` characters, up to its NUL) at `at`.
void Put(char* line, int at, const char* text, int width) {
  size_t n = strnlen(text, static_cast<size_t>(width));
  std::memcpy(line + at, text, n);
}

int Digits2(const char* p) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// The order of the day: am before pm, then the hour with 12 counting as
// 0, then the minute; an unreadable time goes last in its half.
int TimeOrder(const UC1& r) {
  int half = std::strncmp(r.ampm, "pm", 2) == 0 ? 1 : 0;
  int h = Digits2(r.time1), m = Digits2(r.time1 + 2);
  if (h < 0 || m < 0) return half * 10000 + 9999;
  return half * 10000 + (h % 12) * 100 + m;
}

struct Entry {
  int order;
  std::string line;
};

}  // namespace

void CLOCK_Today() {
  WX_DateTime n = WX_Now();
  unsigned h12 = n.hour % 12 == 0 ? 12u : unsigned(n.hour % 12);
  // Built whole in a roomy buffer, then copied at the texts' own widths.
  char text[48];
  std::snprintf(text, sizeof text, "%02u-%02u-%02u%s%02u%02u", unsigned(n.month) % 100u,
                unsigned(n.day) % 100u, unsigned(n.year) % 100u, n.hour < 12 ? "am" : "pm", h12,
                unsigned(n.minute) % 100u);
  std::memcpy(mytime, text, sizeof mytime - 1);
  mytime[sizeof mytime - 1] = '\0';
  std::memcpy(birthday1, text, 5);
  birthday1[5] = '\0';
  std::memset(globaldate, 0, sizeof globaldate);
  std::memcpy(globaldate, text, 8);
}

void CLOCK_ReminderLine(const UC1& e, char* out, int size) {
  if (!out || size <= kLineLength) {
    if (out && size > 0) out[0] = '\0';
    return;
  }
  char* line = out;
  std::memset(line, ' ', kLineLength);
  line[kLineLength] = '\0';
  Put(line, 0, e.date1, 8);
  line[8] = '|';
  Put(line, 9, e.ampm, 2);
  // The hour as a 12-hour clock shows it: 00 is 12.
  char time[5] = {};
  Put(time, 0, e.time1, 4);
  if (time[0] == '0' && time[1] == '0') {
    time[0] = '1';
    time[1] = '2';
  }
  Put(line, 11, time, 4);
  line[15] = '|';
  Put(line, 16, e.mode, 20);
  line[37] = '|';
  Put(line, 38, e.name, 30);
}

int start_of_day() {
  int cursor = WX_GetCursor();
  WX_SetCursor(CURSOR_BUSY);
  CLOCK_Today();
  char today[9];
  std::memcpy(today, mytime, 8);
  today[8] = '\0';

  std::vector<Entry> entries;
  UC1 r;
  RO_Cursor c;
  for (int st = RO_First(DB_DATE1_IDX, birthday1, 5, &r, sizeof r, &c); st == 0;
       st = RO_Next(&c, &r, sizeof r)) {
    if (!HasBirthday(r) && std::strncmp(r.date1, today, 8) != 0) continue;
    char line[kLineLength + 1];
    CLOCK_ReminderLine(r, line, sizeof line);
    entries.push_back({TimeOrder(r), line});
  }
  if (entries.empty()) {
    ALRT_Alert("No Schedule for the Day !!!");
    WX_SetCursor(cursor);
    return 0;
  }
  WindowPtr dp = DLOG_New(REMINDER_DIALOG);
  if (!dp) {
    ALRT_Alert("Error 3000 ... Cannot find co.rsc file or file is corrupted");
    WX_SetCursor(cursor);
    return 0;
  }
  // Time order; within one time the date key's order, which the reads gave.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.order < b.order; });
  SLCT_Update(dp, REMINDER_LIST, 0);
  for (const Entry& e : entries) SLCT_Append(dp, REMINDER_LIST, e.line.c_str());
  SLCT_SetSelected(dp, REMINDER_LIST, 1);
  SLCT_Update(dp, REMINDER_LIST, 1);
  char count[16];
  int n = std::snprintf(count, sizeof count, "%d", static_cast<int>(entries.size()));
  DLG_SetItem(dp, REMINDER_COUNT, IA_TEXT, n, count);
  WX_SetCursor(cursor);
  for (;;) {
    int item = DLG_SimpleModal(dp);
    if (item == 0 || item == REMINDER_TAKE || item == REMINDER_CANCEL) break;
    if (item == REMINDER_LIST && DLG_GetIItem(dp, REMINDER_LIST, IA_DOUBLE_CLICKED)) break;
  }
  DLG_Dispose(dp);
  return 0;
}
