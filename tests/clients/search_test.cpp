// The clients search window: opening and its refusals, Edit and Delete by
// name with the description fall-back, the two browse orders at both ends,
// the radio pair that follows `modeme`, and Close, which destroys the
// window even while the form is shown.
#include <string>

#include "clients/clients.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "tests/clients/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

using Strings = std::vector<std::string>;

TEST_F(ClientsTest, OpensOnceAndMakesANewWindowAfterClose) {
  OpenClients();
  ASSERT_NE(dpcliesear, nullptr);
  EXPECT_EQ(clieaddon, 1);
  EXPECT_EQ(WXT_Title(dpcliesear), " Clients ");
  OpenClients();
  EXPECT_EQ(Shown(), Strings{"Clients Already On!!!"});

  WindowPtr first = dpcliesear;
  Press(first, CS_CLOSE);
  EXPECT_FALSE(WND_Exists(first));
  EXPECT_EQ(clieaddon, 0);
  EXPECT_EQ(dpcliesear, nullptr);
  OpenClients();
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpcliesear, nullptr);
  EXPECT_TRUE(WND_Exists(dpcliesear));
}

TEST_F(ClientsTest, FourthSearchWindowIsRefused) {
  addraddon = scheaddon = commaddon = 1;
  OpenClients();
  EXPECT_EQ(Shown(), Strings{"Too Many Windows Open!!!"});
  EXPECT_EQ(dpcliesear, nullptr);
  EXPECT_EQ(clieaddon, 0);
}

class ClientsWithoutSearch : public ClientsTest {
 protected:
  ClientsWithoutSearch() { missing_dialog_ = 2400; }
};

TEST_F(ClientsWithoutSearch, MissingDialogIsReportedAndTriedAgain) {
  const std::string message = "Error 2400 ... Cannot find addrsear.rsc file or file is corrupted";
  OpenClients();
  OpenClients();
  EXPECT_EQ(Shown(), (Strings{message, message}));
  EXPECT_EQ(clieaddon, 0);
}

// Edit and Delete find the client by its exact name, else the first client
// whose description begins with the typed description.
struct LookupCase {
  const char* name;
  const char* description;
  int button;
  const char* opened;  // the client the form shows; null: "Client Not Found"
};
class ClientsLookup : public ClientsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ClientsLookup, FindsByNameElseByDescriptionStart) {
  const LookupCase& c = GetParam();
  StoreClient({"Acme", "Tools and hardware"});
  StoreClient({"Beta", "Tool rental"});
  StoreClient({"Gamma", ""});
  StoreClient({"Delta", "Acme's supplier"});
  SearchFor(c.name, c.description, c.button);
  if (c.opened == nullptr) {
    EXPECT_EQ(Shown(), Strings{"Client Not Found"});
    EXPECT_EQ(dpclieadd, nullptr);
    return;
  }
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpclieadd, nullptr);
  EXPECT_EQ(clieform, 1);
  EXPECT_EQ(Text(dpclieadd, CF_CLIENT), c.opened);
  EXPECT_EQ(Caption(dpclieadd, CF_ACTION), c.button == CS_EDIT ? "\nEdit" : "\nDelete");
  EXPECT_EQ(WND_Front(), dpclieadd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientsLookup,
    ::testing::Values(LookupCase{"Acme", "Tool rental", CS_EDIT, "Acme"},  // the name wins
                      LookupCase{"Acme", "", CS_DELETE, "Acme"},
                      LookupCase{"Acm", "", CS_EDIT, nullptr},             // names are exact
                      LookupCase{"Nobody", "Tool", CS_EDIT, "Beta"},       // "Tool r" < "Tools"
                      LookupCase{"Nobody", "Tools", CS_DELETE, "Acme"},
                      LookupCase{"Nobody", "Acme", CS_EDIT, "Delta"},
                      LookupCase{"Nobody", "", CS_EDIT, nullptr},  // Gamma's empty one is no match
                      LookupCase{"Nobody", "tool", CS_EDIT, nullptr},
                      LookupCase{"", "Zed", CS_DELETE, nullptr}));

namespace {
int Value(int item) { return DLG_GetIItem(dpcliesear, item, IA_VALUE); }
}  // namespace

TEST_F(ClientsTest, BrowsesByNameAndByDescriptionToBothEnds) {
  // Name order A, B, C; description order B, C, A.
  const std::string long_description(80, 'z');
  StoreClient({"A", long_description});
  StoreClient({"B", "alpha"});
  StoreClient({"C", "mid"});
  OpenClients();
  auto shown = [] { return Text(dpcliesear, CS_NAME) + "|" + Text(dpcliesear, CS_DESCRIPTION); };

  Press(dpcliesear, CS_NEXT);  // no order chosen yet: nothing happens
  EXPECT_EQ(shown(), "|");
  EXPECT_EQ(Shown(), Strings{});

  Press(dpcliesear, CS_BY_NAME);
  EXPECT_EQ(modeme, 1);
  Strings seen;
  auto step = [&](int button) {
    Press(dpcliesear, button);
    seen.push_back(Text(dpcliesear, CS_NAME));
  };
  // C, stored last, is the current record: stepping starts there.
  for (int button : {CS_NEXT, CS_PREVIOUS, CS_PREVIOUS, CS_PREVIOUS, CS_NEXT}) step(button);
  EXPECT_EQ(seen, (Strings{"", "B", "A", "A", "B"}));
  EXPECT_EQ(Shown(), (Strings{"Last Record Read", "First Record Read"}));
  Press(dpcliesear, CS_PREVIOUS);
  EXPECT_EQ(Text(dpcliesear, CS_DESCRIPTION), long_description);  // the whole description

  Press(dpcliesear, CS_BY_DESCRIPTION);  // A is last in description order
  EXPECT_EQ(Value(CS_BY_NAME), 0);
  EXPECT_EQ(Value(CS_BY_DESCRIPTION), 1);
  Press(dpcliesear, CS_NEXT);
  EXPECT_EQ(Shown(), Strings{"Last Record Read"});
  Press(dpcliesear, CS_PREVIOUS);
  EXPECT_EQ(shown(), "C|mid");
  Press(dpcliesear, CS_PREVIOUS);
  Press(dpcliesear, CS_PREVIOUS);
  EXPECT_EQ(shown(), "B|alpha");
  EXPECT_EQ(Shown(), Strings{"First Record Read"});
}

// With no current record a step starts at the first client of the order.
TEST_F(ClientsTest, FirstStepOfASessionShowsTheFirstClient) {
  StoreClient({"B", "alpha"});
  StoreClient({"A", "zeta"});
  for (int button : {CS_NEXT, CS_PREVIOUS}) {
    Reopen();
    OpenClients();
    Press(dpcliesear, CS_BY_DESCRIPTION);
    Press(dpcliesear, button);
    EXPECT_EQ(Text(dpcliesear, CS_NAME), "B") << button;
    Press(dpcliesear, CS_CLOSE);
  }
  EXPECT_EQ(Shown(), Strings{});
}

TEST_F(ClientsTest, NextByDescriptionGoesOnFromTheClientFoundByName) {
  StoreClient({"A", "zeta"});
  StoreClient({"B", "alpha"});
  StoreClient({"C", "mid"});
  SearchFor("B", "", CS_EDIT);
  Press(dpclieadd, CF_CANCEL);
  Press(dpcliesear, CS_BY_DESCRIPTION);
  Press(dpcliesear, CS_NEXT);
  EXPECT_EQ(Text(dpcliesear, CS_NAME), "C");
}

TEST_F(ClientsTest, ALongDescriptionShownIsCutToTheFieldWhenEntered) {
  StoreClient({"A", std::string(80, 'd')});
  Reopen();
  OpenClients();
  Press(dpcliesear, CS_BY_NAME);
  Press(dpcliesear, CS_NEXT);
  const int beeps = WXT_BeepCount();
  WND_SetI(dpcliesear, WA_CURRENT_ITEM, CS_NAME);
  WXT_KeyNamed("Tab");
  WXT_RunUntilIdle();
  EXPECT_EQ(WND_GetI(dpcliesear, WA_CURRENT_ITEM), CS_DESCRIPTION);
  EXPECT_EQ(Text(dpcliesear, CS_DESCRIPTION), std::string(35, 'd'));
  EXPECT_EQ(WXT_BeepCount(), beeps + 1);
}

TEST_F(ClientsTest, TheRadioPairFollowsTheSharedMode) {
  StoreClient({"A", "a"});
  OpenClients();
  Press(dpcliesear, CS_BY_NAME);
  EXPECT_EQ(Value(CS_BY_NAME), 1);
  modeme = 5;  // the schedule form's kind, in the same variable
  Press(dpcliesear, CS_NEXT);
  EXPECT_EQ(Text(dpcliesear, CS_NAME), "");
  EXPECT_EQ(Value(CS_BY_NAME), 0);
  EXPECT_EQ(Value(CS_BY_DESCRIPTION), 0);
  EXPECT_EQ(Shown(), Strings{});
}

TEST_F(ClientsTest, CloseWhileTheFormIsShownLeavesTheFormWhole) {
  StoreClient({"Acme", "Tools"});
  SearchFor("Acme", "", CS_EDIT);
  WindowPtr form = dpclieadd;
  ASSERT_NE(form, nullptr);
  WindowPtr search = dpcliesear;
  Press(search, CS_CLOSE);
  EXPECT_FALSE(WND_Exists(search));
  EXPECT_EQ(clieaddon, 0);
  EXPECT_EQ(clieform, 1);  // the form is still shown, and says so
  EXPECT_EQ(WND_GetI(form, WA_VISIBLE), 1);

  Type(form, CF_DESCRIPTION, "Tools and more");
  Press(form, CF_ACTION);  // saves the client it was opened for
  EXPECT_EQ(clieform, 0);
  EXPECT_EQ(clieaddvisible, 1);
  UC2 stored;
  ASSERT_TRUE(ReadClient("Acme", &stored));
  EXPECT_STREQ(stored.personnal, "Tools and more");
  for (WindowPtr w : WXT_Windows()) EXPECT_TRUE(WND_Exists(w));

  OpenClients();
  Press(dpcliesear, CS_ADD);
  EXPECT_EQ(dpclieadd, form);  // the same form, shown again
  EXPECT_EQ(clieform, 1);
  EXPECT_EQ(Caption(form, CF_ACTION), "\nAdd");
  EXPECT_EQ(Text(form, CF_CLIENT), "");
}

TEST_F(ClientsTest, FormClosedThroughItsFrameIsMadeAnewOnTheNextRequest) {
  OpenClients();
  Press(dpcliesear, CS_ADD);
  WindowPtr form = dpclieadd;
  ASSERT_NE(form, nullptr);
  const WX_Rect frame = WXT_WindowRect(form);
  WXT_Click(frame.left + 2, frame.top);  // the close box
  WXT_RunUntilIdle();
  ASSERT_FALSE(WND_Exists(form));
  EXPECT_EQ(clieform, 0);
  EXPECT_EQ(clieaddon, 1);  // the search window is untouched
  EXPECT_TRUE(WND_Exists(dpcliesear));
  Press(dpcliesear, CS_ADD);
  EXPECT_EQ(Shown(), Strings{});
  ASSERT_NE(dpclieadd, nullptr);
  EXPECT_TRUE(WND_Exists(dpclieadd));
  EXPECT_EQ(clieform, 1);
}
