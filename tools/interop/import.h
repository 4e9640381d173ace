// The import parsers: a vCard, iCalendar or CSV file read into records of
// one kind (whole, or from a stream one record at a time), each as the
// record's field names with UTF-8 values, before any rule of the store is
// applied. They never fail as a whole: what cannot be
// read becomes a refusal with its place (line, card or entry number) and
// the reason, and the rest is still read.
//
//   vCard (2.1, 3.0, 4.0): kind "address" takes N (FN when N is empty),
//     the home ADR or else the first (its street lines as street1 and
//     street2), the first voice TEL, BDAY and NOTE; kind "clients" takes ORG as the client and each
//     card as a contact person (FN, TITLE, BDAY), with the client's ADR,
//     work and fax TEL, home TEL and NOTE, cards of one ORG forming one
//     client (X-ORVALIS-CONTACT places them; two at most).
//     Every other property, and what of a kept one has no field (a third
//     street line, a second card's own address and numbers), is named in
//     the record's not_kept. A value that is not UTF-8 (and one whose
//     CHARSET is not UTF-8) is read as Windows-1252.
//   iCalendar (libical): kind "schedule" takes VEVENT and VTODO, kind
//     "comments" VJOURNAL; times are converted to the zone `tzid` (floating
//     and all-day ones kept as written, all-day ones at "0000 am", a time
//     that does not exist in its zone as written). A recurrence is expanded
//     into its occurrences (libical's iterator; EXDATE and RECURRENCE-ID
//     honoured), an open-ended one up to the end of the year after
//     `this_year`; a yearly birthday entry stays one entry.
//   CSV: a header row names the fields (any order, any case; unknown
//     columns are ignored and reported once).
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace interop {

// A note about one place of the input ("card 3 (line 40)").
struct Remark {
  std::string where;
  std::string text;
};

// What a place of the input holds that the store has no room for: the
// names of its properties ("EMAIL", "TEL;TYPE=work", "ADR street line 3",
// "VALARM"), once for each one not kept, in the order met.
struct NotKept {
  std::string where;
  std::vector<std::string> properties;
};

struct ParsedRecord {
  std::string where;  // "card 3 (line 40)", "line 12", "entry 2 ('Call')"
  std::vector<std::pair<std::string, std::string>> fields;  // field name, UTF-8 text
  std::vector<std::string> notes;  // e.g. "birthday without a year: stored as 00"
  // Notes about other places that went into this record (a client's second
  // card), each with its own place.
  std::vector<Remark> remarks;
  std::vector<NotKept> not_kept;  // empty when everything was kept
};

struct Refusal {
  std::string where;
  std::string why;
};

// "EMAIL x2, PHOTO, TEL;TYPE=work": each name once, in the order first met,
// with its count when above one.
std::string NotKeptText(const std::vector<std::string>& properties);

struct ParseResult {
  std::vector<ParsedRecord> records;
  std::vector<Refusal> refused;
  std::vector<std::string> notes;  // about the file as a whole
};

ParseResult ParseVCards(std::string_view text, const std::string& kind);

// Takes the records and refusals of a parser as they are read.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Record(ParsedRecord& record) = 0;  // may move from `record`
  virtual void Refused(const Refusal& refusal) = 0;
};
// As ParseVCards, reading `in` one card at a time: each address-book record
// goes to `sink` when its card ends, so memory is bounded by the largest
// card; the cards of clients are gathered by organisation and given at the
// end (memory then grows with the clients). Returns the file's notes.
std::vector<std::string> StreamVCards(std::istream& in, const std::string& kind, RecordSink& sink);
ParseResult ParseCalendar(std::string_view text, const std::string& kind, const std::string& tzid,
                          int this_year = 2026);
// As ParseCalendar, reading `in` (which must be seekable) twice: once for
// the time zones and the occurrences that RECURRENCE-ID components
// replace, then one component at a time, its records to `sink`. Returns
// the file's notes.
std::vector<std::string> StreamCalendar(std::istream& in, const std::string& kind, const std::string& tzid,
                                        int this_year, RecordSink& sink);
// `fields`: the kind's field names in record order.
ParseResult ParseCsv(std::string_view text, const std::vector<std::string>& fields);
// As ParseCsv, reading `in` one row at a time, each record to `sink` as
// its row ends. Returns the file's notes.
std::vector<std::string> StreamCsv(std::istream& in, const std::vector<std::string>& fields, RecordSink& sink);

}  // namespace interop
