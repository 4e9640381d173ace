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
//     entry is a yearly all-day VEVENT from the birth year; placeholder
//     entries of people without a birthday are left out. An entry at
//     "0000 am" (the time of the windows' birthday entries) and a comment
//     without a time are all-day. A comment is a VJOURNAL. Timed entries
//     carry the time zone `tzid` (with its VTIMEZONE), UTC times for any
//     name of UTC, floating local times when it is empty. The kind is CATEGORIES, the entry's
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
  std::string tzid;      // an IANA zone name (any name of UTC), or "" for floating times
  int this_year = 2026;  // two-digit birth years are placed no later
};

// The UID of a record, derived from what identifies it in the store (the
// name key; a schedule entry's or comment's name, date, am/pm and time, as
// its key "name1_idx" or "comname_idx" has them), so it stays the same
// across exports while that holds; the kind, the texts and the done state
// may change. A "urn:uuid:" of the shape of a random UUID.
std::string UidOfEntry(const UC0& entry);
std::string UidOfContact(const UC2& client, int contact);  // contact 1 or 2
std::string UidOfSchedule(const UC1& entry);
std::string UidOfComment(const UC3& comment);

std::string VCardOfEntry(const UC0& entry, const ExportOptions& opt);
std::string VCardsOfClient(const UC2& client, const ExportOptions& opt);

// An iCalendar file written one record at a time: Head(), then Entry() of
// each record, then Tail(). An entry whose date is no calendar day (day 00
// passes the records' date rule) gives "" and a warning.
class CalendarWriter {
 public:
  explicit CalendarWriter(const ExportOptions& opt);
  std::string Head() const;  // with the VTIMEZONE of the zone
  std::string Entry(const UC1& entry);
  std::string Entry(const UC3& comment);
  std::string Tail() const;
  // Entries left out and a zone that could not be given, in plain words.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  ExportOptions opt_;
  std::string tzid_;  // "UTC", a zone with its VTIMEZONE, or "" (floating)
  std::string vtimezone_;
  std::vector<std::string> warnings_;
};

// The whole file at once; `left_out` (may be null) gets the warnings.
std::string Calendar(const std::vector<UC1>& schedule, const std::vector<UC3>& comments,
                     const ExportOptions& opt, std::vector<std::string>* left_out = nullptr);

// True when the system's zone database knows the zone `tzid`.
bool ZoneKnown(const std::string& tzid);

// One CSV record; fields are quoted when they hold a comma, a quote, CR or LF.
std::string CsvRow(const std::vector<std::string>& fields);

}  // namespace interop
