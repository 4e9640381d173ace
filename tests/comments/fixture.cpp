/*
 * Puts comments into the file and reads them back for the scenario tests, and drives the comments
 * windows. Records pass through the shared buffer uc3[0] and the record layer, and come back by
 * walking one of two indexes, so a test can compare the file with what it typed. The window
 * helpers work on the dialogs in dpcommsear and dpcommadd, which must be open by then. Setup runs
 * the base fixture before Comments() and Scheduler().
 */
#include "tests/comments/fixture.h"

#include "comments/comments.h"
#include "data/record_layer.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

void CommentsTest::SetUp() {
  AddressBookTest::SetUp();
  Comments();
  Scheduler();
}

void CommentsTest::TearDown() {
  AddressBookTest::TearDown();
  Comments_Reset();
  Schedule_Reset();
}

// The buffer is cleared first so that nothing of an earlier record stays in it. A failed ASSERT
// leaves only this helper; the calling test runs on.
void CommentsTest::AddComment(const Comm& c) {
  clear_UC3();
  UC3& r = uc3[0];
  REC_COPY(r.comname, c.name.c_str());
  REC_COPY(r.comdate1, c.date.c_str());
  REC_COPY(r.comampm, c.ampm.c_str());
  REC_COPY(r.comtime1, c.time.c_str());
  REC_COPY(r.comdesc, c.desc.c_str());
  REC_COPY(r.comdetail, c.detail.c_str());
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0) << c.name;
}

namespace {
std::vector<Comm> in_order(int key) {
  std::vector<Comm> all;
  // Any non-zero return ends the walk, an error as well as the end of the file. The walk
  // overwrites uc3[0] and moves the file's current record.
  for (int rc = DT_FSREC(key); rc == 0; rc = DT_NXREC(key)) {
    const UC3& r = uc3[0];
    all.push_back({r.comname, r.comdate1, r.comampm, r.comtime1, r.comdesc, r.comdetail});
  }
  return all;
}
}  // namespace

std::vector<Comm> CommentsTest::InNameOrder() { return in_order(DB_COMNAME_IDX); }
std::vector<Comm> CommentsTest::InDateOrder() { return in_order(DB_COMDATE_IDX); }

void CommentsTest::OpenComments() {
  ASSERT_EQ(WXT_MenuCommand("Comments"), 1);
  WXT_RunUntilIdle();
}

void CommentsTest::TypeKey(const std::string& month, const std::string& day,
                           const std::string& year, const std::string& hour,
                           const std::string& minute, const std::string& ampm,
                           const std::string& name) {
  Type(dpcommsear, CS_MONTH, month);
  Type(dpcommsear, CS_DAY, day);
  Type(dpcommsear, CS_YEAR, year);
  Type(dpcommsear, CS_HOUR, hour);
  Type(dpcommsear, CS_MINUTE, minute);
  Type(dpcommsear, CS_AMPM, ampm);
  Type(dpcommsear, CS_NAME, name);
}

std::string CommentsTest::ShownKey() {
  WindowPtr w = dpcommsear;
  return Text(w, CS_MONTH) + "-" + Text(w, CS_DAY) + "-" + Text(w, CS_YEAR) + " " +
         Text(w, CS_AMPM) + " " + Text(w, CS_HOUR) + Text(w, CS_MINUTE) + " " + Text(w, CS_NAME);
}

namespace {
// The parts of `text` between `separator`s; the last ones "" when missing.
std::vector<std::string> split(const std::string& text, char separator, std::size_t parts) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < parts; ++i) {
    std::size_t to = text.find(separator, from);
    // With "01-01" and three parts, `from` is 6 on the third pass, beyond the size of 5, so the
    // part is "" where substr would throw.
    out.push_back(from > text.size() ? "" : text.substr(from, to == std::string::npos ? to : to - from));
    from = to == std::string::npos ? text.size() + 1 : to + 1;
  }
  return out;
}
}  // namespace

void CommentsTest::FillForm(const Comm& c) {
  WindowPtr w = dpcommadd;
  const auto date = split(c.date, '-', 3);
  // "9:30" gives "9" and "30", the way to type a one-character hour; "100a" gives "10" and "0a",
  // and "12" an empty minute.
  const auto time = c.time.find(':') != std::string::npos
                        ? split(c.time, ':', 2)
                        : std::vector<std::string>{c.time.substr(0, std::min<std::size_t>(2, c.time.size())),
                                                   c.time.size() > 2 ? c.time.substr(2) : ""};
  Type(w, CF_MONTH, date[0]);
  Type(w, CF_DAY, date[1]);
  Type(w, CF_YEAR, date[2]);
  Type(w, CF_HOUR, time[0]);
  Type(w, CF_MINUTE, time[1]);
  Type(w, CF_AMPM, c.ampm);
  Type(w, CF_NAME, c.name);
  Type(w, CF_DESC, c.desc);
  Type(w, CF_DETAIL, c.detail);
}

std::string CommentsTest::Caption(WindowPtr window, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(window, item, IA_CAPTION, &length, &text);
  return text ? text : "";
}
