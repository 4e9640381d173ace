// The program's menu script: menu bar 3 reads cleanly and every command of
// the program is reachable from it.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "resources/layout.h"
#include "resources/reader.h"
#include "resources/store.h"

namespace {

// Checks a menu script end to end: the test parses it into the resource store, then this helper
// fetches and decodes menus from that store by number, so the parsing has to come first. The test
// walks from bar 3 through the submenu of each title and gathers the items' arguments for
// comparison with a fixed list. A missing resource is reported here but still yields an empty
// menu, so the caller goes on.
RSRC_Menu Menu(int number) {
  RSRC_Menu menu;
  void* data = RSRC_Get("MENU", number);
  EXPECT_NE(data, nullptr) << "MENU " << number;
  if (data) {
    EXPECT_TRUE(RSRC_DecodeMenu(data, RSRC_GetSize("MENU", number), &menu)) << number;
  }
  return menu;
}

TEST(MenuScript, MenuBarReachesEveryCommand) {
  std::ifstream in(ORVALIS_SOURCE_DIR "/resources/scripts/co11.txt", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream s;
  s << in.rdbuf();
  const std::string script = s.str();
  testing::internal::CaptureStdout();  // a bad token would be alerted here
  RSRC_ReadScript(script.data(), script.size());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // A multiset keeps repeats, so a command offered in two menus counts 2 and fails the check for
  // exactly 1.
  std::multiset<std::string> commands;
  RSRC_Menu bar = Menu(3);
  ASSERT_GE(bar.items.size(), 5u);
  for (const RSRC_MenuItem& title : bar.items) {
    ASSERT_EQ(title.kind, 'M') << title.text;
    ASSERT_TRUE(title.selectable()) << title.text;
    // The title's argument is the submenu's number as text; std::stoi throws if it does not start
    // with a number.
    RSRC_Menu menu = Menu(std::stoi(title.argument));
    EXPECT_FALSE(menu.items.empty()) << title.text;
    for (const RSRC_MenuItem& item : menu.items) {
      EXPECT_EQ(item.kind, 'P') << item.text;
      EXPECT_TRUE(item.selectable()) << item.text;
      commands.insert(item.argument);
    }
  }
  const char* const all[] = {
      "WordProc",    "ShowInfo",    "Calculator",  "ProgramExit", "AddressBook",
      "Scheduler",   "PrintOneOn",  "HelpClie000", "HelpComm000", "HelpAdd000",
      "HelpSche000", "HelpCal000",  "TimeZoneOn",  "Comments",    "Clients",
      "PrinterSetup", "HelpPrint000", "HelpDesk000",
  };
  for (const char* name : all) EXPECT_EQ(commands.count(name), 1u) << name;
  // Each listed name was found once, so equal sizes rule out a command that the list lacks.
  EXPECT_EQ(commands.size(), std::size(all));

  // The clock window's menu: its items call "CLOCK_Select" with their number.
  void* clock = RSRC_GetNamed("MENU", "CLOCK_Menu");
  ASSERT_NE(clock, nullptr);
  RSRC_Menu menu = Menu(RSRC_GetIDFromName("MENU", "CLOCK_Menu"));
  EXPECT_EQ(menu.itemProc, "CLOCK_Select");
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_FALSE(menu.items[0].hasArgument);
}

}  // namespace
