// Records written as vCard (4.0 or 3.0), iCalendar and CSV, in UTF-8 with
// CRLF line ends. The writers take the records in their stored form (any
// trailing blanks and the NUL ending each field are allowed) and depend on
// nothing but their arguments, so the same records always give the same
// bytes.
//
//   vCard: an address-book entry is one card (N, FN, ADR, TEL, BDAY, NOTE);
//     a client gives one card per contact person (none for a contact left
//     empty, which the record holds as the client's name), with the client as ORG,
//     the position as TITLE, the client's address and telephones and the
//     description as NOTE, and X-ORVALIS-CONTACT 1 or 2.
//   iCalendar: a schedule entry is a VEVENT, or a VTODO for the to-do kind
//     (STATUS:COMPLETED and COMPLETED at its done date when done); a birthday
//     entry is a yearly all-day VEVENT; placeholder entries of people
//     without a birthday are left out. A comment is a VJOURNAL. Timed
//     entries carry the time zone `tzid` (with its VTIMEZONE), floating
//     local times when it is empty. The kind is CATEGORIES, the entry's
//     short description COMMENT; X-ORVALIS-* keep the rest, so that an
//     import gives the record back.
//   CSV (RFC 4180): a header row of the field names, then one row per record.
#pragma once

#include <string>
#include <vector>

#include "data/records.h"

namespace interop {

struct ExportOptions {
  bool vcard3 = false;
  std::string tzid;      // an IANA zone name, or "" for floating times
  int this_year = 2026;  // two-digit birth years are placed no later
};

// Unique, stable identifiers (UID) are derived from the record's key.
std::string VCardOfEntry(const UC0& entry, const ExportOptions& opt);
std::string VCardsOfClient(const UC2& client, const ExportOptions& opt);

// Entries whose date is no calendar day (day 00 passes the records' date
// rule) are left out, each named in `left_out` (may be null).
std::string Calendar(const std::vector<UC1>& schedule, const std::vector<UC3>& comments,
                     const ExportOptions& opt, std::vector<std::string>* left_out = nullptr);

// True when the system's zone database knows the zone `tzid`.
bool ZoneKnown(const std::string& tzid);

// One CSV record; fields are quoted when they hold a comma, a quote, CR or LF.
std::string CsvRow(const std::vector<std::string>& fields);

}  // namespace interop
