// The CUPS back end against a private scheduler: cupsd from Debian's cups
// package, started in a temporary directory of its own (configuration,
// spool, cache, logs and a Unix socket; no network), with queues whose
// device is a tiny backend that copies each job into a file. The tests are
// skipped, saying why, only where cupsd cannot be started.
#include <cups/cups.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "print/print.h"
#include "print/setup.h"
#include "tests/print/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

// Handed to posix_spawn so that the scheduler inherits the environment of the test process.
extern char** environ;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsLib = "/usr/lib/cups";

// Connecting proves that the scheduler is listening, which the mere existence of the socket file
// would not. The address starts zeroed and strncpy stops one byte short, so the path stays
// terminated; an overlong one is cut.
bool Accepts(const std::string& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Every test gets its own scheduler and directory. A pid_ of 0 means there is no child to signal
// or reap, and an empty root_ means there is no directory to remove; TearDown relies on both after
// a SetUp that stopped early.
class CupsTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so it has to be checked
    // for here.
    if (HasFatalFailure()) return;
    // libcups lets these variables name the default destination, which would take precedence over
    // the office queue configured below.
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    if (access(kCupsd, X_OK) != 0) GTEST_SKIP() << "cupsd not installed (" << kCupsd << ")";
    StartScheduler();
  }

  void TearDown() override {
    // The scheduler goes first because it keeps its spool, logs and socket in the directory
    // removed next.
    StopScheduler();
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    PrintTest::TearDown();
  }

  void StartScheduler() {
    char pattern[] = "/tmp/orvalis-cups-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The backend runs as the scheduler's unprivileged user when cupsd runs
    // as root: it must reach the output directory.
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    for (const char* d :
         {"conf", "spool", "cache", "state", "tmp", "log", "bin", "bin/backend", "out"})
      ASSERT_EQ(mkdir((root_ + "/" + d).c_str(), 0755), 0) << d;
    // Only root may give the directory away, and the lp user may not exist; in either case lp
    // stays null and the owner is unchanged.
    passwd* lp = geteuid() == 0 ? getpwnam("lp") : nullptr;
    if (lp) {
      ASSERT_EQ(chown((root_ + "/out").c_str(), lp->pw_uid, lp->pw_gid), 0);
    }
    // ServerBin points to the private bin directory, so the installed helper directories are
    // linked into it where they exist. The backend directory is not linked: it holds just the
    // capture script.
    for (const char* d : {"daemon", "filter", "notifier", "monitor"}) {
      std::string from = std::string(kCupsLib) + "/" + d;
      if (access(from.c_str(), F_OK) == 0) {
        ASSERT_EQ(symlink(from.c_str(), (root_ + "/bin/" + d).c_str()), 0);
      }
    }
    const std::string backend = root_ + "/bin/backend/capture";
    // Called without arguments, the script answers device discovery. For a job, the sixth argument
    // names the data file, and without it the data comes on standard input. Writing to a .part
    // file and renaming it means the final name appears only once the job is complete, which
    // Received depends on.
    std::ofstream(backend)
        << "#!/bin/sh\n"
           "# capture:PATH - each job's data into PATH\n"
           "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
           "out=\"${DEVICE_URI#capture:}\"\n"
           "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" "
           "\"$out\"\n";
    ASSERT_EQ(chmod(backend.c_str(), 0755), 0);
    socket_ = root_ + "/cups.sock";
    std::ofstream(root_ + "/conf/cupsd.conf")
        << "Listen " << socket_ << "\n"
        << "LogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
           "ErrorPolicy abort-job\nMaxJobs 0\nPreserveJobHistory No\n"
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(root_ + "/conf/cups-files.conf")
        << "ServerRoot " << root_ << "/conf\nRequestRoot " << root_ << "/spool\n"
        << "CacheDir " << root_ << "/cache\nStateDir " << root_ << "/state\n"
        << "TempDir " << root_ << "/tmp\nServerBin " << root_ << "/bin\n"
        << "ErrorLog " << root_ << "/log/error_log\nAccessLog " << root_ << "/log/access_log\n"
        << "PageLog " << root_ << "/log/page_log\nPrintcap " << root_ << "/printcap\n";
    // One queue for each situation tested: office is idle and the default, stopped is paused, and
    // empty is idle but reports that its paper has run out.
    std::ofstream(root_ + "/conf/printers.conf")
        << "<DefaultPrinter office>\nDeviceURI capture:" << root_ << "/out/office\n"
        << "State Idle\nAccepting Yes\n</DefaultPrinter>\n"
        << "<Printer stopped>\nDeviceURI capture:" << root_ << "/out/stopped\n"
        << "State Stopped\nAccepting Yes\n</Printer>\n"
        << "<Printer empty>\nDeviceURI capture:" << root_ << "/out/empty\n"
        << "State Idle\nReason media-empty-error\nAccepting Yes\n</Printer>\n";

    std::string conf = root_ + "/conf/cupsd.conf", files = root_ + "/conf/cups-files.conf";
    // The -f option keeps cupsd in the foreground, so pid_ stays the process that waitpid and kill
    // must address. conf and files own the buffers passed here and must outlive the spawn call.
    char* argv[] = {const_cast<char*>(kCupsd),
                    const_cast<char*>("-f"),
                    const_cast<char*>("-c"),
                    conf.data(),
                    const_cast<char*>("-s"),
                    files.data(),
                    nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    std::string log = root_ + "/log/cupsd.out";
    posix_spawn_file_actions_addopen(&io, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error is duplicated from descriptor 1, so this action has to follow the one that
    // opens the log there.
    posix_spawn_file_actions_adddup2(&io, 1, 2);
    int rc = posix_spawn(&pid_, kCupsd, &io, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&io);
    // posix_spawn returns the error number itself. After a failure pid_ has no reliable value, so
    // it is cleared to keep StopScheduler from signalling another process.
    if (rc != 0) {
      pid_ = 0;
      GTEST_SKIP() << "cupsd cannot be started: " << std::strerror(rc);
    }
    // Waits up to about 10 seconds, 200 rounds of 50 ms. A scheduler that exits early is noticed
    // at once by waitpid, which also reaps it, so its pid must be forgotten.
    for (int i = 0; i < 200 && !Accepts(socket_); ++i) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        GTEST_SKIP() << "cupsd cannot run here; its log:\n"
                     << Slurp(log) << Slurp(root_ + "/log/error_log");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!Accepts(socket_)) {
      StopScheduler();
      GTEST_SKIP() << "cupsd did not open its socket; its log:\n"
                   << Slurp(root_ + "/log/error_log");
    }
    // libcups tracks the server set by cupsSetServer separately for each thread; the environment
    // variable covers code that has not set one.
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());
  }

  // May be called again after the child is gone. SIGTERM gets about 5 seconds (100 rounds of 50
  // ms) to work; after that SIGKILL and a blocking wait make sure that no process or zombie
  // remains.
  void StopScheduler() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // What the queue's device received, once the job is through.
  std::string Received(const char* queue) {
    const std::string path = root_ + "/out/" + queue;
    // Printing is asynchronous, so this polls for up to about 30 seconds. The file can be read as
    // soon as it exists, because the backend renames it into place when complete.
    for (int i = 0; i < 600 && access(path.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Slurp(path);
  }

  std::string root_, socket_;
  pid_t pid_ = 0;
};

// The records' ISO 8859-1 bytes, as UTF-8.
std::string Utf8(const std::string& latin1) {
  std::string out;
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and pass
  // for ASCII.
  for (unsigned char ch : latin1) {
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else {
      // Two bytes are enough for Latin-1. For 0xFC, the top two bits give 0xC0 | 3 = 0xC3 and the
      // low six give 0x80 | 0x3C = 0xBC.
      out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

// The job is UTF-8 text, so "Müller" prints right; the spool file keeps
// the records' bytes. The finished print says where it went.
TEST_F(CupsTest, AReportGoesToTheDefaultDestinationAsUtf8Text) {
  unsetenv("ORVALIS_PRINTER");
  AddFixedRecords();
  AddAddress("M\xFCller", "J\xFCrgen", "K\xF6ln");
  reportme = REPORT_ADDRESS;
  SetRange("Jackson", "Smith");
  PrintAddr();
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  // Only the beginning is compared, since the job number is not known in advance.
  EXPECT_EQ(shown[0].rfind("Sent to office, job ", 0), 0u) << shown[0];
  const std::string spool = Slurp(PRN_SPOOL_NAME);
  ASSERT_NE(spool.find("M\xFCller, J\xFCrgen"), std::string::npos);
  ASSERT_NE(spool.find("Smith, Sam"), std::string::npos);
  EXPECT_EQ(Received("office"), Utf8(Header(REPORT_ADDRESS) + spool + "\f"))
      << Slurp(root_ + "/log/error_log");
}

// A job larger than the pieces the port holds in memory arrives whole and
// in order.
TEST_F(CupsTest, AReportOfManyPiecesArrivesWhole) {
  unsetenv("ORVALIS_PRINTER");
  for (int i = 0; i < 1200; ++i) {
    char last[16];
    std::snprintf(last, sizeof last, "M\xFCller%04d", i);
    AddAddress(last, "J\xFCrgen", "K\xF6ln");
  }
  reportme = REPORT_ADDRESS;
  SetRange("Jackson", "Smith");
  PrintAddr();
  const std::string spool = Slurp(PRN_SPOOL_NAME);
  // Makes sure that the report really exceeds two pieces of 64 KiB, 131072 bytes; with less, the
  // test would prove nothing about joining them.
  ASSERT_GT(Utf8(spool).size(), 2u * 64 * 1024);
  ASSERT_NE(spool.find("M\xFCller1199"), std::string::npos);
  // As printed: a header on every page, a form feed after every 50 lines.
  std::string printed = Header(REPORT_ADDRESS);
  int lines = 0;
  for (char ch : spool) {
    // The break goes in front of the 51st newline. That newline then opens the new page without
    // being counted, so each further break comes 51 newlines after the one before.
    if (ch == '\n' && ++lines > 50) {
      printed += "\f" + Header(REPORT_ADDRESS);
      lines = 0;
    }
    printed += ch;
  }
  const std::string received = Received("office");
  // The sizes are compared first and the texts only as a truth value, so a mismatch reports two
  // numbers instead of dumping both long reports.
  EXPECT_EQ(received.size(), Utf8(printed + "\f").size());
  EXPECT_TRUE(received == Utf8(printed + "\f")) << Slurp(root_ + "/log/error_log");
}

// The set-up dialog lists the scheduler's destinations, the default
// marked; Enter on a line picks it as OK does.
TEST_F(CupsTest, PrinterSetupListsTheDestinationsAndEnterOnALinePicksIt) {
  unsetenv("ORVALIS_PRINTER");
  PrinterSetupOn();
  ASSERT_EQ(WXT_MenuCommand("PrinterSetup"), 1);
  std::vector<std::string> rows;
  // Rows are numbered from 1. The selection starts on the default, office, so one Down reaches
  // stopped, the name expected in the set-up file below.
  WhenModal([&](WindowPtr d) {
    for (int r = 1; r <= SLCT_Count(d, 7); ++r) rows.push_back(SLCT_GetRow(d, 7, r));
    EXPECT_EQ(std::string(SLCT_GetSelected(d, 7)), "office *");
    WXT_KeyNamed("Down");
    WXT_KeyNamed("Enter");
  });
  WXT_RunUntilIdle();
  EXPECT_EQ(rows, (std::vector<std::string>{"empty", "office *", "stopped"}));
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_EQ(Slurp(PRN_SETUP_FILE), "cups:stopped\n");
  EXPECT_EQ(PRN_ActiveSetting(), "cups:stopped");
}

TEST_F(CupsTest, AStoppedQueueAsksToCheckThePrinterAndCancelQueuesNoJob) {
  setenv("ORVALIS_PRINTER", "cups:stopped", 1);
  AddFixedRecords();
  reportme = REPORT_UNFINISHED;
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  PrintUnfinish();
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(PRN_CHECK_PRINTER) +
                                              "\nThe CUPS queue stopped is stopped (paused)."});
  cups_job_t* jobs = nullptr;
  // Asks for the jobs of all users in any state, finished ones included. The result is -1 if the
  // query fails, so expecting 0 also proves that the scheduler answered.
  int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "stopped", 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(n, jobs);
  EXPECT_EQ(n, 0);
}

TEST_F(CupsTest, AQueueOutOfPaperAsksForPaperAndOkAsksAgain) {
  setenv("ORVALIS_PRINTER", "cups:empty", 1);
  AddFixedRecords();
  reportme = REPORT_UNFINISHED;
  // One handler for each expected prompt, in order: the first asks again, the second gives up.
  // Automatic answers are switched off below so that the keys decide, and the two equal texts
  // prove that the prompt came twice.
  WhenModal([](WindowPtr) { WXT_KeyNamed("Enter"); });   // OK: still empty
  WhenModal([](WindowPtr) { WXT_KeyNamed("Escape"); });  // Cancel
  WXT_AutoAnswer(WXT_ANSWER_NONE);
  PrintUnfinish();
  const std::string paper =
      std::string(PRN_NO_PAPER) + "\nThe CUPS queue empty is out of paper (media-empty-error).";
  EXPECT_EQ(Shown(), (std::vector<std::string>{paper, paper}));
  // A nonzero result means that the file does not exist, so nothing reached the device.
  EXPECT_NE(access((root_ + "/out/empty").c_str(), F_OK), 0);
}

TEST_F(CupsTest, AQueueThatDoesNotExistAsksToCheckThePrinter) {
  setenv("ORVALIS_PRINTER", "cups:nosuchqueue", 1);
  AddFixedRecords();
  reportme = REPORT_TODAY;
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  PrintToday();
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(PRN_CHECK_PRINTER) +
                                              "\nCUPS has no queue \"nosuchqueue\"."});
}

// No scheduler at all (and no setting): the printer prompt, and Cancel
// leaves cleanly. Needs no cupsd.
TEST_F(PrintTest, WithNoCupsSchedulerPrintingAsksToCheckThePrinter) {
  unsetenv("ORVALIS_PRINTER");
  // Nothing listens on this path, so connecting fails even on a machine with a scheduler of its
  // own.
  const std::string nowhere = dir_ + "/no-cupsd.sock";
  setenv("CUPS_SERVER", nowhere.c_str(), 1);
  cupsSetServer(nowhere.c_str());
  AddFixedRecords();
  reportme = REPORT_UNFINISHED;
  WXT_AutoAnswer(WXT_ANSWER_CANCEL);
  PrintUnfinish();
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(PRN_CHECK_PRINTER) +
                                              "\nNo CUPS scheduler is running (cupsd)."});
  EXPECT_EQ(ddexit, 0);
}

}  // namespace
