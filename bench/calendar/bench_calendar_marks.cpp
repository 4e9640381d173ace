// A month's marks with 100,000 schedule entries in the file (entries dated
// 1985 to 2030, one in a hundred a birthday dated with its birth year,
// 1930 to 2009), measured three ways in one run, on the months of the
// 1990s (almost every day has an entry) and of the 2060s (only birthdays
// mark a day):
//   calendar   CAL_DayMarked for every day of the month: the exact date
//              from the date key, birthdays from the calendar's index
//   peer       the same marks from plain record operations: DT_FSSET on the
//              exact date, else DT_FSSET on the month and day and DT_NXSET
//              until a birthday is found
//   reads      the same set reads (every entry of each day's month and day)
//              through data/read_only.h and through DT_FSSET / DT_NXSET
// and prints the time per month and the ratios. The first month shown, on
// a calendar that has looked up no day yet, is printed apart.
//
// Usage: bench_calendar_marks [--n N] [--rounds R]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "calendar/calendar.h"
#include "data/db.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

bool Fill(int n) {
  std::mt19937 rng(12345);  // fixed seed: the same file every run
  for (int i = 0; i < n; ++i) {
    std::memset(&uc1[0], 0, sizeof(UC1));
    bool birthday = rng() % 100 == 0;
    int m = int(rng() % 12) + 1, d = int(rng() % 28) + 1;
    int y = birthday ? 1930 + int(rng() % 80) : 1985 + int(rng() % 46);
    char date[16], time[8], name[40];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", m % 100, d % 100, y % 100);
    std::snprintf(time, sizeof time, "%02d%02d", birthday ? 0 : int(rng() % 12) + 1, int(rng() % 60));
    std::snprintf(name, sizeof name, "Person %07d", i);
    Put(uc1[0].date1, date);
    Put(uc1[0].ampm, birthday || rng() % 2 ? "am" : "pm");
    Put(uc1[0].time1, time);
    Put(uc1[0].mode, birthday ? "Social" : "Call");
    Put(uc1[0].name, name);
    Put(uc1[0].desc, birthday ? "Birthday !!!" : "call back");
    Put(uc1[0].done, "1");
    Put(uc1[0].other, "1");
    if (DT_ADREC(DB_SCHEDULE) != 0) {
      std::fprintf(stderr, "add %d failed: %d\n", i, isam_err);
      return false;
    }
  }
  return true;
}

void Key(int year, int month, int day, char* key) {
  std::snprintf(key, 16, "%02d-%02d-%02d", month, day, year % 100);
}

// The marks of a month by plain record operations.
int PeerMonth(int year, int month, int* marks) {
  int ma[42], count = 0;
  CAL_FillMonth(year, month, ma);
  for (int i = 0; i < 42; ++i) {
    marks[i] = 0;
    if (!ma[i]) continue;
    char key[16];
    Key(year, month, ma[i], key);
    if (DT_FSSET(DB_DATE1_IDX, key, 8) == 0) {
      marks[i] = 1;
    } else {
      for (int st = DT_FSSET(DB_DATE1_IDX, key, 5); st == 0; st = DT_NXSET(DB_DATE1_IDX))
        if (std::strstr(uc1[0].desc, "Birthday !!!")) {
          marks[i] = 1;
          break;
        }
    }
    count += marks[i];
  }
  return count;
}

int CalendarMonth(CalendarRec* cal, int year, int month, int* marks) {
  int ma[42], count = 0;
  CAL_FillMonth(year, month, ma);
  for (int i = 0; i < 42; ++i) {
    marks[i] = ma[i] ? CAL_DayMarked(cal, year, month, ma[i]) : 0;
    count += marks[i];
  }
  return count;
}

// Every entry of each day's month and day, both ways.
long QuietReads(int year, int month) {
  int ma[42];
  long n = 0;
  CAL_FillMonth(year, month, ma);
  UC1 r;
  RO_Cursor c;
  for (int i = 0; i < 42; ++i) {
    if (!ma[i]) continue;
    char key[16];
    Key(year, month, ma[i], key);
    for (int st = RO_First(DB_DATE1_IDX, key, 5, &r, sizeof r, &c); st == 0; st = RO_Next(&c, &r, sizeof r)) ++n;
  }
  return n;
}
long LayerReads(int year, int month) {
  int ma[42];
  long n = 0;
  CAL_FillMonth(year, month, ma);
  for (int i = 0; i < 42; ++i) {
    if (!ma[i]) continue;
    char key[16];
    Key(year, month, ma[i], key);
    for (int st = DT_FSSET(DB_DATE1_IDX, key, 5); st == 0; st = DT_NXSET(DB_DATE1_IDX)) ++n;
  }
  return n;
}

// 10 years of months from first_year, several rounds (the best is kept);
// the two ways must give the same marks.
bool Measure(CalendarRec* cal, int first_year, int rounds) {
  const int months = 120;
  double cal_s = 1e9, peer_s = 1e9, quiet_s = 1e9, layer_s = 1e9;
  long cal_marks = 0, quiet_n = 0, layer_n = 0;
  int marks[42], pm[42];
  for (int r = 0; r < rounds; ++r) {
    long cm = 0, pk = 0;
    auto t = Clock::now();
    for (int k = 0; k < months; ++k) cm += CalendarMonth(cal, first_year + k / 12, k % 12 + 1, marks);
    cal_s = std::min(cal_s, Since(t));
    t = Clock::now();
    for (int k = 0; k < months; ++k) pk += PeerMonth(first_year + k / 12, k % 12 + 1, pm);
    peer_s = std::min(peer_s, Since(t));
    for (int k = 0; k < months; ++k) {
      CalendarMonth(cal, first_year + k / 12, k % 12 + 1, marks);
      PeerMonth(first_year + k / 12, k % 12 + 1, pm);
      if (std::memcmp(marks, pm, sizeof marks) != 0) {
        std::fprintf(stderr, "the calendar's marks differ from the peer's in %d-%d\n",
                     first_year + k / 12, k % 12 + 1);
        return false;
      }
    }
    cal_marks = cm;
    long q = 0, l = 0;
    t = Clock::now();
    for (int k = 0; k < 12; ++k) q += QuietReads(first_year, k + 1);
    quiet_s = std::min(quiet_s, Since(t));
    t = Clock::now();
    for (int k = 0; k < 12; ++k) l += LayerReads(first_year, k + 1);
    layer_s = std::min(layer_s, Since(t));
    quiet_n = q;
    layer_n = l;
  }
  if (quiet_n != layer_n) {
    std::fprintf(stderr, "the reads found %ld and %ld entries\n", quiet_n, layer_n);
    return false;
  }
  std::printf("  %d-%d, month marks (%ld days marked in %d months): calendar %.3f ms/month, "
              "plain record operations %.3f ms/month, ratio %.3f\n",
              first_year, first_year + 9, cal_marks, months, cal_s / months * 1e3,
              peer_s / months * 1e3, cal_s / peer_s);
  std::printf("  %d, set reads of each day's month and day (%ld records): read_only "
              "%.3f ms/month, record layer %.3f ms/month, ratio %.3f\n",
              first_year, quiet_n, quiet_s / 12 * 1e3, layer_s / 12 * 1e3, quiet_s / layer_s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 100000, rounds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--n")) n = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);
  }
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("orvalis_bench_cal_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path home = fs::current_path();
  fs::current_path(dir);
  DataStore_SetSyncing(false);
  startme();
  std::printf("bench_calendar_marks: %d schedule entries\n", n);
  auto t = Clock::now();
  if (!Fill(n)) return 1;
  std::printf("  filled in %.2f s\n", Since(t));

  CalendarRec* cal = new CalendarRec();
  t = Clock::now();
  int marks[42];
  CalendarMonth(cal, 1993, 1, marks);
  std::printf("  the first month, its days' birthdays looked up: %.2f ms\n", Since(t) * 1e3);

  for (int first_year : {1990, 2060}) {
    if (!Measure(cal, first_year, rounds)) return 1;
  }

  closeme();
  fs::current_path(home);
  fs::remove_all(dir);
  return 0;
}
