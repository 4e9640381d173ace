/*
 * Gives each test a temporary directory, fills a store in it with known records, runs the command
 * line in the same process and compares text with stored files. The usual order is SetUp, Open,
 * AddFixedRecords, Close and then Tool, which leaves its output in out_ and err_. Records are
 * built in the first slot of the record layer's shared buffers uc0 to uc3 and added from there, so
 * each one must be added before the next of its kind is filled in.
 */
#include "tests/interop/fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "clients/contacts.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/record_helpers.h"
#include "tools/data_tool.h"

namespace interop_test {

// Reads in binary so that CRLF survives. A file that cannot be opened gives an empty string, so a
// missing stored copy shows up as a difference from any text that is not empty.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The temporary stream is closed at the end of the statement, so the text can be read back as soon
// as this returns.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void ExpectGolden(const std::string& name, const std::string& text) {
  const std::string path = std::string(ORVALIS_SOURCE_DIR "/tests/interop/golden/") + name;
  // Any value of the variable counts, even an empty one. The comparison then runs against the file
  // just written.
  if (std::getenv("ORVALIS_UPDATE_GOLDEN") != nullptr) WriteText(path, text);
  EXPECT_EQ(text, Slurp(path)) << name;
}

void InteropTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalis-interop-XXXXXX";
  // mkdtemp replaces the six X in place, so dir_ holds the real name from here on.
  ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  DataStore_SetSyncing(false);
}

// The store is reset before its directory is removed.
void InteropTest::TearDown() {
  DataStore_ResetForTests();
  std::system(("rm -rf '" + dir_ + "'").c_str());
}

// The store is opened in the current directory, so this changes into dir_ for the calls and back
// again afterwards.
void InteropTest::Open() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  int st = DT_SETTY(1);
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  // Goes back before st is checked; otherwise a failed open would leave the following tests in the
  // wrong directory.
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_EQ(st, 0);
}

void InteropTest::Close() {
  ASSERT_EQ(CLISAM(), 0);
  DataStore_ResetForTests();
}

namespace {

// Pads with blanks and keeps the last byte for the NUL: "1015" fills a field of five bytes, ""
// leaves four blanks and a NUL, and a longer text is cut to width - 1.
void Put(char* field, size_t width, const char* text) {
  std::memset(field, ' ', width - 1);
  field[width - 1] = '\0';
  std::memcpy(field, text, std::min(std::strlen(text), width - 1));
}
// The field must be an array member, as sizeof of a pointer would give the wrong width.
#define PUT(rec, f, text) Put((rec).f, sizeof((rec).f), (text))

void Address(const char* last, const char* first, const char* street1, const char* street2,
             const char* city, const char* state, const char* zip, const char* country,
             const char* tel, const char* birthdate, const char* comment) {
  UC0& r = uc0[0];
  PUT(r, last, last); PUT(r, first, first); PUT(r, street1, street1); PUT(r, street2, street2);
  PUT(r, city, city); PUT(r, state, state); PUT(r, zip, zip); PUT(r, country, country);
  PUT(r, telephone, tel); PUT(r, birthdate, birthdate); PUT(r, comment, comment);
  // A failed add returns here, before the birthday entry is made, so no entry is left without its
  // owner.
  ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  // The form's unfilled "mm-dd-yy" is no legal date; the entry is then made with a null birthdate.
  bool legal = REC_DateLegal(birthdate);
  REC_FillBirthdayEntry(last, legal ? birthdate : nullptr);
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
}

void Entry(const char* date, const char* ampm, const char* time, const char* mode, const char* name,
           const char* detail, const char* other, const char* done, const char* when,
           const char* desc) {
  UC1& r = uc1[0];
  PUT(r, date1, date); PUT(r, ampm, ampm); PUT(r, time1, time); PUT(r, mode, mode);
  PUT(r, name, name); PUT(r, detail, detail); PUT(r, other, other); PUT(r, done, done);
  PUT(r, when, when); PUT(r, desc, desc);
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
}

}  // namespace

// The store must be open. The stored copies and the tests' expected times, names and counts rest
// on these records, so a change here has to be carried over to them. "\xDF" is split from "e 5"
// because a hex escape would take the e as a further digit.
void InteropTest::AddFixedRecords() {
  // "M\xFCller" is Müller, "J\xFCrgen" Jürgen, "Hauptstra\xDF" Hauptstraße, "K\xF6ln" Köln.
  Address("M\xFCller", "J\xFCrgen", "Hauptstra\xDF" "e 5", "", "K\xF6ln", "", "50667", "Germany",
          "+49 221 123456", "03-15-62",
          "Met at the fair; likes \"jazz\", blues and a long talk about the weather in the "
          "Rhineland, \\ which never ends");
  Address("Smith", "Anna", "12 Oak St", "Apt 4", "Springfield", "IL", "62701", "USA", "555-0100",
          "mm-dd-yy", "");
  Entry("12-22-26", "pm", "0230", "Meeting", "Acme Corp", "Quarterly review, room 3", "0", "1",
        "12-22-26", "Review");
  Entry("01-05-27", "am", "0900", "to-do", "Smith", "Send the contract", "1", "2", "01-04-27",
        "Contract");
  // Half past midnight in both forms the form takes, and a day without a
  // time (am 0000, as the birthday entries have it).
  Entry("01-08-27", "am", "1230", "Call", "Night line", "", "1", "1", "", "");
  Entry("01-09-27", "am", "0030", "Call", "Night line", "", "1", "1", "", "");
  Entry("01-10-27", "am", "0000", "Other", "Trade fair", "All day", "1", "1", "", "Fair");
  Entry("01-11-27", "pm", "1200", "Meeting", "Lunch", "", "1", "1", "", "");

  // The second contact bears the client's own name and no birthday, which is how a contact left
  // empty is stored.
  UC2& c = uc2[0];
  PUT(c, client, "Acme Corp"); PUT(c, street1, "1 Industrial Way"); PUT(c, street2, "");
  PUT(c, city, "Metropolis"); PUT(c, state, "NY"); PUT(c, zip, "10001");
  PUT(c, telephone, "212-555-0199"); PUT(c, fax, "212-555-0198"); PUT(c, person1, "Jane Doe");
  PUT(c, position1, "Buyer"); PUT(c, birthdate1, "07-04-80"); PUT(c, person2, "Acme Corp");
  PUT(c, position2, ""); PUT(c, birthdate2, "mm-dd-yy"); PUT(c, home1, "212-555-0111");
  PUT(c, personnal, "Wholesale hardware");
  ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0);
  // Each contact's entry is added before the next one is filled in.
  CLIE_FillContactEntry(1, "Acme Corp", "Jane Doe", "07-04-80");
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  CLIE_FillContactEntry(2, "Acme Corp", "Acme Corp", nullptr);
  ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);

  UC3& m = uc3[0];
  PUT(m, comname, "Acme Corp"); PUT(m, comdate1, "12-20-26"); PUT(m, comampm, "am");
  PUT(m, comtime1, "1015"); PUT(m, commode, "Call"); PUT(m, comdesc, "Order");
  PUT(m, comdetail, "Asked for a quote on 500 units");
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  // A comment without a time.
  PUT(m, comdate1, "12-21-26"); PUT(m, comampm, "pm"); PUT(m, comtime1, "");
  // comname and commode are not set again, so this comment keeps "Acme Corp" and "Call" from the
  // one before.
  PUT(m, comdesc, "Note"); PUT(m, comdetail, "No time given");
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
}

// out_ and err_ are replaced by each call, so a test has to look at them before it runs the tool
// again.
int InteropTest::Tool(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"orvalis-data"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  int st = datatool::Main(static_cast<int>(argv.size()), argv.data(), out, err);
  out_ = out.str();
  err_ = err.str();
  return st;
}

}  // namespace interop_test
