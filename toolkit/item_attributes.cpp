// Item attributes: CTRL_SetI / CTRL_GetI, CTRL_Set / CTRL_Get and the
// DLG_ forms that take an item number.
#include <algorithm>
#include <cstring>

#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/item_kind.h"
#include "toolkit/units.h"

using namespace wx;


// Returns 1 when the attribute was accepted and 0 for an item that is not live. Accepted calls end
// in MarkDirty, even if the value is unchanged.
int CTRL_SetI(ControlPtr c, int attribute, int value) {
  if (!LiveControl(c)) return 0;
  switch (attribute) {
    case IA_VALUE_INIT:
    case IA_VALUE:
      // While an attribute list builds the item its range may come later.
      if (c->kind == CTRL_SCROLL_BAR && !c->building)
        value = Clamp(value, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
      c->value = value;
      // The bar's value is used unscaled as the text's first row: value 12 puts row 12, counted
      // from 0, at the top. SyncTextBars then runs with the text's new position.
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
      // A new bound can leave the old value outside the range, so it is pulled back in. Taking the
      // smaller and larger bound lets a reversed range work: with minimum 10 and maximum 0, a
      // value of 15 becomes 10.
      if (c->kind == CTRL_SCROLL_BAR && !c->building)
        c->value = Clamp(c->value, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
      break;
    case IA_ENABLED:
      // An inert item stays disabled whatever value is passed.
      c->enabled = value != 0 && !c->inert;
      if (!c->enabled && c->win->current == c->index) MoveFocus(c->win, 1);
      // Focus still here means MoveFocus found no other place for it, so the window is left with
      // no focused item.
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
    // Start sets the anchor and end sets the caret, in either order. CTRL_GetI sorts them when
    // reading: with the caret at 2, setting the start to 8 reads back as start 2, end 8.
    case IA_SEL_START: c->anchor = Clamp(value, 0, static_cast<int>(c->text.size())); FollowCaret(c); break;
    case IA_SEL_END: c->caret = Clamp(value, 0, static_cast<int>(c->text.size())); FollowCaret(c); break;
    case IA_DEFAULT_BUTTON: c->default_button = value != 0; break;
    case IA_SCROLL_TOP:
      c->top = std::max(0, value);
      // The hook is optional per kind, so it is tested before the call.
      if (KindOf(c).changed) KindOf(c).changed(c);
      break;
    case IA_SCROLL_LEFT: c->left = std::max(0, value); break;
    // Read-only: setting these changes nothing but still returns 1.
    case IA_ROW_COUNT:
    case IA_KIND: break;
    // Attributes without a field of their own are kept by number, for CTRL_GetI to find.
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
      // An attribute never set reads as 0, the same answer as for an item that is not live, so 0
      // alone does not tell them apart.
      auto it = c->ints.find(attribute);
      return it == c->ints.end() ? 0 : it->second;
    }
  }
}

// Texts are read up to their terminating zero, and null data clears them. Other attributes check
// the size, and data that is missing or too short returns 0 before the item is touched.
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
      // Kinds with their own setter take the text through it; for the others caption and text are
      // kept equal.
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
      // Copied bytewise because the caller's data need not be aligned for WX_Rect.
      std::memcpy(&r, data, sizeof r);
      int v[4] = {r.left, r.top, r.right, r.bottom};
      RectToCells(attribute == IA_RECT_CELLS ? Unit::kCells : Unit::kPixels, v, &c->x, &c->y, &c->w, &c->h);
      c->placed = true;
      // From now on a new caption or text no longer resizes the item; see the NaturalSize step
      // below.
      c->rect_sized = true;
      break;
    }
    case IA_POS_PIXELS:
    case IA_POS_CELLS: {
      // Two 16-bit numbers, the column position first and then the row position.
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
      // The bytes are kept as given for DLG_GetItemCopy. Two or four bytes are also read as a
      // signed number and passed to CTRL_SetI, so FF FF arrives there as -1.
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
  if ((attribute == IA_CAPTION || attribute == IA_TEXT) && !c->rect_sized && KindOf(c).sized_by_text) {
    // Only the size should follow the new text, so the position is restored whatever NaturalSize
    // does to it.
    int x = c->x, y = c->y;
    NaturalSize(c);
    c->x = x;
    c->y = y;
  }
  MarkDirty();
  return 1;
}

// Hands out a pointer into the item's own string, not a copy, so a later change to that string can
// invalidate it. The outputs are set first, so a failed call leaves length 0 and an empty text.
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
      // The selection is no string of its own, so it is copied to scratch, which the next such
      // query overwrites.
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
// Items count from 1, so 0 can stand for no live item.
int CTRL_Index(ControlPtr c) { return LiveControl(c) ? c->index : 0; }
WindowPtr CTRL_Window(ControlPtr c) { return LiveControl(c) ? c->win : nullptr; }

int DLG_SetItem(WindowPtr w, int item, int attribute, int size, const void* data) {
  return CTRL_Set(ItemOf(w, item), attribute, size, data);
}

int DLG_GetItem(WindowPtr w, int item, int attribute, int* length, char** text) {
  return CTRL_Get(ItemOf(w, item), attribute, length, text);
}

// Returns the number of bytes written, or 0 when there is no item, no buffer or no room.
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
      // One byte is held back for the terminating zero, which the result counts: 12 characters
      // into a buffer of 8 give 7 characters and return 8.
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
      // Right and bottom lie one past the item: x 5 and w 10 give 15 in cells.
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
        // Narrowed as a number rather than by copying two of its four bytes, so the result does
        // not depend on byte order.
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

// The item found is passed on unchecked, as CTRL_SetI makes the liveness test itself.
int DLG_SetIItem(WindowPtr w, int item, int attribute, int value) {
  return CTRL_SetI(ItemOf(w, item), attribute, value);
}

int DLG_GetIItem(WindowPtr w, int item, int attribute) {
  return CTRL_GetI(ItemOf(w, item), attribute);
}

