// Dialogs built from "DLOG" resources and from attribute lists in code:
// every window and item tag read and applied.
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

