// The frame around a window's content: where its parts lie, for drawing,
// for the dispatcher's hit testing and for window lookup alike, so that
// what is drawn is what a click finds.
//
//   row top:    corner, close control "[x]" (content 4 cells wide or more),
//               the title, icon control "[v]" (iconizable, 12 cells wide or
//               more, not modal), corner
//   rows:       edge, content, edge
//   row bottom: corner, edge, grow corner at the right (resizable)
// An iconized window is its title row alone. Toolkit-internal.
#pragma once

struct WX_Window;

namespace wx {

enum class FramePart { kOutside, kContent, kClose, kIcon, kTitle, kGrow, kEdge };

struct FrameGeometry {
  int left = 0, top = 0, right = 0, bottom = 0;  // the frame's cells, inclusive
  bool close = false;  // close control at columns left+1 .. left+3 of the top row
  bool icon = false;   // icon control at columns right-3 .. right-1 of the top row
  bool grow = false;   // grow corner at (right, bottom)
};

FrameGeometry FrameOf(const WX_Window* w);
// The part of `w`'s frame (or its content) at screen cell (x, y).
FramePart FrameHit(const WX_Window* w, int x, int y);

}  // namespace wx
