// The clients list: the name set, the description set, the whole file
// after asking, the line layout, the case-blind order, and the pick that
// goes back into the search window.
#include <string>

#include "clients/clients.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "tests/clients/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

namespace {
// The rows of the list, trailing blanks off, and its count.
Strings Rows(WindowPtr list) {
  Strings rows;
  for (int r = 1; r <= SLCT_Count(list, CL_LINES); ++r)
    rows.push_back(Trim(SLCT_GetRow(list, CL_LINES, r)));
  rows.push_back("count " + Text(list, CL_COUNT));
  return rows;
}

std::string Padded(const std::string& name) { return name + std::string(35 - name.size(), ' '); }
}  // namespace

// Which clients are listed for the typed name and description.
struct SetCase {
  const char* name;
  const char* description;
  Strings rows;  // null rows: the OK box is asked and answered Cancel
};
class ClientsListSet : public ClientsTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(ClientsListSet, ListsTheNameSetElseTheDescriptionSet) {
  const SetCase& c = GetParam();
  StoreClient({"bolt", "hardware"});
  StoreClient({"Brick", "stone"});
  StoreClient({"BZZ", "zap"});
  StoreClient({"Bar", "pub"});
  StoreClient({"Anvil", "heavy"});
  StoreClient({"Cog", "Hinges"});
  Strings rows;
  WhenModal([&rows](WindowPtr list) {
    rows = Rows(list);
    WXT_ClickItem(list, CL_CANCEL);
  });
  SearchFor(c.name, c.description, CS_SEARCH);
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(Shown(), Strings{});
  EXPECT_EQ(Text(dpcliesear, CS_NAME), c.name);  // Cancel changes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientsListSet,
    ::testing::Values(
        // Only the first character counts, case and all; rows sort without
        // regard to case (the key order is BZZ, Bar, Brick).
        SetCase{"Bolt", "", {Padded("Bar") + "pub", Padded("Brick") + "stone", Padded("BZZ") + "zap", "count 3"}},
        SetCase{"A", "stone", {Padded("Anvil") + "heavy", "count 1"}},
        // No name begins with Q: the description set, still in name order.
        SetCase{"Q", "h", {Padded("Anvil") + "heavy", Padded("bolt") + "hardware", "count 2"}},
        SetCase{"", "Hx", {Padded("Cog") + "Hinges", "count 1"}}));

TEST_F(ClientsTest, NoSetAsksAndListsTheWholeFileOrNothing) {
  StoreClient({"Anvil", "heavy"});
  StoreClient({"bolt", "hardware"});
  Strings rows;
  WhenModal([&rows](WindowPtr list) {
    rows = Rows(list);
    WXT_ClickItem(list, CL_CANCEL);
  });
  SearchFor("", "", CS_SEARCH);
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Clients ? "});
  EXPECT_EQ(WXT_Transcript().back().title, " Not Found ");
  EXPECT_EQ(rows, (Strings{Padded("Anvil") + "heavy", Padded("bolt") + "hardware", "count 2"}));

  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  SearchFor("x", "y", CS_SEARCH);  // Cancel: no list at all
  EXPECT_EQ(Shown(), Strings{" Data not found ... List Clients ? "});
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_EQ(Text(dpcliesear, CS_NAME), "x");
}

TEST_F(ClientsTest, AnEmptyFileListsNothing) {
  Strings rows;
  WhenModal([&rows](WindowPtr list) {
    rows = Rows(list);
    WXT_ClickItem(list, CL_OK);  // nothing selected: nothing picked
  });
  SearchFor("Ghost", "Ghostly", CS_SEARCH);
  EXPECT_EQ(rows, Strings{"count 0"});
  EXPECT_EQ(Text(dpcliesear, CS_NAME), "Ghost");
  EXPECT_EQ(Text(dpcliesear, CS_DESCRIPTION), "Ghostly");
}

// A line: the name blank-padded to 35, then at most 20 characters of the
// description; a description of 20 or more is followed by blanks to 115.
// The pick puts the first 35 characters into the name field and the rest
// of the line into the description field.
struct LineCase {
  std::string name;
  std::string description;
  std::string line;  // the whole row
};
class ClientsListLine : public ClientsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ClientsListLine, LineAndPick) {
  const LineCase& c = GetParam();
  StoreClient({c.name, c.description});
  std::string row;
  WhenModal([&row](WindowPtr list) {
    row = SLCT_GetRow(list, CL_LINES, 1);
    const WX_Rect r = WXT_ItemRect(list, CL_LINES);
    WXT_DoubleClick(r.left + 2, r.top);
  });
  SearchFor(c.name.substr(0, 1), "", CS_SEARCH);
  EXPECT_EQ(row, c.line);
  EXPECT_EQ(Text(dpcliesear, CS_NAME), Padded(c.name));
  EXPECT_EQ(Text(dpcliesear, CS_DESCRIPTION), c.line.substr(35, 80));

  Press(dpcliesear, CS_EDIT);  // the padded name finds the client
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpclieadd, nullptr);
  EXPECT_EQ(Text(dpclieadd, CF_CLIENT), c.name);
}

const std::string kName35 = "Abcdefghijabcdefghijabcdefghijabcde";
const std::string kDigits = "12345678901234567890";
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientsListLine,
    ::testing::Values(LineCase{"Acme", "", Padded("Acme")},
                      LineCase{"Acme", "Tools", Padded("Acme") + "Tools"},
                      LineCase{"Acme", kDigits, Padded("Acme") + kDigits + std::string(60, ' ')},
                      LineCase{"Acme", kDigits + "1", Padded("Acme") + kDigits + std::string(60, ' ')},
                      LineCase{kName35, kDigits + std::string(15, 'x'), kName35 + kDigits + std::string(60, ' ')},
                      LineCase{kName35, std::string(80, 'y'), kName35 + std::string(20, 'y') + std::string(60, ' ')}));

TEST_F(ClientsTest, OkTakesTheSelectedLine) {
  StoreClient({"Anvil", "heavy"});
  StoreClient({"Axe", "sharp"});
  WhenModal([](WindowPtr list) {
    SLCT_SetSelected(list, CL_LINES, 2);
    WXT_ClickItem(list, CL_OK);
  });
  SearchFor("A", "", CS_SEARCH);
  EXPECT_EQ(Trim(Text(dpcliesear, CS_NAME)), "Axe");
  EXPECT_EQ(Text(dpcliesear, CS_DESCRIPTION), "sharp");
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
}

class ClientsWithoutList : public ClientsTest {
 protected:
  ClientsWithoutList() { missing_dialog_ = 2410; }
};

TEST_F(ClientsWithoutList, MissingDialogIsReportedAndNothingPicked) {
  StoreClient({"Anvil", "heavy"});
  SearchFor("A", "h", CS_SEARCH);
  EXPECT_EQ(Shown(), Strings{"Error 2410 ... Cannot find addrlist.rsc file or file is corrupted"});
  EXPECT_EQ(Text(dpcliesear, CS_NAME), "A");
  EXPECT_EQ(Text(dpcliesear, CS_DESCRIPTION), "h");
}
