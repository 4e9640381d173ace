// Runs a function in a child process whose terminal is a new
// pseudo-terminal of cols x rows; the parent keeps the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
};

template <typename F>
PtyChild StartOnPty(int cols, int rows, F body) {
  PtyChild c;
  struct winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    body();
    _exit(0);
  }
  return c;
}

// Reads what the child writes until it is quiet for quiet_ms; returns the
// number of bytes.
inline long Drain(int fd, int quiet_ms) {
  long total = 0;
  char buf[65536];
  for (;;) {
    struct pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, quiet_ms);
    if (r <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    total += n;
  }
  return total;
}
