// An idle program on a real terminal (a pseudo-terminal) with a window that
// takes background events: the CPU it uses over 10 seconds, in % of a core.
#include <sys/resource.h>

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
  if (!WX_Init(0, nullptr)) _exit(1);
  EVNT_Init();
  MENU_Init();
  WX_InitCursor();
  TE_Init();
  LST_Init();
  DLG_Init();
  MotifStyle();
  EventProc p = Clock;
  DLG_New(WA_TITLE, "Clock", WA_SIZE_CELLS, 26, 1, WA_EVENT_PROC, p, WA_BACKGROUND_EVENTS, 1,
          CTRL_STATIC_TEXT, "--:--:--", IA_POS_CELLS, 1, 0, 0);
  for (;;) {
    EVNT_Record ev;
    EVNT_GetNext(-1, &ev);
    EVNT_System(&ev);
  }
}

int main() {
  PtyChild c = StartOnPty(80, 25, Program);
  if (c.pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  // Keep reading the terminal so the child never blocks on output.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  long bytes = 0;
  while (std::chrono::steady_clock::now() < until) bytes += Drain(c.master, 100);
  kill(c.pid, SIGTERM);
  int status = 0;
  struct rusage ru{};
  wait4(c.pid, &status, 0, &ru);
  double cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
               ru.ru_stime.tv_usec / 1e6;
  std::printf("idle 10 s with a ticking window: %.3f s of CPU, %.2f%% of one core (goal < 1%%); "
              "%ld bytes written\n",
              cpu, cpu / 10.0 * 100.0, bytes);
  return 0;
}
