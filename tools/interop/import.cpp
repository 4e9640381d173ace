// The import parsers.
#include "tools/interop/import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <memory>

#include "data/records.h"
#include "tools/interop/export.h"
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
// UTF-8, and a value that is not UTF-8 at all, are read as Windows-1252
// (ISO 8859-1 with its printable 0x80-0x9F), what such files mostly hold.
std::string Utf8Value(const ContentLine& cl, bool* not_utf8) {
  std::string cs = Lower(cl.ParamValue("CHARSET"));
  if (!cs.empty() && cs != "utf-8" && cs != "utf8") return Windows1252ToUtf8(cl.value);
  if (ValidUtf8(cl.value)) return cl.value;
  *not_utf8 = true;
  return Windows1252ToUtf8(cl.value);
}

// Properties about the card itself, not about the person: nothing of them
// is lost when the store keeps none.
bool CardMeta(const std::string& name) {
  for (const char* m : {"VERSION", "PRODID", "REV", "UID", "KIND", "X-ORVALIS-CONTACT", ""})
    if (name == m) return true;
  return false;
}

struct Card {
  int number = 0;
  int line = 0;
  std::vector<ContentLine> props;
  mutable std::vector<bool> used;
  mutable std::vector<std::string> partly;  // what of a kept property was not kept
  bool* not_utf8 = nullptr;

  const ContentLine* First(std::string_view name) const {
    for (const ContentLine& p : props)
      if (p.name == name) return &p;
    return nullptr;
  }
  void Use(const ContentLine* p) const {
    if (p != nullptr) used[static_cast<size_t>(p - props.data())] = true;
  }
  std::string Value(const ContentLine& p) const { return Utf8Value(p, not_utf8); }
  std::string Text(std::string_view name) const {
    const ContentLine* p = First(name);
    Use(p);
    return p ? UnescapeText(Value(*p)) : "";
  }
  // The card's properties that went into no field, then the parts of kept
  // ones that did not.
  std::vector<std::string> Lost() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < props.size(); ++i)
      if (!used[i] && !CardMeta(props[i].name)) out.push_back(Label(props[i]));
    out.insert(out.end(), partly.begin(), partly.end());
    return out;
  }
  // "TEL;TYPE=work,voice" for the properties whose type picks their field.
  static std::string Label(const ContentLine& p) {
    if (p.name != "TEL" && p.name != "ADR") return p.name;
    std::string types;
    for (const Param& q : p.params)
      if (q.name == "TYPE" && !q.value.empty()) types += (types.empty() ? "" : ",") + Lower(q.value);
    return types.empty() ? p.name : p.name + ";TYPE=" + types;
  }
};

std::string Where(const Card& c) {
  return "card " + std::to_string(c.number) + " (line " + std::to_string(c.line) + ")";
}

// The physical lines of a text or a stream, without their line ends.
class LineSource {
 public:
  explicit LineSource(std::string_view text) : text_(text) {}
  explicit LineSource(std::istream& in) : in_(&in) {}
  bool Next(std::string_view* line) {
    if (in_ != nullptr) {
      if (!std::getline(*in_, buf_)) return false;
      *line = buf_;
    } else {
      if (at_ >= text_.size()) return false;
      size_t nl = text_.find('\n', at_);
      if (nl == std::string_view::npos) nl = text_.size();
      *line = text_.substr(at_, nl - at_);
      at_ = nl + 1;
    }
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    if (first_ && line->substr(0, 3) == "\xEF\xBB\xBF") line->remove_prefix(3);
    first_ = false;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  std::istream* in_ = nullptr;
  std::string buf_;
  bool first_ = true;
};

// Each whole card of the source, one at a time: only the card being read
// is held. A card cut off by the next BEGIN or by the end of the file is
// refused.
void EachCard(LineSource& src, bool* not_utf8, const std::function<void(const Refusal&)>& refused,
              const std::function<void(Card&)>& take) {
  std::string chunk;
  bool open = false;
  int number = 0, line = 0, begin_line = 0;
  auto where = [&] { return "card " + std::to_string(number) + " (line " + std::to_string(begin_line) + ")"; };
  for (std::string_view l; src.Next(&l);) {
    ++line;
    if (!l.empty() && l[0] != ' ' && l[0] != '\t') {
      std::string t = Lower(Trim(std::string(l)));
      if (t == "begin:vcard") {
        if (open) refused({where(), "no END:VCARD before the next card"});
        open = true;
        ++number;
        begin_line = line;
        chunk.clear();
        continue;
      }
      if (t == "end:vcard") {
        if (!open) continue;
        open = false;
        Card c;
        c.number = number;
        c.line = begin_line;
        c.not_utf8 = not_utf8;
        c.props = ReadContentLines(chunk);
        for (ContentLine& cl : c.props) cl.line += begin_line;
        c.used.assign(c.props.size(), false);
        take(c);
        continue;
      }
    }
    if (open) chunk.append(l).append("\n");
  }
  if (open) refused({where(), "the file ends before END:VCARD"});
}

struct AddressParts {
  std::string street1, street2, city, state, zip, country;
  bool operator==(const AddressParts&) const = default;
};

// An ADR: the street part's lines, the extended address after them; a
// third line, the post office box and (for `country` false) the country
// are named as not kept.
AddressParts Address(const Card& c, const ContentLine* adr, bool country) {
  AddressParts a;
  if (adr == nullptr) return a;
  c.Use(adr);
  std::vector<std::string> parts = SplitValue(c.Value(*adr), ';');
  parts.resize(7);
  std::vector<std::string> lines;
  for (int i : {2, 1}) {
    const std::string& s = parts[static_cast<size_t>(i)];
    size_t at = 0;
    while (at < s.size()) {
      size_t nl = s.find('\n', at);
      if (nl == std::string::npos) nl = s.size();
      std::string l = Trim(s.substr(at, nl - at));
      if (!l.empty()) lines.push_back(l);
      at = nl + 1;
    }
  }
  for (size_t k = 2; k < lines.size(); ++k) c.partly.push_back("ADR street line " + std::to_string(k + 1));
  lines.resize(2);
  if (!Trim(parts[0]).empty()) c.partly.push_back("ADR post office box");
  a.street1 = lines[0];
  a.street2 = lines[1];
  a.city = Trim(parts[3]);
  a.state = Trim(parts[4]);
  a.zip = Trim(parts[5]);
  if (country) a.country = Trim(parts[6]);
  else if (!Trim(parts[6]).empty()) c.partly.push_back("ADR country");
  return a;
}

void PutAddress(const AddressParts& a, std::vector<std::pair<std::string, std::string>>* f, bool country) {
  f->emplace_back("street1", a.street1);
  f->emplace_back("street2", a.street2);
  f->emplace_back("city", a.city);
  f->emplace_back("state", a.state);
  f->emplace_back("zip", a.zip);
  if (country) f->emplace_back("country", a.country);
}

// The first TEL not yet taken that has one of `types` (any TEL when
// `types` is empty); `skip`: types that rule a line out.
const ContentLine* FindTel(const Card& c, std::initializer_list<std::string_view> types,
                           std::initializer_list<std::string_view> skip = {}) {
  for (size_t i = 0; i < c.props.size(); ++i) {
    const ContentLine& p = c.props[i];
    if (p.name != "TEL" || c.used[i]) continue;
    bool excluded = false;
    for (auto s : skip) excluded |= p.HasType(s);
    if (excluded) continue;
    bool match = types.size() == 0;
    for (auto t : types) match |= p.HasType(t);
    if (match) return &p;
  }
  return nullptr;
}

std::string TelText(const Card& c, const ContentLine* p) {
  if (p == nullptr) return "";
  std::string v = UnescapeText(c.Value(*p));
  if (v.rfind("tel:", 0) == 0) v = v.substr(4);
  return Trim(v);
}

std::string TakeTel(const Card& c, std::initializer_list<std::string_view> types,
                    std::initializer_list<std::string_view> skip = {}) {
  const ContentLine* p = FindTel(c, types, skip);
  c.Use(p);
  return TelText(c, p);
}

// The birthday as "mm-dd-yy", or "mm-dd-yy" itself when there is none.
std::string Birthday(const Card& c, std::vector<std::string>* notes) {
  const ContentLine* b = c.First("BDAY");
  c.Use(b);
  if (b == nullptr) return "mm-dd-yy";
  bool no_year;
  std::string d = CardDate(Trim(b->value), &no_year);
  if (d.empty()) {
    notes->push_back("birthday '" + AsUtf8(b->value) + "' is not a date: left out");
    return "mm-dd-yy";
  }
  if (no_year) notes->push_back("birthday without a year: stored with the year 00");
  return d;
}

// Family and given names: N, else FN split at its last blank. FN is kept
// either way (it is the same name); N's other parts are named.
void Names(const Card& c, std::string* last, std::string* first) {
  const ContentLine* fn = c.First("FN");
  c.Use(fn);
  if (const ContentLine* n = c.First("N")) {
    c.Use(n);
    std::vector<std::string> parts = SplitValue(c.Value(*n), ';');
    parts.resize(5);
    *last = Trim(parts[0]);
    *first = Trim(parts[1]);
    const char* what[] = {"", "", "N additional names", "N prefix", "N suffix"};
    for (size_t k = 2; k < 5; ++k)
      if (!Trim(parts[k]).empty()) c.partly.push_back(what[k]);
  }
  if (last->empty() && first->empty()) {
    std::string name = fn != nullptr ? Trim(UnescapeText(c.Value(*fn))) : "";
    size_t space = name.rfind(' ');
    *last = space == std::string::npos ? name : name.substr(space + 1);
    *first = space == std::string::npos ? "" : Trim(name.substr(0, space));
  }
}

void NoteLosses(const Card& c, ParsedRecord* r) {
  std::vector<std::string> lost = c.Lost();
  if (!lost.empty()) r->not_kept.push_back({Where(c), std::move(lost)});
}

// Clients: the cards of one ORG, in file order, each a contact person; the
// first gives the client's address, numbers and description, a later one
// fills what is still empty, and what of it differs is named as not kept.
class ClientGatherer {
 public:
  explicit ClientGatherer(RecordSink& sink) : sink_(sink) {}
  void Add(const Card& c);
  void Finish();

 private:
  struct Client {
    size_t record;
    AddressParts adr;
    bool has_adr = false;
  };
  RecordSink& sink_;
  std::map<std::string, Client> by_client_;
  std::vector<ParsedRecord> records_;
};

void ClientGatherer::Add(const Card& c) {
  {
    std::string org;
    if (const ContentLine* o = c.First("ORG")) {
      c.Use(o);
      std::vector<std::string> parts = SplitValue(c.Value(*o), ';');
      org = Trim(parts[0]);
      for (size_t k = 1; k < parts.size(); ++k)
        if (!Trim(parts[k]).empty()) c.partly.push_back("ORG unit");
    }
    if (org.empty()) {
      sink_.Refused({Where(c), "no organisation (ORG) to name the client"});
      return;
    }
    std::string person = Trim(c.Text("FN"));
    std::string last, first;
    Names(c, &last, &first);
    if (person.empty()) person = Trim(first + " " + last);
    int slot = 0;
    if (const ContentLine* x = c.First("X-ORVALIS-CONTACT")) slot = Trim(x->value) == "2" ? 2 : 1;
    auto it = by_client_.find(org);
    const bool fresh = it == by_client_.end();
    if (fresh) {
      ParsedRecord r;
      r.where = Where(c);
      r.fields = {{"client", org}, {"person1", ""}, {"position1", ""}, {"birthdate1", "mm-dd-yy"},
                  {"person2", ""}, {"position2", ""}, {"birthdate2", "mm-dd-yy"}};
      for (const char* f : {"street1", "street2", "city", "state", "zip", "telephone", "fax", "home1", "personnal"})
        r.fields.emplace_back(f, "");
      it = by_client_.emplace(org, Client{records_.size(), {}, false}).first;
      records_.push_back(std::move(r));
    }
    Client& client = it->second;
    ParsedRecord& r = records_[client.record];
    auto field = [&](const std::string& name) -> std::string& {
      for (auto& f : r.fields)
        if (f.first == name) return f.second;
      return r.fields.emplace_back(name, "").second;
    };
    if (slot == 0) slot = field("person1").empty() ? 1 : 2;
    std::string n = std::to_string(slot);
    if (!field("person" + n).empty()) {
      if (slot == 1 && field("person2").empty()) {
        n = "2";
      } else {
        sink_.Refused({Where(c), "the client '" + org + "' has two contact persons already"});
        return;
      }
    }
    // The client's address: the work one, else the first; an address equal
    // to the client's is kept, another one is not.
    const ContentLine* main = nullptr;
    for (const ContentLine& p : c.props)
      if (p.name == "ADR" && (main == nullptr || (p.HasType("WORK") && !main->HasType("WORK")))) main = &p;
    const ContentLine* taken = nullptr;
    if (!client.has_adr && main != nullptr) {
      client.adr = Address(c, main, false);
      client.has_adr = true;
      taken = main;
    }
    for (const ContentLine& p : c.props) {
      if (p.name != "ADR" || &p == taken) continue;
      size_t partly = c.partly.size();
      if (!(Address(c, &p, false) == client.adr)) {
        c.used[static_cast<size_t>(&p - c.props.data())] = false;
        c.partly.resize(partly);
      }
    }
    // Numbers and the description fill what is empty; equal ones are kept.
    struct Slot {
      const char* field;
      std::initializer_list<std::string_view> types, skip;
    } slots[] = {{"telephone", {"WORK"}, {"FAX", "HOME", "CELL"}},
                 {"fax", {"FAX"}, {}},
                 {"home1", {"HOME", "CELL"}, {"FAX", "WORK"}},
                 {"telephone", {}, {"FAX", "HOME", "CELL"}}};
    for (const Slot& sl : slots) {
      std::string& value = field(sl.field);
      if (!value.empty()) continue;
      value = TakeTel(c, sl.types, sl.skip);
    }
    for (size_t i = 0; i < c.props.size(); ++i)
      if (c.props[i].name == "TEL" && !c.used[i]) {
        std::string v = TelText(c, &c.props[i]);
        if (v == field("telephone") || v == field("fax") || v == field("home1")) c.used[i] = true;
      }
    if (const ContentLine* note = c.First("NOTE")) {
      std::string text = UnescapeText(c.Value(*note));
      if (field("personnal").empty()) field("personnal") = text;
      if (field("personnal") == text) c.Use(note);
    }
    field("person" + n) = person.empty() ? org : person;
    field("position" + n) = Trim(c.Text("TITLE"));
    std::vector<std::string> notes;
    field("birthdate" + n) = Birthday(c, &notes);
    for (std::string& note : notes) {
      if (fresh) r.notes.push_back(std::move(note));
      else r.remarks.push_back({Where(c), std::move(note)});
    }
    NoteLosses(c, &r);
  }
}

void ClientGatherer::Finish() {
  for (auto& [org, client] : by_client_) {
    ParsedRecord& r = records_[client.record];
    std::vector<std::pair<std::string, std::string>> adr;
    PutAddress(client.adr, &adr, false);
    for (auto& f : r.fields)
      for (auto& a : adr)
        if (f.first == a.first) f.second = a.second;
  }
  for (ParsedRecord& r : records_) sink_.Record(r);
  records_.clear();
  by_client_.clear();
}

}  // namespace

std::string NotKeptText(const std::vector<std::string>& properties) {
  std::vector<std::pair<std::string, int>> counted;
  std::map<std::string, size_t> at;
  for (const std::string& p : properties) {
    auto [it, fresh] = at.emplace(p, counted.size());
    if (fresh) counted.emplace_back(p, 0);
    ++counted[it->second].second;
  }
  std::string out;
  for (const auto& [name, n] : counted)
    out += (out.empty() ? "" : ", ") + name + (n > 1 ? " x" + std::to_string(n) : "");
  return out;
}

namespace {

// A card of the address book, or its refusal.
void AddressCard(const Card& c, RecordSink& sink) {
  ParsedRecord r;
  r.where = Where(c);
  std::string last, first;
  Names(c, &last, &first);
  if (last.empty() || first.empty()) {
    sink.Refused({r.where, last.empty() && first.empty() ? "no name (N or FN)"
                                                         : "the address book needs a last and a first name"});
    return;
  }
  r.fields = {{"last", last}, {"first", first}};
  const ContentLine* adr = nullptr;
  for (const ContentLine& p : c.props)
    if (p.name == "ADR" && (adr == nullptr || (p.HasType("HOME") && !adr->HasType("HOME")))) adr = &p;
  PutAddress(Address(c, adr, true), &r.fields, true);
  std::string tel = TakeTel(c, {"VOICE", "CELL", "HOME"}, {"FAX"});
  if (tel.empty()) tel = TakeTel(c, {}, {"FAX"});
  r.fields.emplace_back("telephone", tel);
  r.fields.emplace_back("birthdate", Birthday(c, &r.notes));
  r.fields.emplace_back("comment", c.Text("NOTE"));
  NoteLosses(c, &r);
  sink.Record(r);
}

std::vector<std::string> VCards(LineSource& src, const std::string& kind, RecordSink& sink) {
  bool not_utf8 = false, any = false;
  ClientGatherer clients(sink);
  EachCard(
      src, &not_utf8,
      [&](const Refusal& r) {
        any = true;
        sink.Refused(r);
      },
      [&](Card& c) {
        any = true;
        if (kind == "address") AddressCard(c, sink);
        else clients.Add(c);
      });
  clients.Finish();
  std::vector<std::string> notes;
  if (!any) notes.push_back("no vCard (BEGIN:VCARD) in the file");
  if (not_utf8) notes.push_back("text that is not UTF-8 was read as ISO 8859-1 (Windows-1252)");
  return notes;
}

// Gathers what a parser gives into a ParseResult.
class Collect : public RecordSink {
 public:
  explicit Collect(ParseResult* res) : res_(res) {}
  void Record(ParsedRecord& r) override { res_->records.push_back(std::move(r)); }
  void Refused(const Refusal& r) override { res_->refused.push_back(r); }

 private:
  ParseResult* res_;
};

}  // namespace

std::vector<std::string> StreamVCards(std::istream& in, const std::string& kind, RecordSink& sink) {
  LineSource src(in);
  return VCards(src, kind, sink);
}

ParseResult ParseVCards(std::string_view text, const std::string& kind) {
  ParseResult res;
  Collect sink(&res);
  LineSource src(text);
  res.notes = VCards(src, kind, sink);
  return res;
}

// ---- CSV ------------------------------------------------------------------

namespace {

// The bytes of a text or a stream, one at a time, the stream read in
// blocks.
class CharSource {
 public:
  explicit CharSource(std::string_view text) : view_(text) {}
  explicit CharSource(std::istream& in) : in_(&in) {}
  int Peek() { return Fill() ? static_cast<unsigned char>(view_[at_]) : -1; }
  int Get() {
    int c = Peek();
    if (c >= 0) ++at_;
    return c;
  }
  // At the start: passes over a UTF-8 byte-order mark.
  void SkipByteOrderMark() {
    if (Fill() && view_.substr(at_, 3) == "\xEF\xBB\xBF") at_ += 3;
  }

 private:
  bool Fill() {
    if (at_ < view_.size()) return true;
    if (in_ == nullptr) return false;
    in_->read(block_, sizeof block_);
    std::streamsize n = in_->gcount();
    if (n <= 0) return false;
    view_ = std::string_view(block_, static_cast<size_t>(n));
    at_ = 0;
    return true;
  }
  std::string_view view_;
  size_t at_ = 0;
  std::istream* in_ = nullptr;
  char block_[1 << 16];
};

struct CsvRow {
  int line = 0;
  std::vector<std::string> cells;
};

// The next record of RFC 4180 text (quoted fields may hold commas, quotes
// and line breaks; CRLF inside one becomes LF). False at the end, or with
// `*unclosed` set when a quoted field runs to the end of the file.
bool NextCsvRow(CharSource& src, int* line, CsvRow* row, bool* unclosed) {
  row->cells.clear();
  row->line = *line;
  if (src.Peek() < 0) return false;
  std::string cell;
  for (;;) {
    cell.clear();
    if (src.Peek() == '"') {
      src.Get();
      bool closed = false;
      for (int c; (c = src.Get()) >= 0;) {
        if (c == '"') {
          if (src.Peek() == '"') {
            src.Get();
            cell += '"';
            continue;
          }
          closed = true;
          break;
        }
        if (c == '\n') ++*line;
        if (c == '\r' && src.Peek() == '\n') continue;  // CRLF inside: LF
        cell += static_cast<char>(c);
      }
      if (!closed) {
        *unclosed = true;
        return false;
      }
    }
    // Anything between a closing quote and the separator is kept.
    for (int c; (c = src.Peek()) >= 0 && c != ',' && c != '\n' && c != '\r';) cell += static_cast<char>(src.Get());
    row->cells.push_back(cell);
    if (src.Peek() == ',') {
      src.Get();
      continue;
    }
    if (src.Peek() == '\r') src.Get();
    if (src.Peek() == '\n') src.Get();
    ++*line;
    return true;
  }
}

std::vector<std::string> Csv(CharSource& src, const std::vector<std::string>& names, RecordSink& sink) {
  std::vector<std::string> notes;
  src.SkipByteOrderMark();
  bool not_utf8 = false, unclosed = false, have_header = false, any_row = false;
  int line = 1;
  std::vector<int> column;  // each column's field, or -1
  CsvRow row;
  while (NextCsvRow(src, &line, &row, &unclosed)) {
    if (row.cells.size() == 1 && row.cells[0].empty()) continue;  // a blank line
    for (std::string& c : row.cells)
      if (!ValidUtf8(c)) {
        c = Windows1252ToUtf8(c);
        not_utf8 = true;
      }
    if (!have_header) {
      have_header = true;
      std::vector<bool> taken(names.size(), false);
      int known = 0, unknown = 0;
      constexpr int kNamedColumns = 20;  // unknown columns named one by one
      for (const std::string& h : row.cells) {
        std::string name = Lower(Trim(h));
        int at = -1;
        for (size_t f = 0; f < names.size(); ++f)
          if (names[f] == name) at = static_cast<int>(f);
        if (at < 0 && !name.empty() && ++unknown <= kNamedColumns)
          notes.push_back("column '" + Trim(h) + "' is no field of this kind: ignored");
        if (at >= 0 && taken[static_cast<size_t>(at)]) at = -1;  // a second column of one field is ignored
        if (at >= 0) taken[static_cast<size_t>(at)] = true;
        known += at >= 0;
        column.push_back(at);
      }
      if (unknown > kNamedColumns)
        notes.push_back(std::to_string(unknown - kNamedColumns) + " more columns that are no field of this kind: ignored");
      if (known == 0) {
        std::string all;
        for (const std::string& n : names) all += (all.empty() ? "" : ",") + n;
        sink.Refused({"line " + std::to_string(row.line), "the header row names none of the fields (" + all + ")"});
        return notes;
      }
      continue;
    }
    any_row = true;
    ParsedRecord rec;
    rec.where = "line " + std::to_string(row.line);
    if (row.cells.size() > column.size()) rec.notes.push_back("more fields than the header names: the rest ignored");
    for (size_t c = 0; c < column.size() && c < row.cells.size(); ++c)
      if (column[c] >= 0) rec.fields.emplace_back(names[static_cast<size_t>(column[c])], std::move(row.cells[c]));
    sink.Record(rec);
  }
  if (unclosed)
    sink.Refused({"line " + std::to_string(row.line), "a quoted field is not closed before the end of the file"});
  if (!have_header && !unclosed) notes.push_back("the file is empty: no header row");
  else if (have_header && !any_row && !unclosed) notes.push_back("no row below the header");
  if (not_utf8) notes.push_back("text that is not UTF-8 was read as ISO 8859-1 (Windows-1252)");
  return notes;
}

}  // namespace

std::vector<std::string> StreamCsv(std::istream& in, const std::vector<std::string>& fields, RecordSink& sink) {
  CharSource src(in);
  return Csv(src, fields, sink);
}

ParseResult ParseCsv(std::string_view text, const std::vector<std::string>& names) {
  ParseResult res;
  Collect sink(&res);
  CharSource src(text);
  res.notes = Csv(src, names, sink);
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

// The kind among the CATEGORIES words; `*other_words` when there are words
// that are no kind (they are not kept).
std::string Kind(icalcomponent* c, const char* fallback, bool* other_words) {
  std::string found;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
    const char* v = icalproperty_get_categories(p);
    if (v == nullptr) continue;
    for (const std::string& word : SplitValue(v, ',')) {
      bool kind = false;
      for (const char* k : kKinds)
        if (Lower(Trim(word)) == Lower(k)) {
          kind = true;
          if (found.empty()) found = k;
        }
      if (!kind && !Trim(word).empty()) *other_words = true;
    }
  }
  return found.empty() ? fallback : found;
}

bool SameWallTime(const icaltimetype& a, const icaltimetype& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

// False when the wall time `t` never happens in `zone` (the hour skipped
// when the clocks go forward).
bool Exists(icaltimetype t, icaltimezone* zone) {
  if (zone == nullptr || zone == icaltimezone_get_utc_timezone()) return true;
  icaltimetype local = t;
  local.zone = zone;
  local.is_date = 0;
  icaltimetype back = icaltime_convert_to_zone(icaltime_convert_to_zone(local, icaltimezone_get_utc_timezone()), zone);
  return SameWallTime(local, back);
}

const char* ZoneName(icaltimezone* z) {
  const char* n = z != nullptr ? icaltimezone_get_location(z) : nullptr;
  if (n == nullptr && z != nullptr) n = icaltimezone_get_tzid(z);
  return n != nullptr ? n : "its zone";
}

std::string HourMinute(const icaltimetype& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
  return buf;
}

struct Start {
  std::string date, ampm, time;
  bool all_day = false;
  std::string note;  // a time that does not exist, stored as written
};

// The date, am/pm and time of a start in `zone` (null: as written). A time
// that does not exist in its own zone, or (floating) in `zone`, is kept as
// written with a note.
bool StartOf(icaltimetype t, icaltimezone* zone, Start* s) {
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return false;
  s->all_day = t.is_date != 0;
  if (!t.is_date) {
    icaltimezone* own = const_cast<icaltimezone*>(t.zone);
    bool utc = icaltime_is_utc(t);
    if (!utc && own != nullptr && !Exists(t, own)) {
      s->note = "the time " + HourMinute(t) + " of " + Mdy(t.year, t.month, t.day) + " does not exist in " +
                ZoneName(own) + " (the clocks go forward): stored as written";
    } else if (zone != nullptr && (own != nullptr || utc)) {
      t = icaltime_convert_to_zone(t, zone);
    } else if (zone != nullptr && own == nullptr && !utc && !Exists(t, zone)) {
      s->note = "the time " + HourMinute(t) + " of " + Mdy(t.year, t.month, t.day) + " does not exist in " +
                ZoneName(zone) + " (the clocks go forward): stored as written";
    }
  }
  if (t.year < 1900 || t.year > 2099) return false;
  s->date = Mdy(t.year, t.month, t.day);
  if (!s->all_day) Hour12(t.hour, t.minute, &s->time, &s->ampm);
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

std::string PropertyName(icalproperty* p) {
  const char* n = icalproperty_isa(p) == ICAL_X_PROPERTY ? icalproperty_get_x_name(p)
                                                          : icalproperty_get_property_name(p);
  std::string name = n != nullptr ? n : "?";
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

// The properties and parts of a component that the store does not keep.
// `kept`: those that went into a field (each kept once; a second one is
// not kept); CATEGORIES is kept unless it has words that are no kind. An
// end equal to the start, or one day after an all-day start, is kept.
std::vector<std::string> CalendarLosses(icalcomponent* c, std::initializer_list<const char*> kept,
                                        bool other_categories) {
  static const char* const kMeta[] = {"UID", "DTSTAMP", "CREATED", "LAST-MODIFIED", "SEQUENCE", "TRANSP",
                                      "RRULE", "RDATE", "EXDATE", "RECURRENCE-ID", "X-ORVALIS-OTHER",
                                      "X-ORVALIS-DONE", "X-ORVALIS-WHEN", "X-ORVALIS-TIME"};
  std::vector<std::string> lost;
  std::map<std::string, int> seen;
  bool categories_said = false;
  // The names first: the component's getters below move its one property
  // iterator.
  std::vector<std::string> names;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
    names.push_back(PropertyName(p));
  icaltimetype start = icalcomponent_get_dtstart(c), end = icalcomponent_get_dtend(c);
  for (const std::string& name : names) {
    bool meta = false;
    for (const char* m : kMeta) meta |= name == m;
    if (meta) continue;
    if (name == "CATEGORIES") {
      if (other_categories && !categories_said) lost.push_back(name);
      categories_said = true;
      continue;
    }
    if (name == "DTEND" || name == "DURATION") {
      icaltimetype next = start;
      if (start.is_date) icaltime_adjust(&next, 1, 0, 0, 0);
      if (!icaltime_is_null_time(end) && icaltime_compare(next, end) == 0) continue;
      lost.push_back(name);
      continue;
    }
    bool is_kept = false;
    for (const char* k : kept) is_kept |= name == k;
    if (is_kept && seen[name]++ == 0) continue;
    lost.push_back(name);
  }
  for (icalcomponent* sub = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); sub != nullptr;
       sub = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
    const char* n = icalcomponent_kind_to_string(icalcomponent_isa(sub));
    lost.push_back(n != nullptr ? n : "a component");
  }
  return lost;
}

const char* FrequencyWord(icalrecurrencetype_frequency f) {
  switch (f) {
    case ICAL_SECONDLY_RECURRENCE: return "every second";
    case ICAL_MINUTELY_RECURRENCE: return "every minute";
    case ICAL_HOURLY_RECURRENCE: return "hourly";
    case ICAL_DAILY_RECURRENCE: return "daily";
    case ICAL_WEEKLY_RECURRENCE: return "weekly";
    case ICAL_MONTHLY_RECURRENCE: return "monthly";
    case ICAL_YEARLY_RECURRENCE: return "yearly";
    default: return "repeating";
  }
}

// Occurrences past this many are left out (and said so): a rule of every
// second for a year would otherwise fill the disk. A file's expansions
// together take at most kMaxFileOccurrences.
constexpr int kMaxOccurrences = 10000;
constexpr int kMaxFileOccurrences = 200000;

struct Expansion {
  std::vector<icaltimetype> starts;
  std::string note;  // "weekly, expanded to 104 entries through 12-31-28"
};

// The starts of a recurring component through libical's iterator, EXDATE
// and the dates that a RECURRENCE-ID component replaces left out, RDATE
// added; an open-ended rule stops at `horizon`.
Expansion Expand(icalcomponent* c, icaltimetype dtstart, const std::vector<icaltimetype>& replaced,
                 icaltimetype horizon, int* budget) {
  Expansion ex;
  std::vector<icaltimetype> excepted = replaced;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY))
    excepted.push_back(icalproperty_get_exdate(p));
  auto is_excepted = [&](const icaltimetype& t) {
    for (const icaltimetype& e : excepted)
      if (e.is_date || t.is_date ? icaltime_compare_date_only(e, t) == 0 : icaltime_compare(e, t) == 0)
        return true;
    return false;
  };
  int left_out = 0;
  bool open_ended = false, cut = false;
  std::string freq = "repeating";
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
    icalrecurrencetype rule = icalproperty_get_rrule(p);
    freq = FrequencyWord(rule.freq);
    bool bounded = rule.count > 0 || !icaltime_is_null_time(rule.until);
    open_ended |= !bounded;
    icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
    if (it == nullptr) continue;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
      if ((!bounded && icaltime_compare(t, horizon) > 0) || t.year > 2099) break;
      if (static_cast<int>(ex.starts.size()) >= std::min(kMaxOccurrences, *budget)) {
        cut = true;
        break;
      }
      if (is_excepted(t)) {
        ++left_out;
        continue;
      }
      ex.starts.push_back(t);
    }
    icalrecur_iterator_free(it);
  }
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
    icaldatetimeperiodtype d = icalproperty_get_rdate(p);
    if (icaltime_is_null_time(d.time) || is_excepted(d.time)) continue;
    bool dup = false;
    for (const icaltimetype& t : ex.starts) dup |= icaltime_compare(t, d.time) == 0;
    if (!dup && static_cast<int>(ex.starts.size()) < kMaxOccurrences) ex.starts.push_back(d.time);
  }
  if (ex.starts.empty() && left_out == 0 && excepted.empty()) ex.starts.push_back(dtstart);
  *budget -= std::min(*budget, static_cast<int>(ex.starts.size()));
  ex.note = freq + ", expanded to " + std::to_string(ex.starts.size()) +
            (ex.starts.size() == 1 ? " entry" : " entries");
  if (open_ended) ex.note += " through " + Mdy(horizon.year, horizon.month, horizon.day);
  if (left_out > 0) ex.note += " (" + std::to_string(left_out) + " excepted)";
  if (cut) ex.note += "; the later occurrences are left out";
  return ex;
}


}  // namespace

namespace {

// The top-level components of iCalendar text, one at a time: each
// VEVENT, VTODO, VJOURNAL or VTIMEZONE with what it holds, whatever
// VCALENDAR it stands in (a component outside any counts too).
class CalendarChunks {
 public:
  explicit CalendarChunks(LineSource& src) : src_(src) {}
  // The next component's text and its kind ("VEVENT", ...); false at the end.
  bool Next(std::string* text, std::string* kind) {
    text->clear();
    int depth = 0;
    for (std::string_view l; src_.Next(&l);) {
      bool continued = !l.empty() && (l[0] == ' ' || l[0] == '\t');
      std::string head = continued ? "" : Upper(std::string(l.substr(0, l.find(':') == std::string_view::npos ? 0 : l.find(':'))));
      std::string value = continued ? "" : Upper(Trim(std::string(l.substr(l.find(':') == std::string_view::npos ? l.size() : l.find(':') + 1))));
      if (depth == 0) {
        calendar_seen_ |= head == "BEGIN" && value == "VCALENDAR";
        if (head == "BEGIN" && value != "VCALENDAR") {
          *kind = value;
          depth = 1;
          text->append(l).append("\r\n");
        }
        continue;
      }
      text->append(l).append("\r\n");
      if (head == "BEGIN") ++depth;
      if (head == "END" && --depth == 0) return true;
    }
    return !text->empty();  // cut off by the end of the file: libical takes what there is
  }
  bool calendar_seen() const { return calendar_seen_; }

 private:
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  LineSource& src_;
  bool calendar_seen_ = false;
};

// True when the journal entry's UID is the one this program's export gives
// a comment of that name, date and time (as stored).
bool ExportedComment(icalcomponent* c, const std::string& summary, const Start& s) {
  const char* uid = icalcomponent_get_uid(c);
  std::string name;
  if (uid == nullptr || !Utf8ToLatin1(summary, &name)) return false;
  UC3 comment{};
  auto put = [](char* field, std::size_t width, const std::string& text) {
    std::snprintf(field, width, "%s", text.c_str());
  };
  put(comment.comname, sizeof comment.comname, name);
  put(comment.comdate1, sizeof comment.comdate1, s.date);
  put(comment.comampm, sizeof comment.comampm, s.ampm);
  put(comment.comtime1, sizeof comment.comtime1, s.time);
  return UidOfComment(comment) == uid;
}

// Reads calendar components from a source that can be read twice: first
// for the time zones and the occurrences that RECURRENCE-ID components
// replace, then one component at a time. Memory: the time zones, those
// occurrences and one component.
std::vector<std::string> Calendars(const std::function<std::unique_ptr<LineSource>()>& open, const std::string& kind,
                                   const std::string& tzid_in, int this_year, RecordSink& sink) {
  std::vector<std::string> notes;
  bool not_utf8 = false, any = false;
  auto utf8 = [&](std::string* chunk) {
    if (ValidUtf8(*chunk)) return;
    *chunk = Windows1252ToUtf8(*chunk);
    not_utf8 = true;
  };
  // The time zones of the file, as the parent of every component read.
  icalcomponent* root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  std::vector<std::string> overrides;
  {
    std::unique_ptr<LineSource> src = open();
    CalendarChunks chunks(*src);
    for (std::string text, k; chunks.Next(&text, &k);) {
      if (k == "VTIMEZONE") {
        utf8(&text);
        if (icalcomponent* tz = icalparser_parse_string(text.c_str())) icalcomponent_add_component(root, tz);
      } else if (text.find("RECURRENCE-ID") != std::string::npos) {
        overrides.push_back(std::move(text));
      }
      any = true;
    }
    any |= chunks.calendar_seen();
  }
  if (!any) {
    icalcomponent_free(root);
    notes.push_back("no iCalendar data (BEGIN:VCALENDAR) in the file");
    return notes;
  }
  // Parses one component's text with the file's time zones at hand; the
  // caller takes it out again (Release).
  auto parse = [&](std::string* text) -> icalcomponent* {
    utf8(text);
    icalcomponent* c = icalparser_parse_string(text->c_str());
    if (c != nullptr) icalcomponent_add_component(root, c);
    return c;
  };
  auto release = [&](icalcomponent* c) {
    icalcomponent_remove_component(root, c);
    icalcomponent_free(c);
  };
  std::multimap<std::string, icaltimetype> replaced;
  for (std::string& text : overrides) {
    icalcomponent* c = parse(&text);
    if (c == nullptr) continue;
    std::vector<icalcomponent*> comps;
    CollectComponents(c, &comps);
    for (icalcomponent* one : comps)
      if (icalproperty* rid = icalcomponent_get_first_property(one, ICAL_RECURRENCEID_PROPERTY)) {
        const char* uid = icalcomponent_get_uid(one);
        replaced.emplace(uid != nullptr ? uid : "", icalproperty_get_recurrenceid(rid));
      }
    release(c);
  }
  std::vector<std::string>().swap(overrides);

  const std::string tzid = CanonicalZone(tzid_in);
  icaltimezone* zone = tzid.empty()   ? nullptr
                       : tzid == "UTC" ? icaltimezone_get_utc_timezone()
                                       : icaltimezone_get_builtin_timezone(tzid.c_str());
  icaltimetype horizon = icaltime_null_time();
  horizon.year = this_year + 1;
  horizon.month = 12;
  horizon.day = 31;
  horizon.hour = 23;
  horizon.minute = 59;
  int number = 0, other_kind = 0, taken = 0, budget = kMaxFileOccurrences;
  auto handle = [&](icalcomponent* c) {
    ++number;
    icalcomponent_kind k = icalcomponent_isa(c);
    bool journal = k == ICAL_VJOURNAL_COMPONENT, todo = k == ICAL_VTODO_COMPONENT;
    if (journal != (kind == "comments")) {
      ++other_kind;
      return;
    }
    // A cancelled occurrence of a recurrence: it only takes its date out.
    if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr &&
        icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED)
      return;
    std::string summary = Trim(PropText(c, ICAL_SUMMARY_PROPERTY));
    std::string where = "entry " + std::to_string(number) + (summary.empty() ? "" : " ('" + summary + "')");
    icaltimetype first = icaltime_null_time();
    if (todo && icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY) != nullptr) first = icalcomponent_get_due(c);
    if (icaltime_is_null_time(first)) first = icalcomponent_get_dtstart(c);
    Start probe;
    if (!StartOf(first, zone, &probe)) {
      sink.Refused({where, "no start date (DTSTART) between 1900 and 2099"});
      return;
    }
    std::string detail = PropText(c, ICAL_DESCRIPTION_PROPERTY);
    std::string desc = PropText(c, ICAL_COMMENT_PROPERTY);
    bool location_kept = false;
    if (desc.empty()) {
      desc = PropText(c, ICAL_LOCATION_PROPERTY);
      location_kept = true;
    }
    std::string stored_time = XText(c, "X-ORVALIS-TIME");
    bool other_words = false;
    std::string mode = Kind(c, todo ? "to-do" : "Appointment", &other_words);
    bool birthday = desc == "Birthday !!!" && mode == "Social";

    // The starts: one, or the occurrences of a recurrence.
    std::vector<icaltimetype> starts{first};
    std::string expansion;
    bool recurs = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr ||
                  icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY) != nullptr;
    if (recurs && !birthday && icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) == nullptr) {
      const char* uid = icalcomponent_get_uid(c);
      std::vector<icaltimetype> instead;
      for (auto [b, e] = replaced.equal_range(uid != nullptr ? uid : ""); b != e; ++b) instead.push_back(b->second);
      Expansion ex = Expand(c, first, instead, horizon, &budget);
      starts = std::move(ex.starts);
      expansion = ex.note;
    }

    std::vector<std::string> lost;
    if (journal)
      lost = CalendarLosses(c, {"DTSTART", "SUMMARY", "DESCRIPTION", "COMMENT"}, false);
    else if (todo)
      lost = CalendarLosses(c, {"DTSTART", "DUE", "SUMMARY", "DESCRIPTION", "COMMENT", "STATUS", "COMPLETED",
                                location_kept ? "LOCATION" : "COMMENT"},
                            other_words);
    else
      lost = CalendarLosses(c, {"DTSTART", "SUMMARY", "DESCRIPTION", "COMMENT", location_kept ? "LOCATION" : "COMMENT"},
                            other_words);
    if (!todo && !journal) {
      // A VEVENT's own STATUS has no field; CONFIRMED is what every event is.
      if (icalproperty* st = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY))
        if (icalproperty_get_status(st) != ICAL_STATUS_CONFIRMED) lost.push_back("STATUS");
    }

    bool first_record = true;
    for (const icaltimetype& at : starts) {
      Start s;
      if (!StartOf(at, zone, &s)) continue;
      ParsedRecord r;
      r.where = starts.size() > 1 ? where + " of " + s.date : where;
      if (first_record) {
        if (!expansion.empty()) r.remarks.push_back({where, expansion});
        if (!lost.empty()) r.not_kept.push_back({where, lost});
      }
      if (!s.note.empty()) r.notes.push_back(s.note);
      // The stored form of the time, when the entry's own export kept it
      // and it names the same moment.
      if (s.all_day) {
        if (stored_time.size() == 6 || stored_time.size() == 2) {
          s.ampm = stored_time.substr(0, 2);
          s.time = stored_time.substr(2);
        } else {
          s.ampm = "am";
          s.time = journal ? "" : "0000";
        }
      } else if (stored_time.size() == 6) {
        int m1 = 0, m2 = 0;
        if (Hour24(stored_time.substr(2), stored_time.substr(0, 2), &m1) == Hour24(s.time, s.ampm, &m2) &&
            m1 == m2) {
          s.ampm = stored_time.substr(0, 2);
          s.time = stored_time.substr(2);
        }
      }
      first_record = false;
      if (journal) {
        std::string jmode;
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY))
          if (const char* v = icalproperty_get_categories(p)) jmode = v;
        // A comment of no kind is written without CATEGORIES; it comes back
        // with none when its UID is the one its own export gave it.
        if (jmode.empty() && !ExportedComment(c, summary, s)) jmode = "Other";
        r.fields = {{"comname", summary}, {"comdate1", s.date}, {"comampm", s.ampm}, {"comtime1", s.time},
                    {"commode", jmode}, {"comdesc", desc}, {"comdetail", detail}};
        sink.Record(r);
        continue;
      }
      std::string done = XText(c, "X-ORVALIS-DONE");
      bool completed = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED;
      if (done != "1" && done != "2") done = completed ? "2" : "1";
      std::string when = XText(c, "X-ORVALIS-WHEN");
      if (when.empty() && done == "2") {
        when = s.date;
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY)) {
          Start d;
          if (StartOf(icalproperty_get_completed(p), zone, &d)) when = d.date;
        }
      }
      std::string other = XText(c, "X-ORVALIS-OTHER");
      if (other != "0") other = "1";
      r.fields = {{"date1", s.date},  {"ampm", s.ampm},     {"time1", s.time}, {"mode", mode},
                  {"name", summary},  {"detail", detail},   {"other", other},  {"done", done},
                  {"when", when},     {"desc", desc}};
      sink.Record(r);
    }
  };
  std::unique_ptr<LineSource> src = open();
  CalendarChunks chunks(*src);
  for (std::string text, k; chunks.Next(&text, &k);) {
    if (k == "VTIMEZONE") continue;
    if (k != "VEVENT" && k != "VTODO" && k != "VJOURNAL") continue;
    icalcomponent* c = parse(&text);
    if (c == nullptr) continue;
    std::vector<icalcomponent*> comps;
    CollectComponents(c, &comps);
    for (icalcomponent* one : comps) {
      int before = other_kind;
      handle(one);
      taken += other_kind == before;
    }
    release(c);
  }
  icalcomponent_free(root);
  if (taken == 0) {
    if (other_kind > 0)
      notes.push_back(kind == "comments"
                          ? "the file holds no journal entry (VJOURNAL), only events or to-dos: import it as schedule"
                          : "the file holds only journal entries (VJOURNAL): import it as comments");
    else
      notes.push_back("no event, to-do or journal entry in the file");
  }
  if (not_utf8) notes.push_back("text that is not UTF-8 was read as ISO 8859-1 (Windows-1252)");
  return notes;
}

}  // namespace

std::vector<std::string> StreamCalendar(std::istream& in, const std::string& kind, const std::string& tzid,
                                        int this_year, RecordSink& sink) {
  auto open = [&] {
    in.clear();
    in.seekg(0);
    return std::make_unique<LineSource>(in);
  };
  return Calendars(open, kind, tzid, this_year, sink);
}

ParseResult ParseCalendar(std::string_view text, const std::string& kind, const std::string& tzid,
                          int this_year) {
  ParseResult res;
  Collect sink(&res);
  auto open = [&] { return std::make_unique<LineSource>(text); };
  res.notes = Calendars(open, kind, tzid, this_year, sink);
  return res;
}

}  // namespace interop
