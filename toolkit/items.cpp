// What each item kind does with keys and the mouse, and how it is drawn.
#include <algorithm>
#include <cstring>

#include "resources/store.h"
#include "toolkit/dialog.h"
#include "toolkit/internal.h"

namespace wx {

namespace {

bool Vertical(const WX_Control* c) { return c->h >= c->w; }
int BarLength(const WX_Control* c) { return Vertical(c) ? c->h : c->w; }

int ThumbPos(const WX_Control* c) {
  int len = BarLength(c);
  if (len < 3) return -1;
  int lo = std::min(c->minimum, c->maximum), hi = std::max(c->minimum, c->maximum);
  if (hi == lo) return 1;
  int span = len - 3;
  return 1 + static_cast<int>((static_cast<int64_t>(c->value - lo) * span + (hi - lo) / 2) / (hi - lo));
}

int ValueAt(const WX_Control* c, int pos) {
  int len = BarLength(c);
  int lo = std::min(c->minimum, c->maximum), hi = std::max(c->minimum, c->maximum);
  int span = std::max(1, len - 3);
  pos = Clamp(pos - 1, 0, span);
  return lo + static_cast<int>((static_cast<int64_t>(pos) * (hi - lo) + span / 2) / span);
}

int PageStep(WX_Window* w, const WX_Control* c) {
  WX_Control* t = c->bound_text ? ItemOf(w, c->bound_text) : nullptr;
  if (t) return std::max(1, (Vertical(c) ? t->h : t->w) - 1);
  return std::max(1, (std::max(c->minimum, c->maximum) - std::min(c->minimum, c->maximum)) / 10);
}

bool ScrollMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  int pos = Vertical(c) ? ly : lx;
  int len = BarLength(c);
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) {
    ScrollAct(w, c, ev, (ev->modifiers & MOD_WHEEL_UP) ? SCRL_ARROW_UP : SCRL_ARROW_DOWN);
    return LiveControl(c);
  }
  if (ev->what == EV_MOUSE_DOWN) {
    c->pressed = false;
    int thumb = ThumbPos(c);
    int action;
    if (pos <= 0) action = SCRL_ARROW_UP;
    else if (pos >= len - 1) action = SCRL_ARROW_DOWN;
    else if (pos == thumb) {
      c->pressed = true;  // thumb drag
      c->drag_from_value = c->value;
      return false;
    } else action = pos < thumb ? SCRL_PAGE_UP : SCRL_PAGE_DOWN;
    ScrollAct(w, c, ev, action);
    return LiveControl(c);
  }
  if (!c->pressed) return false;
  int v = ValueAt(c, pos);
  if (v != c->value) {
    c->value = v;
    if (c->bound_text) {
      WX_Control* t = ItemOf(w, c->bound_text);
      if (t) t->top = v;
    }
    MarkDirty();
  }
  if (ev->what == EV_MOUSE_DRAG) {
    ScrollAct(w, c, ev, SCRL_THUMB_TRACK);
    return false;
  }
  c->pressed = false;  // released
  ScrollAct(w, c, ev, SCRL_THUMB_DONE);
  return LiveControl(c);
}

bool TextMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) {
    auto lines = WrapLines(c);
    c->top += (ev->modifiers & MOD_WHEEL_UP) ? -3 : 3;
    c->top = Clamp(c->top, 0, std::max(0, static_cast<int>(lines.size()) - c->h));
    SyncTextBars(w, c);
    MarkDirty();
    return false;
  }
  bool extend = ev->what != EV_MOUSE_DOWN || (ev->modifiers & MOD_SHIFT);
  if (ev->what == EV_MOUSE_UP) return false;
  EditMouse(c, lx, ly, extend);
  if (ev->what == EV_MOUSE_DOWN && (ev->modifiers & MOD_DOUBLE_CLICK)) {
    // Double-click selects the word.
    int a = c->caret, b = c->caret;
    auto word = [](char ch) { return ch != ' ' && ch != '\n' && ch != '\t'; };
    while (a > 0 && word(c->text[size_t(a) - 1])) --a;
    while (b < static_cast<int>(c->text.size()) && word(c->text[size_t(b)])) ++b;
    c->anchor = a;
    c->caret = b;
  }
  return false;
}

}  // namespace

int ScrollAct(WX_Window* w, WX_Control* c, EVNT_Record* ev, int action) {
  int before = c->value;
  if (c->action) {
    EVNT_Record copy = ev ? *ev : EVNT_Record{};
    int r = c->action(w, c->index, &copy, action, before, c);
    if (!LiveControl(c)) return 0;
    if (action != SCRL_THUMB_TRACK)
      c->value = Clamp(r, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
  } else if (action != SCRL_THUMB_TRACK && action != SCRL_THUMB_DONE) {
    int step = (action == SCRL_ARROW_UP || action == SCRL_ARROW_DOWN) ? 1 : PageStep(w, c);
    int dir = (action == SCRL_ARROW_UP || action == SCRL_PAGE_UP) ? -1 : 1;
    c->value = Clamp(before + dir * step, std::min(c->minimum, c->maximum),
                     std::max(c->minimum, c->maximum));
  }
  if (c->bound_text) {
    WX_Control* t = ItemOf(w, c->bound_text);
    if (t) {
      if (Vertical(c)) t->top = c->value;
      else t->left = c->value;
    }
  }
  MarkDirty();
  return c->value;
}

void SyncTextBars(WX_Window* w, WX_Control* t) {
  if (!Live(w) || (!t->vbar && !t->hbar)) return;
  auto lines = WrapLines(t);
  WX_Control* v = ItemOf(w, t->vbar);
  if (v) {
    v->minimum = 0;
    v->maximum = std::max(0, static_cast<int>(lines.size()) - t->h);
    t->top = Clamp(t->top, 0, v->maximum);
    v->value = t->top;
  }
  WX_Control* h = ItemOf(w, t->hbar);
  if (h) {
    int longest = 0;
    for (auto& l : lines) longest = std::max(longest, l.len);
    h->minimum = 0;
    h->maximum = std::max(0, longest - t->w);
    h->value = Clamp(t->left, 0, h->maximum);
  }
  MarkDirty();
}

bool ItemKey(WX_Window* w, WX_Control* c, EVNT_Record* ev) {
  int ch = EVNT_KeyChar(ev->message);
  switch (c->kind) {
    case CTRL_EDIT_BOX:
    case CTRL_TEXT_BOX: {
      bool r = EditKey(w, c, ev);
      if (c->kind == CTRL_TEXT_BOX) SyncTextBars(w, c);
      return r;
    }
    case CTRL_BUTTON:
    case CTRL_CHECK_BOX:
    case CTRL_RADIO_BUTTON: return ch == KEY_SPACE;
    case CTRL_SELECT_BOX: return SelectKey(w, c, ev);
    default: return false;
  }
}

bool ItemMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  bool inside = lx >= 0 && ly >= 0 && lx < c->w && ly < c->h;
  switch (c->kind) {
    case CTRL_BUTTON:
    case CTRL_CHECK_BOX:
    case CTRL_RADIO_BUTTON:
      if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) return false;
      if (ev->what == EV_MOUSE_DOWN) {
        c->pressed = true;
        MarkDirty();
        return false;
      }
      if (ev->what == EV_MOUSE_UP) {
        bool act = c->pressed && inside;
        c->pressed = false;
        MarkDirty();
        return act;
      }
      return false;
    case CTRL_EDIT_BOX:
    case CTRL_TEXT_BOX: return TextMouse(w, c, ev, lx, ly);
    case CTRL_SELECT_BOX: return SelectMouse(w, c, ev, lx, ly);
    case CTRL_SCROLL_BAR: return ScrollMouse(w, c, ev, lx, ly);
    case CTRL_USER_ITEM:
    case CTRL_STATIC_TEXT:
    case CTRL_ICON:
    case CTRL_PATTERN:
    case CTRL_FILL_BOX:
    case CTRL_BITMAP:
    case CTRL_COLOR_ITEM: return ev->what == EV_MOUSE_DOWN && inside && !c->inert;
    default: return false;
  }
}

// ---- Drawing --------------------------------------------------------------------

namespace {

void PutLatin1(Canvas& cv, int x, int y, const std::string& s, int from, int n, uint8_t fg,
               uint8_t bg, uint8_t attr = 0) {
  for (int i = 0; i < n; ++i) {
    int k = from + i;
    unsigned char ch = k < static_cast<int>(s.size()) ? static_cast<unsigned char>(s[size_t(k)]) : ' ';
    char32_t cp = ch < 32 ? U' ' : static_cast<char32_t>(ch);
    cv.Put(x + i, y, cp, fg, bg, attr);
  }
}

char32_t Cp(const char* utf8) {
  // First code point of a glyph string.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  if (p[0] < 0x80) return p[0];
  if ((p[0] >> 5) == 6) return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  if ((p[0] >> 4) == 14) return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  return U'?';
}

char32_t PatternGlyph(int pattern) {
  const Glyphs& g = *S().g;
  switch (pattern % 4) {
    case 1: return Cp(g.light);
    case 2: return Cp(g.shade);
    case 3: return Cp(g.light);
    default: return Cp(g.half);
  }
}

// Bits set in a "PTRN" resource: 0 to 64.
int PatternDensity(int number) {
  const uint8_t* p = static_cast<const uint8_t*>(RSRC_Get("PTRN", number));
  int32_t n = RSRC_GetSize("PTRN", number);
  if (!p || n < 16) return -1;
  int bits = 0;
  for (int i = 8; i < 16; ++i) bits += __builtin_popcount(p[i]);
  return bits;
}

char32_t DensityGlyph(int bits) {
  const Glyphs& g = *S().g;
  if (bits <= 4) return U' ';
  if (bits <= 24) return Cp(g.light);
  if (bits <= 44) return Cp(g.shade);
  if (bits <= 58) return Cp(g.half);
  return Cp(g.full);
}

int ResourceNumber(const WX_Control* c) {
  const std::string& t = !c->text.empty() ? c->text : c->caption;
  if (!t.empty() && t[0] >= '0' && t[0] <= '9') return std::atoi(t.c_str());
  if (!t.empty()) {
    int n = RSRC_GetIDFromName(c->kind == CTRL_PATTERN ? "PTRN" : c->kind == CTRL_COLOR_ITEM ? "PALT" : "ICON", t.c_str());
    if (n) return n;
  }
  return c->value;
}

uint8_t Nearest16(int r, int g, int b) {
  static const int pal[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
                                 {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
                                 {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                 {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  int best = 0, bd = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int d = (pal[i][0] - r) * (pal[i][0] - r) + (pal[i][1] - g) * (pal[i][1] - g) +
            (pal[i][2] - b) * (pal[i][2] - b);
    if (d < bd) {
      bd = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// An "ICON" drawn in block characters: the bits are sampled per cell.
void DrawIcon(Canvas& cv, int x0, int y0, const WX_Control* c, uint8_t bg) {
  int num = ResourceNumber(c);
  const uint8_t* p = static_cast<const uint8_t*>(RSRC_Get("ICON", num));
  int32_t size = RSRC_GetSize("ICON", num);
  const Glyphs& g = *S().g;
  // Header words: depth, width, height, planes, bits per pixel, bytes per row.
  int16_t hdr[6] = {0, 0, 0, 0, 0, 0};
  if (p && size >= 12) std::memcpy(hdr, p, 12);
  int width = hdr[1], height = hdr[2], bpp = std::max<int>(1, hdr[4]), row_bytes = hdr[5];
  if (!p || width <= 0 || height <= 0 || row_bytes <= 0) {
    // No picture: a mark with the icon's number.
    cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', kBlack, bg);
    std::string mark(1, '<');
    mark += std::to_string(num);
    mark += '>';
    cv.Text(x0 + std::max(0, (c->w - static_cast<int>(mark.size())) / 2), y0 + c->h / 2, mark,
            kBlue, bg, kAttrBold, c->w);
    return;
  }
  const uint8_t* bits = p + 12;
  int32_t avail = size - 12;
  auto pixel = [&](int px, int py) {
    int64_t bit = int64_t(px) * bpp;
    int64_t byte = int64_t(py) * row_bytes + bit / 8;
    if (byte >= avail) return false;
    int shift = 8 - int(bit % 8) - std::min(bpp, 8);
    int mask = ((1 << std::min(bpp, 8)) - 1) << std::max(0, shift);
    return (bits[byte] & mask) != 0;
  };
  for (int cy = 0; cy < c->h; ++cy) {
    for (int cx = 0; cx < c->w; ++cx) {
      int px0 = cx * width / c->w, px1 = std::max(px0 + 1, (cx + 1) * width / c->w);
      int py0 = cy * height / c->h, py1 = std::max(py0 + 1, (cy + 1) * height / c->h);
      int on = 0, all = 0;
      for (int py = py0; py < py1; ++py)
        for (int px = px0; px < px1; ++px) {
          ++all;
          if (pixel(px, py)) ++on;
        }
      char32_t ch = on * 4 >= all * 3 ? Cp(g.full) : on * 2 >= all ? Cp(g.shade) : on ? Cp(g.light) : U' ';
      cv.Put(x0 + cx, y0 + cy, ch, kBlue, bg);
    }
  }
}

}  // namespace

void DrawItem(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) {
  State& s = S();
  const Glyphs& g = *s.g;
  int x0 = w->x + c->x, y0 = w->y + c->y;
  const uint8_t wbg = kLightGray;
  bool active = c->enabled && !c->inert;
  bool color = s.colors != 0;
  switch (c->kind) {
    case CTRL_STATIC_TEXT: {
      int pattern = 0;
      auto it = c->ints.find(IA_BACK_PATTERN);
      if (it != c->ints.end()) pattern = it->second;
      bool inv = c->value == 1;
      uint8_t fg = inv ? kWhite : kBlack, bg = inv ? (color ? kBlue : kBlack) : wbg;
      uint8_t attr = inv ? (color ? kAttrBold : kAttrReverse) : 0;
      char32_t fill = pattern ? PatternGlyph(pattern) : U' ';
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, fill, inv ? fg : kDarkGray, bg, attr);
      int row = 0;
      size_t start = 0;
      const std::string& t = c->caption;
      while (row < c->h && start <= t.size()) {
        size_t nl = t.find('\n', start);
        std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty())
          PutLatin1(cv, x0, y0 + row, line, 0, std::min<int>(c->w, static_cast<int>(line.size())),
                    active || inv ? fg : (color ? kBlack : fg), bg, attr);
        ++row;
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
      break;
    }
    case CTRL_BUTTON: {
      std::string cap = Trimmed(c->caption);
      bool def = DefaultItem(w) == c->index && w->items.size() > 1;
      // The focused button stands out: white on blue in colour; in
      // monochrome, where the other buttons show reversed, in normal video,
      // bold, its caption underlined.
      bool hi = focused && active && !c->pressed;
      uint8_t bg = !active ? kLightGray : (c->pressed ? kWhite : (hi ? kBlue : kCyan));
      if (!color) bg = !active ? kLightGray : (hi ? kBlack : kCyan);
      uint8_t fg = active ? (hi ? (color ? kYellow : kWhite) : kBlack) : kDarkGray;
      uint8_t attr = hi ? kAttrBold : 0;
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', fg, bg, attr);
      int inner = std::max(0, c->w - 2);
      int n = std::min<int>(inner, static_cast<int>(cap.size()));
      int tx = x0 + 1 + (inner - n) / 2;
      PutLatin1(cv, tx, y0 + c->h / 2, cap, 0, n, fg, bg,
                attr | (hi && !color ? kAttrUnderline : 0));
      if (c->w >= 2) {
        cv.Put(x0, y0 + c->h / 2, def ? Cp(g.rt) : (s.motif ? U' ' : U'<'), fg, bg, attr);
        cv.Put(x0 + c->w - 1, y0 + c->h / 2, def ? Cp(g.lf) : (s.motif ? U' ' : U'>'), fg, bg, attr);
      }
      break;
    }
    case CTRL_CHECK_BOX:
    case CTRL_RADIO_BUTTON: {
      std::string cap = Trimmed(c->caption);
      // The focused one: its mark and caption white on blue (reversed in
      // monochrome), like a highlighted menu item.
      bool hi = focused && active;
      uint8_t fg = active ? (hi ? kWhite : kBlack) : kDarkGray;
      uint8_t hbg = hi ? (color ? kBlue : kBlack) : wbg;
      uint8_t attr = hi ? (color ? kAttrBold : kAttrBold | kAttrReverse) : 0;
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', active ? kBlack : kDarkGray, wbg);
      bool radio = c->kind == CTRL_RADIO_BUTTON;
      int shown = std::max(0, std::min<int>(c->w - 4, static_cast<int>(cap.size())));
      cv.FillRect(x0, y0, x0 + std::min(c->w, 4 + shown + (shown > 0 ? 1 : 0)), y0 + 1, U' ', fg, hbg,
                  attr);
      cv.Put(x0, y0, radio ? U'(' : U'[', fg, hbg, attr);
      cv.Put(x0 + 1, y0, c->value ? Cp(radio ? g.radio_on : g.check) : U' ',
             hi ? (color ? kYellow : fg) : fg, hbg, attr | kAttrBold);
      cv.Put(x0 + 2, y0, radio ? U')' : U']', fg, hbg, attr);
      PutLatin1(cv, x0 + 4, y0, cap, 0, shown, fg, hbg, attr);
      break;
    }
    case CTRL_EDIT_BOX:
    case CTRL_TEXT_BOX: {
      uint8_t fg = active ? kWhite : kLightGray, bg = color ? kBlue : kBlack;
      if (!color) fg = kLightGray;
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', fg, bg, color ? 0 : kAttrUnderline);
      auto lines = WrapLines(c);
      int a = std::min(c->anchor, c->caret), b = std::max(c->anchor, c->caret);
      bool multi = Multiline(c);
      for (int r = 0; r < c->h; ++r) {
        int li = multi ? c->top + r : (r == 0 ? 0 : -1);
        if (li < 0 || li >= static_cast<int>(lines.size())) continue;
        // A one-line field shows its text from the start unless it is
        // being edited.
        int from = lines[size_t(li)].start + (multi || !focused ? 0 : c->left);
        int len = lines[size_t(li)].start + lines[size_t(li)].len - from;
        for (int k = 0; k < c->w && k < len; ++k) {
          int pos = from + k;
          unsigned char ch = static_cast<unsigned char>(c->text[size_t(pos)]);
          bool sel = focused && pos >= a && pos < b;
          cv.Put(x0 + k, y0 + r, ch < 32 ? U' ' : static_cast<char32_t>(ch), sel ? kBlack : fg,
                 sel ? kCyan : bg, sel && !color ? kAttrReverse : (color ? 0 : kAttrUnderline));
        }
      }
      break;
    }
    case CTRL_SELECT_BOX: {
      int n = static_cast<int>(c->rows.size());
      bool bar = n > c->h && c->w > 1;
      int tw = bar ? c->w - 1 : c->w;
      uint8_t fg = kBlack, bg = kWhite;
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', fg, bg);
      // A focused list with no selected row in sight still shows where the
      // focus is: its top row underlined (light cyan in colour).
      bool sel_shown = c->selected >= c->top && c->selected < c->top + c->h && c->selected < n;
      if (focused && !sel_shown && c->h > 0)
        cv.FillRect(x0, y0, x0 + tw, y0 + 1, U' ', fg, color ? kLightCyan : kBlack,
                    color ? 0 : kAttrUnderline);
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
        if (focused && !sel_shown && r == 0) {
          rb = color ? kLightCyan : kBlack;
          attr = color ? 0 : kAttrUnderline;
        }
        const std::string& row = c->rows[size_t(i)];
        PutLatin1(cv, x0, y0 + r, row, 0, tw, rf, rb, attr);
      }
      if (bar) {
        int bx = x0 + c->w - 1;
        for (int r = 0; r < c->h; ++r) cv.Put(bx, y0 + r, Cp(g.track), kDarkGray, kLightGray);
        cv.Put(bx, y0, Cp(g.up), kBlack, kLightGray);
        cv.Put(bx, y0 + c->h - 1, Cp(g.down), kBlack, kLightGray);
        if (c->h > 2) {
          int span = c->h - 3;
          int t = 1 + (n - c->h > 0 ? c->top * span / (n - c->h) : 0);
          cv.Put(bx, y0 + t, Cp(g.thumb), kBlack, kLightGray);
        }
      }
      break;
    }
    case CTRL_SCROLL_BAR: {
      bool v = Vertical(c);
      int len = BarLength(c);
      uint8_t fg = active ? kBlack : kDarkGray;
      for (int i = 0; i < len; ++i) {
        int x = v ? x0 : x0 + i, y = v ? y0 + i : y0;
        for (int k = 0; k < (v ? c->w : c->h); ++k) {
          int xx = v ? x + k : x, yy = v ? y : y + k;
          cv.Put(xx, yy, Cp(g.track), kDarkGray, kLightGray);
        }
      }
      auto put = [&](int i, char32_t ch) {
        for (int k = 0; k < (v ? c->w : c->h); ++k) {
          int xx = v ? x0 + k : x0 + i, yy = v ? y0 + i : y0 + k;
          cv.Put(xx, yy, ch, fg, kLightGray);
        }
      };
      put(0, Cp(v ? g.up : g.lf));
      if (len > 1) put(len - 1, Cp(v ? g.down : g.rt));
      int t = ThumbPos(c);
      if (t > 0 && t < len - 1) put(t, Cp(g.thumb));
      break;
    }
    case CTRL_ICON:
    case CTRL_BITMAP: DrawIcon(cv, x0, y0, c, wbg); break;
    case CTRL_PATTERN: {
      int bits = PatternDensity(ResourceNumber(c));
      char32_t ch = bits < 0 ? Cp(g.shade) : DensityGlyph(bits);
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, ch, kBlack, wbg);
      break;
    }
    case CTRL_FILL_BOX: {
      int pen = c->ints.count(IA_PEN_COLOR) ? c->ints[IA_PEN_COLOR] : kDarkGray;
      int pat = c->ints.count(IA_BACK_PATTERN) ? c->ints[IA_BACK_PATTERN] : 0;
      int bits = pat ? PatternDensity(pat) : -1;
      char32_t ch = pat ? (bits < 0 ? PatternGlyph(pat) : DensityGlyph(bits)) : Cp(g.full);
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, ch, static_cast<uint8_t>(pen & 15), wbg);
      break;
    }
    case CTRL_COLOR_ITEM: {
      int num = ResourceNumber(c);
      const uint8_t* p = static_cast<const uint8_t*>(RSRC_Get("PALT", num));
      int32_t size = RSRC_GetSize("PALT", num);
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', kBlack, wbg);
      if (p && size >= 2) {
        int16_t count;
        std::memcpy(&count, p, 2);
        int k = 0;
        for (int i = 0; i < count && 2 + 4 * (i + 1) <= size && k < c->w * c->h; ++i, ++k) {
          const uint8_t* e = p + 2 + 4 * i;
          int scale = (e[0] <= 63 && e[1] <= 63 && e[2] <= 63) ? 4 : 1;
          uint8_t col = Nearest16(e[2] * scale, e[1] * scale, e[0] * scale);
          cv.Put(x0 + k % c->w, y0 + k / c->w, Cp(g.full), col, wbg);
        }
      }
      break;
    }
    default: break;  // user items and unknown kinds draw nothing
  }
}

}  // namespace wx

using namespace wx;

int SCRLBR_Update(WindowPtr w, int item, int action, int value, int arrow, int page) {
  WX_Control* c = ItemOf(w, item);
  if (!c) return value;
  int lo = std::min(c->minimum, c->maximum), hi = std::max(c->minimum, c->maximum);
  int v = value;
  switch (action) {
    case SCRL_ARROW_UP: v = value - arrow; break;
    case SCRL_ARROW_DOWN: v = value + arrow; break;
    case SCRL_PAGE_UP: v = value - page; break;
    case SCRL_PAGE_DOWN: v = value + page; break;
    default: return c->value;
  }
  c->value = Clamp(v, lo, hi);
  MarkDirty();
  return c->value;
}
