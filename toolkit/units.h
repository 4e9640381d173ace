// Units of the window system: pixels and millimetres become character cells
// under one rule, wherever they come from (scripts, item and window tags,
// WND_Set, CTRL_Set): each coordinate goes to the nearest cell edge, half a
// cell rounding away from zero. Rectangles that share an edge in pixels
// therefore share it in cells, and a size is the distance between the
// converted edges, never converted on its own.
//
// A cell is WX_CELL_W x WX_CELL_H pixels (8 x 16) and 4 x 8 millimetres.
// Toolkit-internal.
#pragma once

#include "toolkit/types.h"

namespace wx {

enum class Unit { kPixels, kCells, kMillimetres };

constexpr int kMmPerCol = 4;
constexpr int kMmPerRow = 8;

// One coordinate to the nearest cell edge.
int ToCol(int v, Unit unit);
int ToRow(int v, Unit unit);

// A rectangle (left, top, right, bottom) in `unit` to a cell position and a
// size of at least one cell, each part kept within +-1000 cells.
void RectToCells(Unit unit, const int r[4], int* x, int* y, int* w, int* h);

// Cells back to pixels (their edges exactly).
inline int ColToPx(int col) { return col * WX_CELL_W; }
inline int RowToPx(int row) { return row * WX_CELL_H; }

}  // namespace wx
