// The resource-script reader: the main loop over tokens and one parser per
// type. Each parser starts at the token after the type name and leaves the
// token after its resource (or the one it did not accept) as the current
// token; a parser only enters its resource once all of it has been read.
#include "resources/reader.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resources/kept.h"
#include "resources/layout.h"
#include "resources/lexer.h"
#include "resources/store.h"
#include "resources/store_internal.h"
#include "toolkit/alert.h"

namespace rsrc {
namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low 16 bits, low byte first: 300 becomes 2C 01 and -1 becomes FF FF.
void PutWord(Bytes* out, int v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// A data block: byte count word, the bytes, a pad byte to an even count.
void PutBlock(Bytes* out, const std::string& bytes) {
  // The count leaves out the pad byte. "ab" with its NUL gives 03 00, the three bytes, then one
  // pad byte, so whatever follows starts at an even offset again.
  PutWord(out, static_cast<int>(bytes.size()));
  out->insert(out->end(), bytes.begin(), bytes.end());
  if (bytes.size() & 1) out->push_back(0);
}

std::string WithNul(const std::string& text) { return text + std::string(1, '\0'); }

// The menu's byte sizes are 16-bit words.
constexpr size_t kMaxMenuBytes = 0xFFFF;

// Holds one token of lookahead in t_. That token has already been read under the modes of its
// moment, so a parser must switch a mode before the Advance that fetches the first token needing
// it.
class Reader {
 public:
  Reader(const char* text, size_t size) : lex_(text, size) {}

  int Run() {
    Advance();
    while (!t_.Is(Tok::End)) {
      void (Reader::*parse)() = nullptr;
      // Only the first four characters select the parser, so a longer word such as MENUBAR also
      // starts a MENU. The comparison in ParserFor is case-sensitive.
      if ((t_.Is(Tok::Ident) || t_.Is(Tok::String)) && t_.text.size() >= 4)
        parse = ParserFor(t_.text.substr(0, 4));
      Advance();
      if (parse) {
        (this->*parse)();
        // Done here so that a parser can return early without restoring its modes.
        // backslashEscapes is not in the list: once a menu has set it, it holds for the rest of
        // the script.
        lex_.signedNumbers = lex_.hexNumbers = lex_.lineEnds = false;
      }
    }
    return entered_;
  }

 private:
  void (Reader::*ParserFor(const std::string& type))() {
    static const struct {
      const char* type;
      void (Reader::*parse)();
    } kParsers[] = {
        {"DLOG", &Reader::Dialog}, {"MENU", &Reader::Menu},
        {"STRN", &Reader::String}, {"CRSR", &Reader::Cursor},
        {"PTRN", &Reader::Pattern}, {"ICON", &Reader::Icon},
        {"PALT", &Reader::Palette}, {"FONT", &Reader::Font},
        {"EVNT", &Reader::EventMap}, {"ESEQ", &Reader::EventEntries},
    };
    for (const auto& p : kParsers)
      if (type == p.type) return p.parse;
    return nullptr;
  }

  void Advance() { t_ = lex_.Next(); }

  bool Accept(char punct) {
    if (!t_.IsPunct(punct)) return false;
    Advance();
    return true;
  }

  // Reads an optional name string.
  // Up to `rows` hexadecimal or binary numbers of `width` bytes each, into
  // *data from `offset` on; the rows end at the first other token.
  void ReadRows(Bytes* data, size_t offset, int rows, size_t width) {
    // The caller must have sized *data for all `rows`. Short rows leave their remaining bytes as
    // they were, which is zero for both callers, and bytes past `width` are ignored.
    for (int row = 0; row < rows && t_.IsHexOrBinary(); ++row) {
      std::string bytes = DigitBytes(t_);
      for (size_t i = 0; i < width && i < bytes.size(); ++i)
        (*data)[offset + width * static_cast<size_t>(row) + i] = static_cast<uint8_t>(bytes[i]);
      Advance();
    }
  }

  // The head of the bitmap and palette resources: a number, then an
  // optional name; `hex` lets hexadecimal and binary numbers follow. False,
  // with nothing read, when the number is missing.
  bool NumberAndName(bool hex, int* number, std::string* name, bool* hasName) {
    if (!t_.IsNumber()) return false;
    *number = t_.value;
    // Set before the Advance because, when there is no name, the token after the number may
    // already be the first row.
    if (hex) lex_.hexNumbers = true;
    Advance();
    OptionalName(name, hasName);
    return true;
  }

  // An empty string still counts as a name. Without a string token *name is left untouched, so
  // callers must look at *has.
  void OptionalName(std::string* name, bool* has) {
    *has = t_.Is(Tok::String);
    if (*has) {
      *name = t_.text;
      Advance();
    }
  }

  // A null `name` enters the resource without a name. Number 0 asks the store to choose a free
  // number.
  void Enter(const char* type, int number, const std::string* name, Bytes bytes) {
    EnterOwned(type, number, name ? name->c_str() : nullptr, std::move(bytes));
    ++entered_;
  }

  // DLOG number "name" { tag values... ; }
  void Dialog() {
    if (!t_.IsNumber()) return;
    int number = t_.value;
    lex_.signedNumbers = lex_.hexNumbers = true;
    Advance();
    if (!t_.Is(Tok::String)) return;
    std::string name = t_.text;
    Advance();
    Bytes words;
    // Each group begins with a number and runs to its ";". The group 5 10 "ab" ; gives 05 00, 0A
    // 00, then the block 03 00 61 62 00 00. The first token after a ";" that is not a number ends
    // the dialog.
    while (t_.IsNumber() || t_.Is(Tok::Signed)) {
      PutWord(&words, t_.value);
      Advance();
      while (!t_.IsPunct(';')) {
        if (t_.IsNumber() || t_.Is(Tok::Signed)) {
          PutWord(&words, t_.value);
        } else if (t_.Is(Tok::String)) {
          PutBlock(&words, WithNul(t_.text));
        } else if (t_.IsHexOrBinary()) {
          PutBlock(&words, DigitBytes(t_));
        } else {
          // The end of the file lands here too, since Tok::End is none of the accepted kinds; an
          // unterminated group therefore stops with an alert instead of looping. The words
          // gathered so far are discarded.
          ALRT_Alert("line %d: Bad token '%s' in DLOG resource.", t_.line, t_.text.c_str());
          return;
        }
        Advance();
      }
      Advance();
    }
    // A zero word follows the last group, and is the only content when there are no groups.
    PutWord(&words, 0);
    Enter("DLOG", number, &name, std::move(words));
  }

  // MENU number "name" [title] ; f2 ; f3 ; f4 ; f5 ; [n] ; items...
  void Menu() {
    if (!t_.IsNumber()) return;
    int number = t_.value;
    int line = t_.line;
    Advance();
    if (!t_.Is(Tok::String)) return;
    std::string name = t_.text;
    Advance();

    // Texts are stored one after another and referred to by offset: after the leading NUL, "File"
    // gets offset 1 and the next text offset 6. The head adds at most five texts of kMaxToken
    // characters, so only the items need a size check.
    std::string pool(1, '\0');  // offset 0 means none
    auto text = [&pool](const std::string& s) {
      size_t at = pool.size();
      pool += s;
      pool.push_back('\0');
      return static_cast<int>(at);
    };
    int header[5] = {0, 0, 0, 0, 0};  // title, fields 2 to 5
    if (t_.Is(Tok::String)) {
      header[0] = text(t_.text);
      Advance();
    }
    bool items = false;
    if (Accept(';')) {
      int field = 1;
      // Any field may be empty. Only a complete run of four ";" brings `field` to 5; a break
      // leaves it at 4 or less, and the menu is then entered with the fields read so far and no
      // items.
      for (; field <= 4; ++field) {
        if (t_.IsNumber() || t_.Is(Tok::String)) {
          header[field] = text(t_.text);
          Advance();
        }
        if (!Accept(';')) break;
      }
      if (field > 4) {
        if (t_.IsNumber()) Advance();  // read and not kept
        items = Accept(';');
      }
    }

    Bytes itemBytes;
    size_t count = 0;
    bool dropped = false;
    while (items) {
      // An item without a prefix has the state '+', and one without an identifier after its text
      // has the kind 'P'. Only the first character of the identifier is kept.
      char state = '+';
      if (t_.IsPunct('+') || t_.IsPunct('-') || t_.IsPunct('!') || t_.IsPunct('*')) {
        state = t_.text[0];
        Advance();
      }
      if (!t_.Is(Tok::String)) break;
      std::string itemText = t_.text;
      Advance();
      char kind = 'P';
      bool hasArg = false;
      std::string arg;
      if (t_.Is(Tok::Ident)) {
        kind = t_.text[0];
        Advance();
        if (t_.Is(Tok::String) || t_.IsNumber()) {
          hasArg = true;
          arg = t_.text;
          Advance();
        }
      }
      size_t need = itemText.size() + 1 + (hasArg ? arg.size() + 1 : 0);
      // Both sizes must fit their 16-bit words. The fixed part allows 9359 items (16 + 7 * 9359 =
      // 65529); one more would give 65536. An item that does not fit is still consumed up to its
      // ";", so the parser stays in step with the script.
      if (16 + 7 * (count + 1) > kMaxMenuBytes || pool.size() + need > kMaxMenuBytes) {
        dropped = true;
      } else {
        // The text goes into the pool before the argument. An argument offset of 0 means there is
        // none, which differs from an empty argument, whose offset is not 0.
        PutWord(&itemBytes, text(itemText));
        PutWord(&itemBytes, hasArg ? text(arg) : 0);
        itemBytes.push_back(static_cast<uint8_t>(state));
        itemBytes.push_back(0);
        itemBytes.push_back(static_cast<uint8_t>(kind));
        ++count;
      }
      // The item has been added by now, so the last one does not need a ";".
      if (!Accept(';')) break;
    }

    Bytes menu;
    // The fixed part is eight words (16 bytes) and 7 bytes per item, so this word is also where
    // the text pool begins: 30 for two items.
    PutWord(&menu, static_cast<int>(16 + 7 * count));
    PutWord(&menu, static_cast<int>(pool.size()));
    for (int h : header) PutWord(&menu, h);
    PutWord(&menu, static_cast<int>(count));
    menu.insert(menu.end(), itemBytes.begin(), itemBytes.end());
    menu.insert(menu.end(), pool.begin(), pool.end());
    if (dropped)
      ALRT_Alert("line %d: MENU %d has more items than fit; the last ones are dropped.",
                 line, number);
    Enter("MENU", number, &name, std::move(menu));
    // From here on a backslash introduces a character; the token read ahead
    // is read again under that rule.
    lex_.backslashEscapes = true;
    lex_.Rewind(t_);
    Advance();
  }

  // STRN number "text"  |  STRN number "name" "text"
  void String() {
    if (!t_.IsNumber()) return;
    int number = t_.value;
    Advance();
    if (!t_.Is(Tok::String)) return;
    std::string first = t_.text;
    Advance();
    // A second string decides the meaning of the first: with two strings the first is the name,
    // with one it is the text and the resource has no name.
    if (t_.Is(Tok::String)) {
      std::string text = t_.text;
      Advance();
      std::string nul = WithNul(text);
      Enter("STRN", number, &first, Bytes(nul.begin(), nul.end()));
    } else {
      std::string nul = WithNul(first);
      Enter("STRN", number, nullptr, Bytes(nul.begin(), nul.end()));
    }
  }

  // CRSR number ["name"] x y rows...  (up to 16 + 16 rows of 2 bytes)
  void Cursor() {
    int number;
    std::string name;
    bool hasName;
    if (!NumberAndName(true, &number, &name, &hasName)) return;
    if (!t_.IsNumber()) return;
    int x = t_.value;
    Advance();
    if (!t_.IsNumber()) return;
    int y = t_.value;
    Advance();
    Bytes data;
    PutWord(&data, x);
    PutWord(&data, y);
    // 4 bytes of hot spot and 32 rows of 2 bytes. The zero fill supplies missing rows and must
    // come before ReadRows, which writes in place.
    data.resize(68, 0);
    ReadRows(&data, 4, 32, 2);
    Enter("CRSR", number, hasName ? &name : nullptr, std::move(data));
  }

  // PTRN number ["name"] rows...  (up to 8 rows of 1 byte)
  void Pattern() {
    int number;
    std::string name;
    bool hasName;
    if (!NumberAndName(true, &number, &name, &hasName)) return;
    Bytes data;
    for (int v : {8, 8, 1, 1}) PutWord(&data, v);
    // The four words take 8 bytes, and the 8 rows follow from offset 8.
    data.resize(16, 0);
    ReadRows(&data, 8, 8, 1);
    Enter("PTRN", number, hasName ? &name : nullptr, std::move(data));
  }

  // ICON number ["name"] ["-"] depth width height rows...
  void Icon() {
    int number;
    std::string name;
    bool hasName;
    if (!NumberAndName(true, &number, &name, &hasName)) return;
    // signedNumbers is off here, so "-4" arrives as "-" and then 4. With the mode on it would be
    // one Signed token and the planar form would not be recognized.
    bool planar = Accept('-');
    int dims[3];
    int line = t_.line;
    for (int& d : dims) {
      if (!t_.IsNumber()) return;
      d = t_.value;
      Advance();
    }
    int depth = dims[0], width = dims[1], height = dims[2];
    // A planar icon stores `depth` planes of one bit, each padded to whole bytes; otherwise one
    // plane holds all bits of a pixel. With depth 4 and width 10 a planar row takes 4 * 2 = 8
    // bytes, the other form (40 + 7) / 8 = 5. The 64-bit type keeps rowBytes * height from
    // overflowing before it is compared with the limit.
    int64_t planes = planar ? depth : 1, bits = planar ? 1 : depth;
    int64_t rowBytes = planes * ((int64_t{width} * bits + 7) / 8);
    if (depth < 1 || depth > 32 || width < 0 || height < 0 ||
        rowBytes * height > kIconMaxBytes) {
      ALRT_Alert("line %d: Bad size %d x %d x %d in ICON resource.", line, width,
                 height, depth);
      return;
    }
    Bytes data;
    for (int64_t v : {int64_t{depth}, int64_t{width}, int64_t{height}, planes, bits, rowBytes})
      PutWord(&data, static_cast<int>(v));
    size_t rows = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    data.resize(kIconHeaderBytes + rows, 0);
    size_t row = 0, col = 0, perRow = static_cast<size_t>(rowBytes);
    // One row may be spread over several numbers, but a number never runs into the next row. With
    // 4 bytes per row, 0xAABB then 0xCCDDEE fills AA BB CC DD and drops EE. Numbers after the last
    // row are consumed without being stored.
    for (; t_.IsHexOrBinary(); Advance()) {
      if (row >= static_cast<size_t>(height) || perRow == 0) continue;
      std::string bytes = DigitBytes(t_);
      size_t take = std::min(bytes.size(), perRow - col);
      std::memcpy(&data[kIconHeaderBytes + row * perRow + col], bytes.data(), take);
      col += take;
      if (col == perRow) {
        ++row;
        col = 0;
      }
    }
    Enter("ICON", number, hasName ? &name : nullptr, std::move(data));
  }

  // PALT number ["name"] count, then count lines: c1 c2 c3 [c4]
  void Palette() {
    int number;
    std::string name;
    bool hasName;
    if (!NumberAndName(false, &number, &name, &hasName)) return;
    // Number values wrap at 16 bits, so a count written as 65535 is -1 and is refused here.
    if (!t_.IsNumber() || t_.value < 0) return;
    int count = t_.value;
    Bytes data;
    PutWord(&data, count);
    // Must precede the Advance so that the line end after the count is seen. With a count of 0 no
    // line is read, and nothing would switch the mode off before the next token.
    if (count > 0) lex_.lineEnds = true;
    Advance();
    for (int i = 0; i < count; ++i) {
      while (t_.Is(Tok::Eol)) Advance();
      int c[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // The fourth number may be missing and stays 0. Fewer than three numbers on a line reject
        // the whole palette.
        if (!t_.IsNumber()) {
          if (k < 3) return;
          break;
        }
        c[k] = t_.value;
        Advance();
      }
      // A fifth number on a line also rejects the palette. The end of the file is accepted so that
      // the last line needs no line end.
      if (!t_.Is(Tok::Eol) && !t_.Is(Tok::End)) return;
      // The line "10 20 300" is kept as 44, 20, 10, 0: the third number comes first and 300 loses
      // all but its low 8 bits.
      for (int k : {2, 1, 0, 3}) data.push_back(static_cast<uint8_t>(c[k] & 0xFF));
      // Switched off before the Advance that leaves the last line, so the token read ahead is the
      // next real one and not a line end.
      if (i + 1 == count) lex_.lineEnds = false;
      Advance();
    }
    Enter("PALT", number, hasName ? &name : nullptr, std::move(data));
  }

  // FONT number "name" ["file"]
  void Font() {
    if (!t_.IsNumber()) return;
    int number = t_.value;
    Advance();
    if (!t_.Is(Tok::String)) return;
    std::string name = t_.text;
    std::string file = name;
    Advance();
    if (t_.Is(Tok::String)) {
      file = t_.text;
      Advance();
    }
    // The file is not opened here, so a font whose file is missing is entered and counted all the
    // same; requests for its data then give null. Without a second string the name doubles as the
    // file name.
    EnterLazy("FONT", number, name.c_str(), file);
    ++entered_;
  }

  // EVNT number "name" "description" ;
  void EventMap() {
    if (!t_.IsNumber()) return;
    int number = t_.value;
    Advance();
    if (!t_.Is(Tok::String)) return;
    std::string name = t_.text;
    Advance();
    if (!t_.Is(Tok::String)) return;
    RSRC_EventMap map;
    map.description = t_.text;
    Advance();
    if (!Accept(';')) return;
    // The map starts without entries; ESEQ adds them later. EnterOwned is called directly because
    // it returns the number really used, which differs from `number` when that is 0, and a
    // following ESEQ has to find the map by it.
    int used = EnterOwned("EVNT", number, name.c_str(), RSRC_EncodeEventMap(map));
    ++entered_;
    SharedReaderState().haveEvnt = true;
    SharedReaderState().lastEvnt = used;
  }

  // ESEQ [mapping] [: "default procedure"] ; entries... [END]
  void EventEntries() {
    bool found = false;
    int number = 0;
    if (t_.IsNumber()) {
      number = t_.value;
      found = RSRC_Get("EVNT", number) != nullptr;
      Advance();
    } else if (t_.Is(Tok::String)) {
      // An unknown name also gives 0 here, so `found` is what decides whether the map exists.
      number = RSRC_GetIDFromName("EVNT", t_.text.c_str());
      found = RSRC_GetNamed("EVNT", t_.text.c_str()) != nullptr;
      Advance();
    } else {
      // Without a mapping the entries go to the EVNT entered last. That state lives in the store,
      // not in this Reader, so it may come from a script read earlier.
      found = SharedReaderState().haveEvnt && RSRC_Get("EVNT", SharedReaderState().lastEvnt) != nullptr;
      number = SharedReaderState().lastEvnt;
    }
    std::string defaultProc;
    if (Accept(':')) {
      if (!t_.Is(Tok::String)) return;
      defaultProc = t_.text;
      Advance();
    }
    if (!found || !Accept(';')) return;

    // Entries are collected first and merged only at the end: a syntax error in one of them
    // returns and leaves the stored map unchanged.
    std::vector<RSRC_EventEntry> added;
    while (t_.Is(Tok::String)) {
      RSRC_EventEntry e;
      std::string event = t_.text;
      Advance();
      if (!t_.IsNumber()) return;
      e.command = t_.value;
      Advance();
      e.procedure = defaultProc;
      if (Accept(':')) {
        if (!t_.Is(Tok::String)) return;
        e.procedure = t_.text;
        Advance();
      }
      if (t_.Is(Tok::String)) {
        e.argument = t_.text;
        e.hasArgument = true;
        Advance();
      }
      if (!Accept(';')) return;
      // An event string that does not parse drops only its own entry; the rest of the list is
      // still read.
      if (RSRC_ParseEventString(event, &e.keys)) added.push_back(std::move(e));
    }
    if (t_.Is(Tok::Ident) && strcasecmp(t_.text.c_str(), "END") == 0) Advance();

    RSRC_EventMap map;
    int32_t size = RSRC_GetSize("EVNT", number);
    // The stored map is decoded, extended and entered again under the same number. Replacing it
    // frees the old bytes, so pointers obtained earlier for this map become invalid.
    RSRC_DecodeEventMap(RSRC_Get("EVNT", number), size, &map);
    for (RSRC_EventEntry& e : added) map.entries.push_back(std::move(e));
    std::string name;
    bool hasName = false;
    // Entering replaces the name as well, so the old one is copied out first and passed back in.
    NameOf("EVNT", number, &name, &hasName);
    EnterOwned("EVNT", number, hasName ? name.c_str() : nullptr, RSRC_EncodeEventMap(map));
    ++entered_;
  }

  Lexer lex_;
  Token t_;
  int entered_ = 0;
};

}  // namespace
}  // namespace rsrc

// Each call starts a new lexer with all modes off, so the backslash rule set by a menu does not
// carry over to the next script. A null `text` reads as an empty script.
int RSRC_ReadScript(const char* text, size_t size) {
  return rsrc::Reader(text, size).Run();
}
