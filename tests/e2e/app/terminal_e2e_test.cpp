// The real program in tmux under an interactive shell, as a user starts
// it: Ctrl-Z gives the terminal back to the shell and fg brings the whole
// screen back; at the end the shell's next line comes below the text
// screen's last line; 8-colour terminal types are drawn in colour.
// Skipped when tmux or bash is not installed.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

class TerminalE2E : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
    dir_ = fs::temp_directory_path() / ("orvalis_term_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tmux_ = std::make_unique<e2e::TmuxSession>((dir_ / "tmux.sock").string());
    // An interactive shell with job control and a plain prompt.
    ASSERT_TRUE(tmux_->Start("env PS1='shell$ ' /bin/bash --norc --noprofile -i", 100, 30));
    ASSERT_TRUE(tmux_->WaitFor("shell$", 10000)) << tmux_->Screen();
  }
  void TearDown() override {
    tmux_.reset();
    if (!dir_.empty()) e2e::RemoveTestDir(dir_.string());
  }

  // Types the command line that runs the program under TERM=`term` (alone:
  // a list would go on when the program stops); waits past the about box
  // and the reminder.
  void StartProgram(const std::string& term) {
    tmux_->Type("cd '" + dir_.string() + "' && TERM=" + term + " WNDXPATH='" ORVALIS_SOURCE_DIR
                "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs' ASAN_OPTIONS=detect_leaks=0 '" ORVALIS_BINARY
                "'\r");
    ASSERT_TRUE(tmux_->WaitFor("Version 1.1")) << tmux_->Screen();
    tmux_->Keys({"Enter"});
    ASSERT_TRUE(tmux_->WaitFor("No Schedule for the Day !!!")) << tmux_->Screen();
    tmux_->Keys({"Enter"});
    ASSERT_TRUE(tmux_->WaitGone("No Schedule for the Day !!!")) << tmux_->Screen();
  }
  // Alt-X, the end box, OK: the program ends with status 0 and the shell
  // prompts again. Returns the screen as the program left it.
  std::vector<std::string> EndSession() {
    tmux_->Keys({"M-x"});
    EXPECT_TRUE(tmux_->WaitFor("This will end your Kestrune session")) << tmux_->Screen();
    tmux_->Keys({"Enter"});
    EXPECT_TRUE(tmux_->WaitGone("F10 Menu")) << tmux_->Screen();
    // The shell's prompt, on the last line written.
    std::vector<std::string> left;
    for (long long end = e2e::NowMs() + 10000; e2e::NowMs() < end;) {
      left = Rows();
      while (!left.empty() && left.back().empty()) left.pop_back();
      if (!left.empty() && left.back().find("shell$") != std::string::npos) break;
      usleep(100000);
    }
    tmux_->Type("echo status=$?\r");
    EXPECT_TRUE(tmux_->WaitFor("status=0")) << tmux_->Screen();
    return left;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream in(tmux_->Screen());
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }

  fs::path dir_;
  std::unique_ptr<e2e::TmuxSession> tmux_;
};

TEST_F(TerminalE2E, CtrlZGivesTheTerminalBackAndFgRedrawsEverything) {
  StartProgram("tmux-256color");
  tmux_->Keys({"C-z"});
  ASSERT_TRUE(tmux_->WaitFor("Stopped")) << tmux_->Screen();
  EXPECT_EQ(tmux_->Screen().find("F10 Menu"), std::string::npos) << tmux_->Screen();
  // The shell has the terminal: what is typed is the shell's.
  tmux_->Type("echo shell-here\r");
  ASSERT_TRUE(tmux_->WaitFor("shell-here")) << tmux_->Screen();
  tmux_->Type("fg\r");
  ASSERT_TRUE(tmux_->WaitFor("F10 Menu")) << tmux_->Screen();
  ASSERT_TRUE(tmux_->WaitFor("Sun Mon Tue Wed Thu Fri Sat")) << tmux_->Screen();
  EXPECT_TRUE(tmux_->WaitGone("shell-here", 3000)) << "every cell drawn again\n" << tmux_->Screen();
  // Keys work again.
  tmux_->Keys({"F10"});
  ASSERT_TRUE(tmux_->WaitFor("Print Report")) << tmux_->Screen();
  tmux_->Keys({"Escape"});
  EndSession();
}

class TerminalTypeE2E : public TerminalE2E {};

// xterm gives the text screen back (its alternate screen): the prompt
// comes on the line below "Backup in Progress !!!", never over it. The
// Linux console has no alternate screen: the prompt comes below the
// program's last row.
TEST_P(TerminalTypeE2E, ColoursOnEightColourTerminalsAndThePromptBelowTheLastLine) {
  const std::string term = GetParam();
  StartProgram(term);
  // The desktop's blue on light grey: colour sequences reach the terminal.
  const std::string attrs = tmux_->Tmux({"capture-pane", "-p", "-e", "-t", "e2e"});
  EXPECT_NE(attrs.find("\033[34m"), std::string::npos) << attrs.substr(0, 400);
  const std::vector<std::string> rows = EndSession();
  ASSERT_GE(rows.size(), 2u);
  const size_t prompt = rows.size() - 1;
  EXPECT_EQ(rows[prompt], "shell$") << "the prompt at the start of a line of its own";
  if (term == "xterm") EXPECT_EQ(rows[prompt - 1], "Backup in Progress !!!") << tmux_->Screen();
  else EXPECT_NE(rows[prompt - 1].find("\xe2\x96\x91"), std::string::npos) << tmux_->Screen();
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeE2E, testing::Values("xterm", "linux"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
