// The import parsers: a vCard, iCalendar or CSV file read into records of
// one kind, each as the record's field names with UTF-8 values, before any
// rule of the store is applied. They never fail as a whole: what cannot be
// read becomes a refusal with its place (line, card or entry number) and
// the reason, and the rest is still read.
//
//   vCard (2.1, 3.0, 4.0): kind "address" takes N (FN when N is empty),
//     the first ADR (its street lines as street1 and street2), the first
//     TEL, BDAY and NOTE; kind "clients" takes ORG as the client and each
//     card as a contact person (FN, TITLE, BDAY), with the client's ADR,
//     work and fax TEL, home TEL and NOTE, cards of one ORG forming one
//     client (X-ORVALIS-CONTACT places them; two at most).
//   iCalendar (libical): kind "schedule" takes VEVENT and VTODO, kind
//     "comments" VJOURNAL; times are converted to the zone `tzid` (floating
//     and all-day ones kept as written).
//   CSV: a header row names the fields (any order, any case; unknown
//     columns are ignored and reported once).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace interop {

struct ParsedRecord {
  std::string where;  // "card 3", "line 12", "entry 2"
  std::vector<std::pair<std::string, std::string>> fields;  // field name, UTF-8 text
  std::vector<std::string> notes;  // e.g. "birthday without a year: stored as 00"
};

struct Refusal {
  std::string where;
  std::string why;
};

struct ParseResult {
  std::vector<ParsedRecord> records;
  std::vector<Refusal> refused;
  std::vector<std::string> notes;  // about the file as a whole
};

ParseResult ParseVCards(std::string_view text, const std::string& kind);
ParseResult ParseCalendar(std::string_view text, const std::string& kind, const std::string& tzid);
// `fields`: the kind's field names in record order.
ParseResult ParseCsv(std::string_view text, const std::vector<std::string>& fields);

}  // namespace interop
