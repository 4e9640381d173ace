// The comments in the real program, in an 80 x 24 tmux pane, with the
// keyboard and the mouse as a user would: add a comment, list it and pick
// it, edit it, delete it. Skipped when tmux is not installed.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

class CommentsE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("orvalis_comm_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tmux_ = std::make_unique<e2e::TmuxSession>((dir_ / "tmux.sock").string());
  }
  void TearDown() override {
    tmux_.reset();  // kills the server, removes its socket
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string Screen() { return tmux_->Screen(); }
  void Keys(const std::vector<std::string>& keys) { tmux_->Keys(keys, 30); }
  void Type(const std::string& text) { tmux_->Type(text); }
  bool WaitFor(const std::string& text, int seconds = 20) { return tmux_->WaitFor(text, seconds * 1000); }
  bool WaitGone(const std::string& text, int seconds = 20) { return tmux_->WaitGone(text, seconds * 1000); }
  // Clicks the middle of `text` where it is shown; false when it is not.
  bool Click(const std::string& text) {
    int col = 0, row = 0;
    if (!tmux_->Find(text, &col, &row)) return false;
    tmux_->Click(col + static_cast<int>(text.size()) / 2, row);
    return true;
  }
  // Starts the program in the test directory, 80 x 24, on a terminal type
  // whose mouse reports are the SGR ones Click sends. The shell only runs
  // it and writes its exit status; every path is a fixed test path, quoted.
  bool StartProgram() {
    const std::string command =
        "cd '" + dir_.string() + "' && env WNDXPATH='" ORVALIS_SOURCE_DIR
        "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs' ASAN_OPTIONS=detect_leaks=0 TERM=xterm-256color '"
        ORVALIS_BINARY "'; echo $? > status; sleep 30";
    return tmux_->Start(command, 80, 24);
  }
  // Acknowledges the about box until it goes (a key sent while the program
  // is still starting may come too early).
  bool PastAboutBox() {
    if (!WaitFor("Version 1.1")) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
      Keys({"Enter"});
      if (WaitGone("Version 1.1", 12)) return true;
    }
    return false;
  }
  std::string Status() {
    std::ifstream in(dir_ / "status");
    std::string s;
    std::getline(in, s);
    return s;
  }

  fs::path dir_;
  std::unique_ptr<e2e::TmuxSession> tmux_;
};

TEST_F(CommentsE2E, AddListEditAndDeleteAComment) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(PastAboutBox()) << Screen();

  // Records > Comments: the fourth item.
  Keys({"F10", "Right"});
  ASSERT_TRUE(WaitFor("Comments")) << Screen();
  Keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(WaitFor("Browse:")) << Screen();

  // Add, with the mouse; the form starts in the month, Enter moves on.
  ASSERT_TRUE(Click(" Add ")) << Screen();
  ASSERT_TRUE(WaitFor("Description:")) << Screen();
  for (const char* part : {"01", "05", "94", "09", "30", "AM", "Smith", "Call back"}) {
    Type(part);
    Keys({"Enter"});
  }
  Type("About the lease");
  Keys({"Tab", "Space"});  // from the detail round to the Add button
  ASSERT_TRUE(WaitGone("Description:")) << Screen();

  // List the comments of names beginning with S and pick the one line.
  Keys({"BTab"});  // the Add button back to the name
  Type("S");
  ASSERT_TRUE(WaitFor("Name:  S")) << Screen();
  ASSERT_TRUE(Click(" List ")) << Screen();
  ASSERT_TRUE(WaitFor("01-05-94am0930Smith")) << Screen();
  Keys({"Tab", "Space"});  // the list, then OK
  ASSERT_TRUE(WaitGone("Lines:")) << Screen();
  ASSERT_TRUE(WaitFor("am/pm: am")) << Screen();

  // Edit: the form shows the comment in full; a new description.
  ASSERT_TRUE(Click(" Edit ")) << Screen();
  ASSERT_TRUE(WaitFor("About the lease")) << Screen();
  for (int i = 0; i < 7; ++i) Keys({"Tab"});  // the month to the description
  Type("Called back");
  Keys({"BTab", "BTab", "BTab", "BTab", "BTab", "BTab", "BTab", "BTab", "BTab", "Space"});
  ASSERT_TRUE(WaitGone("About the lease")) << Screen();

  ASSERT_TRUE(Click(" Edit ")) << Screen();
  ASSERT_TRUE(WaitFor("Called back")) << Screen();
  ASSERT_TRUE(Click(" Cancel ")) << Screen();
  ASSERT_TRUE(WaitGone("Called back")) << Screen();

  // Delete: the form shows the comment with its Delete button.
  ASSERT_TRUE(Click(" Delete ")) << Screen();
  ASSERT_TRUE(WaitFor("Called back")) << Screen();
  Keys({"BTab", "BTab", "Space"});  // the month, Cancel, Delete
  ASSERT_TRUE(WaitGone("Called back")) << Screen();

  // It is gone.
  ASSERT_TRUE(Click(" Edit ")) << Screen();
  ASSERT_TRUE(WaitFor("Comment not found !!!")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Comment not found !!!")) << Screen();

  // End the session.
  Keys({"F10", "Home"});
  ASSERT_TRUE(WaitFor("End Session")) << Screen();
  Keys({"E", "Enter"});
  Keys({"Enter"});
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Status().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Status(), "0") << Screen();
}

}  // namespace
