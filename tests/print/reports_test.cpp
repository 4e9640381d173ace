// The report writers: each report's spool file from the fixed records,
// byte for byte against a stored copy in golden/, and the ranges.
//
// After an intended change of a layout, ORVALIS_UPDATE_GOLDEN=1 rewrites
// the stored copies (run print_tests once with it, then review the diff).
#include "print/reports.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "clock/clock.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "print/print.h"
#include "tests/print/fixture.h"
#include "toolkit/testing.h"

namespace {

// The range texts are given unpadded, as SetRange pads them. With labels set, the same address
// report is run through the label option instead of under a number of its own.
struct GoldenCase {
  const char* golden;
  int report;
  const char* start;
  const char* end;
  bool labels;
};

// Reports that take no range have empty texts. The by-date row runs from 12-31-92 to 03-31-93,
// which is a range only when compared as dates: as text its start lies after its end.
const GoldenCase kGolden[] = {
    {"address_jackson_smith.txt", REPORT_ADDRESS, "Jackson", "Smith", false},
    {"address_labels.txt", REPORT_ADDRESS, "A", "Zz", true},
    {"schedule_by_name.txt", REPORT_SCHE_NAME, "Brown", "Green", false},
    {"schedule_by_date.txt", REPORT_SCHE_DATE, "12-31-92", "03-31-93", false},
    {"schedule_unfinished.txt", REPORT_UNFINISHED, "", "", false},
    {"schedule_today.txt", REPORT_TODAY, "", "", false},
    {"clients_by_name.txt", REPORT_CLIE_NAME, "A", "Z", false},
    {"clients_by_desc.txt", REPORT_CLIE_DESC, "Bolts", "Widgets wholesale", false},
    {"comments_by_name.txt", REPORT_COMM_NAME, "Acme", "Bolt Inc", false},
    {"comments_by_date.txt", REPORT_COMM_DATE, "01-01-92", "12-31-93", false},
};

// The path is built from the source directory, because the tests run with a data directory as
// their working directory.
std::string GoldenPath(const char* name) {
  return std::string(ORVALIS_SOURCE_DIR "/tests/print/golden/") + name;
}

class ReportTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    AddFixedRecords();
  }
};

TEST_F(ReportTest, EachReportWritesItsSpoolFileByteForByteAndPrintsIt) {
  // Only the presence of the variable counts, so even an empty value turns updating on.
  const bool update = std::getenv("ORVALIS_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& g : kGolden) {
    SCOPED_TRACE(g.golden);
    reportme = g.report;
    // Set anew for each case, as printing clears it.
    mail1 = g.labels ? REPORT_LABELS : 0;
    SetRange(g.start, g.end);
    // Without this, a report that wrote no spool file would be judged by the one left from the
    // previous case.
    std::remove(PRN_SPOOL_NAME);
    PRN_RunReport(g.report);
    const std::string spool = Slurp(PRN_SPOOL_NAME);
    // The temporary stream is closed at the end of this statement, so the comparison below reads
    // the complete new file. In update mode it thus compares the report with itself.
    if (update) std::ofstream(GoldenPath(g.golden), std::ios::binary) << spool;
    EXPECT_EQ(spool, Slurp(GoldenPath(g.golden)));
    const std::string header = g.labels ? "" : Header(g.report);
    // The printer receives the header, the spool file unchanged, and a form feed. Equality also
    // shows that each run replaces the earlier output instead of adding to it.
    EXPECT_EQ(Printed(), header + spool + "\f");
    EXPECT_EQ(mail1, 0) << "the label option is off after printing";
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ReportTest, TheAddressBookHeaderIsTwoEmptyLinesTheCentredTitleAndAnEmptyLine) {
  reportme = REPORT_ADDRESS;
  // The same name at both ends selects just that entry, since both ends are inclusive.
  SetRange("Adams", "Adams");
  PrintAddr();
  // The title has 11 letters, and 34 blanks before it centre it in 80 columns: (80 - 11) / 2,
  // rounded down.
  EXPECT_EQ(Printed(), "\n\n" + std::string(34, ' ') +
                           "AddressBook\n\n"
                           "Adams, Ann\n1 Main St  Apt 2\nAlbany, NY 10001\nUSA\n"
                           "Phone 555-0100 - Birthdate mm-dd-yy\nComments: Likes tea\n\f");
}

// The texts are looked for anywhere in the report, so those in out must not occur inside an entry
// that belongs there. That is why "Smith, Sam" carries its comma: "Smith" alone would also match
// Smithson.
struct RangeCase {
  const char* what;
  int report;
  const char* start;
  const char* end;
  std::vector<std::string> in;   // texts the report holds
  std::vector<std::string> out;  // texts it must not hold
};

TEST_F(ReportTest, RangesKeepExactlyTheEntriesBetweenTheirEnds) {
  // The last case spans 1969 to 2068: its start year 69 is read as 1969 and its end year 68 as
  // 2068, so it holds both the 1992 and the 2026 entry.
  const RangeCase cases[] = {
      {"the end name is included, a longer name that begins with it is not",
       REPORT_ADDRESS,
       "Jackson",
       "Smith",
       {"Jackson, Jim", "Jones, Joe", "Smith, Sam"},
       {"Adams", "Smithson", "Zorro"}},
      {"a start letter that begins no name starts at the next name",
       REPORT_ADDRESS,
       "K",
       "Smithson",
       {"Smith, Sam", "Smithson, Sue"},
       {"Jones", "Jackson", "Zorro"}},
      {"the start name itself is the first, a name before it is not",
       REPORT_ADDRESS,
       "Jones",
       "Zorro",
       {"Jones, Joe", "Zorro, Zed"},
       {"Jackson"}},
      {"dates across years run in date order, not text order",
       REPORT_SCHE_DATE,
       "01-01-93",
       "03-31-94",
       {"01-01-93", "03-31-93", "02-15-94"},
       {"12-31-92", "06-01-26"}},
      {"a start date with no entry that day still starts there",
       REPORT_SCHE_DATE,
       "01-02-93",
       "12-31-94",
       {"03-31-93", "02-15-94"},
       {"01-01-93"}},
      {"two-digit years from 69 are the 1900s, below are the 2000s",
       REPORT_SCHE_DATE,
       "01-01-69",
       "12-31-68",
       {"12-31-92", "06-01-26"},
       {}},
  };
  for (const RangeCase& rc : cases) {
    SCOPED_TRACE(rc.what);
    std::string text;
    // The report is built in memory, with no spool file or printer involved, and the range is
    // passed unpadded.
    ASSERT_EQ(PRN_BuildReport(rc.report, {rc.start, rc.end}, false, "06-01-26", &text), 0);
    for (const std::string& s : rc.in) EXPECT_NE(text.find(s), std::string::npos) << s;
    for (const std::string& s : rc.out) EXPECT_EQ(text.find(s), std::string::npos) << s;
  }
}

TEST_F(ReportTest, ADateRangeRunsDayByDayWhateverTheSeparatorAndDayZeroFirst) {
  // The three additions probe the date walk: another separator, a day 00, and a day that February
  // does not have. The first two must be listed, the last one left out.
  AddSchedule("03/31/93", "am", "0800", "Call", "Gray", "1", "Slashed");
  AddSchedule("02-00-93", "am", "0800", "Call", "Gray", "1", "Day zero");
  AddSchedule("02-30-93", "am", "0800", "Call", "Gray", "1", "No such day");
  std::string text;
  ASSERT_EQ(PRN_BuildReport(REPORT_SCHE_DATE, {"01-01-93", "03-31-94"}, false, "", &text), 0);
  // Day 00 of February comes after January and before March. On 31 March the dashed date precedes
  // the slashed one, although its time is later.
  const size_t order[] = {text.find("New year call"), text.find("Day zero"),
                          text.find("Dentist"), text.find("Slashed"), text.find("Budget")};
  for (size_t i = 0; i < std::size(order); ++i) {
    // Checked before the order, because npos is the largest value and would pass as a position
    // after any other.
    ASSERT_NE(order[i], std::string::npos) << i << "\n" << text;
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << i << "\n" << text;
    }
  }
  EXPECT_EQ(text.find("No such day"), std::string::npos);
}

// More text than one piece of the spool file: the file holds the same
// bytes as the report built whole.
TEST_F(ReportTest, ALongReportIsSpooledByteForByteInPieces) {
  // Numbers from 1000 to 2499 all have four digits, so the names sort alike as text and as
  // numbers.
  for (int i = 0; i < 1500; ++i) AddAddress(("Many" + std::to_string(1000 + i)).c_str(), "Al", "Troy");
  std::string whole;
  ASSERT_EQ(PRN_BuildReport(REPORT_ADDRESS, {"A", "Zz"}, false, "", &whole), 0);
  // Guards the test itself: each added entry takes about 105 bytes, so 1500 give over 157,000,
  // above the 131,072 required here. A shorter report might fit in one piece and prove nothing.
  ASSERT_GT(whole.size(), 128u * 1024);
  reportme = REPORT_ADDRESS;
  SetRange("A", "Zz");
  PrintAddr();
  EXPECT_EQ(Slurp(PRN_SPOOL_NAME), whole);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ReportTest, AnEmptyRangeSaysNoDataYetAndPrintsNothing) {
  // Three ways to be empty: the ends reversed, a gap between Jones and Smith, and a start after
  // the last name.
  const std::pair<const char*, const char*> ranges[] = {
      {"Zorro", "Adams"}, {"Ka", "Kz"}, {"Zz", "Zzz"}};
  for (auto [start, end] : ranges) {
    SCOPED_TRACE(start);
    // Each case must see only its own message, not those of the cases before.
    ForgetShown();
    std::remove(PRN_SPOOL_NAME);
    reportme = REPORT_ADDRESS;
    SetRange(start, end);
    PrintAddr();
    EXPECT_EQ(Shown(), std::vector<std::string>{PRN_NO_DATA});
    EXPECT_EQ(Printed(), "");
    struct stat st;
    // The spool file must not even be created, which reading it as empty text would not show.
    EXPECT_NE(stat(PRN_SPOOL_NAME, &st), 0);
  }
}

TEST_F(ReportTest, PrintingLeavesABrowseInAnotherWindowWhereItWas) {
  // Two browses are left half way: one by address name, now at Jackson, and one over the schedule
  // entries of White. Both positions and both record buffers must survive the reports.
  ASSERT_EQ(DT_FSREC(DB_LAST_IDX), 0);
  ASSERT_EQ(DT_NXREC(DB_LAST_IDX), 0);  // at Jackson
  ASSERT_EQ(DT_FSSET(DB_NAME1_IDX, "White", 5), 0);
  UC0 address[3];
  UC1 schedule[3];
  std::memcpy(address, uc0, sizeof address);
  std::memcpy(schedule, uc1, sizeof schedule);
  for (int report : {REPORT_ADDRESS, REPORT_SCHE_NAME, REPORT_SCHE_DATE, REPORT_UNFINISHED}) {
    reportme = report;
    // The by-date report needs dates as its ends; the unfinished one takes no range and is given
    // the names regardless.
    const bool dates = report == REPORT_SCHE_DATE;
    SetRange(dates ? "01-01-90" : "A", dates ? "12-31-99" : "Z");
    PRN_RunReport(report);
  }
  EXPECT_NE(Printed(), "");
  EXPECT_EQ(std::memcmp(address, uc0, sizeof address), 0);
  EXPECT_EQ(std::memcmp(schedule, uc1, sizeof schedule), 0);
  // Moving on from Jackson gives Jones only if the reports put the index position back. The
  // schedule browse likewise goes on to White's other entry.
  ASSERT_EQ(DT_NXREC(DB_LAST_IDX), 0);
  EXPECT_STREQ(uc0[0].last, "Jones");
  ASSERT_EQ(DT_NXSET(DB_NAME1_IDX), 0);
  EXPECT_STREQ(uc1[0].name, "White");
  EXPECT_STREQ(uc1[0].date1, "12-31-92");
}

// The day of the last start-of-day reminder, not the wall clock's: after
// midnight the report still lists the day the reminder showed, and only
// entries of that whole date (not the same month and day of another year).
TEST_F(ReportTest, TodaysScheduleIsTheDayOfTheLastReminder) {
  AddSchedule("03-09-27", "am", "0800", "Call", "Black", "1", "Reminded day");
  AddSchedule("03-09-26", "am", "0900", "Call", "Black", "1", "Last year");
  AddSchedule("03-10-27", "am", "0800", "Call", "Black", "1", "Next day");
  // The order matters: the clock is set, CLOCK_Today records 9 March, and only then do the ticks
  // carry the time past midnight.
  WXT_SetClock(2027, 3, 9, 23, 59, 0);
  CLOCK_Today();  // what the reminder sets
  WXT_RunTicks(120 * 60);  // past midnight: now 10 March
  reportme = REPORT_TODAY;
  PrintToday();
  EXPECT_NE(Printed().find("Reminded day"), std::string::npos) << Printed();
  EXPECT_EQ(Printed().find("Last year"), std::string::npos) << Printed();
  EXPECT_EQ(Printed().find("Next day"), std::string::npos) << Printed();

  CLOCK_Today();  // the reminder runs again on the new day
  reportme = REPORT_TODAY;
  // The same call now lists 10 March, so the day is taken afresh from the last reminder and not
  // kept from the first print.
  PrintToday();
  EXPECT_NE(Printed().find("Next day"), std::string::npos) << Printed();
}

TEST_F(ReportTest, SameNameAndDateLeaveTheDateColumnToATabAndABlank) {
  std::string text;
  ASSERT_EQ(PRN_BuildReport(REPORT_SCHE_NAME, {"Brown", "Brown"}, false, "", &text), 0);
  // The mode and NOT DONE stand side by side with no blank between them; this is the expected
  // layout.
  EXPECT_NE(text.find("Name : Brown\n\t01-01-93  0900 am CallNOT DONE  New year call"),
            std::string::npos)
      << text;
  // The second and third entries share Brown's first date, so a tab stands in its place. The entry
  // of 06-01-26 starts a new date and prints it again.
  EXPECT_NE(text.find("\n\t\t  1000 am Call"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\t\t  0200 pm To Do"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\t06-01-26  0930 am Appointment"), std::string::npos) << text;
}

}  // namespace
