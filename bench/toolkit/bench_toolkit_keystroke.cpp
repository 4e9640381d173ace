// Typing into an edit field of a dialog on a real terminal (a pseudo-
// terminal): the bytes the program writes per keystroke, against the bytes
// of one full screen.
#include <cstdio>
#include <cstring>

#include "bench/toolkit/pty_child.h"
#include "toolkit/toolkit.h"

// Runs in the child and loops until main() ends it with a signal; a failed start leaves through
// _exit, which skips the exit handlers inherited from the parent.
static void Program() {
  if (!WX_Start(0, nullptr)) _exit(1);
  WindowPtr w = DLG_New(WA_TITLE, "Entry Form", WA_SIZE_CELLS, 60, 14,
                        CTRL_STATIC_TEXT, "Last name:", IA_POS_CELLS, 1, 1,
                        CTRL_EDIT_BOX, "", IA_RECT_CELLS, 13, 1, 50, 2,
                        CTRL_STATIC_TEXT, "First name:", IA_POS_CELLS, 1, 3,
                        CTRL_EDIT_BOX, "", IA_RECT_CELLS, 13, 3, 50, 4,
                        CTRL_BUTTON, "\nAdd", IA_POS_CELLS, 1, 12,
                        CTRL_BUTTON, "\nCancel", IA_POS_CELLS, 10, 12, 0);
  // Item 2 is the first edit box, so the typed characters go there.
  WND_SetI(w, WA_CURRENT_ITEM, 2);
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
  // Reads until 500 ms pass without output, so the first screen is not charged to the first key.
  long first = Drain(c.master, 500);
  const char* text = "Abernathy-Smithson";
  long total = 0, keys = 0, most = 0;
  for (const char* p = text; *p; ++p) {
    if (write(c.master, p, 1) != 1) break;
    // Waiting for quiet after each key keeps its output apart from the next one's; sent together,
    // several keys could share one redraw.
    long n = Drain(c.master, 150);
    total += n;
    most = n > most ? n : most;
    ++keys;
  }
  kill(c.pid, SIGTERM);
  waitpid(c.pid, nullptr, 0);
  std::printf("first screen 80x25: %ld bytes\n", first);
  std::printf("per keystroke in an edit field: %.1f bytes on average, %ld at most (%ld keys), "
              "%.4f of the first screen\n",
              keys ? double(total) / keys : 0.0, most, keys,
              first ? double(total) / keys / first : 0.0);
  return 0;
}
