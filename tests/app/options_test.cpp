// The command line: --help and --version are answered before anything else
// (no data file, no terminal), any other argument is refused; the manual
// pages render cleanly and are installed where man finds them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"

namespace {

namespace fs = std::filesystem;

// Exercises the command line at two levels. The Options helper calls MAIN_Options inside the test
// process, with temporary files in place of stdout and stderr, and returns what was printed and
// the status in this struct. The InstalledProgram tests run the built program through a shell in a
// scratch directory and look at its exit status, its output and the files it leaves behind. The
// last test installs the build under a scratch prefix and examines the manual pages there.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Rewinds first, because the writer left the position at the end of what it wrote and reading from
// there would give nothing.
std::string Slurp(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

// args is taken by value because argv needs writable strings that the helper owns. The pointers in
// argv point into those strings, so args must not change once they have been collected.
Outcome Options(std::vector<std::string> args, std::string* data_dir = nullptr) {
  args.insert(args.begin(), "orvalis");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // Closes argv with a null pointer, as for main; the count passed below leaves it out.
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome r;
  r.status = MAIN_Options(static_cast<int>(args.size()), argv.data(), out, err, data_dir);
  r.out = Slurp(out);
  r.err = Slurp(err);
  std::fclose(out);
  std::fclose(err);
  return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Options, HelpAndVersionAreAnsweredOtherArgumentsRefused) {
  // The expected status is -1 when start-up should go on, 0 when the option was answered and 2
  // when the arguments are refused. The row with "--frobnicate" before "--help" expects 0: a
  // request for help wins over an unknown option ahead of it.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // a part of what is printed on stdout ("" none)
    const char* err;  // the same on stderr
  } cases[] = {
      {{}, -1, "", ""},
      {{"--help"}, 0, "Usage: orvalis [-d DIR | --data DIR]\n       orvalis [--help | --version]", ""},
      {{"-h"}, 0, "WNDXPATH", ""},
      {{"--version"}, 0, "orvalis (Personal Orvalis) 1.1\n", ""},
      {{"-V"}, 0, "Personal Orvalis", ""},
      {{"--frobnicate", "--help"}, 0, "Usage:", ""},
      {{"--verbose"}, 2, "", "orvalis: unknown option '--verbose'\nTry 'orvalis --help'.\n"},
      {{"mydata"}, 2, "", "unexpected argument 'mydata'"},
      {{"-d"}, 2, "", "orvalis: option '-d' needs a directory\n"},
      {{"--data", ""}, 2, "", "option '--data' needs a directory"},
      {{"-d", "a", "--data", "b"}, 2, "", "one data directory only"},
      {{"-d", "a", "extra"}, 2, "", "unexpected argument 'extra'"},
      {{"-d", "a", "--help"}, 0, "-d, --data DIR", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    Outcome r = Options(c.args);
    EXPECT_EQ(r.status, c.status);
    // An empty expectation is strict: the stream must then hold nothing, while other text need
    // only occur somewhere in it.
    if (*c.out) EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    else EXPECT_EQ(r.out, "");
    if (*c.err) EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    else EXPECT_EQ(r.err, "");
  }
  for (const auto& [args, dir] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-d", "my data"}, "my data"}, {{"--data", "/x"}, "/x"}, {{"--data=~/o"}, "~/o"}, {{}, ""}}) {
    // Starts from a value that no row expects, so the last row, which has no option, shows that
    // the directory is set to empty and not just left alone. The "~/o" row expects the tilde to
    // come back unexpanded.
    std::string got = "unset";
    EXPECT_EQ(Options(args, &got).status, -1);
    EXPECT_EQ(got, dir);
  }
  // The usage text keeps to 80 columns.
  std::string usage = Options({"--help"}).out;
  size_t start = 0;
  // nl - start is the line's length in bytes without its newline, so 80 passes and 81 fails.
  for (size_t nl; (nl = usage.find('\n', start)) != std::string::npos; start = nl + 1)
    EXPECT_LE(nl - start, 80u) << usage.substr(start, nl - start);
}

// Runs `command` in `dir` with the output captured; the exit status.
int Shell(const fs::path& dir, const std::string& command, std::string* output) {
  // The cd happens in the child shell only, so the test process keeps its own working directory.
  // The quotes let dir contain spaces.
  std::string full = "cd '" + dir.string() + "' && " + command + " 2>&1";
  std::FILE* p = ::popen(full.c_str(), "r");
  if (!p) return -1;
  output->clear();
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  // pclose returns a wait status, not the exit code, so it has to be unpacked: a command ending
  // with 2 gives 2 here. A shell ended by a signal gives -1, as does a failed popen.
  int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstalledProgram : public testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test runs going on at the same time apart; within one process the
    // tests share the name, so SetUp clears whatever is there first.
    dir_ = fs::temp_directory_path() / ("orvalis_options_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(InstalledProgram, HelpAndVersionOpenNoDataFileAndNeedNoTerminal) {
  const std::string program = ORVALIS_BINARY_DIR "/app/orvalis";
  std::string out;
  for (const char* arg : {"--version", "--help"}) {
    SCOPED_TRACE(arg);
    // A dumb terminal type and an empty stdin leave the program no terminal to work with, so
    // status 0 shows that the option was answered without one.
    EXPECT_EQ(Shell(dir_ / "data", "TERM=dumb '" + program + "' " + arg + " </dev/null", &out), 0);
    EXPECT_TRUE(Has(out, "Personal Orvalis")) << out;
    EXPECT_FALSE(Has(out, "Checking Data")) << out;
  }
  EXPECT_EQ(Shell(dir_ / "data", "'" + program + "' --bogus </dev/null", &out), 2);
  // All three runs above had this directory as their working directory, so one look at the end
  // covers them.
  EXPECT_TRUE(fs::is_empty(dir_ / "data")) << "no data file, no backup directory";
}

// -d makes the program work in a directory of its own, created owner-only
// with its parents; a start that cannot use the terminal ends before the
// backup, so failed starts never push good generations out.
TEST_F(InstalledProgram, DataDirectoryIsCreatedAndAnUnusableTerminalEndsBeforeTheBackup) {
  const std::string program = ORVALIS_BINARY_DIR "/app/orvalis";
  std::string out;
  // With "xterm" the terminal type is usable but stdin is /dev/null and the output a pipe, so the
  // start must fail the same way. This second pass also finds the directory already made by the
  // first.
  for (const char* term : {"dumb", "xterm"}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(Shell(dir_, std::string("TERM=") + term + " '" + program + "' -d mine/orvalis </dev/null", &out), 1);
    EXPECT_EQ(out, "\nChecking Data !!!\nThe window system needs a terminal.\n");
    EXPECT_TRUE(fs::exists(dir_ / "mine" / "orvalis" / "kdb001.dat"));
    EXPECT_FALSE(fs::exists(dir_ / "mine" / "orvalis" / "temp1")) << "no backup generation";
    for (const fs::path& d : {dir_ / "mine", dir_ / "mine" / "orvalis"})
      EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all) << d;
  }
  // A plain file where the directory should be gives the "Not a directory" error expected below.
  std::ofstream(dir_ / "afile") << "x";
  EXPECT_EQ(Shell(dir_, "'" + program + "' -d afile </dev/null", &out), 1);
  EXPECT_EQ(out, "orvalis: the data directory afile cannot be used: Not a directory\n");
}

TEST_F(InstalledProgram, ManualPagesAreInstalledAndRenderCleanly) {
  std::string out;
  if (Shell(dir_, "command -v man", &out) != 0) GTEST_SKIP() << "man is not installed";
  // Installs under the scratch directory, so the system's own files are not touched and TearDown
  // removes everything.
  ASSERT_EQ(Shell(dir_, "cmake --install '" ORVALIS_BINARY_DIR "' --prefix '" + (dir_ / "usr").string() +
                            "' >/dev/null", &out),
            0)
      << out;
  for (const char* page : {"orvalis", "orvalis-data"}) {
    SCOPED_TRACE(page);
    fs::path installed = dir_ / "usr" / "share" / "man" / "man1" / (std::string(page) + ".1");
    ASSERT_TRUE(fs::exists(installed));
    // man finds the page under the prefix through PATH alone (no MANPATH,
    // which would hide the system's pages) and formats it without a
    // warning; mandoc's lint finds nothing either.
    fs::create_directories(dir_ / "usr" / "bin");
    // The prefix comes first in PATH so that its page is found ahead of a copy already installed
    // on the system.
    EXPECT_EQ(Shell(dir_, "unset MANPATH; PATH='" + (dir_ / "usr" / "bin").string() + "':\"$PATH\" man -w " + page, &out), 0);
    EXPECT_EQ(out, installed.string() + "\n");
    EXPECT_EQ(Shell(dir_, "MANWIDTH=80 man --warnings -l '" + installed.string() + "' >/dev/null", &out), 0);
    EXPECT_EQ(out, "") << "warnings";
    if (Shell(dir_, "command -v mandoc", &out) == 0) {
      EXPECT_EQ(Shell(dir_, "mandoc -Tlint '" + installed.string() + "'", &out), 0);
      EXPECT_EQ(out, "") << "lint";
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "usr" / "share" / "orvalis" / "calendar.doc"));
}

}  // namespace
