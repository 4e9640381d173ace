// The spool file and the spool printer: "tempfile.000" written safely, read
// back and sent byte by byte to the printer port, with the page header at
// the top of each page and a form feed after every 50 lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "print/print.h"
#include "toolkit/toolkit.h"

int c = 0;       // the byte the spool printer sends next
int ddexit = 0;  // 1 once the user gave up on a printer error

namespace {

constexpr int kPageLines = 50;
constexpr int kFormFeed = 12;
constexpr int kCautionIcon = 2;

bool bit(int st, int mask) { return (st & mask) == mask; }

// Asks about a failed status; false when the user gives up. The prompt
// says what the port knows of the cause on a line of its own.
bool ask_retry(const PrinterPort& port, int st) {
  const std::string why = port.problem();
  auto ask = [&](const char* text) {
    const std::string shown = why.empty() ? std::string(text) : std::string(text) + "\n" + why;
    return UT_OKBox(PRN_ERROR_TITLE, shown.c_str(), kCautionIcon) != 0;
  };
  if (bit(st, maskout) && !ask(PRN_NO_PAPER)) return false;
  if ((bit(st, maskio) || bit(st, masktout)) && !ask(PRN_CHECK_PRINTER)) return false;
  return true;
}

void give_up(PrinterPort& port) {
  port.abandon();
  ddexit = 1;
}

void send(PrinterPort& port, int ch) {
  if (ddexit) return;
  c = ch;
  put_to_printer(port);
}

// Two empty lines, the title line (when the report has one), an empty line.
void send_header(PrinterPort& port) {
  std::string header = "\n\n";
  if (*PRN_Title(reportme)) header += std::string(PRN_Title(reportme)) + "\n";
  header += "\n";
  for (char ch : header) send(port, static_cast<unsigned char>(ch));
}

// The end of a printing: the port delivers what it holds.
void finish(PrinterPort& port) {
  for (;;) {
    int st = port.end();
    if (!PRN_Failed(st)) {
      // Where it went (a queue and its job, a file, a device).
      const std::string where = port.delivered();
      if (!where.empty()) ALRT_Alert("%s", where.c_str());
      return;
    }
    if (!ask_retry(port, st)) {
      give_up(port);
      return;
    }
  }
}

}  // namespace

const char* PRN_Title(int report) {
  switch (report) {
    case REPORT_ADDRESS:
      return "                                  AddressBook";
    case REPORT_SCHE_NAME:
      return "                                Schedule by Name";
    case REPORT_SCHE_DATE:
      return "                                Schedule by Date";
    case REPORT_UNFINISHED:
      return "                               Unfinish Schedule";
    case REPORT_TODAY:
      return "                                Today's Schedule";
    case REPORT_CLIE_NAME:
      return "                                 Client by Name";
    case REPORT_CLIE_DESC:
      return "                                 Client by Desc";
    case REPORT_COMM_NAME:
      return "                                Comments by Name";
    case REPORT_COMM_DATE:
      return "                                Comments by Date";
    default:
      return "";
  }
}

void put_to_printer(PrinterPort& port) {
  for (;;) {
    port.status();
    int st = port.put(static_cast<unsigned char>(c));
    if (!PRN_Failed(st)) return;
    if (!ask_retry(port, st)) {
      give_up(port);
      return;
    }
  }
}

void StartPrint() {
  std::unique_ptr<PrinterPort> port = PRN_OpenConfiguredPort();
  StartPrintOn(*port);
}

void StartPrintOn(PrinterPort& port) {
  int fd = ::open(PRN_SPOOL_NAME, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  FILE* f = nullptr;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) f = ::fdopen(fd, "r");
  if (!f) {
    if (fd >= 0) ::close(fd);
    ALRT_Alert("%s", PRN_CANT_READ);
    mail1 = 0;
    ddexit = 0;
    return;
  }
  ddexit = 0;
  port.init();
  const bool paged = mail1 != REPORT_LABELS;
  if (paged) send_header(port);
  int lines = 0;
  int ch;
  while (!ddexit && (ch = std::getc(f)) != EOF) {
    if (paged && ch == '\n' && ++lines > kPageLines) {
      send(port, kFormFeed);
      send_header(port);
      lines = 0;
    }
    send(port, ch);
  }
  const bool read_failed = std::ferror(f) != 0;
  std::fclose(f);
  if (read_failed && !ddexit) {
    // Half a report is not printed as if it were all of it.
    port.abandon();
    ALRT_Alert("%s", PRN_CANT_READ);
  } else if (!ddexit) {
    send(port, kFormFeed);
    if (!ddexit) finish(port);
  }
  mail1 = 0;
  ddexit = 0;
}

int PRN_SpoolOpen() {
  // O_NOFOLLOW: never through a symbolic link; O_NONBLOCK: a FIFO planted
  // under the name cannot hang the program; no O_TRUNC before the checks,
  // so nothing else is ever emptied.
  int fd = ::open(PRN_SPOOL_NAME,
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            st.st_uid == ::geteuid() && ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, 0) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int PRN_SpoolWrite(int fd, const char* data, long size) {
  for (long done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += n;
  }
  return 1;
}

int PRN_SpoolClose(int fd) { return ::close(fd) == 0 ? 1 : 0; }

int PRN_WriteSpool(const char* data, long size) {
  int fd = PRN_SpoolOpen();
  if (fd < 0) return 0;
  const bool wrote = PRN_SpoolWrite(fd, data, size) == 1;
  const bool closed = PRN_SpoolClose(fd) == 1;
  return wrote && closed ? 1 : 0;
}
