// Text conversions and content lines of the interchange formats.
#include "tools/interop/text.h"

#include <cctype>
#include <cstdint>

namespace interop {

// Converts text between byte encodings, packs and unpacks short date and time fields, and reads
// and writes the content lines shared by vCard and iCalendar. On reading, ReadContentLines joins
// folded lines, has ParseHead split the name and parameters, and undoes quoted-printable;
// backslash escapes stay in the value until UnescapeText or SplitValue removes them. On writing,
// the order is reversed: text goes through EscapeText first and AppendLine then folds the finished
// line. The functions keep no state between calls, and bad input is reported through a return
// value or passed through as written.
std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Decodes the UTF-8 sequence at s[*i] into *cp and steps past it; false on
// a malformed, overlong or surrogate sequence or one past U+10FFFF.
bool NextCodePoint(std::string_view s, size_t* i, uint32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[*i]);
  if (c < 0x80) {
    *cp = c;
    ++*i;
    return true;
  }
  // Bytes 0x80 to 0xC1 give -1: they are continuation bytes, or the leads 0xC0 and 0xC1, which
  // could only start an overlong form. The bounds test below relies on extra < 0 being checked
  // first, because the cast to size_t would wrap.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
  if (extra < 0 || c > 0xF4 || *i + static_cast<size_t>(extra) >= s.size()) return false;
  // The shift leaves just the payload bits of the lead byte: mask 0x1F for a two-byte sequence,
  // 0x0F for three, 0x07 for four.
  uint32_t v = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[*i + static_cast<size_t>(k)]);
    if ((d & 0xC0) != 0x80) return false;
    v = (v << 6) | (d & 0x3F);
  }
  if ((extra == 2 && v < 0x800) || (extra == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF))
    return false;
  *cp = v;
  *i += static_cast<size_t>(extra) + 1;
  return true;
}

}  // namespace

// Returns false at the first malformed sequence or character above U+00FF; *out then holds the
// part converted so far, so use it only on true. A leading byte order mark is dropped.
bool Utf8ToLatin1(std::string_view s, std::string* out) {
  out->clear();
  size_t i = 0;
  if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  uint32_t cp = 0;
  while (i < s.size()) {
    if (!NextCodePoint(s, &i, &cp) || cp > 0xFF) return false;
    *out += static_cast<char>(cp);
  }
  return true;
}

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  uint32_t cp = 0;
  while (i < s.size())
    if (!NextCodePoint(s, &i, &cp)) return false;
  return true;
}

// Cannot fail, since each byte maps to some character. For example 0x80 becomes U+20AC, written E2
// 82 AC, while 0x81 has no table entry and becomes U+0081, written C2 81.
std::string Windows1252ToUtf8(std::string_view bytes) {
  // 0x80-0x9F of Windows-1252; 0 where it has no character (kept as the
  // control character of that number).
  static const uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char c : bytes) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) cp = kHigh[c - 0x80];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The choice is made for the whole text: one malformed sequence makes all of it read as
// Windows-1252, including parts that were valid UTF-8. Pass single values rather than a whole file
// when encodings may be mixed.
std::string AsUtf8(std::string_view text) {
  return ValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

// Reads a fixed-width field that need not end in a NUL: the scan stops at `width`. Trailing blanks
// are trimmed, so an all-blank field gives an empty string; leading blanks stay.
std::string FieldText(const char* field, std::size_t width) {
  size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  while (n > 0 && field[n - 1] == ' ') --n;
  return std::string(field, n);
}

// Takes "MM-DD-YY" and checks the shape only: "13-45-99" is accepted, and RealDate is what tests
// the calendar. The outputs are written only on success.
bool SplitDate(std::string_view d, int* yy, int* month, int* day) {
  if (d.size() != 8 || d[2] != '-' || d[5] != '-') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!std::isdigit(static_cast<unsigned char>(d[static_cast<size_t>(i)]))) return false;
  *month = (d[0] - '0') * 10 + (d[1] - '0');
  *day = (d[3] - '0') * 10 + (d[4] - '0');
  *yy = (d[6] - '0') * 10 + (d[7] - '0');
  return true;
}

// Fixed pivot for two-digit years: 70 gives 1970 and 69 gives 2069.
int ScheduleYear(int yy) { return yy >= 70 ? 1900 + yy : 2000 + yy; }

// Picks the latest century that does not put the birth after this_year: with 2026, 26 gives 2026
// and 27 gives 1927.
int BirthYear(int yy, int this_year) {
  int year = 2000 + yy;
  return year > this_year ? year - 100 : year;
}

// Returns the hour, or -1 with *minute untouched unless `t` is exactly four digits. "0130" with
// "pm" gives 13; an hour already above 12 is returned as it is. The marker is compared in lower
// case, and anything but "pm" counts as morning.
int Hour24(std::string_view t, std::string_view ampm, int* minute) {
  if (t.size() != 4) return -1;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  int h = (t[0] - '0') * 10 + (t[1] - '0');
  *minute = (t[2] - '0') * 10 + (t[3] - '0');
  if (h == 12) return ampm == "pm" ? 12 : 0;  // 12 am is midnight, 12 pm noon
  if (ampm == "pm" && h < 12) h += 12;
  return h;
}

void Hour12(int hour, int minute, std::string* hhmm, std::string* ampm) {
  *ampm = hour < 12 ? "am" : "pm";
  // Hours 0 and 12 both show as 12, so 00:05 becomes "1205" "am" and 13:05 becomes "0105" "pm".
  int h = hour % 12 == 0 ? 12 : hour % 12;
  char buf[8];
  buf[0] = static_cast<char>('0' + h / 10);
  buf[1] = static_cast<char>('0' + h % 10);
  buf[2] = static_cast<char>('0' + minute / 10 % 10);
  buf[3] = static_cast<char>('0' + minute % 10);
  *hhmm = std::string(buf, 4);
}

// Folds the aliases of UTC into one name so that zones can be compared as strings. The "Etc/"
// prefix is removed only for the comparison: "Etc/UCT" gives "UTC", but "Etc/GMT+5" comes back
// whole. Case matters.
std::string CanonicalZone(const std::string& tzid) {
  std::string z = tzid;
  if (z.rfind("Etc/", 0) == 0) z = z.substr(4);
  for (const char* utc : {"UTC", "UCT", "Zulu", "Universal", "GMT", "GMT0", "GMT+0", "GMT-0", "Greenwich"})
    if (z == utc) return "UTC";
  return tzid;
}

bool RealDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it is used as an index into kDays.
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string EscapeText(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\n': out += "\\n"; break;
      // Dropping the carriage return turns a CRLF pair into a single \n escape.
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

// Writes the value as given, so text must be escaped beforehand, and folds by bytes: a 200-byte
// ASCII line comes out in pieces of 75, 74 and 51. In valid UTF-8 the cut moves back at most three
// bytes, so no character is split between lines.
void AppendLine(std::string* out, std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line.append(name).append(":").append(value);
  size_t at = 0, limit = 75;
  while (line.size() - at > limit) {
    size_t cut = at + limit;
    while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out->append(line, at, cut - at).append("\r\n ");
    at = cut;
    limit = 74;  // the blank that starts a continuation counts
  }
  out->append(line, at, std::string::npos).append("\r\n");
}

// The comparison is exact, and ParseHead stores names in upper case, so ask in upper case. The
// first match wins, and a missing parameter looks the same as an empty one.
std::string ContentLine::ParamValue(std::string_view n) const {
  for (const Param& p : params)
    if (p.name == n) return p.value;
  return "";
}

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // An '=' without two hex digits after it is kept literally. Results are raw bytes: "=C3=A9"
    // yields two bytes whose character set is not decided here.
    if (v[i] == '=' && i + 2 < v.size()) {
      int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

// Splits "NAME;P=V;P2=\"a,b\"" (the part before the value's colon).
void ParseHead(std::string_view head, ContentLine* cl) {
  size_t i = 0;
  auto name_end = head.find(';');
  std::string_view name = head.substr(0, name_end);
  // A group prefix is split off first, so "item1.TEL" gives group "item1" and name "TEL".
  if (auto dot = name.find('.'); dot != std::string_view::npos) {
    cl->group = std::string(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  cl->name = Upper(name);
  if (name_end == std::string_view::npos) return;
  i = name_end + 1;
  while (i <= head.size()) {
    // One parameter up to an unquoted ';'.
    std::string pname, pvalue;
    bool in_value = false, quoted = false;
    for (; i < head.size(); ++i) {
      char c = head[i];
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && c == ';') break;
      // Only the first '=' separates name from value; later ones belong to the value. Quotes are
      // dropped, but a ';' between them does not end the parameter.
      if (!in_value && c == '=') {
        in_value = true;
        continue;
      }
      (in_value ? pvalue : pname) += c;
    }
    ++i;
    // Skips the empty parameter left by a trailing or doubled ';'.
    if (pname.empty() && pvalue.empty()) continue;
    if (!in_value) {
      // vCard 2.1: "TEL;HOME;VOICE" and "ADR;QUOTED-PRINTABLE".
      std::string up = Upper(pname);
      if (up == "QUOTED-PRINTABLE" || up == "BASE64" || up == "8BIT")
        cl->params.push_back({"ENCODING", up});
      else
        cl->params.push_back({"TYPE", up});
    } else {
      cl->params.push_back({Upper(pname), pvalue});
    }
  }
}

}  // namespace

// `t` must be in upper case, since the stored values are upper-cased before comparing. Both
// repeated TYPE parameters and comma lists match: "TYPE=work,voice" has WORK and VOICE.
bool ContentLine::HasType(std::string_view t) const {
  for (const Param& p : params) {
    if (p.name != "TYPE") continue;
    std::string v = Upper(p.value);
    size_t at = 0;
    while (at <= v.size()) {
      size_t comma = v.find(',', at);
      if (comma == std::string::npos) comma = v.size();
      if (std::string_view(v).substr(at, comma - at) == t) return true;
      at = comma + 1;
    }
  }
  return false;
}

std::vector<ContentLine> ReadContentLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Physical lines with their numbers.
  std::vector<std::pair<int, std::string_view>> lines;
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view l = text.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // Blank lines are numbered too, so the line numbers match what an editor shows.
    lines.emplace_back(++number, l);
    at = end + 1;
  }
  std::vector<ContentLine> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view l = lines[i].second;
    if (l.empty()) continue;
    ContentLine cl;
    cl.line = lines[i].first;
    std::string logical(l);
    // Exactly one leading blank or tab is removed; further ones are part of the text. Joining
    // happens on raw bytes, so a multi-byte character split by a fold is whole again before
    // anything decodes it.
    while (i + 1 < lines.size() && !lines[i + 1].second.empty() &&
           (lines[i + 1].second[0] == ' ' || lines[i + 1].second[0] == '\t')) {
      logical.append(lines[i + 1].second.substr(1));
      ++i;
    }
    // The colon that ends the name and parameters is the first one outside
    // quotes.
    size_t colon = std::string::npos;
    bool quoted = false;
    for (size_t k = 0; k < logical.size(); ++k) {
      if (logical[k] == '"') quoted = !quoted;
      if (logical[k] == ':' && !quoted) {
        colon = k;
        break;
      }
    }
    // A line without such a colon is kept with an empty name and its whole text as value, leaving
    // the caller to judge it by cl.line.
    if (colon == std::string::npos) {
      cl.value = logical;
      out.push_back(std::move(cl));
      continue;
    }
    ParseHead(std::string_view(logical).substr(0, colon), &cl);
    cl.value = logical.substr(colon + 1);
    // Covers both "ENCODING=QUOTED-PRINTABLE" and the bare 2.1 form, which ParseHead files under
    // ENCODING. Soft breaks are joined before decoding, and advancing i keeps the consumed lines
    // from being read as properties of their own.
    if (Upper(cl.ParamValue("ENCODING")) == "QUOTED-PRINTABLE") {
      // A soft line break: '=' at the end of a physical line.
      while (!cl.value.empty() && cl.value.back() == '=' && i + 1 < lines.size()) {
        cl.value.pop_back();
        cl.value.append(lines[++i].second);
      }
      cl.value = DecodeQuotedPrintable(cl.value);
    }
    out.push_back(std::move(cl));
  }
  return out;
}

// \n and \N become a line feed; before any other character the backslash is simply dropped. A lone
// backslash at the end stays.
std::string UnescapeText(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      char c = v[++i];
      out += (c == 'n' || c == 'N') ? '\n' : c;
    } else {
      out += v[i];
    }
  }
  return out;
}

// Splits before unescaping, so an escaped separator stays inside its part: "a\;b;c" at ';' gives
// "a;b" and "c". Empty parts are kept to preserve positions, and an empty value gives one empty
// part.
std::vector<std::string> SplitValue(std::string_view v, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Running to i == v.size() lets the end of the value close the last part.
  for (size_t i = 0; i <= v.size(); ++i) {
    // An escape takes the next character; a backslash that ends the value
    // escapes nothing and stays a literal backslash.
    if (i + 1 < v.size() && v[i] == '\\') {
      ++i;
      continue;
    }
    if (i == v.size() || v[i] == sep) {
      parts.push_back(UnescapeText(v.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace interop
