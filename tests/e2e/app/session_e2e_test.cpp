// One whole session of the real program in tmux, in a fresh directory:
// the text-screen start, the calendar and the clock, the about box and the
// reminder after it, a menu opened by keyboard, the notepad and the
// calculator, and the end of the session with status 0; a session told to
// stop from outside. Skipped when tmux is not installed.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

class SessionE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("orvalis_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tmux_ = std::make_unique<e2e::TmuxSession>((dir_ / "tmux.sock").string());
  }
  void TearDown() override {
    tmux_.reset();
    if (!dir_.empty()) e2e::RemoveTestDir(dir_.string());
  }

  // Starts the program in the test directory; the shell only runs it and
  // writes its process id (the inner shell execs the program) and its exit
  // status; every path is a fixed test path, quoted.
  bool StartProgram(int cols = 100, int rows = 30) {
    fs::remove(dir_ / "status");
    const std::string command =
        "cd '" + dir_.string() + "' && sh -c 'echo $$ > pid; exec env WNDXPATH=\"" ORVALIS_SOURCE_DIR
        "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs\" ASAN_OPTIONS=detect_leaks=0 \"" ORVALIS_BINARY
        "\"'; echo $? > status; sleep 30";
    return tmux_->Start(command, cols, rows);
  }
  int Pid() {
    std::ifstream in(dir_ / "pid");
    int pid = 0;
    in >> pid;
    return pid;
  }
  std::string Screen() { return tmux_->Screen(); }
  void Keys(const std::vector<std::string>& keys) { tmux_->Keys(keys, 30); }
  void Type(const std::string& text) { tmux_->Type(text); }
  bool WaitFor(const std::string& text, int seconds = 20) { return tmux_->WaitFor(text, seconds * 1000); }
  bool WaitGone(const std::string& text, int seconds = 20) { return tmux_->WaitGone(text, seconds * 1000); }
  std::string Status() {
    std::ifstream in(dir_ / "status");
    std::string s;
    std::getline(in, s);
    return s;
  }
  bool WaitStatus(int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Status().empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !Status().empty();
  }

  fs::path dir_;
  std::unique_ptr<e2e::TmuxSession> tmux_;
};

TEST_F(SessionE2E, StartUseNotepadAndCalculatorThenEndSession) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";

  ASSERT_TRUE(WaitFor("Version 1.1")) << Screen();
  EXPECT_TRUE(fs::exists(dir_ / "kdb001.dat"));
  EXPECT_TRUE(fs::exists(dir_ / "temp1" / "gen-000001" / "kdb001.dat"));
  EXPECT_NE(Screen().find(" 05 "), std::string::npos) << Screen();
  // The calendar and the clock are already up behind the box.
  EXPECT_NE(Screen().find("Sun Mon Tue Wed Thu Fri Sat"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("Clock"), std::string::npos) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Version 1.1", 15)) << Screen();
  // After the countdown, the start-of-day reminder: nothing in the new files.
  ASSERT_TRUE(WaitFor("No Schedule for the Day !!!")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("No Schedule for the Day !!!")) << Screen();

  // A menu by keyboard: F10 opens the bar, the Desk menu holds the notepad.
  Keys({"F10"});
  ASSERT_TRUE(WaitFor("Print Report")) << Screen();
  Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Print Report")) << Screen();

  Keys({"F10", "Right", "Right", "Right"});
  ASSERT_TRUE(WaitFor("Calculator")) << Screen();
  Keys({"N"});  // the hotkey of Notepad chooses it
  ASSERT_TRUE(WaitFor("Notepad")) << Screen();
  Type("hello from tmux");
  ASSERT_TRUE(WaitFor("hello from tmux")) << Screen();

  // The calculator from the menu too.
  Keys({"F10", "Right", "Right", "Right"});
  ASSERT_TRUE(WaitFor("Calculator")) << Screen();
  Keys({"C"});
  ASSERT_TRUE(WaitFor("+/-")) << Screen();
  Type("12+7=");
  ASSERT_TRUE(WaitFor(" 19")) << Screen();

  // End Session: the notepad's unsaved text is offered for saving first.
  Keys({"F10", "Home"});
  ASSERT_TRUE(WaitFor("End Session")) << Screen();
  Keys({"E"});
  ASSERT_TRUE(WaitFor("This will end your Kestrune session")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitFor("Don't Save")) << Screen();
  Keys({"Tab", "Space"});  // "Don't Save"
  WaitStatus();
  EXPECT_EQ(Status(), "0") << Screen();
}

// Told to stop from outside during a session (SIGTERM; SIGHUP, as when its
// terminal goes away), the program ends with 128 + the signal, the data
// files closed as at the end of a session: the next start opens them.
class SessionE2ESignal : public SessionE2E, public testing::WithParamInterface<int> {};

TEST_P(SessionE2ESignal, StopsWithTheSignalsStatusAndTheFilesClosed) {
  const int sig = GetParam();
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(WaitFor("Version 1.1")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Version 1.1", 15)) << Screen();
  ASSERT_TRUE(WaitFor("No Schedule for the Day !!!")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("No Schedule for the Day !!!")) << Screen();
  // A change, so that the files are marked in use until they are closed.
  Keys({"F10", "Right", "A"});
  ASSERT_TRUE(WaitFor("Last name:")) << Screen();
  Keys({"Tab", "Tab", "Space"});  // Add
  ASSERT_TRUE(WaitFor("Telephone:")) << Screen();
  Type("Jones");
  Keys({"Tab"});
  Type("Ann");
  for (int i = 0; i < 10; ++i) Keys({"Tab"});  // first name -> the Add button
  Keys({"Space"});
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();
  ASSERT_GT(Pid(), 0);
  ASSERT_EQ(kill(Pid(), sig), 0);
  ASSERT_TRUE(WaitStatus()) << Screen();
  EXPECT_EQ(Status(), std::to_string(128 + sig)) << Screen();

  tmux_->Stop();
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  EXPECT_TRUE(WaitFor("Version 1.1")) << Screen();
  EXPECT_EQ(Screen().find("IFIL"), std::string::npos) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionE2ESignal, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace
