// The address book in the real program, in an 80 x 24 tmux pane, typed as a
// user would: add an entry, find it, edit it, delete it. Skipped when tmux
// is not installed.
#include <chrono>
#include <thread>

#include "tests/e2e/orvalis_e2e.h"

namespace {

class AddressBookE2E : public e2e::OrvalisE2E {};

TEST_F(AddressBookE2E, AddFindEditAndDeleteAnEntry) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(WaitFor("Version 1.1")) << Screen();
  // The about box counts down once acknowledged; a key sent while the
  // program is still starting may be lost, so acknowledge until it goes.
  bool gone = false;
  for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
    Keys({"Enter"});
    gone = WaitGone("Version 1.1", 12);
  }
  ASSERT_TRUE(gone) << Screen();
  ASSERT_TRUE(PastReminder()) << Screen();

  // Records > Address Book.
  Keys({"F10", "Right"});
  ASSERT_TRUE(WaitFor("Address Book")) << Screen();
  Keys({"A"});  // the hotkey of Address Book chooses it
  ASSERT_TRUE(WaitFor("Last name:")) << Screen();

  // Add: from the last name, Tab twice reaches Add; Space presses it.
  Keys({"Tab", "Tab", "Space"});
  ASSERT_TRUE(WaitFor("Telephone:")) << Screen();
  // Enter moves from field to field.
  Type("Smith");
  Keys({"Enter"});
  Type("John");
  Keys({"Enter"});
  Type("1 Main St");
  Keys({"Enter", "Enter"});
  Type("Springfield");
  Keys({"Enter"});
  Type("IL");
  Keys({"Enter"});
  Type("62701");
  Keys({"Enter", "Enter", "Enter"});  // country, telephone left empty
  Type("12/25/60");
  Keys({"Enter", "Enter"});  // past the comment to the Add button
  Keys({"Space"});
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  // Find: type the name in the search window and press Search.
  Keys({"BTab", "BTab"});
  Type("Smith");
  Keys({"Tab"});
  Type("John");
  Keys({"BTab", "BTab", "BTab", "Space"});
  ASSERT_TRUE(WaitFor("Record Found... No need to search")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Record Found")) << Screen();

  // Edit: the form shows the entry; add a telephone number.
  Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Space"});  // Search -> Edit
  ASSERT_TRUE(WaitFor("Springfield")) << Screen();
  EXPECT_TRUE(WaitFor("12-25-60")) << Screen();
  for (int i = 0; i < 8; ++i) Keys({"Tab"});  // last name -> telephone
  Type("555-0100");
  Keys({"Tab", "Tab", "Tab", "Space"});  // birthday, comment, Edit
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  // Edit again to see the change, then Cancel (Escape).
  Keys({"Space"});  // the Edit button still has the focus
  ASSERT_TRUE(WaitFor("555-0100")) << Screen();
  Keys({"BTab", "Space"});  // Cancel
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  // Delete: the form shows the entry with its Delete button.
  Keys({"Tab", "Space"});  // Edit -> Delete
  ASSERT_TRUE(WaitFor("Springfield")) << Screen();
  Keys({"BTab", "BTab", "Space"});  // last name -> Cancel -> Delete
  ASSERT_TRUE(WaitGone("Springfield")) << Screen();

  // The entry is gone.
  Keys({"BTab", "Space"});  // Delete -> Edit
  ASSERT_TRUE(WaitFor("Last Name Not Found")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Last Name Not Found")) << Screen();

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

// Closing the terminal (tmux kills the session: the program gets SIGHUP)
// after a change: the data files are closed as at the end of a session, so
// the next start opens them instead of refusing them as interrupted.
TEST_F(AddressBookE2E, ClosingTheTerminalClosesTheDataFilesCleanly) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(PastStartUp()) << Screen();
  Keys({"F10", "Right", "A"});  // A: the hotkey of Address Book
  ASSERT_TRUE(WaitFor("Last name:")) << Screen();
  Keys({"Tab", "Tab", "Space"});  // Add
  ASSERT_TRUE(WaitFor("Telephone:")) << Screen();
  Type("Jones");
  Keys({"Tab"});
  Type("Ann");
  for (int i = 0; i < 10; ++i) Keys({"Tab"});  // first name -> the Add button
  Keys({"Space"});
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  tmux_->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  EXPECT_TRUE(WaitFor("Version 1.1")) << Screen();
  EXPECT_EQ(Screen().find("IFIL"), std::string::npos) << Screen();
}

}  // namespace
