// The time-zone lookup: the time now in one of the 58 states and provinces
// of the United States and Canada, asked in a modal dialog (5000) opened by
// the menu command "TimeZoneOn". It stores nothing.
//
// Promises:
//   - The answer is the real time there: the current instant plus target's
//     offset from UTC at that instant, from the system's zone database
//     (tzdata, read from /usr/share/zoneinfo), so summer time, the states
//     that keep standard time all year and the half-hour zone of
//     Newfoundland are right, whatever zone the machine itself is set to.
//   - Where the database lacks target's zone, the whole-hour table `usa`
//     counts from home's time: the instant plus home's offset when the
//     database has home's zone, else the computer's clock, taken to show
//     home's time.
//   - The home state starts as the state of the machine's own zone (TZ, or
//     /etc/localtime) where the table has one, else as "New York".
//   - Names match without regard to case or surrounding blanks; both fields
//     are read each time the time is computed; every activation of a list
//     row takes that row into the target field.
//   - "Now" is the toolkit's wall clock (WX_Time), virtual under the
//     headless display.
#pragma once

#include <cstdint>
#include <string>

// One state or province: its name and the whole hours by which its local
// time is behind the Eastern zone (0 Eastern, 1 Central, 2 Mountain,
// 3 Pacific, 4 Alaska, 5 Hawaii, -1 Atlantic; Newfoundland counts as -1).
struct map {
  char state[30];
  int16_t zone;
};

constexpr int TZ_STATES = 58;
// The 58 states and provinces in their stored order; the names are unique.
extern const map usa[TZ_STATES];
// The zone-database name of each row of `usa`, in the same order: the zone
// of most of the state's people where it spans two.
extern const char* const usa_tzname[TZ_STATES];

// Binds the menu command name "TimeZoneOn" to TimeZone.
void TimeZoneOn();
// Runs dialog 5000 modally until its close button (or a close through its
// frame), then destroys it. Nothing happens when the dialog cannot be made.
void TimeZone();

// The row of `usa` whose name equals `name` without regard to case or to
// blanks before and after it; -1 when there is none.
int TZ_Find(const char* name);

// Row `row`'s offset from UTC at `when` (seconds since the epoch), in
// seconds east of Greenwich, from the zone database. False when the
// database is missing or lacks the zone.
bool TZ_DatabaseOffset(int row, int64_t when, int* seconds);

struct TZ_Clock {
  int hour = 0;    // 1 to 12 (no am or pm)
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
  bool from_database = false;  // false: the whole-hour table was used
};
// Where a row's offset comes from: TZ_DatabaseOffset, or a stand-in that
// tests give.
using TZ_OffsetLookup = bool (*)(int row, int64_t when, int* seconds);
// The time at `target` at the instant `when`: `when` plus target's offset.
// When `lookup` lacks target's zone, home's time plus the difference of
// their `zone` hours; home's time is `when` plus home's offset, or, when
// `lookup` lacks that too, the local clock (the system's TZ). Rows of `usa`.
TZ_Clock TZ_TimeThere(int home, int target, int64_t when, TZ_OffsetLookup lookup = TZ_DatabaseOffset);

// The machine's zone name: TZ when set (without a leading ':' and with a
// path cut after "zoneinfo/"), else the zone `localtime` (normally
// /etc/localtime) links to, else the name in /etc/timezone; "" when none.
std::string TZ_MachineZone(const char* localtime = "/etc/localtime");
// The row whose zone is `zone` (the same zone under another name counts):
// of the rows sharing one zone, the state of the city the zone is named
// after (New York, California, Illinois, Colorado, Ontario); -1 when none.
int TZ_RowOfZone(const std::string& zone);
// The home state a new lookup starts with: the state of the machine's zone,
// else TZ_START.
const char* TZ_StartHome();

// Texts of the dialog.
inline constexpr const char* TZ_UNKNOWN = "State does not exist in array!";
inline constexpr const char* TZ_START = "New York";
// Item numbers of dialog 5000.
enum : int {
  TZ_HOME = 4, TZ_TARGET = 5, TZ_LINE1 = 6, TZ_LINE2 = 7, TZ_COMPUTE = 8, TZ_CLOSE = 9,
  TZ_LIST = 11,
};
// Longest name a field takes.
constexpr int TZ_NAME_MAX = 25;
