// Dialogs: their items, the focus, activation and the default button; the
// item kinds' "CTRL" resources (DLG_Init). Built from tags in
// dialog_build.cpp, run in dialog_modal.cpp, item attributes in
// item_attributes.cpp.
#include <algorithm>
#include <memory>

#include "resources/store.h"
#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/item_kind.h"
#include "toolkit/window.h"

namespace wx {

// Keeps a dialog's items and decides which one has the focus, which one acts and which one is the
// default. An item's number is its position in the window's list plus one, and lookups by number
// go through one function that hides dead items. Behaviour that differs by kind sits in optional
// hooks, each tested before it is called. A dialog is built by adding items, applying their tags
// and then finishing the window, which settles size, position and focus in that order.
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
  // Taken before the item is appended, so the first item gets 1.
  c->index = static_cast<int>(w->items.size()) + 1;
  c->caption = text ? text : "";
  const ItemKind& k = KindOf(c.get());
  if (k.init) k.init(c.get());
  // Comes after the init hook, so the hook cannot leave an unknown kind enabled.
  if (!KnownKind(kind)) {
    c->inert = true;
    c->enabled = false;
  }
  // Stays set while tags are applied; FinishItem clears it.
  c->building = true;
  // The move below hands over ownership but not the object's address, so this pointer stays valid.
  WX_Control* p = c.get();
  AddLiveControl(p);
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
  // Checks only that the item exists. A caller that needs one able to take the focus tests
  // Focusable first, as DLG_AddItem does.
  w->current = c ? item : 0;
  MarkDirty();
}

void MoveFocus(WX_Window* w, int dir) {
  int n = static_cast<int>(w->items.size());
  if (n == 0) return;
  int start = w->current;
  for (int k = 1; k <= n; ++k) {
    int i = start + dir * k;
    // Wraps into 1..n in both directions. With 3 items, going on from 3 gives 4, then 1; going
    // back from 1 gives 0, then 3. The inner + n is needed because % keeps the sign.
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
  // Recorded before the item procedure runs, since that procedure may destroy the window; nothing
  // touches the window after the call.
  w->last_acted = c->index;
  if (c->inert) return;
  if (w->item_proc && c->calls_proc) {
    // The procedure gets its own copy, so its changes do not reach the caller's event; without an
    // event it gets a zeroed one.
    EVNT_Record copy = ev ? *ev : EVNT_Record{};
    w->item_proc(w, c->index, &copy);
  }
}

int DefaultItem(WX_Window* w) {
  // An explicit choice wins even when that item is disabled or not a button.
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
  w->ints[WA_FONT] = 1;
  w->ints[WA_FONT_SIZE] = 10;
  w->ints[WA_TEXT_MODE] = 0;
  w->ints[WA_FACE] = 0;
}

void FinishDialog(WX_Window* w, bool select) {
  // Size comes first because centring depends on it, and clamping comes last to correct either
  // result.
  if (!w->sized) FitToItems(w);
  if (!w->positioned) CenterWindow(w);
  ClampToScreen(w);
  if (!ItemOf(w, w->current) || !Focusable(ItemOf(w, w->current))) {
    // From 0 the search starts at item 1; when nothing can take the focus, it stays 0.
    w->current = 0;
    MoveFocus(w, 1);
  }
  if (select) {
    WND_Select(w);
  } else {
    // Shown, behind the others, without the focus.
    SendToBack(w);
    w->visible = true;
  }
  MarkDirty();
}

}  // namespace wx


using namespace wx;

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
    // DLOG_New looks these up and makes items of a missing kind inert, so this has to run before
    // dialogs are created from resources.
    RSRC_AddCopy(&v, 2, "CTRL", k.kind, k.name);
  }
}
