/*
 * Puts the schedule tests on a known footing and gives them short ways to store, read and type
 * entries. Records go in through the shared buffers uc1[0] and uc2[0] and the record layer, so
 * storing one overwrites whatever the program held there. Entries come back as one text line each,
 * which lets a test compare the whole schedule at once. The typing helpers write to windows that
 * must already be open: OpenSchedule() comes before SearchFields(), and the form has to be opened
 * before FormFields().
 */
#include "tests/schedule/fixture.h"

#include <cstring>

#include "data/record_layer.h"
#include "data/records.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

void ScheduleTest::SetUp() {
  AddressBookTest::SetUp();
  Scheduler();
  // A fixed "today", as mm-dd-yy, so the date stamped on a done entry can be compared with a
  // constant.
  std::strcpy(globaldate, "12-22-26");
}

void ScheduleTest::TearDown() {
  AddressBookTest::TearDown();
  Schedule_Reset();
}

void ScheduleTest::Store(const Entry& e) {
  // Entry has no detail text, so without clearing, a value from the record before could be stored
  // with this one.
  clear_UC1();
  UC1& r = uc1[0];
  REC_COPY(r.date1, e.date.c_str());
  REC_COPY(r.ampm, e.ampm.c_str());
  REC_COPY(r.time1, e.time.c_str());
  REC_COPY(r.mode, e.mode.c_str());
  REC_COPY(r.name, e.name.c_str());
  REC_COPY(r.done, e.done.c_str());
  REC_COPY(r.desc, e.desc.c_str());
  REC_COPY(r.other, e.other.c_str());
  REC_COPY(r.when, e.when.c_str());
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0) << e.date << " " << e.name;
}

void ScheduleTest::StoreClient(const std::string& name) {
  std::memset(&uc2[0], 0, sizeof uc2[0]);
  REC_COPY(uc2[0].client, name.c_str());
  ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0) << name;
}

// Leaves out desc and other: a test that cares about those has to look at the record itself.
std::string ScheduleTest::Line(const UC1& r) {
  return std::string(r.date1) + "|" + r.ampm + "|" + r.time1 + "|" + r.mode + "|" + r.name + "|" +
         r.done + "|" + r.when;
}

Strings ScheduleTest::Entries() {
  Strings lines;
  for (const UC1& r : Schedule()) lines.push_back(Line(r));
  return lines;
}

void ScheduleTest::OpenSchedule() {
  ASSERT_EQ(WXT_MenuCommand("Scheduler"), 1);
  WXT_RunUntilIdle();
}

void ScheduleTest::SearchFields(const std::string& mm, const std::string& dd,
                                const std::string& yy, const std::string& hh,
                                const std::string& mi, const std::string& ap,
                                const std::string& name) {
  const std::pair<int, const std::string*> fields[] = {
      {SS_MONTH, &mm}, {SS_DAY, &dd}, {SS_YEAR, &yy}, {SS_HOUR, &hh},
      {SS_MINUTE, &mi}, {SS_AMPM, &ap}, {SS_NAME, &name}};
  // Empty texts are typed as well, so input left from an earlier call does not stay in an item.
  for (const auto& [item, text] : fields) Type(dpschesear, item, *text);
}

void ScheduleTest::FormFields(const std::string& mm, const std::string& dd, const std::string& yy,
                              const std::string& hh, const std::string& mi, const std::string& ap,
                              const std::string& name, const std::string& desc) {
  const std::pair<int, const std::string*> fields[] = {
      {SF_MONTH, &mm}, {SF_DAY, &dd}, {SF_YEAR, &yy}, {SF_HOUR, &hh}, {SF_MINUTE, &mi},
      {SF_AMPM, &ap}, {SF_NAME, &name}, {SF_DESC, &desc}};
  for (const auto& [item, text] : fields) Type(dpscheadd, item, *text);
}

int ScheduleTest::Value(WindowPtr w, int item) { return DLG_GetIItem(w, item, IA_VALUE); }

std::string ScheduleTest::Caption(WindowPtr w, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(w, item, IA_CAPTION, &length, &text);
  // An item without a caption gives an empty string; building one from a null pointer is
  // undefined.
  return text != nullptr ? std::string(text) : std::string();
}
