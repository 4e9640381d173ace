// An idle program on a real terminal (a pseudo-terminal) with a window that
// takes background events: the CPU it uses over 10 seconds, in % of a core.
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "bench/toolkit/pty_child.h"
#include "toolkit/toolkit.h"

static int32_t g_next = 0;
static int Clock(WindowPtr w, EVNT_Record* ev) {
  if (ev->what != EV_BACKGROUND || ev->when < g_next) return 0;
  std::time_t t = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&t));
  DLG_SetItem(w, 1, IA_TEXT, 9, text);
  g_next = ev->when + 60;
  return 0;
}

static void Program() {
  if (!WX_Start(0, nullptr)) _exit(1);
  EventProc p = Clock;
  DLG_New(WA_TITLE, "Clock", WA_SIZE_CELLS, 26, 1, WA_EVENT_PROC, p, WA_BACKGROUND_EVENTS, 1,
          CTRL_STATIC_TEXT, "--:--:--", IA_POS_CELLS, 1, 0, 0);
  for (;;) {
    EVNT_Record ev;
    EVNT_GetNext(-1, &ev);
    EVNT_System(&ev);
  }
}

// CPU seconds (user + system) of a process so far, from /proc.
static double CpuOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');  // after the command name
  if (!p) return -1;
  unsigned long utime = 0, stime = 0;
  // Fields after ")": state(3) ... utime(14) stime(15).
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 14) utime = std::strtoul(q + 1, nullptr, 10);
      if (field == 15) {
        stime = std::strtoul(q + 1, nullptr, 10);
        break;
      }
    }
  }
  return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

int main() {
  PtyChild c = StartOnPty(80, 25, Program);
  if (c.pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  // Start-up and the first screen are not idle time: measure from 1 s on,
  // for 10 s, reading the terminal meanwhile so the child never blocks.
  long bytes = Drain(c.master, 1000);
  double cpu0 = CpuOf(c.pid);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) bytes += Drain(c.master, 100);
  double cpu1 = CpuOf(c.pid);
  kill(c.pid, SIGTERM);
  waitpid(c.pid, nullptr, 0);
  double cpu = cpu1 - cpu0;
  std::printf("idle 10 s with a ticking window: %.3f s of CPU, %.2f%% of one core (goal < 1%%); "
              "%ld bytes written\n",
              cpu, cpu / 10.0 * 100.0, bytes);
  return 0;
}
