// The wall clock under the headless display: set by the test, advanced by
// the virtual ticks, shown in the zone TZ names.
#include <cstdlib>
#include <ctime>

#include "tests/toolkit/fixture.h"

namespace {

class WallClock : public Toolkit {};

std::string Text(const WX_DateTime& d) {
  char b[64];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d +%02d w%d", d.year, d.month, d.day,
                d.hour, d.minute, d.second, d.tick, d.weekday);
  return b;
}

TEST_F(WallClock, StartsAtAFixedDateUntilSet) {
  EXPECT_EQ(Text(WX_Now()), "2026-06-01 09:00:00 +00 w1");
}

TEST_F(WallClock, AdvancesWithTicksDelaysAndAcrossMidnightAndYearEnd) {
  ASSERT_EQ(WXT_SetClock(1999, 12, 31, 23, 59, 58), 1);
  EXPECT_EQ(Text(WX_Now()), "1999-12-31 23:59:58 +00 w5");
  WXT_RunTicks(59);
  EXPECT_EQ(Text(WX_Now()), "1999-12-31 23:59:58 +59 w5");
  WXT_RunTicks(1);
  EXPECT_EQ(Text(WX_Now()), "1999-12-31 23:59:59 +00 w5");
  EVNT_Delay(60);
  EXPECT_EQ(Text(WX_Now()), "2000-01-01 00:00:00 +00 w6");
  int64_t before = WX_Time();
  EVNT_Delay(3600 * 24);
  EXPECT_EQ(WX_Time() - before, 3600 * 24 / 60);
}

TEST_F(WallClock, LocalTimeFollowsTz) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  WXT_SetClockEpoch(754862400);  // 1993-12-02 20:00:00 UTC
  setenv("TZ", "UTC0", 1);
  EXPECT_EQ(Text(WX_Now()), "1993-12-02 20:00:00 +00 w4");
  setenv("TZ", "EST5", 1);
  EXPECT_EQ(Text(WX_Now()), "1993-12-02 15:00:00 +00 w4");
  setenv("TZ", "JST-9", 1);
  EXPECT_EQ(Text(WX_Now()), "1993-12-03 05:00:00 +00 w5");
  // A local time set under one zone reads back the same in that zone.
  ASSERT_EQ(WXT_SetClock(2000, 2, 29, 12, 5), 1);
  EXPECT_EQ(Text(WX_Now()), "2000-02-29 12:05:00 +00 w2");
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
}

TEST(WallClockBeforeInit, ASettingBeforeTheWindowSystemStartsHolds) {
  WXT_UseHeadless(80, 25);
  ASSERT_EQ(WXT_SetClock(2099, 12, 31, 0, 30), 1);
  WXT_Start(80, 25);
  EXPECT_EQ(Text(WX_Now()), "2099-12-31 00:30:00 +00 w4");
  WXT_Reset();
  EXPECT_EQ(Text(WX_Now()), "2026-06-01 09:00:00 +00 w1");
}

}  // namespace
