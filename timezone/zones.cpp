// The zone table and the time computation.
//
// The zone database is read through Howard Hinnant's date/tz library as
// Debian builds it (libdate-tz, USE_OS_TZDB): it reads the compiled zone
// files of tzdata in /usr/share/zoneinfo, so the answers follow the
// system's tzdata updates, and every computation names its zone
// explicitly instead of changing the process's TZ.
#include <cctype>
#include <chrono>
#include <string>

#include <date/tz.h>

#include "timezone/timezone.h"
#include "toolkit/clock.h"

// Turns a state name into a row number and a pair of rows into a clock reading. The two tables run
// in parallel, so a row added, moved or removed in one must be changed the same way in the other.
// TZ_Find gives the row; TZ_TimeThere then shifts the local clock by the difference of two
// offsets, which it asks of TZ_DatabaseOffset unless the caller passes another lookup. The `zone`
// hours serve only when that lookup fails for either place.
const map usa[TZ_STATES] = {
    {"British Columbia", 3}, {"Washington", 3},     {"Oregon", 3},         {"California", 3},
    {"Nevada", 3},           {"Alberta", 2},        {"Saskatchewan", 2},   {"Montana", 2},
    {"Idaho", 2},            {"Wyoming", 2},        {"Utah", 2},           {"Colorado", 2},
    {"Arizona", 2},          {"New Mexico", 2},     {"Manitoba", 1},       {"North Dakota", 1},
    {"South Dakota", 1},     {"Nebraska", 1},       {"Kansas", 1},         {"Oklahoma", 1},
    {"Texas", 1},            {"Minnesota", 1},      {"Iowa", 1},           {"Missouri", 1},
    {"Arkansas", 1},         {"Louisiana", 1},      {"Wisconsin", 1},      {"Illinois", 1},
    {"Tennessee", 1},        {"Mississippi", 1},    {"Alabama", 1},        {"Ontario", 0},
    {"Quebec", 0},           {"Michigan", 0},       {"Indiana", 0},        {"Kentucky", 0},
    {"Georgia", 0},          {"Florida", 0},        {"South Carolina", 0}, {"North Carolina", 0},
    {"Virginia", 0},         {"Delaware", 0},       {"Pennsylvania", 0},   {"West Virginia", 0},
    {"New York", 0},         {"Connecticut", 0},    {"New Jersey", 0},     {"Rhode Island", 0},
    {"Massachusetts", 0},    {"New Hampshire", 0},  {"Vermont", 0},        {"Newfoundland", -1},
    {"New Brunswick", -1},   {"Hawaii", 5},         {"Ohio", 0},           {"Alaska", 4},
    {"Maryland", 0},         {"Maine", 0},
};

// A list that is too short still compiles and leaves null pointers in its last rows, so count the
// entries after an edit. Regina and Phoenix have zones of their own because they stay on standard
// time in summer, which a fixed hour count cannot express.
const char* const usa_tzname[TZ_STATES] = {
    "America/Vancouver",   "America/Los_Angeles", "America/Los_Angeles", "America/Los_Angeles",
    "America/Los_Angeles", "America/Edmonton",    "America/Regina",      "America/Denver",
    "America/Boise",       "America/Denver",      "America/Denver",      "America/Denver",
    "America/Phoenix",     "America/Denver",      "America/Winnipeg",    "America/Chicago",
    "America/Chicago",     "America/Chicago",     "America/Chicago",     "America/Chicago",
    "America/Chicago",     "America/Chicago",     "America/Chicago",     "America/Chicago",
    "America/Chicago",     "America/Chicago",     "America/Chicago",     "America/Chicago",
    "America/Chicago",     "America/Chicago",     "America/Chicago",     "America/Toronto",
    "America/Toronto",     "America/Detroit",     "America/Indiana/Indianapolis",
    "America/Kentucky/Louisville",
    "America/New_York",    "America/New_York",    "America/New_York",    "America/New_York",
    "America/New_York",    "America/New_York",    "America/New_York",    "America/New_York",
    "America/New_York",    "America/New_York",    "America/New_York",    "America/New_York",
    "America/New_York",    "America/New_York",    "America/New_York",    "America/St_Johns",
    "America/Moncton",     "Pacific/Honolulu",    "America/New_York",    "America/Anchorage",
    "America/New_York",    "America/New_York",
};

namespace {

// Null, empty and all-blank texts all come out as the empty string. Blanks inside the name are
// kept, so two blanks between "New" and "York" do not match.
std::string Folded(const char* text) {
  std::string s = text ? text : "";
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  // For " Ohio " b is 1 and the last non-blank is at 4, so 4 characters are kept.
  s = s.substr(b, s.find_last_not_of(" \t") - b + 1);
  // The cast matters: std::tolower is undefined for the negative values a plain char may hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

constexpr int kDay = 24 * 60 * 60;

}  // namespace

int TZ_Find(const char* name) {
  std::string want = Folded(name);
  if (want.empty()) return -1;
  for (int i = 0; i < TZ_STATES; ++i)
    if (Folded(usa[i].state) == want) return i;
  return -1;
}

// `*seconds` is written only on success; a row out of range is refused before it can index the
// table.
bool TZ_DatabaseOffset(int row, int64_t when, int* seconds) {
  if (row < 0 || row >= TZ_STATES) return false;
  try {
    const date::time_zone* zone = date::locate_zone(usa_tzname[row]);
    // The offset is looked up for this instant, so summer time is already in it: New York gives
    // -14400 in July and -18000 in January.
    date::sys_seconds at{std::chrono::seconds{when}};
    *seconds = static_cast<int>(zone->get_info(at).offset.count());
    return true;
  } catch (...) {
    // No database, or no such zone in it.
    return false;
  }
}

TZ_Clock TZ_TimeThere(int home, int target, int64_t when, TZ_OffsetLookup lookup) {
  TZ_Clock out;
  WX_DateTime local;
  WX_LocalTime(when, &local);
  int home_offset = 0, target_offset = 0;
  int shift;
  // Both offsets must come from the same source, so one failure discards the other's result too.
  if (lookup(home, when, &home_offset) && lookup(target, when, &target_offset)) {
    shift = target_offset - home_offset;
    out.from_database = true;
  } else {
    // `zone` counts hours behind, hence home minus target: New York to California is (0 - 3) *
    // 3600 = -10800. Both rows index the table unchecked, so a -1 from TZ_Find must be stopped by
    // the caller.
    shift = (usa[home].zone - usa[target].zone) * 3600;
  }
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again. At 01:00 with a shift of -10800 the sum is -7200, which becomes 79200, or 22:00
  // the day before.
  int there = ((local.hour * 3600 + local.minute * 60 + local.second + shift) % kDay + kDay) % kDay;
  int hour = there / 3600;
  // Hours 0 and 12 both show as 12; 22 shows as 10.
  out.hour = hour % 12 == 0 ? 12 : hour % 12;
  out.minute = there / 60 % 60;
  out.second = there % 60;
  return out;
}
