// Dialogs: creation from "DLOG" resources and from attribute lists in code,
// the modal loop, the standard dialog handling and item attributes.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>

#include "resources/layout.h"
#include "resources/store.h"
#include "toolkit/alert.h"
#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/item_kind.h"
#include "toolkit/units.h"
#include "toolkit/window.h"

namespace wx {

WX_Control* ItemOf(WX_Window* w, int item) {
  if (!Live(w) || item < 1 || item > static_cast<int>(w->items.size())) return nullptr;
  WX_Control* c = w->items[size_t(item) - 1].get();
  return c->dead ? nullptr : c;
}

static bool KnownKind(int kind) {
  return (kind >= CTRL_STATIC_TEXT && kind <= CTRL_RADIO_BUTTON) ||
         (kind >= CTRL_COLOR_ITEM && kind <= CTRL_BITMAP);
}

WX_Control* AddControl(WX_Window* w, int kind, const char* text) {
  auto c = std::make_unique<WX_Control>();
  c->win = w;
  c->kind = kind;
  c->index = static_cast<int>(w->items.size()) + 1;
  c->caption = text ? text : "";
  const ItemKind& k = KindOf(c.get());
  if (k.init) k.init(c.get());
  if (!KnownKind(kind)) {
    c->inert = true;
    c->enabled = false;
  }
  c->building = true;
  WX_Control* p = c.get();
  S().live_controls.insert(p);
  w->items.push_back(std::move(c));
  NaturalSize(p);
  MarkDirty();
  return p;
}

void NaturalSize(WX_Control* c) {
  const ItemKind& k = KindOf(c);
  if (k.natural_size) k.natural_size(c);
}

bool Focusable(const WX_Control* c) {
  return c && !c->dead && !c->inert && c->enabled && KindOf(c).focusable;
}

void SetFocus(WX_Window* w, int item) {
  if (!Live(w)) return;
  WX_Control* c = ItemOf(w, item);
  w->current = c ? item : 0;
  MarkDirty();
}

void MoveFocus(WX_Window* w, int dir) {
  int n = static_cast<int>(w->items.size());
  if (n == 0) return;
  int start = w->current;
  for (int k = 1; k <= n; ++k) {
    int i = start + dir * k;
    i = ((i - 1) % n + n) % n + 1;
    if (Focusable(ItemOf(w, i))) {
      w->current = i;
      WX_Control* c = ItemOf(w, i);
      if (KindOf(c).focus_gained) KindOf(c).focus_gained(c);
      MarkDirty();
      return;
    }
  }
}

void ActItem(WX_Window* w, WX_Control* c, EVNT_Record* ev) {
  if (!Live(w) || !c || c->dead) return;
  if (KindOf(c).activate) KindOf(c).activate(c);
  MarkDirty();
  w->last_acted = c->index;
  if (c->inert) return;
  if (w->item_proc && c->calls_proc) {
    EVNT_Record copy = ev ? *ev : EVNT_Record{};
    w->item_proc(w, c->index, &copy);
  }
}

int DefaultItem(WX_Window* w) {
  if (ItemOf(w, w->default_item)) return w->default_item;
  int first = 0;
  for (auto& c : w->items) {
    if (c->dead || c->inert || !c->enabled || c->kind != CTRL_BUTTON) continue;
    if (c->default_button) return c->index;
    if (!first) first = c->index;
  }
  if (first) return first;
  return w->items.empty() ? 0 : 1;
}

void ApplyWindowDefaults(WX_Window* w) {
  w->ints[40] = 1;   // text font
  w->ints[41] = 10;  // text size
  w->ints[42] = 0;   // text mode
  w->ints[43] = 0;   // face
}

void FinishDialog(WX_Window* w, bool select) {
  if (!w->sized) FitToItems(w);
  if (!w->positioned) CenterWindow(w);
  ClampToScreen(w);
  if (!ItemOf(w, w->current) || !Focusable(ItemOf(w, w->current))) {
    w->current = 0;
    MoveFocus(w, 1);
  }
  if (select) {
    WND_Select(w);
  } else {
    // Shown, behind the others, without the focus.
    State& s = S();
    s.zorder.insert(s.zorder.begin(), w);
    w->listed = true;
    w->visible = true;
  }
  MarkDirty();
}

}  // namespace wx

using namespace wx;

namespace {

// The values of one tag, from a list in code or from a "DLOG" resource.
struct TagArgs {
  int n[4] = {0, 0, 0, 0};
  std::string s;
  const void* p = nullptr;          // a pointer value (procedures, user data)
  std::vector<uint8_t> bytes;       // raw data (111, 207)
  bool from_resource = false;
};

// Tag units: 0 pixels, 1 cells, 2 millimetres.
Unit UnitOf(int unit) {
  return unit == 0 ? Unit::kPixels : unit == 1 ? Unit::kCells : Unit::kMillimetres;
}
void RectToCells(int unit, const int* r, int* x, int* y, int* w, int* h) {
  wx::RectToCells(UnitOf(unit), r, x, y, w, h);
}

void* LookupProc(const char* type, const std::string& name) {
  if (name.empty()) return nullptr;
  void* data = RSRC_GetAlpha(type, name.c_str(), 0);
  if (!data) return nullptr;
  void* p = nullptr;
  std::memcpy(&p, data, sizeof p);
  return p;
}

// Window tags deferred until the items exist.
struct Deferred {
  std::vector<std::pair<int, int>> ints;
  bool select = true;
};

void ApplyWindowTag(WX_Window* w, int tag, const TagArgs& a, Deferred* d) {
  switch (tag) {
    case WA_TITLE: w->title = a.s; break;
    case WA_MENU_NAME: w->menu_name = a.s; break;
    case 27:
    case 106: w->texts[tag] = a.s; break;
    case WA_FRAME_DEF: w->frame_def = a.n[0]; break;
    case 7:
    case 18:
    case 23: w->ints[tag] = a.n[0]; w->ints[tag + 10000] = a.n[1]; break;
    case WA_CLOSE_PROC:
    case WA_EVENT_PROC:
    case WA_ITEM_PROC:
    case WA_FILTER_PROC:
    case 9:
    case 10:
    case 12: {
      void* p = a.from_resource ? LookupProc("DFNC", a.s) : const_cast<void*>(a.p);
      if (tag == WA_CLOSE_PROC) w->close = reinterpret_cast<CloseProc>(p);
      else if (tag == WA_EVENT_PROC) w->event = reinterpret_cast<EventProc>(p);
      else if (tag == WA_ITEM_PROC) w->item_proc = reinterpret_cast<ItemProc>(p);
      else if (tag == WA_FILTER_PROC) w->filter = reinterpret_cast<FilterProc>(p);
      else w->procs[tag] = p;
      break;
    }
    case WA_USER_DATA:
      if (a.from_resource) w->ints[tag] = a.n[0];
      else w->user_data = const_cast<void*>(a.p);
      break;
    case WA_SELECT_ON_CREATE: d->select = a.n[0] != 0; break;
    case 21:
    case 22:
    case 112:
    case 113: {
      std::vector<uint8_t>& b = w->blobs[tag];
      b.resize(8);
      for (int i = 0; i < 4; ++i) {
        int16_t v = static_cast<int16_t>(a.n[i]);
        std::memcpy(b.data() + 2 * i, &v, 2);
      }
      break;
    }
    case 26:
    case WA_BACKGROUND_EVENTS:
    case WA_CURRENT_ITEM: d->ints.push_back({tag, a.n[0]}); break;
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52: {
      int unit = (tag == 47 || tag == 50) ? 0 : (tag == 48 || tag == 51) ? 1 : 2;
      RectToCells(unit, a.n, &w->x, &w->y, &w->cw, &w->ch);
      w->sized = w->positioned = true;
      break;
    }
    case 53:
    case WA_SIZE_CELLS:
    case 55: {
      int cols = a.n[0], rows = a.n[1];
      if (tag != WA_SIZE_CELLS) {
        const Unit u = tag == 53 ? Unit::kPixels : Unit::kMillimetres;
        cols = ToCol(cols, u);
        rows = ToRow(rows, u);
      }
      w->cw = Clamp(cols, 1, 1000);
      w->ch = Clamp(rows, 1, 1000);
      w->sized = true;
      break;
    }
    case 111:
      if (!a.bytes.empty()) WND_Set(w, a.n[0], static_cast<int>(a.bytes.size()), a.bytes.data());
      break;
    default: WND_SetI(w, tag, a.n[0]); break;
  }
}

struct ItemPending {
  int center_row = -1;
};

void ApplyItemTag(WX_Window* w, WX_Control* c, int tag, const TagArgs& a, ItemPending* pend) {
  switch (tag) {
    case IA_CAPTION:
      c->caption = a.s;
      break;
    case IA_TEXT2: c->text2 = a.s; break;
    case IA_TEXT:
      if (c->kind == CTRL_EDIT_BOX || c->kind == CTRL_TEXT_BOX) {
        SetText(c, a.s);
        c->caret = c->anchor = 0;
      } else {
        c->caption = a.s;
        c->text = a.s;
      }
      break;
    case IA_ACTION_PROC: {
      void* p = a.from_resource ? LookupProc("IFNC", a.s) : const_cast<void*>(a.p);
      c->action = reinterpret_cast<ScrollActionProc>(p);
      break;
    }
    case 127:
      c->proc127 = a.from_resource ? LookupProc("IFNC", a.s) : const_cast<void*>(a.p);
      break;
    case 47:
    case 100: {
      std::vector<uint8_t>& b = c->blobs[tag];
      int n = tag == 47 ? 4 : 2;
      b.resize(size_t(n) * 2);
      for (int i = 0; i < n; ++i) {
        int16_t v = static_cast<int16_t>(a.n[i]);
        std::memcpy(b.data() + 2 * i, &v, 2);
      }
      break;
    }
    case 111: c->ints[111] = a.n[0]; break;
    case 112: case 113: case 114: case 115: case 116: case 117: {
      int unit = (tag == 112 || tag == 115) ? 0 : (tag == 113 || tag == 116) ? 1 : 2;
      RectToCells(unit, a.n, &c->x, &c->y, &c->w, &c->h);
      c->placed = true;
      c->ints[-1] = 1;  // sized by a rectangle
      break;
    }
    case 121: {
      if (w->has_region) {
        int r[4] = {w->region.bounds.left, w->region.bounds.top, w->region.bounds.right,
                    w->region.bounds.bottom};
        RectToCells(0, r, &c->x, &c->y, &c->w, &c->h);
      } else {
        c->x = 0;
        c->y = 0;
        c->w = w->cw;
        c->h = w->ch;
      }
      c->placed = true;
      c->ints[-1] = 1;
      break;
    }
    case 201: case 202: case 203: {
      int x = a.n[0], y = a.n[1];
      const Unit u = UnitOf(tag - 201);
      x = ToCol(x, u);
      y = ToRow(y, u);
      c->x = Clamp(x, -1000, 1000);
      c->y = Clamp(y, -1000, 1000);
      c->placed = true;
      break;
    }
    case 204: case 205: case 206: {
      int y = a.n[0];
      y = ToRow(y, UnitOf(tag - 204));
      c->y = Clamp(y, -1000, 1000);
      c->placed = true;
      pend->center_row = c->y;
      break;
    }
    case 207:
      if (!a.bytes.empty()) CTRL_Set(c, a.n[0], static_cast<int>(a.bytes.size()), a.bytes.data());
      break;
    default: CTRL_SetI(c, tag, a.n[0]); break;
  }
}

void FinishItem(WX_Window* w, WX_Control* c, const ItemPending& pend) {
  c->building = false;
  if (!c->ints.count(-1)) {
    int x = c->x, y = c->y;
    NaturalSize(c);
    c->x = x;
    c->y = y;
  }
  if (pend.center_row >= 0 && w->sized) c->x = std::max(0, (w->cw - c->w) / 2);
  ClampSel(c);
  if (KindOf(c).finish) KindOf(c).finish(c);
}

// Reads the values of a tag from a list in code.
void ReadWindowArgs(int tag, va_list* ap, TagArgs* a) {
  switch (tag) {
    case 1: case 27: case 28: case 106: {
      const char* s = va_arg(*ap, const char*);
      a->s = s ? s : "";
      break;
    }
    case 8: case 9: case 10: case 11: case 12: case 104: case 114:
      a->p = reinterpret_cast<const void*>(va_arg(*ap, void (*)()));
      break;
    case 107: a->p = va_arg(*ap, void*); break;
    case 7: case 18: case 23: case 53: case 54: case 55:
      a->n[0] = va_arg(*ap, int);
      a->n[1] = va_arg(*ap, int);
      break;
    case 21: case 22: case 112: case 113: case 47: case 48: case 49: case 50: case 51: case 52:
      for (int i = 0; i < 4; ++i) a->n[i] = va_arg(*ap, int);
      break;
    case 111: {
      a->n[0] = va_arg(*ap, int);
      int size = va_arg(*ap, int);
      const uint8_t* p = static_cast<const uint8_t*>(va_arg(*ap, const void*));
      if (p && size > 0) a->bytes.assign(p, p + size);
      break;
    }
    default: a->n[0] = va_arg(*ap, int); break;
  }
}

void ReadItemArgs(int tag, va_list* ap, TagArgs* a) {
  switch (tag) {
    case 1: case 2: case 122: {
      const char* s = va_arg(*ap, const char*);
      a->s = s ? s : "";
      break;
    }
    case 110: case 127: a->p = reinterpret_cast<const void*>(va_arg(*ap, void (*)())); break;
    case 100: case 201: case 202: case 203:
      a->n[0] = va_arg(*ap, int);
      a->n[1] = va_arg(*ap, int);
      break;
    case 47: case 112: case 113: case 114: case 115: case 116: case 117:
      for (int i = 0; i < 4; ++i) a->n[i] = va_arg(*ap, int);
      break;
    case 121: break;
    case 207: {
      a->n[0] = va_arg(*ap, int);
      int size = va_arg(*ap, int);
      const uint8_t* p = static_cast<const uint8_t*>(va_arg(*ap, const void*));
      if (p && size > 0) a->bytes.assign(p, p + size);
      break;
    }
    default: a->n[0] = va_arg(*ap, int); break;
  }
}

// Items of a list in code, from the kind onwards; returns the tag that ended
// the list (0) or started nothing more.
void ReadItems(WX_Window* w, int kind, va_list* ap) {
  while (kind != 0) {
    const char* text = va_arg(*ap, const char*);
    WX_Control* c = AddControl(w, kind, text);
    if (kind == CTRL_USER_ITEM) c->inert = false;  // in code a user item is allowed
    ItemPending pend;
    int tag;
    while ((tag = va_arg(*ap, int)) != 0 && !RSRC_IsItemKind(tag)) {
      TagArgs a;
      ReadItemArgs(tag, ap, &a);
      ApplyItemTag(w, c, tag, a, &pend);
    }
    FinishItem(w, c, pend);
    kind = tag;
  }
}

TagArgs FromResource(const RSRC_Attr& attr) {
  TagArgs a;
  a.from_resource = true;
  int k = 0;
  for (const RSRC_Value& v : attr.values) {
    if (v.kind == RSRC_NUMBER) {
      if (k < 4) a.n[k++] = v.number;
    } else {
      // An empty block has no text (and no bytes to look into).
      a.s = v.bytes.empty() ? std::string() : v.text();
      a.bytes = v.bytes;
    }
  }
  return a;
}

}  // namespace

int DLG_BindProc(const char* type, void (*proc)(), const char* name) {
  if (!type || !proc || !name || !*name) return 0;
  if (std::strcmp(type, "DFNC") != 0 && std::strcmp(type, "IFNC") != 0) return 0;
  int number = RSRC_GetIDFromName(type, name);
  if (!number) number = RSRC_UniqueID(type);
  return RSRC_AddCopy(&proc, sizeof proc, type, number, name);
}

WindowPtr DLOG_New(int number) {
  void* data = RSRC_Get("DLOG", number);
  if (!data) return nullptr;
  int32_t size = RSRC_GetSize("DLOG", number);
  if (size <= 0) return nullptr;
  RSRC_Dialog d;
  if (!RSRC_DecodeDialog(data, size, &d)) return nullptr;
  WX_Window* w = NewWindow();
  w->dialog_number = number;
  ApplyWindowDefaults(w);
  Deferred def;
  for (const RSRC_Attr& attr : d.window) ApplyWindowTag(w, attr.tag, FromResource(attr), &def);
  for (const RSRC_DialogItem& it : d.items) {
    WX_Control* c;
    if (it.kind == CTRL_USER_ITEM) {
      ALRT_Alert("Can't have userItms in a DLOG resource!!");
      if (!Live(w)) return nullptr;
      c = AddControl(w, it.kind, it.text.c_str());
      c->inert = true;
      c->enabled = false;
    } else if (!RSRC_Get("CTRL", it.kind)) {
      ALRT_Alert("Dialog %d, item %d: there is no item kind %d (\"CTRL\" resource).", number,
                 static_cast<int>(w->items.size()) + 1, it.kind);
      if (!Live(w)) return nullptr;
      c = AddControl(w, it.kind, it.text.c_str());
      c->inert = true;
      c->enabled = false;
    } else {
      c = AddControl(w, it.kind, it.text.c_str());
    }
    ItemPending pend;
    for (const RSRC_Attr& attr : it.attrs) ApplyItemTag(w, c, attr.tag, FromResource(attr), &pend);
    if (c->inert) c->enabled = false;
    FinishItem(w, c, pend);
  }
  for (auto& [tag, v] : def.ints) WND_SetI(w, tag, v);
  FinishDialog(w, def.select);
  return w;
}

WindowPtr DLG_New(int tag, ...) {
  if (!S().running) return nullptr;
  WX_Window* w = NewWindow();
  ApplyWindowDefaults(w);
  Deferred def;
  va_list ap;
  va_start(ap, tag);
  while (tag != 0 && !RSRC_IsItemKind(tag)) {
    TagArgs a;
    ReadWindowArgs(tag, &ap, &a);
    ApplyWindowTag(w, tag, a, &def);
    tag = va_arg(ap, int);
  }
  if (tag != 0) ReadItems(w, tag, &ap);
  va_end(ap);
  for (auto& [t, v] : def.ints) WND_SetI(w, t, v);
  FinishDialog(w, def.select);
  return w;
}

int DLG_AddItem(WindowPtr w, int kind, const char* text, ...) {
  if (!Live(w) || !RSRC_IsItemKind(kind)) return 0;
  WX_Control* c = AddControl(w, kind, text);
  if (kind == CTRL_USER_ITEM) c->inert = false;
  ItemPending pend;
  va_list ap;
  va_start(ap, text);
  int tag;
  while ((tag = va_arg(ap, int)) != 0) {
    TagArgs a;
    ReadItemArgs(tag, &ap, &a);
    ApplyItemTag(w, c, tag, a, &pend);
  }
  va_end(ap);
  FinishItem(w, c, pend);
  if (!w->current && Focusable(c)) SetFocus(w, c->index);
  return c->index;
}

void DLG_Dispose(WindowPtr w) { DestroyWindow(w); }

void DLG_Draw(WindowPtr w) {
  if (Live(w)) MarkDirty();
}

int DLG_LastActed(WindowPtr w) { return Live(w) ? w->last_acted : 0; }

int DLG_SimpleModal(WindowPtr w) {
  State& s = S();
  if (!Live(w) || !s.running) return 0;
  if (!w->listed || !w->visible || FrontWindow() != w) WND_Select(w);
  CloseMenus();
  s.move_mode = false;
  w->last_acted = 0;
  ++w->modal;
  w->iconized = false;  // a question is answered in sight
  s.modal_stack.push_back(w);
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

// ---- Item attributes -----------------------------------------------------------

int CTRL_SetI(ControlPtr c, int attribute, int value) {
  if (!LiveControl(c)) return 0;
  switch (attribute) {
    case IA_VALUE_INIT:
    case IA_VALUE:
      // While an attribute list builds the item its range may come later.
      if (c->kind == CTRL_SCROLL_BAR && !c->building)
        value = Clamp(value, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
      c->value = value;
      if (c->kind == CTRL_SCROLL_BAR && c->bound_text) {
        WX_Control* t = ItemOf(c->win, c->bound_text);
        if (t) {
          t->top = std::max(0, value);
          SyncTextBars(c->win, t);
        }
      }
      break;
    case IA_MINIMUM:
    case IA_MAXIMUM:
      (attribute == IA_MINIMUM ? c->minimum : c->maximum) = value;
      if (c->kind == CTRL_SCROLL_BAR && !c->building)
        c->value = Clamp(c->value, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
      break;
    case IA_ENABLED:
      c->enabled = value != 0 && !c->inert;
      if (!c->enabled && c->win->current == c->index) MoveFocus(c->win, 1);
      if (!c->enabled && c->win->current == c->index) c->win->current = 0;
      break;
    case IA_DOUBLE_CLICKED: c->double_clicked = value != 0; break;
    case IA_CALLS_PROC: c->calls_proc = value != 0; break;
    case IA_FOLLOW_CARET_V: c->follow_v = value != 0; break;
    case IA_FOLLOW_CARET_H: c->follow_h = value != 0; break;
    case IA_SINGLE_LINE:
      c->single_line = value != 0;
      c->single_line_set = true;
      break;
    case IA_SEL_START: c->anchor = Clamp(value, 0, static_cast<int>(c->text.size())); FollowCaret(c); break;
    case IA_SEL_END: c->caret = Clamp(value, 0, static_cast<int>(c->text.size())); FollowCaret(c); break;
    case IA_DEFAULT_BUTTON: c->default_button = value != 0; break;
    case IA_SCROLL_TOP:
      c->top = std::max(0, value);
      if (KindOf(c).changed) KindOf(c).changed(c);
      break;
    case IA_SCROLL_LEFT: c->left = std::max(0, value); break;
    case IA_ROW_COUNT:
    case IA_KIND: break;
    default: c->ints[attribute] = value; break;
  }
  MarkDirty();
  return 1;
}

int CTRL_GetI(ControlPtr c, int attribute) {
  if (!LiveControl(c)) return 0;
  switch (attribute) {
    case IA_VALUE_INIT:
    case IA_VALUE: return c->value;
    case IA_MINIMUM: return c->minimum;
    case IA_MAXIMUM: return c->maximum;
    case IA_ENABLED: return c->enabled;
    case IA_DOUBLE_CLICKED: return c->double_clicked;
    case IA_CALLS_PROC: return c->calls_proc;
    case IA_FOLLOW_CARET_V: return c->follow_v;
    case IA_FOLLOW_CARET_H: return c->follow_h;
    case IA_SINGLE_LINE: return c->single_line;
    case IA_SEL_START: return std::min(c->anchor, c->caret);
    case IA_SEL_END: return std::max(c->anchor, c->caret);
    case IA_DEFAULT_BUTTON: return c->default_button;
    case IA_SCROLL_TOP: return c->top;
    case IA_SCROLL_LEFT: return c->left;
    case IA_ROW_COUNT: return static_cast<int>(c->rows.size());
    case IA_KIND: return c->kind;
    default: {
      auto it = c->ints.find(attribute);
      return it == c->ints.end() ? 0 : it->second;
    }
  }
}

int CTRL_Set(ControlPtr c, int attribute, int size, const void* data) {
  if (!LiveControl(c)) return 0;
  auto text = [&]() -> std::string {
    if (!data) return std::string();
    const char* p = static_cast<const char*>(data);
    return std::string(p);  // a C string; the size is not used for texts
  };
  switch (attribute) {
    case IA_CAPTION: c->caption = text(); break;
    case IA_TEXT2: c->text2 = text(); break;
    case IA_TEXT:
      if (KindOf(c).set_text) {
        KindOf(c).set_text(c, text());
      } else {
        c->caption = text();
        c->text = c->caption;
      }
      break;
    case IA_SELECTED_TEXT:
      Replace(c, text());
      if (KindOf(c).changed) KindOf(c).changed(c);
      break;
    case IA_RECT:
    case IA_RECT_PIXELS:
    case IA_RECT_CELLS: {
      if (!data || size < static_cast<int>(sizeof(WX_Rect))) return 0;
      WX_Rect r;
      std::memcpy(&r, data, sizeof r);
      int v[4] = {r.left, r.top, r.right, r.bottom};
      RectToCells(attribute == IA_RECT_CELLS ? 1 : 0, v, &c->x, &c->y, &c->w, &c->h);
      c->placed = true;
      c->ints[-1] = 1;
      break;
    }
    case IA_POS_PIXELS:
    case IA_POS_CELLS: {
      if (!data || size < 4) return 0;
      int16_t v[2];
      std::memcpy(v, data, 4);
      const Unit u = attribute == IA_POS_CELLS ? Unit::kCells : Unit::kPixels;
      c->x = ToCol(v[0], u);
      c->y = ToRow(v[1], u);
      c->placed = true;
      break;
    }
    case IA_ACTION_PROC:
      if (!data || size < 1) c->action = nullptr;
      else std::memcpy(&c->action, data, sizeof c->action);
      break;
    default: {
      if (!data || size <= 0) return 0;
      const uint8_t* p = static_cast<const uint8_t*>(data);
      c->blobs[attribute].assign(p, p + size);
      if (size == 2) {
        int16_t h;
        std::memcpy(&h, data, 2);
        CTRL_SetI(c, attribute, h);
      } else if (size == 4) {
        int32_t v;
        std::memcpy(&v, data, 4);
        CTRL_SetI(c, attribute, v);
      }
      break;
    }
  }
  if ((attribute == IA_CAPTION || attribute == IA_TEXT) && !c->ints.count(-1) && KindOf(c).sized_by_text) {
    int x = c->x, y = c->y;
    NaturalSize(c);
    c->x = x;
    c->y = y;
  }
  MarkDirty();
  return 1;
}

int CTRL_Get(ControlPtr c, int attribute, int* length, char** text) {
  static char empty[1] = {0};
  if (length) *length = 0;
  if (text) *text = empty;
  if (!LiveControl(c)) return 0;
  std::string* s = nullptr;
  switch (attribute) {
    case IA_CAPTION: s = &c->caption; break;
    case IA_TEXT2: s = &c->text2; break;
    case IA_TEXT:
      s = KindOf(c).text ? KindOf(c).text(c) : &c->caption;
      break;
    case IA_SELECTED_TEXT: {
      int a = std::min(c->anchor, c->caret), b = std::max(c->anchor, c->caret);
      c->scratch = c->text.substr(size_t(a), size_t(b - a));
      s = &c->scratch;
      break;
    }
    default: return 0;
  }
  if (length) *length = static_cast<int>(s->size());
  if (text) *text = s->data();
  return 1;
}

ControlPtr CTRL_IdxToPtr(WindowPtr w, int item) { return ItemOf(w, item); }
int CTRL_Index(ControlPtr c) { return LiveControl(c) ? c->index : 0; }
WindowPtr CTRL_Window(ControlPtr c) { return LiveControl(c) ? c->win : nullptr; }

int DLG_SetItem(WindowPtr w, int item, int attribute, int size, const void* data) {
  return CTRL_Set(ItemOf(w, item), attribute, size, data);
}

int DLG_GetItem(WindowPtr w, int item, int attribute, int* length, char** text) {
  return CTRL_Get(ItemOf(w, item), attribute, length, text);
}

int DLG_GetItemCopy(WindowPtr w, int item, int attribute, int size, void* data) {
  WX_Control* c = ItemOf(w, item);
  if (!c || !data || size <= 0) return 0;
  switch (attribute) {
    case IA_CAPTION:
    case IA_TEXT2:
    case IA_TEXT:
    case IA_SELECTED_TEXT: {
      int len = 0;
      char* t = nullptr;
      CTRL_Get(c, attribute, &len, &t);
      int n = std::min(len, size - 1);
      std::memcpy(data, t, static_cast<size_t>(n));
      static_cast<char*>(data)[n] = 0;
      return n + 1;
    }
    case IA_RECT:
    case IA_RECT_PIXELS:
    case IA_RECT_CELLS: {
      WX_Rect r;
      int k = attribute == IA_RECT_CELLS ? 1 : 0;
      auto col = [k](int v) { return static_cast<int16_t>(k ? v : ColToPx(v)); };
      auto row = [k](int v) { return static_cast<int16_t>(k ? v : RowToPx(v)); };
      r.left = col(c->x);
      r.top = row(c->y);
      r.right = col(c->x + c->w);
      r.bottom = row(c->y + c->h);
      int n = std::min<int>(size, sizeof r);
      std::memcpy(data, &r, static_cast<size_t>(n));
      return n;
    }
    case IA_ACTION_PROC: {
      // The whole pointer when the program passes 4, the size of old days.
      int n = size >= 4 ? static_cast<int>(sizeof c->action) : size;
      std::memcpy(data, &c->action, static_cast<size_t>(n));
      return n;
    }
    default: {
      auto it = c->blobs.find(attribute);
      if (it != c->blobs.end()) {
        int n = std::min<int>(size, static_cast<int>(it->second.size()));
        std::memcpy(data, it->second.data(), static_cast<size_t>(n));
        return n;
      }
      int32_t v = CTRL_GetI(c, attribute);
      if (size == 2) {
        int16_t h = static_cast<int16_t>(v);
        std::memcpy(data, &h, 2);
        return 2;
      }
      int n = std::min(size, 4);
      std::memcpy(data, &v, static_cast<size_t>(n));
      return n;
    }
  }
}

int DLG_SetIItem(WindowPtr w, int item, int attribute, int value) {
  return CTRL_SetI(ItemOf(w, item), attribute, value);
}

int DLG_GetIItem(WindowPtr w, int item, int attribute) {
  return CTRL_GetI(ItemOf(w, item), attribute);
}

void DLG_Init() {
  // The item kinds; each "CTRL" resource holds its kind number.
  static const struct { int kind; const char* name; } kinds[] = {
      {CTRL_STATIC_TEXT, "Static Text"}, {CTRL_EDIT_BOX, "Edit Box"},
      {CTRL_BUTTON, "Button"},           {CTRL_USER_ITEM, "userItem"},
      {CTRL_CHECK_BOX, "Check Box"},     {CTRL_SELECT_BOX, "Select Box"},
      {CTRL_SCROLL_BAR, "Scroll Bar"},   {CTRL_TEXT_BOX, "Text Box"},
      {CTRL_RADIO_BUTTON, "Radio Button"}, {CTRL_COLOR_ITEM, "Color Item"},
      {CTRL_ICON, "Icon"},               {CTRL_PATTERN, "Pattern Item"},
      {CTRL_FILL_BOX, "Fill Box"},       {CTRL_BITMAP, "Bitmap"},
  };
  for (const auto& k : kinds) {
    int16_t v = static_cast<int16_t>(k.kind);
    RSRC_AddCopy(&v, 2, "CTRL", k.kind, k.name);
  }
}
