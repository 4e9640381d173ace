/*
 * Derives the frame's cells from a window's content rectangle and tells which part of it a screen
 * cell falls on. FrameHit asks FrameOf for the geometry on each call, so it keeps no state and
 * follows moves, resizes and iconizing at once. Neither function changes the window.
 */
#include "toolkit/frame.h"

#include "toolkit/internal.h"

namespace wx {

namespace {
constexpr int kCloseMinWidth = 4;  // content cells a window needs for its close control
constexpr int kIconMinWidth = 12;  // and for its icon control beside the title
}  // namespace

FrameGeometry FrameOf(const WX_Window* w) {
  FrameGeometry g;
  g.left = w->x - 1;
  g.top = w->y - 1;
  // Inclusive: x 10 and cw 20 put content in columns 10 to 29 and this edge at 30.
  g.right = w->x + w->cw;
  g.bottom = w->iconized ? g.top : w->y + w->ch;
  g.close = w->cw >= kCloseMinWidth;
  g.icon = w->iconizable && w->cw >= kIconMinWidth && w->modal == 0;
  g.grow = w->resizable && !w->iconized;
  return g;
}

FramePart FrameHit(const WX_Window* w, int x, int y) {
  const FrameGeometry g = FrameOf(w);
  if (x < g.left || x > g.right || y < g.top || y > g.bottom) return FramePart::kOutside;
  // Tested before the edges, since an iconized window's top row is also its bottom row.
  if (y == g.top) {
    if (g.close && x >= g.left + 1 && x <= g.left + 3) return FramePart::kClose;
    if (g.icon && x >= g.right - 3 && x <= g.right - 1) return FramePart::kIcon;
    return FramePart::kTitle;
  }
  if (g.grow && x == g.right && y == g.bottom) return FramePart::kGrow;
  if (x == g.left || x == g.right || y == g.bottom) return FramePart::kEdge;
  return FramePart::kContent;
}

}  // namespace wx
