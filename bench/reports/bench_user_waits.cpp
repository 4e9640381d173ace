// What a user waits on when the files are large: with N address-book
// entries made here (each with its birthday entry in the schedule, plus as
// many appointments), at N = 100,000 and 1,000,000:
//   report    a full report printed to a file, as File > Print Report does
//             it (the spool file written as the records are read, then the
//             spool printer's pages into ORVALIS_PRINTER=file:...): the
//             Address Book (N entries) and Schedule by Date over every date
//             (2N entries); the time, the bytes printed with their
//             checksum, and the peak of the program's own memory over the
//             report (every malloc counted, so the heap's highest point
//             while the report ran, above what was held before it), and
//             beside it the peak of the same text built whole in memory
//   calendar  the first month the calendar shows, marks of birthdays
//             included, on a calendar opened after the data was written (as
//             at a start): the time, and the days marked
//
// Usage: bench_user_waits [--sizes N1,N2,...]
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "data/db.h"
#include "data/isam/isam.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "print/print.h"
#include "print/reports.h"

// ---- The heap, counted ------------------------------------------------------
// Every allocation of the process goes through these, so the peak is the
// program's own memory (mapped data files are not in it: the page cache
// holds those and may drop them).
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long> g_heap{0};
std::atomic<long> g_peak{0};

void grew(void* p) {
  if (!p) return;
  long now = g_heap.fetch_add(long(malloc_usable_size(p))) + long(malloc_usable_size(p));
  long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void shrank(void* p) {
  if (p) g_heap.fetch_sub(long(malloc_usable_size(p)));
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  grew(p);
  return p;
}
void* calloc(size_t a, size_t b) {
  void* p = __libc_calloc(a, b);
  grew(p);
  return p;
}
void* realloc(void* old, size_t n) {
  shrank(old);
  void* p = __libc_realloc(old, n);
  grew(p ? p : (n ? old : nullptr));
  return p;
}
void free(void* p) {
  shrank(p);
  __libc_free(p);
}
void* memalign(size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  grew(p);
  return p;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
  void* p = memalign(align, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

uint64_t Fold(uint64_t sum, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) sum = (sum ^ p[i]) * 0x100000001b3ULL;
  return sum;
}

// The bytes of a file and their checksum; -1 when it cannot be read.
long long FileSum(const std::string& path, uint64_t* sum) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::vector<unsigned char> buf(1 << 16);
  long long total = 0;
  uint64_t s = 0xcbf29ce484222325ULL;
  for (size_t got; (got = std::fread(buf.data(), 1, buf.size(), f)) > 0; total += long(got))
    s = Fold(s, buf.data(), got);
  std::fclose(f);
  *sum = s;
  return total;
}

// Entry i: last name "P" + i, a birthday in 1930 to 2009, and one appointment
// dated 1985 to 2030.
bool Fill(int n) {
  uint32_t x = 12345;
  auto next = [&x] { return x = x * 1664525U + 1013904223U, x >> 8; };
  for (int i = 0; i < n; ++i) {
    char last[16], birth[16], date[16], time[8];
    std::snprintf(last, sizeof last, "P%07d", i);
    std::snprintf(birth, sizeof birth, "%02u-%02u-%02u", next() % 12 + 1, next() % 28 + 1,
                  (30 + next() % 80) % 100);
    clear_UC0();
    REC_COPY(uc0[0].last, last);
    REC_COPY(uc0[0].first, "Pat");
    REC_COPY(uc0[0].street1, "12 Long Road");
    REC_COPY(uc0[0].city, "Springfield");
    REC_COPY(uc0[0].state, "ON");
    REC_COPY(uc0[0].zip, "K1A 0B1");
    REC_COPY(uc0[0].country, "Canada");
    REC_COPY(uc0[0].telephone, "555-0100");
    REC_COPY(uc0[0].birthdate, birth);
    REC_COPY(uc0[0].comment, "met at the conference");
    if (DT_ADREC(DB_ADDRESS) != 0) return false;
    REC_FillBirthdayEntry(last, birth);
    if (DT_ADREC(DB_SCHEDULE) != 0) return false;
    std::snprintf(date, sizeof date, "%02u-%02u-%02u", next() % 12 + 1, next() % 28 + 1,
                  (85 + next() % 46) % 100);
    std::snprintf(time, sizeof time, "%02u%02u", next() % 12 + 1, next() % 60);
    clear_UC1();
    REC_COPY(uc1[0].date1, date);
    REC_COPY(uc1[0].ampm, next() % 2 ? "am" : "pm");
    REC_COPY(uc1[0].time1, time);
    REC_COPY(uc1[0].mode, "Call");
    REC_COPY(uc1[0].name, last);
    REC_COPY(uc1[0].detail, "about the order");
    REC_COPY(uc1[0].other, "1");
    REC_COPY(uc1[0].done, "1");
    REC_COPY(uc1[0].desc, "call back");
    if (DT_ADREC(DB_SCHEDULE) != 0) return false;
  }
  return true;
}

bool Report(int n, const char* what, int report, const char* from, const char* to,
            const std::string& printed) {
  reportme = report;
  mail1 = 0;
  std::snprintf(PrintStart, sizeof PrintStart, "%-70s", from);
  std::snprintf(PrintEnd, sizeof PrintEnd, "%-70s", to);
  std::remove(printed.c_str());
  const long before = g_heap.load();
  g_peak.store(before);
  auto t = Clock::now();
  PRN_RunReport(report);
  double seconds = Since(t);
  long peak = g_peak.load() - before;
  uint64_t sum = 0;
  long long bytes = FileSum(printed, &sum);
  if (bytes <= 0) {
    std::printf("user-waits n=%d report %s FAILED: nothing printed\n", n, what);
    return false;
  }
  // Beside it, the same text built whole in memory before any of it is
  // written, as reports were made before they were spooled piece by piece.
  ReportRange range{PrintStart, PrintEnd};
  g_peak.store(g_heap.load());
  long whole_peak = 0;
  size_t whole_bytes = 0;
  {
    std::string text;
    PRN_BuildReport(report, range, false, "", &text);
    whole_bytes = text.size();
    whole_peak = g_peak.load() - before;
  }
  std::printf("user-waits n=%d report %s: %.2f s, printed %.1f MB (checksum %016llx), "
              "own memory at its peak %.2f MB above the %.2f MB held before; "
              "the text built whole (%.1f MB): %.1f MB\n",
              n, what, seconds, double(bytes) / 1e6, (unsigned long long)sum, double(peak) / 1e6,
              double(before) / 1e6, double(whole_bytes) / 1e6, double(whole_peak) / 1e6);
  return true;
}

bool Calendar(int n) {
  auto* cal = new CalendarRec();
  CAL_Reset(cal);
  int ma[42], marked = 0;
  auto t = Clock::now();
  CAL_FillMonth(cal->year, cal->month, ma);
  for (int d : ma)
    if (d) marked += CAL_DayMarked(cal, cal->year, cal->month, d);
  double seconds = Since(t);
  std::printf("user-waits n=%d calendar first month %04d-%02d with birthdays: %.2f ms, "
              "%d days marked\n",
              n, cal->year, cal->month, seconds * 1e3, marked);
  // Left allocated: the calendar's change notice points at it.
  return marked > 0;
}

bool Run(int n, const std::filesystem::path& base) {
  namespace fs = std::filesystem;
  fs::path dir = base / std::to_string(n);
  fs::create_directories(dir);
  fs::current_path(dir);
  const std::string printed = (dir / "printed.txt").string();
  setenv("ORVALIS_PRINTER", ("file:" + printed).c_str(), 1);
  DataStore_SetSyncing(false);
  startme();
  auto t = Clock::now();
  if (!Fill(n)) {
    std::printf("user-waits n=%d FAILED: could not add the entries (status %d)\n", n, isam_err);
    return false;
  }
  std::printf("user-waits n=%d: %d address-book entries and %d schedule entries made in %.1f s\n",
              n, n, 2 * n, Since(t));
  // Closed and opened again, as between two sessions.
  closeme();
  DataStore_ResetForTests();
  startme();
  bool ok = Calendar(n);
  ok = Report(n, "address-book", REPORT_ADDRESS, "A", "Z", printed) && ok;
  ok = Report(n, "schedule-by-date", REPORT_SCHE_DATE, "01-01-69", "12-31-68", printed) && ok;
  closeme();
  DataStore_ResetForTests();
  fs::current_path(base);
  fs::remove_all(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {100000, 1000000};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
      sizes.clear();
      for (char* p = argv[++i]; *p;) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        if (v > 0) sizes.push_back(int(v));
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      std::fprintf(stderr, "usage: %s [--sizes N1,N2,...]\n", argv[0]);
      return 2;
    }
  }
  namespace fs = std::filesystem;
  fs::path base = fs::temp_directory_path() / ("orvalis_bench_waits_" + std::to_string(getpid()));
  fs::create_directories(base);
  bool ok = true;
  for (int n : sizes) ok = Run(n, base) && ok;
  fs::remove_all(base);
  return ok ? 0 : 1;
}
