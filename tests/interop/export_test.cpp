// orvalis-data export: the fixed records in each format against stored
// copies, the content-line rules every vCard and iCalendar line keeps, the
// output file, and the command line's refusals.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/record_layer.h"
#include "data/records.h"
#include "tests/interop/fixture.h"
#include "tools/data_tool.h"
#include "tools/interop/export.h"

namespace interop_test {
namespace {

// Each test starts with the fixed records on disk and the store closed, because the tool runs in
// this same process and works on the same directory.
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
  // Cuts out the first VTIMEZONE block, hands it back in zone and joins the text around it. Text
  // that lacks either marker is returned unchanged and zone is not touched, so vCard and CSV
  // output can pass through here too.
  size_t b = ics.find("BEGIN:VTIMEZONE\r\n");
  size_t e = ics.find("END:VTIMEZONE\r\n");
  if (b == std::string::npos || e == std::string::npos) return ics;
  // The length of "END:VTIMEZONE\r\n": 13 letters and the colon, then CR and LF. The end marker
  // belongs to the block and has to go with it.
  e += 15;
  *zone = ics.substr(b, e - b);
  return ics.substr(0, b) + ics.substr(e);
}

// Runs each command line and compares its whole output with a stored file. The stored calendars
// have no VTIMEZONE block, since it is cut before the comparison and before an update writes them
// anew.
TEST_F(ExportTest, MatchesStoredCopies) {
  struct Case {
    // The list's backing array lives as long as cases only because Case is initialized as an
    // aggregate. With a constructor in between, args would point at a dead array.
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
    // The elements of an initializer_list are const, so the list is copied before "DIR" is
    // replaced by the test's own directory, which is known only at run time.
    std::vector<const char*> args(c.args);
    for (const char*& a : args)
      if (std::string(a) == "DIR") a = dir_.c_str();
    std::vector<const char*> argv{"orvalis-data"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    // A failing status ends the whole test, the later cases included; the EXPECT checks below let
    // the loop go on.
    ASSERT_EQ(datatool::Main(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    std::string text = out.str(), zone;
    text = WithoutTimeZone(text, &zone);
    // Only the parts that hold whatever the zone database's version are asked of the block: the
    // zone's name and a STANDARD section.
    if (std::string(c.golden) == "all.ics") {
      EXPECT_NE(zone.find("TZID:Europe/Berlin\r\n"), std::string::npos) << zone;
      EXPECT_NE(zone.find("BEGIN:STANDARD"), std::string::npos) << zone;
    }
    ExpectGolden(c.golden, text);
  }
}

// UTC by any of its names, given or taken from TZ, writes UTC times and no
// VTIMEZONE; a zone without a name is said, not silently floated.
TEST_F(ExportTest, UtcByAnyNameIsUtc) {
  // setenv may invalidate the pointer that getenv gave, so the value is copied at once and saved
  // serves afterwards only to tell an unset TZ from a set one.
  const char* saved = std::getenv("TZ");
  std::string old = saved ? saved : "";
  // Exactly one of tz_env and zone is set in a case; the trace and the choice of command line
  // below rely on it.
  struct Case {
    const char* tz_env;       // null: --tz
    const char* zone;
    const char* warning;
  } cases[] = {
      {nullptr, "UTC", ""},
      {nullptr, "Etc/UTC", ""},
      {nullptr, "Zulu", ""},
      {"UTC", nullptr, ""},
      {"Etc/UCT", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone ? c.zone : c.tz_env);
    if (c.tz_env) setenv("TZ", c.tz_env, 1);
    int st = c.zone ? Tool({"export", dir_.c_str(), "ical", "schedule", "--tz", c.zone})
                    : Tool({"export", dir_.c_str(), "ical", "schedule"});
    ASSERT_EQ(st, 0) << err_;
    EXPECT_EQ(err_, c.warning);
    // The fixed entry of 12-22-26, pm 0230, is 14:30 on 22 December 2026. The final Z marks UTC,
    // so no zone block is needed.
    EXPECT_NE(out_.find("DTSTART:20261222T143000Z\r\n"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("VTIMEZONE"), std::string::npos);
  }
  // A POSIX rule gives offsets and abbreviations but no zone database name. The export still ends
  // with status 0 and only warns.
  setenv("TZ", "CET-1CEST", 1);
  ASSERT_EQ(Tool({"export", dir_.c_str(), "ical", "schedule"}), 0);
  EXPECT_NE(err_.find("the local time zone has no name (such as Europe/Berlin): calendar times are taken as floating"),
            std::string::npos) << err_;
  if (saved) setenv("TZ", old.c_str(), 1);
  else unsetenv("TZ");
}

// The file as Python's icalendar and vobject read it: half past midnight
// is 00:30, a birthday starts in the birth year, an all-day entry is a
// date, every card and entry has its own UID.
TEST_F(ExportTest, PeersReadTheExportAsMeant) {
  std::string ics = dir_ + "/all.ics", vcf = dir_ + "/all.vcf", script = dir_ + "/peer.py";
  ASSERT_EQ(Tool({"export", dir_.c_str(), "ical", "--tz", "Europe/Berlin", "-o", ics.c_str()}), 0) << err_;
  ASSERT_EQ(Tool({"export", dir_.c_str(), "vcard", "-o", vcf.c_str()}), 0) << err_;
  // The script's asserts rest on the fixed records. Night line is stored as am 1230 and as am
  // 0030, and both must read 00:30; Lunch, pm 1200, must read 12:00; 03-15-62 must become 1962.
  // The fair is tested with type() because a datetime is also an instance of date and would pass
  // isinstance. Three cards are due: two addresses and the client's Jane Doe, while the contact
  // named like the client gives none. The doubled backslashes leave the umlauts to Python's own
  // escapes.
  WriteText(script,
            "import sys, datetime, icalendar, vobject\n"
            "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
            "seen = {}\n"
            "uids = set()\n"
            "for c in cal.walk():\n"
            "    if c.name in ('VEVENT', 'VTODO', 'VJOURNAL'):\n"
            "        uids.add(str(c['UID']))\n"
            "        start = (c.get('DTSTART') or c.get('DUE')).dt\n"
            "        seen.setdefault(str(c.get('SUMMARY')), []).append(start)\n"
            "assert len(uids) == sum(len(v) for v in seen.values()), uids\n"
            "night = sorted(seen['Night line'])\n"
            "assert [(t.hour, t.minute) for t in night] == [(0, 30), (0, 30)], night\n"
            "assert (seen['Lunch'][0].hour, seen['Lunch'][0].minute) == (12, 0), seen['Lunch']\n"
            "b = seen['M\\u00fcller'][0]\n"
            "assert b == datetime.date(1962, 3, 15), b\n"
            "fair = seen['Trade fair'][0]\n"
            "assert type(fair) is datetime.date, fair\n"
            "cards = list(vobject.readComponents(open(sys.argv[2], encoding='utf-8').read()))\n"
            "assert len(cards) == 3 and len({c.uid.value for c in cards}) == 3\n"
            "assert sorted(c.fn.value for c in cards) == ['Anna Smith', 'Jane Doe', 'J\\u00fcrgen M\\u00fcller']\n"
            "print('peers ok')\n");
  // Debian's own Python, which has the Debian packages.
  std::string cmd = "/usr/bin/python3 '" + script + "' '" + ics + "' '" + vcf + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  std::string said;
  while (size_t n = fread(buf, 1, sizeof buf, p)) said.append(buf, n);
  // The pipe is read to its end before pclose, so the child cannot block on a full pipe. A failed
  // assert gives a nonzero status, and its traceback is in said because stderr was joined to
  // stdout.
  EXPECT_EQ(pclose(p), 0) << said;
  EXPECT_EQ(said, "peers ok\n");
}

// Two exports give the same UIDs; a birthday in this year's two-digit year
// is this year.
TEST(ExportUnits, UidsHoldAndBirthdaysKeepTheirYear) {
  // Works on a record in memory, without a store. The blanks set here remain as padding behind
  // each text that put writes.
  UC1 e;
  std::memset(&e, ' ', sizeof e);
  // Overwrites only the start of the field and ends it with a NUL in its last byte. The text must
  // be shorter than w, and a shorter text over a longer one would leave the old tail; the changes
  // below keep the length.
  auto put = [](char* f, size_t w, const char* t) {
    std::memcpy(f, t, std::strlen(t));
    f[w - 1] = '\0';
  };
  put(e.date1, sizeof e.date1, "01-02-27");
  put(e.ampm, sizeof e.ampm, "am");
  put(e.time1, sizeof e.time1, "0000");
  put(e.mode, sizeof e.mode, "Social");
  put(e.name, sizeof e.name, "Baby");
  put(e.detail, sizeof e.detail, "");
  put(e.other, sizeof e.other, "1");
  put(e.done, sizeof e.done, "2");
  put(e.when, sizeof e.when, "01-02-27");
  put(e.desc, sizeof e.desc, "Birthday !!!");
  interop::ExportOptions opt;
  // Fixed here so that the century does not depend on the day the test runs: 27 is not past 2027's
  // 27 and gives 2027.
  opt.this_year = 2027;
  std::string a = interop::Calendar({e}, {}, opt), b = interop::Calendar({e}, {}, opt);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("UID:" + interop::UidOfSchedule(e) + "\r\n"), std::string::npos);
  EXPECT_NE(a.find("DTSTART;VALUE=DATE:20270102\r\n"), std::string::npos) << a;
  opt.this_year = 2026;  // then 27 is last century's
  EXPECT_NE(interop::Calendar({e}, {}, opt).find("DTSTART;VALUE=DATE:19270102\r\n"), std::string::npos);
  // The done state and the texts may change; the UID stays.
  UC1 changed = e;
  put(changed.done, sizeof changed.done, "1");
  EXPECT_EQ(interop::UidOfSchedule(changed), interop::UidOfSchedule(e));
  // The time is part of what the UID is made from, so an entry moved to another time counts as
  // another entry.
  put(changed.time1, sizeof changed.time1, "1230");
  EXPECT_NE(interop::UidOfSchedule(changed), interop::UidOfSchedule(e));
}

// RFC 5545 and 6350: CRLF line ends, no line longer than 75 octets, a fold
// never inside a UTF-8 sequence, and unfolding gives back the long value.
TEST_F(ExportTest, LinesAreFoldedAtSeventyFiveOctetsWithCrlf) {
  // Both formats go through the line checks; the unfolding below is for the vCard alone, which
  // carries the long address comment.
  for (const char* format : {"vcard", "ical"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(Tool({"export", dir_.c_str(), format}), 0) << err_;
    size_t at = 0;
    while (at < out_.size()) {
      size_t end = out_.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "last line without CRLF";
      // The CRLF is not counted, but the blank that opens a continuation line is, as it lies
      // between at and end.
      EXPECT_LE(end - at, 75u) << out_.substr(at, end - at);
      // The search stopped at the first CRLF, so a newline found before it would be a bare LF.
      EXPECT_EQ(out_.substr(at, end - at).find('\n'), std::string::npos);
      // A line starting with a blank continues the one before. The octet after the blank must not
      // be a UTF-8 continuation byte (10xxxxxx): ü is C3 BC, and a fold between the two would
      // leave BC here, and BC & C0 is 80.
      if (end + 2 < out_.size() && out_[end + 2] == ' ')
        EXPECT_NE(static_cast<unsigned char>(out_[end + 3]) & 0xC0, 0x80) << "fold inside a character";
      at = end + 2;
    }
    // Ends the loop, so a format listed after ical would not be reached.
    if (std::string(format) == "ical") break;
    std::string unfolded;
    for (size_t i = 0; i < out_.size(); ++i) {
      if (out_.compare(i, 3, "\r\n ") == 0) {
        // Together with the loop's ++i this skips all three bytes of the fold.
        i += 2;
        continue;
      }
      unfolded += out_[i];
    }
    // In the file the record's comma stands as \, and its single backslash as two.
    EXPECT_NE(unfolded.find("long talk about the weather in the Rhineland\\, \\\\ which never ends"),
              std::string::npos);
  }
}

// Day 00 passes the records' date rule but is no calendar day: such an
// entry is named, never written as a wrong date.
TEST_F(ExportTest, NamesEntriesWithoutACalendarDate) {
  // Adds one more comment beside the fixed ones, filling the record layer's buffer by hand: blanks
  // first, then the texts.
  Open();
  std::memset(&uc3[0], ' ', sizeof uc3[0]);
  std::memcpy(uc3[0].comname, "Day Zero", 8);
  std::memcpy(uc3[0].comdate1, "05-00-26", 8);
  std::memcpy(uc3[0].comampm, "am", 2);
  // These are the last bytes of the fields, which end in a NUL; the indexes must follow the field
  // widths of the record. comtime1, commode, comdesc and comdetail stay blank.
  for (char* end : {&uc3[0].comname[35], &uc3[0].comdate1[8], &uc3[0].comampm[2], &uc3[0].comtime1[4],
                    &uc3[0].commode[20], &uc3[0].comdesc[35], &uc3[0].comdetail[160]})
    *end = '\0';
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  Close();
  // An entry left out is reported on the error stream but does not change the status.
  ASSERT_EQ(Tool({"export", dir_.c_str(), "ical", "comments"}), 0);
  EXPECT_EQ(err_, "orvalis-data: comment 'Day Zero' of '05-00-26': not a calendar date, left out\n");
  EXPECT_EQ(out_.find("Day Zero"), std::string::npos);
}

TEST_F(ExportTest, WritesAPrivateFileWholeAndSaysWhat) {
  std::string file = dir_ + "/cards.vcf";
  ASSERT_EQ(Tool({"export", dir_.c_str(), "vcard", "-o", file.c_str()}), 0) << err_;
  // With -o the data goes to the file, and standard output carries only the count.
  EXPECT_EQ(out_, "3 cards written to " + file + "\n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The call has to fail: no .part file may remain beside the finished one.
  EXPECT_NE(stat((file + ".part").c_str(), &st), 0);
  // Without -o the same export goes to standard output and must match the file byte for byte.
  ASSERT_EQ(Tool({"export", dir_.c_str(), "vcard"}), 0);
  EXPECT_EQ(Slurp(file), out_);

  EXPECT_EQ(Tool({"export", dir_.c_str(), "csv", "address", "-o", "/nonexistent/dir/a.csv"}), 1);
  EXPECT_EQ(err_, "orvalis-data: /nonexistent/dir/a.csv: No such file or directory\n");
}

// A command line that is wrong in itself gives status 2 and the hint to --help, with nothing on
// standard output. A directory that does not exist gives status 1 and no hint.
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
