/*
 * Gives print tests a printer that is a plain file, a known set of records, and ways to read back
 * what was printed. SetUp runs the address-book setup first, then points ORVALIS_PRINTER at a file
 * in the working directory, and only then calls PrintOneOn. The Add functions fill entry 0 of the
 * shared record buffers and store it with DT_ADREC, so each call overwrites the buffer left by the
 * one before. SetRange and Header let a test skip the dialog and still use its range format and
 * the expected page header.
 */
#include "tests/print/fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "print/print.h"
#include "resources/store.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {
// The size comes from the record type, so the whole record is cleared; it suits only plain data
// without constructors.
template <class Rec>
void zero(Rec* r) {
  std::memset(r, 0, sizeof *r);
}
}  // namespace

void PrintTest::SetUp() {
  AddressBookTest::SetUp();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  dir_ = cwd;
  // The final 1 replaces a value already in the environment, so a developer's own printer setting
  // cannot receive test output.
  setenv("ORVALIS_PRINTER", ("file:" + PrinterPath()).c_str(), 1);
  PrintOneOn();
}

// Undone in the reverse order of SetUp: the printing state goes first, while the base fixture
// still stands.
void PrintTest::TearDown() {
  Print_Reset();
  AddressBookTest::TearDown();
}

void PrintTest::AddAddress(const char* last, const char* first, const char* city) {
  UC0& r = uc0[0];
  // Clearing first keeps text of the previous record out of fields that are not set below.
  zero(&r);
  REC_COPY(r.last, last);
  REC_COPY(r.first, first);
  REC_COPY(r.street1, "1 Main St");
  REC_COPY(r.street2, "Apt 2");
  REC_COPY(r.city, city);
  REC_COPY(r.state, "NY");
  REC_COPY(r.zip, "10001");
  REC_COPY(r.country, "USA");
  REC_COPY(r.telephone, "555-0100");
  // The placeholder is stored as ordinary text and appears unchanged in the printed address.
  REC_COPY(r.birthdate, "mm-dd-yy");
  REC_COPY(r.comment, "Likes tea");
  ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0) << last;
}

// The date goes into both date1 and when. A done value of "1" comes out as NOT DONE in the
// schedule by name.
void PrintTest::AddSchedule(const char* date, const char* ampm, const char* time, const char* mode,
                            const char* name, const char* done, const char* desc) {
  UC1& r = uc1[0];
  zero(&r);
  REC_COPY(r.date1, date);
  REC_COPY(r.ampm, ampm);
  REC_COPY(r.time1, time);
  REC_COPY(r.mode, mode);
  REC_COPY(r.name, name);
  REC_COPY(r.detail, "detail");
  REC_COPY(r.other, "1");
  REC_COPY(r.done, done);
  REC_COPY(r.when, date);
  REC_COPY(r.desc, desc);
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0) << name << " " << date;
}

// Changing these records changes the stored report copies. Smith and Smithson test that an end
// name does not admit longer names.
void PrintTest::AddFixedRecords() {
  AddAddress("Adams", "Ann", "Albany");
  AddAddress("Jackson", "Jim", "Boston");
  AddAddress("Jones", "Joe", "Chicago");
  AddAddress("Smith", "Sam", "Denver");
  AddAddress("Smithson", "Sue", "El Paso");
  AddAddress("Zorro", "Zed", "Fresno");

  // Brown has three entries on one date, which exercises the repeated date column, and 12-31-92
  // sorts last as text but first as a date.
  AddSchedule("01-01-93", "am", "0900", "Call", "Brown", "1", "New year call");
  AddSchedule("01-01-93", "am", "0900", "Meeting", "Green", "2", "Board");
  AddSchedule("01-01-93", "am", "1000", "Call", "Brown", "2", "Follow up");
  AddSchedule("01-01-93", "pm", "0200", "To Do", "Brown", "1", "Report");
  AddSchedule("02-15-94", "pm", "0300", "Call", "Green", "1", "Budget");
  AddSchedule("03-31-93", "am", "1100", "Others", "White", "2", "Dentist");
  AddSchedule("12-31-92", "pm", "1100", "Social", "White", "1", "Party");
  AddSchedule("06-01-26", "am", "0930", "Appointment", "Brown", "1", "Today");

  UC2& cl = uc2[0];
  zero(&cl);
  REC_COPY(cl.client, "Acme Ltd");
  REC_COPY(cl.street1, "9 Dock Rd");
  REC_COPY(cl.city, "Boston");
  REC_COPY(cl.state, "MA");
  REC_COPY(cl.zip, "02101");
  REC_COPY(cl.telephone, "555-0199");
  REC_COPY(cl.fax, "555-0198");
  REC_COPY(cl.person1, "Rita Roe");
  REC_COPY(cl.position1, "Buyer");
  REC_COPY(cl.birthdate1, "04-12-60");
  REC_COPY(cl.person2, "Al Bee");
  REC_COPY(cl.position2, "Clerk");
  REC_COPY(cl.birthdate2, "mm-dd-yy");
  REC_COPY(cl.personnal, "Widgets wholesale");
  ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0);
  // The same buffer serves both clients; without this, the second would inherit the first one's
  // street, fax and contact persons.
  zero(&cl);
  REC_COPY(cl.client, "Bolt Inc");
  REC_COPY(cl.city, "Austin");
  REC_COPY(cl.state, "TX");
  REC_COPY(cl.birthdate1, "mm-dd-yy");
  REC_COPY(cl.birthdate2, "mm-dd-yy");
  REC_COPY(cl.personnal, "Bolts and nuts");
  ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0);

  struct Comment {
    const char *name, *date, *ampm, *time, *mode, *desc, *detail;
  };
  for (const Comment& m :
       {Comment{"Acme Ltd", "03-02-93", "am", "1015", "Call", "Price", "Asked for a quote"},
        Comment{"Acme Ltd", "03-02-93", "pm", "0400", "Meeting", "Visit", ""},
        Comment{"Bolt Inc", "11-20-92", "am", "0800", "Call", "Order", "Two crates"}}) {
    UC3& r = uc3[0];
    zero(&r);
    REC_COPY(r.comname, m.name);
    REC_COPY(r.comdate1, m.date);
    REC_COPY(r.comampm, m.ampm);
    REC_COPY(r.comtime1, m.time);
    REC_COPY(r.commode, m.mode);
    REC_COPY(r.comdesc, m.desc);
    REC_COPY(r.comdetail, m.detail);
    ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0) << m.name;
  }
}

// The path is worked out anew on each call, so it matches the one given to the printer only while
// the working directory stays the same.
std::string PrintTest::PrinterPath() {
  char cwd[4096];
  return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/printer.out";
}

std::string PrintTest::Printed() { return Slurp(PrinterPath()); }

std::string PrintTest::Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // For a file that did not open, this insertion adds nothing and the result is an empty string.
  s << in.rdbuf();
  return s.str();
}

// Texts must be no longer than PRINT_RANGE_MAX. "Smith" becomes five letters and 65 blanks, with
// the terminator at index 70.
void SetRange(const char* start, const char* end) {
  std::memset(PrintStart, ' ', PRINT_RANGE_MAX);
  std::memcpy(PrintStart, start, std::strlen(start));
  PrintStart[PRINT_RANGE_MAX] = '\0';
  std::memset(PrintEnd, ' ', PRINT_RANGE_MAX);
  std::memcpy(PrintEnd, end, std::strlen(end));
  PrintEnd[PRINT_RANGE_MAX] = '\0';
}

// A report without a title gets three line ends in a row; with one, the title line stands between
// the second and the last.
std::string Header(int report) {
  std::string title = PRN_Title(report);
  return "\n\n" + (title.empty() ? "" : title + "\n") + "\n";
}
