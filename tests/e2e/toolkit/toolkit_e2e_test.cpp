// The toolkit on a real terminal: the demo program in tmux, worked from the
// keyboard and the mouse. Skipped when tmux is not installed.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

class ToolkitE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("tk_e2e_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    tmux_ = std::make_unique<e2e::TmuxSession>((dir_ / "tmux.sock").string());
    std::string cmd = "cd '" + dir_.string() + "' && LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color '" +
                      std::string(DEMO_BINARY) + "'; echo \"exit=$?\" > status.txt; sleep 30";
    ASSERT_TRUE(tmux_->Start(cmd, 100, 30)) << "tmux new-session failed";
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string Screen() { return tmux_->Screen(); }
  void Keys(const std::vector<std::string>& keys) { tmux_->Keys(keys); }
  bool WaitFor(const std::string& text, int ms = 5000) { return tmux_->WaitFor(text, ms); }
  std::string Read(const char* name) {
    std::ifstream in(dir_ / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::unique_ptr<e2e::TmuxSession> tmux_;
};

TEST_F(ToolkitE2E, DialogOfEveryKindFromTheKeyboard) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10"});
  ASSERT_TRUE(WaitFor("Every Kind")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitFor("Line two")) << Screen();
  std::string s = Screen();
  EXPECT_NE(s.find("Married"), std::string::npos) << s;
  EXPECT_NE(s.find("adams"), std::string::npos) << s;
  // Type into the field, press the button, pick a row, check the box.
  Keys({"H", "e", "l", "l", "o", "Tab", "Space"});
  ASSERT_TRUE(WaitFor("Hello")) << Screen();
  Keys({"Tab", "Space", "Tab", "Tab", "Down", "Down"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string log = Read("demo.log");
  EXPECT_NE(log.find("item 3 value 1 field \"Hello\""), std::string::npos) << log;
  EXPECT_NE(log.find("item 4 value 1"), std::string::npos) << log;
  EXPECT_NE(log.find("row 3"), std::string::npos) << log;
  // Leave through the menu and the OK box: the terminal comes back.
  Keys({"F10", "Up", "Enter"});
  ASSERT_TRUE(WaitFor("Leave the demo?")) << Screen();
  Keys({"Enter"});
  for (int t = 0; t < 5000 && Read("status.txt").empty(); t += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Read("status.txt"), "exit=0\n");
  EXPECT_EQ(Screen().find("Every Kind"), std::string::npos) << Screen();
}

TEST_F(ToolkitE2E, MouseClicksReachTheItems) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10", "Enter"});
  ASSERT_TRUE(WaitFor("Line two")) << Screen();
  // Find the "Close" button on the screen and click it through tmux.
  int col = -1, row = -1;
  ASSERT_TRUE(tmux_->Find("Close", &col, &row)) << Screen();
  tmux_->Click(col, row);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string log = Read("demo.log");
  EXPECT_NE(log.find("item 14"), std::string::npos) << log << Screen();
}

// Sequences the terminal library has no key for never reach a field as
// text; the keys typed after them still do.
TEST_F(ToolkitE2E, UnknownEscapeSequencesAreNotTyped) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10", "Enter"});
  ASSERT_TRUE(WaitFor("Line two")) << Screen();
  tmux_->Type("ab");
  tmux_->Type("\033[123;45x");
  tmux_->Type("\033[?1;2c");
  tmux_->Type("cd");
  ASSERT_TRUE(WaitFor("abcd")) << Screen();
  std::string s = Screen();
  EXPECT_EQ(s.find("123;45"), std::string::npos) << s;
  EXPECT_EQ(s.find("1;2c"), std::string::npos) << s;
  // Home and End as tmux sends them, whatever TERM's description says.
  Keys({"Home"});
  tmux_->Type("X");
  Keys({"End"});
  tmux_->Type("Y");
  EXPECT_TRUE(WaitFor("XabcdY")) << Screen();
}

// The focused button is plainly marked on the terminal: it is drawn
// otherwise than its neighbours.
TEST_F(ToolkitE2E, TheFocusedButtonLooksDifferent) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  EXPECT_NE(Screen().find("F10 Menu"), std::string::npos) << Screen();
  Keys({"F10", "Enter"});
  ASSERT_TRUE(WaitFor("Line two")) << Screen();
  // The escapes before the caption of a button tell how it is drawn.
  auto look = [&](const std::string& caption) {
    std::string s = tmux_->Screen(true);
    size_t p = s.find(caption);
    if (p == std::string::npos) return std::string("absent");
    size_t esc = s.rfind("\033[", p);
    return esc == std::string::npos ? std::string() : s.substr(esc, p - esc);
  };
  std::string before = look("Press");
  Keys({"Tab"});  // from the field to the button
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string focused = look("Press");
  EXPECT_NE(focused, before) << tmux_->Screen(true);
}

// Ended by a signal from outside, the program gives the terminal back.
class ToolkitE2ESignal : public ToolkitE2E, public testing::WithParamInterface<int> {};

TEST_P(ToolkitE2ESignal, TerminalIsRestored) {
  const int sig = GetParam();
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10", "Enter"});
  ASSERT_TRUE(WaitFor("Every Kind")) << Screen();
  int pid = std::atoi(Read("demo.pid").c_str());
  ASSERT_GT(pid, 0);
  kill(pid, sig);
  for (int t = 0; t < 5000 && Read("status.txt").empty(); t += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Read("status.txt"), "exit=" + std::to_string(128 + sig) + "\n");  // ended by the signal
  // The alternate screen is gone: the window system's screen is not shown.
  EXPECT_EQ(Screen().find("Every Kind"), std::string::npos) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Signals, ToolkitE2ESignal, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM  ? "Sigterm"
                                              : info.param == SIGHUP ? "Sighup"
                                                                     : "Sigint");
                         });

}  // namespace
