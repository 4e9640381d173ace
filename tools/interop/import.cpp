// The import parsers.
#include "tools/interop/import.h"

#include <libical/ical.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/interop/text.h"

namespace interop {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F can be in a plain char.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Keeps the last two digits: 1985 gives "85" and 2000 gives "00".
std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

// Builds the stored date form, month first: 4 July 1980 is "07-04-80". The century is lost here,
// so the caller must check the year's range beforehand.
std::string Mdy(int y, int m, int d) { return TwoDigits(m) + "-" + TwoDigits(d) + "-" + TwoDigits(y); }

// A vCard date: YYYYMMDD, YYYY-MM-DD, --MMDD, --MM-DD, each possibly with a
// time after 'T'. "" when it is none of these; `no_year` when the year is
// left out (then the year is 00).
std::string CardDate(std::string v, bool* no_year) {
  *no_year = false;
  // Cuts off the time before the digits are collected, since its digits would spoil the count
  // tested below.
  if (auto t = v.find('T'); t != std::string::npos) v = v.substr(0, t);
  std::string digits;
  bool leading = v.rfind("--", 0) == 0;
  // Dashes are skipped wherever they stand, and the number of digits then decides the form:
  // "1980-07-04" and "19800704" both leave eight. Any other character refuses the value.
  for (char c : leading ? v.substr(2) : v) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    else if (c != '-') return "";
  }
  int y = 0, m, d;
  if (leading && digits.size() == 4) {
    *no_year = true;
  } else if (!leading && digits.size() == 8) {
    y = std::atoi(digits.substr(0, 4).c_str());
    digits = digits.substr(4);
  } else {
    return "";
  }
  m = std::atoi(digits.substr(0, 2).c_str());
  d = std::atoi(digits.substr(2, 2).c_str());
  // Without a year the day is checked against 2000, a leap year, so that --02-29 is accepted.
  if (!RealDate(*no_year ? 2000 : y, m, d)) return "";
  return Mdy(y, m, d);
}

// The value of a content line as UTF-8 text: a 2.1 CHARSET other than
// UTF-8 is taken as ISO 8859-1 (what such files mostly hold).
std::string Utf8Value(const ContentLine& cl) {
  std::string cs = Lower(cl.ParamValue("CHARSET"));
  if (!cs.empty() && cs != "utf-8" && cs != "utf8") return Latin1ToUtf8(cl.value);
  return cl.value;
}

// One card's content lines in file order. `number` counts from 1 and `line` is where the card
// begins; both serve to name the card in messages. First returns a pointer into `props`, or null,
// which holds only as long as `props` is left alone.
struct Card {
  int number = 0;
  int line = 0;
  std::vector<ContentLine> props;
  const ContentLine* First(std::string_view name) const {
    for (const ContentLine& p : props)
      if (p.name == name) return &p;
    return nullptr;
  }
  std::string Text(std::string_view name) const {
    const ContentLine* p = First(name);
    return p ? UnescapeText(Utf8Value(*p)) : "";
  }
};

// Collects the lines between BEGIN:VCARD and END:VCARD; lines outside a card are ignored, as is an
// END without a BEGIN. A card that is not closed is refused as a whole, and the cards around it
// are still returned.
std::vector<Card> SplitCards(std::string_view text, std::vector<Refusal>* refused) {
  std::vector<Card> cards;
  Card* open = nullptr;
  int count = 0;
  for (ContentLine& cl : ReadContentLines(text)) {
    if (cl.name == "BEGIN" && Lower(Trim(cl.value)) == "vcard") {
      if (open != nullptr)
        refused->push_back({"card " + std::to_string(open->number) + " (line " +
                                std::to_string(open->line) + ")",
                            "no END:VCARD before the next card"});
      cards.push_back({++count, cl.line, {}});
      // push_back may move the cards, so `open` is set again after each one and is not used in
      // between.
      open = &cards.back();
    } else if (cl.name == "END" && Lower(Trim(cl.value)) == "vcard") {
      if (open == nullptr) continue;
      open = nullptr;
    } else if (open != nullptr) {
      open->props.push_back(std::move(cl));
    }
  }
  if (open != nullptr) {
    refused->push_back({"card " + std::to_string(open->number) + " (line " + std::to_string(open->line) + ")",
                        "the file ends before END:VCARD"});
    cards.pop_back();
  }
  // A card left open before another began is refused above; drop it.
  std::vector<Card> whole;
  for (size_t i = 0; i < cards.size(); ++i) {
    bool cut = false;
    for (const Refusal& r : *refused)
      if (r.where.rfind("card " + std::to_string(cards[i].number) + " ", 0) == 0) cut = true;
    if (!cut) whole.push_back(std::move(cards[i]));
  }
  return whole;
}

std::string Where(const Card& c) {
  return "card " + std::to_string(c.number) + " (line " + std::to_string(c.line) + ")";
}

// Street lines of an ADR: the street part's lines, the extended address
// after them.
void Address(const ContentLine* adr, std::vector<std::pair<std::string, std::string>>* f, bool country) {
  std::vector<std::string> parts;
  if (adr != nullptr) parts = SplitValue(Utf8Value(*adr), ';');
  // Short values are filled up with empty parts and extra parts are dropped, so the fixed indexes
  // below are valid even when `adr` is null.
  parts.resize(7);
  std::vector<std::string> lines;
  // Part 2 is the street and part 1 the extended address, so a suite number lands after the street
  // lines.
  for (int i : {2, 1}) {
    std::string s = parts[static_cast<size_t>(i)];
    size_t at = 0;
    while (at <= s.size() && !s.empty()) {
      size_t nl = s.find('\n', at);
      std::string l = Trim(s.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
      if (!l.empty()) lines.push_back(l);
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  }
  // The record has two street lines: missing ones become empty, and lines after the second are
  // dropped. A street "1 Main St", "Floor 2" with the extended address "Suite 5" keeps the first
  // two.
  lines.resize(2);
  f->emplace_back("street1", lines[0]);
  f->emplace_back("street2", lines[1]);
  f->emplace_back("city", parts[3]);
  f->emplace_back("state", parts[4]);
  f->emplace_back("zip", parts[5]);
  if (country) f->emplace_back("country", parts[6]);
}

// The first TEL that has one of `types` (any TEL when `types` is empty);
// `skip`: types that rule a line out.
std::string Tel(const Card& c, std::initializer_list<std::string_view> types,
                std::initializer_list<std::string_view> skip = {}) {
  // Exclusion is tested before the match, so a line typed both WORK and FAX is passed over when
  // FAX is in `skip`. The first line that passes decides the result.
  for (const ContentLine& p : c.props) {
    if (p.name != "TEL") continue;
    bool excluded = false;
    for (auto s : skip) excluded |= p.HasType(s);
    if (excluded) continue;
    bool match = types.size() == 0;
    for (auto t : types) match |= p.HasType(t);
    if (!match) continue;
    std::string v = UnescapeText(Utf8Value(p));
    // Takes off the scheme of a tel: URI, the form vCard 4.0 allows for telephone numbers.
    if (v.rfind("tel:", 0) == 0) v = v.substr(4);
    return Trim(v);
  }
  return "";
}

void Birthday(const Card& c, const char* field, ParsedRecord* r) {
  const ContentLine* b = c.First("BDAY");
  // The stored form of "no birthday". It stays in place when BDAY is missing or unreadable, so the
  // field is filled in either way.
  std::string date = "mm-dd-yy";
  if (b != nullptr) {
    bool no_year;
    std::string d = CardDate(Trim(b->value), &no_year);
    if (d.empty())
      r->notes.push_back("birthday '" + b->value + "' is not a date: left out");
    else
      date = d;
    if (no_year) r->notes.push_back("birthday without a year: stored with the year 00");
  }
  r->fields.emplace_back(field, date);
}

// Family and given names: N, else FN split at its last blank.
void Names(const Card& c, std::string* last, std::string* first) {
  // The caller must pass empty strings: without an N they are left as they are, and only two empty
  // names lead on to FN. An N whose first two parts are blank falls through to FN as well. Parts
  // after the given name are dropped.
  if (const ContentLine* n = c.First("N")) {
    std::vector<std::string> parts = SplitValue(Utf8Value(*n), ';');
    parts.resize(2);
    *last = Trim(parts[0]);
    *first = Trim(parts[1]);
  }
  if (last->empty() && first->empty()) {
    std::string fn = Trim(c.Text("FN"));
    size_t space = fn.rfind(' ');
    *last = space == std::string::npos ? fn : fn.substr(space + 1);
    *first = space == std::string::npos ? "" : Trim(fn.substr(0, space));
  }
}

}  // namespace

// With the kind "address" each card gives one record or one refusal. Any other kind is read as
// clients, where up to two cards with the same ORG are merged into one record.
ParseResult ParseVCards(std::string_view text, const std::string& kind) {
  ParseResult res;
  std::vector<Card> cards = SplitCards(text, &res.refused);
  if (cards.empty() && res.refused.empty()) res.notes.push_back("no vCard (BEGIN:VCARD) in the file");
  if (kind == "address") {
    for (const Card& c : cards) {
      ParsedRecord r;
      r.where = Where(c);
      std::string last, first;
      Names(c, &last, &first);
      if (last.empty() || first.empty()) {
        res.refused.push_back({r.where, last.empty() && first.empty()
                                            ? "no name (N or FN)"
                                            : "the address book needs a last and a first name"});
        continue;
      }
      r.fields = {{"last", last}, {"first", first}};
      const ContentLine* adr = nullptr;
      // Takes the first ADR typed HOME, or the first ADR of all when none is. Once a HOME address
      // is held, no later one replaces it.
      for (const ContentLine& p : c.props)
        if (p.name == "ADR" && (adr == nullptr || (p.HasType("HOME") && !adr->HasType("HOME")))) adr = &p;
      Address(adr, &r.fields, true);
      std::string tel = Tel(c, {"VOICE", "CELL", "HOME"}, {"FAX"});
      // The second try takes a number with other types or none, but still no fax.
      if (tel.empty()) tel = Tel(c, {}, {"FAX"});
      r.fields.emplace_back("telephone", tel);
      Birthday(c, "birthdate", &r);
      r.fields.emplace_back("comment", c.Text("NOTE"));
      res.records.push_back(std::move(r));
    }
    return res;
  }
  // Clients: the cards of one ORG, in file order.
  std::map<std::string, size_t> by_client;
  // The first card of an ORG creates the record and supplies the client's address, telephones and
  // note. Each card, that one included, then fills one of the two contact slots.
  for (const Card& c : cards) {
    std::string org;
    if (const ContentLine* o = c.First("ORG")) org = Trim(SplitValue(Utf8Value(*o), ';')[0]);
    if (org.empty()) {
      res.refused.push_back({Where(c), "no organisation (ORG) to name the client"});
      continue;
    }
    std::string person = Trim(c.Text("FN"));
    if (person.empty()) {
      std::string last, first;
      Names(c, &last, &first);
      person = Trim(first + " " + last);
    }
    int slot = 0;
    // 0 means that the card has no mark and takes a free slot further down. A mark other than "2"
    // counts as 1.
    if (const ContentLine* x = c.First("X-ORVALIS-CONTACT")) slot = Trim(x->value) == "2" ? 2 : 1;
    auto it = by_client.find(org);
    if (it == by_client.end()) {
      ParsedRecord r;
      r.where = Where(c);
      r.fields = {{"client", org}, {"person1", ""}, {"position1", ""}, {"birthdate1", "mm-dd-yy"},
                  {"person2", ""}, {"position2", ""}, {"birthdate2", "mm-dd-yy"}};
      Address(c.First("ADR"), &r.fields, false);
      r.fields.emplace_back("telephone", Tel(c, {"WORK"}, {"FAX"}));
      r.fields.emplace_back("fax", Tel(c, {"FAX"}));
      r.fields.emplace_back("home1", Tel(c, {"HOME", "CELL"}, {"FAX", "WORK"}));
      r.fields.emplace_back("personnal", c.Text("NOTE"));
      // The map holds an index and not a pointer, because `res.records` may move its elements as
      // it grows.
      by_client[org] = res.records.size();
      res.records.push_back(std::move(r));
      it = by_client.find(org);
    }
    ParsedRecord& r = res.records[it->second];
    // Finds a field by name and returns a reference to its text for reading or writing; a missing
    // field is added empty. The reference is to be used at once, since adding a field may move the
    // others.
    auto field = [&](const std::string& name) -> std::string& {
      for (auto& f : r.fields)
        if (f.first == name) return f.second;
      return r.fields.emplace_back(name, "").second;
    };
    if (slot == 0) slot = field("person1").empty() ? 1 : 2;
    std::string n = std::to_string(slot);
    // A second card marked 1 moves to slot 2 if that is free. Unmarked cards fill 1, then 2, and a
    // third one is refused here.
    if (!field("person" + n).empty()) {
      if (slot == 1 && field("person2").empty()) {
        n = "2";
      } else {
        res.refused.push_back({Where(c), "the client '" + org + "' has two contact persons already"});
        continue;
      }
    }
    // A contact without a name is stored as the client's name, the form VCardsOfClient skips on
    // export. It also marks the slot as taken for the cards that follow.
    field("person" + n) = person.empty() ? org : person;
    field("position" + n) = Trim(c.Text("TITLE"));
    // Birthday appends to a record, so a scratch one catches its field and notes. The notes get
    // this card's own place, because `r.where` names the first card of the client.
    ParsedRecord bday;
    Birthday(c, "x", &bday);
    field("birthdate" + n) = bday.fields[0].second;
    for (std::string& note : bday.notes) r.notes.push_back(Where(c) + ": " + note);
    if (field("home1").empty() && n == "1") field("home1") = Tel(c, {"HOME", "CELL"}, {"FAX", "WORK"});
  }
  return res;
}

// ---- CSV ------------------------------------------------------------------

ParseResult ParseCsv(std::string_view text, const std::vector<std::string>& names) {
  ParseResult res;
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first column's name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Records of fields, each with the line it starts on.
  struct Row {
    // The line the record starts on; with quoted line breaks this is not the same as its index.
    int line;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  int line = 1;
  size_t i = 0;
  bool broken = false;  // an unclosed quote: the rest of the file is refused
  // Each pass reads one record and the inner loop one field at a time, with `i` as the shared read
  // position. LF, CRLF and a lone CR all end a record outside quotes.
  while (i < text.size() && !broken) {
    Row row{line, {}};
    std::string cell;
    bool ended = false;
    while (!ended) {
      cell.clear();
      if (i < text.size() && text[i] == '"') {
        // Remembered for the message, as `line` moves on while a quoted field spans several lines.
        int opened_at = line;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          char c = text[i++];
          if (c == '"') {
            // Two quotes in a row stand for one quote inside the field; a single one closes it.
            if (i < text.size() && text[i] == '"') {
              cell += '"';
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          if (c == '\n') ++line;
          if (c == '\r' && i < text.size() && text[i] == '\n') continue;  // CRLF inside: LF
          cell += c;
        }
        if (!closed) {
          res.refused.push_back({"line " + std::to_string(opened_at),
                                 "a quoted field is not closed before the end of the file"});
          broken = true;
          break;
        }
        // Anything between the closing quote and the separator is kept.
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      }
      // Empty fields count too, so "a,,b" gives three cells and "a," gives two.
      row.cells.push_back(cell);
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      ended = true;
    }
    // The unfinished record is dropped, while the rows read before it are still used.
    if (broken) break;
    if (row.cells.size() == 1 && row.cells[0].empty()) continue;  // a blank line
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    res.notes.push_back("the file is empty: no header row");
    return res;
  }
  // The header: each column's field, or -1.
  std::vector<int> column;
  int known = 0;
  // Header names are compared in lower case and without outer blanks, so `names` must be in lower
  // case. Unknown and repeated columns get -1 and keep their place, so the positions in `column`
  // still match the cells.
  for (const std::string& h : rows[0].cells) {
    std::string name = Lower(Trim(h));
    int at = -1;
    for (size_t f = 0; f < names.size(); ++f)
      if (names[f] == name) at = static_cast<int>(f);
    if (at < 0 && !name.empty()) res.notes.push_back("column '" + Trim(h) + "' is no field of this kind: ignored");
    for (int c : column)
      if (at >= 0 && c == at) at = -1;  // a second column of one field is ignored
    known += at >= 0;
    column.push_back(at);
  }
  // Without one known column the rows cannot be assigned to fields, so the whole file is refused
  // with a list of the names it could use.
  if (known == 0) {
    res.refused.push_back({"line 1", "the header row names none of the fields (" + [&] {
                             std::string s;
                             for (const std::string& n : names) s += (s.empty() ? "" : ",") + n;
                             return s;
                           }() + ")"});
    return res;
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    ParsedRecord rec;
    rec.where = "line " + std::to_string(rows[r].line);
    if (rows[r].cells.size() > column.size())
      rec.notes.push_back("more fields than the header names: the rest ignored");
    // A row shorter than the header gives a record without the missing fields, not with empty
    // ones. Cells are taken as they stand, blanks included.
    for (size_t c = 0; c < column.size() && c < rows[r].cells.size(); ++c)
      if (column[c] >= 0) rec.fields.emplace_back(names[static_cast<size_t>(column[c])], rows[r].cells[c]);
    res.records.push_back(std::move(rec));
  }
  return res;
}

// ---- iCalendar ------------------------------------------------------------

namespace {

// Reads the first property of the kind, or "" when there is none. libical returns the value in its
// escaped form, hence UnescapeText, and keeps the memory itself, so the text is copied out at
// once.
std::string PropText(icalcomponent* c, icalproperty_kind k) {
  icalproperty* p = icalcomponent_get_first_property(c, k);
  if (p == nullptr) return "";
  const char* v = icalproperty_get_value_as_string(p);
  return v != nullptr ? UnescapeText(v) : "";
}

std::string XText(icalcomponent* c, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const char* n = icalproperty_get_x_name(p);
    if (n != nullptr && Lower(n) == Lower(name)) {
      const char* v = icalproperty_get_value_as_string(p);
      return v != nullptr ? UnescapeText(v) : "";
    }
  }
  return "";
}

// The spellings that go into the record. Calendar compares the kind with "to-do" and "Social"
// exactly, so a match returns the text from here and not the word in the file.
const char* const kKinds[] = {"Call", "Social", "to-do", "Appointment", "Meeting", "Other"};

// Goes through all CATEGORIES lines and the words in each until one is a known kind:
// "Work,meeting" gives "Meeting". Without a match the caller's fallback is used.
std::string Kind(icalcomponent* c, const char* fallback) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
    const char* v = icalproperty_get_categories(p);
    if (v == nullptr) continue;
    for (const std::string& word : SplitValue(v, ','))
      for (const char* k : kKinds)
        if (Lower(Trim(word)) == Lower(k)) return k;
  }
  return fallback;
}

// The date, am/pm and time of a start, in `zone` (null: as written).
bool StartOf(icaltimetype t, icaltimezone* zone, std::string* date, std::string* ampm,
             std::string* time, bool* all_day) {
  // On a false return the outputs must not be used. For an all-day start `time` and `ampm` are
  // left untouched, and the caller has to fill them.
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return false;
  *all_day = t.is_date != 0;
  // Only a time with a zone or in UTC is converted; floating times and plain dates stay as
  // written. In Europe/Paris, 20240315T230000Z becomes midnight of the next day, stored as
  // "03-16-24".
  if (!t.is_date && zone != nullptr && (t.zone != nullptr || icaltime_is_utc(t)))
    t = icaltime_convert_to_zone(t, zone);
  // Tested after the conversion, which can carry a time at New Year into another year. The stored
  // year has two digits, so the range is limited before Mdy cuts it.
  if (t.year < 1900 || t.year > 2099) return false;
  *date = Mdy(t.year, t.month, t.day);
  if (!*all_day) Hour12(t.hour, t.minute, time, ampm);
  return true;
}

// Walks down from the root, which may be a calendar, a wrapper around several, or a single entry.
// It does not go into an entry, so alarms inside one are not visited. The pointers belong to
// `root` and end with it.
void CollectComponents(icalcomponent* root, std::vector<icalcomponent*>* out) {
  icalcomponent_kind k = icalcomponent_isa(root);
  if (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT || k == ICAL_VJOURNAL_COMPONENT) {
    out->push_back(root);
    return;
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c != nullptr;
       c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
    CollectComponents(c, out);
}

}  // namespace

// The kind "comments" takes the VJOURNAL entries, any other kind the VEVENT and VTODO ones. An
// entry of the chosen sort ends as one record, or as one refusal when its start cannot be used.
ParseResult ParseCalendar(std::string_view text, const std::string& kind, const std::string& tzid) {
  ParseResult res;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The parser needs a string ending in NUL, which a string_view does not promise.
  std::string copy(text);
  icalcomponent* root = icalparser_parse_string(copy.c_str());
  if (root == nullptr) {
    res.notes.push_back("no iCalendar data (BEGIN:VCALENDAR) in the file");
    return res;
  }
  // UTC has its own call in libical. An empty or unknown name leaves `zone` null, and StartOf then
  // keeps times as written.
  icaltimezone* zone = tzid.empty()   ? nullptr
                       : tzid == "UTC" ? icaltimezone_get_utc_timezone()
                                       : icaltimezone_get_builtin_timezone(tzid.c_str());
  std::vector<icalcomponent*> comps;
  CollectComponents(root, &comps);
  int number = 0;
  for (icalcomponent* c : comps) {
    // Counts entries of the other sort too, so the number in messages is the entry's place among
    // all entries of the file.
    ++number;
    icalcomponent_kind k = icalcomponent_isa(c);
    bool journal = k == ICAL_VJOURNAL_COMPONENT, todo = k == ICAL_VTODO_COMPONENT;
    if (journal != (kind == "comments")) continue;
    ParsedRecord r;
    std::string summary = Trim(PropText(c, ICAL_SUMMARY_PROPERTY));
    r.where = "entry " + std::to_string(number) + (summary.empty() ? "" : " ('" + summary + "')");
    icaltimetype start = icaltime_null_time();
    // Calendar writes the time of a to-do as DUE, so that is read first; DTSTART serves when DUE
    // is missing.
    if (todo && icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY) != nullptr)
      start = icalcomponent_get_due(c);
    if (icaltime_is_null_time(start)) start = icalcomponent_get_dtstart(c);
    std::string date, ampm, time;
    bool all_day = false;
    if (!StartOf(start, zone, &date, &ampm, &time, &all_day)) {
      res.refused.push_back({r.where, "no start date (DTSTART) between 1900 and 2099"});
      continue;
    }
    if (all_day) {
      std::string t = XText(c, "X-ORVALIS-TIME");
      // Two characters of am/pm and four of time, as in "pm0230", restore the time that a plain
      // date cannot hold. With any other length the entry is stored as midnight.
      if (t.size() == 6) {
        ampm = t.substr(0, 2);
        time = t.substr(2);
      } else {
        ampm = "am";
        time = "0000";
      }
    }
    std::string detail = PropText(c, ICAL_DESCRIPTION_PROPERTY);
    std::string desc = PropText(c, ICAL_COMMENT_PROPERTY);
    // Entries from other programs may have no COMMENT; their place is then taken as the short
    // description.
    if (desc.empty()) desc = PropText(c, ICAL_LOCATION_PROPERTY);
    if (journal) {
      std::string mode;
      // A comment keeps its category text as it stands, without Kind's list of known words.
      if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY))
        if (const char* v = icalproperty_get_categories(p)) mode = v;
      r.fields = {{"comname", summary}, {"comdate1", date}, {"comampm", ampm}, {"comtime1", time},
                  {"commode", mode.empty() ? "Other" : mode}, {"comdesc", desc},
                  {"comdetail", detail}};
      res.records.push_back(std::move(r));
      continue;
    }
    std::string done = XText(c, "X-ORVALIS-DONE");
    bool completed = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED;
    // Calendar writes the stored mark in X-ORVALIS-DONE, and 1 or 2 there wins over STATUS.
    // Otherwise a completed entry gets 2 and the rest get 1.
    if (done != "1" && done != "2") done = completed ? "2" : "1";
    std::string when = XText(c, "X-ORVALIS-WHEN");
    // Only a done entry without a stored done date gets one here: the day of COMPLETED in `zone`,
    // or the entry's own date when that is missing or unusable.
    if (when.empty() && done == "2") {
      when = date;
      if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY)) {
        std::string d, a, t;
        bool ad;
        if (StartOf(icalproperty_get_completed(p), zone, &d, &a, &t, &ad)) when = d;
      }
    }
    std::string other = XText(c, "X-ORVALIS-OTHER");
    // Only an explicit "0" is kept; a missing value or any other text is stored as "1".
    if (other != "0") other = "1";
    r.fields = {{"date1", date},   {"ampm", ampm},   {"time1", time},
                {"mode", Kind(c, todo ? "to-do" : "Appointment")},
                {"name", summary}, {"detail", detail}, {"other", other},
                {"done", done},    {"when", when},   {"desc", desc}};
    res.records.push_back(std::move(r));
  }
  // Frees the whole tree, including the entries `comps` points to, so this must come after the
  // loop.
  icalcomponent_free(root);
  return res;
}

}  // namespace interop
