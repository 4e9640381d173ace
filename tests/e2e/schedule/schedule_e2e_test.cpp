// The schedule in the real program, in an 80 x 24 tmux pane, used as a user
// would with keys and clicks: add an entry, browse to it, list it, edit it
// and mark it done, delete it. Skipped when tmux is not installed.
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

// Screen cells of the buttons and radio buttons clicked (the dialogs of
// co11.rsc: the search window's content begins at column 2, row 2; the
// form's at column 2, row 3).
struct Cell {
  int col, row;
};
constexpr Cell kList{5, 2}, kAdd{13, 9}, kEdit{20, 9}, kDelete{28, 9};
constexpr Cell kByName{32, 11}, kOpen{41, 11}, kNext{66, 11}, kNameField{12, 5};
constexpr Cell kAction{6, 3}, kDone{17, 19};

class ScheduleE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("orvalis_sche_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tmux_ = std::make_unique<e2e::TmuxSession>((dir_ / "tmux.sock").string());
  }
  void TearDown() override {
    tmux_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string Screen() { return tmux_->Screen(); }
  void Keys(const std::vector<std::string>& keys) { tmux_->Keys(keys, 30); }
  void Type(const std::string& text) { tmux_->Type(text); }
  void Click(Cell c) {
    tmux_->Click(c.col, c.row);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  bool WaitFor(const std::string& text, int seconds = 20) { return tmux_->WaitFor(text, seconds * 1000); }
  bool WaitGone(const std::string& text, int seconds = 20) { return tmux_->WaitGone(text, seconds * 1000); }
  bool StartProgram() {
    const std::string command =
        "cd '" + dir_.string() + "' && env WNDXPATH='" ORVALIS_SOURCE_DIR
        "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs' ASAN_OPTIONS=detect_leaks=0 '"
        ORVALIS_BINARY "'; echo $? > status; sleep 30";
    return tmux_->Start(command, 80, 24);
  }
  // The about box, then the start-of-day reminder (the schedule is empty).
  bool PastStart() {
    if (!WaitFor("Version 1.1")) return false;
    bool gone = false;
    for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
      Keys({"Enter"});
      gone = WaitGone("Version 1.1", 12);
    }
    if (!gone || !WaitFor("No Schedule for the Day !!!")) return false;
    Keys({"Enter"});
    return WaitGone("No Schedule for the Day !!!");
  }
  std::string Status() {
    std::ifstream in(dir_ / "status");
    std::string s;
    std::getline(in, s);
    return s;
  }
  // Acknowledges an alert that says `text`.
  bool Alert(const std::string& text) {
    if (!WaitFor(text)) return false;
    Keys({"Enter"});
    return WaitGone(text);
  }

  fs::path dir_;
  std::unique_ptr<e2e::TmuxSession> tmux_;
};

TEST_F(ScheduleE2E, AddBrowseListEditMarkDoneAndDeleteAnEntry) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(PastStart()) << Screen();

  // Records > Schedule.
  Keys({"F10", "Right", "Down", "Down", "Enter"});
  ASSERT_TRUE(WaitFor("Browse:")) << Screen();

  // Add: the form opens on the month; Enter moves from field to field.
  Click(kAdd);
  ASSERT_TRUE(WaitFor("Schedule Entry")) << Screen();
  Type("12");
  Keys({"Enter"});
  Type("24");
  Keys({"Enter"});
  Type("26");
  Keys({"Enter"});
  Type("09");
  Keys({"Enter"});
  Type("30");
  Keys({"Enter"});
  Type("PM");
  Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Space"});  // am/pm -> Meeting
  Keys({"Tab", "Tab", "Tab", "Tab"});                  // -> Other, Client, Other name, name
  Type("Dentist");
  Keys({"Tab"});
  Type("Check-up");
  Click(kAction);
  ASSERT_TRUE(WaitGone("Schedule Entry")) << Screen();

  // Browse by name: the entry comes up in the search window, time and all.
  Click(kByName);
  Click(kNameField);
  Type("D");
  Click(kNext);
  ASSERT_TRUE(WaitFor("Dentist")) << Screen();
  EXPECT_TRUE(WaitFor("(•) Meeting")) << Screen();

  // List: the entry's line; OK picks it.
  Click(kList);
  ASSERT_TRUE(WaitFor("12-24-26|pm0930|Meeting")) << Screen();
  EXPECT_TRUE(WaitFor("Lines: 1")) << Screen();
  Keys({"Tab", "Space"});  // the lines -> OK
  ASSERT_TRUE(WaitGone("Lines:")) << Screen();

  // Edit: the form shows the entry; mark it done and store it.
  Click(kEdit);
  ASSERT_TRUE(WaitFor("Check-up")) << Screen();
  Click(kDone);
  ASSERT_TRUE(WaitFor("Done on: ")) << Screen();
  Click(kAction);
  ASSERT_TRUE(WaitGone("Check-up")) << Screen();

  // No open entry is left.
  Click(kOpen);
  Click(kNext);
  ASSERT_TRUE(Alert("No Open Schedule")) << Screen();

  // Delete: the fields still hold the entry.
  Click(kDelete);
  ASSERT_TRUE(WaitFor("Check-up")) << Screen();
  Click(kAction);
  ASSERT_TRUE(WaitGone("Check-up")) << Screen();
  Click(kEdit);
  ASSERT_TRUE(Alert("Schedule Not Found")) << Screen();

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
