// Scroll bars: arrows at the ends (step 1), the page areas either side of
// the thumb (a page: the bound text's height less one, else a tenth of the
// range), the thumb dragged; an action procedure may decide the value.
// A bar bound to a text box (TEXT_Bind) scrolls it and follows it.
#include <algorithm>

#include "toolkit/dialog.h"
#include "toolkit/item_kind.h"

namespace wx {

namespace {

// Turns mouse actions on a scroll bar into a value between its two limits and keeps a bound text
// box in step. Mouse sorts a press by position into arrow, page or thumb and passes it to
// ScrollAct, which asks the item's action procedure or computes the step itself. ThumbPos and
// ValueAt convert between values and cells along the bar, for drawing and dragging. SyncTextBars
// works the other way, setting range and value from the text. The action procedure may destroy the
// control, so LiveControl must be asked before it is used again.
bool Vertical(const WX_Control* c) { return c->h >= c->w; }
int BarLength(const WX_Control* c) { return Vertical(c) ? c->h : c->w; }
int Low(const WX_Control* c) { return std::min(c->minimum, c->maximum); }
int High(const WX_Control* c) { return std::max(c->minimum, c->maximum); }

// The thumb moves over cells 1 to len - 2, between the arrows. With length 10, range 0 to 100 and
// value 50, the span is 7 and (350 + 50) / 100 = 4, giving cell 5. A bar under 3 cells has no
// thumb.
int ThumbPos(const WX_Control* c) {
  int len = BarLength(c);
  if (len < 3) return -1;
  int lo = Low(c), hi = High(c);
  // An empty range would divide by zero below.
  if (hi == lo) return 1;
  int span = len - 3;
  return 1 + static_cast<int>((static_cast<int64_t>(c->value - lo) * span + (hi - lo) / 2) / (hi - lo));
}

// The reverse of ThumbPos, rounded to the nearest value: cell 5 of 10 over 0 to 100 gives 403 / 7
// = 57. A pointer dragged past an end gives the limit there.
int ValueAt(const WX_Control* c, int pos) {
  int len = BarLength(c);
  int lo = Low(c), hi = High(c);
  int span = std::max(1, len - 3);
  pos = Clamp(pos - 1, 0, span);
  return lo + static_cast<int>((static_cast<int64_t>(pos) * (hi - lo) + span / 2) / span);
}

int PageStep(WX_Window* w, const WX_Control* c) {
  WX_Control* t = c->bound_text ? ItemOf(w, c->bound_text) : nullptr;
  // One line or column less than the box, so a page keeps one from the page before; a height of 10
  // steps 9.
  if (t) return std::max(1, (Vertical(c) ? t->h : t->w) - 1);
  return std::max(1, (High(c) - Low(c)) / 10);
}

bool Mouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  int pos = Vertical(c) ? ly : lx;
  int len = BarLength(c);
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) {
    ScrollAct(w, c, ev, (ev->modifiers & MOD_WHEEL_UP) ? SCRL_ARROW_UP : SCRL_ARROW_DOWN);
    return LiveControl(c);
  }
  if (ev->what == EV_MOUSE_DOWN) {
    // Cleared on each press, so that dragging on from an arrow or page area does nothing.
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
    // The value is set before ScrollAct runs, so the action procedure is handed the new position
    // as the current one.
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
  // Must come before the call, since the action procedure may remove the control.
  c->pressed = false;  // released
  ScrollAct(w, c, ev, SCRL_THUMB_DONE);
  return LiveControl(c);
}

void Draw(Canvas& cv, WX_Window* w, WX_Control* c, bool) {
  const Glyphs& g = *S().g;
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  const bool active = c->enabled && !c->inert;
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
  // Drawn only strictly between the arrows, so a very short bar shows none.
  if (t > 0 && t < len - 1) put(t, Cp(g.thumb));
}

constexpr ItemKind MakeKind() {
  ItemKind k;
  k.sized_by_text = true;
  k.init = [](WX_Control* c) {
    c->minimum = 0;
    c->maximum = 100;
  };
  k.natural_size = [](WX_Control* c) {
    // Taller than wide, so Vertical holds for a bar with no size given.
    c->w = 1;
    c->h = 8;
  };
  k.draw = Draw;
  k.mouse = Mouse;
  // The range may have come after the value in the attribute list.
  k.finish = [](WX_Control* c) { c->value = Clamp(c->value, Low(c), High(c)); };
  return k;
}

}  // namespace

constinit const ItemKind kScrollBarKind = MakeKind();

int ScrollAct(WX_Window* w, WX_Control* c, EVNT_Record* ev, int action) {
  int before = c->value;
  if (c->action) {
    // The procedure gets a copy, so its changes don't reach the caller's event; without an event
    // it gets an empty one.
    EVNT_Record copy = ev ? *ev : EVNT_Record{};
    int r = c->action(w, c->index, &copy, action, before, c);
    if (!LiveControl(c)) return 0;
    // The procedure's answer becomes the value, kept in range. While the thumb is tracked the
    // answer is ignored and the dragged value stays.
    if (action != SCRL_THUMB_TRACK) c->value = Clamp(r, Low(c), High(c));
  } else if (action != SCRL_THUMB_TRACK && action != SCRL_THUMB_DONE) {
    int step = (action == SCRL_ARROW_UP || action == SCRL_ARROW_DOWN) ? 1 : PageStep(w, c);
    int dir = (action == SCRL_ARROW_UP || action == SCRL_PAGE_UP) ? -1 : 1;
    // At value 5 in 0 to 100, a page up of 10 gives -5, which is held at 0.
    c->value = Clamp(before + dir * step, Low(c), High(c));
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
    // The last position still fills the box: 30 lines in a height of 10 scroll to 20 at most, and
    // text that fits gives 0.
    v->maximum = std::max(0, static_cast<int>(lines.size()) - t->h);
    // Text that has become shorter pulls the view back into range before the bar copies it.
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

}  // namespace wx

using namespace wx;

// Steps from the value passed in, not from the one in the control, and stores the result within
// the limits. Actions other than arrows and pages change nothing and return the present value;
// without such an item the value comes back as given.
int SCRLBR_Update(WindowPtr w, int item, int action, int value, int arrow, int page) {
  WX_Control* c = ItemOf(w, item);
  if (!c) return value;
  int v = value;
  switch (action) {
    case SCRL_ARROW_UP: v = value - arrow; break;
    case SCRL_ARROW_DOWN: v = value + arrow; break;
    case SCRL_PAGE_UP: v = value - page; break;
    case SCRL_PAGE_DOWN: v = value + page; break;
    default: return c->value;
  }
  c->value = Clamp(v, Low(c), High(c));
  MarkDirty();
  return c->value;
}
