/*
 * Each edge is converted by ToCol or ToRow first, and RectToCells then derives sizes from the
 * converted edges.
 */
#include "toolkit/units.h"

#include <algorithm>

namespace wx {

namespace {
// Negative values are rounded by magnitude, so 12 pixels give column 2 and -12 give -2.
int Nearest(int v, int per_cell) {
  return v >= 0 ? (v + per_cell / 2) / per_cell : -((-v + per_cell / 2) / per_cell);
}
int Bounded(int v) { return std::clamp(v, -1000, 1000); }
}  // namespace

int ToCol(int v, Unit unit) {
  switch (unit) {
    case Unit::kPixels: return Nearest(v, WX_CELL_W);
    case Unit::kMillimetres: return Nearest(v, kMmPerCol);
    case Unit::kCells: break;
  }
  return v;
}

int ToRow(int v, Unit unit) {
  switch (unit) {
    case Unit::kPixels: return Nearest(v, WX_CELL_H);
    case Unit::kMillimetres: return Nearest(v, kMmPerRow);
    case Unit::kCells: break;
  }
  return v;
}

// Pixels 4 to 11 both land on edge 1; the width 0 becomes 1.
void RectToCells(Unit unit, const int r[4], int* x, int* y, int* w, int* h) {
  const int l = ToCol(r[0], unit), t = ToRow(r[1], unit);
  const int rr = ToCol(r[2], unit), b = ToRow(r[3], unit);
  *x = Bounded(l);
  *y = Bounded(t);
  *w = std::clamp(rr - l, 1, 1000);
  *h = std::clamp(b - t, 1, 1000);
}

}  // namespace wx
