// A fixture for the end-to-end tests of the real program: a fresh directory,
// a private tmux server, the program started there at 80 x 24 with its
// resources from the source tree, and the steps every session takes (past
// the about box and the start-of-day reminder, the end of the session).
//
// Header only: the including test defines ORVALIS_SOURCE_DIR (every test
// does) and ORVALIS_BINARY, the program's path.
//
//   class MyE2E : public e2e::OrvalisE2E {};
//   TEST_F(MyE2E, Something) {
//     ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
//     ASSERT_TRUE(PastStartUp()) << Screen();
//     ...
//     EXPECT_EQ(EndSession(), "0") << Screen();
//   }
#pragma once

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

namespace e2e {

class OrvalisE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("orvalis_e2e_" + std::string(info->test_suite_name()) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tmux_ = std::make_unique<TmuxSession>((dir_ / "tmux.sock").string());
  }
  void TearDown() override {
    tmux_.reset();  // kills the server, removes its socket
    if (!dir_.empty()) RemoveTestDir(dir_.string());
  }

  // Starts the program in the test directory, 80 x 24, on an xterm-like
  // terminal (its mouse reports are the SGR ones Click sends). The shell
  // only runs it and writes its exit status; every path is a fixed test
  // path, quoted.
  bool StartProgram() {
    const std::string command =
        "cd '" + dir_.string() + "' && env WNDXPATH='" ORVALIS_SOURCE_DIR
        "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs' ASAN_OPTIONS=detect_leaks=0 "
        "TERM=xterm-256color '" ORVALIS_BINARY "'; echo $? > status; sleep 30";
    return tmux_->Start(command, 80, 24);
  }

  std::string Screen() { return tmux_->Screen(); }
  void Keys(const std::vector<std::string>& keys) { tmux_->Keys(keys, 30); }
  void Type(const std::string& text) { tmux_->Type(text); }
  bool WaitFor(const std::string& text, int seconds = 20) { return tmux_->WaitFor(text, seconds * 1000); }
  bool WaitGone(const std::string& text, int seconds = 20) { return tmux_->WaitGone(text, seconds * 1000); }
  // Clicks the middle of the first place `text` is shown; false when it is not.
  bool Click(const std::string& text) {
    int col = 0, row = 0;
    if (!tmux_->Find(text, &col, &row)) return false;
    tmux_->Click(col + static_cast<int>(text.size()) / 2, row);
    return true;
  }

  // Acknowledges the about box until it goes (a key sent while the program
  // is still starting may come too early), then the start-of-day reminder
  // that follows it (the schedule is empty at first).
  bool PastStartUp() {
    if (!WaitFor("Version 1.1")) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
      Keys({"Enter"});
      if (WaitGone("Version 1.1", 12)) return PastReminder();
    }
    return false;
  }
  bool PastReminder() {
    if (!WaitFor("No Schedule for the Day !!!")) return false;
    Keys({"Enter"});
    return WaitGone("No Schedule for the Day !!!");
  }

  // File > End Session, OK; the program's exit status ("" when it did not
  // end within 20 seconds).
  std::string EndSession() {
    Keys({"F10", "Home"});
    if (!WaitFor("End Session")) return "";
    Keys({"E", "Enter"});
    Keys({"Enter"});
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Status().empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Status();
  }
  std::string Status() {
    std::ifstream in(dir_ / "status");
    std::string s;
    std::getline(in, s);
    return s;
  }

  std::filesystem::path dir_;
  std::unique_ptr<TmuxSession> tmux_;
};

}  // namespace e2e
