// What the back ends share beyond print/port.h.
#pragma once

#include <signal.h>

// While one lives, a write to a pipe or socket whose far end went away
// fails with EPIPE instead of raising SIGPIPE, which would end the program.
// A SIGPIPE raised meanwhile is taken off again when it goes.
class PRN_SigpipeGuard {
 public:
  PRN_SigpipeGuard();
  ~PRN_SigpipeGuard();
  PRN_SigpipeGuard(const PRN_SigpipeGuard&) = delete;
  PRN_SigpipeGuard& operator=(const PRN_SigpipeGuard&) = delete;

 private:
  sigset_t before_;
  bool was_pending_ = false;
};
