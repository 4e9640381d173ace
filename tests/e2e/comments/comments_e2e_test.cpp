// The comments in the real program, in an 80 x 24 tmux pane, with the
// keyboard and the mouse as a user would: add a comment, list it and pick
// it, edit it, delete it. Skipped when tmux is not installed.
#include "tests/e2e/orvalis_e2e.h"

namespace {

class CommentsE2E : public e2e::OrvalisE2E {};

TEST_F(CommentsE2E, AddListEditAndDeleteAComment) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(PastStartUp()) << Screen();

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

  EXPECT_EQ(EndSession(), "0") << Screen();
}

}  // namespace
