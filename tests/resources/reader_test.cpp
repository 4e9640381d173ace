// The script reader: small scripts and the exact bytes kept for each type,
// the recovery rules and the alerts.
#include "resources/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "resources/kept.h"
#include "resources/store.h"
#include "toolkit/alert.h"

namespace {

// A script goes through RSRC_ReadScript, and the tests then look in the store by type, number or
// name, and at the alerts raised on the way. The alert handler is a plain function without a
// context argument, so g_alerts leads Capture to the vector of the running fixture; SetUp sets it
// before installing the handler and TearDown clears it after restoring the old one. Image builds
// the expected bytes piece by piece, and Hex makes both sides readable when they differ. The table
// checks the stored form type by type; the tests after it cover numbering, recovery from bad
// tokens, limits and event mappings.
std::vector<std::string>* g_alerts = nullptr;
int Capture(const char* text) {
  if (g_alerts) g_alerts->push_back(text);
  return 1;
}

// Builds an expected byte image: words, data blocks, raw bytes.
struct Image {
  std::string bytes;
  // Words are stored low byte first, and negative values in two's complement: -5 gives FB FF.
  // Returning *this lets a whole image be chained in one expression.
  Image& W(int v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    return *this;
  }
  // The count leaves out the padding byte that makes the length even: "\x0F" becomes 01 00 0F 00.
  Image& Block(const std::string& b) {
    W(static_cast<int>(b.size()));
    bytes += b;
    if (b.size() & 1) bytes.push_back('\0');
    return *this;
  }
  // Here the count includes the NUL: "OK" is stored as count 3, the two letters, the NUL and one
  // padding byte.
  Image& Str(const std::string& s) { return Block(s + std::string(1, '\0')); }
  // Raw adds neither count nor padding, for parts whose size follows from other fields, such as
  // pixel rows and the text pool of a menu.
  Image& Raw(const std::string& b) {
    bytes += b;
    return *this;
  }
};

std::string Hex(const std::string& b) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Taking the bytes as unsigned char keeps those above 0x7F from giving a negative index into
  // digits.
  for (unsigned char c : b) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class RsrcReader : public ::testing::Test {
 protected:
  void SetUp() override {
    RSRC_ResetForTests();
    g_alerts = &alerts_;
    old_ = ALRT_SetHandler(Capture);
  }
  void TearDown() override {
    ALRT_SetHandler(old_);
    g_alerts = nullptr;
    RSRC_ResetForTests();
  }
  // The result is the number of resources entered; a dropped one is not counted.
  int Read(const std::string& script) { return RSRC_ReadScript(script.data(), script.size()); }
  // The kept bytes as hex, or "none".
  static std::string Kept(const char* type, int number) {
    void* p = RSRC_Get(type, number);
    if (!p) return "none";
    return Hex(std::string(static_cast<const char*>(p),
                           static_cast<size_t>(RSRC_GetSize(type, number))));
  }
  // This reads up to the first NUL without asking for the size, so it suits STRN, whose kept form
  // ends in one, and not the binary types.
  static std::string Text(const char* type, int number) {
    const char* p = static_cast<const char*>(RSRC_Get(type, number));
    return p ? p : "none";
  }

  std::vector<std::string> alerts_;
  AlertHandler old_ = nullptr;
};

// ---- each type's kept form -------------------------------------------------

struct KeptCase {
  const char* name;
  std::string script;
  const char* type;
  int number;
  std::string bytes;  // "" : not entered
};

// Shown in test names: the case's description.
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

// TestWithParam would bring in a second ::testing::Test base beside the one from RsrcReader, so
// only the parameter interface is added.
class RsrcKeptForm : public RsrcReader, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(RsrcKeptForm, Bytes) {
  const KeptCase& c = GetParam();
  Read(c.script);
  EXPECT_EQ(Kept(c.type, c.number), c.bytes.empty() ? "none" : Hex(c.bytes))
      << c.name << "\n" << c.script;
  // The message is built only when the check fails, so front() is not called on an empty vector.
  // The check also means that the cases that are not entered are passed over without an alert.
  EXPECT_TRUE(alerts_.empty()) << alerts_.front();
}

// In the menu case the first words are 44, where the text pool starts (16 header bytes plus 4
// items of 7), and 52, its length. Then come pool offsets: "File" is at 1 and ends with its NUL at
// 5, so "2" is at 6. Offset 0 points to the pool's leading NUL and stands for an empty field. An
// item is two offsets, the state, a zero and the kind. Cases are named by index because their
// descriptions contain blanks and punctuation, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Types, RsrcKeptForm,
    ::testing::Values(
        KeptCase{"dialog", "DLOG 100 \"d\"\n 1 \"Title\";\n 16 0;\n 903 \"OK\" 202 3 4;\n",
                 "DLOG", 100,
                 Image().W(1).Str("Title").W(16).W(0).W(903).Str("OK").W(202).W(3).W(4).W(0).bytes},
        KeptCase{"dialog: signed, hex and binary values", "DLOG 5 \"v\" 111 7 0x0F; -5 -3; 207 9 0xABC 0b101;",
                 "DLOG", 5,
                 Image().W(111).W(7).Block("\x0F").W(-5).W(-3).W(207).W(9)
                     .Block("\xAB\xC0").Block("\xA0").W(0).bytes},
        KeptCase{"dialog: no lines", "DLOG 6 \"empty\" MENU", "DLOG", 6, Image().W(0).bytes},
        KeptCase{"dialog ends at the first non-number after ';'",
                 "DLOG 7 \"e\" 14 1; \"stray\" 15 1;", "DLOG", 7, Image().W(14).W(1).W(0).bytes},
        KeptCase{"dialog: \"#\" in a string and a comment",
                 "DLOG 8 \"c\" 1 \"a # b\"; # 2 \"gone\";\n 3 4;", "DLOG", 8,
                 Image().W(1).Str("a # b").W(3).W(4).W(0).bytes},
        KeptCase{"dialog: name missing", "DLOG 9 14 1;", "DLOG", 9, ""},
        KeptCase{"dialog: signed number not taken as its number", "DLOG -9 \"n\" 14 1;", "DLOG",
                 -9, ""},
        KeptCase{"dialog: string type name", "\"DLOGish\" 10 \"s\" 14 1;", "DLOG", 10,
                 Image().W(14).W(1).W(0).bytes},
        KeptCase{"lower-case type name is passed over", "dlog 11 \"x\" 14 1; STRN 1 \"ok\"",
                 "DLOG", 11, ""},
        KeptCase{"menu", "MENU 3 \"bar\" \"File\" ; 2 ; \"MyMenu\" ; ; \"Proto\" ; 9 ;\n"
                 "  \"Open\" W 2100 ;\n  - \"Gone\" ;\n  * \"Check\" P \"Do/3\" ;\n  ! \"Idle\" Menu ;",
                 "MENU", 3,
                 Image().W(16 + 7 * 4).W(52).W(1).W(6).W(8).W(0).W(15).W(4)
                     .W(21).W(26).Raw(std::string("+\0W", 3))
                     .W(31).W(0).Raw(std::string("-\0P", 3))
                     .W(36).W(42).Raw(std::string("*\0P", 3))
                     .W(47).W(0).Raw(std::string("!\0M", 3))
                     .Raw(std::string("\0File\0" "2\0" "MyMenu\0" "Proto\0" "Open\0" "2100\0"
                                      "Gone\0" "Check\0" "Do/3\0" "Idle\0", 52))
                     .bytes},
        KeptCase{"menu: a missing ';' ends the header, no items",
                 "MENU 4 \"m\" \"T\" ; 1 2 ; ; ; ; \"Item\" ;", "MENU", 4,
                 Image().W(16).W(5).W(1).W(3).W(0).W(0).W(0).W(0).Raw(std::string("\0T\0" "1\0", 5))
                     .bytes},
        KeptCase{"menu: item without ';' is the last", "MENU 5 \"m\" ;;;;;; \"A\" \"B\" ; \"C\" ;",
                 "MENU", 5,
                 Image().W(16 + 7).W(3).W(0).W(0).W(0).W(0).W(0).W(1)
                     .W(1).W(0).Raw(std::string("+\0P", 3)).Raw(std::string("\0A\0", 3)).bytes},
        KeptCase{"string without name", "STRN 20 \"hello\"", "STRN", 20, std::string("hello\0", 6)},
        KeptCase{"string without its end", "STRN 22 \"never closed", "STRN", 22,
                 std::string("never closed\0", 13)},
        KeptCase{"numbers out of range are 16-bit", "DLOG 70000 \"big\" 14 99999;", "DLOG", 4464,
                 Image().W(14).W(99999 - 65536).W(0).bytes},
        KeptCase{"string with name", "STRN 21 \"greet\" \"hi there\"", "STRN", 21,
                 std::string("hi there\0", 9)},
        KeptCase{"cursor", "CRSR 5 \"busy\" 7 8 0xFFFF 0x8 0b1\n 0x1234",
                 "CRSR", 5,
                 Image().W(7).W(8).Raw(std::string("\xFF\xFF\x80\x00\x80\x00\x12\x34", 8))
                     .Raw(std::string(56, '\0')).bytes},
        KeptCase{"cursor: 17th row starts the second mask",
                 "CRSR 6 1 2 " + [] { std::string s; for (int i = 0; i < 17; ++i) s += "0x0101 "; return s; }(),
                 "CRSR", 6,
                 Image().W(1).W(2).Raw([] { std::string s; for (int i = 0; i < 17; ++i) s += "\x01\x01"; return s; }())
                     .Raw(std::string(30, '\0')).bytes},
        KeptCase{"cursor: hot spot missing", "CRSR 7 \"x\" 1 0xFF", "CRSR", 7, ""},
        KeptCase{"pattern", "PTRN 1 \"grey\" 0xAA 0x55 0b11110000 0xABCD", "PTRN", 1,
                 Image().W(8).W(8).W(1).W(1).Raw(std::string("\xAA\x55\xF0\xAB\0\0\0\0", 8)).bytes},
        KeptCase{"icon, one plane of depth 4",
                 "ICON 2 \"i\" 4 3 2 0x1234 0xABCDEF 0x56", "ICON", 2,
                 Image().W(4).W(3).W(2).W(1).W(4).W(2)
                     .Raw(std::string("\x12\x34\xAB\xCD", 4)).bytes},
        KeptCase{"icon, a number fills only the rest of its row",
                 "ICON 3 1 16 3 0xAA 0xBBCC 0xDD", "ICON", 3,
                 Image().W(1).W(16).W(3).W(1).W(1).W(2)
                     .Raw(std::string("\xAA\xBB\xDD\0\0\0", 6)).bytes},
        KeptCase{"icon with planes", "ICON 4 - 2 9 1 0x1122 0x33 0x44", "ICON", 4,
                 Image().W(2).W(9).W(1).W(2).W(1).W(4).Raw("\x11\x22\x33\x44").bytes},
        KeptCase{"palette", "PALT 9 \"p\" 2\n 1 2 3\n 4 5 6 7\n", "PALT", 9,
                 Image().W(2).Raw(std::string("\x03\x02\x01\x00\x06\x05\x04\x07", 8)).bytes},
        KeptCase{"palette, last line without line end", "PALT 10 1\n 1 2 3 4", "PALT", 10,
                 Image().W(1).Raw("\x03\x02\x01\x04").bytes},
        KeptCase{"palette with too few lines", "PALT 11 2\n 1 2 3\nDLOG 1 \"d\"", "PALT", 11, ""},
        KeptCase{"palette entry with two numbers", "PALT 12 1\n 1 2\n", "PALT", 12, ""},
        KeptCase{"palette entry with five numbers", "PALT 13 1\n 1 2 3 4 5\n", "PALT", 13, ""}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return "case" + std::to_string(info.index); });

// ---- numbering and recovery -------------------------------------------------

TEST_F(RsrcReader, LaterDefinitionWins) {
  Read("DLOG 200 \"first\" 14 1;  DLOG 200 \"second\" 14 2;");
  EXPECT_EQ(Kept("DLOG", 200), Hex(Image().W(14).W(2).W(0).bytes));
  EXPECT_EQ(RSRC_GetIDFromName("DLOG", "second"), 200);
  // A name that is not found gives 0; the replaced definition's name goes with it, although the
  // number is still in use.
  EXPECT_EQ(RSRC_GetIDFromName("DLOG", "first"), 0);
}

// The search skips numbers in use: "a" gets 1000, 1001 is then taken explicitly, so "b" gets 1002
// and "c" 1003. Types are numbered apart, so the string starts at 1000 again.
TEST_F(RsrcReader, NumberZeroTakesFirstFreeFrom1000) {
  Read("DLOG 0 \"a\" 14 1;  DLOG 1001 \"taken\";  DLOG 0 \"b\" 14 2;  DLOG 0 \"c\";  STRN 0 \"s\"");
  EXPECT_EQ(RSRC_GetIDFromName("DLOG", "a"), 1000);
  EXPECT_EQ(RSRC_GetIDFromName("DLOG", "b"), 1002);
  EXPECT_EQ(RSRC_GetIDFromName("DLOG", "c"), 1003);
  EXPECT_EQ(Text("STRN", 1000), "s");
}

TEST_F(RsrcReader, BadTokenInDialogIsReportedAndDropsIt) {
  int entered = Read("DLOG 1 \"ok\" 14 1;\n"
                     "DLOG 2 \"bad\" 14 1;\n 15 foo ;\n"
                     "DLOG 3 \"after\" 14 1;");
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0], "line 3: Bad token 'foo' in DLOG resource.");
  EXPECT_EQ(entered, 2);
  EXPECT_NE(RSRC_Get("DLOG", 1), nullptr);
  EXPECT_EQ(RSRC_Get("DLOG", 2), nullptr);
  EXPECT_NE(RSRC_Get("DLOG", 3), nullptr);
}

TEST_F(RsrcReader, ReadingGoesOnFromTheRejectedToken) {
  // The bad token is itself a type name: that resource is read.
  Read("DLOG 1 \"x\" 14 STRN 5 \"kept\"");
  // STRN stands where tag 14 needs its value. It is reported but not used up, so reading resumes
  // with it as a type name.
  EXPECT_EQ(alerts_, std::vector<std::string>{"line 1: Bad token 'STRN' in DLOG resource."});
  EXPECT_EQ(Text("STRN", 5), "kept");
  // A resource without its number: the next type name is still read.
  alerts_.clear();
  Read("MENU \"m\" PTRN 2 0x01");
  EXPECT_EQ(Kept("PTRN", 2), Hex(Image().W(8).W(8).W(1).W(1).Raw(std::string("\x01\0\0\0\0\0\0\0", 8)).bytes));
}

TEST_F(RsrcReader, TagWithoutValuesAtEndOfFile) {
  // A tag followed directly by ';' may go without values, but here the file ends before either a
  // value or the ';', and the whole dialog is dropped.
  Read("DLOG 1 \"x\" 14 1; 202");
  EXPECT_EQ(alerts_, std::vector<std::string>{"line 1: Bad token '<<EOF>>' in DLOG resource."});
  EXPECT_EQ(RSRC_Get("DLOG", 1), nullptr);
}

TEST_F(RsrcReader, BackslashAfterAMenu) {
  // Before any menu a backslash is a token of its own, so the type name
  // after it is read; once a menu has been read, "\D" is the character D.
  Read("\\DLOG 1 \"d\";");
  EXPECT_NE(RSRC_Get("DLOG", 1), nullptr);
  // After the menu, "\D" is one character token and what remains is the name LOG, which is no
  // type, so dialog 2 is passed over and reading resumes at the next DLOG.
  Read("MENU 3 \"m\" ;;;;;; \\DLOG 2 \"d\";  DLOG 4 \"e\";");
  EXPECT_NE(RSRC_Get("MENU", 3), nullptr);
  EXPECT_EQ(RSRC_Get("DLOG", 2), nullptr);
  EXPECT_NE(RSRC_Get("DLOG", 4), nullptr);
  // The rule holds for the rest of that script only.
  Read("\\DLOG 5 \"f\";");
  EXPECT_NE(RSRC_Get("DLOG", 5), nullptr);
}

TEST_F(RsrcReader, LongStringKeepsFirst512) {
  std::string text(700, 'q');
  Read("STRN 1 \"" + text + "\" STRN 2 \"next\"");
  EXPECT_EQ(Text("STRN", 1), std::string(512, 'q'));
  EXPECT_EQ(Text("STRN", 2), "next");
}

TEST_F(RsrcReader, StrayCharacterHidesATypeName) {
  // The "$" joined to STRN makes the name "$STRN", which matches no type; followed by a blank it
  // is dropped, and the second STRN is recognised.
  Read("$STRN 1 \"hidden\"  $ STRN 2 \"seen\"");
  EXPECT_EQ(RSRC_Get("STRN", 1), nullptr);
  EXPECT_EQ(Text("STRN", 2), "seen");
}

TEST_F(RsrcReader, MenuWithTooManyItemsKeepsWhatFits) {
  std::string script = "MENU 3 \"big\" ;;;;;;";
  // At 7 bytes an item, 10000 items would need 70000 bytes, more than the 16-bit offset of the
  // text pool can express.
  for (int i = 0; i < 10000; ++i) script += " \"i\" ;";
  Read(script);
  ASSERT_NE(RSRC_Get("MENU", 3), nullptr);
  const auto* p = static_cast<const unsigned char*>(RSRC_Get("MENU", 3));
  // The item count is the last word of the 16-byte header, low byte first.
  int items = p[14] | (p[15] << 8);
  // (65535 - 16) / 7 is 9359 in whole items, which puts the pool at 16 + 9359 * 7 = 65529. The
  // items that do not fit raise one alert together, not one apiece.
  EXPECT_EQ(items, (0xFFFF - 16) / 7);
  EXPECT_EQ(alerts_.size(), 1u);
}

TEST_F(RsrcReader, EventMappingsCollectTheirEntries) {
  // The first ESEQ names no mapping and adds to the one just defined; the second finds it by name.
  // "Edit" after the colon is the default procedure for that block, which an entry can replace
  // with its own.
  Read("EVNT 40 \"keys\" \"editor keys\" ;\n"
       "ESEQ : \"Edit\" ;\n"
       "  \"<ctrl>x\" 1 ;\n"
       "  \"<alt/up, shift/off>F2 Home\" 2 : \"Other\" \"arg\" ;\n"
       "  \"<nosuch>a\" 3 ;\n"
       "END\n"
       "ESEQ \"keys\" ; \"q\" 4 ; end\n"
       "ESEQ 41 ; \"z\" 5 ;\n");
  RSRC_EventMap map;
  ASSERT_TRUE(RSRC_DecodeEventMap(RSRC_Get("EVNT", 40), RSRC_GetSize("EVNT", 40), &map));
  EXPECT_EQ(map.description, "editor keys");
  EXPECT_EQ(RSRC_GetIDFromName("EVNT", "keys"), 40);
  ASSERT_EQ(map.entries.size(), 3u);  // the unknown modifier makes its entry fail
  const RSRC_EventEntry& a = map.entries[0];
  ASSERT_EQ(a.keys.size(), 1u);
  EXPECT_EQ(a.keys[0].code, 'x');
  EXPECT_EQ(a.keys[0].on, RSRC_MOD_CTRL);
  EXPECT_EQ(a.command, 1);
  EXPECT_EQ(a.procedure, "Edit");
  EXPECT_FALSE(a.hasArgument);
  const RSRC_EventEntry& b = map.entries[1];
  ASSERT_EQ(b.keys.size(), 2u);
  // The codes of the function keys are consecutive, so F2 is one above F1.
  EXPECT_EQ(b.keys[0].code, RSRC_KEY_F1 + 1);
  EXPECT_EQ(b.keys[0].on, RSRC_MOD_ALT);
  // Modifiers that must be down and those that must be up are held in separate masks; one named in
  // neither mask is left open.
  EXPECT_EQ(b.keys[0].off, RSRC_MOD_SHIFT);
  EXPECT_EQ(b.keys[1].code, RSRC_KEY_HOME);
  // Modifiers belong to the key they precede, so those given for F2 do not carry over to Home in
  // the same sequence.
  EXPECT_EQ(b.keys[1].on, 0);
  EXPECT_EQ(b.procedure, "Other");
  EXPECT_EQ(b.argument, "arg");
  EXPECT_EQ(map.entries[2].command, 4);
  // The default procedure ends with its block: the second ESEQ gives none, so "q" has an empty
  // one.
  EXPECT_EQ(map.entries[2].procedure, "");
  EXPECT_EQ(RSRC_Get("EVNT", 41), nullptr);  // the mapping must exist
}

TEST_F(RsrcReader, EsEqWithoutAnyMappingIsNotEntered) {
  Read("ESEQ ; \"a\" 1 ;");
  // If a mapping had been made under an automatic number it would have taken 1000, so 1000 still
  // being free shows that none was; the next line rules out number 0.
  EXPECT_EQ(RSRC_UniqueID("EVNT"), 1000);
  EXPECT_EQ(RSRC_Get("EVNT", 0), nullptr);
}

}  // namespace
