// The tokenizer of resource scripts.
//
// Blanks, tabs and carriage returns separate tokens; line ends separate
// tokens, are counted (lines from 1) and are tokens only while `lineEnds` is
// set. "#" outside strings and character tokens starts a comment to the end
// of the line. A token keeps at most kMaxToken characters; further characters
// are consumed and dropped.
//
// A character that starts no token ("$", a byte above 127, a control
// character) is passed over and stays at the front of the text of an
// identifier, number or single-character token that follows it directly; a
// separator, comment, string, character token, operator or hexadecimal or
// binary number drops it. Such a token keeps its kind (a number its value),
// but its text no longer equals a type name or a punctuation character.
//
// The parsers switch the modes below before asking for the next token.
#pragma once

#include <cstddef>
#include <string>

namespace rsrc {

constexpr size_t kMaxToken = 512;

enum class Tok {
  Ident,   // letter or "_", then letters, digits, "_"
  Number,  // decimal digits; value: the decimal value modulo 65536 as a signed 16-bit int
  Signed,  // "+" or "-" directly followed by digits (signedNumbers)
  Hex,     // "0x"/"0X" and hex digits (hexNumbers); text: the digits
  Binary,  // "0b"/"0B" and 0/1 digits (hexNumbers); text: the digits
  String,  // "...", escapes resolved; also ends at the end of its line
  Char,    // '.' with one character or escape; also "\x" once backslashEscapes
  Op2,     // != <= == >=
  Punct,   // one of ! % & ( ) * + , - . / : ; < = > ? @ [ ] \ ^ { } | ~
  Eol,     // a line end (lineEnds)
  End,     // end of file, text "<<EOF>>"
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  int value = 0;  // Number, Signed: the value as a 16-bit int
  int line = 1;   // the line the token starts on
  size_t start = 0;  // offset of its first character (passed-over ones included)

  bool Is(Tok k) const { return kind == k; }
  bool IsPunct(char c) const { return kind == Tok::Punct && text.size() == 1 && text[0] == c; }
  bool IsNumber() const { return kind == Tok::Number; }
  bool IsHexOrBinary() const { return kind == Tok::Hex || kind == Tok::Binary; }
};

class Lexer {
 public:
  Lexer(const char* text, size_t size) : s_(text), n_(text ? size : 0) {}

  Token Next();
  // Reads again from the start of `t` (a token this lexer gave), for a token
  // read ahead before a mode changed.
  void Rewind(const Token& t) {
    pos_ = t.start;
    line_ = t.line;
  }
  int line() const { return line_; }

  bool signedNumbers = false;     // "-5" is one token
  bool hexNumbers = false;        // "0x.." and "0b.." are tokens
  bool lineEnds = false;          // line ends are Eol tokens
  bool backslashEscapes = false;  // "\c" is a Char token of the escaped character

 private:
  int Peek(size_t ahead = 0) const { return pos_ + ahead < n_ ? static_cast<unsigned char>(s_[pos_ + ahead]) : -1; }
  char Escape();  // after a backslash: the character it introduces
  void Append(std::string* text, char c) const {
    if (text->size() < kMaxToken) text->push_back(c);
  }
  Token Make(Tok kind, int line) const {
    Token t;
    t.kind = kind;
    t.line = line;
    t.start = start_;
    return t;
  }

  const char* s_;
  size_t n_;
  size_t pos_ = 0;
  int line_ = 1;
  size_t start_ = 0;  // where the token being read began
};

// The bytes of a hexadecimal or binary token: two hex or eight binary digits
// per byte, the first digit in the most significant place, an incomplete last
// byte filled with zero bits.
std::string DigitBytes(const Token& t);

}  // namespace rsrc
