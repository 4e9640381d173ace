// The zone table and the time computation.
//
// The zone database is read through Howard Hinnant's date/tz library as
// Debian builds it (libdate-tz, USE_OS_TZDB): it reads the compiled zone
// files of tzdata in /usr/share/zoneinfo, so the answers follow the
// system's tzdata updates, and every computation names its zone
// explicitly instead of changing the process's TZ.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <date/tz.h>

#include "timezone/timezone.h"
#include "toolkit/clock.h"

// The row number is the shared key: TZ_Find returns it, and usa_tzname is indexed with it, so a
// row moved or added here must move in both tables.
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

// A list shorter than TZ_STATES would still compile and end in null pointers, which the string
// comparisons in TZ_RowOfZone cannot take. Zones repeat across rows, so going from zone back to
// state needs the tie-break made there.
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

// Null and all-blank text both give "". Only spaces and tabs at the ends go; blanks inside a name
// stay, so "New  York" with two spaces matches no row.
std::string Folded(const char* text) {
  std::string s = text ? text : "";
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  s = s.substr(b, s.find_last_not_of(" \t") - b + 1);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold.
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

// On false, `*seconds` is left as it was, so callers must test the result before using it.
bool TZ_DatabaseOffset(int row, int64_t when, int* seconds) {
  if (row < 0 || row >= TZ_STATES) return false;
  try {
    // locate_zone throws for an unknown zone or an unreadable database; the catch turns that into
    // false, which sends TZ_TimeThere to its whole-hour table.
    const date::time_zone* zone = date::locate_zone(usa_tzname[row]);
    // The offset depends on the instant, not just the zone: New York gives -18000 in winter and
    // -14400 in summer.
    date::sys_seconds at{std::chrono::seconds{when}};
    *seconds = static_cast<int>(zone->get_info(at).offset.count());
    return true;
  } catch (...) {
    // No database, or no such zone in it.
    return false;
  }
}

// `home` and `target` index `usa` unchecked, so both must be valid rows; ShowTime turns away the
// -1 of TZ_Find first.
TZ_Clock TZ_TimeThere(int home, int target, int64_t when, TZ_OffsetLookup lookup) {
  TZ_Clock out;
  int target_offset = 0, home_offset = 0;
  int64_t seconds;  // since a midnight, there
  if (lookup(target, when, &target_offset)) {
    seconds = when + target_offset;  // the epoch began at a UTC midnight
    out.from_database = true;
  } else {
    // `zone` counts hours behind, hence home minus target: from New York (0) to California (3) is
    // -3 * 3600 = -10800 seconds.
    const int table = (usa[home].zone - usa[target].zone) * 3600;
    if (lookup(home, when, &home_offset)) {
      seconds = when + home_offset + table;
    } else {
      WX_DateTime local;
      WX_LocalTime(when, &local);
      seconds = local.hour * 3600 + local.minute * 60 + local.second + table;
    }
  }
  // `%` keeps the sign of a negative left side, so a day is added and the remainder taken again.
  // 01:00 in New York seen from California is 3600 - 10800 = -7200, which becomes 79200, or 22:00
  // the evening before.
  const int there = static_cast<int>((seconds % kDay + kDay) % kDay);
  int hour = there / 3600;
  // Hours 0 and 12 both show as 12; 22 shows as 10.
  out.hour = hour % 12 == 0 ? 12 : hour % 12;
  out.minute = there / 60 % 60;
  out.second = there % 60;
  return out;
}

namespace {

// A zone name from TZ or a link: no leading ':', nothing up to "zoneinfo/".
std::string ZoneName(std::string text) {
  if (!text.empty() && text[0] == ':') text.erase(0, 1);
  const std::string marker = "zoneinfo/";
  // A link text such as "../usr/share/zoneinfo/America/Chicago" becomes "America/Chicago"; text
  // without the marker passes unchanged.
  if (size_t at = text.rfind(marker); at != std::string::npos) text.erase(0, at + marker.size());
  return text;
}

// The name of the zone file that `zone` names in the database's directory,
// its links followed ("US/Pacific" is "America/Los_Angeles"); "" when there
// is none.
std::string CanonicalZone(const std::string& zone) {
  // An empty name would stand for the database directory itself, and ".." could lead out of it.
  if (zone.empty() || zone.find("..") != std::string::npos) return "";
  std::error_code error;
  std::filesystem::path file =
      std::filesystem::canonical(std::filesystem::path("/usr/share/zoneinfo") / zone, error);
  // A directory such as "America" exists too but is no zone, so only regular files count.
  if (error || !std::filesystem::is_regular_file(file, error)) return "";
  return ZoneName(file.string());
}

}  // namespace

std::string TZ_MachineZone(const char* localtime) {
  // An empty TZ counts as unset. The value is not checked here; TZ_RowOfZone gives -1 for a name
  // it cannot place.
  if (const char* tz = std::getenv("TZ"); tz != nullptr && tz[0] != '\0') return ZoneName(tz);
  std::error_code error;
  if (localtime != nullptr) {
    // Only the first link is read, not followed to its end. When `localtime` is a plain file this
    // fails, and /etc/timezone is tried next.
    std::filesystem::path link = std::filesystem::read_symlink(localtime, error);
    if (!error) return ZoneName(link.string());
  }
  std::ifstream file("/etc/timezone");
  std::string line;
  if (std::getline(file, line)) {
    size_t end = line.find_last_not_of(" \t\r");
    return end == std::string::npos ? "" : line.substr(0, end + 1);
  }
  return "";
}

int TZ_RowOfZone(const std::string& zone) {
  if (zone.empty()) return -1;
  // Of the rows that share a zone, the state of the city it is named after.
  static const struct {
    const char* zone;
    const char* state;
  } kNamedAfter[] = {{"America/New_York", "New York"},
                     {"America/Los_Angeles", "California"},
                     {"America/Chicago", "Illinois"},
                     {"America/Denver", "Colorado"},
                     {"America/Toronto", "Ontario"}};
  std::string name = zone;
  bool known = false;
  // A name spelled as in the table needs no file access, so it is matched even without the
  // database.
  for (const char* row_zone : usa_tzname) known = known || name == row_zone;
  if (!known) {
    name = CanonicalZone(zone);
    if (name.empty()) return -1;
  }
  // This must come before the row scan, which would stop at the first sharer: Georgia for
  // America/New_York, Washington for America/Los_Angeles.
  for (const auto& n : kNamedAfter)
    if (name == n.zone) return TZ_Find(n.state);
  // When `name` was resolved through links, the table's names are resolved as well, since the
  // database may hold those as links too.
  for (int row = 0; row < TZ_STATES; ++row)
    if (name == usa_tzname[row] || (!known && name == CanonicalZone(usa_tzname[row]))) return row;
  return -1;
}

const char* TZ_StartHome() {
  const int row = TZ_RowOfZone(TZ_MachineZone());
  // Either result points to constant static data, so the caller never frees it.
  return row >= 0 ? usa[row].state : TZ_START;
}
