// orvalis-data export: the fixed records in each format against stored
// copies, the content-line rules every vCard and iCalendar line keeps, the
// output file, and the command line's refusals.
#include <sys/stat.h>

#include <cstring>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/record_layer.h"
#include "data/records.h"
#include "tests/interop/fixture.h"
#include "tools/data_tool.h"

namespace interop_test {
namespace {

// Each test begins with the fixed records on disk and the store closed. The tool runs in this same
// process and is given the directory by name, so the store the fixture filled must be closed
// before a test calls it.
class ExportTest : public InteropTest {
 protected:
  void SetUp() override {
    InteropTest::SetUp();
    Open();
    AddFixedRecords();
    Close();
  }
};

// The VTIMEZONE block comes from the zone database and changes with it:
// it is checked apart from the stored copy.
std::string WithoutTimeZone(const std::string& ics, std::string* zone) {
  // Both markers carry their CRLF, so they match whole line ends. If either is missing the text
  // comes back unchanged and `zone` is left as it was, which lets the vCard and CSV cases go
  // through the same call.
  size_t b = ics.find("BEGIN:VTIMEZONE\r\n");
  size_t e = ics.find("END:VTIMEZONE\r\n");
  if (b == std::string::npos || e == std::string::npos) return ics;
  // "END:VTIMEZONE\r\n" is 15 bytes long (13 letters and signs, then CR and LF), so `e` now points
  // just past the block and the cut leaves no empty line.
  e += 15;
  *zone = ics.substr(b, e - b);
  return ics.substr(0, b) + ics.substr(e);
}

// Calls Main directly instead of through Tool, so that each case has streams of its own and must
// leave the error stream empty as well as return 0.
TEST_F(ExportTest, MatchesStoredCopies) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* golden;
  } cases[] = {
      {{"export", "DIR", "vcard"}, "all.vcf"},
      {{"export", "DIR", "vcard", "address", "--vcard3"}, "address3.vcf"},
      {{"export", "DIR", "ical", "--tz", "Europe/Berlin"}, "all.ics"},
      {{"export", "DIR", "ical", "schedule", "--tz", ""}, "schedule_floating.ics"},
      {{"export", "DIR", "csv", "address"}, "address.csv"},
      {{"export", "DIR", "csv", "schedule"}, "schedule.csv"},
      {{"export", "DIR", "csv", "clients"}, "clients.csv"},
      {{"export", "DIR", "csv", "comments"}, "comments.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<const char*> args(c.args);
    // The directory's name is known only at run time, so the table holds the word DIR and a copy
    // of the arguments gets the real path. The pointer borrows from `dir_`, which outlives the
    // call.
    for (const char*& a : args)
      if (std::string(a) == "DIR") a = dir_.c_str();
    std::vector<const char*> argv{"orvalis-data"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    ASSERT_EQ(datatool::Main(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    std::string text = out.str(), zone;
    text = WithoutTimeZone(text, &zone);
    // The zone's rules may differ from one machine to the next, so the block cut out of all.ics is
    // checked only for its name and for a STANDARD part.
    if (std::string(c.golden) == "all.ics") {
      EXPECT_NE(zone.find("TZID:Europe/Berlin\r\n"), std::string::npos) << zone;
      EXPECT_NE(zone.find("BEGIN:STANDARD"), std::string::npos) << zone;
    }
    ExpectGolden(c.golden, text);
  }
}

// RFC 5545 and 6350: CRLF line ends, no line longer than 75 octets, a fold
// never inside a UTF-8 sequence, and unfolding gives back the long value.
TEST_F(ExportTest, LinesAreFoldedAtSeventyFiveOctetsWithCrlf) {
  for (const char* format : {"vcard", "ical"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(Tool({"export", dir_.c_str(), format}), 0) << err_;
    size_t at = 0;
    while (at < out_.size()) {
      size_t end = out_.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "last line without CRLF";
      // `end - at` leaves out the CRLF, so a line of exactly 75 bytes passes and one of 76 fails.
      EXPECT_LE(end - at, 75u) << out_.substr(at, end - at);
      // The search above splits at CR LF pairs only. A lone LF would stay hidden inside a line
      // without this check.
      EXPECT_EQ(out_.substr(at, end - at).find('\n'), std::string::npos);
      // A line that begins with a space continues the one before it. The byte after the space must
      // not have the bits 10xxxxxx: if ü (C3 BC) were split, BC & C0 would give 80 and the check
      // would fail.
      if (end + 2 < out_.size() && out_[end + 2] == ' ')
        EXPECT_NE(static_cast<unsigned char>(out_[end + 3]) & 0xC0, 0x80) << "fold inside a character";
      at = end + 2;
    }
    // The long comment belongs to an address record, which the calendar export does not take, so
    // the unfolding check is for vCard alone.
    if (std::string(format) == "ical") break;
    std::string unfolded;
    for (size_t i = 0; i < out_.size(); ++i) {
      if (out_.compare(i, 3, "\r\n ") == 0) {
        // Two here and one from the loop step over the three bytes of the fold: CR, LF and the
        // space.
        i += 2;
        continue;
      }
      unfolded += out_[i];
    }
    // The stored comma and backslash are expected in their escaped form, as \, and \\.
    EXPECT_NE(unfolded.find("long talk about the weather in the Rhineland\\, \\\\ which never ends"),
              std::string::npos);
  }
}

// Day 00 passes the records' date rule but is no calendar day: such an
// entry is named, never written as a wrong date.
TEST_F(ExportTest, NamesEntriesWithoutACalendarDate) {
  Open();
  // The whole record is blanked first, which also overwrites the string terminators. The loop
  // further down puts one back at the end of each field used here; comtime1, commode, comdesc and
  // comdetail stay blank.
  std::memset(&uc3[0], ' ', sizeof uc3[0]);
  std::memcpy(uc3[0].comname, "Day Zero", 8);
  std::memcpy(uc3[0].comdate1, "05-00-26", 8);
  std::memcpy(uc3[0].comampm, "am", 2);
  for (char* end : {&uc3[0].comname[35], &uc3[0].comdate1[8], &uc3[0].comampm[2], &uc3[0].comtime1[4],
                    &uc3[0].commode[20], &uc3[0].comdesc[35], &uc3[0].comdetail[160]})
    *end = '\0';
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  Close();
  // An entry left out is reported on the error stream but does not make the export fail.
  ASSERT_EQ(Tool({"export", dir_.c_str(), "ical", "comments"}), 0);
  EXPECT_EQ(err_, "orvalis-data: comment 'Day Zero' of '05-00-26': not a calendar date, left out\n");
  EXPECT_EQ(out_.find("Day Zero"), std::string::npos);
}

TEST_F(ExportTest, WritesAPrivateFileWholeAndSaysWhat) {
  std::string file = dir_ + "/cards.vcf";
  ASSERT_EQ(Tool({"export", dir_.c_str(), "vcard", "-o", file.c_str()}), 0) << err_;
  // With -o the standard output carries the count instead of the cards. Two addresses and Jane Doe
  // make three; the client's second contact, which repeats the client's name, gives no card.
  EXPECT_EQ(out_, "3 cards written to " + file + "\n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The name with .part must be gone once the export has succeeded.
  EXPECT_NE(stat((file + ".part").c_str(), &st), 0);
  ASSERT_EQ(Tool({"export", dir_.c_str(), "vcard"}), 0);
  EXPECT_EQ(Slurp(file), out_);

  // A failure while writing returns 1, while a command line that is refused returns 2, as the next
  // test checks.
  EXPECT_EQ(Tool({"export", dir_.c_str(), "csv", "address", "-o", "/nonexistent/dir/a.csv"}), 1);
  EXPECT_EQ(err_, "orvalis-data: /nonexistent/dir/a.csv: No such file or directory\n");
}

TEST_F(ExportTest, RefusesWhatItCannotWrite) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* message;
  } cases[] = {
      {{"export"}, "export needs a format: vcard, ical or csv"},
      {{"export", "csv"}, "csv writes one kind: address, schedule, clients or comments"},
      {{"export", "vcard", "schedule"}, "'schedule' is not a kind that vcard takes (address or clients)"},
      {{"export", "ical", "address"}, "'address' is not a kind that ical takes (schedule or comments)"},
      {{"export", "ical", "--vcard3"}, "--vcard3 is for vcard"},
      {{"export", "csv", "address", "-o"}, "-o needs a value"},
      {{"export", "a", "b", "csv", "address"}, "export takes a directory, a format and a kind"},
      {{"export", "vcard", "--pretty"}, "unknown option '--pretty'"},
      {{"export", "ical", "--tz", "Nowhere/Land"},
       "unknown time zone 'Nowhere/Land' (a name such as Europe/Berlin)"},
  };
  // Most of these cases name no directory, and the refusal still concerns the arguments. A refusal
  // must leave the standard output empty and end with the pointer to --help, which the missing
  // directory below does not get.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Tool(c.args), 2);
    EXPECT_EQ(err_, std::string("orvalis-data: ") + c.message + "\nTry 'orvalis-data --help'.\n");
    EXPECT_EQ(out_, "");
  }
  EXPECT_EQ(Tool({"export", "/nonexistent", "vcard"}), 1);
  EXPECT_EQ(err_, "orvalis-data: /nonexistent: no such directory\n");
}

}  // namespace
}  // namespace interop_test
