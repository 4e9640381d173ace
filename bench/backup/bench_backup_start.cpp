// Start-up and its backup at 100,000 and 1,000,000 address-book entries
// (each with its birthday entry), made by the benchmark itself in a
// temporary directory. Each start is the real one (MAIN_Start on the
// headless display, in a process of its own) timed from its first step to
// the moment the about box waits for Enter, with the bytes that process
// wrote (write_bytes of /proc/self/io). Printed per size:
//   first start     every file copied (the first generation)
//   nothing changed the median of four more starts; bound: well under 1 s
//   one change      one entry's comment edited (by a process of its own)
//                   before each of three starts: the median
//   data part       open, check, loss check and backup alone (no windows)
//   temp1           the space of the generations after the five starts,
//                   each shared copy once, against the data files'
//   peer            copying and syncing every data file, as every start
//                   used to, in the same run
// and a checksum of the record counts the starts found (so that a start
// that read nothing shows).
//
// Usage: bench_backup_start [--sizes 100000,1000000]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/shell.h"
#include "data/backups.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "resources/path.h"
#include "toolkit/testing.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

uint64_t WrittenSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "write_bytes:") return value;
  return 0;
}

struct Figure {
  double seconds = -1;
  uint64_t bytes = 0;
};

// What a child reports through its pipe.
struct Report {
  double seconds;
  uint64_t bytes;
};

// Runs `body(fd)` in a child in `dir`, its standard output thrown away;
// the child writes its Report to fd. The Report read back, or none.
template <typename Body>
Figure InChild(const fs::path& dir, Body body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (chdir(dir.c_str()) != 0) _exit(3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);  // the text screen's lines
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  Report r{-1, 0};
  ssize_t got = read(fds[0], &r, sizeof r);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != sizeof r) return {};
  return {r.seconds, r.bytes};
}

Figure Child(const fs::path& dir, void (*body)(Report*)) {
  return InChild(dir, [body](int fd) {
    Report r{-1, 0};
    body(&r);
    if (write(fd, &r, sizeof r) != sizeof r) _exit(4);
  });
}

// The real start, up to the about box: the headless display ends the
// process when the about box is the first to wait for a key.
Clock::time_point start_at;
uint64_t written_at_start;
int report_fd = -1;

void AtTheAboutBox(const char* message) {
  Report r{Since(start_at), WrittenSoFar() - written_at_start};
  if (std::strstr(message, "Personal Orvalis") == nullptr) r.seconds = -1;
  if (write(report_fd, &r, sizeof r) != sizeof r) _exit(4);
  _exit(0);
}

Figure RealStart(const fs::path& dir) {
  return InChild(dir, [&dir](int fd) {
    report_fd = fd;
    setenv("WNDXPATH", ORVALIS_SOURCE_DIR "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs", 1);
    RSRC_SetInstalledDir((dir / "not-installed").c_str());
    WXT_SetStallHandler(AtTheAboutBox);
    WXT_Start(100, 30);
    written_at_start = WrittenSoFar();
    start_at = Clock::now();
    MAIN_Start(0, nullptr);
    Report r{-1, 0};  // it returned: the about box never waited
    if (write(report_fd, &r, sizeof r) != sizeof r) _exit(4);
  });
}

template <size_t N>
void Put(char (&field)[N], const char* text) {
  REC_CopyField(field, N, text);
}

void Names(int i, char* last, char* first) {
  std::snprintf(last, 32, "Name%07d", i);
  std::snprintf(first, 16, "F%d", i % 997);
}

void FillEntry(int i) {
  clear_UC0();
  char last[32], first[16], birth[16];
  Names(i, last, first);
  std::snprintf(birth, sizeof birth, "%02d-%02d-%02d", i % 12 + 1, i % 28 + 1, 40 + i % 60);
  Put(uc0[0].last, last);
  Put(uc0[0].first, first);
  Put(uc0[0].street1, "12 Long Street");
  Put(uc0[0].city, "Springfield");
  Put(uc0[0].state, "IL");
  Put(uc0[0].zip, "62701");
  Put(uc0[0].country, "USA");
  Put(uc0[0].telephone, "217-555-0100");
  Put(uc0[0].birthdate, birth);
  Put(uc0[0].comment, i % 2 ? "met at the fair" : "");
  REC_FillBirthdayEntry(last, birth);
}

bool Populate(const fs::path& dir, int n) {
  Figure f = Child(dir, [](Report* r) {
    DataStore_SetSyncing(false);  // made once; the starts sync as always
    startme();
    int n = std::atoi(std::getenv("BENCH_ENTRIES"));
    for (int i = 0; i < n; ++i) {
      FillEntry(i);
      if (DT_ADREC(DB_ADDRESS) != 0 || DT_ADREC(DB_SCHEDULE) != 0) return;
    }
    if (CLISAM() != 0) return;
    r->seconds = 0;
  });
  (void)n;
  return f.seconds == 0;
}

// One entry's comment edited, as its form does, closed cleanly.
int change_round;
bool ChangeOne(const fs::path& dir, int round) {
  change_round = round;
  Figure f = Child(dir, [](Report* r) {
    startme();
    char last[32], first[16], key[KEYBUF_SIZE];
    Names(change_round * 7919, last, first);
    REC_NameKey(key, last, first);
    if (DT_EQREC(2, key) != 0) return;
    Put(uc0[0].comment, change_round % 2 ? "moved in March" : "moved in May");
    if (DT_RWREC(DB_ADDRESS) != 0) return;
    r->seconds = CLISAM() == 0 ? 0 : -1;
  });
  return f.seconds == 0;
}

// The data part of a start alone.
Figure DataPart(const fs::path& dir) {
  return Child(dir, [](Report* r) {
    uint64_t w = WrittenSoFar();
    Clock::time_point t = Clock::now();
    startme();
    BACKUP_CheckLosses(".", nullptr, nullptr);
    BACKUP_Run(".", nullptr);
    r->seconds = Since(t);
    r->bytes = WrittenSoFar() - w;
    CLISAM();
  });
}

// What every start used to do: copy and sync every data file.
Figure FullCopyPeer(const fs::path& dir) {
  fs::path to = dir / "peer-copy";
  fs::create_directory(to);
  Figure f = Child(dir, [](Report* r) {
    uint64_t w = WrittenSoFar();
    Clock::time_point t = Clock::now();
    std::vector<char> buf(256 * 1024);
    for (const auto& e : fs::directory_iterator(".")) {
      std::string name = e.path().filename().string();
      if (!e.is_regular_file() || !BACKUP_IsDataFile(name)) continue;
      int in = open(name.c_str(), O_RDONLY);
      int out = open(("peer-copy/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      for (ssize_t n; (n = read(in, buf.data(), buf.size())) > 0;)
        if (write(out, buf.data(), static_cast<size_t>(n)) != n) return;
      fsync(out);
      close(out);
      close(in);
    }
    r->seconds = Since(t);
    r->bytes = WrittenSoFar() - w;
  });
  fs::remove_all(to);
  return f;
}

uint64_t DataBytes(const fs::path& dir) {
  uint64_t n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && BACKUP_IsDataFile(e.path().filename().string())) n += e.file_size();
  return n;
}

// Allocated space of temp1, each file once however many names it has.
uint64_t Temp1Space(const fs::path& dir) {
  std::set<std::pair<dev_t, ino_t>> seen;
  uint64_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / BACKUP_DIR)) {
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    if (seen.insert({st.st_dev, st.st_ino}).second) n += static_cast<uint64_t>(st.st_blocks) * 512;
  }
  return n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}
uint64_t Median(std::vector<uint64_t> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string Mb(uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return buf;
}

bool RunSize(int n) {
  fs::path dir = fs::temp_directory_path() / ("orvalis_bench_backup_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  setenv("BENCH_ENTRIES", std::to_string(n).c_str(), 1);
  std::printf("-- %d address-book entries, each with its birthday entry\n", n);
  Clock::time_point t = Clock::now();
  if (!Populate(dir, n)) {
    std::printf("   could not make the data files\n");
    return false;
  }
  uint64_t data = DataBytes(dir);
  std::printf("   data files: %s, made in %.1f s\n", Mb(data).c_str(), Since(t));
  bool ok = true;

  Figure first = RealStart(dir);
  std::vector<double> times;
  std::vector<uint64_t> bytes;
  for (int i = 0; i < 4; ++i) {
    Figure f = RealStart(dir);
    ok = ok && f.seconds >= 0;
    times.push_back(f.seconds);
    bytes.push_back(f.bytes);
  }
  uint64_t temp1 = Temp1Space(dir);
  Figure data_part = DataPart(dir);
  std::vector<double> change_times;
  std::vector<uint64_t> change_bytes;
  for (int round = 0; round < 3; ++round) {
    ok = ChangeOne(dir, round + 1) && ok;
    Figure f = RealStart(dir);
    ok = ok && f.seconds >= 0;
    change_times.push_back(f.seconds);
    change_bytes.push_back(f.bytes);
  }
  Figure peer = FullCopyPeer(dir);
  ok = ok && first.seconds >= 0 && data_part.seconds >= 0 && peer.seconds >= 0;

  uint64_t checksum = 0;
  for (const BACKUP_Generation& g : BACKUP_List(dir))
    for (const BACKUP_File& f : g.files) checksum = checksum * 31 + static_cast<uint64_t>(f.records + 2);

  double quiet = Median(times);
  std::printf("   first start (all copied)   %7.3f s to the about box, %s written\n", first.seconds,
              Mb(first.bytes).c_str());
  std::printf("   nothing changed            %7.3f s to the about box, %s written   (bound: well under 1 s: %s)\n",
              quiet, Mb(Median(bytes)).c_str(), quiet >= 0 && quiet < 1.0 ? "met" : "NOT MET");
  std::printf("   one entry edited since      %7.3f s to the about box, %s written\n", Median(change_times),
              Mb(Median(change_bytes)).c_str());
  std::printf("   data part, nothing changed %7.3f s (open, check, loss check, backup), %s written\n",
              data_part.seconds, Mb(data_part.bytes).c_str());
  std::printf("   temp1 after five starts    %s = %.2f x the data files (every start copying: 5 x)\n",
              Mb(temp1).c_str(), static_cast<double>(temp1) / static_cast<double>(data));
  std::printf("   peer: copy and sync all    %7.3f s, %s written; nothing-changed start / peer = %.3f\n",
              peer.seconds, Mb(peer.bytes).c_str(), peer.seconds > 0 ? quiet / peer.seconds : 0.0);
  std::printf("   checksum of the record counts found: %llu\n", static_cast<unsigned long long>(checksum));
  fs::remove_all(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {100000, 1000000};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes.clear();
      for (char* p = std::strtok(argv[++i], ","); p; p = std::strtok(nullptr, ",")) sizes.push_back(std::atoi(p));
    } else {
      std::fprintf(stderr, "usage: %s [--sizes 100000,1000000]\n", argv[0]);
      return 2;
    }
  }
  std::printf("start-up and its backup (time to the about box, bytes written by the start)\n");
  bool ok = true;
  for (int n : sizes) ok = RunSize(n) && ok;
  return ok ? 0 : 1;
}
