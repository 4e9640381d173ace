// Buttons, check boxes and radio buttons: Space or a click (pressed and
// released inside) makes them act; a button's value becomes 1, a check box
// toggles, a radio button turns on.
#include <algorithm>

#include "toolkit/item_kind.h"

namespace wx {

namespace {

void CaptionSize(WX_Control* c) {
  c->w = static_cast<int>(Trimmed(c->caption).size()) + 4;
  c->h = 1;
}

bool SpaceKey(WX_Window*, WX_Control*, EVNT_Record* ev) {
  return EVNT_KeyChar(ev->message) == KEY_SPACE;
}

bool PressAndRelease(WX_Window*, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) return false;
  if (ev->what == EV_MOUSE_DOWN) {
    c->pressed = true;
    MarkDirty();
    return false;
  }
  if (ev->what == EV_MOUSE_UP) {
    const bool inside = lx >= 0 && ly >= 0 && lx < c->w && ly < c->h;
    const bool act = c->pressed && inside;
    c->pressed = false;
    MarkDirty();
    return act;
  }
  return false;
}

void DrawButton(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) {
  State& s = S();
  const Glyphs& g = *s.g;
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  const bool active = c->enabled && !c->inert, color = s.colors != 0;
  std::string cap = Trimmed(c->caption);
  bool def = DefaultItem(w) == c->index && w->items.size() > 1;
  // The focused button stands out: white on blue in colour; in monochrome,
  // where the other buttons show reversed, in normal video, bold, its
  // caption underlined.
  bool hi = focused && active && !c->pressed;
  uint8_t bg = !active ? kLightGray : (c->pressed ? kWhite : (hi ? kBlue : kCyan));
  if (!color) bg = !active ? kLightGray : (hi ? kBlack : kCyan);
  uint8_t fg = active ? (hi ? (color ? kYellow : kWhite) : kBlack) : kDarkGray;
  uint8_t attr = hi ? kAttrBold : 0;
  cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', fg, bg, attr);
  int inner = std::max(0, c->w - 2);
  int n = std::min<int>(inner, static_cast<int>(cap.size()));
  int tx = x0 + 1 + (inner - n) / 2;
  PutLatin1(cv, tx, y0 + c->h / 2, cap, 0, n, fg, bg, attr | (hi && !color ? kAttrUnderline : 0));
  if (c->w >= 2) {
    cv.Put(x0, y0 + c->h / 2, def ? Cp(g.rt) : (s.motif ? U' ' : U'<'), fg, bg, attr);
    cv.Put(x0 + c->w - 1, y0 + c->h / 2, def ? Cp(g.lf) : (s.motif ? U' ' : U'>'), fg, bg, attr);
  }
}

void DrawMark(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) {
  State& s = S();
  const Glyphs& g = *s.g;
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  const bool active = c->enabled && !c->inert, color = s.colors != 0;
  std::string cap = Trimmed(c->caption);
  // The focused one: its mark and caption white on blue (reversed in
  // monochrome), like a highlighted menu item.
  bool hi = focused && active;
  uint8_t fg = active ? (hi ? kWhite : kBlack) : kDarkGray;
  uint8_t hbg = hi ? (color ? kBlue : kBlack) : kLightGray;
  uint8_t attr = hi ? (color ? kAttrBold : kAttrBold | kAttrReverse) : 0;
  cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', active ? kBlack : kDarkGray, kLightGray);
  bool radio = c->kind == CTRL_RADIO_BUTTON;
  int shown = std::max(0, std::min<int>(c->w - 4, static_cast<int>(cap.size())));
  cv.FillRect(x0, y0, x0 + std::min(c->w, 4 + shown + (shown > 0 ? 1 : 0)), y0 + 1, U' ', fg, hbg, attr);
  cv.Put(x0, y0, radio ? U'(' : U'[', fg, hbg, attr);
  cv.Put(x0 + 1, y0, c->value ? Cp(radio ? g.radio_on : g.check) : U' ', hi ? (color ? kYellow : fg) : fg,
         hbg, attr | kAttrBold);
  cv.Put(x0 + 2, y0, radio ? U')' : U']', fg, hbg, attr);
  PutLatin1(cv, x0 + 4, y0, cap, 0, shown, fg, hbg, attr);
}

constexpr ItemKind MakeKind(void (*draw)(Canvas&, WX_Window*, WX_Control*, bool), void (*activate)(WX_Control*)) {
  ItemKind k;
  k.focusable = true;
  k.sized_by_text = true;
  k.natural_size = CaptionSize;
  k.draw = draw;
  k.key = SpaceKey;
  k.mouse = PressAndRelease;
  k.activate = activate;
  return k;
}

}  // namespace

constinit const ItemKind kButtonKind = MakeKind(DrawButton, [](WX_Control* c) { c->value = 1; });
constinit const ItemKind kCheckBoxKind = MakeKind(DrawMark, [](WX_Control* c) { c->value = c->value ? 0 : 1; });
constinit const ItemKind kRadioButtonKind = MakeKind(DrawMark, [](WX_Control* c) { c->value = 1; });

}  // namespace wx
