// One user at a time: a second start in a directory whose files are open
// stops on the text screen, exit status 1, touching nothing; a start refused
// after a kill starts again after the rebuild.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/db.h"
#include "data/record_layer.h"
#include "tests/data_faults/fault_fs.h"
#include "tests/data_faults/store_model.h"
#include "tools/data_tool.h"

namespace faults {
namespace {

struct Started {
  int exit_code = -1;
  std::string out, err;
};

// startme() in a fresh child process, as a second program would run it.
Started StartInChild() {
  std::fflush(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    DataStore_ResetForTests();  // nothing of the parent's open store
    startme();
    std::fflush(nullptr);
    _exit(0);
  }
  close(out[1]);
  close(err[1]);
  Started s;
  int status = 0;
  waitpid(pid, &status, 0);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) s.out.append(buf, static_cast<size_t>(n));
  while ((n = read(err[0], buf, sizeof buf)) > 0) s.err.append(buf, static_cast<size_t>(n));
  close(out[0]);
  close(err[0]);
  s.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

class StartupLock : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = EnterFreshDir("lock");
    ASSERT_FALSE(dir_.empty());
    char real[4096];
    ASSERT_NE(getcwd(real, sizeof real), nullptr);
    dir_ = real;
    DataStore_SetSyncing(false);
    ASSERT_EQ(OpenStore(), 0);
    Workload w(3);
    for (int i = 0; i < 20; ++i) {
      Change c = w.Next(model_);
      ASSERT_EQ(Perform(c), 0);
      model_.Apply(c);
    }
  }
  void TearDown() override {
    DataStore_ResetForTests();
    if (chdir("/") == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
  Model model_;
};

TEST_F(StartupLock, SecondStartStopsWithAClearMessageAndTouchesNothing) {
  // The first program is running, with changes made (its marks are set).
  auto before = ReadDir(".");
  Started s = StartInChild();
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.out, "\nError occurred During Open IFIL = 609 261hex\n"
            "The data files of this directory are in use by another Personal Orvalis: end that one first.\n");
  EXPECT_EQ(ReadDir("."), before);
  // The first program goes on and ends normally.
  EXPECT_EQ(CLISAM(), 0);
  DataStore_ResetForTests();
  EXPECT_EQ(StartInChild().exit_code, 0);
}

TEST_F(StartupLock, StartAfterAKillNamesTheRebuildAndStartsAfterIt) {
  DataStore_ResetForTests();  // killed: the marks stay set
  Started s = StartInChild();
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.out, "\nError occurred During Open IFIL = 14 ehex\n"
            "The data files were not closed at the end of the last session: run \"orvalis-data rebuild\" in this directory, then start again.\n");
  std::ostringstream log;
  EXPECT_EQ(datatool::Rebuild(".", log), 0) << log.str();
  s = StartInChild();
  EXPECT_EQ(s.exit_code, 0) << s.out << s.err;
  EXPECT_EQ(RecordsIn("."), model_.Expected());
}

}  // namespace
}  // namespace faults
