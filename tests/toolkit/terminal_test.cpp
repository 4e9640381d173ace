// The terminal display on a pseudo-terminal: what the terminal sends
// (xterm-256color) comes back as PC key codes and mouse events in cells,
// and the terminal is given back on Close.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/display/display.h"
#include "toolkit/toolkit.h"

namespace {

// Reads from fd until `want` lines arrived or 3 s passed.
std::vector<std::string> ReadLines(int fd, size_t want) {
  std::vector<std::string> lines;
  std::string cur;
  for (int waited = 0; lines.size() < want && waited < 3000;) {
    struct pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) {
      waited += 50;
      continue;
    }
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return lines;
}

void Drain(int fd) {
  char buf[4096];
  struct pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 100) > 0 && read(fd, buf, sizeof buf) > 0) {
  }
}

struct Case {
  const char* bytes;
  const char* event;  // what ch scan modifiers h v; null: no event at all
};

const Case kCases[] = {
    {"a", "3 97 30 0 0 0"},
    {"\r", "3 13 28 0 0 0"},
    {"\t", "3 9 15 0 0 0"},
    {"\033[Z", "3 9 15 1 0 0"},         // Shift-Tab
    {"\033OA", "3 0 72 0 0 0"},         // Up
    {"\033OH", "3 0 71 0 0 0"},         // Home
    {"\033[1;2D", "3 0 75 1 0 0"},      // Shift-Left
    {"\033[3~", "3 0 83 0 0 0"},        // Delete
    {"\033[21~", "3 0 68 0 0 0"},       // F10
    {"\003", "3 3 46 2 0 0"},           // Ctrl-C is a key, not a signal
    {"\033[<0;11;6M", "1 0 0 0 10 5"},  // press at column 10, row 5
    {"\033[<0;11;6m", "2 0 0 0 10 5"},  // release
    // Sequences curses knows no key for are dropped whole, never typed.
    {"\033[123;45x", nullptr},
    {"b", "3 98 48 0 0 0"},
    {"\033[?1;2c", nullptr},            // a terminal's answer nobody asked for
    {"\033Oz", nullptr},
    {"\033[200~", nullptr},             // bracketed paste marks
    {"c", "3 99 46 0 0 0"},
    // Keys in the dialects of other terminals (tmux, rxvt, the Linux
    // console) than the one TERM names.
    {"\033[4~", "3 0 79 0 0 0"},         // End
    {"\033[1~", "3 0 71 0 0 0"},         // Home
    {"\033[8~", "3 0 79 0 0 0"},         // End (rxvt)
    {"\033[[B", "3 0 60 0 0 0"},         // F2 (console)
    {"\033[4;5~", "3 0 79 2 0 0"},       // Ctrl-End
    // Alt with [ alone stays a key.
    {"\033[", "3 91 26 4 0 0"},
    {"d", "3 100 32 0 0 0"},
};

// Runs the terminal display on a pseudo-terminal of `cols` x `rows` under
// TERM=`term`, types each case's bytes and returns the events that came
// back, one line each; `opened` and `closed` get what the display wrote to
// the terminal at Open and at Close.
std::vector<std::string> RunOnPty(const char* term, int cols, int rows, const std::vector<Case>& cases,
                                  std::vector<std::string>* want, std::string* opened,
                                  std::string* closed) {
  size_t expected = 0;
  for (const Case& c : cases)
    if (c.event) ++expected;
  int events[2];
  if (pipe(events) != 0) return {};
  struct winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    close(events[0]);
    setenv("TERM", term, 1);
    unsetenv("TMUX");
    setenv("LC_ALL", "C.UTF-8", 1);
    auto d = wx::MakeTerminalDisplay();
    std::string why;
    if (!d->Open(&why)) _exit(3);
    wx::Canvas cv(d->Width(), d->Height());
    d->Present(cv);
    char line[128];
    int n = snprintf(line, sizeof line, "size %d %d\n", d->Width(), d->Height());
    if (write(events[1], line, size_t(n)) < 0) _exit(4);
    for (size_t got = 0; got < expected;) {
      wx::Input in;
      if (!d->Poll(&in, 100)) continue;
      if (in.kind != wx::Input::kEvent) continue;
      const EVNT_Record& e = in.event;
      n = snprintf(line, sizeof line, "%d %d %d %d %d %d\n", e.what, EVNT_KeyChar(e.message),
                   EVNT_KeyScan(e.message), e.modifiers, e.where.h, e.where.v);
      if (write(events[1], line, size_t(n)) < 0) _exit(4);
      ++got;
    }
    d->Close();
    _exit(0);
  }
  close(events[1]);
  std::vector<std::string> got;
  // The first line comes once the first frame is written: what Open and
  // the frame wrote is read meanwhile, so a large frame never fills the pty.
  std::vector<std::string> first;
  std::string line;
  for (int waited = 0; first.empty() && waited < 5000;) {
    struct pollfd p[2] = {{events[0], POLLIN, 0}, {master, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) {
      waited += 50;
      continue;
    }
    char buf[4096];
    if (p[1].revents & POLLIN) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) opened->append(buf, size_t(n));
    }
    if (p[0].revents & POLLIN) {
      char c;
      if (read(events[0], &c, 1) != 1) break;
      if (c == '\n') first.push_back(line); else line.push_back(c);
    }
  }
  if (first.size() != 1 || first[0] != "size " + std::to_string(cols) + " " + std::to_string(rows))
    got.push_back("opened as: " + (first.empty() ? std::string("nothing") : first[0]));
  else {
    char buf[4096];
    struct pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      opened->append(buf, size_t(n));
    }
    for (const Case& c : cases) {
      if (write(master, c.bytes, strlen(c.bytes)) <= 0) break;
      usleep(120000);  // one key at a time, as typed
      if (c.event) want->push_back(c.event);
    }
    got = ReadLines(events[0], want->size());
    char buf2[4096];
    for (int k = 0; k < 20; ++k) {
      struct pollfd p2{master, POLLIN, 0};
      if (poll(&p2, 1, 100) <= 0) continue;
      ssize_t n = read(master, buf2, sizeof buf2);
      if (n <= 0) break;
      closed->append(buf2, size_t(n));
    }
  }
  // A child still waiting for events that never came is ended.
  int status = 0;
  for (int k = 0; k < 30 && waitpid(pid, &status, WNOHANG) == 0; ++k) usleep(100000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) got.push_back("child status " + std::to_string(status));
  close(master);
  close(events[0]);
  return got;
}

TEST(TerminalDisplay, TranslatesKeysAndMouseReports) {
  std::vector<std::string> want;
  std::string opened, closed;
  auto got = RunOnPty("xterm-256color", 80, 24, std::vector<Case>(std::begin(kCases), std::end(kCases)),
                      &want, &opened, &closed);
  std::string all_got;
  for (const std::string& g : got) all_got += g + "\n";
  ASSERT_EQ(got.size(), want.size()) << all_got;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "event #" << i;
  // Close leaves the alternate screen.
  EXPECT_NE(closed.find("\033[?1049l"), std::string::npos);
}

// The modified cursor keys have no fixed curses codes: under xterm's and
// tmux's descriptions (kEND5, kHOM5, ...) they are looked up by name and
// come back with their modifiers, where they used to be dropped.
TEST(TerminalDisplay, ModifiedKeysOfTheTerminalDescriptionArrive) {
  const std::vector<Case> cases = {
      {"\033[1;5F", "3 0 79 2 0 0"},  // Ctrl-End
      {"\033[1;5H", "3 0 71 2 0 0"},  // Ctrl-Home
      {"\033[1;5C", "3 0 77 2 0 0"},  // Ctrl-Right
      {"\033[1;3D", "3 0 75 4 0 0"},  // Alt-Left
      {"\033[6;5~", "3 0 81 2 0 0"},  // Ctrl-PgDn
      {"\033[3;2~", "3 0 83 1 0 0"},  // Shift-Delete
      {"z", "3 122 44 0 0 0"},
  };
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    std::vector<std::string> want;
    std::string opened, closed;
    auto got = RunOnPty(term, 80, 24, cases, &want, &opened, &closed);
    std::string all_got;
    for (const std::string& g : got) all_got += g + "\n";
    ASSERT_EQ(got.size(), want.size()) << term << "\n" << all_got;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << term << " event #" << i;
  }
}

// Terminals of 8 colours and 64 pairs (xterm, the Linux console) are drawn
// in colour; NO_COLOR keeps every colour sequence away; the cursor ends on
// a line of its own below the text screen.
TEST(TerminalDisplay, EightColourTerminalsGetColoursUnlessNoColorIsSet) {
  const std::vector<Case> cases = {{"q", "3 113 16 0 0 0"}};
  for (const char* term : {"xterm", "linux"}) {
    for (const char* no_color : {static_cast<const char*>(nullptr), "1"}) {
      SCOPED_TRACE(std::string(term) + (no_color ? " NO_COLOR" : ""));
      if (no_color)
        setenv("NO_COLOR", no_color, 1);
      else
        unsetenv("NO_COLOR");
      std::vector<std::string> want;
      std::string opened, closed;
      auto got = RunOnPty(term, 80, 24, cases, &want, &opened, &closed);
      unsetenv("NO_COLOR");
      ASSERT_EQ(got, want);
      // The blank desk of the first frame: light grey on black.
      const bool coloured = opened.find("\033[40m") != std::string::npos ||
                            opened.find(";40m") != std::string::npos;
      EXPECT_EQ(coloured, no_color == nullptr) << opened;
      EXPECT_NE(closed.rfind('\n'), std::string::npos);
    }
  }
}

// Under terminal types whose description names only the X10 mouse form
// (tmux's, screen's) the SGR form is asked for and read all the same, so
// clicks past column and row 223 arrive; X10 reports still work.
TEST(TerminalDisplay, SgrMouseReportsUnderAnyTerminalType) {
  const std::vector<Case> cases = {
      {"\033[<0;251;231M", "1 0 0 0 250 230"},   // press far right, far down
      {"\033[<32;252;231M", "9 0 0 0 251 230"},  // dragged one column
      {"\033[<0;252;231m", "2 0 0 0 251 230"},   // release
      {"\033[<2;5;5M", "1 0 0 512 4 4"},        // right button
      {"\033[<64;5;5M", "1 0 0 4096 4 4"},        // wheel up
      {"\033[<1;5;5M", nullptr},                 // middle button: nothing
      {"\033[M !!", "1 0 0 0 0 0"},              // X10 press at the top left
      {"\033[M#!!", "2 0 0 0 0 0"},              // and its release
      {"x", "3 120 45 0 0 0"},
  };
  for (const char* term : {"screen", "tmux-256color"}) {
    std::vector<std::string> want;
    std::string opened, closed;
    auto got = RunOnPty(term, 260, 240, cases, &want, &opened, &closed);
    EXPECT_NE(opened.find("\033[?1006h"), std::string::npos) << term;
    EXPECT_NE(closed.find("\033[?1006l"), std::string::npos) << term;
    std::string all_got;
    for (const std::string& g : got) all_got += g + "\n";
    ASSERT_EQ(got.size(), want.size()) << term << "\n" << all_got;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << term << " event #" << i;
  }
}

// Without a terminal the window system says so on a line of its own,
// after whatever the text screen showed last.
TEST(TerminalDisplay, WithoutATerminalTheReasonHasALineOfItsOwn) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(out[0]);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    std::fputs("\nBackup in Progress !!!", stdout);
    int started = WX_Init(0, nullptr);
    std::fflush(stdout);
    _exit(started ? 1 : 0);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(text, "\nBackup in Progress !!!\nThe window system needs a terminal.\n");
}

// A terminal type curses does not know, or one that cannot place the
// cursor, is refused with the reason, and the program goes on to report it
// (curses does not end it).
TEST(TerminalDisplay, UnusableTerminalTypesAreRefusedWithTheReason) {
  struct Case {
    const char* term;
    const char* why;
  } cases[] = {
      {"no-such-terminal-type",
       "The terminal type \"no-such-terminal-type\" (TERM) is not known here: the window system "
       "cannot use it."},
      {"dumb", "The terminal type \"dumb\" (TERM) cannot move the cursor: the window system cannot use it."},
      {"", "The window system needs to know the terminal type: TERM is not set."},
  };
  for (const Case& c : cases) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(out[0]);
      if (*c.term)
        setenv("TERM", c.term, 1);
      else
        unsetenv("TERM");
      auto d = wx::MakeTerminalDisplay();
      std::string why;
      bool opened = d->Open(&why);
      if (write(out[1], why.data(), why.size()) < 0) _exit(4);
      _exit(opened ? 1 : 0);
    }
    close(out[1]);
    std::string why;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) why.append(buf, size_t(n));
    close(out[0]);
    Drain(master);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.term << " " << status;
    EXPECT_EQ(why, c.why) << c.term;
  }
}

}  // namespace
