// orvalis-data import: the round trip of every format, the summary of a
// file with good, bad, long and known records, the dry run, and the
// program's lock.
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "data/record_layer.h"
#include "data/records.h"
#include "data/db.h"
#include "data/isam/isam.h"
#include "tests/interop/fixture.h"
#include "tools/checks.h"
#include "tools/data_tool.h"

namespace interop_test {
namespace {

// Every file of a directory and its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  // Only regular files are taken and subdirectories are not entered. The map sorts by name, so two
  // snapshots compare equal whatever order the directory is read in.
  std::map<std::string, std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_type == DT_REG) out[e->d_name] = Slurp(dir + "/" + e->d_name);
    closedir(d);
  }
  return out;
}

// The header and the rows of kind Social (the birthday entries) of a
// schedule CSV.
std::string Social(const std::string& csv) {
  std::string out;
  size_t at = 0;
  while (at < csv.size()) {
    // The 2 takes the CRLF into the row, so kept rows join up again byte for byte.
    size_t end = csv.find("\r\n", at) + 2;
    std::string row = csv.substr(at, end - at);
    if (at == 0 || row.find(",Social,") != std::string::npos) out += row;
    at = end;
  }
  return out;
}

// Adds a second, empty directory as the target of imports, so that records exported from `dir_`
// can be read into a store that does not hold them yet. Tests that need records already in place
// point `other_` at `dir_`.
class ImportTest : public InteropTest {
 protected:
  void SetUp() override {
    InteropTest::SetUp();
    other_ = dir_ + "/other";
    ASSERT_EQ(mkdir(other_.c_str(), 0700), 0);
  }
  // Exports `args` of `dir` to a file in the test's directory.
  std::string Export(const std::string& dir, std::initializer_list<const char*> args, const char* name) {
    std::string file = dir_ + "/" + name;
    // The vector holds borrowed pointers. `dir` and `file` live until Run has returned, which is
    // long enough.
    std::vector<const char*> argv{"export", dir.c_str()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("-o");
    argv.push_back(file.c_str());
    Run(argv);
    EXPECT_EQ(status_, 0) << err_;
    return Slurp(file);
  }
  // Does the work of Tool for an argument list built at run time, and keeps the exit status in
  // `status_` because Export returns the file's text instead.
  void Run(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"orvalis-data"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    status_ = datatool::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    out_ = out.str();
    err_ = err.str();
  }
  // The target is whatever `other_` names at the time of the call. The time zone is fixed to match
  // the one the round trip exports with, so clock times do not depend on the machine's own zone.
  int Import(const char* format, const char* kind, const std::string& file, bool dry = false) {
    std::vector<const char*> argv{"import", other_.c_str(), format, kind, file.c_str(), "--tz", "Europe/Berlin"};
    if (dry) argv.push_back("--dry-run");
    Run(argv);
    return status_;
  }
  std::string other_;
  int status_ = 0;
};

// Exports a kind from the first store, imports the file into the second, exports that again and
// expects the same bytes. Anything lost or altered on the way in or out shows up as a difference.
TEST_F(ImportTest, ExportImportExportGivesTheSameFile) {
  Open();
  AddFixedRecords();
  Close();
  struct Case {
    const char* format;
    std::vector<const char*> kinds;  // imported in this order
  } cases[] = {
      {"csv", {"clients", "address", "schedule", "comments"}},
      {"vcard", {"address", "clients"}},
      {"ical", {"schedule", "comments"}},
  };
  // The csv case has to stay first, because it leaves clients.csv in `dir_` and the ical case
  // imports that file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The second store is emptied for each format; otherwise the records of the previous one would
    // count as already there and nothing new would be tested.
    std::system(("rm -rf '" + other_ + "'/*").c_str());
    if (std::string(c.format) == "ical") {
      // The schedule names a stored client: the clients come first.
      ASSERT_EQ(Import("csv", "clients", dir_ + "/clients.csv"), 0) << out_;
    }
    for (const char* kind : c.kinds) {
      // The name joins kind and format, as in "clients.csv", so the files of one round do not
      // overwrite those of another.
      std::string name = std::string(kind) + "." + c.format;
      std::string first = Export(dir_, {c.format, kind, "--tz", "Europe/Berlin"}, name.c_str());
      ASSERT_EQ(Import(c.format, kind, dir_ + "/" + name), 0) << out_;
      std::string again = Export(other_, {c.format, kind, "--tz", "Europe/Berlin"}, "again");
      EXPECT_EQ(again, first) << kind;
    }
    // The birthday entries are those the windows wrote.
    if (std::string(c.format) == "vcard")
      EXPECT_EQ(Export(other_, {"csv", "schedule"}, "s2"), Social(Export(dir_, {"csv", "schedule"}, "s1")));
  }
}

TEST_F(ImportTest, SummaryNamesEveryRecordNotAddedAsIs) {
  Open();
  AddFixedRecords();
  Close();
  std::string file = dir_ + "/in.csv";
  WriteText(file,
            "first,last,birthdate,comment\n"
            "Anna,Smith,,already there\n"                               // line 2
            "\xC5\x81ukasz,Nowak,01-02-80,\n"                           // line 3: not in ISO 8859-1
            "Zo\xC3\xAB,Long,02-30-80," + std::string(170, 'x') + "\n"  // line 4: bad date, long comment
            "Ole,,,\n"                                                  // line 5: no last name
            "Bea,Brown,12-01-99,\n");                                   // line 6
  other_ = dir_;  // into the fixture's directory
  EXPECT_EQ(Import("csv", "address", file), 1);
  EXPECT_EQ(out_,
            "orvalis-data import: " + file + " (csv, address) into " + dir_ + "\n"
            "  line 2: already there (a record with the same key is stored): not added\n"
            "  line 3: refused: the first '\xC5\x81ukasz' holds a character that cannot be stored (only ISO 8859-1 letters can)\n"
            "  line 4: birthdate '02-30-80' is not a legal date: none stored\n"
            "  line 4: comment cut to 160 characters\n"
            "  line 5: refused: the address book needs a last and a first name\n"
            "2 added, 1 already there, 2 refused, 1 field cut, 0 not kept\n");
  // Exactly those two were added, each with its birthday entry.
  std::string csv = Export(dir_, {"csv", "address"}, "a.csv");
  EXPECT_NE(csv.find("Long,Zo\xC3\xAB,,,,,,,,mm-dd-yy," + std::string(160, 'x') + "\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Brown,Bea,,,,,,,,12-01-99,\r\n"), std::string::npos);
  EXPECT_EQ(csv.find("Nowak"), std::string::npos);
  std::string sched = Export(dir_, {"csv", "schedule"}, "s.csv");
  EXPECT_NE(sched.find("12-01-99,am,0000,Social,Brown,,1,2,12-01-99,Birthday !!!\r\n"), std::string::npos);
  EXPECT_NE(sched.find("01-01-92,am,0000,Social,Long,,1,2,01-01-92,No Birthday Info Yet ...\r\n"),
            std::string::npos);
}

// Owners of one name born on the same month and day share one birthday
// entry, whatever the year: each is added, beside the one entry.
TEST_F(ImportTest, OwnersOfOneBirthdayShareItsEntry) {
  Open();
  Close();
  std::string people = dir_ + "/people.csv";
  WriteText(people, "first,last,birthdate,comment\nJohn,Smith,03-15-55,\nJane,Smith,03-15-60,\n");
  other_ = dir_;
  EXPECT_EQ(Import("csv", "address", people), 0) << out_;
  EXPECT_NE(out_.find("2 added, 0 already there, 0 refused"), std::string::npos) << out_;
  // A client of that name with a contact born on that day shares it too.
  std::string client = dir_ + "/client.csv";
  WriteText(client, "client,person1,birthdate1\nSmith,Ann,03-15-70\n");
  EXPECT_EQ(Import("csv", "clients", client), 0) << out_;
  EXPECT_NE(out_.find("1 added"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("taken"), std::string::npos) << out_;
  std::string sched = Export(dir_, {"csv", "schedule"}, "s.csv");
  std::string social = Social(sched);
  EXPECT_EQ(social.substr(social.find("\r\n") + 2),
            "01-01-92,am,0002,Social,Smith,Smith,0,2,,No Birthday Info Yet\r\n"
            "03-15-55,am,0000,Social,Smith,,1,2,03-15-55,Birthday !!!\r\n");
}

// Files shaped as peers and other programs write them: what is stored,
// and the summary, which names each place once per line and every loss.
TEST_F(ImportTest, PeerShapedFilesStoreAndSay) {
  struct Case {
    const char *name, *format, *kind, *text;
    int status;
    std::string summary;  // the lines after the first
    std::vector<std::string> stored;  // rows of the kind's CSV export
  } cases[] = {
      {"a card with more than the store takes", "vcard", "address",
       "BEGIN:VCARD\nVERSION:3.0\nN:Doe;John\nTEL;TYPE=voice:+41 44 123 45 67\nTEL;TYPE=work:2\n"
       "EMAIL:a@x\nEMAIL:b@x\nPHOTO:xx\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:3.0\nN:Roe;Jane\nTEL:0041 44 123 45 67 890\nEND:VCARD\n",
       0,
       "  card 1 (line 1): telephone '+41 44 123 45 67' stored as +41441234567\n"
       "  card 1 (line 1): not kept: TEL;TYPE=work, EMAIL x2, PHOTO\n"
       "  card 2 (line 10): telephone cut to 14 characters\n"
       "  not kept in all: TEL;TYPE=work, EMAIL x2, PHOTO\n"
       "2 added, 0 already there, 0 refused, 1 field cut, 4 not kept\n",
       {"Doe,John,,,,,,,+41441234567,mm-dd-yy,\r\n", "Roe,Jane,,,,,,,00414412345678,mm-dd-yy,\r\n"}},
      {"a second card of one organisation, in ISO 8859-1", "vcard", "clients",
       "BEGIN:VCARD\nFN:Ann One\nORG:M\xFCller AG\nTEL;TYPE=fax:1\nEND:VCARD\n"
       "BEGIN:VCARD\nFN:Bob Two\nORG:M\xFCller AG\nTEL;TYPE=fax:2\nBDAY:--0704\nEND:VCARD\n"
       "BEGIN:VCARD\nFN:Cy Three\nORG:M\xFCller AG\nEND:VCARD\n",
       1,
       "  card 3 (line 12): refused: the client 'M\xC3\xBCller AG' has two contact persons already\n"
       "  card 2 (line 6): birthday without a year: stored with the year 00\n"
       "  card 2 (line 6): not kept: TEL;TYPE=fax\n"
       "  text that is not UTF-8 was read as ISO 8859-1 (Windows-1252)\n"
       "  not kept in all: TEL;TYPE=fax\n"
       "1 added, 0 already there, 1 refused, 0 fields cut, 1 not kept\n",
       {"M\xC3\xBCller AG,,,,,,,1,Ann One,,mm-dd-yy,Bob Two,,07-04-00,,\r\n"}},
      {"a weekly event and an alarm", "ical", "schedule",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:g\r\nDTSTART:20270104T003000\r\n"
       "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Gym\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n"
       "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       0,
       "  entry 1 ('Gym'): weekly, expanded to 3 entries\n"
       "  entry 1 ('Gym'): not kept: VALARM\n"
       "  not kept in all: VALARM\n"
       "3 added, 0 already there, 0 refused, 0 fields cut, 1 not kept\n",
       {"01-04-27,am,1230,Appointment,Gym,,1,1,,\r\n", "01-11-27,am,1230,Appointment,Gym,,1,1,,\r\n",
        "01-18-27,am,1230,Appointment,Gym,,1,1,,\r\n"}},
      {"journal entries imported as schedule", "ical", "schedule",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VJOURNAL\r\nUID:j\r\nDTSTART:20270104T090000\r\n"
       "SUMMARY:Note\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n",
       1,
       "  the file holds only journal entries (VJOURNAL): import it as comments\n"
       "0 added, 0 already there, 0 refused, 0 fields cut, 0 not kept\n",
       {}},
      {"a file with no card", "vcard", "address", "hello\n", 1,
       "  no vCard (BEGIN:VCARD) in the file\n0 added, 0 already there, 0 refused, 0 fields cut, 0 not kept\n", {}},
      {"a spreadsheet's CSV in Windows-1252", "csv", "address",
       "last,first,telephone,comment\r\nM\xFCller,J\xFCrgen,(044) 123-45.67 89,caf\xE9\r\n", 0,
       "  line 2: telephone '(044) 123-45.67 89' stored as 044123456789\n"
       "  text that is not UTF-8 was read as ISO 8859-1 (Windows-1252)\n"
       "1 added, 0 already there, 0 refused, 0 fields cut, 0 not kept\n",
       {"M\xC3\xBCller,J\xC3\xBCrgen,,,,,,,044123456789,mm-dd-yy,caf\xC3\xA9\r\n"}},
      {"a header and no row", "csv", "comments", "comname,comdate1\r\n", 1,
       "  no row below the header\n0 added, 0 already there, 0 refused, 0 fields cut, 0 not kept\n", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::system(("rm -rf '" + other_ + "'/*").c_str());
    std::string file = dir_ + "/in" + std::to_string(++n);
    WriteText(file, c.text);
    EXPECT_EQ(Import(c.format, c.kind, file), c.status);
    std::string head = "orvalis-data import: " + file + " (" + c.format + ", " + c.kind + ") into " + other_ + "\n";
    EXPECT_EQ(out_, head + c.summary);
    std::string csv = Export(other_, {"csv", c.kind}, "stored.csv");
    for (const std::string& row : c.stored) EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
  }
}

// An entry and its birthday entry are added together or not at all: the
// refused second card leaves nothing of itself.
TEST_F(ImportTest, ARefusedRecordLeavesNothingOfItself) {
  std::string file = dir_ + "/in.vcf";
  WriteText(file, "BEGIN:VCARD\nN:Good;Gus\nBDAY:1970-01-02\nEND:VCARD\n"
                  "BEGIN:VCARD\nN:Bad;Bea\nBDAY:1971-02-03\nNOTE:\xC5\x81\nEND:VCARD\n");
  EXPECT_EQ(Import("vcard", "address", file), 1);
  EXPECT_NE(out_.find("card 2 (line 5): refused: the comment '\xC5\x81' holds a character"), std::string::npos) << out_;
  std::string all = Export(other_, {"csv", "address"}, "a.csv") + Export(other_, {"csv", "schedule"}, "s.csv");
  EXPECT_NE(all.find("Good,Gus"), std::string::npos);
  EXPECT_NE(all.find("01-02-70,am,0000,Social,Good,,1,2,01-02-70,Birthday !!!"), std::string::npos) << all;
  EXPECT_EQ(all.find("Bad"), std::string::npos) << all;
  EXPECT_EQ(all.find("02-03-71"), std::string::npos) << all;
}

// An import killed between an entry and its birthday entry is run again:
// the entry is already there, and its birthday entry is added then.
TEST_F(ImportTest, ARunAgainCompletesWhatAKilledRunLeft) {
  other_ = dir_;
  Open();
  std::memset(&uc0[0], ' ', sizeof uc0[0]);
  std::memcpy(uc0[0].last, "Half", 4);
  std::memcpy(uc0[0].first, "Done", 4);
  std::memcpy(uc0[0].birthdate, "05-06-77", 8);
  for (char* end : {&uc0[0].last[35], &uc0[0].first[35], &uc0[0].street1[35], &uc0[0].street2[35],
                    &uc0[0].city[35], &uc0[0].state[2], &uc0[0].zip[10], &uc0[0].country[35],
                    &uc0[0].telephone[14], &uc0[0].birthdate[8], &uc0[0].comment[160]})
    *end = '\0';
  ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);  // and no birthday entry
  Close();
  std::string file = dir_ + "/in.vcf";
  WriteText(file, "BEGIN:VCARD\nN:Half;Done\nBDAY:1977-05-06\nEND:VCARD\n");
  EXPECT_EQ(Import("vcard", "address", file), 0);
  EXPECT_EQ(out_, "orvalis-data import: " + file + " (vcard, address) into " + dir_ + "\n"
                  "  card 1 (line 1): its birthday entry was missing: added\n"
                  "  card 1 (line 1): already there (a record with the same key is stored): not added\n"
                  "0 added, 1 already there, 0 refused, 0 fields cut, 0 not kept\n");
  EXPECT_NE(Export(dir_, {"csv", "schedule"}, "s.csv").find("05-06-77,am,0000,Social,Half,,1,2,05-06-77,Birthday !!!"),
            std::string::npos);
  EXPECT_EQ(Import("vcard", "address", file), 0);
  EXPECT_EQ(out_.find("missing"), std::string::npos) << out_;
}

// Each CSV row of an export by the value of its field number `column`.
// A name's 1 January birthday shares its entry with the placeholder of
// the same name's owners without a birthday (01-01-92, the same month and
// day): the entry says "Birthday !!!" while an owner was born that day,
// whichever of them came first, and again after a round trip of the kinds
// through vCard.
TEST_F(ImportTest, AJanuaryFirstBirthdayMarksTheEntryItShares) {
  struct Step {
    const char *format, *kind, *text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string social;  // the birthday rows of the schedule's CSV after the header
  } cases[] = {
      {"born that day after a namesake without a birthday",
       {{"vcard", "address", "BEGIN:VCARD\nN:Brown;Eva\nEND:VCARD\nBEGIN:VCARD\nN:Brown;Hans\nBDAY:19700101\nEND:VCARD\n"}},
       "01-01-70,am,0000,Social,Brown,,1,2,01-01-70,Birthday !!!\r\n"},
      {"in one CSV, the owner without a birthday first",
       {{"csv", "address", "first,last,birthdate\nAl,Smith,\nBo,Smith,01-01-60\n"}},
       "01-01-60,am,0000,Social,Smith,,1,2,01-01-60,Birthday !!!\r\n"},
      {"born that day before the namesake",
       {{"csv", "address", "first,last,birthdate\nBo,Smith,01-01-60\nAl,Smith,\n"}},
       "01-01-60,am,0000,Social,Smith,,1,2,01-01-60,Birthday !!!\r\n"},
      {"a client's contact born that day",
       {{"vcard", "address", "BEGIN:VCARD\nN:Kern;Eva\nEND:VCARD\n"},
        {"csv", "clients", "client,person1,birthdate1\nKern,Karl Kern,01-01-80\n"}},
       "01-01-80,am,0000,Social,Kern,Karl Kern,0,2,,Birthday !!!\r\n"
       "01-01-92,am,0002,Social,Kern,Kern,0,2,,No Birthday Info Yet\r\n"},
  };
  const std::string again = dir_ + "/again";
  ASSERT_EQ(mkdir(again.c_str(), 0700), 0);
  auto birthdays = [&](const std::string& dir) {
    std::string social = Social(Export(dir, {"csv", "schedule"}, "s.csv"));
    return social.substr(social.find("\r\n") + 2);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::system(("rm -rf '" + other_ + "'/* '" + again + "'/*").c_str());
    int n = 0;
    for (const Step& s : c.steps) {
      std::string file = dir_ + "/in" + std::to_string(++n);
      WriteText(file, s.text);
      EXPECT_EQ(Import(s.format, s.kind, file), 0) << out_;
      EXPECT_NE(out_.find("0 already there, 0 refused"), std::string::npos) << out_;
    }
    EXPECT_EQ(birthdays(other_), c.social);
    // Exported as vCards and imported into an empty directory.
    const std::string from = other_;
    for (const Step& s : c.steps) {
      std::string file = dir_ + "/" + s.kind + ".vcf";
      Export(from, {"vcard", s.kind}, (std::string(s.kind) + ".vcf").c_str());
      other_ = again;
      EXPECT_EQ(Import("vcard", s.kind, file), 0) << out_;
      other_ = from;
    }
    EXPECT_EQ(birthdays(again), c.social);
  }
}

// A contact's birthday entry whose place a schedule entry of the user's
// holds (same name, date and time) is left out, named by its contact; the
// client is stored with the other contact's entry.
TEST_F(ImportTest, AContactEntryTakenInTheScheduleIsLeftOut) {
  std::string entry = dir_ + "/s.csv";
  WriteText(entry, "date1,ampm,time1,mode,name,other\n05-05-80,am,0000,Call,Kern,1\n");
  ASSERT_EQ(Import("csv", "schedule", entry), 0) << out_;
  std::string client = dir_ + "/c.csv";
  WriteText(client, "client,person1,birthdate1,person2,birthdate2\nKern,Ann Kern,02-02-70,Bob Kern,05-05-80\n");
  EXPECT_EQ(Import("csv", "clients", client), 0);
  EXPECT_EQ(out_, "orvalis-data import: " + client + " (csv, clients) into " + other_ + "\n"
                  "  line 2: contact 2's birthday entry is taken in the schedule: the client is added without it\n"
                  "1 added, 0 already there, 0 refused, 0 fields cut, 0 not kept\n");
  std::string sched = Export(other_, {"csv", "schedule"}, "s2.csv");
  EXPECT_NE(sched.find("02-02-70,am,0000,Social,Kern,Ann Kern,0,2,,Birthday !!!\r\n"), std::string::npos) << sched;
  EXPECT_NE(sched.find("05-05-80,am,0000,Call,Kern,"), std::string::npos) << sched;
  EXPECT_EQ(sched.find("Bob Kern"), std::string::npos) << sched;
}

// A comment of no kind (as the comment window makes it) is exported without
// CATEGORIES and comes back with no kind; a journal entry of another
// program without CATEGORIES is taken as kind Other.
TEST_F(ImportTest, ACommentOfNoKindKeepsItThroughICalendar) {
  Open();
  std::memset(&uc3[0], ' ', sizeof uc3[0]);
  std::memcpy(uc3[0].comname, "Acme Corp", 9);
  std::memcpy(uc3[0].comdate1, "12-20-26", 8);
  std::memcpy(uc3[0].comampm, "am", 2);
  std::memcpy(uc3[0].comtime1, "1015", 4);
  std::memcpy(uc3[0].comdesc, "Order", 5);
  for (char* end : {&uc3[0].comname[35], &uc3[0].comdate1[8], &uc3[0].comampm[2], &uc3[0].comtime1[4],
                    &uc3[0].commode[20], &uc3[0].comdesc[35], &uc3[0].comdetail[160]})
    *end = '\0';
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  Close();
  const std::string stored = Export(dir_, {"csv", "comments"}, "c.csv");
  ASSERT_NE(stored.find("Acme Corp,12-20-26,am,1015,,Order,"), std::string::npos) << stored;
  const std::string ical = Export(dir_, {"ical", "comments", "--tz", "Europe/Berlin"}, "c.ics");
  ASSERT_EQ(ical.find("CATEGORIES"), std::string::npos) << ical;
  const size_t uid = ical.find("UID:");
  ASSERT_NE(uid, std::string::npos);
  struct Case {
    const char* name;
    std::string text;
    std::string stored;  // the comments' CSV export afterwards
  } cases[] = {
      {"its own export", ical, stored},
      {"another program's entry", ical.substr(0, uid) + "UID:peer-1" + ical.substr(ical.find("\r\n", uid)),
       "comname,comdate1,comampm,comtime1,commode,comdesc,comdetail\r\nAcme Corp,12-20-26,am,1015,Other,Order,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::system(("rm -rf '" + other_ + "'/*").c_str());
    std::string file = dir_ + "/in.ics";
    WriteText(file, c.text);
    EXPECT_EQ(Import("ical", "comments", file), 0) << out_;
    EXPECT_EQ(Export(other_, {"csv", "comments"}, "again.csv"), c.stored);
  }
}

std::map<std::string, std::vector<std::string>> RowsBy(const std::string& csv, size_t column) {
  std::map<std::string, std::vector<std::string>> out;
  size_t at = csv.find("\r\n") + 2;  // past the header
  while (at < csv.size()) {
    size_t end = csv.find("\r\n", at);
    std::string row = csv.substr(at, end - at), field = row;
    for (size_t n = 0, from = 0; n <= column; ++n) {
      size_t comma = row.find(',', from);
      field = row.substr(from, comma - from);
      from = comma + 1;
    }
    out[field].push_back(row);
    at = end + 2;
  }
  return out;
}

// A file of many cards, each of its own name and birthday, and an import of
// it killed once the address book has grown past a fifth of it: the files
// are left marked, a journal beside them, some batches durable and the
// last one maybe not.
class KilledImportTest : public ImportTest {
 protected:
  static constexpr int kCards = 6000;
  void SetUp() override {
    ImportTest::SetUp();
    other_ = dir_;
    Open();
    Close();
    file_ = dir_ + "/many.vcf";
    std::string text;
    char card[160];
    for (int i = 0; i < kCards; ++i) {
      std::snprintf(card, sizeof card, "BEGIN:VCARD\nVERSION:3.0\nN:Kill%04d;Anna\nBDAY:19%02d-%02d-%02d\nEND:VCARD\n",
                    i, 40 + i % 50, 1 + i % 12, 1 + i % 28);
      text += card;
    }
    WriteText(file_, text);
  }
  static std::string Birthdate(int i) {
    char d[9];
    std::snprintf(d, sizeof d, "%02d-%02d-%02d", 1 + i % 12, 1 + i % 28, 40 + i % 50);
    return d;
  }
  void KillMidway() {
    const off_t past = static_cast<off_t>(sizeof(UC0)) * kCards / 5;
    pid_t child = fork();
    if (child == 0) {
      DataStore_SetSyncing(true);  // batched syncs, as a real run
      Import("vcard", "address", file_);
      _exit(0);
    }
    struct stat st {};
    const std::string dat = Of("address").dat;
    while (stat(dat.c_str(), &st) != 0 || st.st_size < past) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the import ended before it was killed";
      usleep(200);
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  datatool::Pair Of(const std::string& family) const {
    for (const datatool::Pair& p : datatool::SchemaPairs(dir_))
      if (p.family == family) return p;
    return {};
  }
  std::string file_;
};

TEST_F(KilledImportTest, ARunAgainRebuildsFirstAndEndsWithEveryCardOnce) {
  ASSERT_NO_FATAL_FAILURE(KillMidway());
  ASSERT_EQ(Import("vcard", "address", file_, true), 1);  // a dry run never rebuilds
  EXPECT_NE(err_.find("they were not closed after a change; run orvalis-data rebuild first"), std::string::npos)
      << err_;

  ASSERT_EQ(Import("vcard", "address", file_), 0) << err_;
  EXPECT_EQ(out_.rfind("orvalis-data import: the data files were not closed by the last run: rebuilt them "
                       "first (as orvalis-data rebuild)\n", 0),
            0u) << out_;
  EXPECT_NE(out_.find("orvalis-data rebuild: " + dir_ + ": "), std::string::npos) << out_;
  int added = -1, already = -1;
  std::string counts = out_.substr(out_.rfind('\n', out_.size() - 2) + 1);
  ASSERT_EQ(std::sscanf(counts.c_str(), "%d added, %d already there, 0 refused", &added, &already), 2) << counts;
  EXPECT_GT(already, 0);
  EXPECT_EQ(added + already, kCards);

  auto entries = RowsBy(Export(dir_, {"csv", "address"}, "a.csv"), 0);
  auto birthdays = RowsBy(Export(dir_, {"csv", "schedule"}, "s.csv"), 4);
  EXPECT_EQ(entries.size(), static_cast<size_t>(kCards));
  EXPECT_EQ(birthdays.size(), static_cast<size_t>(kCards));
  char name[16];
  for (int i = 0; i < kCards; ++i) {
    std::snprintf(name, sizeof name, "Kill%04d", i);
    const std::string d = Birthdate(i);
    ASSERT_EQ(entries[name].size(), 1u) << name;
    ASSERT_EQ(birthdays[name], std::vector<std::string>{d + ",am,0000,Social," + name + ",,1,2," + d +
                                                        ",Birthday !!!"})
        << name;
  }
  Run({"check", dir_.c_str()});
  EXPECT_EQ(status_, 0) << out_;
}

// Files left marked are not rebuilt under another holder of the lock: a
// tool at work on them (as rebuild or restore holds it) keeps the import
// away and nothing is changed; once it is gone the import runs.
TEST_F(KilledImportTest, ALockHeldElsewhereStillRefusesTheImport) {
  ASSERT_NO_FATAL_FAILURE(KillMidway());
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  if (holder == 0) {
    std::vector<std::unique_ptr<isam::File>> locked;
    std::ostringstream said;
    char c = datatool::LockDirectory(datatool::SchemaPairs(dir_), "rebuild", &locked, said) ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(2);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  auto before = Files(dir_);
  EXPECT_EQ(Import("vcard", "address", file_), 1);
  EXPECT_NE(err_.find("a running Personal Orvalis has them; end it, then run import again. Nothing was changed."),
            std::string::npos) << err_;
  EXPECT_EQ(out_.find("rebuil"), std::string::npos) << out_;
  EXPECT_EQ(Files(dir_), before);
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(Import("vcard", "address", file_), 0) << err_;
  EXPECT_NE(out_.find("rebuilt them first"), std::string::npos) << out_;
}

// What rebuild refuses stops the import with rebuild's own words and exit
// status: a journal of another file is not replayed, nothing is imported.
TEST_F(KilledImportTest, WhatRebuildRefusesStopsTheImport) {
  ASSERT_NO_FATAL_FAILURE(KillMidway());
  const std::string address = Of("address").base, schedule = Of("schedule").base;
  ASSERT_EQ(std::system(("cp '" + dir_ + "/" + schedule + ".jnl' '" + dir_ + "/" + address + ".jnl'").c_str()), 0);
  EXPECT_EQ(Import("vcard", "address", file_), 1);
  EXPECT_NE(err_.find(address + ".jnl does not belong to " + address + ".dat"), std::string::npos) << err_;
  EXPECT_NE(err_.find("rebuild could not settle them (see above): nothing was imported."), std::string::npos)
      << err_;
  EXPECT_EQ(out_.find(" added, "), std::string::npos) << out_;
}

TEST_F(ImportTest, DryRunReportsTheSameAndChangesNothing) {
  Open();
  AddFixedRecords();
  Close();
  std::string file = dir_ + "/in.vcf";
  WriteText(file, "BEGIN:VCARD\nVERSION:3.0\nN:New;Person\nEND:VCARD\n"
                  "BEGIN:VCARD\nVERSION:3.0\nN:Smith;Anna\nEND:VCARD\n");
  other_ = dir_;
  auto before = Files(dir_);
  EXPECT_EQ(Import("vcard", "address", file, true), 0);
  EXPECT_EQ(out_, "orvalis-data import: " + file + " (vcard, address) into " + dir_ +
                      ", a dry run: nothing was changed\n"
                      "  card 2 (line 5): already there (a record with the same key is stored): not added\n"
                      "1 would be added, 1 already there, 0 refused, 0 fields cut, 0 not kept\n");
  EXPECT_EQ(Files(dir_), before);
  EXPECT_EQ(Import("vcard", "address", file), 0);
  EXPECT_NE(out_.find("1 added, 1 already there"), std::string::npos);
}

// A forked child plays the running program by holding the store open in `other_` while the parent
// tries to import into it.
TEST_F(ImportTest, WaitsForNoRunningProgram) {
  // `ready` carries the child's report to the parent, and `done` carries the parent's leave to end
  // back to the child.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    // The child leaves by _exit on each path. Returning would carry on with the test in a second
    // process, down to the removal of the shared directory.
    if (chdir(other_.c_str()) != 0) _exit(2);
    int st = DT_SETTY(1);
    if (st == 0) st = DT_IFILS(10, 0, 4);
    char c = st == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    // This read blocks and so keeps the store open until the parent writes its byte.
    if (read(done[0], &c, 1) < 0) _exit(2);
    _exit(0);
  }
  char c = 0;
  // The parent waits here until the child has opened the store, so the snapshot below already
  // holds the files that opening creates.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  auto before = Files(other_);
  std::string file = dir_ + "/in.vcf";
  WriteText(file, "BEGIN:VCARD\nN:New;Person\nEND:VCARD\n");
  EXPECT_EQ(Import("vcard", "address", file), 1);
  EXPECT_NE(err_.find("a running Personal Orvalis has them; end it, then run import again. Nothing was changed."),
            std::string::npos) << err_;
  // Even a dry run is turned away while the store is locked, though with a message of its own.
  EXPECT_EQ(Import("vcard", "address", file, true), 1);
  EXPECT_NE(err_.find("is locked by a running program"), std::string::npos) << err_;
  EXPECT_EQ(Files(other_), before);
  // The child is released and then waited for, so it no longer has the files open when TearDown
  // removes the directory.
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace interop_test
