// The tokenizer of resource scripts (rules in lexer.h).
#include "resources/lexer.h"

#include <cstring>

namespace rsrc {
namespace {

// Splits resource script text into tokens, one for each call of Next. Blanks, comments and, unless
// lineEnds is set, line ends are passed over; the first character of what remains picks the token
// kind. The flags signedNumbers, hexNumbers and backslashEscapes change that choice, so they must
// be set before the call they are to affect. pos_ and line_ carry the state between calls, and
// Escape moves both. DigitBytes later packs the digits of hex and binary tokens into bytes.
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsOctal(int c) { return c >= '0' && c <= '7'; }
// The c > 0 test matters for 0 as well as for the end: strchr would find the string's own
// terminator.
bool IsPunctChar(int c) { return c > 0 && std::strchr("!%&()*+,-./:;<=>?@[]\\^{}|~", c) != nullptr; }

// Expects a hex digit; other characters give meaningless values.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Wraps to signed 16 bits: 40000 becomes -25536.
int Sixteen(unsigned v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFFu)); }

}  // namespace

// Called with the backslash already consumed. A character without a special meaning stands for
// itself, which is how a quote gets into a string.
char Lexer::Escape() {
  int c = Peek();
  if (c < 0) return '\\';
  ++pos_;
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case '\n': ++line_; return '\n';
    default: break;
  }
  if (IsOctal(c)) {
    unsigned v = static_cast<unsigned>(c - '0');
    // Takes at most three octal digits in all: "\101" is 65, and a fourth digit is ordinary text.
    for (int i = 0; i < 2 && IsOctal(Peek()); ++i) v = v * 8 + static_cast<unsigned>(s_[pos_++] - '0');
    return static_cast<char>(v & 0xFF);
  }
  return static_cast<char>(c);
}

Token Lexer::Next() {
  // Goes in front of an identifier, decimal number or punctuation token; the other kinds drop it,
  // and so does a blank, line end or comment.
  std::string prefix;  // passed-over characters in front of the next token
  for (;;) {
    int c = Peek();
    if (c < 0) {
      start_ = pos_;
      Token t = Make(Tok::End, line_);
      t.text = "<<EOF>>";
      return t;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++pos_;
      prefix.clear();
      continue;
    }
    if (c == '\n') {
      start_ = pos_;
      ++pos_;
      ++line_;
      prefix.clear();
      if (lineEnds) {
        // line_ has already moved on, so the token is given the line it ended.
        Token t = Make(Tok::Eol, line_ - 1);
        t.text = "\n";
        return t;
      }
      continue;
    }
    if (c == '#') {
      while (Peek() >= 0 && Peek() != '\n') ++pos_;
      prefix.clear();
      continue;
    }

    if (prefix.empty()) start_ = pos_;
    int line = line_;
    if (IsLetter(c)) {
      Token t = Make(Tok::Ident, line);
      t.text = prefix;
      while (IsLetter(Peek()) || IsDigit(Peek())) Append(&t.text, s_[pos_++]);
      return t;
    }
    if (IsDigit(c) || ((c == '+' || c == '-') && signedNumbers && IsDigit(Peek(1)))) {
      if (c == '0' && hexNumbers) {
        int x = Peek(1);
        // A digit must follow the x or b; otherwise "0x" is the number 0 and then an identifier.
        bool hex = (x == 'x' || x == 'X') && IsHexDigit(Peek(2));
        bool bin = (x == 'b' || x == 'B') && (Peek(2) == '0' || Peek(2) == '1');
        if (hex || bin) {
          Token t = Make(hex ? Tok::Hex : Tok::Binary, line);
          pos_ += 2;
          while (hex ? IsHexDigit(Peek()) : (Peek() == '0' || Peek() == '1'))
            Append(&t.text, s_[pos_++]);
          return t;
        }
      }
      Token t = Make(IsDigit(c) ? Tok::Number : Tok::Signed, line);
      t.text = prefix;
      bool negative = c == '-';
      if (!IsDigit(c)) Append(&t.text, s_[pos_++]);
      unsigned v = 0;
      while (IsDigit(Peek())) {
        // Masking at each step keeps the value modulo 65536 however many digits follow: 70000
        // gives 4464.
        v = (v * 10 + static_cast<unsigned>(Peek() - '0')) & 0xFFFFu;
        Append(&t.text, s_[pos_++]);
      }
      t.value = Sixteen(negative ? 0u - v : v);
      return t;
    }
    if (c == '"') {
      Token t = Make(Tok::String, line);
      ++pos_;
      for (;;) {
        int d = Peek();
        // An unclosed string ends before the line end, which stays unread so that the next call
        // counts the line.
        if (d < 0 || d == '\n' || (d == '\r' && Peek(1) == '\n')) break;
        ++pos_;
        if (d == '"') break;
        if (d == '\\') {
          // A backslash before a CR LF keeps both and the line is counted.
          if (Peek() == '\r' && Peek(1) == '\n') {
            Append(&t.text, '\r');
            ++pos_;
          }
          Append(&t.text, Escape());
        } else {
          Append(&t.text, static_cast<char>(d));
        }
      }
      return t;
    }
    if (c == '\'') {
      Token t = Make(Tok::Char, line);
      ++pos_;
      int d = Peek();
      if (d == '\'') {
        ++pos_;
      } else if (d >= 0 && d != '\n' && !(d == '\r' && Peek(1) == '\n')) {
        ++pos_;
        t.text = d == '\\' ? std::string(1, Escape()) : std::string(1, static_cast<char>(d));
        // The closing quote is optional; '' gives a token with empty text.
        if (Peek() == '\'') ++pos_;
      }
      return t;
    }
    if (c == '\\' && backslashEscapes && Peek(1) >= 0) {
      Token t = Make(Tok::Char, line);
      ++pos_;
      t.text = std::string(1, Escape());
      return t;
    }
    int d = Peek(1);
    // Tested before punctuation, or "<=" would come out as two tokens.
    if (d == '=' && (c == '!' || c == '<' || c == '=' || c == '>')) {
      Token t = Make(Tok::Op2, line);
      t.text = {static_cast<char>(c), '='};
      pos_ += 2;
      return t;
    }
    if (IsPunctChar(c)) {
      Token t = Make(Tok::Punct, line);
      t.text = prefix;
      Append(&t.text, static_cast<char>(c));
      ++pos_;
      return t;
    }
    // Starts no token: kept for the front of the next one.
    Append(&prefix, static_cast<char>(c));
    ++pos_;
  }
}

// Digits fill from the high end and a short last byte is padded with zeros: hex "ABC" gives AB C0,
// binary "101" gives A0. Other token kinds give an empty string.
std::string DigitBytes(const Token& t) {
  std::string bytes;
  const std::string& d = t.text;
  if (t.kind == Tok::Hex) {
    for (size_t i = 0; i < d.size(); i += 2) {
      int hi = HexValue(d[i]);
      int lo = i + 1 < d.size() ? HexValue(d[i + 1]) : 0;
      bytes.push_back(static_cast<char>((hi << 4) | lo));
    }
  } else if (t.kind == Tok::Binary) {
    for (size_t i = 0; i < d.size(); i += 8) {
      int v = 0;
      for (size_t j = 0; j < 8; ++j)
        v = (v << 1) | (i + j < d.size() && d[i + j] == '1' ? 1 : 0);
      bytes.push_back(static_cast<char>(v));
    }
  }
  return bytes;
}

}  // namespace rsrc
