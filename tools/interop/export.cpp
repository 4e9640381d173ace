// vCard, iCalendar and CSV writers.
#include "tools/interop/export.h"

#include <libical/ical.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/interop/text.h"

namespace interop {
namespace {

// Text of a stored field, in UTF-8.
#define U8(rec, name) Latin1ToUtf8(INTEROP_FIELD(rec, name))

// FNV-1a over the bytes of `s`, on from the start value `h`, so two starts give two different
// hashes of one text. The multiplication wraps modulo 2^64, which unsigned arithmetic defines. The
// loop variable is unsigned so that ISO 8859-1 letters above 0x7F are not sign-extended into the
// upper bits.
uint64_t Fnv(std::string_view s, uint64_t h) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// "urn:uuid:..." from the kind and the key text of a record.
std::string StableUid(std::string_view kind, std::string_view key) {
  // The separator keeps kind and key apart: without it "client1" with key "x" would hash like
  // "client" with key "1x". The result depends on nothing else, so the same record gets the same
  // UID in every export; changing the seed changes them all.
  std::string seed = std::string(kind) + '\x1f' + std::string(key);
  uint64_t a = Fnv(seed, 14695981039346656037ULL), b = Fnv(seed, 0x6a09e667f3bcc909ULL);
  // A version-4-shaped UUID (variant 10), so that strict readers take it.
  a = (a & ~0xF000ULL) | 0x4000ULL;
  b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  char buf[64];
  // The usual 8-4-4-4-12 digits: `a` gives the first sixteen, `b` the rest. The version digit
  // leads the third group (low bits ABCD print as 4bcd) and the variant leads the fourth, which so
  // begins with 8, 9, a or b. Prefix and digits take 45 characters.
  std::snprintf(buf, sizeof buf, "urn:uuid:%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                static_cast<unsigned>(a & 0xFFFF), static_cast<unsigned>(b >> 48),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return buf;
}

std::string Ymd(int y, int m, int d, bool dashes) {
  char buf[16];
  std::snprintf(buf, sizeof buf, dashes ? "%04d-%02d-%02d" : "%04d%02d%02d", y, m, d);
  return buf;
}

// BDAY of a stored birthdate; "" when it is none or not a calendar date.
std::string Birthday(std::string_view mdy, const ExportOptions& opt) {
  int yy, m, d;
  if (!SplitDate(mdy, &yy, &m, &d)) return "";
  int y = BirthYear(yy, opt.this_year);
  if (!RealDate(y, m, d)) return "";
  // vCard 3.0 gets 1958-03-07, vCard 4.0 the form without dashes, 19580307.
  return Ymd(y, m, d, opt.vcard3);
}

// The line feed is a raw one here: callers pass the result through EscapeText (in Adr) before it
// reaches the card.
std::string Street(const std::string& s1, const std::string& s2) {
  return s2.empty() ? s1 : s1 + "\n" + s2;
}

void CardStart(std::string* out, const ExportOptions& opt, const std::string& uid) {
  AppendLine(out, "BEGIN", "VCARD");
  AppendLine(out, "VERSION", opt.vcard3 ? "3.0" : "4.0");
  AppendLine(out, "UID", uid);
}

void Adr(std::string* out, const char* type, const std::string& street, const std::string& city,
         const std::string& state, const std::string& zip, const std::string& country) {
  // An address with no part filled gets no ADR at all, rather than one of bare semicolons.
  if (street.empty() && city.empty() && state.empty() && zip.empty() && country.empty()) return;
  // ADR has seven positions; the first two (post office box, extended address) have no stored
  // field and stay empty. Each part is escaped on its own, since the semicolons between them must
  // stay bare to separate.
  AppendLine(out, std::string("ADR;TYPE=") + type,
             ";;" + EscapeText(street) + ";" + EscapeText(city) + ";" + EscapeText(state) + ";" +
                 EscapeText(zip) + ";" + EscapeText(country));
}

void Optional(std::string* out, std::string_view name, const std::string& text) {
  if (!text.empty()) AppendLine(out, name, EscapeText(text));
}

}  // namespace

// Hashes the stored text, not its UTF-8 form, and only the names: a new address or telephone keeps
// the UID, a changed name gives another one.
std::string UidOfEntry(const UC0& e) {
  return StableUid("address", INTEROP_FIELD(e, last) + '\x1f' + INTEROP_FIELD(e, first));
}

// `contact` is 1 or 2 and goes into the kind, so both contacts of a client have UIDs of their own.
// The contact's name is not hashed: renaming the person keeps the UID, renaming the client changes
// both.
std::string UidOfContact(const UC2& c, int contact) {
  return StableUid("client" + std::to_string(contact), INTEROP_FIELD(c, client));
}

std::string UidOfSchedule(const UC1& e) {
  return StableUid("schedule", INTEROP_FIELD(e, name) + '\x1f' + INTEROP_FIELD(e, date1) + '\x1f' +
                                   INTEROP_FIELD(e, ampm) + INTEROP_FIELD(e, time1));
}

std::string UidOfComment(const UC3& c) {
  return StableUid("comment", INTEROP_FIELD(c, comname) + '\x1f' + INTEROP_FIELD(c, comdate1) + '\x1f' +
                                  INTEROP_FIELD(c, comampm) + INTEROP_FIELD(c, comtime1));
}

std::string VCardOfEntry(const UC0& e, const ExportOptions& opt) {
  std::string last = U8(e, last), first = U8(e, first);
  std::string out;
  CardStart(&out, opt, UidOfEntry(e));
  // The blank is put in only when both names are there, so a lone last or first name stands
  // without a stray one.
  std::string fn = first.empty() ? last : last.empty() ? first : first + " " + last;
  AppendLine(&out, "FN", EscapeText(fn));
  AppendLine(&out, "N", EscapeText(last) + ";" + EscapeText(first) + ";;;");
  Adr(&out, "home", Street(U8(e, street1), U8(e, street2)), U8(e, city), U8(e, state), U8(e, zip),
      U8(e, country));
  Optional(&out, "TEL;TYPE=voice", U8(e, telephone));
  if (std::string b = Birthday(INTEROP_FIELD(e, birthdate), opt); !b.empty())
    AppendLine(&out, "BDAY", b);
  Optional(&out, "NOTE", U8(e, comment));
  AppendLine(&out, "END", "VCARD");
  return out;
}

// Gives two cards, one or none, joined in one string. Address, telephone, fax and note belong to
// the client and are repeated in each card.
std::string VCardsOfClient(const UC2& c, const ExportOptions& opt) {
  struct Person {
    std::string name, position, birthdate;
  } people[2] = {{U8(c, person1), U8(c, position1), INTEROP_FIELD(c, birthdate1)},
                 {U8(c, person2), U8(c, position2), INTEROP_FIELD(c, birthdate2)}};
  std::string client = U8(c, client), out;
  for (int n = 0; n < 2; ++n) {
    const Person& p = people[n];
    // The import's rules put the client's name in an empty contact, so a name equal to the
    // client's counts as empty too. The numbering is by position: a lone second contact still is
    // number 2.
    if (p.name.empty() || p.name == client) continue;  // the contact was left empty
    CardStart(&out, opt, UidOfContact(c, n + 1));
    AppendLine(&out, "FN", EscapeText(p.name));
    // Family name: the last word of the name; given names: the words before.
    size_t space = p.name.rfind(' ');
    // "Anna Maria Berg" gives family "Berg" and given "Anna Maria"; the single word "Berg" is all
    // family name, with no given name.
    std::string family = space == std::string::npos ? p.name : p.name.substr(space + 1);
    std::string given = space == std::string::npos ? "" : p.name.substr(0, space);
    AppendLine(&out, "N", EscapeText(family) + ";" + EscapeText(given) + ";;;");
    AppendLine(&out, "ORG", EscapeText(client));
    Optional(&out, "TITLE", p.position);
    Adr(&out, "work", Street(U8(c, street1), U8(c, street2)), U8(c, city), U8(c, state), U8(c, zip),
        "");
    Optional(&out, "TEL;TYPE=work,voice", U8(c, telephone));
    Optional(&out, "TEL;TYPE=work,fax", U8(c, fax));
    // There is one home number for the client, and it goes to the first contact's card only.
    if (n == 0) Optional(&out, "TEL;TYPE=home,voice", U8(c, home1));
    if (std::string b = Birthday(p.birthdate, opt); !b.empty()) AppendLine(&out, "BDAY", b);
    Optional(&out, "NOTE", U8(c, personnal));
    AppendLine(&out, "X-ORVALIS-CONTACT", std::to_string(n + 1));
    AppendLine(&out, "END", "VCARD");
  }
  return out;
}

namespace {

// The other members count only when `ok` is set. With `all_day` set, `hour` and `minute` may be
// out of range (the hour negative), so test it before writing a time.
struct When {
  bool ok = false;
  bool all_day = false;
  int y = 0, m = 0, d = 0, hour = 0, minute = 0;
};

// The calendar day of a stored date (a birthday's two-digit year is its
// birth year, never later than this year), and its clock time when `hhmm`
// and `ampm` give one.
When EntryTime(std::string_view date, std::string_view hhmm, std::string_view ampm, int birth_this_year = 0) {
  When w;
  int yy;
  if (!SplitDate(date, &yy, &w.m, &w.d)) return w;
  w.y = birth_this_year != 0 ? BirthYear(yy, birth_this_year) : ScheduleYear(yy);
  if (!RealDate(w.y, w.m, w.d)) return w;
  // A missing or unusable time does not fail the entry: it becomes an all-day one, still `ok`.
  // Only a bad date leaves `ok` false.
  w.hour = Hour24(hhmm, ampm, &w.minute);
  w.all_day = w.hour < 0 || w.hour > 23 || w.minute > 59;
  w.ok = true;
  return w;
}

std::string DateTimeText(const When& w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d00", w.y, w.m, w.d, w.hour, w.minute);
  return buf;
}

// DTSTART (or DUE) of a timed or all-day entry: in `tzid`, in UTC ("Z"),
// or floating when `tzid` is empty.
void Start(std::string* out, const char* prop, const When& w, const std::string& tzid) {
  // All-day comes first because its hour may not be printable, and a DATE value takes no zone. UTC
  // is marked by the Z alone, so it needs no VTIMEZONE.
  if (w.all_day)
    AppendLine(out, std::string(prop) + ";VALUE=DATE", Ymd(w.y, w.m, w.d, false));
  else if (tzid.empty())
    AppendLine(out, prop, DateTimeText(w));
  else if (tzid == "UTC")
    AppendLine(out, prop, DateTimeText(w) + "Z");
  else
    AppendLine(out, std::string(prop) + ";TZID=" + tzid, DateTimeText(w));
}

// The VTIMEZONE of a zone from the system's zone database, its TZID the
// zone's own name; "" when the zone is unknown.
std::string TimeZoneComponent(const std::string& tzid) {
  icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid.c_str());
  if (zone == nullptr) return "";
  // The built-in zone belongs to libical and is shared, so the edits below are made on a clone,
  // which is freed here.
  icalcomponent* comp = icalcomponent_new_clone(icaltimezone_get_component(zone));
  if (comp == nullptr) return "";
  // libical's own TZID can differ from the plain zone name; it must equal the TZID that Start
  // writes, or readers cannot match times to the zone.
  if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_TZID_PROPERTY))
    icalproperty_set_tzid(p, tzid.c_str());
  // Drop what varies with the library's build (its own URL and dates).
  for (icalproperty_kind k : {ICAL_TZURL_PROPERTY, ICAL_LASTMODIFIED_PROPERTY, ICAL_X_PROPERTY})
    while (icalproperty* p = icalcomponent_get_first_property(comp, k))
      icalcomponent_remove_property(comp, p), icalproperty_free(p);
  // The _r form hands over a heap string, which is copied and then freed with free().
  char* text = icalcomponent_as_ical_string_r(comp);
  std::string s = text != nullptr ? text : "";
  std::free(text);
  icalcomponent_free(comp);
  return s;
}

void Common(std::string* out, const std::string& uid, const When& w) {
  AppendLine(out, "UID", uid);
  char stamp[32];
  // DTSTAMP is taken from the entry's own date instead of the clock, so exporting an unchanged
  // record again gives the same text.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT000000Z", w.y, w.m, w.d);
  AppendLine(out, "DTSTAMP", stamp);
}

// The am/pm and time an import rebuilds from the start as written, when
// they differ from those stored ("0030 am" comes back as "1230 am", an
// all-day entry at "0000 am", a comment without a time as "am"):
// X-ORVALIS-TIME keeps the stored form.
void StoredTime(std::string* out, const When& w, const std::string& ampm, const std::string& hhmm,
                const char* all_day_form) {
  // Both sides are compared as am/pm followed by hhmm. For a stored "am" and "0030" the hour is 0,
  // Hour12 gives "1230" and "am", and "am1230" differs from "am0030", so the stored form is
  // written.
  std::string rebuilt = all_day_form;
  if (!w.all_day) {
    std::string t, a;
    Hour12(w.hour, w.minute, &t, &a);
    rebuilt = a + t;
  }
  if (ampm + hhmm != rebuilt) AppendLine(out, "X-ORVALIS-TIME", EscapeText(Latin1ToUtf8(ampm + hhmm)));
}

}  // namespace

CalendarWriter::CalendarWriter(const ExportOptions& opt) : opt_(opt), tzid_(CanonicalZone(opt.tzid)) {
  // Timed entries name the zone only when its VTIMEZONE can be given too.
  if (!tzid_.empty() && tzid_ != "UTC") {
    // Clearing `tzid_` on failure is what makes Start write floating times; otherwise entries
    // would name a zone that Head does not define.
    vtimezone_ = TimeZoneComponent(tzid_);
    if (vtimezone_.empty()) {
      warnings_.push_back("the time zone '" + tzid_ + "' has no definition here: times written floating");
      tzid_.clear();
    }
  }
}

std::string CalendarWriter::Head() const {
  std::string out;
  AppendLine(&out, "BEGIN", "VCALENDAR");
  AppendLine(&out, "VERSION", "2.0");
  AppendLine(&out, "PRODID", "-//Personal Orvalis//orvalis-data//EN");
  AppendLine(&out, "CALSCALE", "GREGORIAN");
  out += vtimezone_;
  return out;
}

std::string CalendarWriter::Tail() const {
  std::string out;
  AppendLine(&out, "END", "VCALENDAR");
  return out;
}

std::string CalendarWriter::Entry(const UC1& e) {
  std::string desc = INTEROP_FIELD(e, desc), mode = INTEROP_FIELD(e, mode);
  // rfind from position 0 tests for a prefix, so whatever follows these words does not matter. No
  // warning is given, unlike for a bad date.
  if (desc.rfind("No Birthday Info Yet", 0) == 0) return "";  // a placeholder, no date
  bool birthday = desc == "Birthday !!!" && mode == "Social";
  std::string ampm = INTEROP_FIELD(e, ampm), hhmm = INTEROP_FIELD(e, time1);
  // For a birthday the two-digit year is read as a birth year, for other entries as a schedule
  // year; passing 0 selects the latter.
  When w = EntryTime(INTEROP_FIELD(e, date1), hhmm, ampm, birthday ? opt_.this_year : 0);
  if (!w.ok) {
    warnings_.push_back("schedule entry '" + Latin1ToUtf8(INTEROP_FIELD(e, name)) + "' of '" +
                        Latin1ToUtf8(INTEROP_FIELD(e, date1)) + "': not a calendar date, left out");
    return "";
  }
  // "0000 am", the time the windows give birthday entries, is a day without a time.
  if (ampm == "am" && hhmm == "0000") w.all_day = true;
  bool todo = mode == "to-do";
  const char* comp = todo ? "VTODO" : "VEVENT";
  std::string body;
  AppendLine(&body, "BEGIN", comp);
  Common(&body, UidOfSchedule(e), w);
  // A birthday repeats yearly from the birth date as a whole day, whatever time is stored. The
  // change is made on a copy, and the empty zone is harmless to a DATE value.
  if (birthday) {
    When day = w;
    day.all_day = true;
    Start(&body, "DTSTART", day, "");
    AppendLine(&body, "RRULE", "FREQ=YEARLY");
    AppendLine(&body, "TRANSP", "TRANSPARENT");
  } else {
    Start(&body, todo ? "DUE" : "DTSTART", w, tzid_);
  }
  Optional(&body, "SUMMARY", U8(e, name));
  Optional(&body, "DESCRIPTION", U8(e, detail));
  Optional(&body, "CATEGORIES", Latin1ToUtf8(mode));
  Optional(&body, "COMMENT", Latin1ToUtf8(desc));
  bool done = INTEROP_FIELD(e, done) == "2";
  if (todo) {
    AppendLine(&body, "STATUS", done ? "COMPLETED" : "NEEDS-ACTION");
    if (done) {
      // Only the day of completion is stored, so it is written as midnight UTC. When it is no
      // calendar date, the entry's own day stands in.
      When at = EntryTime(INTEROP_FIELD(e, when), "", "");
      if (!at.ok) at = w;
      char c[32];
      std::snprintf(c, sizeof c, "%04d%02d%02dT000000Z", at.y, at.m, at.d);
      AppendLine(&body, "COMPLETED", c);
    }
  }
  Optional(&body, "X-ORVALIS-OTHER", U8(e, other));
  Optional(&body, "X-ORVALIS-DONE", U8(e, done));
  Optional(&body, "X-ORVALIS-WHEN", U8(e, when));
  When shown = w;
  // The comparison must use the start as written: a birthday stored at "0930 am" went out as a
  // day, so "am0930" is held against "am0000" and kept in X-ORVALIS-TIME.
  shown.all_day |= birthday;
  StoredTime(&body, shown, ampm, hhmm, "am0000");
  AppendLine(&body, "END", comp);
  return body;
}

std::string CalendarWriter::Entry(const UC3& c) {
  std::string ampm = INTEROP_FIELD(c, comampm), hhmm = INTEROP_FIELD(c, comtime1);
  When w = EntryTime(INTEROP_FIELD(c, comdate1), hhmm, ampm);
  if (!w.ok) {
    warnings_.push_back("comment '" + Latin1ToUtf8(INTEROP_FIELD(c, comname)) + "' of '" +
                        Latin1ToUtf8(INTEROP_FIELD(c, comdate1)) + "': not a calendar date, left out");
    return "";
  }
  std::string body;
  AppendLine(&body, "BEGIN", "VJOURNAL");
  Common(&body, UidOfComment(c), w);
  Start(&body, "DTSTART", w, tzid_);
  Optional(&body, "SUMMARY", U8(c, comname));
  Optional(&body, "DESCRIPTION", U8(c, comdetail));
  Optional(&body, "CATEGORIES", U8(c, commode));
  Optional(&body, "COMMENT", U8(c, comdesc));
  // A comment without a time rebuilds to "am" alone, so a stored "pm" with no time gets its
  // X-ORVALIS-TIME while a stored "am" needs none.
  StoredTime(&body, w, ampm, hhmm, "am");
  AppendLine(&body, "END", "VJOURNAL");
  return body;
}

std::string Calendar(const std::vector<UC1>& schedule, const std::vector<UC3>& comments,
                     const ExportOptions& opt, std::vector<std::string>* left_out) {
  CalendarWriter cal(opt);
  std::string body;
  for (const UC1& e : schedule) body += cal.Entry(e);
  for (const UC3& c : comments) body += cal.Entry(c);
  // Taken after the last entry, since Entry adds to the warnings. The list replaces what
  // `left_out` held and can also carry the constructor's warning about the zone.
  if (left_out != nullptr) *left_out = cal.warnings();
  return cal.Head() + body + cal.Tail();
}

bool ZoneKnown(const std::string& tzid) {
  if (tzid.empty()) return false;
  return CanonicalZone(tzid) == "UTC" || icaltimezone_get_builtin_timezone(tzid.c_str()) != nullptr;
}

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    const std::string& f = fields[i];
    // Only a field with a comma, quote or line break is quoted, its inner quotes doubled: 5" pipe
    // becomes "5"" pipe". Other fields go out as they are, blanks included.
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
  return out;
}

}  // namespace interop
