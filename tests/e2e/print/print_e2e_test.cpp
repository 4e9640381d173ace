// Printing in the real program, in an 80 x 24 tmux pane, as a user would:
// type an address-book entry, open File > Print Report..., choose the
// address book, type a range and press Print; the file printer receives
// the page. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

class PrintE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("orvalis_print_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tmux_ = std::make_unique<e2e::TmuxSession>((dir_ / "tmux.sock").string());
  }
  void TearDown() override {
    tmux_.reset();
    if (!dir_.empty()) e2e::RemoveTestDir(dir_.string());
  }

  bool WaitFor(const std::string& text) { return tmux_->WaitFor(text, 20000); }
  bool WaitGone(const std::string& text) { return tmux_->WaitGone(text, 20000); }
  // Clicks `dx` cells right of where `text` is shown.
  bool ClickAt(const std::string& text, int dx) {
    int col, row;
    if (!tmux_->Find(text, &col, &row)) return false;
    tmux_->Click(col + dx, row);
    return true;
  }
  std::string Printed() {
    std::ifstream in(dir_ / "printer.out", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::unique_ptr<e2e::TmuxSession> tmux_;
};

TEST_F(PrintE2E, AnEntryTypedInIsPrintedFromTheReportDialog) {
  const std::string command =
      "cd '" + dir_.string() + "' && env WNDXPATH='" ORVALIS_SOURCE_DIR
      "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs' ORVALIS_PRINTER='file:" +
      (dir_ / "printer.out").string() + "' ASAN_OPTIONS=detect_leaks=0 '" ORVALIS_BINARY
      "'; sleep 30";
  ASSERT_TRUE(tmux_->Start(command, 80, 24));
  ASSERT_TRUE(WaitFor("Version 1.1")) << tmux_->Screen();
  for (int attempt = 0; attempt < 5 && !tmux_->WaitGone("Version 1.1", 12000); ++attempt)
    tmux_->Keys({"Enter"});
  ASSERT_TRUE(WaitFor("No Schedule for the Day !!!")) << tmux_->Screen();
  tmux_->Keys({"Enter"});
  ASSERT_TRUE(WaitGone("No Schedule for the Day !!!"));

  // Records > Address Book, then Add with the name typed in the form.
  tmux_->Keys({"F10", "Right", "Enter"});
  ASSERT_TRUE(WaitFor("Type a name")) << tmux_->Screen();
  tmux_->Type("Smith");
  tmux_->Keys({"Tab"});
  tmux_->Type("Sam");
  tmux_->Keys({"Tab", "Space"});
  ASSERT_TRUE(WaitFor("Address Book Entry")) << tmux_->Screen();
  tmux_->Type("Smith");
  tmux_->Keys({"Tab"});
  tmux_->Type("Sam");
  tmux_->Keys({"Tab"});
  tmux_->Type("1 Main St");
  ASSERT_TRUE(ClickAt("Add ", 0)) << tmux_->Screen();
  ASSERT_TRUE(WaitGone("Address Book Entry")) << tmux_->Screen();

  // File > Print Report...: the address book from A to Z.
  tmux_->Keys({"F10", "Enter", "Enter"});
  ASSERT_TRUE(WaitFor("Print Report")) << tmux_->Screen();
  ASSERT_TRUE(ClickAt("( ) Address Book", 1));
  ASSERT_TRUE(WaitFor("(•) Address Book")) << tmux_->Screen();
  ASSERT_TRUE(ClickAt("From:", 8));
  tmux_->Type("A");
  ASSERT_TRUE(ClickAt("To:", 8));
  tmux_->Type("Z");
  ASSERT_TRUE(ClickAt("Print ◄", 1));
  ASSERT_TRUE(WaitGone("Print Report")) << tmux_->Screen();

  const std::string expected = "\n\n" + std::string(34, ' ') +
                               "AddressBook\n\nSmith, Sam\n1 Main St  \n,  \n\n"
                               "Phone  - Birthdate mm-dd-yy\nComments: \n\f";
  for (int i = 0; i < 100 && Printed() != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Printed(), expected) << tmux_->Screen();
  EXPECT_EQ(fs::status(dir_ / "tempfile.000").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
