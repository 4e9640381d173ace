// The back ends that need no scheduler: the status maps, the file and the
// device ports, and the port settings.
#include "print/port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "print/print.h"
#include "tests/print/fixture.h"
#include "toolkit/testing.h"

namespace {

// The states are the IPP ones: 3 idle, 4 processing, 5 stopped. Reasons form a comma-separated
// list whose keywords may carry a severity suffix, so "media-empty-error" and plain "media-needed"
// both mean no paper, while "media-empty-nonsense" matches nothing. Lack of paper wins over
// "paused" when both are listed, a printer not accepting jobs is an I/O error, and absent
// attributes count as ready.
TEST(PrinterStatus, CupsStatesAndReasonsMapToPaperOrIoErrors) {
  struct Case {
    const char *state, *reasons, *accepting;
    int expected;
  } cases[] = {
      {"3", "none", "true", PRN_READY},
      {"4", "none", "true", PRN_READY},
      {"3", "media-empty-error", "true", maskbusy | masksel | maskout},
      {"5", "media-empty-error,paused", "true", maskbusy | masksel | maskout},
      {"3", "toner-low-warning,media-needed", "true", maskbusy | masksel | maskout},
      {"5", "paused", "true", maskbusy | maskio},
      {"3", "offline-report", "true", maskbusy | maskio},
      {"3", "none", "false", maskbusy | maskio},
      {"3", "media-empty-nonsense", "true", PRN_READY},
      {"3", "toner-low-warning", nullptr, PRN_READY},
      {nullptr, nullptr, nullptr, PRN_READY},
  };
  for (const Case& k : cases) {
    // A string cannot be built from a null pointer, so the absent attributes are shown as a dash.
    SCOPED_TRACE(std::string(k.state ? k.state : "-") + " " + (k.reasons ? k.reasons : "-"));
    EXPECT_EQ(PRN_CupsStatus(k.state, k.reasons, k.accepting), k.expected);
  }
}

TEST(PrinterStatus, KernelLinesMapToTheProgramsBits) {
  // The error line is active low: LP_PERRORP set means no error. A ready printer therefore shows
  // all three bits, and a value of 0 is a printer that is off, not one without complaints.
  const int ok = LP_PBUSY | LP_PSELECD | LP_PERRORP;
  struct Case {
    const char* what;
    int lp;
    bool out, io;
  } cases[] = {
      {"on line", ok, false, false},
      {"paper out (nERROR low too)", LP_PBUSY | LP_PSELECD | LP_POUTPA, true, false},
      {"not selected", LP_PBUSY | LP_PERRORP, false, true},
      {"error line low", LP_PBUSY | LP_PSELECD, false, true},
      {"off: every line low", 0, false, true},
  };
  // The paper-out row has its error line low as well, yet must not be reported as an I/O error, so
  // the paper test has to take precedence.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int st = PRN_DeviceStatus(k.lp);
    // Comparing with the whole mask demands each of its bits; a plain nonzero test would pass on a
    // single shared bit.
    EXPECT_EQ((st & maskout) == maskout, k.out);
    EXPECT_EQ((st & maskio) == maskio, k.io);
  }
}

// Adds nothing to the fixture; it only gives these tests a group name of their own.
class PortTest : public PrintTest {};

TEST_F(PortTest, TheFilePortHoldsTheBytesAsTheyWouldReachThePrinter) {
  auto port = PRN_OpenPort(("file:" + dir_ + "/out").c_str());
  EXPECT_FALSE(PRN_Failed(port->init()));
  std::string bytes;
  // The pattern runs through the values 0 to 250, including zero bytes and line ends, so a
  // translated or dropped byte shows. Since 251 is prime, the pattern does not line up with
  // power-of-two buffers, and a block written twice or out of place shows too.
  for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(i % 251));
  // Reading each byte as unsigned keeps values above 127 from turning negative on the way to put.
  for (unsigned char ch : bytes) ASSERT_FALSE(PRN_Failed(port->put(ch)));
  EXPECT_FALSE(PRN_Failed(port->end()));
  EXPECT_EQ(Slurp(dir_ + "/out"), bytes);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/out").c_str(), &st), 0);
  // The mask 077 covers all rights of the group and of others, none of which may be set on a new
  // report file.
  EXPECT_EQ(st.st_mode & 077, 0u);

  auto nowhere = PRN_OpenPort(("file:" + dir_ + "/no/such/dir/out").c_str());
  EXPECT_TRUE(PRN_Failed(nowhere->init()));
  // After a failed init the port must go on failing, rather than accept bytes that go nowhere.
  EXPECT_TRUE(PRN_Failed(nowhere->put('x')));
}

// The file back end writes only to a file of the user's own: never
// through a symbolic link (planted in a shared directory, it would send the
// report elsewhere), never into another user's file, a FIFO or a
// directory, nor one with a second name; an existing file of the user's
// own is made owner-only before the report goes in.
TEST_F(PortTest, TheFilePortRefusesWhatIsNotAFileOfTheUsersOwn) {
  // Both the symbolic link and the hard link lead to this file, so its text at the end tells
  // whether anything was written through them.
  const std::string target = dir_ + "/elsewhere";
  std::ofstream(target) << "keep";
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;
    const char* why;  // the end of the reason
  } cases[] = {
      {"link", [&](const std::string& p) { ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0); },
       " is a symbolic link: nothing is written through it."},
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       " is not a regular file."},
      {"dir", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
       " cannot be written: Is a directory."},
      {"second-name", [&](const std::string& p) { ASSERT_EQ(link(target.c_str(), p.c_str()), 0); },
       " has other names (hard links): nothing is written to it."},
      {"theirs",
       [](const std::string& p) {
         std::ofstream(p) << "theirs";
         // Only root can give a file away. For other users the file stays their own, and the loop
         // below skips the case.
         if (geteuid() == 0) {
           ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
         }
       },
       " belongs to another user."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = dir_ + "/" + k.name;
    k.plant(path);
    if (std::string(k.name) == "theirs" && geteuid() != 0) continue;  // needs root to plant
    auto port = PRN_OpenPort(("file:" + path).c_str());
    // The FIFO has no reader, so a port that opened it in the ordinary blocking way would hang
    // here instead of failing.
    EXPECT_TRUE(PRN_Failed(port->init()));
    EXPECT_TRUE(PRN_Failed(port->put('x')));
    EXPECT_EQ(port->problem(), path + k.why);
  }
  EXPECT_EQ(Slurp(target), "keep");
  EXPECT_EQ(Slurp(dir_ + "/theirs"), "theirs");

  // An existing file of the user's own, readable by all: owner-only first.
  const std::string mine = dir_ + "/mine";
  // The old text is longer than the new on purpose: if the file were not emptied first, its tail
  // would remain after "new".
  std::ofstream(mine) << "an old report, longer than the new one";
  ASSERT_EQ(chmod(mine.c_str(), 0644), 0);
  auto port = PRN_OpenPort(("file:" + mine).c_str());
  ASSERT_FALSE(PRN_Failed(port->init()));
  struct stat st;
  ASSERT_EQ(stat(mine.c_str(), &st), 0);
  // Checked between init and the first put, because the rights must be narrowed before any report
  // text is in the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (unsigned char ch : std::string("new")) ASSERT_FALSE(PRN_Failed(port->put(ch)));
  EXPECT_FALSE(PRN_Failed(port->end()));
  EXPECT_EQ(Slurp(mine), "new");
}

// A printer prompt keeps its text and says what is wrong on a line of its
// own: here a file that cannot be created.
TEST_F(PortTest, APromptAddsWhatIsWrongOnALineOfItsOwn) {
  const std::string path = dir_ + "/no/such/dir/out";
  // Replaces the printer file set up by the fixture; the port is to be opened from this setting
  // when printing starts.
  setenv("ORVALIS_PRINTER", ("file:" + path).c_str(), 1);
  reportme = REPORT_ADDRESS;
  ASSERT_EQ(PRN_WriteSpool("abc\n", 4), 1);
  // The fixture answers OK by default. Cancel ends the printing after the first prompt, so exactly
  // one message is expected.
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  StartPrint();
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(PRN_CHECK_PRINTER) +
                                              "\nThe directory of " + path + " does not exist."});
}

TEST_F(PortTest, TheDevicePortReportsAnAbsentPrinterAtOnceAndWritesToAPresentOne) {
  // A FIFO plays the printer: without a reader it behaves like a device with nobody there, and
  // with one it takes bytes.
  const std::string fifo = dir_ + "/lp0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto port = PRN_OpenPort(("device:" + fifo).c_str());
  // Nobody at the other end: the open fails at once instead of waiting.
  EXPECT_TRUE(PRN_Failed(port->init()));
  EXPECT_TRUE(PRN_Failed(port->put('x')));
  EXPECT_EQ(port->problem(), "Nothing answers at " + fifo + " (the printer is off or unplugged).");
  auto missing = PRN_OpenPort(("device:" + dir_ + "/lp9").c_str());
  EXPECT_TRUE(PRN_Failed(missing->init()));
  EXPECT_EQ(missing->problem(), "There is no device " + dir_ + "/lp9.");
  // Not a printer: a plain file is not written over.
  std::ofstream(dir_ + "/notes") << "keep";
  auto plain = PRN_OpenPort(("device:" + dir_ + "/notes").c_str());
  EXPECT_TRUE(PRN_Failed(plain->init()));
  EXPECT_TRUE(PRN_Failed(plain->put('x')));
  EXPECT_EQ(plain->problem(), dir_ + "/notes is not a printer device (for a file, use file:" + dir_ + "/notes).");
  EXPECT_EQ(Slurp(dir_ + "/notes"), "keep");

  std::string got;
  std::thread reader([&] {
    // This open waits until the port opens the writing end, and read returns 0 only once that end
    // is closed. The thread therefore finishes only if the port really closes the device.
    int fd = open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(fd);
  });
  // Starts as a failure so that the loop is entered.
  int st = maskio;
  // The reader thread may not have opened its end yet, so init is repeated on the same port, up to
  // 500 times with 10 ms between, about five seconds in all. This also requires that init can be
  // called again after failing.
  for (int i = 0; i < 500 && PRN_Failed(st); ++i) {
    st = port->init();
    if (PRN_Failed(st)) usleep(10000);
  }
  ASSERT_FALSE(PRN_Failed(st));
  std::string bytes(3000, 'p');
  for (unsigned char ch : bytes) ASSERT_FALSE(PRN_Failed(port->put(ch)));
  EXPECT_FALSE(PRN_Failed(port->end()));
  // The thread writes to got, so it must have ended before the text is compared.
  reader.join();
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(port->delivered(), "Sent to " + fifo);
}

TEST_F(PortTest, APrinterDeviceThatStopsTakingBytesTimesOutInsteadOfHanging) {
  const std::string fifo = dir_ + "/lp0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A non-blocking open for reading succeeds without a writer, so the test needs no second thread.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there, but never reads
  ASSERT_GE(reader, 0);
  auto port = PRN_OpenPort(("device:" + fifo).c_str());
  ASSERT_FALSE(PRN_Failed(port->init()));
  int st = PRN_READY;
  // The bytes pile up in the FIFO until it is full and a write cannot go on. The limit of
  // 1,048,576 bytes is far above the usual pipe capacity, and only keeps the loop finite if no
  // error ever comes.
  for (int i = 0; i < 1 << 20 && !PRN_Failed(st); ++i) st = port->put('x');
  // A timeout must set the I/O error bits as well as its own.
  EXPECT_EQ(st & masktout, masktout);
  EXPECT_EQ(st & maskio, maskio);
  port->abandon();
  close(reader);
}

TEST_F(PortTest, APrinterDeviceWhoseFarEndWentAwayIsAnErrorNotTheEndOfTheProgram) {
  const std::string fifo = dir_ + "/lp0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto port = PRN_OpenPort(("device:" + fifo).c_str());
  ASSERT_FALSE(PRN_Failed(port->init()));
  // With the last reader gone, a write raises SIGPIPE, whose default action ends the process. The
  // port has to turn that into an error status.
  close(reader);
  int st = PRN_READY;
  for (int i = 0; i < 4096 && !PRN_Failed(st); ++i) st = port->put('x');
  // A port may hold bytes back until the end, so if no put has failed the error must appear here.
  if (!PRN_Failed(st)) st = port->end();
  EXPECT_EQ(st & maskio, maskio);
}

TEST_F(PortTest, AnUnknownSettingAsksToCheckThePrinterAndCancelLeavesCleanly) {
  // This value has none of the accepted forms, so no port can be chosen from it and the message
  // has to quote it.
  setenv("ORVALIS_PRINTER", "lpt1", 1);
  reportme = REPORT_ADDRESS;
  ASSERT_EQ(PRN_WriteSpool("abc\n", 4), 1);
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  StartPrint();
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(PRN_CHECK_PRINTER) +
                                              "\nThe printer setting \"lpt1\" is not one of cups, "
                                              "cups:QUEUE, device:PATH, file:PATH."});
  // Cancelling must also clear the label option, or it would carry over to the next report.
  EXPECT_EQ(ddexit, 0);
  EXPECT_EQ(mail1, 0);
}

}  // namespace
