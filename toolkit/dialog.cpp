// Dialogs: their items, the focus, activation and the default button; the
// item kinds' "CTRL" resources (DLG_Init). Built from tags in
// dialog_build.cpp, run in dialog_modal.cpp, item attributes in
// item_attributes.cpp.
#include <algorithm>
#include <memory>
#include <vector>

#include "resources/store.h"
#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/item_kind.h"
#include "toolkit/window.h"

namespace wx {

// Turns a 1-based item number into its control. Dead items stay in the vector, so the numbers of
// the others hold; a dead item, 0 or a number past the end gives null, which is how current == 0
// reads as no focus.
WX_Control* ItemOf(WX_Window* w, int item) {
  if (!Live(w) || item < 1 || item > static_cast<int>(w->items.size())) return nullptr;
  WX_Control* c = w->items[size_t(item) - 1].get();
  return c->dead ? nullptr : c;
}

// Two ranges, because the numbers between CTRL_RADIO_BUTTON and CTRL_COLOR_ITEM belong to no kind.
static bool KnownKind(int kind) {
  return (kind >= CTRL_STATIC_TEXT && kind <= CTRL_RADIO_BUTTON) ||
         (kind >= CTRL_COLOR_ITEM && kind <= CTRL_BITMAP);
}

// An unknown kind still gets a slot, inert and disabled, so later items keep the numbers their
// creator counts on.
WX_Control* AddControl(WX_Window* w, int kind, const char* text) {
  auto c = std::make_unique<WX_Control>();
  c->win = w;
  c->kind = kind;
  c->index = static_cast<int>(w->items.size()) + 1;
  c->caption = text ? text : "";
  const ItemKind& k = KindOf(c.get());
  // The init hook runs after win, kind, index and caption are set, but before the item is in
  // w->items, so ItemOf cannot find it yet.
  if (k.init) k.init(c.get());
  if (!KnownKind(kind)) {
    c->inert = true;
    c->enabled = false;
  }
  c->building = true;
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

// Unlike GiveFocus, this neither checks Focusable nor calls focus_gained; a missing item clears
// the focus.
void SetFocus(WX_Window* w, int item) {
  if (!Live(w)) return;
  WX_Control* c = ItemOf(w, item);
  w->current = c ? item : 0;
  MarkDirty();
}

// Screen order: by row, then by column, then by number.
static bool Before(const WX_Control* a, const WX_Control* b) {
  if (a->y != b->y) return a->y < b->y;
  if (a->x != b->x) return a->x < b->x;
  return a->index < b->index;
}

static void GiveFocus(WX_Window* w, WX_Control* c) {
  w->current = c->index;
  if (KindOf(c).focus_gained) KindOf(c).focus_gained(c);
  MarkDirty();
}

void MoveFocus(WX_Window* w, int dir) {
  std::vector<WX_Control*> order;
  for (auto& c : w->items)
    if (Focusable(c.get())) order.push_back(c.get());
  if (order.empty()) return;
  WX_Control* now = ItemOf(w, w->current);
  if (!now) {
    // No focus yet: the first focusable item by number, as the dialog
    // lists them.
    GiveFocus(w, dir > 0 ? order.front() : order.back());
    return;
  }
  // Tab and Shift-Tab follow the screen.
  std::stable_sort(order.begin(), order.end(), Before);
  // Counts the focusable items that sort before the current one, giving its own slot or, if it is
  // not in the list, the slot where it would stand.
  size_t at = 0;
  while (at < order.size() && Before(order[at], now)) ++at;
  const int n = static_cast<int>(order.size());
  int next;
  if (at < order.size() && order[at] == now)
    next = static_cast<int>(at) + (dir > 0 ? 1 : -1);
  else  // the focused item cannot take the focus any more: its neighbour
    next = static_cast<int>(at) - (dir > 0 ? 0 : 1);
  // Wraps at both ends: with three items, Shift-Tab from slot 0 gives -1, then (-1 + 3) % 3 = 2,
  // the last one.
  GiveFocus(w, order[size_t(((next % n) + n) % n)]);
}

// Radio buttons without IA_RADIO_GROUP share group 0. Unfocusable ones are left out, possibly
// `member` itself, so callers must check that it is in the result.
std::vector<WX_Control*> RadioGroup(WX_Window* w, const WX_Control* member) {
  std::vector<WX_Control*> group;
  auto group_of = [](const WX_Control* c) {
    auto it = c->ints.find(IA_RADIO_GROUP);
    return it == c->ints.end() ? 0 : it->second;
  };
  for (auto& c : w->items)
    if (c->kind == CTRL_RADIO_BUTTON && Focusable(c.get()) && group_of(c.get()) == group_of(member))
      group.push_back(c.get());
  std::stable_sort(group.begin(), group.end(), Before);
  return group;
}

void ActItem(WX_Window* w, WX_Control* c, EVNT_Record* ev) {
  if (!Live(w) || !c || c->dead) return;
  if (KindOf(c).activate) KindOf(c).activate(c);
  MarkDirty();
  // Set before the item procedure runs, since that may destroy the window and DLG_SimpleModal
  // still reads last_acted afterwards.
  w->last_acted = c->index;
  if (c->inert) return;
  if (w->item_proc && c->calls_proc) {
    // The procedure gets a copy, so its changes do not reach the caller's event; a null event
    // becomes an empty record.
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

// Overwrites these four attributes, so it must run before any settings that are to last.
void ApplyWindowDefaults(WX_Window* w) {
  w->ints[WA_FONT] = 1;
  w->ints[WA_FONT_SIZE] = 10;
  w->ints[WA_TEXT_MODE] = 0;
  w->ints[WA_FACE] = 0;
}

void FinishDialog(WX_Window* w, bool select) {
  if (!w->sized) FitToItems(w);
  if (!w->positioned) CenterWindow(w);
  ClampToScreen(w);
  if (!ItemOf(w, w->current) || !Focusable(ItemOf(w, w->current))) {
    // Cleared first so that MoveFocus picks the first focusable item by number instead of stepping
    // on from a stale one; if none can take the focus, it stays 0.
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
    // Narrowed to 16 bits to match the size of 2 passed below; the kind is both the resource's
    // number and its content.
    int16_t v = static_cast<int16_t>(k.kind);
    RSRC_AddCopy(&v, 2, "CTRL", k.kind, k.name);
  }
}
