// File search along a path list, rectangles and regions, calendar dates.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "toolkit/date.h"
#include "toolkit/util.h"

// ---- Files ----------------------------------------------------------------------

namespace {

// An empty name is relative; testing name[0] first keeps name[1] from being read past its NUL.
bool Absolute(const char* name) {
  return name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
}

// Stores all or nothing: 119 characters fit with their NUL, and a longer string leaves the buffer
// as it was.
bool Store(char* result, const std::string& s) {
  if (s.size() + 1 > size_t(UT_PATH_MAX)) return false;
  std::memcpy(result, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

// The result is emptied first, so an early failure leaves an empty string. Later failures can
// return 0 with the name still in it.
int UT_PathFileLook(const char* paths, const char* name, char* result, int) {
  if (!result) return 0;
  result[0] = 0;
  if (!name || !*name) return 0;
  if (Absolute(name)) {
    if (!Store(result, name)) return 0;
    return access(result, F_OK) == 0;
  }
  if (paths) {
    std::string all(paths);
    size_t start = 0;
    // A start equal to the length is allowed: "a;" ends with an empty directory, which is skipped
    // like any other empty entry.
    while (start <= all.size()) {
      size_t semi = all.find(';', start);
      std::string dir = all.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (!dir.empty()) {
        std::string cand = dir;
        if (cand.back() != '/' && cand.back() != '\\') cand += '/';
        cand += name;
        if (cand.size() + 1 <= size_t(UT_PATH_MAX) && access(cand.c_str(), R_OK | W_OK) == 0) {
          Store(result, cand);
          return 1;
        }
      }
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  // The last resort is the bare name, relative to the current directory. Here existence is enough,
  // while the listed directories need read and write access.
  if (!Store(result, name)) return 0;
  return access(result, F_OK) == 0;
}

// ---- Rectangles and regions -----------------------------------------------------

namespace {
// Holes of complex regions, by handle.
std::map<int32_t, std::vector<WX_Rect>>& Holes() {
  // The map is never deleted, so regions can still be tested while static objects are being
  // destroyed.
  static auto* h = new std::map<int32_t, std::vector<WX_Rect>>();
  return *h;
}
// Handles start at 1 because 0 in a region means that it has no holes.
int32_t g_next_hole = 1;
bool In(const WX_Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
}  // namespace

void WX_SetRect(WX_Rect* r, int left, int top, int right, int bottom) {
  if (!r) return;
  r->left = static_cast<int16_t>(left);
  r->top = static_cast<int16_t>(top);
  r->right = static_cast<int16_t>(right);
  r->bottom = static_cast<int16_t>(bottom);
}

void RGN_Rect(WX_Region* g, const WX_Rect* r) {
  if (!g || !r) return;
  g->bounds = *r;
  g->holes = 0;
}

// A cut from (0,0) to (80,16) in bounds of 80 x 160 moves the top to 16. A cut over the whole
// region makes it empty through the first strip case. A strip through the middle touches no outer
// side, so it becomes a hole.
void RGN_DiffRect(WX_Region* g, const WX_Rect* r) {
  if (!g || !r) return;
  WX_Rect& b = g->bounds;
  // Edges are exclusive, so a rectangle that only touches the bounds cuts nothing.
  if (r->right <= b.left || r->left >= b.right || r->bottom <= b.top || r->top >= b.bottom) return;
  bool spans_w = r->left <= b.left && r->right >= b.right;
  bool spans_h = r->top <= b.top && r->bottom >= b.bottom;
  if (spans_w && r->top <= b.top) { b.top = std::min(r->bottom, b.bottom); return; }
  if (spans_w && r->bottom >= b.bottom) { b.bottom = std::max(r->top, b.top); return; }
  if (spans_h && r->left <= b.left) { b.left = std::min(r->right, b.right); return; }
  if (spans_h && r->right >= b.right) { b.right = std::max(r->left, b.left); return; }
  if (!g->holes) g->holes = g_next_hole++;
  Holes()[g->holes].push_back(*r);
}

int RGN_PtIn(const WX_Region* g, int x, int y) {
  if (!g || !In(g->bounds, x, y)) return 0;
  if (g->holes) {
    auto it = Holes().find(g->holes);
    if (it != Holes().end())
      for (auto& h : it->second)
        if (In(h, x, y)) return 0;
  }
  return 1;
}

// ---- Dates ------------------------------------------------------------------------

const int DATE_DayTable[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                  {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
const char* const DATE_MonthNames[13] = {"",       "January",  "February", "March",  "April",
                                         "May",    "June",     "July",     "August", "September",
                                         "October", "November", "December"};

// The short rule holds for 1901 to 2099, since 2000 is a leap year. It also gives 1900 a 29
// February, and the serial numbers count that day.
int DATE_IsLeapYear(int year) { return year % 4 == 0 ? 1 : 0; }

static int DayOfYear(int year, int month, int day) {
  int leap = DATE_IsLeapYear(year);
  int d = day;
  for (int m = 1; m < month; ++m) d += DATE_DayTable[leap][m];
  return d;
}

// Serial 1 is 1 January 1900 and 0 means an invalid date. The division counts the leap years from
// 1904 that are already over, and the final 1 is the extra day of 1900: 1 January 1901 is 365 + 1
// + 0 + 1 = 367. Dates in 1900 return early because that day is already in their day of the year.
int32_t DATE_Encode(int year, int month, int day) {
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > DATE_DayTable[DATE_IsLeapYear(year)][month])
    return 0;
  int doy = DayOfYear(year, month, day);
  if (year == 1900) return doy;
  return (year - 1900) * 365 + doy + (year - 1901) / 4 + 1;
}

// Serial 367, a Tuesday, gives 366 % 7 = 2, so Sunday is 0 from March 1900 on.
int DATE_WeekDay(int32_t serial) {
  if (serial < 1) return -1;
  return static_cast<int>((serial - 1) % 7);
}

// Any of the output pointers may be null. An invalid serial stores zeros and returns 0.
int DATE_Decode(int32_t serial, int* year, int* month, int* day) {
  int y = 0, m = 0, d = 0;
  bool ok = false;
  // Dividing by the longest year length can only guess too early, so the loop just moves forward.
  // It must stop at 2099, because DATE_Encode returns 0 for 2100 and that would pass the
  // comparison.
  if (serial >= 1 && serial <= DATE_Encode(2099, 12, 31)) {
    // The year whose first day is at or before the serial.
    y = 1900 + static_cast<int>((serial - 1) / 366);
    while (y < 2099 && DATE_Encode(y + 1, 1, 1) <= serial) ++y;
    int rest = serial - DATE_Encode(y, 1, 1) + 1;
    int leap = DATE_IsLeapYear(y);
    m = 1;
    while (m < 12 && rest > DATE_DayTable[leap][m]) rest -= DATE_DayTable[leap][m++];
    d = rest;
    ok = true;
  }
  if (year) *year = y;
  if (month) *month = m;
  if (day) *day = d;
  return ok ? 1 : 0;
}

// Counts in whole months, so n may be negative and cross years. 31 January 2023 plus 1 becomes 28
// February, the day being cut to the month's length. Results outside 1900 to 2099 give 0.
int32_t DATE_AddMonths(int32_t serial, int n) {
  int y, m, d;
  if (!DATE_Decode(serial, &y, &m, &d)) return 0;
  int64_t total = int64_t(y) * 12 + (m - 1) + n;
  if (total < 1900 * 12 || total > 2099 * 12 + 11) return 0;
  y = static_cast<int>(total / 12);
  m = static_cast<int>(total % 12) + 1;
  d = std::min(d, DATE_DayTable[DATE_IsLeapYear(y)][m]);
  return DATE_Encode(y, m, d);
}
