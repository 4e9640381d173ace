// The modal loop of a dialog and the standard dialog handling: Enter
// presses the default button, Escape the one captioned Cancel, Tab and
// Shift-Tab move the focus, keys and clicks go to the items.
#include <algorithm>
#include <cctype>

#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/item_kind.h"
#include "toolkit/window.h"
#include "toolkit/wm.h"

using namespace wx;

void DLG_Draw(WindowPtr w) {
  if (Live(w)) MarkDirty();
}

int DLG_LastActed(WindowPtr w) { return Live(w) ? w->last_acted : 0; }

int DLG_SimpleModal(WindowPtr w) {
  State& s = S();
  if (!Live(w) || !s.running) return 0;
  if (!w->listed || !w->visible || FrontWindow() != w) WND_Select(w);
  CloseMenus();
  WM_EndMoveMode();
  w->last_acted = 0;
  ++w->modal;
  w->iconized = false;  // a question is answered in sight
  s.modal_stack.push_back(w);
  // The dialog waits for the user: the bar must not say Busy meanwhile. The
  // caller's shape is back when the dialog returns.
  const int cursor = WX_GetCursor();
  if (cursor != CURSOR_NORMAL) WX_SetCursor(CURSOR_NORMAL);
  int result = 0;
  for (;;) {
    Present();
    EVNT_Record ev;
    NextEvent(&ev, w);
    Dispatch(&ev, w);
    if (!Live(w)) {
      // Destroyed by its own item procedure: still the item that acted (the
      // husk of a destroyed window stays readable).
      result = w->last_acted;
      break;
    }
    if (w->last_acted) {
      result = w->last_acted;
      w->last_acted = 0;
      break;
    }
  }
  s.modal_stack.pop_back();
  if (WX_GetCursor() == CURSOR_NORMAL) WX_SetCursor(cursor);
  if (Live(w)) --w->modal;
  MarkDirty();
  Present();
  return result;
}

int DLG_StdFilter(WindowPtr w, EVNT_Record* ev, int* item) {
  if (!Live(w) || !ev) return 0;
  if (ev->what != EV_KEY_DOWN && ev->what != EV_AUTO_KEY) return 0;
  int ch = EVNT_KeyChar(ev->message);
  if (ch == KEY_ENTER || ch == KEY_LINEFEED) {
    WX_Control* f = ItemOf(w, w->current);
    if (f && Multiline(f) && f->enabled) return 0;  // a new line in the text
    int d = DefaultItem(w);
    if (!d) return 0;
    if (item) *item = d;
    return 1;
  }
  if (ch == KEY_ESCAPE) {
    for (auto& c : w->items) {
      if (c->dead || c->kind != CTRL_BUTTON || !c->enabled) continue;
      std::string t = Trimmed(c->caption);
      std::transform(t.begin(), t.end(), t.begin(), [](unsigned char x) { return std::tolower(x); });
      if (t == "cancel") {
        if (item) *item = c->index;
        return 1;
      }
    }
  }
  return 0;
}

int DLG_Button(WindowPtr w, EVNT_Record* ev) {
  if (!Live(w) || !ev) return 0;
  int item = 0;
  FilterProc f = w->filter ? w->filter : DLG_StdFilter;
  int r = f(w, ev, &item);
  if (!Live(w)) return 0;
  if (r && item > 0) {
    WX_Control* c = ItemOf(w, item);
    if (!c) return 0;
    ActItem(w, c, ev);
    return item;
  }
  if (ev->what == EV_KEY_DOWN || ev->what == EV_AUTO_KEY) {
    int ch = EVNT_KeyChar(ev->message);
    WX_Control* c = ItemOf(w, w->current);
    if (ch == KEY_TAB && !(c && Multiline(c) && (ev->modifiers & MOD_CTRL))) {
      MoveFocus(w, (ev->modifiers & MOD_SHIFT) ? -1 : 1);
      return 0;
    }
    if (!c || !c->enabled || c->inert) return 0;
    // The arrows in a group of radio buttons: the next (or previous) one
    // takes the focus and is chosen, as Space would; Left and Right go
    // along the rows, Up and Down down the columns.
    const int scan = EVNT_KeyScan(ev->message);
    if (c->kind == CTRL_RADIO_BUTTON && ch == 0 &&
        !(ev->modifiers & (MOD_CTRL | MOD_ALT | MOD_SHIFT)) &&
        (scan == SCAN_UP || scan == SCAN_DOWN || scan == SCAN_LEFT || scan == SCAN_RIGHT)) {
      std::vector<WX_Control*> group = RadioGroup(w, c);
      if (scan == SCAN_UP || scan == SCAN_DOWN)
        std::stable_sort(group.begin(), group.end(), [](const WX_Control* a, const WX_Control* b) {
          return a->x != b->x ? a->x < b->x : a->y < b->y;
        });
      auto at = std::find(group.begin(), group.end(), c);
      if (group.size() < 2 || at == group.end()) return 0;
      const int n = static_cast<int>(group.size());
      const int step = (scan == SCAN_UP || scan == SCAN_LEFT) ? -1 : 1;
      WX_Control* to = group[size_t((int(at - group.begin()) + step + n) % n)];
      SetFocus(w, to->index);
      ActItem(w, to, ev);
      return Live(w) ? to->index : 0;
    }
    if (ItemKey(w, c, ev)) {
      ActItem(w, c, ev);
      return Live(w) ? c->index : 0;
    }
    return 0;
  }
  if (ev->what == EV_MOUSE_DOWN || ev->what == EV_MOUSE_UP || ev->what == EV_MOUSE_DRAG) {
    int lx = ev->where.h - w->x, ly = ev->where.v - w->y;
    WX_Control* c = nullptr;
    if (ev->what == EV_MOUSE_DOWN) {
      for (auto it = w->items.rbegin(); it != w->items.rend(); ++it) {
        WX_Control* k = it->get();
        if (k->dead) continue;
        if (lx >= k->x && lx < k->x + k->w && ly >= k->y && ly < k->y + k->h) {
          c = k;
          break;
        }
      }
      if (!c || !c->enabled || c->inert) {
        // A disabled static text or a picture lets the click through to the
        // items under it; anything else swallows it.
        w->pressed_item = 0;
        return 0;
      }
      if (Focusable(c) && w->current != c->index) SetFocus(w, c->index);
      w->pressed_item = (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) ? 0 : c->index;
    } else {
      c = ItemOf(w, w->pressed_item);
      if (ev->what == EV_MOUSE_UP) w->pressed_item = 0;
      if (!c) return 0;
    }
    if (ItemMouse(w, c, ev, lx - c->x, ly - c->y)) {
      ActItem(w, c, ev);
      return Live(w) ? c->index : 0;
    }
  }
  return 0;
}

