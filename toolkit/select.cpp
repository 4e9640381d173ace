// Select boxes: sorted rows, selection by mouse and keyboard, activation
// (double-click, or Space with the double-click bit), scrolling.
#include <algorithm>
#include <cctype>
#include <strings.h>

#include "toolkit/dialog.h"
#include "toolkit/item_kind.h"

namespace wx {

namespace {

// Keeps a list of text rows with one selected row and a first visible row, and serves it to the
// mouse, the keyboard and the SLCT calls. Rows count from 0 inside, with -1 for no selection, and
// from 1 in the SLCT calls. Keys and clicks change the selection and then call SelectScrollTo,
// which moves the view just far enough to show it. SLCT_Add places rows in order while SLCT_Append
// puts them last. The SLCT calls reach the item through Box, which refuses other kinds, so a wrong
// item number has no effect.
WX_Control* Box(WindowPtr w, int item) {
  WX_Control* c = ItemOf(w, item);
  return (c && c->kind == CTRL_SELECT_BOX) ? c : nullptr;
}

// Case-insensitive, over the length of the shorter text.
int Compare(const std::string& a, const std::string& b) {
  // "Pear" and "Pear tree" therefore count as equal, and an empty text equals every other.
  size_t n = std::min(a.size(), b.size());
  return strncasecmp(a.c_str(), b.c_str(), n);
}

// At least 1, so that page steps and scroll limits still work for a box of no height.
int RowsShown(const WX_Control* c) { return std::max(1, c->h); }

}  // namespace

void SelectScrollTo(WX_Control* c) {
  int n = static_cast<int>(c->rows.size());
  int h = RowsShown(c);
  if (c->selected >= 0) {
    // Moves the view as little as possible: row 12 selected with top 0 and 8 rows shown gives top
    // 5, so it becomes the lowest visible row.
    if (c->selected < c->top) c->top = c->selected;
    if (c->selected >= c->top + h) c->top = c->selected - h + 1;
  }
  // Comes last, so the view never runs past the final row, nor below 0 when the rows all fit.
  c->top = Clamp(c->top, 0, std::max(0, n - h));
  MarkDirty();
}

bool SelectKey(WX_Window*, WX_Control* c, EVNT_Record* ev) {
  int n = static_cast<int>(c->rows.size());
  int ch = EVNT_KeyChar(ev->message);
  int scan = EVNT_KeyScan(ev->message);
  int h = RowsShown(c);
  // An empty list must leave here: the clamp to n - 1 and the remainder by n below need at least
  // one row.
  if (n == 0) return false;
  int to = c->selected;
  // A character of 0 marks a key known only by its scan code, such as the arrows.
  if (ch == 0) {
    switch (scan) {
      case SCAN_UP: to = c->selected < 0 ? 0 : c->selected - 1; break;
      case SCAN_DOWN: to = c->selected < 0 ? 0 : c->selected + 1; break;
      // A page is one row less than the height, so one row stays in view, but at least 1. With
      // nothing selected, paging and the arrows start at the first row.
      case SCAN_PGUP: to = c->selected < 0 ? 0 : c->selected - (h - 1 > 0 ? h - 1 : 1); break;
      case SCAN_PGDN: to = c->selected < 0 ? 0 : c->selected + (h - 1 > 0 ? h - 1 : 1); break;
      case SCAN_HOME: to = 0; break;
      case SCAN_END: to = n - 1; break;
      default: return false;
    }
    c->selected = Clamp(to, 0, n - 1);
    c->double_clicked = false;
    SelectScrollTo(c);
    return true;
  }
  if (ch == KEY_SPACE) {
    if (c->selected < 0) c->selected = 0;
    // A space that carries the double-click bit counts as activation, a plain one as selection.
    c->double_clicked = (ev->modifiers & MOD_DOUBLE_CLICK) != 0;
    SelectScrollTo(c);
    return true;
  }
  if (ch > 32 && ch < 256 && !(ev->modifiers & (MOD_CTRL | MOD_ALT))) {
    int lc = std::tolower(ch);
    // Starts after the selected row and wraps round: with 5 rows and row 3 selected it tries 4, 0,
    // 1, 2, 3. Repeating a letter thus walks through its rows, and a sole match finds itself
    // again.
    for (int k = 1; k <= n; ++k) {
      int i = ((c->selected < 0 ? -1 : c->selected) + k) % n;
      const std::string& r = c->rows[size_t(i)];
      // Leading blanks are passed over, so indented rows are found by their first visible letter.
      size_t p = r.find_first_not_of(' ');
      if (p != std::string::npos && std::tolower(static_cast<unsigned char>(r[p])) == lc) {
        c->selected = i;
        c->double_clicked = false;
        SelectScrollTo(c);
        return true;
      }
    }
  }
  return false;
}

bool SelectMouse(WX_Window*, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  int n = static_cast<int>(c->rows.size());
  int h = RowsShown(c);
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) {
    // The wheel moves the view by 3 rows and leaves the selection alone, which may go out of
    // sight.
    c->top += (ev->modifiers & MOD_WHEEL_UP) ? -3 : 3;
    c->top = Clamp(c->top, 0, std::max(0, n - h));
    MarkDirty();
    return false;
  }
  // A drag begun on a row keeps `pressed` set, so straying into the last column does not turn it
  // into scrolling.
  bool bar = n > h && lx == c->w - 1 && !c->pressed;
  if (bar) {
    if (ev->what == EV_MOUSE_UP) return false;
    // The end cells step one row. In between the position sets the view in proportion: with 10
    // rows shown of 27, ly 4 gives (3 * 17 + 3) / 7 = 7.
    if (ev->what == EV_MOUSE_DOWN && ly == 0) c->top -= 1;
    else if (ev->what == EV_MOUSE_DOWN && ly == h - 1) c->top += 1;
    else if (h > 2) c->top = (Clamp(ly - 1, 0, h - 3) * (n - h) + (h - 3) / 2) / std::max(1, h - 3);
    c->top = Clamp(c->top, 0, std::max(0, n - h));
    MarkDirty();
    return false;
  }
  // The row is selected when pressed; the box acts when released.
  if (ev->what == EV_MOUSE_UP) {
    // True only if the press was on a row; the flag is read before it is cleared for the next
    // press.
    bool act = c->pressed;
    c->pressed = false;
    return act;
  }
  int r = c->top + ly;
  if (ly < 0 || ly >= h || r < 0 || r >= n) return false;
  // A drag counts only if it began on a row.
  if (ev->what == EV_MOUSE_DRAG && !c->pressed) return false;
  c->selected = r;
  if (ev->what == EV_MOUSE_DOWN) {
    c->pressed = true;
    c->double_clicked = (ev->modifiers & MOD_DOUBLE_CLICK) != 0;
  }
  SelectScrollTo(c);
  return false;
}

namespace {

void Draw(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) {
  const Glyphs& g = *S().g;
  const bool color = S().colors != 0;
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  int n = static_cast<int>(c->rows.size());
  // The bar takes the last column, so a box one column wide shows text alone.
  bool bar = n > c->h && c->w > 1;
  int tw = bar ? c->w - 1 : c->w;
  uint8_t fg = kBlack, bg = kWhite;
  cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', fg, bg);
  // A focused list with no selected row in sight still shows where the
  // focus is: its top row underlined (light cyan in colour).
  bool sel_shown = c->selected >= c->top && c->selected < c->top + c->h && c->selected < n;
  if (focused && !sel_shown && c->h > 0)
    cv.FillRect(x0, y0, x0 + tw, y0 + 1, U' ', fg, color ? kLightCyan : kBlack, color ? 0 : kAttrUnderline);
  for (int r = 0; r < c->h; ++r) {
    int i = c->top + r;
    if (i >= n) break;
    bool sel = i == c->selected;
    uint8_t rf = sel ? (focused ? kWhite : kBlack) : fg;
    uint8_t rb = sel ? (focused ? kBlue : kLightGray) : bg;
    uint8_t attr = 0;
    if (!color && sel) {
      // Monochrome: the list shows reversed, the selected row in normal
      // video; bold and underlined while the list has the focus.
      rb = kBlack;
      attr = focused ? kAttrBold | kAttrUnderline : 0;
    }
    // The row's own colours would cover the focus mark painted above, so the top row takes them
    // over.
    if (focused && !sel_shown && r == 0) {
      rb = color ? kLightCyan : kBlack;
      attr = color ? 0 : kAttrUnderline;
    }
    PutLatin1(cv, x0, y0 + r, c->rows[size_t(i)], 0, tw, rf, rb, attr);
  }
  if (bar) {
    int bx = x0 + c->w - 1;
    for (int r = 0; r < c->h; ++r) cv.Put(bx, y0 + r, Cp(g.track), kDarkGray, kLightGray);
    cv.Put(bx, y0, Cp(g.up), kBlack, kLightGray);
    cv.Put(bx, y0 + c->h - 1, Cp(g.down), kBlack, kLightGray);
    if (c->h > 2) {
      int span = c->h - 3;
      // The thumb runs over the cells between the arrows: top 7 of 27 rows with 10 shown gives 1 +
      // 49 / 17 = 3.
      int t = 1 + (n - c->h > 0 ? c->top * span / (n - c->h) : 0);
      cv.Put(bx, y0 + t, Cp(g.thumb), kBlack, kLightGray);
    }
  }
}

// Setting the text selects the row that reads so, when there is one.
void SelectRow(WX_Control* c, const std::string& text) {
  // The whole text must match, including case, and the first such row wins. Without a match the
  // old selection stays.
  for (size_t i = 0; i < c->rows.size(); ++i)
    if (c->rows[i] == text) {
      c->selected = static_cast<int>(i);
      SelectScrollTo(c);
      break;
    }
}

// The text is the selected row ("" when none).
std::string* SelectedRow(WX_Control* c) {
  // Hands out a copy, so writing through the pointer does not alter the row. The next call
  // overwrites it.
  c->scratch = (c->selected >= 0 && c->selected < static_cast<int>(c->rows.size()))
                   ? c->rows[size_t(c->selected)]
                   : std::string();
  return &c->scratch;
}

constexpr ItemKind MakeKind() {
  ItemKind k;
  k.focusable = true;
  k.natural_size = [](WX_Control* c) {
    c->w = 30;
    c->h = 8;
  };
  k.draw = Draw;
  k.key = SelectKey;
  k.mouse = SelectMouse;
  k.set_text = SelectRow;
  k.text = SelectedRow;
  return k;
}

}  // namespace

constinit const ItemKind kSelectBoxKind = MakeKind();

}  // namespace wx

using namespace wx;

// Splits the text at newlines and inserts each piece as a row of its own, so a closing newline
// adds an empty row. Returns the position, from 1, of the last piece inserted.
int SLCT_Add(WindowPtr w, int item, const char* line) {
  WX_Control* c = Box(w, item);
  if (!c || !line) return 0;
  std::string all(line);
  int last = 0;
  size_t start = 0;
  while (true) {
    size_t nl = all.find('\n', start);
    std::string row = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // After every row that does not compare greater (upper bound).
    size_t lo = 0, hi = c->rows.size();
    // The halving relies on rows already in order. Adding "apple" to "Apple", "Pear" ends at index
    // 1, after its equal, and returns 2.
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (Compare(row, c->rows[mid]) < 0) hi = mid;
      else lo = mid + 1;
    }
    int idx = static_cast<int>(lo);
    c->rows.insert(lo, std::move(row));
    // A row inserted at or before the selected one pushes it down, so the index follows to keep
    // the same row selected. -1 is never shifted.
    if (c->selected >= idx) ++c->selected;
    last = idx + 1;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  MarkDirty();
  return last;
}

// Rows keep the order given and go last, so the selected index needs no change. The count returned
// is also the number of the last new row.
int SLCT_Append(WindowPtr w, int item, const char* line) {
  WX_Control* c = Box(w, item);
  if (!c || !line) return 0;
  std::string all(line);
  size_t start = 0;
  while (true) {
    size_t nl = all.find('\n', start);
    c->rows.insert(c->rows.size(),
                   all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  MarkDirty();
  return static_cast<int>(c->rows.size());
}

void SLCT_Clear(WindowPtr w, int item) {
  WX_Control* c = Box(w, item);
  if (!c) return;
  c->rows.clear();
  // Selection and view must be reset along with the rows, or they would point at rows that are
  // gone.
  c->selected = -1;
  c->top = 0;
  c->double_clicked = false;
  MarkDirty();
}

void SLCT_Update(WindowPtr w, int item, int on) {
  WX_Control* c = Box(w, item);
  if (!c) return;
  c->drawing = on != 0;
  // Switching back on brings the selected row into view and marks the screen; switching off only
  // records the flag.
  if (on) SelectScrollTo(c);
}

void SLCT_SetSelected(WindowPtr w, int item, int row) {
  WX_Control* c = Box(w, item);
  if (!c) return;
  int n = static_cast<int>(c->rows.size());
  // Any number outside 1 to n, such as 0, clears the selection.
  c->selected = (row >= 1 && row <= n) ? row - 1 : -1;
  SelectScrollTo(c);
}

// The pointer leads into the row itself, so it holds only until the rows change. No selection
// gives an empty string, just as an empty selected row does.
const char* SLCT_GetSelected(WindowPtr w, int item) {
  WX_Control* c = Box(w, item);
  if (!c || c->selected < 0 || c->selected >= static_cast<int>(c->rows.size())) return "";
  return c->rows[size_t(c->selected)].c_str();
}

int SLCT_SelectedIdx(WindowPtr w, int item) {
  WX_Control* c = Box(w, item);
  if (!c || c->selected < 0 || c->selected >= static_cast<int>(c->rows.size())) return SLCT_NONE;
  return c->selected + 1;
}

int SLCT_Count(WindowPtr w, int item) {
  WX_Control* c = Box(w, item);
  // 0 stands both for an empty box and for an item that is no select box.
  return c ? static_cast<int>(c->rows.size()) : 0;
}

const char* SLCT_GetRow(WindowPtr w, int item, int row) {
  WX_Control* c = Box(w, item);
  if (!c || row < 1 || row > static_cast<int>(c->rows.size())) return "";
  return c->rows[size_t(row) - 1].c_str();
}
