// Text of the interchange formats: the records' one-byte characters (ISO
// 8859-1) to and from UTF-8, fields of a record as text, the "mm-dd-yy"
// dates and 12-hour times of the records as calendar dates and times, and
// the content lines that vCard and iCalendar share (escaping, folding at 75
// octets, CRLF), written and read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace interop {

// Each byte is the code point of the same number.
std::string Latin1ToUtf8(std::string_view latin1);
// False when `utf8` is not well-formed UTF-8 or holds a character above
// U+00FF (then `out` is left as far as it got). A byte-order mark at the
// start is dropped.
bool Utf8ToLatin1(std::string_view utf8, std::string* out);

// True when `s` is well-formed UTF-8.
bool ValidUtf8(std::string_view s);
// Windows-1252 (ISO 8859-1 with printable characters at 0x80-0x9F) to UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// `text` when it is UTF-8, else `text` read as Windows-1252: what a message
// quoting outside input prints, so that every line of it is UTF-8.
std::string AsUtf8(std::string_view text);

// A record field of `width` bytes: up to its NUL, trailing blanks cut.
std::string FieldText(const char* field, std::size_t width);
#define INTEROP_FIELD(rec, name) ::interop::FieldText((rec).name, sizeof((rec).name))

// "mm-dd-yy": true with the parts when all are two digits.
bool SplitDate(std::string_view mdy, int* yy, int* month, int* day);
// The full year of a two-digit schedule year: 70 to 99 in the 1900s, else
// the 2000s. A birthday is never later than `this_year`.
int ScheduleYear(int yy);
int BirthYear(int yy, int this_year);
// 24-hour hour of a stored "hhmm" and "am"/"pm": 12 am is hour 0, 12 pm
// hour 12, other pm hours below 12 are 12 later. -1 when the time is not
// four digits.
int Hour24(std::string_view hhmm, std::string_view ampm, int* minute);
// Back to "hhmm" and "am"/"pm": hour 0 is "12" am, 12 is "12" pm.
void Hour12(int hour, int minute, std::string* hhmm, std::string* ampm);
// "UTC" for every name of UTC ("Etc/UTC", "UCT", "Zulu", "GMT", ...), else
// `tzid` itself.
std::string CanonicalZone(const std::string& tzid);
// A legal day (leap years by the Gregorian rule).
bool RealDate(int year, int month, int day);

// ---- Content lines (RFC 6350 / RFC 5545) --------------------------------

// Text value escaping: backslash, comma, semicolon, line feed.
std::string EscapeText(std::string_view utf8);
// `name` (with its parameters) ':' `value`, folded at 75 octets (never
// inside a UTF-8 sequence), ending CRLF, appended to `out`.
void AppendLine(std::string* out, std::string_view name, std::string_view value);

struct Param {
  std::string name;   // upper case
  std::string value;  // quotes removed; several values kept comma-joined
};

struct ContentLine {
  int line = 0;        // line number of its first physical line
  std::string group;   // "item1" of "item1.TEL"; empty when none
  std::string name;    // upper case
  std::vector<Param> params;
  std::string value;   // as written (escapes kept)

  // The value of parameter `n` (upper case), or "".
  std::string ParamValue(std::string_view n) const;
  // True when a TYPE parameter (or a vCard 2.1 bare parameter) names `t`.
  bool HasType(std::string_view t) const;
};

// Splits a file into unfolded content lines: CRLF or LF, a leading BOM,
// folds (CRLF/LF then a blank or tab), blank lines skipped, vCard 2.1
// quoted-printable soft line breaks joined (and the value decoded). Lines
// without a colon are kept with an empty name and the line as value.
std::vector<ContentLine> ReadContentLines(std::string_view text);

// Text value unescaping: \n \N \, \; \\ ; other escapes keep the character.
std::string UnescapeText(std::string_view value);
// Splits a structured value at unescaped `sep` (';' or ','), each part
// unescaped.
std::vector<std::string> SplitValue(std::string_view value, char sep);

}  // namespace interop
