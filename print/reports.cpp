// The report writers: each reads its records in key order, from the start
// of the range typed in the dialog to its end, and lays them out as text
// into the spool file as they are read (a piece at a time, so the memory a
// report takes does not grow with the data), then prints that file.
//
// Name ranges run from the first entry at or after the start text up to
// and including the end text (blank-padded comparison in key byte order,
// so "Smith" ends before "Smithson"). Date ranges compare dates as dates;
// two-digit years take the POSIX rule: 69 to 99 are 1969 to 1999, 00 to 68
// are 2000 to 2068. Entries of a date range print in date order, and in key
// order within a day.
#include "print/reports.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "print/print.h"
#include "toolkit/clock.h"
#include "toolkit/toolkit.h"

namespace {

// Where a report's text goes: into a string, or into the spool file piece
// by piece as the records are read, so that a report of any size holds one
// piece and one record at a time. The spool file is made at the first
// piece: a report with no entries leaves it alone.
class ReportText {
 public:
  explicit ReportText(std::string* whole) : whole_(whole) {}
  ReportText() = default;  // into the spool file
  ReportText(const ReportText&) = delete;
  ReportText& operator=(const ReportText&) = delete;
  ~ReportText() {
    if (fd_ >= 0) PRN_SpoolClose(fd_);
  }

  void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  ReportText& operator+=(std::string_view text) {
    any_ = any_ || !text.empty();
    if (whole_) {
      whole_->append(text);
      return *this;
    }
    piece_.append(text);
    if (piece_.size() >= kPiece) flush();
    return *this;
  }
  bool empty() const { return !any_; }
  // The spool file: the last piece written and the file closed; false when
  // any of it could not be written.
  bool finish() {
    if (whole_) return true;
    flush();
    if (fd_ >= 0 && PRN_SpoolClose(fd_) != 1) failed_ = true;
    fd_ = -1;
    return !failed_;
  }
  // The spool file emptied: half a report is never left to print.
  void discard() {
    piece_.clear();
    if (fd_ < 0) return;
    if (::ftruncate(fd_, 0) != 0) failed_ = true;
    PRN_SpoolClose(fd_);
    fd_ = -1;
  }

 private:
  static constexpr size_t kPiece = 64 * 1024;

  void flush() {
    if (piece_.empty() || failed_) return;
    if (fd_ < 0) fd_ = PRN_SpoolOpen();
    if (fd_ < 0 || PRN_SpoolWrite(fd_, piece_.data(), static_cast<long>(piece_.size())) != 1)
      failed_ = true;
    piece_.clear();
  }

  std::string* whole_ = nullptr;
  std::string piece_;
  int fd_ = -1;
  bool any_ = false;
  bool failed_ = false;
};

void ReportText::add(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n > 0) *this += std::string_view(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// The first `width` characters of a field or range text, blank-padded.
template <size_t N>
void pad(const char* text, char (&out)[N]) {
  size_t len = strnlen(text, N);
  std::memcpy(out, text, len);
  std::memset(out + len, ' ', N - len);
}

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int end_of_walk(int st) { return st == DT_NOT_FOUND ? DT_OK : st; }

// Every record of `key` whose key begins with the first `len` bytes of
// `prefix`, in key order, handed to `lay`.
template <class Rec, class Lay>
int walk_set(int key, const char* prefix, int len, Lay& lay) {
  Rec r;
  RO_Cursor cur;
  int st = RO_First(key, prefix, len, &r, sizeof r, &cur);
  for (; st == DT_OK; st = RO_Next(&cur, &r, sizeof r)) lay(r);
  return end_of_walk(st);
}

// The records whose `field` (the first segment of `key`, blank-padded in
// it) lies between the range's ends: from the first at or after the start
// up to the last at or before the end, in key order.
template <class Rec, size_t N, class Lay>
int walk_name_range(int key, char (Rec::*field)[N], const ReportRange& range, Lay& lay) {
  char from[N], to[N], f[N];
  pad(range.start, from);
  pad(range.end, to);
  if (std::memcmp(to, from, N) < 0) return DT_OK;
  Rec r;
  RO_Cursor cur;
  int st = RO_From(key, from, static_cast<int>(N - 1), &r, sizeof r, &cur);
  for (; st == DT_OK; st = RO_Next(&cur, &r, sizeof r)) {
    pad(r.*field, f);
    if (std::memcmp(to, f, N) < 0) return DT_OK;
    if (std::memcmp(f, from, N) >= 0) lay(r);
  }
  return end_of_walk(st);
}

// The records whose `field` (the date that begins `key`, "mm-dd-yy" or
// "mm/dd/yy") is a legal date from `from` to `to` (yyyymmdd), in date
// order and in key order within a day: the day's set of the key, day by
// day, each of its two spellings in key order. Day 00 of a month passes the
// date rule and comes before the 1st.
template <class Rec, size_t N, class Lay>
int walk_date_range(int key, char (Rec::*field)[N], int from, int to, Lay& lay) {
  constexpr int kFirstYear = 1969, kLastYear = 2068;  // what two digits can name
  if (to < 0 || to < from) return DT_OK;
  // The months that have a date spelled with '/' at all.
  bool slashed[13] = {};
  for (int month = 1; month <= 12; ++month) {
    char probe[4];
    std::snprintf(probe, sizeof probe, "%02d/", month);
    slashed[month] = RO_Exists(key, probe, 3) == 1;
  }
  auto keep = [&](const Rec& r) {
    if (PRN_DateValue(r.*field) >= 0) lay(r);
  };
  for (int year = std::max(from / 10000, kFirstYear); year <= std::min(to / 10000, kLastYear);
       ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 0; day <= 31; ++day) {
        const int value = year * 10000 + month * 100 + day;
        if (value < from) continue;
        if (value > to) return DT_OK;
        for (char sep : {'-', '/'}) {
          if (sep == '/' && !slashed[month]) continue;
          char date[16];
          std::snprintf(date, sizeof date, "%02d%c%02d%c%02d", month, sep, day, sep, year % 100);
          if (PRN_DateValue(date) != value) continue;
          if (int st = walk_set<Rec>(key, date, 8, keep)) return st;
        }
      }
    }
  }
  return DT_OK;
}

// ---- Layouts: one record at a time, with what the line above needs -----------

struct AddressLayout {
  ReportText& out;
  bool labels;
  bool first = true;
  void operator()(const UC0& r) {
    if (labels) {
      out.add("%s, %s\n%s  %s\n%s, %s %s\n%s\n", r.last, r.first, r.street1, r.street2, r.city,
              r.state, r.zip, r.country);
      out += "\n\n";
      return;
    }
    if (!first) out += "\n";
    first = false;
    out.add("%s, %s\n%s  %s\n%s, %s %s\n%s\nPhone %s - Birthdate %s\n", r.last, r.first,
            r.street1, r.street2, r.city, r.state, r.zip, r.country, r.telephone, r.birthdate);
    out.add("Comments: %s", r.comment);
    out += "\n";
  }
};

// The record laid out last, for the grouping of the next line.
template <class Rec>
struct Previous {
  Rec rec;
  bool have = false;
  const Rec* get() const { return have ? &rec : nullptr; }
  void set(const Rec& r) {
    rec = r;
    have = true;
  }
};

// Grouped by name: the name once per group, then one line per entry with
// the date left blank under the same date.
void lay_by_name(ReportText& out, const char* name, const char* date, const char* prev_name,
                 const char* prev_date) {
  if (!prev_name || !same(name, prev_name)) {
    out += "\n-----\n";
    out.add("Name : %s\n%c%s ", name, 9, date);
  } else {
    out.add("\n%c", 9);
    if (same(date, prev_date))
      out.add("%c ", 9);
    else
      out.add("%s ", date);
  }
}

// Grouped by date: the date once per group; am/pm and time left blank
// where they equal the line above.
void lay_by_date(ReportText& out, const char* date, const char* ampm, const char* time,
                 const char* prev_date, const char* prev_ampm, const char* prev_time) {
  if (!prev_date || !same(date, prev_date)) {
    out += "\n-----\n";
    out.add("%s %s %s ", date, ampm, time);
  } else {
    out += "\n         ";
    if (same(ampm, prev_ampm)) {
      out += "   ";
      if (same(time, prev_time))
        out += "     ";
      else
        out.add("%s ", time);
    } else {
      out.add("%s %s ", ampm, time);
    }
  }
}

struct ScheduleByNameLayout {
  ReportText& out;
  Previous<UC1> prev;
  void operator()(const UC1& r) {
    const UC1* p = prev.get();
    lay_by_name(out, r.name, r.date1, p ? p->name : nullptr, p ? p->date1 : nullptr);
    out.add(" %s %s %s", r.time1, r.ampm, r.mode);
    if (same(r.done, "2"))
      out += "DONE ";
    else if (same(r.done, "1"))
      out += "NOT DONE ";
    out.add(" %s", r.desc);
    prev.set(r);
  }
};

struct ScheduleByDateLayout {
  ReportText& out;
  int report;
  Previous<UC1> prev;
  void operator()(const UC1& r) {
    const UC1* p = prev.get();
    lay_by_date(out, r.date1, r.ampm, r.time1, p ? p->date1 : nullptr, p ? p->ampm : nullptr,
                p ? p->time1 : nullptr);
    out.add("%s\n                 %s ", r.name, r.mode);
    out += report != REPORT_UNFINISHED && same(r.done, "2") ? "DONE " : "NOT DONE ";
    out.add("%s", r.desc);
    prev.set(r);
  }
};

struct ClientLayout {
  ReportText& out;
  bool first = true;
  void operator()(const UC2& r) {
    if (!first) out += "\n";
    first = false;
    out.add("%s\n%s  %s\n%s, %s %s\nPhone %s - Fax %s\n", r.client, r.street1, r.street2, r.city,
            r.state, r.zip, r.telephone, r.fax);
    out.add("Contact: %s, %s - Birthdate %s - Home %s\n", r.person1, r.position1, r.birthdate1,
            r.home1);
    out.add("Contact: %s, %s - Birthdate %s\n", r.person2, r.position2, r.birthdate2);
    out.add("Description: %s", r.personnal);
    out += "\n";
  }
};

void lay_comment_detail(ReportText& out, const UC3& r) {
  if (*r.comdetail) out.add("\n                 %s", r.comdetail);
}

struct CommentsByNameLayout {
  ReportText& out;
  Previous<UC3> prev;
  void operator()(const UC3& r) {
    const UC3* p = prev.get();
    lay_by_name(out, r.comname, r.comdate1, p ? p->comname : nullptr, p ? p->comdate1 : nullptr);
    out.add(" %s %s %s", r.comtime1, r.comampm, r.commode);
    out.add(" %s", r.comdesc);
    lay_comment_detail(out, r);
    prev.set(r);
  }
};

struct CommentsByDateLayout {
  ReportText& out;
  Previous<UC3> prev;
  void operator()(const UC3& r) {
    const UC3* p = prev.get();
    lay_by_date(out, r.comdate1, r.comampm, r.comtime1, p ? p->comdate1 : nullptr,
                p ? p->comampm : nullptr, p ? p->comtime1 : nullptr);
    out.add("%s\n                 %s ", r.comname, r.commode);
    out.add("%s", r.comdesc);
    lay_comment_detail(out, r);
    prev.set(r);
  }
};

// The text of `report` into `out`, as its records are read.
int write_report(int report, const ReportRange& range, bool labels, const char* today,
                 ReportText& out) {
  switch (report) {
    case REPORT_ADDRESS: {
      AddressLayout lay{out, labels};
      return walk_name_range(DB_LAST_IDX, &UC0::last, range, lay);
    }
    case REPORT_SCHE_NAME: {
      ScheduleByNameLayout lay{out, {}};
      return walk_name_range(DB_NAME1_IDX, &UC1::name, range, lay);
    }
    case REPORT_SCHE_DATE: {
      ScheduleByDateLayout lay{out, report, {}};
      return walk_date_range(DB_DATE1_IDX, &UC1::date1, PRN_DateValue(range.start),
                             PRN_DateValue(range.end), lay);
    }
    case REPORT_UNFINISHED: {
      ScheduleByDateLayout lay{out, report, {}};
      return walk_set<UC1>(DB_DANA1_IDX, "1", 1, lay);
    }
    case REPORT_TODAY: {
      // The whole date: the same month and day of another year is not today.
      if (strnlen(today, 9) != 8) return DT_OK;
      ScheduleByDateLayout lay{out, report, {}};
      return walk_set<UC1>(DB_DATE1_IDX, today, 8, lay);
    }
    case REPORT_CLIE_NAME: {
      ClientLayout lay{out};
      return walk_name_range(DB_CLIENT_IDX, &UC2::client, range, lay);
    }
    case REPORT_CLIE_DESC: {
      ClientLayout lay{out};
      return walk_name_range(DB_CLIDES_IDX, &UC2::personnal, range, lay);
    }
    case REPORT_COMM_NAME: {
      CommentsByNameLayout lay{out, {}};
      return walk_name_range(DB_COMNAME_IDX, &UC3::comname, range, lay);
    }
    case REPORT_COMM_DATE: {
      CommentsByDateLayout lay{out, {}};
      return walk_date_range(DB_COMDATE_IDX, &UC3::comdate1, PRN_DateValue(range.start),
                             PRN_DateValue(range.end), lay);
    }
    default:
      return DT_OK;
  }
}

ReportRange typed_range() {
  ReportRange r;
  r.start = PrintStart;
  r.end = PrintEnd;
  return r;
}

// A writer: the report into the spool file, then no entries, a read or
// write that failed, or print it.
void run_typed(int report) {
  char today[9];
  PRN_Today(today);
  int outcome = PRN_SPOOL_EMPTY;
  int st = PRN_SpoolReport(report, typed_range(), mail1 == REPORT_LABELS, today, &outcome);
  if (st != DT_OK) {
    ALRT_Alert(PRN_READ_ERROR, st);
  } else if (outcome == PRN_SPOOL_EMPTY) {
    ALRT_Alert("%s", PRN_NO_DATA);
  } else if (outcome == PRN_SPOOL_UNWRITTEN) {
    ALRT_Alert("%s", PRN_CANT_WRITE);
  } else {
    StartPrint();
  }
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

void PRN_Today(char out[9]) {
  if (strnlen(globaldate, sizeof globaldate) == 8) {
    std::memcpy(out, globaldate, 8);
    out[8] = '\0';
    return;
  }
  WX_DateTime now = WX_Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%02u", unsigned(now.month) % 100,
                unsigned(now.day) % 100, unsigned(now.year) % 100);
  std::memcpy(out, buf, 9);
}

int PRN_BuildReport(int report, const ReportRange& range, bool labels, const char* today,
                    std::string* out) {
  out->clear();
  ReportText text(out);
  int st = write_report(report, range, labels, today, text);
  if (st != DT_OK) out->clear();
  return st;
}

int PRN_SpoolReport(int report, const ReportRange& range, bool labels, const char* today,
                    int* outcome) {
  ReportText text;
  int st = write_report(report, range, labels, today, text);
  if (st != DT_OK || text.empty()) {
    text.discard();
    *outcome = PRN_SPOOL_EMPTY;
    return st;
  }
  *outcome = text.finish() ? PRN_SPOOL_WRITTEN : PRN_SPOOL_UNWRITTEN;
  return DT_OK;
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
