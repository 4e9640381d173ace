// The tokenizer: each case is a script fragment, the modes, and the tokens
// it must give (kind:text), up to the end of file.
#include "resources/lexer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using rsrc::Lexer;
using rsrc::Tok;
using rsrc::Token;

// Lex runs a Lexer over a script until the end token and writes what it gave as one line of text,
// with KindName supplying the short kind names. The table pairs scripts and mode bits with the
// line expected, and the parameterised test compares the two. The tests after it drive Lexer
// directly, because they look at what that line leaves out: number values, line numbers, the limit
// on a token's length, and the bytes DigitBytes makes from hexadecimal and binary digits.
const char* KindName(Tok k) {
  // There is no default, so compilers that check switches over enums can report a kind added to
  // Tok but not named here.
  switch (k) {
    case Tok::Ident: return "id";
    case Tok::Number: return "num";
    case Tok::Signed: return "sgn";
    case Tok::Hex: return "hex";
    case Tok::Binary: return "bin";
    case Tok::String: return "str";
    case Tok::Char: return "chr";
    case Tok::Op2: return "op";
    case Tok::Punct: return "p";
    case Tok::Eol: return "eol";
    case Tok::End: return "end";
  }
  return "?";
}

// The values are single bits, so modes can be combined with |; Lex turns each bit into one switch
// of the Lexer.
enum Mode { kPlain = 0, kSigned = 1, kHex = 2, kEol = 4, kBackslash = 8 };

// All tokens as "kind:text" separated by blanks; line feeds shown as \n.
std::string Lex(const std::string& src, int mode = kPlain) {
  Lexer lex(src.data(), src.size());
  lex.signedNumbers = mode & kSigned;
  lex.hexNumbers = mode & kHex;
  lex.lineEnds = mode & kEol;
  lex.backslashEscapes = mode & kBackslash;
  std::string out;
  // The bound keeps a lexer that fails to reach the end from hanging the test; the result then
  // closes with "(no end)", which matches no expected line.
  for (int guard = 0; guard < 1000; ++guard) {
    Token t = lex.Next();
    if (t.Is(Tok::End)) {
      out += "end";
      return out;
    }
    std::string text;
    for (char c : t.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    out += std::string(KindName(t.kind)) + ":" + text + " ";
  }
  return out + "(no end)";
}

struct LexCase {
  const char* src;
  int mode;
  const char* tokens;
};

// Shown in test names: the script with anything unusual as ".".
void PrintTo(const LexCase& c, std::ostream* os) {
  // The scripts contain bytes above 0x7F, which may be negative as char; isalnum is undefined for
  // those, hence the cast to unsigned char.
  for (const char* p = c.src; *p; ++p)
    *os << ((std::isalnum(static_cast<unsigned char>(*p)) || std::strchr(" _+-", *p)) ? *p : '.');
  *os << " mode " << c.mode;
}

class RsrcLexTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(RsrcLexTable, GivesTokens) {
  const LexCase& c = GetParam();
  EXPECT_EQ(Lex(c.src, c.mode), c.tokens) << "script: " << c.src << " mode " << c.mode;
}

// Where a prefix is not followed by a fitting digit, the longest valid start is taken: "0xg" gives
// the number 0 and then the name xg. In the escape case \101 is octal for 65, the letter A, and \q
// is just q. A backslash before a line end carries the string on and keeps the line feed, while an
// unclosed string stops at the line end.
INSTANTIATE_TEST_SUITE_P(
    Tokens, RsrcLexTable,
    ::testing::Values(
        LexCase{"DLOG _a1 x_9", kPlain, "id:DLOG id:_a1 id:x_9 end"},
        LexCase{"12 007 12ab", kPlain, "num:12 num:007 num:12 id:ab end"},
        // Signed numbers only where the parser allows them.
        LexCase{"-5 +7 - 5", kPlain, "p:- num:5 p:+ num:7 p:- num:5 end"},
        LexCase{"-5 +7 - 5", kSigned, "sgn:-5 sgn:+7 p:- num:5 end"},
        // Hexadecimal and binary numbers likewise; text is the digits.
        LexCase{"0x0F 0b101 0XaB", kPlain, "num:0 id:x0F num:0 id:b101 num:0 id:XaB end"},
        LexCase{"0x0F 0b101 0XaB 0B1", kHex, "hex:0F bin:101 hex:aB bin:1 end"},
        LexCase{"0xg 0b2", kHex, "num:0 id:xg num:0 id:b2 end"},
        // Strings: escapes, "#" inside, end at the end of the line.
        LexCase{R"("a\tb\n\101\q\\")", kPlain, "str:a\tb\\nAq\\ end"},
        LexCase{"\"x # y\" # comment \"z\"\n7", kPlain, "str:x # y num:7 end"},
        LexCase{"\"open\nnext", kPlain, "str:open id:next end"},
        LexCase{"\"a\\\nb\"", kPlain, "str:a\\nb end"},
        LexCase{"'a' '\\n' ';'", kPlain, "chr:a chr:\\n chr:; end"},
        LexCase{"!= <= == >= ! < = >", kPlain, "op:!= op:<= op:== op:>= p:! p:< p:= p:> end"},
        LexCase{"%&()*+,-./:;?@[]\\^{}|~", kPlain,
                "p:% p:& p:( p:) p:* p:+ p:, p:- p:. p:/ p:: p:; p:? p:@ p:[ p:] p:\\ p:^ "
                "p:{ p:} p:| p:~ end"},
        // Passed-over characters stay at the front of the next token.
        LexCase{"$DLOG $12 $; $ DLOG $\"s\"", kPlain,
                "id:$DLOG num:$12 p:$; id:DLOG str:s end"},
        LexCase{"\xC3\xA9t\xE9", kPlain, "id:\xC3\xA9t end"},
        // Line ends are tokens only inside a palette.
        LexCase{"1 2\n# c\n3\r\n", kEol, "num:1 num:2 eol:\\n eol:\\n num:3 eol:\\n end"},
        LexCase{"1 2\n3\r\n", kPlain, "num:1 num:2 num:3 end"},
        // After a menu, a backslash gives the character it introduces.
        LexCase{"\\n \\; \\", kBackslash, "chr:\\n chr:; p:\\ end"},
        LexCase{"\\;", kPlain, "p:\\ p:; end"}));

TEST(RsrcLexer, NumbersAreSixteenBit) {
  const char* src = "32767 32768 65535 70000 99999999999999999999";
  Lexer lex(src, std::strlen(src));
  lex.signedNumbers = true;
  // Values wrap modulo 65536: 32768 becomes -32768, 65535 becomes -1, and 70000 - 65536 is 4464.
  for (int want : {32767, -32768, -1, 4464}) EXPECT_EQ(lex.Next().value, want);
  Token big = lex.Next();
  // Twenty digits exceed even 64 bits; the token must still count as a number, and its value is
  // left open.
  EXPECT_TRUE(big.IsNumber());
  const char* neg = "-5 -32768 -40000";
  Lexer n(neg, std::strlen(neg));
  n.signedNumbers = true;
  // The wrap works from below as well: -40000 + 65536 is 25536.
  for (int want : {-5, -32768, 25536}) EXPECT_EQ(n.Next().value, want);
}

TEST(RsrcLexer, CountsLines) {
  std::string src = "a\n\"s\\\nt\" b # c\n\n'x'\nz";
  Lexer lex(src.data(), src.size());
  for (int want : {1, 2, 3, 5, 6}) EXPECT_EQ(lex.Next().line, want);
  Token end = lex.Next();
  EXPECT_TRUE(end.Is(Tok::End));
  EXPECT_EQ(end.text, "<<EOF>>");
}

TEST(RsrcLexer, TokensKeepAtMost512Characters) {
  for (const std::string& src :
       {"\"" + std::string(600, 's') + "\" next", std::string(600, 'i') + " next",
        std::string(700, '7') + " next"}) {
    Lexer lex(src.data(), src.size());
    Token t = lex.Next();
    EXPECT_EQ(t.text.size(), 512u) << src.substr(0, 3);
    // The excess is dropped along with its token; otherwise the remaining 88 or 188 characters
    // would come back as a token of their own.
    EXPECT_EQ(lex.Next().text, "next") << src.substr(0, 3);
  }
}

TEST(RsrcLexer, DigitBytesAreMostSignificantFirst) {
  struct {
    const char* src;
    std::string bytes;
  } cases[] = {
      {"0x0F", std::string("\x0F", 1)},
      {"0xABC", std::string("\xAB\xC0", 2)},
      {"0b101", std::string("\xA0", 1)},
      {"0b111100001", std::string("\xF0\x80", 2)},
  };
  for (const auto& c : cases) {
    Lexer lex(c.src, std::strlen(c.src));
    // Without this mode "0x0F" would be split into the number 0 and a name, leaving no digits to
    // convert.
    lex.hexNumbers = true;
    // Digits fill from the left and the last byte is padded with zero bits: ABC gives AB C0, and
    // binary 101 becomes 10100000, which is A0.
    EXPECT_EQ(rsrc::DigitBytes(lex.Next()), c.bytes) << c.src;
  }
}

}  // namespace
