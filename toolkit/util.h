// Small services: the OK box, the file search along a path list, rectangles
// and regions.
#pragma once

#include "toolkit/types.h"

// A modal box with `title`, `text` (line feeds break lines), an icon
// (1 note, 2 caution, 3 stop; others none) and the buttons "   OK   " and
// " Cancel ". Enter is OK, Escape is Cancel. Returns 1 for OK, 0 for Cancel
// (also when the window system is not running: the text is then printed on
// the text screen).
int UT_OKBox(const char* title, const char* text, int icon);
// Finds a file: an absolute `name` (beginning with "/" or "\" or with ":"
// as its second character) is the result as given; otherwise each directory
// of `paths` (separated by ";"; null or "" for none) is tried in turn and the
// first one holding `name` with read and write access gives the result;
// otherwise the result is `name` itself. `result` receives at most
// UT_PATH_MAX bytes with the NUL; a candidate that would not fit is skipped.
// Returns 1 when the result names an existing file. `flags` is 0.
constexpr int UT_PATH_MAX = 120;
int UT_PathFileLook(const char* paths, const char* name, char* result, int flags);

// Rectangles and regions.
void WX_SetRect(WX_Rect* rect, int left, int top, int right, int bottom);
// The region becomes the rectangle.
void RGN_Rect(WX_Region* region, const WX_Rect* rect);
// Takes the rectangle out of the region: a strip across a whole side shrinks
// the bounds; any other cut is kept in the region's list of holes.
void RGN_DiffRect(WX_Region* region, const WX_Rect* rect);
// 1 when the point (pixels) lies in the region.
int RGN_PtIn(const WX_Region* region, int x, int y);
