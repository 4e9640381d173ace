// The command line: --help and --version are answered before anything else
// (no data file, no terminal), any other argument is refused; the manual
// pages render cleanly and are installed where man finds them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"

namespace {

namespace fs = std::filesystem;

// Checks the command line at two levels: MAIN_Options called directly, with temporary files
// standing in for its two output streams, and the built program and its manual pages run through a
// shell. Options() returns the status and both texts as an Outcome, while Shell() returns an exit
// status and fills in the output. The tests that run commands share a fixture whose scratch
// directory is made anew for each.
struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Slurp(std::FILE* f) {
  std::string text;
  // Writing left the position at the end of the file, so without the rewind nothing would be read.
  // C also requires a repositioning between writing to a stream and reading from it.
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

Outcome Options(std::vector<std::string> args) {
  args.insert(args.begin(), "orvalis");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here on. The program
  // name is inserted before this loop because an insertion can move the strings.
  for (auto& a : args) argv.push_back(a.data());
  // Ends the array as argv[argc] does in main; the count passed below comes from args and leaves
  // this entry out.
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome r;
  r.status = MAIN_Options(static_cast<int>(args.size()), argv.data(), out, err);
  r.out = Slurp(out);
  r.err = Slurp(err);
  std::fclose(out);
  std::fclose(err);
  return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Options, HelpAndVersionAreAnsweredOtherArgumentsRefused) {
  // Status -1 means no argument was given to answer, 0 that help or version was printed, and 2
  // that an argument was refused. The row with "--frobnicate" shows that --help wins even after an
  // unknown option.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // a part of what is printed on stdout ("" none)
    const char* err;  // the same on stderr
  } cases[] = {
      {{}, -1, "", ""},
      {{"--help"}, 0, "Usage: orvalis [--help | --version]", ""},
      {{"-h"}, 0, "WNDXPATH", ""},
      {{"--version"}, 0, "orvalis (Personal Orvalis) 1.1\n", ""},
      {{"-V"}, 0, "Personal Orvalis", ""},
      {{"--frobnicate", "--help"}, 0, "Usage:", ""},
      {{"--verbose"}, 2, "", "orvalis: unknown option '--verbose'\nTry 'orvalis --help'.\n"},
      {{"mydata"}, 2, "", "unexpected argument 'mydata'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    Outcome r = Options(c.args);
    EXPECT_EQ(r.status, c.status);
    // An empty expected text demands an empty stream. It needs its own branch because find("")
    // succeeds on whatever was printed.
    if (*c.out) EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    else EXPECT_EQ(r.out, "");
    if (*c.err) EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    else EXPECT_EQ(r.err, "");
  }
  // The usage text keeps to 80 columns.
  std::string usage = Options({"--help"}).out;
  size_t start = 0;
  for (size_t nl; (nl = usage.find('\n', start)) != std::string::npos; start = nl + 1)
    EXPECT_LE(nl - start, 80u) << usage.substr(start, nl - start);
}

// Runs `command` in `dir` with the output captured; the exit status.
int Shell(const fs::path& dir, const std::string& command, std::string* output) {
  std::string full = "cd '" + dir.string() + "' && " + command + " 2>&1";
  std::FILE* p = ::popen(full.c_str(), "r");
  if (!p) return -1;
  output->clear();
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  int status = ::pclose(p);
  // A command ended by a signal gives -1, as a failed popen does, so it cannot pass for one of the
  // statuses 0 and 2 expected below.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstalledProgram : public testing::Test {
 protected:
  void SetUp() override {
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
    // The program starts inside the empty data directory, so a file it made under a relative name
    // would be seen by the is_empty check at the end.
    EXPECT_EQ(Shell(dir_ / "data", "TERM=dumb '" + program + "' " + arg + " </dev/null", &out), 0);
    EXPECT_TRUE(Has(out, "Personal Orvalis")) << out;
    EXPECT_FALSE(Has(out, "Checking Data")) << out;
  }
  EXPECT_EQ(Shell(dir_ / "data", "'" + program + "' --bogus </dev/null", &out), 2);
  EXPECT_TRUE(fs::is_empty(dir_ / "data")) << "no data file, no backup directory";
}

TEST_F(InstalledProgram, ManualPagesAreInstalledAndRenderCleanly) {
  std::string out;
  // "command -v" fails when the shell finds no man, and the test is then skipped, not failed.
  if (Shell(dir_, "command -v man", &out) != 0) GTEST_SKIP() << "man is not installed";
  // The prefix lies in the scratch directory, so the installation goes away with it in TearDown.
  ASSERT_EQ(Shell(dir_, "cmake --install '" ORVALIS_BINARY_DIR "' --prefix '" + (dir_ / "usr").string() +
                            "' >/dev/null", &out),
            0)
      << out;
  for (const char* page : {"orvalis", "orvalis-data"}) {
    SCOPED_TRACE(page);
    fs::path installed = dir_ / "usr" / "share" / "man" / "man1" / (std::string(page) + ".1");
    ASSERT_TRUE(fs::exists(installed));
    // man finds the page under the prefix and formats it without a warning.
    EXPECT_EQ(Shell(dir_, "MANPATH='" + (dir_ / "usr" / "share" / "man").string() + "' man -w " + page, &out), 0);
    // MANPATH names only the new prefix, so a copy of the page installed elsewhere on the system
    // cannot satisfy this. The newline is the one man -w prints after the path.
    EXPECT_EQ(out, installed.string() + "\n");
    EXPECT_EQ(Shell(dir_, "MANWIDTH=80 man --warnings -l '" + installed.string() + "' >/dev/null", &out), 0);
    EXPECT_EQ(out, "") << "warnings";
  }
  EXPECT_TRUE(fs::exists(dir_ / "usr" / "share" / "orvalis" / "calendar.doc"));
}

}  // namespace
