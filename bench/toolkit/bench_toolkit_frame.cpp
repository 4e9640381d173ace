// Composing and presenting a 200 x 60 screen with ten overlapping windows,
// each with a few items: the time per frame, against one tick (1/60 s).
#include <chrono>
#include <cstdio>

#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

// Builds the whole screen before the clock starts, so window creation and list filling stay out of
// the frame time.
int main() {
  WXT_Start(200, 60);
  char title[32], line[40];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(title, sizeof title, "Window %d", i + 1);
    // Each window starts 14 columns and 4 rows after the last but spans 60 by 18 cells, so
    // neighbours overlap. The tenth runs from (128, 38) to (188, 56), still inside the screen.
    int x = 2 + i * 14, y = 2 + i * 4;
    WindowPtr w = DLG_New(WA_TITLE, title, WA_RECT_CELLS, x, y, x + 60, y + 18,
                          CTRL_STATIC_TEXT, "Last name:", IA_POS_CELLS, 1, 1,
                          CTRL_EDIT_BOX, "Smith", IA_RECT_CELLS, 12, 1, 50, 2,
                          CTRL_BUTTON, "\nSearch", IA_POS_CELLS, 1, 3,
                          CTRL_CHECK_BOX, "Married", IA_POS_CELLS, 12, 3,
                          CTRL_SELECT_BOX, "", IA_RECT_CELLS, 1, 5, 40, 15,
                          CTRL_SCROLL_BAR, "", IA_RECT_CELLS, 42, 5, 43, 15,
                          CTRL_TEXT_BOX, "Notes\nmore notes", IA_RECT_CELLS, 45, 5, 59, 15, 0);
    for (int r = 0; r < 50; ++r) {
      std::snprintf(line, sizeof line, "Entry %03d, row of window %d", r, i);
      // Item 5 is the select box, counting the controls above from 1.
      SLCT_Add(w, 5, line);
    }
    SLCT_SetSelected(w, 5, 3);
  }
  const int frames = 2000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) WX_Refresh();
  auto t1 = std::chrono::steady_clock::now();
  double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
  // A tick is about 16667 us, so a frame of 100 us prints as 0.0060.
  double tick_us = 1e6 / 60;
  std::printf("frame 200x60, 10 windows: %.1f us per frame (compose + present), %.4f of a tick\n",
              us, us / tick_us);
  return 0;
}
