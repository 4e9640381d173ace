// The report texts, apart from the spool file and the printer, so that the
// dialog checks a range and the tests compare the text byte for byte.
#pragma once

#include <string>

struct ReportRange {
  const char* start = "";  // range start as typed (names or "mm-dd-yy")
  const char* end = "";
};

// The text of `report` over `range` (labels: the address book as mailing
// labels; `today` "mm-dd-yy" for today's schedule) into *out; "" when no
// entry falls in it. Returns 0, or the status of a read that failed.
int PRN_BuildReport(int report, const ReportRange& range, bool labels, const char* today,
                    std::string* out);
// The same text written to the spool file as the records are read, never
// held whole. *outcome: PRN_SPOOL_WRITTEN (the file holds all of it),
// PRN_SPOOL_EMPTY (no entry falls in the range, or a read failed: the file
// is then left alone or emptied) or PRN_SPOOL_UNWRITTEN (it could not be
// written). Returns 0, or the status of a read that failed.
enum : int { PRN_SPOOL_WRITTEN = 0, PRN_SPOOL_EMPTY = 1, PRN_SPOOL_UNWRITTEN = 2 };
int PRN_SpoolReport(int report, const ReportRange& range, bool labels, const char* today,
                    int* outcome);
// A date "mm-dd-yy" (or "mm/dd/yy", trailing blanks allowed) as yyyymmdd,
// -1 when it is not a legal date.
int PRN_DateValue(const char* text);
// Today as the reports take it, "mm-dd-yy": the day of the last
// start-of-day reminder (`globaldate`, kept past midnight), or the local
// date when no reminder has run.
void PRN_Today(char out[9]);
// Whether a report takes a range, and whether that range is of dates.
bool PRN_NeedsRange(int report);
bool PRN_DateRange(int report);
