// The wall clock (toolkit/clock.h): the system clock on a terminal, a
// virtual clock driven by the virtual ticks under the headless display.
#include "toolkit/clock.h"

#include <ctime>

#include "toolkit/internal.h"
#include "toolkit/testing.h"

namespace {

// The virtual clock: `seconds` (epoch) at toolkit tick `at`.
struct Virtual {
  bool set = false;
  int64_t seconds = 0;
  int32_t at = 0;
};
Virtual g_virtual;

bool UsesVirtual() {
  wx::State& s = wx::S();
  return s.display ? s.display->Headless() : s.want_headless;
}

int64_t DefaultVirtual() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 1;
  t.tm_hour = 9;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

// Epoch seconds and ticks within the second, now.
void Now(int64_t* seconds, int* tick) {
  if (UsesVirtual()) {
    if (!g_virtual.set) {
      g_virtual.set = true;
      g_virtual.seconds = DefaultVirtual();
      g_virtual.at = wx::Ticks();
    }
    // Ticks are counted in 64 bits so a long run never wraps the difference.
    int64_t elapsed = static_cast<int64_t>(wx::Ticks()) - g_virtual.at;
    if (elapsed < 0) elapsed = 0;
    *seconds = g_virtual.seconds + elapsed / 60;
    *tick = static_cast<int>(elapsed % 60);
    return;
  }
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  *seconds = static_cast<int64_t>(ts.tv_sec);
  *tick = static_cast<int>(ts.tv_nsec / (1000000000L / 60));
  if (*tick > 59) *tick = 59;
}

}  // namespace

namespace wx {
void ResetWallClock() { g_virtual = Virtual{}; }
}  // namespace wx

int64_t WX_Time() {
  int64_t s;
  int tick;
  Now(&s, &tick);
  return s;
}

int WX_LocalTime(int64_t seconds, WX_DateTime* out) {
  if (!out) return 0;
  *out = WX_DateTime{};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  tzset();
  if (!localtime_r(&t, &tm)) return 0;
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->weekday = tm.tm_wday;
  return 1;
}

WX_DateTime WX_Now() {
  int64_t s;
  int tick;
  Now(&s, &tick);
  WX_DateTime d;
  if (WX_LocalTime(s, &d)) d.tick = tick;
  return d;
}

namespace wx {
void SetVirtualClock(int64_t seconds) {
  g_virtual.set = true;
  g_virtual.seconds = seconds;
  g_virtual.at = wx::Ticks();
}
}  // namespace wx

