// The report writers: each reads its records in key order, keeps those in
// the range typed in the dialog, lays them out as text and prints that
// through the spool file.
//
// Name ranges run from the first entry at or after the start text up to
// and including the end text (blank-padded comparison in key byte order,
// so "Smith" ends before "Smithson"). Date ranges compare dates as dates;
// two-digit years take the POSIX rule: 69 to 99 are 1969 to 1999, 00 to 68
// are 2000 to 2068. Entries of a date range print in date order, and in key
// order within a day.
#include "print/reports.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "print/print.h"
#include "toolkit/clock.h"
#include "toolkit/toolkit.h"

namespace {

// Appends printf-formatted text to out. One call adds at most 1023 bytes, the size of buf less its
// terminator; a longer result is cut there without notice. A formatting error, reported as a
// negative count, adds nothing.
void add(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string* out, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n > 0) out->append(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Every record of `key` whose key begins with the first `len` bytes of
// `prefix`, in key order.
template <class Rec>
int read_set(int key, const char* prefix, int len, std::vector<Rec>* out) {
  // Each pass reads into the same r, and push_back keeps a copy, so the next read may overwrite
  // it.
  Rec r;
  RO_Cursor cur;
  int st = RO_First(key, prefix, len, &r, sizeof r, &cur);
  while (st == DT_OK) {
    out->push_back(r);
    st = RO_Next(&cur, &r, sizeof r);
  }
  // Running out of matching records is the normal end, so an empty set is also a success. Any
  // other status goes back to the caller, with the records read before it still in out.
  return st == DT_NOT_FOUND ? DT_OK : st;
}

// The first `width` characters of a field or range text, blank-padded.
std::string padded(const char* text, size_t width) {
  // strnlen stops at width, so a field that fills its array without a terminator is not read past
  // its end.
  std::string s(text, strnlen(text, width));
  s.resize(width, ' ');
  return s;
}

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// N is deduced from the field's array size, and both range texts are cut or padded to that same
// width, so the comparison is between strings of equal length. An end text that is all blanks
// sorts before any ordinary name and so leaves the report empty. Erasing keeps the remaining
// records in the order they were read.
template <class Rec, size_t N>
void keep_name_range(std::vector<Rec>* recs, char (Rec::*field)[N], const ReportRange& range) {
  const std::string from = padded(range.start, N), to = padded(range.end, N);
  std::erase_if(*recs, [&](const Rec& r) {
    std::string f = padded(r.*field, N);
    return f < from || to < f;
  });
}

// The limits are PRN_DateValue numbers. Records whose own date can't be read are dropped whatever
// the range. An end of -1 (not a date) drops everything, while a start of -1 sets no lower limit.
template <class Rec, size_t N>
void keep_date_range(std::vector<Rec>* recs, char (Rec::*field)[N], int from, int to) {
  std::erase_if(*recs, [&](const Rec& r) {
    int d = PRN_DateValue(r.*field);
    return d < 0 || d < from || to < d;
  });
  // As text, "01-05-00" comes before "12-31-99", but as values 20000105 follows 19991231, hence
  // the sort. It has to be stable so that entries of one day stay in key order.
  std::stable_sort(recs->begin(), recs->end(), [&](const Rec& a, const Rec& b) {
    return PRN_DateValue(a.*field) < PRN_DateValue(b.*field);
  });
}

// ---- Layouts ------------------------------------------------------------------

void lay_address(const std::vector<UC0>& recs, bool labels, std::string* out) {
  // Labels take a fixed six lines each, four of text and two empty, so that each starts at the
  // same distance from the last. The full listing instead puts one empty line between entries,
  // tracked by first.
  bool first = true;
  for (const UC0& r : recs) {
    if (labels) {
      add(out, "%s, %s\n%s  %s\n%s, %s %s\n%s\n", r.last, r.first, r.street1, r.street2, r.city,
          r.state, r.zip, r.country);
      *out += "\n\n";
      continue;
    }
    if (!first) *out += "\n";
    first = false;
    add(out, "%s, %s\n%s  %s\n%s, %s %s\n%s\nPhone %s - Birthdate %s\n", r.last, r.first, r.street1,
        r.street2, r.city, r.state, r.zip, r.country, r.telephone, r.birthdate);
    // A call of its own gives the comment the whole limit of add, not what the address lines leave
    // over.
    add(out, "Comments: %s", r.comment);
    *out += "\n";
  }
}

// Grouped by name: the name once per group, then one line per entry with
// the date left blank under the same date.
void lay_by_name(std::string* out, const char* name, const char* date, const char* prev_name,
                 const char* prev_date) {
  // A null prev_name marks the first entry and opens a group. The callers pass both previous
  // values or neither, so prev_date is not null in the other branch. Each entry begins with its
  // own line break, which leaves the last line of the report without one.
  if (!prev_name || !same(name, prev_name)) {
    *out += "\n-----\n";
    add(out, "Name : %s\n%c%s ", name, 9, date);
  } else {
    add(out, "\n%c", 9);
    if (same(date, prev_date))
      add(out, "%c ", 9);
    else
      add(out, "%s ", date);
  }
}

// Grouped by date: the date once per group; am/pm and time left blank
// where they equal the line above.
void lay_by_date(std::string* out, const char* date, const char* ampm, const char* time,
                 const char* prev_date, const char* prev_ampm, const char* prev_time) {
  if (!prev_date || !same(date, prev_date)) {
    *out += "\n-----\n";
    // A new date prints all three columns, even if am/pm and time equal those of the entry above.
    add(out, "%s %s %s ", date, ampm, time);
  } else {
    *out += "\n         ";
    if (same(ampm, prev_ampm)) {
      *out += "   ";
      if (same(time, prev_time))
        *out += "     ";
      else
        add(out, "%s ", time);
    } else {
      // When am/pm changes the time is printed again even if its digits are the same, so 09:00 am
      // followed by 09:00 pm shows both in full.
      add(out, "%s %s ", ampm, time);
    }
  }
}

void lay_schedule_by_name(const std::vector<UC1>& recs, std::string* out) {
  const UC1* prev = nullptr;
  for (const UC1& r : recs) {
    lay_by_name(out, r.name, r.date1, prev ? prev->name : nullptr, prev ? prev->date1 : nullptr);
    add(out, " %s %s %s", r.time1, r.ampm, r.mode);
    // Only "1" and "2" print a state here; any other value prints none. The layout by date
    // differs: there whatever is not "2" counts as not done.
    if (same(r.done, "2"))
      *out += "DONE ";
    else if (same(r.done, "1"))
      *out += "NOT DONE ";
    add(out, " %s", r.desc);
    // prev points into recs, which is not changed during the loop, so the pointer stays good for
    // the next pass.
    prev = &r;
  }
}

void lay_schedule_by_date(const std::vector<UC1>& recs, int report, std::string* out) {
  const UC1* prev = nullptr;
  for (const UC1& r : recs) {
    lay_by_date(out, r.date1, r.ampm, r.time1, prev ? prev->date1 : nullptr,
                prev ? prev->ampm : nullptr, prev ? prev->time1 : nullptr);
    add(out, "%s\n                 %s ", r.name, r.mode);
    *out += report != REPORT_UNFINISHED && same(r.done, "2") ? "DONE " : "NOT DONE ";
    add(out, "%s", r.desc);
    prev = &r;
  }
}

void lay_clients(const std::vector<UC2>& recs, std::string* out) {
  bool first = true;
  for (const UC2& r : recs) {
    if (!first) *out += "\n";
    first = false;
    add(out, "%s\n%s  %s\n%s, %s %s\nPhone %s - Fax %s\n", r.client, r.street1, r.street2, r.city,
        r.state, r.zip, r.telephone, r.fax);
    add(out, "Contact: %s, %s - Birthdate %s - Home %s\n", r.person1, r.position1, r.birthdate1,
        r.home1);
    add(out, "Contact: %s, %s - Birthdate %s\n", r.person2, r.position2, r.birthdate2);
    add(out, "Description: %s", r.personnal);
    *out += "\n";
  }
}

void lay_comment_detail(const UC3& r, std::string* out) {
  // An empty detail adds no line at all; otherwise the detail is indented by 17 blanks, like the
  // mode line in the listing by date.
  if (*r.comdetail) add(out, "\n                 %s", r.comdetail);
}

void lay_comments_by_name(const std::vector<UC3>& recs, std::string* out) {
  const UC3* prev = nullptr;
  for (const UC3& r : recs) {
    lay_by_name(out, r.comname, r.comdate1, prev ? prev->comname : nullptr,
                prev ? prev->comdate1 : nullptr);
    add(out, " %s %s %s", r.comtime1, r.comampm, r.commode);
    add(out, " %s", r.comdesc);
    lay_comment_detail(r, out);
    prev = &r;
  }
}

void lay_comments_by_date(const std::vector<UC3>& recs, std::string* out) {
  const UC3* prev = nullptr;
  for (const UC3& r : recs) {
    lay_by_date(out, r.comdate1, r.comampm, r.comtime1, prev ? prev->comdate1 : nullptr,
                prev ? prev->comampm : nullptr, prev ? prev->comtime1 : nullptr);
    add(out, "%s\n                 %s ", r.comname, r.commode);
    add(out, "%s", r.comdesc);
    lay_comment_detail(r, out);
    prev = &r;
  }
}

// The writer's common end: no entries, a spool file that could not be
// written, or print it.
void print_text(int st, const std::string& text) {
  // This test comes before the one for empty text because PRN_BuildReport clears the text on a
  // read error, which would otherwise be announced as having no data.
  if (st != DT_OK) {
    ALRT_Alert(PRN_READ_ERROR, st);
    return;
  }
  if (text.empty()) {
    ALRT_Alert("%s", PRN_NO_DATA);
    return;
  }
  if (!PRN_WriteSpool(text.data(), static_cast<long>(text.size()))) {
    ALRT_Alert("%s", PRN_CANT_WRITE);
    return;
  }
  // StartPrint takes no report number: it goes by the global reportme, which must therefore
  // already match the report whose text was just spooled.
  StartPrint();
}

ReportRange typed_range() {
  ReportRange r;
  r.start = PrintStart;
  r.end = PrintEnd;
  return r;
}

void run_typed(int report) {
  std::string text;
  char today[9];
  PRN_Today(today);
  int st = PRN_BuildReport(report, typed_range(), mail1 == REPORT_LABELS, today, &text);
  print_text(st, text);
}

}  // namespace

// Turns MM-DD-YY or MM/DD/YY into the number YYYYMMDD, so that dates compare as integers:
// "12-31-99" gives 19991231 and "01-05-00" gives 20000105. Returns -1 for anything else, including
// mixed separators or text other than blanks after the eighth character. The text must be
// null-terminated.
int PRN_DateValue(const char* text) {
  auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9'; };
  if (strnlen(text, 9) < 8) return -1;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!digit(i)) return -1;
  if ((text[2] != '-' && text[2] != '/') || text[5] != text[2]) return -1;
  for (size_t i = 8; text[i]; ++i)
    if (text[i] != ' ') return -1;
  int month = (text[0] - '0') * 10 + (text[1] - '0');
  int day = (text[3] - '0') * 10 + (text[4] - '0');
  int yy = (text[6] - '0') * 10 + (text[7] - '0');
  int year = yy < 69 ? 2000 + yy : 1900 + yy;
  // Day 00 passes the program's date rule; it sorts before the 1st.
  if (day != 0 && DTdatein(yy, month, day) == 0) return -1;
  // Needed for day 00, which skips the DTdatein check above: "13-00-99" is refused only here,
  // while "01-00-00" passes as 20000100.
  if (month < 1 || month > 12) return -1;
  return year * 10000 + month * 100 + day;
}

// Writes MM-DD-YY and its terminator, nine bytes in all. The remainders by 100 hold each part to
// two digits, so the copied length is always right.
void PRN_Today(char out[9]) {
  WX_DateTime now = WX_Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%02u", unsigned(now.month) % 100,
                unsigned(now.day) % 100, unsigned(now.year) % 100);
  std::memcpy(out, buf, 9);
}

// Reads all the records of the report's index, or those under a key prefix, then filters and lays
// them out in out. On a read error out is emptied, so a partial report is never handed on. An
// unknown report number gives DT_OK with empty text. The labels flag matters only to the address
// report.
int PRN_BuildReport(int report, const ReportRange& range, bool labels, const char* today,
                    std::string* out) {
  out->clear();
  int st = DT_OK;
  switch (report) {
    case REPORT_ADDRESS: {
      std::vector<UC0> recs;
      st = read_set(DB_LAST_IDX, "", 0, &recs);
      keep_name_range(&recs, &UC0::last, range);
      lay_address(recs, labels, out);
      break;
    }
    case REPORT_SCHE_NAME: {
      std::vector<UC1> recs;
      st = read_set(DB_NAME1_IDX, "", 0, &recs);
      keep_name_range(&recs, &UC1::name, range);
      lay_schedule_by_name(recs, out);
      break;
    }
    case REPORT_SCHE_DATE: {
      std::vector<UC1> recs;
      st = read_set(DB_DATE1_IDX, "", 0, &recs);
      keep_date_range(&recs, &UC1::date1, PRN_DateValue(range.start), PRN_DateValue(range.end));
      lay_schedule_by_date(recs, report, out);
      break;
    }
    case REPORT_UNFINISHED: {
      std::vector<UC1> recs;
      // The key prefix "1" does the selecting, so the typed range is not used. Entries print in
      // index order, without the date sort of the date-range reports.
      st = read_set(DB_DANA1_IDX, "1", 1, &recs);
      lay_schedule_by_date(recs, report, out);
      break;
    }
    case REPORT_TODAY: {
      std::vector<UC1> recs;
      // today must hold at least eight characters: they are the key prefix, and they match as
      // text, not as a date value.
      st = read_set(DB_DATE1_IDX, today, 8, &recs);
      lay_schedule_by_date(recs, report, out);
      break;
    }
    case REPORT_CLIE_NAME:
    case REPORT_CLIE_DESC: {
      std::vector<UC2> recs;
      if (report == REPORT_CLIE_NAME) {
        st = read_set(DB_CLIENT_IDX, "", 0, &recs);
        keep_name_range(&recs, &UC2::client, range);
      } else {
        st = read_set(DB_CLIDES_IDX, "", 0, &recs);
        keep_name_range(&recs, &UC2::personnal, range);
      }
      lay_clients(recs, out);
      break;
    }
    case REPORT_COMM_NAME: {
      std::vector<UC3> recs;
      st = read_set(DB_COMNAME_IDX, "", 0, &recs);
      keep_name_range(&recs, &UC3::comname, range);
      lay_comments_by_name(recs, out);
      break;
    }
    case REPORT_COMM_DATE: {
      std::vector<UC3> recs;
      st = read_set(DB_COMDATE_IDX, "", 0, &recs);
      keep_date_range(&recs, &UC3::comdate1, PRN_DateValue(range.start), PRN_DateValue(range.end));
      lay_comments_by_date(recs, out);
      break;
    }
    default:
      break;
  }
  if (st != DT_OK) out->clear();
  return st;
}

// True for any number not listed here, including REPORT_LABELS and values that are no report.
bool PRN_NeedsRange(int report) {
  return report != REPORT_UNFINISHED && report != REPORT_TODAY && report != REPORT_NONE;
}

bool PRN_DateRange(int report) { return report == REPORT_SCHE_DATE || report == REPORT_COMM_DATE; }

void PrintAddr() { run_typed(REPORT_ADDRESS); }
void PrintScheName() { run_typed(REPORT_SCHE_NAME); }
void PrintScheDate() { run_typed(REPORT_SCHE_DATE); }
void PrintUnfinish() { run_typed(REPORT_UNFINISHED); }
void PrintToday() { run_typed(REPORT_TODAY); }
void PrintClieName() { run_typed(REPORT_CLIE_NAME); }
void PrintClieDate() { run_typed(REPORT_CLIE_DESC); }
void PrintCommName() { run_typed(REPORT_COMM_NAME); }
void PrintCommDate() { run_typed(REPORT_COMM_DATE); }

// REPORT_LABELS has no case and prints nothing: labels come from running REPORT_ADDRESS while
// mail1 holds REPORT_LABELS.
void PRN_RunReport(int report) {
  switch (report) {
    case REPORT_ADDRESS:
      PrintAddr();
      break;
    case REPORT_SCHE_NAME:
      PrintScheName();
      break;
    case REPORT_SCHE_DATE:
      PrintScheDate();
      break;
    case REPORT_UNFINISHED:
      PrintUnfinish();
      break;
    case REPORT_TODAY:
      PrintToday();
      break;
    case REPORT_CLIE_NAME:
      PrintClieName();
      break;
    case REPORT_CLIE_DESC:
      PrintClieDate();
      break;
    case REPORT_COMM_NAME:
      PrintCommName();
      break;
    case REPORT_COMM_DATE:
      PrintCommDate();
      break;
    default:
      break;
  }
}
