// Kills a process that makes random record changes with SIGKILL at random
// moments. The child acknowledges each change on a pipe after it returns
// (and announces it before it starts); after `rebuild` and `check` every
// acknowledged change must be on disk, and the one in progress wholly there
// or wholly absent. ORVALIS_CRASH_TRIALS sets the number of trials (each its
// own seed, printed when the trial fails).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/backups.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "tests/data_faults/store_model.h"
#include "tools/data_tool.h"

namespace faults {
namespace {

constexpr int kDefaultTrials = 6;
constexpr uint64_t kBaseSeed = 1000;

int Trials() {
  const char* v = std::getenv("ORVALIS_CRASH_TRIALS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : kDefaultTrials;
}

// The child: open, then change records until killed.
[[noreturn]] void Child(int fd, uint64_t seed, bool syncing) {
  DataStore_SetSyncing(syncing);
  auto say = [fd](char what, uint32_t i) {
    char msg[5] = {what};
    std::memcpy(msg + 1, &i, 4);
    if (write(fd, msg, sizeof msg) != sizeof msg) _exit(4);
  };
  if (OpenStore() != 0) {
    say('F', 0);
    _exit(3);
  }
  say('R', 0);
  Workload w(seed);
  Model m;
  for (uint32_t i = 0;; ++i) {
    Change c = w.Next(m);
    say('I', i);
    if (Perform(c) != 0) {
      say('F', i);
      _exit(3);
    }
    m.Apply(c);
    say('A', i);
  }
}

struct Messages {
  bool ready = false;
  bool failed = false;
  uint32_t acked = 0;      // changes acknowledged
  bool in_flight = false;  // one more was announced
};

bool ReadMessage(int fd, char* what, uint32_t* i, int timeout_ms) {
  char msg[5];
  size_t have = 0;
  while (have < sizeof msg) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    ssize_t r = read(fd, msg + have, sizeof msg - have);
    if (r <= 0) return false;
    have += static_cast<size_t>(r);
  }
  *what = msg[0];
  std::memcpy(i, msg + 1, 4);
  return true;
}

void Note(Messages* m, char what, uint32_t i) {
  if (what == 'R') m->ready = true;
  if (what == 'F') m->failed = true;
  if (what == 'I') m->in_flight = true;
  if (what == 'A') {
    m->acked = i + 1;
    m->in_flight = false;
  }
}

// One trial in a fresh directory; returns an empty string or what failed.
std::string Trial(uint64_t seed, uint64_t* acked) {
  std::string dir = EnterFreshDir("crash");
  if (dir.empty()) return "no temporary directory";
  std::mt19937_64 rng(seed);
  // Half the trials without syncing: many more changes before the kill, so
  // the key trees grow several levels; a kill loses nothing the kernel has.
  bool syncing = seed % 2 == 0;
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Child(fds[1], seed, syncing);
  }
  close(fds[1]);
  Messages msgs;
  char what;
  uint32_t i;
  while (!msgs.ready && !msgs.failed && ReadMessage(fds[0], &what, &i, 20000)) Note(&msgs, what, i);
  std::string failure;
  if (msgs.ready) {
    // A random moment: most within the first milliseconds, some later.
    unsigned delay_us = static_cast<unsigned>(rng() % 4 == 0 ? rng() % 200000 : rng() % 20000);
    usleep(delay_us);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  while (ReadMessage(fds[0], &what, &i, 0)) Note(&msgs, what, i);
  close(fds[0]);
  if (!msgs.ready || msgs.failed) {
    failure = "the child could not open the store or a change failed";
  } else {
    *acked += msgs.acked;
    Workload w(seed);
    Model m;
    for (uint32_t n = 0; n < msgs.acked; ++n) m.Apply(w.Next(m));
    Model after = m;
    if (msgs.in_flight) after.Apply(w.Next(after));
    ::testing::AssertionResult ok = Recovers(m, msgs.in_flight ? &after : nullptr);
    if (!ok)
      failure = std::to_string(msgs.acked) + " changes acknowledged: " + ok.message();
  }
  if (chdir("/") == 0) std::system(("rm -rf '" + dir + "'").c_str());
  return failure;
}

TEST(CrashTest, KilledAtRandomMomentsLosesNoAcknowledgedChange) {
  int trials = Trials();
  int failures = 0;
  uint64_t acked = 0;
  for (int t = 0; t < trials; ++t) {
    uint64_t seed = kBaseSeed + static_cast<uint64_t>(t);
    std::string failure = Trial(seed, &acked);
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << "crash trial with seed " << seed << " failed: " << failure;
    }
  }
  std::printf("crash test: %d trials, %llu changes acknowledged before the kills, %d failed\n",
              trials, static_cast<unsigned long long>(acked), failures);
  EXPECT_GT(acked, 0u) << "no trial got as far as a change";
}

// The first start creates the files; a kill in the middle of that must leave
// a directory that starts, at worst after `rebuild`.
TEST(CrashTest, KilledWhileCreatingTheFilesStartsAfterRebuild) {
  int trials = Trials(), refused = 0;
  for (int t = 0; t < trials; ++t) {
    uint64_t seed = kBaseSeed + static_cast<uint64_t>(t);
    std::mt19937_64 rng(seed);
    std::string dir = EnterFreshDir("create");
    ASSERT_FALSE(dir.empty());
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      DataStore_SetSyncing(true);
      OpenStore();
      _exit(0);
    }
    usleep(static_cast<unsigned>(rng() % 4000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    DataStore_ResetForTests();
    int st = OpenStore();
    DataStore_ResetForTests();
    std::ostringstream log;
    if (st != 0) {
      ++refused;
      datatool::Rebuild(".", log);
      st = OpenStore();
      DataStore_ResetForTests();
    }
    EXPECT_EQ(st, 0) << "seed " << seed << ": the directory does not start\n" << log.str();
    std::ostringstream check;
    EXPECT_EQ(datatool::Check(".", check), 0) << "seed " << seed << "\n" << check.str();
    if (chdir("/") == 0) std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::printf("crash test: %d kills during creation, %d refused until rebuilt\n", trials, refused);
}

// A start's backup killed at random moments, half its files to be shared
// with the generation before and half copied: every generation listed
// afterwards holds whole files of the sizes its manifest gives, the copies
// it shares with the one before are untouched, and the next start's backup
// is complete.
TEST(CrashTest, BackupKilledAtRandomMomentsLeavesEveryListedGenerationWhole) {
  int trials = Trials(), completed = 0;
  for (int t = 0; t < trials; ++t) {
    uint64_t seed = kBaseSeed + static_cast<uint64_t>(t);
    std::mt19937_64 rng(seed);
    std::string dir = EnterFreshDir("backup-kill");
    ASSERT_FALSE(dir.empty());
    DataStore_SetSyncing(false);
    Workload w(seed);
    Model m;
    auto change = [&](int n) {
      ASSERT_EQ(OpenStore(), 0);
      for (int i = 0; i < n; ++i) {
        Change c = w.Next(m);
        ASSERT_EQ(Perform(c), 0);
        m.Apply(c);
      }
      ASSERT_EQ(CLISAM(), 0);
      DataStore_ResetForTests();
    };
    change(200);
    ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
    const BACKUP_Generation first = BACKUP_List(".").back();
    std::map<std::string, std::string> first_copies;
    for (const BACKUP_File& f : first.files) {
      std::ifstream in(first.path / f.name, std::ios::binary);
      first_copies[f.name].assign(std::istreambuf_iterator<char>(in), {});
    }
    change(100);  // the address book and the schedule change; the rest is shared
    usleep(20000);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(BACKUP_Run(".", nullptr));
    usleep(static_cast<unsigned>(rng() % 6000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ++completed;

    std::string why;
    for (const BACKUP_Generation& g : BACKUP_List("."))
      for (const BACKUP_File& f : g.files) {
        std::error_code ec;
        uint64_t size = std::filesystem::file_size(g.path / f.name, ec);
        if (ec || size != f.bytes) why += " " + g.path.filename().string() + "/" + f.name;
      }
    for (const auto& [name, bytes] : first_copies) {
      std::ifstream in(first.path / name, std::ios::binary);
      if (std::string(std::istreambuf_iterator<char>(in), {}) != bytes) why += " changed:" + name;
    }
    EXPECT_EQ(why, "") << "seed " << seed << ": files not as their manifest says";
    EXPECT_EQ(BACKUP_Run(".", nullptr), 0) << "seed " << seed;
    const BACKUP_Generation next = BACKUP_List(".").back();
    for (const BACKUP_File& f : next.files) {
      std::ifstream a(next.path / f.name, std::ios::binary), b(f.name, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(a), {}) ==
                  std::string(std::istreambuf_iterator<char>(b), {}))
          << "seed " << seed << ": " << f.name;
    }
    EXPECT_FALSE(std::filesystem::exists("temp1/" + BACKUP_GenerationName(next.number) + ".part"));
    if (chdir("/") == 0) std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::printf("crash test: %d backups killed, %d of them had completed\n", trials, completed);
}

}  // namespace
}  // namespace faults
