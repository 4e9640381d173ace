// The clients in the real program, in an 80 x 24 tmux pane, as a user
// would work: add a client with two contacts, find it by the start of its
// description, edit a contact's birthdate, see the contacts' birthday
// entries in the schedule window, delete the client. Skipped when tmux is
// not installed.
#include <string>
#include <vector>

#include "tests/e2e/orvalis_e2e.h"

namespace {

class ClientsE2E : public e2e::OrvalisE2E {
 protected:
  // Clicks `dx` cells right of and `dy` rows below where `text` is shown.
  bool ClickBeside(const std::string& text, int dx, int dy = 0) {
    int col = 0, row = 0;
    if (!tmux_->Find(text, &col, &row)) return false;
    tmux_->Click(col + dx, row + dy);
    return true;
  }
  // Types each text into the field that has the focus and moves on with
  // Enter.
  void Fields(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      if (!text.empty()) Type(text);
      Keys({"Enter"});
    }
  }
  // Records > Schedule, the client's name typed, List: the list's screen.
  std::string ScheduleListOf(const std::string& name) {
    Keys({"F10", "Right", "S"});
    if (!WaitFor("Appointment")) return "no schedule window: " + Screen();
    if (!ClickBeside("Name:", 11)) return "no name field: " + Screen();
    Type(name);
    if (!ClickBeside("List ", 1)) return "no List button: " + Screen();
    if (!WaitFor("Lines:") && !WaitFor("No Data Yet")) return "no list: " + Screen();
    return Screen();
  }
};

TEST_F(ClientsE2E, AddFindEditAndDeleteAClientWithTwoContacts) {
  ASSERT_TRUE(StartProgram()) << "tmux new-session failed";
  ASSERT_TRUE(PastStartUp()) << Screen();

  // Records > Clients; from the name field Tab twice reaches Add.
  Keys({"F10", "Right", "C"});
  ASSERT_TRUE(WaitFor("or its start")) << Screen();
  Keys({"Tab", "Tab", "Space"});
  ASSERT_TRUE(WaitFor("Home phone:")) << Screen();
  // Enter goes from field to field in screen order, from the last field
  // round to the Add button.
  Fields({"Acme Tools", "Hardware and tools for builders", "1 Main St", "", "Springfield", "IL",
          "62701", "555-0100", "555-0101", "Ann Lee", "Buyer", "03/15/55", "555-0199", "Bob Roe",
          "Owner", "07-07-82"});
  Keys({"Space"});
  ASSERT_TRUE(WaitGone("Home phone:")) << Screen();

  // Find it by the start of its description, with the mouse.
  ASSERT_TRUE(ClickBeside("Description:", 13)) << Screen();
  Type("Hard");
  ASSERT_TRUE(ClickBeside("Description:", 11, 2)) << Screen();  // Edit
  ASSERT_TRUE(WaitFor("► Edit ◄")) << Screen();
  ASSERT_TRUE(WaitFor("Acme Tools")) << Screen();
  EXPECT_TRUE(WaitFor("03-15-55")) << Screen();  // the slashes became dashes

  // Edit: contact 1 was born a year and a month later.
  for (int i = 0; i < 11; ++i) Keys({"Tab"});  // client -> contact 1's birthdate
  Type("04-16-56");
  Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Space"});  // -> Edit
  ASSERT_TRUE(WaitGone("Home phone:")) << Screen();

  // The schedule holds the contacts' two birthdays.
  std::string list = ScheduleListOf("Acme Tools");
  EXPECT_NE(list.find("04-16-56|am0000|Social"), std::string::npos) << list;
  EXPECT_NE(list.find("07-07-82|am0000|Social"), std::string::npos) << list;
  EXPECT_EQ(list.find("03-15-55"), std::string::npos) << list;
  EXPECT_NE(list.find("Lines: 2"), std::string::npos) << list;
  Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Lines:")) << Screen();
  ASSERT_TRUE(ClickBeside("Close ", 1)) << Screen();  // the schedule window
  ASSERT_TRUE(WaitGone("Appointment")) << Screen();

  // Delete: the client by its name.
  ASSERT_TRUE(WaitFor("or its start")) << Screen();
  ASSERT_TRUE(ClickBeside("Client:", 13)) << Screen();
  Type("Acme Tools");
  ASSERT_TRUE(ClickBeside("Description:", 20, 2)) << Screen();  // Delete
  ASSERT_TRUE(WaitFor("► Delete ◄")) << Screen();
  ASSERT_TRUE(ClickBeside("► Delete ◄", 3)) << Screen();
  ASSERT_TRUE(WaitGone("Home phone:")) << Screen();
  ASSERT_TRUE(ClickBeside("Description:", 11, 2)) << Screen();  // Edit
  ASSERT_TRUE(WaitFor("Client Not Found")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Client Not Found")) << Screen();

  // Its birthday entries went with it: the schedule is empty.
  list = ScheduleListOf("Acme Tools");
  EXPECT_NE(list.find("No Data Yet"), std::string::npos) << list;
  Keys({"Enter", "Escape"});
  EXPECT_EQ(EndSession(), "0") << Screen();
}

}  // namespace
