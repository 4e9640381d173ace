// The spool printer over a scripted port: page headers and breaks, the
// labels mode, the printer prompts with OK and Cancel; and the spool
// file's own safety.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "print/print.h"
#include "tests/print/fixture.h"
#include "toolkit/testing.h"

namespace {

class SpoolTest : public PrintTest {
 protected:
  // The length is passed on its own, so the text needs no closing NUL.
  static void Spool(const std::string& text) {
    ASSERT_EQ(PRN_WriteSpool(text.data(), static_cast<long>(text.size())), 1);
  }
  // "line 1\n" ... "line n\n".
  static std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
  }
  static std::vector<WXT_BoxRecord> Boxes() { return WXT_Transcript(); }
};

TEST_F(SpoolTest, PagesCarryTheHeaderAndFiftyOneLinesTheLastWithoutItsLineFeed) {
  reportme = REPORT_SCHE_DATE;
  const std::string h = Header(REPORT_SCHE_DATE);
  // Takes its argument by value, so pop_back() shortens a copy.
  auto without_last_lf = [](std::string s) {
    s.pop_back();
    return s;
  };
  struct Case {
    int lines;
    std::string expected;
  } cases[] = {
      {50, h + Lines(1, 50) + "\f"},
      {51, h + without_last_lf(Lines(1, 51)) + "\f" + h + "\n" + "\f"},
      {52, h + without_last_lf(Lines(1, 51)) + "\f" + h + "\n" + Lines(52, 52) + "\f"},
      {120, h + without_last_lf(Lines(1, 51)) + "\f" + h + "\n" + without_last_lf(Lines(52, 102)) +
                "\f" + h + "\n" + Lines(103, 120) + "\f"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines);
    Spool(Lines(1, k.lines));
    FakePort port;
    StartPrintOn(port);
    EXPECT_EQ(port.taken, k.expected);
    EXPECT_EQ(port.ends, 1);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SpoolTest, LabelsHaveNoHeaderNorPageBreakButStillTheClosingFormFeed) {
  reportme = REPORT_ADDRESS;
  mail1 = REPORT_LABELS;
  Spool(Lines(1, 120));
  FakePort port;
  StartPrintOn(port);
  EXPECT_EQ(port.taken, Lines(1, 120) + "\f");
  // Printing puts the labels mode back to 0, so the next report is not taken for labels.
  EXPECT_EQ(mail1, 0);
}

TEST_F(SpoolTest, OutOfPaperThenOkPrintsTheInterruptedByteOnce) {
  reportme = REPORT_ADDRESS;
  Spool("abc\n");
  FakePort port;
  // The header fills bytes 0 to size - 1, "a" is at size and "b" at size + 1.
  const size_t k = Header(REPORT_ADDRESS).size() + 1;  // the "b"
  // One entry for each byte up to "b"; the entries before it stay empty, so those bytes are taken
  // at the first try.
  port.script.resize(k + 1);
  port.script[k] = {maskbusy | maskout};
  WXT_AutoAnswer(WXT_ANSWER_OK);
  StartPrintOn(port);
  EXPECT_EQ(port.taken, Header(REPORT_ADDRESS) + "abc\n\f");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].kind, "okbox");
  EXPECT_EQ(Boxes()[0].title, PRN_ERROR_TITLE);
  EXPECT_EQ(Boxes()[0].text, PRN_NO_PAPER);
  EXPECT_EQ(ddexit, 0);
}

TEST_F(SpoolTest, PaperAndIoErrorTogetherAskBothThenResend) {
  reportme = REPORT_ADDRESS;
  Spool("x\n");
  FakePort port;
  // Two failures on the very first byte. Paper and I/O error together bring two boxes, paper
  // first; the time-out on the second try brings one more; the third try is taken. That makes the
  // three texts below.
  port.script = {{maskout | maskio, masktout}};
  StartPrintOn(port);
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{PRN_NO_PAPER, PRN_CHECK_PRINTER, PRN_CHECK_PRINTER}));
  EXPECT_EQ(port.taken, Header(REPORT_ADDRESS) + "x\n\f");
}

// "abc\n" is four bytes, so size + 2 is the "c" and size + 4 the closing form feed.
TEST_F(SpoolTest, CancelGivesUpAndNothingMoreIsSentOrAsked) {
  const std::string h = Header(REPORT_ADDRESS);
  struct Case {
    const char* what;
    size_t at;  // the byte that fails
  } cases[] = {{"on the first byte of the header", 0},
               {"in the text", h.size() + 2},
               {"on the closing form feed", h.size() + 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ForgetShown();
    reportme = REPORT_ADDRESS;
    Spool("abc\n");
    FakePort port;
    port.script.resize(k.at + 1);
    // A second failure is scripted though one box is expected: a retry after Cancel would show as
    // a second text.
    port.script[k.at] = {maskbusy | maskio, maskbusy | maskio};
    WXT_AutoAnswer(WXT_ANSWER_CANCEL);
    StartPrintOn(port);
    EXPECT_EQ(port.taken, (h + "abc\n").substr(0, k.at));
    EXPECT_EQ(Shown(), std::vector<std::string>{PRN_CHECK_PRINTER});
    EXPECT_EQ(port.abandons, 1);
    EXPECT_EQ(port.ends, 0) << "a given-up printing is never delivered";
    EXPECT_EQ(ddexit, 0);
  }
}

// Here each byte is taken and the failure comes from ending the job. OK ends it again, hence two
// ends; Cancel abandons it after the first.
TEST_F(SpoolTest, APrinterFailingAtTheEndIsAskedAgainAndCancelDropsTheJob) {
  reportme = REPORT_ADDRESS;
  Spool("abc\n");
  FakePort ok_later;
  ok_later.end_script = {maskbusy | maskio};
  WXT_AutoAnswer(WXT_ANSWER_OK);
  StartPrintOn(ok_later);
  EXPECT_EQ(ok_later.ends, 2);
  EXPECT_EQ(ok_later.abandons, 0);

  FakePort given_up;
  given_up.end_script = {maskbusy | maskout};
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  // No new Spool() is needed: the spool file outlives a printing, and the second job reads the
  // same one.
  StartPrintOn(given_up);
  EXPECT_EQ(given_up.ends, 1);
  EXPECT_EQ(given_up.abandons, 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{PRN_CHECK_PRINTER, PRN_NO_PAPER}));
}

TEST_F(SpoolTest, AMissingOrForeignSpoolFileIsNotRead) {
  FakePort port;
  StartPrintOn(port);  // none yet
  ASSERT_EQ(symlink("/etc/hostname", PRN_SPOOL_NAME), 0);
  StartPrintOn(port);
  EXPECT_EQ(Shown(), (std::vector<std::string>{PRN_CANT_READ, PRN_CANT_READ}));
  EXPECT_EQ(port.taken, "");
  // The spool file is checked before the port is touched, so not even an init reaches the printer.
  EXPECT_EQ(port.inits, 0);
}

TEST_F(SpoolTest, TheSpoolFileIsOwnerOnlyAndReplacesOnlyItself) {
  { std::ofstream(PRN_SPOOL_NAME) << "an older and longer report"; }
  // Wider rights than wanted, so the check for 0600 shows that an existing file is tightened too.
  ASSERT_EQ(chmod(PRN_SPOOL_NAME, 0644), 0);
  Spool("new");
  struct stat st;
  ASSERT_EQ(stat(PRN_SPOOL_NAME, &st), 0);
  // 07777 also covers the set-user, set-group and sticky bits, which must be off.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // "new" is shorter than the old text, so a file that was not cut would still show its tail.
  EXPECT_EQ(Slurp(PRN_SPOOL_NAME), "new");

  // A symbolic link, a second name of another file, a FIFO: refused, and
  // what they lead to is left as it was.
  std::ofstream("victim") << "keep me";
  ASSERT_EQ(unlink(PRN_SPOOL_NAME), 0);
  ASSERT_EQ(symlink("victim", PRN_SPOOL_NAME), 0);
  EXPECT_EQ(PRN_WriteSpool("x", 1), 0);
  ASSERT_EQ(unlink(PRN_SPOOL_NAME), 0);
  // A hard link looks like a regular file, so a check of the file type alone would let it through
  // and "victim" would be overwritten.
  ASSERT_EQ(link("victim", PRN_SPOOL_NAME), 0);
  EXPECT_EQ(PRN_WriteSpool("x", 1), 0);
  EXPECT_EQ(Slurp("victim"), "keep me");
  ASSERT_EQ(unlink(PRN_SPOOL_NAME), 0);
  // A FIFO has no reader here: a plain blocking open for writing would hang the test instead of
  // failing.
  ASSERT_EQ(mkfifo(PRN_SPOOL_NAME, 0600), 0);
  EXPECT_EQ(PRN_WriteSpool("x", 1), 0);
}

TEST_F(SpoolTest, AReportWhoseSpoolFileCannotBeWrittenIsNotPrinted) {
  AddFixedRecords();
  std::ofstream("victim") << "keep me";
  ASSERT_EQ(symlink("victim", PRN_SPOOL_NAME), 0);
  reportme = REPORT_UNFINISHED;
  PrintUnfinish();
  EXPECT_EQ(Shown(), std::vector<std::string>{PRN_CANT_WRITE});
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(Slurp("victim"), "keep me");
}

TEST_F(SpoolTest, ASpoolFileCutShortByAFullDiskIsNotPrinted) {
  AddFixedRecords();
  // Enough entries for several pieces of the spool file: the first one
  // already fails, the ones after it must not hide that.
  for (int i = 0; i < 1500; ++i) AddAddress(("Many" + std::to_string(1000 + i)).c_str(), "Al", "Troy");
  // By default the signal would kill the test process.
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  struct rlimit small = {200, RLIM_INFINITY};
  // The limit holds for each file the process writes, so the records have to be stored before it
  // is set. The soft limit of 200 bytes is the one that takes effect.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  reportme = REPORT_ADDRESS;
  SetRange("A", "Z");
  PrintAddr();
  EXPECT_EQ(Shown(), std::vector<std::string>{PRN_CANT_WRITE});
  EXPECT_EQ(Printed(), "");
}

}  // namespace
