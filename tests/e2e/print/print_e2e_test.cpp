// Printing in the real program, in an 80 x 24 tmux pane, as a user would:
// type an address-book entry, open File > Print Report..., choose the
// address book, type a range and press Print; the file printer receives
// the page. Skipped when tmux is not installed.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/orvalis_e2e.h"

namespace fs = std::filesystem;

namespace {

class PrintE2E : public e2e::OrvalisE2E {
 protected:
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
};

TEST_F(PrintE2E, AnEntryTypedInIsPrintedFromTheReportDialog) {
  // The tmux server, and so the program, takes the test's environment.
  setenv("ORVALIS_PRINTER", ("file:" + (dir_ / "printer.out").string()).c_str(), 1);
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(PastStartUp()) << Screen();

  // Records > Address Book, then Add with the name typed in the form.
  Keys({"F10", "Right", "Enter"});
  ASSERT_TRUE(WaitFor("Type a name")) << Screen();
  Type("Smith");
  Keys({"Tab"});
  Type("Sam");
  Keys({"Tab", "Space"});
  ASSERT_TRUE(WaitFor("Address Book Entry")) << Screen();
  Type("Smith");
  Keys({"Tab"});
  Type("Sam");
  Keys({"Tab"});
  Type("1 Main St");
  ASSERT_TRUE(ClickAt("Add ", 0)) << Screen();
  ASSERT_TRUE(WaitGone("Address Book Entry")) << Screen();

  // File > Print Report...: the address book from A to Z.
  Keys({"F10", "Enter", "Enter"});
  ASSERT_TRUE(WaitFor("Print Report")) << Screen();
  ASSERT_TRUE(ClickAt("( ) Address Book", 1));
  ASSERT_TRUE(WaitFor("(•) Address Book")) << Screen();
  ASSERT_TRUE(ClickAt("From:", 8));
  Type("A");
  ASSERT_TRUE(ClickAt("To:", 8));
  Type("Z");
  ASSERT_TRUE(ClickAt("Print ◄", 1));
  ASSERT_TRUE(WaitGone("Print Report")) << Screen();

  const std::string expected = "\n\n" + std::string(34, ' ') +
                               "AddressBook\n\nSmith, Sam\n1 Main St  \n,  \n\n"
                               "Phone  - Birthdate mm-dd-yy\nComments: \n\f";
  for (int i = 0; i < 100 && Printed() != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Printed(), expected) << Screen();
  EXPECT_EQ(fs::status(dir_ / "tempfile.000").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(EndSession(), "0") << Screen();
}

}  // namespace
