// Reading dialogs and menus back tag by tag and item by item, as DLOG_New
// and MENU_SetBar do, from what the reader kept.
#include "resources/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/reader.h"
#include "resources/store.h"
#include "toolkit/alert.h"

namespace {

// Scripts are read into the store through Read, then fetched by type and number and decoded into
// plain structs whose contents are compared. The fixture empties the store before and after each
// test and installs Quiet, so alerts raised while reading show nothing; the former handler is put
// back at the end. Describe flattens an attribute list into one string, so that a whole list is
// checked in one comparison. Damage is tested by handing shortened or altered bytes straight to
// the decoders, and a separate test fills RSRC_Value blocks by hand.
int Quiet(const char*) { return 1; }

class RsrcLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    RSRC_ResetForTests();
    old_ = ALRT_SetHandler(Quiet);
  }
  void TearDown() override {
    ALRT_SetHandler(old_);
    RSRC_ResetForTests();
  }
  void Read(const std::string& s) { RSRC_ReadScript(s.data(), s.size()); }
  RSRC_Dialog Dialog(int number) {
    RSRC_Dialog d;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void;
    // after a failure the caller gets whatever was decoded.
    EXPECT_TRUE(RSRC_DecodeDialog(RSRC_Get("DLOG", number), RSRC_GetSize("DLOG", number), &d));
    return d;
  }
  AlertHandler old_ = nullptr;
};

// "tag(values)" per attribute, values as numbers or "text"/[n bytes].
std::string Describe(const std::vector<RSRC_Attr>& attrs) {
  std::string out;
  for (const RSRC_Attr& a : attrs) {
    out += std::to_string(a.tag) + "(";
    for (size_t i = 0; i < a.values.size(); ++i) {
      const RSRC_Value& v = a.values[i];
      if (i) out += ",";
      // The last byte decides how a block is shown: 0x0102 ends in 2 and gives [2], its size,
      // while a string ends in its NUL and gives quoted text.
      if (v.kind == RSRC_NUMBER)
        out += std::to_string(v.number);
      else if (!v.bytes.empty() && v.bytes.back() == 0)
        out += "\"" + v.text() + "\"";
      else
        out += "[" + std::to_string(v.bytes.size()) + "]";
    }
    out += ") ";
  }
  return out;
}

TEST_F(RsrcLayout, DialogByTag) {
  Read("DLOG 2100 \"addr\"\n"
       "  1 \"Address Book\"; 21 10 2 70 20; 11 \"MyEventAdd\"; 111 40 0x0102; 14 1; 16 0;\n"
       "  901 \"Last name:\" 202 2 1;\n"
       "  902 \"\" 113 14 1 40 1; 11000 31; 10000 1; 121;\n"
       "  903 \"OK\" 207 5 \"x\"; 105 0;\n");
  RSRC_Dialog d = Dialog(2100);
  // The value 0 of tag 16 does not end the list; a zero does that only where a tag is expected.
  EXPECT_EQ(Describe(d.window),
            "1(\"Address Book\") 21(10,2,70,20) 11(\"MyEventAdd\") 111(40,[2]) 14(1) 16(0) ");
  ASSERT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.items[0].kind, 901);
  EXPECT_EQ(d.items[0].text, "Last name:");
  EXPECT_EQ(Describe(d.items[0].attrs), "202(2,1) ");
  EXPECT_EQ(d.items[1].text, "");
  EXPECT_EQ(Describe(d.items[1].attrs), "113(14,1,40,1) 11000(31) 10000(1) 121() ");
  EXPECT_EQ(Describe(d.items[2].attrs), "207(5,\"x\") 105(0) ");
}

// The kept form has no trace of the semicolons, so the decoder finds the next tag purely by the
// number of values it expects for the current one.
TEST_F(RsrcLayout, TooFewValuesShiftFollowingTags) {
  Read("DLOG 1 \"s\" 903 \"B\" 202 5; 108 0; 105 1; 903 \"C\";");
  RSRC_Dialog d = Dialog(1);
  // 202 takes two numbers: 5 and the tag 108; the value 0 then stands in
  // the place of a tag and ends the list.
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(Describe(d.items[0].attrs), "202(5,108) ");
}

TEST_F(RsrcLayout, TruncatedDialogKeepsWhatWasWhole) {
  Read("DLOG 1 \"t\" 14 1; 903 \"OK\" 202 3 4;");
  const auto* p = static_cast<const uint8_t*>(RSRC_Get("DLOG", 1));
  int32_t size = RSRC_GetSize("DLOG", 1);
  RSRC_Dialog d;
  // Even the cut that loses just the closing zero word must fail. The same d is reused, so the
  // bound on items also shows that a decode does not add to the result of the one before.
  for (int32_t cut = 0; cut < size; ++cut) {
    EXPECT_FALSE(RSRC_DecodeDialog(p, cut, &d)) << cut;
    EXPECT_LE(d.items.size(), 1u);
  }
  EXPECT_TRUE(RSRC_DecodeDialog(p, size, &d));
  EXPECT_FALSE(RSRC_DecodeDialog(nullptr, 4, &d));
  // A block whose byte count runs past the end.
  const uint8_t bad[] = {1, 0, 0x40, 0, 'a', 0};
  // Tag 1 is followed by a count of 0x40, 64 bytes, where two are left; the half-read attribute
  // must not appear in the window.
  EXPECT_FALSE(RSRC_DecodeDialog(bad, sizeof bad, &d));
  EXPECT_TRUE(d.window.empty());
}

TEST_F(RsrcLayout, MenuItemsStatesAndKinds) {
  Read("MENU 3 \"bar\" \"Files\" ; ; \"MyProc\" ; 7 ; ; ;\n"
       "  \"New\" P \"WordProc\" ;\n"
       "  - \"Dimmed\" ;\n"
       "  ! \"Inactive\" D 4 ;\n"
       "  * \"Checked\" M \"Sub\" ;\n"
       "  \"Open\" W 2100 ;\n");
  RSRC_Menu m;
  ASSERT_TRUE(RSRC_DecodeMenu(RSRC_Get("MENU", 3), RSRC_GetSize("MENU", 3), &m));
  EXPECT_EQ(m.title, "Files");
  EXPECT_EQ(m.frame, "");
  EXPECT_EQ(m.proc, "MyProc");
  EXPECT_EQ(m.itemProc, "7");
  EXPECT_EQ(m.protocol, "");
  struct Want {
    const char* text;
    char state;
    char kind;
    const char* arg;
    // An item without a sign gets '+' and one without a kind gets 'P'. Both '-' and '!' make it
    // unselectable, while '*' checks it and leaves it selectable.
    bool selectable, checked;
  } want[] = {
      {"New", '+', 'P', "WordProc", true, false},
      {"Dimmed", '-', 'P', nullptr, false, false},
      {"Inactive", '!', 'D', "4", false, false},
      {"Checked", '*', 'M', "Sub", true, true},
      {"Open", '+', 'W', "2100", true, false},
  };
  ASSERT_EQ(m.items.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const RSRC_MenuItem& it = m.items[i];
    EXPECT_EQ(it.text, want[i].text);
    EXPECT_EQ(it.state, want[i].state) << it.text;
    EXPECT_EQ(it.kind, want[i].kind) << it.text;
    EXPECT_EQ(it.hasArgument, want[i].arg != nullptr) << it.text;
    // Comparing a string with a null pointer is undefined, so the argument is compared only when
    // one is wanted.
    if (want[i].arg) {
      EXPECT_EQ(it.argument, want[i].arg) << it.text;
    }
    EXPECT_EQ(it.selectable(), want[i].selectable) << it.text;
    EXPECT_EQ(it.checked(), want[i].checked) << it.text;
  }
}

TEST_F(RsrcLayout, DamagedMenuIsBounded) {
  Read("MENU 3 \"m\" \"T\" ;;;;;; \"A\" ; \"B\" P \"x\" ;");
  const auto* p = static_cast<const uint8_t*>(RSRC_Get("MENU", 3));
  int32_t size = RSRC_GetSize("MENU", 3);
  RSRC_Menu m;
  for (int32_t cut = 0; cut < size; ++cut) EXPECT_FALSE(RSRC_DecodeMenu(p, cut, &m)) << cut;
  std::string copy(reinterpret_cast<const char*>(p), static_cast<size_t>(size));
  // The header takes 16 bytes, so this is the low byte of the first item's offset. It becomes 127,
  // while the pool holds 9 bytes: a NUL, then "T", "A", "B" and "x" with their NULs.
  copy[16] = 0x7F;  // first item's text offset outside the pool
  EXPECT_FALSE(RSRC_DecodeMenu(copy.data(), size, &m));
  // The decode reports failure but still lists both items, and the undamaged second one keeps its
  // argument.
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[1].argument, "x");
}

}  // namespace

namespace {

// A block's text is its bytes up to the first NUL; an empty block (whose
// vector may own no storage) is empty text.
TEST(RsrcValue, TextOfABlock) {
  // "ab" has no NUL, so there the end of the vector must end the text.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{0}, ""},
      {{'a', 'b'}, "ab"},
      {{'a', 0, 'b'}, "a"},
  };
  for (const Case& c : cases) {
    RSRC_Value v;
    v.kind = RSRC_BLOCK;
    v.bytes = c.bytes;
    EXPECT_EQ(v.text(), c.text) << c.bytes.size() << " bytes";
  }
}

}  // namespace
