// Edit boxes and text boxes: the editing model (caret and selection, line
// wrapping, scrolling to follow the caret, the clipboard), their drawing,
// keys and mouse; TEXT_Bind and TEDIT_Read.
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "toolkit/alert.h"
#include "toolkit/item_kind.h"
#include "toolkit/wx.h"

namespace wx {

// A text box always wraps. An edit box goes by its single_line flag only once single_line_set is
// true; until then its height decides, so an edit box 3 rows high is multi-line.
bool Multiline(const WX_Control* c) {
  if (c->kind == CTRL_TEXT_BOX) return true;
  if (c->kind != CTRL_EDIT_BOX) return false;
  return c->single_line_set ? !c->single_line : c->h > 1;
}

// Each Line is a start offset and a length into c->text. The result holds at least one line, even
// for empty text, and callers index it on that promise. A line feed belongs to no line, while
// wrapped pieces touch: with width 5, "ab cdefgh" gives {0,3}, {3,5}, {8,1}.
std::vector<Line> WrapLines(const WX_Control* c) {
  std::vector<Line> out;
  const std::string& t = c->text;
  int n = static_cast<int>(t.size());
  if (!Multiline(c)) {
    out.push_back({0, n});
    return out;
  }
  int width = std::max(1, c->w);
  int start = 0;
  while (true) {
    int nl = start;
    while (nl < n && t[size_t(nl)] != '\n') ++nl;
    // Wrap [start, nl) into pieces of at most `width`.
    int p = start;
    while (nl - p > width) {
      int brk = -1;
      // Searching back from the full width finds the last space that fits. The break falls after
      // it, so the space stays at the end of the upper piece and no byte is lost between pieces.
      for (int i = p + width; i > p; --i)
        if (t[size_t(i) - 1] == ' ') {
          brk = i;
          break;
        }
      // A word longer than the row is cut at the full width. This also makes p advance on every
      // pass, so the loop ends.
      if (brk <= p) brk = p + width;
      out.push_back({p, brk - p});
      p = brk;
    }
    out.push_back({p, nl - p});
    // The test comes after the push, so a text ending in a line feed gets a last empty line where
    // the caret can stand.
    if (nl >= n) break;
    start = nl + 1;
  }
  return out;
}

static int LineOf(const std::vector<Line>& lines, int pos) {
  for (size_t i = 0; i < lines.size(); ++i) {
    int end = lines[i].start + lines[i].len;
    bool next_starts_here = i + 1 < lines.size() && lines[i + 1].start == pos;
    if (pos >= lines[i].start && pos <= end && !next_starts_here) return static_cast<int>(i);
  }
  return static_cast<int>(lines.size()) - 1;
}

// Both offsets may equal the text length, which is the place after the last character.
void ClampSel(WX_Control* c) {
  int n = static_cast<int>(c->text.size());
  c->caret = Clamp(c->caret, 0, n);
  c->anchor = Clamp(c->anchor, 0, n);
}

// Scrolls by the least amount that brings the caret into view, so the view stays still while the
// caret moves inside it.
void FollowCaret(WX_Control* c) {
  ClampSel(c);
  // The caret stays in view whether or not 810 and 811 ask for it: a field
  // that hid its caret would only mislead.
  if (!Multiline(c)) {
    if (c->caret < c->left) c->left = c->caret;
    // The caret needs a cell of its own: with w 10 and left 0, caret 10 moves left to 1 and shows
    // in the last column.
    if (c->caret >= c->left + c->w) c->left = c->caret - c->w + 1;
    // Scrolled no further than the end of the text and the caret after it
    // need: a text cut back (a length limit) slides into view again.
    c->left = std::min(c->left, static_cast<int>(c->text.size()) - c->w + 1);
    // Comes after the limit above, which goes negative for short text: 3 characters in a field of
    // 10 give -6.
    c->left = std::max(0, c->left);
    return;
  }
  auto lines = WrapLines(c);
  int row = LineOf(lines, c->caret);
  if (row < c->top) c->top = row;
  if (row >= c->top + c->h) c->top = row - c->h + 1;
  c->top = std::max(0, c->top);
  if (c->win) SyncTextBars(c->win, c);
}

// Replaces the whole text, cut to TE_MAX_TEXT bytes, and leaves an empty selection at its end.
// Scrolling restarts from zero so that no offset of the old text survives.
void SetText(WX_Control* c, const std::string& text) {
  c->text = text.substr(0, TE_MAX_TEXT);
  c->caret = c->anchor = static_cast<int>(c->text.size());
  c->left = 0;
  c->top = 0;
  FollowCaret(c);
  if (!Multiline(c)) {
    c->left = 0;
    FollowCaret(c);
  }
  MarkDirty();
}

// Typing, pasting, cutting and deleting all end here: the selection gives way to the new text, and
// an empty string simply deletes it. The caret lands after the inserted part with nothing
// selected.
void Replace(WX_Control* c, const std::string& with) {
  ClampSel(c);
  int a = std::min(c->anchor, c->caret), b = std::max(c->anchor, c->caret);
  std::string ins = with;
  // Done before the room is measured, so line feeds that a one-line field drops do not count
  // against the limit.
  if (!Multiline(c)) ins.erase(std::remove(ins.begin(), ins.end(), '\n'), ins.end());
  // The selected bytes count as free since they are about to go. With a limit of 100, a text of 98
  // and 5 selected, 7 bytes fit; a longer insertion is cut to that and beeps.
  int room = TE_MAX_TEXT - (static_cast<int>(c->text.size()) - (b - a));
  if (static_cast<int>(ins.size()) > room) {
    ins.resize(size_t(std::max(0, room)));
    WX_Beep();
  }
  c->text.replace(size_t(a), size_t(b - a), ins);
  c->caret = c->anchor = a + static_cast<int>(ins.size());
  // An edit ends a run of vertical moves, so the next Up or Down takes its column from the new
  // caret.
  c->goal_col = -1;
  FollowCaret(c);
  MarkDirty();
}

// Callers may pass an offset past either end, such as caret - 1 at the start, because it is
// clamped here. With extend the anchor stays and the selection grows from it. The goal column is
// left to the callers, since vertical moves must keep it.
static void MoveCaret(WX_Control* c, int pos, bool extend) {
  c->caret = Clamp(pos, 0, static_cast<int>(c->text.size()));
  if (!extend) c->anchor = c->caret;
  FollowCaret(c);
  MarkDirty();
}

static bool ReadOnly(const WX_Control* c) {
  auto it = c->ints.find(IA_READ_ONLY);
  return it != c->ints.end() && it->second != 0;
}

// A read-only text is read, not edited: the arrows, PgUp and PgDn scroll
// it by a line or a page, Home and End (with or without Ctrl) go to its
// top and its end, from the first press; the caret goes along at the top
// line shown (at the end of the text for End), so nothing moves unseen.
static bool ViewerKey(WX_Control* c, const std::vector<Line>& lines, int scan) {
  const int n = static_cast<int>(lines.size());
  // The highest first line that still fills the view: 30 lines in 10 rows give 20, and a text
  // shorter than the view gives 0.
  const int last_top = std::max(0, n - c->h);
  // One line of the old page stays in sight, so 10 rows move by 9; a single row still moves by 1.
  const int page = std::max(1, c->h - 1);
  int top = c->top;
  switch (scan) {
    case SCAN_UP: top -= 1; break;
    case SCAN_DOWN: top += 1; break;
    case SCAN_PGUP: top -= page; break;
    case SCAN_PGDN: top += page; break;
    case SCAN_HOME: top = 0; break;
    case SCAN_END: top = last_top; break;
    // Other keys are left to EditKey, which carries on when this returns false.
    default: return false;
  }
  c->top = Clamp(top, 0, last_top);
  c->caret = c->anchor =
      scan == SCAN_END ? static_cast<int>(c->text.size()) : lines[size_t(c->top)].start;
  c->goal_col = -1;
  if (c->win) SyncTextBars(c->win, c);
  MarkDirty();
  return true;
}

// The keys of EditKey that change the text: cut, delete, paste, Backspace,
// Enter and Tab in a multi-line box, and every printable character.
static bool WouldEdit(const WX_Control* c, int ch, int scan, bool shift, bool ctrl, int modifiers) {
  // EditKey lets Ctrl win over Shift on Insert, and Ctrl+Insert only copies, hence the !ctrl.
  if (ch == 0) return scan == SCAN_DELETE || (scan == SCAN_INSERT && shift && !ctrl);
  if (ch == KEY_BACKSPACE) return true;
  if (ctrl && (ch == 22 || ch == 24)) return true;  // ^V, ^X
  // In a one-line field these keys change nothing, so they are not refused with a beep either.
  if (ch == KEY_ENTER || ch == KEY_LINEFEED || ch == KEY_TAB) return Multiline(c);
  return ch >= 32 && ch != 127 && ch < 256 && !(modifiers & (MOD_CTRL | MOD_ALT));
}

// Works on the selection as the range a to b, whichever end the caret is at. Every path returns
// false; the effect is in the control's text, caret and scroll position, and in the shared
// clipboard.
bool EditKey(WX_Window* w, WX_Control* c, EVNT_Record* ev) {
  int ch = EVNT_KeyChar(ev->message);
  int scan = EVNT_KeyScan(ev->message);
  bool shift = ev->modifiers & MOD_SHIFT;
  bool ctrl = ev->modifiers & MOD_CTRL;
  int a = std::min(c->anchor, c->caret), b = std::max(c->anchor, c->caret);
  State& s = S();
  // Tested before any branch runs, so a refused key alters neither the text nor the clipboard: a
  // cut on a read-only text does not even copy.
  if (ReadOnly(c) && WouldEdit(c, ch, scan, shift, ctrl, ev->modifiers)) {
    WX_Beep();
    return false;
  }
  auto lines = WrapLines(c);
  int row = LineOf(lines, c->caret);
  int col = c->caret - lines[size_t(row)].start;
  // Shift is left out so that Shift with the arrows still extends a selection in a read-only text,
  // by the ordinary code below.
  if (ch == 0 && !shift && ReadOnly(c) && Multiline(c) && ViewerKey(c, lines, scan)) return false;
  if (ch == 0) {
    switch (scan) {
      // With a selection and no Shift, the arrow collapses it to its near end instead of stepping
      // one character on from the caret.
      case SCAN_LEFT: MoveCaret(c, (a != b && !shift) ? a : c->caret - 1, shift); c->goal_col = -1; return false;
      case SCAN_RIGHT: MoveCaret(c, (a != b && !shift) ? b : c->caret + 1, shift); c->goal_col = -1; return false;
      case SCAN_HOME:
        MoveCaret(c, ctrl ? 0 : lines[size_t(row)].start, shift);
        c->goal_col = -1;
        return false;
      case SCAN_END:
        MoveCaret(c, ctrl ? static_cast<int>(c->text.size()) : lines[size_t(row)].start + lines[size_t(row)].len, shift);
        c->goal_col = -1;
        return false;
      case SCAN_UP:
      case SCAN_DOWN:
      case SCAN_PGUP:
      case SCAN_PGDN: {
        if (!Multiline(c)) return false;
        int step = (scan == SCAN_UP || scan == SCAN_DOWN) ? 1 : std::max(1, c->h - 1);
        int to = row + ((scan == SCAN_UP || scan == SCAN_PGUP) ? -step : step);
        to = Clamp(to, 0, static_cast<int>(lines.size()) - 1);
        // The column is remembered at the first vertical move and kept through short lines: from
        // column 8, a line of 3 puts the caret at column 3, and the next line of 10 brings it back
        // to 8.
        if (c->goal_col < 0) c->goal_col = col;
        int goal = c->goal_col;
        MoveCaret(c, lines[size_t(to)].start + std::min(goal, lines[size_t(to)].len), shift);
        c->goal_col = goal;
        return false;
      }
      case SCAN_DELETE:
        if (shift) {  // cut
          if (a != b) {
            // The clipboard must be filled before Replace removes the range. An empty selection
            // leaves the old clipboard as it is.
            s.clipboard = c->text.substr(size_t(a), size_t(b - a));
            Replace(c, "");
          }
          return false;
        }
        // With nothing selected, one character is selected first and then removed. At the end of
        // the text the range stays empty and the text does not change.
        if (a == b && b < static_cast<int>(c->text.size())) c->caret = b + 1;
        Replace(c, "");
        return false;
      case SCAN_INSERT:
        if (ctrl) {
          if (a != b) s.clipboard = c->text.substr(size_t(a), size_t(b - a));
        } else if (shift) {
          Replace(c, s.clipboard);
        }
        return false;
      default: return false;
    }
  }
  if (ch == KEY_BACKSPACE) {
    // Selects the character before the caret for Replace to remove; at offset 0 there is none.
    if (a == b && a > 0) c->anchor = a - 1, c->caret = a;
    Replace(c, "");
    return false;
  }
  // Control codes not listed here fall through, so Enter, line feed and Tab still reach their own
  // branches with Ctrl held.
  if (ctrl && ch < 32) {
    switch (ch) {
      // The anchor goes first, then MoveCaret extends to the end, which selects everything.
      case 1: c->anchor = 0; MoveCaret(c, static_cast<int>(c->text.size()), true); return false;  // ^A
      case 3: if (a != b) s.clipboard = c->text.substr(size_t(a), size_t(b - a)); return false;   // ^C
      case 24:                                                                                      // ^X
        if (a != b) {
          s.clipboard = c->text.substr(size_t(a), size_t(b - a));
          Replace(c, "");
        }
        return false;
      case 22: Replace(c, s.clipboard); return false;  // ^V
      default: break;
    }
  }
  if (ch == KEY_ENTER || ch == KEY_LINEFEED) {
    if (Multiline(c)) Replace(c, "\n");
    return false;
  }
  if (ch == KEY_TAB) {
    if (Multiline(c)) Replace(c, "\t");
    return false;
  }
  // One byte is one character here, so codes 128 to 255 are stored as single bytes.
  if (ch >= 32 && ch != 127 && ch < 256 && !(ev->modifiers & (MOD_CTRL | MOD_ALT))) {
    Replace(c, std::string(1, static_cast<char>(ch)));
    return false;
  }
  (void)w;
  return false;
}

void EditMouse(WX_Control* c, int lx, int ly, bool extend) {
  auto lines = WrapLines(c);
  int row = Multiline(c) ? c->top + ly : 0;
  row = Clamp(row, 0, static_cast<int>(lines.size()) - 1);
  int col = lx + (Multiline(c) ? 0 : c->left);
  col = Clamp(col, 0, lines[size_t(row)].len);
  MoveCaret(c, lines[size_t(row)].start + col, extend);
  c->goal_col = -1;
}

// ---- The two kinds -------------------------------------------------------------

namespace {

bool TextMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  // The wheel arrives as a mouse-down event, so it is handled first; otherwise turning it would
  // move the caret. It scrolls three lines and leaves the caret and selection alone.
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) {
    auto lines = WrapLines(c);
    c->top += (ev->modifiers & MOD_WHEEL_UP) ? -3 : 3;
    c->top = Clamp(c->top, 0, std::max(0, static_cast<int>(lines.size()) - c->h));
    SyncTextBars(w, c);
    MarkDirty();
    return false;
  }
  // A plain press starts a new selection at the cell; a drag or a press with Shift keeps the
  // anchor and extends.
  bool extend = ev->what != EV_MOUSE_DOWN || (ev->modifiers & MOD_SHIFT);
  if (ev->what == EV_MOUSE_UP) return false;
  EditMouse(c, lx, ly, extend);
  if (ev->what == EV_MOUSE_DOWN && (ev->modifiers & MOD_DOUBLE_CLICK)) {
    // Double-click selects the word.
    int a = c->caret, b = c->caret;
    // Only blanks, tabs and line feeds end a word, so punctuation is taken along: double-clicking
    // foo in "foo, bar" selects "foo,".
    auto word = [](char ch) { return ch != ' ' && ch != '\n' && ch != '\t'; };
    while (a > 0 && word(c->text[size_t(a) - 1])) --a;
    while (b < static_cast<int>(c->text.size()) && word(c->text[size_t(b)])) ++b;
    c->anchor = a;
    c->caret = b;
  }
  return false;
}

bool Key(WX_Window* w, WX_Control* c, EVNT_Record* ev) {
  bool acted = EditKey(w, c, ev);
  if (c->kind == CTRL_TEXT_BOX) SyncTextBars(w, c);
  return acted;
}

void Draw(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) {
  const bool active = c->enabled && !c->inert, color = S().colors != 0;
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  uint8_t fg = active ? kWhite : kLightGray, bg = color ? kBlue : kBlack;
  if (!color) fg = kLightGray;
  // Without colours the underline is what marks out the field's area, blank cells included.
  cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', fg, bg, color ? 0 : kAttrUnderline);
  auto lines = WrapLines(c);
  int a = std::min(c->anchor, c->caret), b = std::max(c->anchor, c->caret);
  bool multi = Multiline(c);
  for (int r = 0; r < c->h; ++r) {
    // A one-line field draws its text on row 0 only; -1 makes the loop skip any further rows.
    int li = multi ? c->top + r : (r == 0 ? 0 : -1);
    if (li < 0 || li >= static_cast<int>(lines.size())) continue;
    // A one-line field shows its text from the start unless it is being
    // edited.
    int from = lines[size_t(li)].start + (multi || !focused ? 0 : c->left);
    int len = lines[size_t(li)].start + lines[size_t(li)].len - from;
    for (int k = 0; k < c->w && k < len; ++k) {
      int pos = from + k;
      // Each byte takes exactly one cell, with control characters such as Tab shown as a blank.
      // That keeps columns equal to byte offsets, as WrapLines and EditMouse assume.
      unsigned char ch = static_cast<unsigned char>(c->text[size_t(pos)]);
      bool sel = focused && pos >= a && pos < b;
      cv.Put(x0 + k, y0 + r, ch < 32 ? U' ' : static_cast<char32_t>(ch), sel ? kBlack : fg, sel ? kCyan : bg,
             sel && !color ? kAttrReverse : (color ? 0 : kAttrUnderline));
    }
  }
}

// The caret's cell, when it is in sight.
bool Caret(const WX_Control* c, int* col_out, int* row_out) {
  if (!c->enabled) return false;
  auto lines = WrapLines(c);
  int row = 0, col = c->caret;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (c->caret >= lines[i].start && (c->caret <= lines[i].start + lines[i].len || i + 1 == lines.size())) {
      row = static_cast<int>(i);
      col = c->caret - lines[i].start;
      // At a wrap the search goes on to the next line, which gives the same row as LineOf.
      if (i + 1 < lines.size() && c->caret == lines[i + 1].start) continue;
      break;
    }
  }
  const bool multi = Multiline(c);
  int x = col - (multi ? 0 : c->left), y = row - (multi ? c->top : 0);
  // A caret scrolled out of view gives false, and the two outputs are left unwritten.
  if (x < 0 || x >= c->w || y < 0 || y >= c->h) return false;
  *col_out = x;
  *row_out = y;
  return true;
}

void Changed(WX_Control* c) {
  if (c->kind == CTRL_TEXT_BOX) SyncTextBars(c->win, c);
}

void SetTextAttr(WX_Control* c, const std::string& text) {
  SetText(c, text);
  Changed(c);
}

// Writing through this pointer leaves the caret, anchor and scroll offsets as they were; ClampSel
// or FollowCaret brings them back into range.
std::string* TextAttr(WX_Control* c) { return &c->text; }

constexpr ItemKind MakeKind(bool one_line) {
  ItemKind k;
  k.focusable = true;
  // The caption becomes the starting text. SetText leaves the caret at the end, so it is put back
  // to the start afterwards.
  k.init = [](WX_Control* c) {
    SetText(c, c->caption);
    c->caret = c->anchor = 0;
    c->single_line = c->kind == CTRL_EDIT_BOX;
  };
  if (one_line)
    k.natural_size = [](WX_Control* c) {
      // One cell more than the text leaves room for the caret after it: 34 characters give 35
      // columns, 5 give 20 and 100 give 60.
      c->w = std::max(20, std::min(60, static_cast<int>(c->text.size()) + 1));
      c->h = 1;
    };
  else
    k.natural_size = [](WX_Control* c) {
      c->w = 40;
      c->h = 10;
    };
  k.draw = Draw;
  k.key = Key;
  k.mouse = TextMouse;
  // Entering a one-line field by Tab selects its text.
  if (one_line)
    k.focus_gained = [](WX_Control* c) {
      // This kind also serves edit boxes of several lines, which keep their caret when they gain
      // the focus.
      if (Multiline(c)) return;
      c->anchor = 0;
      c->caret = static_cast<int>(c->text.size());
      FollowCaret(c);
    };
  k.set_text = SetTextAttr;
  k.text = TextAttr;
  k.changed = Changed;
  // Scrolled while the item had no size yet: start at the top left.
  k.finish = [](WX_Control* c) {
    c->left = 0;
    c->top = 0;
    FollowCaret(c);
  };
  k.caret = Caret;
  return k;
}

}  // namespace

constinit const ItemKind kEditBoxKind = MakeKind(true);
constinit const ItemKind kTextBoxKind = MakeKind(false);

}  // namespace wx

using namespace wx;

int TEXT_Bind(WindowPtr w, int text_item, int vbar, int hbar) {
  WX_Control* t = ItemOf(w, text_item);
  if (!t) return 0;
  WX_Control* v = vbar ? ItemOf(w, vbar) : nullptr;
  WX_Control* h = hbar ? ItemOf(w, hbar) : nullptr;
  // Both bars are looked up before anything is stored, so a wrong number changes nothing. A bar
  // number of 0 means no bar and is no error.
  if ((vbar && !v) || (hbar && !h)) return 0;
  t->vbar = v ? vbar : 0;
  t->hbar = h ? hbar : 0;
  // The link runs both ways: the text knows its bars, and each bar knows its text.
  if (v) v->bound_text = text_item;
  if (h) h->bound_text = text_item;
  SyncTextBars(w, t);
  return 1;
}

// Appends the file to the first live text box, or to item 1 when there is none. Returns 0 with the
// text unchanged if no fitting item is found, the file does not open or the result would pass
// TE_MAX_TEXT.
int TEDIT_Read(WindowPtr w, const char* path) {
  if (!Live(w) || !path) return 0;
  WX_Control* t = nullptr;
  for (auto& c : w->items)
    if (!c->dead && c->kind == CTRL_TEXT_BOX) {
      t = c.get();
      break;
    }
  if (!t) t = ItemOf(w, 1);
  if (!t || (t->kind != CTRL_TEXT_BOX && t->kind != CTRL_EDIT_BOX)) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::string add;
  char buf[1025];
  size_t n;
  bool too_large = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Dropping carriage returns turns CR LF line ends into the single line feed that WrapLines
    // splits on.
    for (size_t i = 0; i < n; ++i)
      if (buf[i] != '\r' && buf[i] != '\0') add.push_back(buf[i]);
    // Checked after each block, so a huge file is given up early instead of being read whole into
    // memory.
    if (t->text.size() + add.size() > size_t(TE_MAX_TEXT)) {
      too_large = true;
      break;
    }
  }
  std::fclose(f);
  if (too_large) {
    ALRT_Alert("File is too large for the NotePad.");
    return 0;
  }
  // The caret goes where the added text begins, so FollowCaret shows the start of the new part and
  // not its end.
  int keep = static_cast<int>(t->text.size());
  t->text += add;
  t->caret = t->anchor = keep;
  FollowCaret(t);
  SyncTextBars(w, t);
  MarkDirty();
  return 1;
}
