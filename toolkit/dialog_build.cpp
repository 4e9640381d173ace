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
  // The numbers in list order; those a tag does not supply stay 0.
  int n[4] = {0, 0, 0, 0};
  std::string s;
  // Set only for lists in code. A resource cannot hold an address, so it names its procedures in
  // `s` instead.
  const void* p = nullptr;          // a pointer value (procedures, user data)
  std::vector<uint8_t> bytes;       // raw data (111, 207)
  // Tells ProcOf and WinUserData which of the fields above holds the value.
  bool from_resource = false;
};

// Finds a procedure that DLG_BindProc entered under `name`. The resource's data is the pointer
// itself, so its bytes are copied out rather than the data's address being returned. An empty or
// unknown name gives null, which leaves the procedure unset.
void* LookupProc(const char* type, const std::string& name) {
  if (name.empty()) return nullptr;
  void* data = RSRC_GetAlpha(type, name.c_str(), 0);
  if (!data) return nullptr;
  void* p = nullptr;
  std::memcpy(&p, data, sizeof p);
  return p;
}

// A procedure value: named by a resource of `type`, or the pointer itself.
void* ProcOf(const char* type, const TagArgs& a) {
  return a.from_resource ? LookupProc(type, a.s) : const_cast<void*>(a.p);
}

// Four numbers kept as the 8-byte rectangle (or two as 4 bytes).
void KeepWords(std::vector<uint8_t>* b, const int* n, int count) {
  // Two bytes a number: four numbers fill 8 bytes, two fill 4.
  b->resize(size_t(count) * 2);
  for (int i = 0; i < count; ++i) {
    int16_t v = static_cast<int16_t>(n[i]);
    std::memcpy(b->data() + 2 * i, &v, 2);
  }
}

// What values follow a tag in a list in code.
enum class Shape {
  // Also the shape of each tag the tables do not list, so an unlisted tag in code must be followed
  // by exactly one int.
  kInt,     // one int (the default)
  kInts2,   // two ints
  kInts4,   // four ints
  kNone,    // nothing
  kString,  // a C string
  kProc,    // a procedure
  kPointer, // a data pointer
  kBytes,   // an attribute number, a size and a pointer to that many bytes
};

// Takes a tag's values off the argument list. The amount and types must match what the caller
// passed, because a C argument list carries no type information and one wrong read shifts
// everything after it. The list is passed by pointer so that the caller's copy advances too.
void ReadArgs(Shape shape, va_list* ap, TagArgs* a) {
  switch (shape) {
    case Shape::kInt: a->n[0] = va_arg(*ap, int); break;
    case Shape::kInts2:
    case Shape::kInts4:
      for (int i = 0; i < (shape == Shape::kInts2 ? 2 : 4); ++i) a->n[i] = va_arg(*ap, int);
      break;
    case Shape::kNone: break;
    case Shape::kString: {
      const char* s = va_arg(*ap, const char*);
      a->s = s ? s : "";
      break;
    }
    // Read with a function pointer type, as it was passed, and carried as a data pointer until the
    // apply function casts it back to its real signature.
    case Shape::kProc: a->p = reinterpret_cast<const void*>(va_arg(*ap, void (*)())); break;
    case Shape::kPointer: a->p = va_arg(*ap, void*); break;
    case Shape::kBytes: {
      a->n[0] = va_arg(*ap, int);
      int size = va_arg(*ap, int);
      const uint8_t* p = static_cast<const uint8_t*>(va_arg(*ap, const void*));
      // The size and pointer have been consumed by now, even when nothing is copied. Empty bytes
      // make WinRaw and ItemRaw do nothing. Copying means the caller's buffer is not needed later.
      if (p && size > 0) a->bytes.assign(p, p + size);
      break;
    }
  }
}

// Window tags deferred until the items exist.
struct Deferred {
  // Tag and value pairs, set in list order once the items are in place.
  std::vector<std::pair<int, int>> ints;
  // Holds when the list has no WA_SELECT_ON_CREATE tag.
  bool select = true;
};

// One table row: how to read a tag's values and how to apply them. The apply function is given the
// tag and the unit, so one function can serve several rows, as WinRect does for six tags.
struct WindowTag {
  int tag;
  Shape shape;
  void (*apply)(WX_Window* w, int tag, Unit unit, const TagArgs& a, Deferred* d);
  // Matters only to functions that convert coordinates; the others ignore it.
  Unit unit = Unit::kPixels;
};

void WinTitle(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) { w->title = a.s; }
void WinMenuName(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) { w->menu_name = a.s; }
// The texts share one map keyed by tag, so WA_TEXT_27 and WA_TEXT_106 do not overwrite each other.
void WinText(WX_Window* w, int tag, Unit, const TagArgs& a, Deferred*) { w->texts[tag] = a.s; }
void WinFrameDef(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) { w->frame_def = a.n[0]; }
void WinPair(WX_Window* w, int tag, Unit, const TagArgs& a, Deferred*) {
  // The first number is kept among the integer attributes as well as in the pair.
  w->ints[tag] = a.n[0];
  w->pairs[tag] = {a.n[0], a.n[1]};
}
void WinCloseProc(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) {
  // The lookup happens now, not when the window closes, so a procedure named by a script must be
  // bound before the dialog is created.
  w->close = reinterpret_cast<CloseProc>(ProcOf("DFNC", a));
}
void WinEventProc(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) {
  w->event = reinterpret_cast<EventProc>(ProcOf("DFNC", a));
}
void WinItemProc(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) {
  w->item_proc = reinterpret_cast<ItemProc>(ProcOf("DFNC", a));
}
void WinFilterProc(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) {
  w->filter = reinterpret_cast<FilterProc>(ProcOf("DFNC", a));
}
void WinProc(WX_Window* w, int tag, Unit, const TagArgs& a, Deferred*) { w->procs[tag] = ProcOf("DFNC", a); }
void WinUserData(WX_Window* w, int tag, Unit, const TagArgs& a, Deferred*) {
  if (a.from_resource) w->ints[tag] = a.n[0];  // a script can only give a number
  else w->user_data = const_cast<void*>(a.p);
}
void WinSelect(WX_Window*, int, Unit, const TagArgs& a, Deferred* d) { d->select = a.n[0] != 0; }
void WinKeptRect(WX_Window* w, int tag, Unit, const TagArgs& a, Deferred*) {
  KeepWords(&w->blobs[tag], a.n, 4);
}
void WinAfterItems(WX_Window*, int tag, Unit, const TagArgs& a, Deferred* d) { d->ints.push_back({tag, a.n[0]}); }
void WinRect(WX_Window* w, int, Unit unit, const TagArgs& a, Deferred*) {
  RectToCells(unit, a.n, &w->x, &w->y, &w->cw, &w->ch);
  // Marking both keeps FinishDialog from fitting the window to its items or centring it.
  w->sized = w->positioned = true;
}
void WinSize(WX_Window* w, int, Unit unit, const TagArgs& a, Deferred*) {
  // At least one cell each way, so a size of 0 or below still gives a usable content area. The
  // position stays unmarked, so FinishDialog centres the window unless another tag places it.
  w->cw = Clamp(ToCol(a.n[0], unit), 1, 1000);
  w->ch = Clamp(ToRow(a.n[1], unit), 1, 1000);
  w->sized = true;
}
void WinRaw(WX_Window* w, int, Unit, const TagArgs& a, Deferred*) {
  // The attribute number is the first value and the size is taken from the bytes held, so lists in
  // code and resources work alike.
  if (!a.bytes.empty()) WND_Set(w, a.n[0], static_cast<int>(a.bytes.size()), a.bytes.data());
}
void WinInt(WX_Window* w, int tag, Unit, const TagArgs& a, Deferred*) { WND_SetI(w, tag, a.n[0]); }

// Every window tag that is not just an integer attribute.
const WindowTag kWindowTags[] = {
    {WA_TITLE, Shape::kString, WinTitle},
    {WA_MENU_NAME, Shape::kString, WinMenuName},
    {WA_TEXT_27, Shape::kString, WinText},
    {WA_TEXT_106, Shape::kString, WinText},
    {WA_FRAME_DEF, Shape::kInt, WinFrameDef},
    {WA_PAIR_7, Shape::kInts2, WinPair},
    {WA_PAIR_18, Shape::kInts2, WinPair},
    {WA_PAIR_23, Shape::kInts2, WinPair},
    {WA_CLOSE_PROC, Shape::kProc, WinCloseProc},
    {WA_EVENT_PROC, Shape::kProc, WinEventProc},
    {WA_ITEM_PROC, Shape::kProc, WinItemProc},
    {WA_FILTER_PROC, Shape::kProc, WinFilterProc},
    {WA_PROC_9, Shape::kProc, WinProc},
    {WA_PROC_10, Shape::kProc, WinProc},
    {WA_PROC_12, Shape::kProc, WinProc},
    {WA_USER_DATA, Shape::kPointer, WinUserData},
    {WA_SELECT_ON_CREATE, Shape::kInt, WinSelect},
    {WA_RECT_21, Shape::kInts4, WinKeptRect},
    {WA_RECT_22, Shape::kInts4, WinKeptRect},
    {WA_RECT_21_ALIAS, Shape::kInts4, WinKeptRect},
    {WA_RECT_22_ALIAS, Shape::kInts4, WinKeptRect},
    {WA_AFTER_ITEMS_26, Shape::kInt, WinAfterItems},
    {WA_BACKGROUND_EVENTS, Shape::kInt, WinAfterItems},
    {WA_CURRENT_ITEM, Shape::kInt, WinAfterItems},
    {WA_RECT_PIXELS, Shape::kInts4, WinRect, Unit::kPixels},
    {WA_RECT_CELLS, Shape::kInts4, WinRect, Unit::kCells},
    {WA_RECT_MM, Shape::kInts4, WinRect, Unit::kMillimetres},
    {WA_BOUNDS_PIXELS, Shape::kInts4, WinRect, Unit::kPixels},
    {WA_BOUNDS_CELLS, Shape::kInts4, WinRect, Unit::kCells},
    {WA_BOUNDS_MM, Shape::kInts4, WinRect, Unit::kMillimetres},
    {WA_SIZE_PIXELS, Shape::kInts2, WinSize, Unit::kPixels},
    {WA_SIZE_CELLS, Shape::kInts2, WinSize, Unit::kCells},
    {WA_SIZE_MM, Shape::kInts2, WinSize, Unit::kMillimetres},
    {WA_RAW, Shape::kBytes, WinRaw},
};
// The fallback for unlisted tags. Its 0 is a placeholder, and WinInt works with the number passed
// to it.
constexpr WindowTag kWindowIntTag{0, Shape::kInt, WinInt};

// Returns the first matching row, or the integer fallback. ReadWindowArgs and ApplyWindowTag both
// come here, so a tag's values are read and applied by the same row.
const WindowTag& WindowTagOf(int tag) {
  for (const WindowTag& t : kWindowTags)
    if (t.tag == tag) return t;
  return kWindowIntTag;
}

void ApplyWindowTag(WX_Window* w, int tag, const TagArgs& a, Deferred* d) {
  const WindowTag& t = WindowTagOf(tag);
  // Passes the caller's tag, not t.tag, which is 0 in the fallback row.
  t.apply(w, tag, t.unit, a, d);
}

struct ItemPending {
  // The row of an item to be centred, or -1 when no such tag was given.
  int center_row = -1;
};

// The item counterpart of WindowTag. Its apply functions also get the window, which ItemRegionRect
// measures, and the pending state that FinishItem uses.
struct ItemTag {
  int tag;
  Shape shape;
  void (*apply)(WX_Window* w, WX_Control* c, int tag, Unit unit, const TagArgs& a, ItemPending* p);
  Unit unit = Unit::kPixels;
};

void ItemCaption(WX_Window*, WX_Control* c, int, Unit, const TagArgs& a, ItemPending*) { c->caption = a.s; }
void ItemText2(WX_Window*, WX_Control* c, int, Unit, const TagArgs& a, ItemPending*) { c->text2 = a.s; }
void ItemText(WX_Window*, WX_Control* c, int, Unit, const TagArgs& a, ItemPending*) {
  if (c->kind == CTRL_EDIT_BOX || c->kind == CTRL_TEXT_BOX) {
    // Text of edit and text boxes goes through SetText, and the caret and selection anchor then
    // return to the start. Other kinds get the text as caption too.
    SetText(c, a.s);
    c->caret = c->anchor = 0;
  } else {
    c->caption = a.s;
    c->text = a.s;
  }
}
void ItemAction(WX_Window*, WX_Control* c, int, Unit, const TagArgs& a, ItemPending*) {
  c->action = reinterpret_cast<ScrollActionProc>(ProcOf("IFNC", a));
}
void ItemProc127(WX_Window*, WX_Control* c, int, Unit, const TagArgs& a, ItemPending*) {
  c->proc127 = ProcOf("IFNC", a);
}
void ItemKeptRect(WX_Window*, WX_Control* c, int tag, Unit, const TagArgs& a, ItemPending*) {
  KeepWords(&c->blobs[tag], a.n, 4);
}
void ItemKeptPair(WX_Window*, WX_Control* c, int tag, Unit, const TagArgs& a, ItemPending*) {
  KeepWords(&c->blobs[tag], a.n, 2);
}
// Stored directly, without passing through CTRL_SetI as ItemInt does.
void ItemKept(WX_Window*, WX_Control* c, int tag, Unit, const TagArgs& a, ItemPending*) { c->ints[tag] = a.n[0]; }
void ItemRect(WX_Window*, WX_Control* c, int, Unit unit, const TagArgs& a, ItemPending*) {
  RectToCells(unit, a.n, &c->x, &c->y, &c->w, &c->h);
  c->placed = true;
  // Keeps FinishItem from replacing this width and height with the natural size.
  c->rect_sized = true;
}
void ItemRegionRect(WX_Window* w, WX_Control* c, int, Unit, const TagArgs&, ItemPending*) {
  if (w->has_region) {
    // The region's bounds are in pixels, so they are converted like a pixel rectangle. Without a
    // region the item covers the whole content area, as large as the window tags have made it by
    // now.
    int r[4] = {w->region.bounds.left, w->region.bounds.top, w->region.bounds.right,
                w->region.bounds.bottom};
    RectToCells(Unit::kPixels, r, &c->x, &c->y, &c->w, &c->h);
  } else {
    c->x = 0;
    c->y = 0;
    c->w = w->cw;
    c->h = w->ch;
  }
  c->placed = true;
  c->rect_sized = true;
}
void ItemPos(WX_Window*, WX_Control* c, int, Unit unit, const TagArgs& a, ItemPending*) {
  // Sets the place only; rect_sized is left alone, so FinishItem still gives the item its natural
  // size unless a rectangle tag came too. Negative positions are allowed.
  c->x = Clamp(ToCol(a.n[0], unit), -1000, 1000);
  c->y = Clamp(ToRow(a.n[1], unit), -1000, 1000);
  c->placed = true;
}
void ItemCenteredRow(WX_Window*, WX_Control* c, int, Unit unit, const TagArgs& a, ItemPending* pend) {
  c->y = Clamp(ToRow(a.n[0], unit), -1000, 1000);
  c->placed = true;
  // Only the row can be settled here. The column depends on the final width, which later tags may
  // still change, so FinishItem works it out.
  pend->center_row = c->y;
}
void ItemRaw(WX_Window*, WX_Control* c, int, Unit, const TagArgs& a, ItemPending*) {
  if (!a.bytes.empty()) CTRL_Set(c, a.n[0], static_cast<int>(a.bytes.size()), a.bytes.data());
}
void ItemInt(WX_Window*, WX_Control* c, int tag, Unit, const TagArgs& a, ItemPending*) { CTRL_SetI(c, tag, a.n[0]); }

// Every item tag that is not just an integer attribute.
const ItemTag kItemTags[] = {
    {IA_CAPTION, Shape::kString, ItemCaption},
    {IA_TEXT2, Shape::kString, ItemText2},
    {IA_TEXT, Shape::kString, ItemText},
    {IA_ACTION_PROC, Shape::kProc, ItemAction},
    {IA_PROC_127, Shape::kProc, ItemProc127},
    {IA_RECT_47, Shape::kInts4, ItemKeptRect},
    {IA_FOUR_BYTES, Shape::kInts2, ItemKeptPair},
    {IA_KEPT_111, Shape::kInt, ItemKept},
    {IA_RECT_PIXELS, Shape::kInts4, ItemRect, Unit::kPixels},
    {IA_RECT_CELLS, Shape::kInts4, ItemRect, Unit::kCells},
    {IA_RECT_MM, Shape::kInts4, ItemRect, Unit::kMillimetres},
    {IA_BOUNDS_PIXELS, Shape::kInts4, ItemRect, Unit::kPixels},
    {IA_BOUNDS_CELLS, Shape::kInts4, ItemRect, Unit::kCells},
    {IA_BOUNDS_MM, Shape::kInts4, ItemRect, Unit::kMillimetres},
    {IA_RECT_FROM_REGION, Shape::kNone, ItemRegionRect},
    {IA_POS_PIXELS, Shape::kInts2, ItemPos, Unit::kPixels},
    {IA_POS_CELLS, Shape::kInts2, ItemPos, Unit::kCells},
    {IA_POS_MM, Shape::kInts2, ItemPos, Unit::kMillimetres},
    {IA_CENTERED_ROW_PIXELS, Shape::kInt, ItemCenteredRow, Unit::kPixels},
    {IA_CENTERED_ROW_CELLS, Shape::kInt, ItemCenteredRow, Unit::kCells},
    {IA_CENTERED_ROW_MM, Shape::kInt, ItemCenteredRow, Unit::kMillimetres},
    {IA_RAW, Shape::kBytes, ItemRaw},
};
// Works like kWindowIntTag: unlisted item tags take one int and go to CTRL_SetI under their own
// number.
constexpr ItemTag kItemIntTag{0, Shape::kInt, ItemInt};

const ItemTag& ItemTagOf(int tag) {
  for (const ItemTag& t : kItemTags)
    if (t.tag == tag) return t;
  return kItemIntTag;
}

void ApplyItemTag(WX_Window* w, WX_Control* c, int tag, const TagArgs& a, ItemPending* pend) {
  const ItemTag& t = ItemTagOf(tag);
  t.apply(w, c, tag, t.unit, a, pend);
}

// Closes an item after its last tag, in an order that matters: size, centring, selection, then the
// kind's own hook, which therefore sees the final geometry. The three creating functions,
// DLOG_New, DLG_New through ReadItems, and DLG_AddItem, call it once per item.
void FinishItem(WX_Window* w, WX_Control* c, const ItemPending& pend) {
  c->building = false;
  if (!c->rect_sized) {
    // AddControl measured the item before its tags, which may have changed the caption or text, so
    // it is measured again. The position is put back afterwards because the kind's hook is free to
    // overwrite it.
    int x = c->x, y = c->y;
    NaturalSize(c);
    c->x = x;
    c->y = y;
  }
  // Needs a window size that is already known. In 40 columns an item 11 wide starts at (40 - 11) /
  // 2 = 14; one wider than the window starts at 0 rather than at a negative column.
  if (pend.center_row >= 0 && w->sized) c->x = std::max(0, (w->cw - c->w) / 2);
  // Tags may set the selection and the text in either order, so the limits are applied once both
  // are final.
  ClampSel(c);
  if (KindOf(c).finish) KindOf(c).finish(c);
}

// Reads the values of a tag from a list in code.
void ReadWindowArgs(int tag, va_list* ap, TagArgs* a) { ReadArgs(WindowTagOf(tag).shape, ap, a); }
void ReadItemArgs(int tag, va_list* ap, TagArgs* a) { ReadArgs(ItemTagOf(tag).shape, ap, a); }

// Items of a list in code, from the kind onwards; returns the tag that ended
// the list (0) or started nothing more.
void ReadItems(WX_Window* w, int kind, va_list* ap) {
  // Each round builds one item, and the tag that ends it is either 0 or the next item's kind. For
  // 904, "a", 108, 0, 901, "b", 0 the first 0 is the value of tag 108 and is consumed with it; 901
  // then ends the first item and starts the second, and the last 0 ends the list.
  while (kind != 0) {
    const char* text = va_arg(*ap, const char*);
    WX_Control* c = AddControl(w, kind, text);
    if (kind == CTRL_USER_ITEM) c->inert = false;  // in code a user item is allowed
    // Fresh for each item, so a centred row does not carry over to the next.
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

// Turns a decoded resource attribute into the same form ReadArgs gives, so both sources share the
// apply functions. The tag's shape is not consulted: numbers fill `n` in order, and a block is
// kept both as text and as bytes for the apply function to choose from.
TagArgs FromResource(const RSRC_Attr& attr) {
  TagArgs a;
  a.from_resource = true;
  int k = 0;
  for (const RSRC_Value& v : attr.values) {
    if (v.kind == RSRC_NUMBER) {
      // Numbers beyond the fourth are dropped, which keeps the index inside the array.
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
  // A null procedure is refused, so binding cannot be used to clear a name.
  if (!type || !proc || !name || !*name) return 0;
  if (std::strcmp(type, "DFNC") != 0 && std::strcmp(type, "IFNC") != 0) return 0;
  // Binding a name again reuses its number and so does not take up a second one.
  int number = RSRC_GetIDFromName(type, name);
  if (!number) number = RSRC_UniqueID(type);
  // Stores the pointer's own bytes, which LookupProc copies back out.
  return RSRC_AddCopy(&proc, sizeof proc, type, number, name);
}

// Decodes the resource completely before it makes a window, so a missing or malformed one leaves
// nothing behind. Defaults come first so that window tags can override them, and window tags come
// before items because item tags may use the window's size and region. Deferred values and
// FinishDialog come last.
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
      // The window may have been destroyed while the alert was up, so it is checked before an item
      // is added to it.
      if (!Live(w)) return nullptr;
      c = AddControl(w, it.kind, it.text.c_str());
      // AddControl counts a user item as a known kind and leaves it enabled, so it is made inert
      // here.
      c->inert = true;
      c->enabled = false;
    } else if (!RSRC_Get("CTRL", it.kind)) {
      // The item is not added yet, so its number is the present count plus one.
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
    // An item's own tags may have enabled it again; an inert item has to end up disabled.
    if (c->inert) c->enabled = false;
    FinishItem(w, c, pend);
  }
  // Set now because these values, the current item among them, may refer to items that did not
  // exist when the window tags were read.
  for (auto& [tag, v] : def.ints) WND_SetI(w, tag, v);
  FinishDialog(w, def.select);
  return w;
}

// The code counterpart of DLOG_New, with the same order of steps. It gives null unless the toolkit
// is running. The first tag is the named parameter, so the loop handles that one before it fetches
// another from the list.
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
  // The tag that stopped the loop is the first item's kind, already taken off the list, so it is
  // handed over.
  if (tag != 0) ReadItems(w, tag, &ap);
  va_end(ap);
  for (auto& [t, v] : def.ints) WND_SetI(w, t, v);
  FinishDialog(w, def.select);
  return w;
}

// Adds a single item to a live dialog. Its list ends only at 0, unlike ReadItems, where a kind
// number also ends an item. The window is not sized or centred again, so the item has to fit the
// dialog as it stands.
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
  // Takes the focus only when no item has it, so adding items does not move the user's place.
  if (!w->current && Focusable(c)) SetFocus(w, c->index);
  return c->index;
}

void DLG_Dispose(WindowPtr w) { DestroyWindow(w); }

