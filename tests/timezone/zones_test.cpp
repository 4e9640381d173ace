// The zone table and the time computation at fixed instants and local
// zones: summer and winter, the states that keep standard time, half-hour
// zones, across midnight, the same state on both sides, and the whole-hour
// table where the database lacks a zone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "timezone/timezone.h"

namespace {

// Seconds since the epoch of a UTC date and time.
int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<int64_t>(timegm(&tm));
}

class LocalZone : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
  }
  void TearDown() override {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    tzset();
  }
  static void Use(const char* zone) {
    ::setenv("TZ", zone, 1);
    tzset();
  }
  bool had_ = false;
  std::string old_;
};

std::string Shown(const TZ_Clock& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  return text;
}

TEST(ZoneTable, FiftyEightUniqueNamesInTheirOrderEachInTheDatabase) {
  std::set<std::string> names;
  for (const map& m : usa) names.insert(m.state);
  EXPECT_EQ(names.size(), size_t(TZ_STATES));
  EXPECT_STREQ(usa[0].state, "British Columbia");
  EXPECT_STREQ(usa[51].state, "Newfoundland");
  EXPECT_EQ(usa[51].zone, -1);
  EXPECT_STREQ(usa[57].state, "Maine");
  // Every row names a zone the system's database has: none falls back
  // to the whole-hour table unnoticed.
  for (int row = 0; row < TZ_STATES; ++row) {
    int offset = 0;
    EXPECT_TRUE(TZ_DatabaseOffset(row, Utc(2026, 7, 1, 12, 0, 0), &offset)) << usa[row].state;
    // Summer offsets lie between Hawaii's and Newfoundland's.
    EXPECT_GE(offset, -10 * 3600) << usa[row].state;
    EXPECT_LE(offset, -2 * 3600 - 1800) << usa[row].state;
  }
}

TEST(ZoneTable, NamesMatchWithoutRegardToCaseOrSurroundingBlanks) {
  const struct {
    const char* typed;
    const char* found;  // nullptr: none
  } cases[] = {
      {"New York", "New York"},     {"new york", "New York"}, {"  NEW YORK ", "New York"},
      {"\tTexas", "Texas"},         {"Maine", "Maine"},       {"New  York", nullptr},
      {"Newyork", nullptr},         {"", nullptr},            {"   ", nullptr},
      {"Yukon", nullptr},
  };
  for (const auto& c : cases) {
    int row = TZ_Find(c.typed);
    if (c.found == nullptr) {
      EXPECT_EQ(row, -1) << "'" << c.typed << "'";
    } else {
      ASSERT_GE(row, 0) << "'" << c.typed << "'";
      EXPECT_STREQ(usa[row].state, c.found);
    }
  }
  EXPECT_EQ(TZ_Find(nullptr), -1);
}

TEST_F(LocalZone, TheRealTimeThereFromTheDatabase) {
  const struct {
    const char* computer;  // the machine's own zone, which changes nothing
    const char* home;
    const char* target;
    int64_t when;
    const char* expected;
  } cases[] = {
      // Summer: New York on EDT, California on PDT; Arizona keeps MST.
      {"America/New_York", "New York", "California", Utc(2026, 7, 15, 19, 30, 10), "12:30:10"},
      {"America/New_York", "New York", "Arizona", Utc(2026, 7, 15, 19, 30, 10), "12:30:10"},
      {"America/New_York", "New York", "Colorado", Utc(2026, 7, 15, 19, 30, 10), "01:30:10"},
      {"America/New_York", "New York", "Hawaii", Utc(2026, 7, 15, 19, 30, 10), "09:30:10"},
      {"America/New_York", "New York", "Saskatchewan", Utc(2026, 7, 15, 19, 30, 10), "01:30:10"},
      // Winter: Arizona is now an hour from Pacific, Hawaii five from Eastern.
      {"America/New_York", "New York", "California", Utc(2026, 1, 15, 20, 30, 10), "12:30:10"},
      {"America/New_York", "New York", "Arizona", Utc(2026, 1, 15, 20, 30, 10), "01:30:10"},
      {"America/New_York", "New York", "Hawaii", Utc(2026, 1, 15, 20, 30, 10), "10:30:10"},
      {"America/New_York", "New York", "Saskatchewan", Utc(2026, 1, 15, 20, 30, 10), "02:30:10"},
      // Newfoundland is half an hour off the Atlantic zone.
      {"America/New_York", "New York", "Newfoundland", Utc(2026, 7, 15, 19, 30, 10), "05:00:10"},
      {"America/New_York", "New York", "New Brunswick", Utc(2026, 7, 15, 19, 30, 10), "04:30:10"},
      {"Pacific/Honolulu", "Hawaii", "Newfoundland", Utc(2026, 1, 16, 9, 0, 0), "05:30:00"},
      // Across midnight, both ways.
      {"America/New_York", "New York", "Newfoundland", Utc(2026, 1, 16, 4, 30, 0), "01:00:00"},
      {"America/New_York", "New York", "Hawaii", Utc(2026, 1, 16, 5, 30, 0), "07:30:00"},
      {"America/Los_Angeles", "california", " Maine ", Utc(2026, 1, 16, 7, 59, 59), "02:59:59"},
      // The same state on both sides: the clock on the 12-hour dial.
      {"America/New_York", "New York", "New York", Utc(2026, 1, 16, 5, 15, 0), "12:15:00"},
      {"America/New_York", "New York", "New York", Utc(2026, 1, 16, 17, 15, 0), "12:15:00"},
      {"America/Phoenix", "Arizona", "Arizona", Utc(2026, 7, 15, 20, 5, 6), "01:05:06"},
      // A machine in another zone than home: still the real time there.
      {"UTC", "New York", "California", Utc(2026, 7, 15, 19, 30, 10), "12:30:10"},
      {"Asia/Tokyo", "Texas", "Newfoundland", Utc(2026, 1, 16, 9, 0, 0), "05:30:00"},
      {"America/Los_Angeles", "New York", "New York", Utc(2026, 1, 16, 17, 15, 0), "12:15:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.home) + " -> " + c.target + " in " + c.computer);
    Use(c.computer);
    TZ_Clock t = TZ_TimeThere(TZ_Find(c.home), TZ_Find(c.target), c.when);
    EXPECT_TRUE(t.from_database);
    EXPECT_EQ(Shown(t), c.expected);
  }
}

// A database without the target's zone: the whole-hour table decides.
bool NoAlaska(int row, int64_t when, int* seconds) {
  if (std::string(usa[row].state) == "Alaska" || std::string(usa[row].state) == "Hawaii")
    return false;
  return TZ_DatabaseOffset(row, when, seconds);
}
bool NoDatabase(int, int64_t, int*) { return false; }

TEST_F(LocalZone, TheWholeHourTableWhereTheDatabaseLacksAZone) {
  Use("UTC");
  const struct {
    TZ_OffsetLookup lookup;
    const char* home;
    const char* target;
    int64_t when;  // UTC, which is local here
    const char* expected;
    bool from_database;
  } cases[] = {
      // No database: the clock is taken to show home's time.
      {NoDatabase, "New York", "California", Utc(2026, 7, 15, 15, 30, 10), "12:30:10", false},
      {NoDatabase, "New York", "California", Utc(2026, 7, 15, 1, 0, 0), "10:00:00", false},
      {NoDatabase, "New York", "Hawaii", Utc(2026, 7, 15, 0, 30, 0), "07:30:00", false},
      {NoDatabase, "Hawaii", "Newfoundland", Utc(2026, 7, 15, 23, 0, 0), "05:00:00", false},
      {NoDatabase, "Texas", "Texas", Utc(2026, 7, 15, 0, 15, 0), "12:15:00", false},
      // Target's zone missing: the table counts from home's real time
      // (04:00 EDT in Ontario); home's missing changes nothing.
      {NoAlaska, "Ontario", "Hawaii", Utc(2026, 7, 15, 8, 0, 0), "11:00:00", false},
      {NoAlaska, "Alaska", "Ontario", Utc(2026, 7, 15, 8, 0, 0), "04:00:00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.home) + " -> " + c.target);
    TZ_Clock t = TZ_TimeThere(TZ_Find(c.home), TZ_Find(c.target), c.when, c.lookup);
    EXPECT_EQ(t.from_database, c.from_database);
    EXPECT_EQ(Shown(t), c.expected);
  }
}

// The machine's zone from TZ (a name, ":name" or a path into zoneinfo) or,
// without TZ, from the link /etc/localtime; the state it gives home.
TEST_F(LocalZone, TheMachinesZoneGivesTheStartingHomeState) {
  const struct {
    const char* tz;
    const char* home;
  } cases[] = {
      {"America/Chicago", "Illinois"},     {":America/Phoenix", "Arizona"},
      {"/usr/share/zoneinfo/America/St_Johns", "Newfoundland"},
      {"America/Los_Angeles", "California"}, {"America/New_York", "New York"},
      {"America/Boise", "Idaho"},          {"America/Toronto", "Ontario"},
      {"UTC", "New York"},                 {"Europe/Paris", "New York"},
      {"US/Pacific", "California"},        {"Not/A_Zone", "New York"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    Use(c.tz);
    EXPECT_STREQ(TZ_StartHome(), c.home);
  }

  ::unsetenv("TZ");
  const std::string link = testing::TempDir() + "/localtime-" + std::to_string(::getpid());
  std::remove(link.c_str());
  ASSERT_EQ(::symlink("/usr/share/zoneinfo/America/Denver", link.c_str()), 0);
  EXPECT_EQ(TZ_MachineZone(link.c_str()), "America/Denver");
  EXPECT_STREQ(usa[TZ_RowOfZone(TZ_MachineZone(link.c_str()))].state, "Colorado");
  std::remove(link.c_str());
}

}  // namespace
