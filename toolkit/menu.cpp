// The menu bar and pull-down menus from "MENU" resources: the view (the
// bar and the open menus drawn) and the tracking (choosing items by mouse
// and keyboard). The commands the items call are bound in menu_bind.cpp.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "resources/layout.h"
#include "resources/store.h"
#include "toolkit/dialog.h"
#include "toolkit/internal.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"

namespace wx {

namespace {


// Built afresh by Bar() on each call and not kept in the state. The front window's own menu has
// bar_menu and bar_item 0, since no bar item stands behind it.
struct BarEntry {
  int menu = 0;      // menu pulled down (0: the entry is a command itself)
  int bar_menu = 0;  // the menu holding the entry
  int bar_item = 0;  // its number there
  std::string text;
  int x = 0, w = 0;
};

// Looks only at the first character after an optional '*', so "12", "*12" and "12a" count as
// numbers, while "*" and "" do not.
bool IsNumber(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '*') ? 1 : 0;
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

// A state set in code wins over `base`, the one from the resource. The two are kept apart because
// LoadMenu rebuilds the items on each call and would wipe a state stored in them.
char StateOf(int menu, int item, char base) {
  auto it = S().menu.states.find({menu, item});
  return it == S().menu.states.end() ? base : it->second;
}

bool Selectable(char st) { return st == '+' || st == '*'; }

// The hotkey of each text, as its position in the text (-1 none): the
// first letter or digit of the first word whose initial no text before it
// took, else its first such character anywhere. Texts that are empty or
// separators ("----") get none.
std::vector<int> Hotkeys(const std::vector<std::string>& texts) {
  // `taken` holds lower-case letters, so case makes no difference. "Save", "Save As", "Send" give
  // 0, 5 and 1: S, then the A of the second word, then e, as S is gone.
  std::vector<int> out;
  std::string taken;
  for (const std::string& t : texts) {
    int pick = -1;
    // An empty text also finds no other character, so it counts as a separator and both passes
    // below are skipped.
    const bool separator = t.find_first_not_of("- ") == std::string::npos;
    auto free_at = [&](size_t i) {
      unsigned char ch = static_cast<unsigned char>(t[i]);
      return std::isalnum(ch) && taken.find(static_cast<char>(std::tolower(ch))) == std::string::npos;
    };
    for (size_t i = 0; !separator && pick < 0 && i < t.size(); ++i)
      if ((i == 0 || t[i - 1] == ' ') && free_at(i)) pick = static_cast<int>(i);
    for (size_t i = 0; !separator && pick < 0 && i < t.size(); ++i)
      if (free_at(i)) pick = static_cast<int>(i);
    if (pick >= 0) taken.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(t[size_t(pick)]))));
    out.push_back(pick);
  }
  return out;
}

// One text per item in item order, so an index into the result is an item index. The texts are
// trimmed as they are drawn, which makes a hotkey's position match its cell on the screen.
std::vector<std::string> ItemTexts(const MenuInfo& m) {
  std::vector<std::string> texts;
  for (const MenuInfo::Item& it : m.items) texts.push_back(Trimmed(it.text));
  return texts;
}

// The entry of `texts` whose hotkey is `ch`, -1 none.
int WithHotkey(const std::vector<std::string>& texts, int ch) {
  // A hotkey depends on the texts before it, so the whole list must be passed, in the order in
  // which it is drawn. Otherwise a key would choose something other than the marked entry.
  const std::vector<int> hotkeys = Hotkeys(texts);
  for (size_t i = 0; i < hotkeys.size(); ++i)
    if (hotkeys[i] >= 0 &&
        std::tolower(static_cast<unsigned char>(texts[i][size_t(hotkeys[i])])) == std::tolower(ch))
      return static_cast<int>(i);
  return -1;
}

int WindowMenuNumber() {
  WX_Window* f = FrontWindow();
  if (!f || f->menu_name.empty()) return 0;
  return RSRC_GetIDFromName("MENU", f->menu_name.c_str());
}

// Lays out the titles from the installed bar, then adds the front window's menu. The result
// follows the front window, so an index into it may mean another title, or none, after the windows
// change.
std::vector<BarEntry> Bar() {
  State& s = S();
  std::vector<BarEntry> out;
  int x = 1;
  auto add = [&](BarEntry e) {
    e.x = x;
    // One blank on each side of the text. "File" at column 1 is 6 wide, so the next title starts
    // at column 7.
    e.w = static_cast<int>(e.text.size()) + 2;
    x += e.w;
    out.push_back(std::move(e));
  };
  if (s.menu.bar_number) {
    const MenuInfo* bar = LoadMenu(s.menu.bar_number);
    if (bar) {
      for (size_t i = 0; i < bar->items.size(); ++i) {
        const MenuInfo::Item& it = bar->items[i];
        BarEntry e;
        e.bar_menu = s.menu.bar_number;
        e.bar_item = static_cast<int>(i) + 1;
        e.text = Trimmed(it.text);
        // For any other kind `menu` stays 0, which marks the entry as a command that runs without
        // a pull-down.
        if (it.kind == 'M') e.menu = MenuNumberFrom(it.argument);
        add(e);
      }
    }
  }
  int wm = WindowMenuNumber();
  if (wm) {
    const MenuInfo* m = LoadMenu(wm);
    if (m) {
      BarEntry e;
      e.menu = wm;
      e.text = Trimmed(m->title.empty() ? "Window" : m->title);
      add(e);
    }
  }
  return out;
}

std::vector<std::string> BarTexts(const std::vector<BarEntry>& bar) {
  std::vector<std::string> texts;
  for (const BarEntry& e : bar) texts.push_back(e.text);
  return texts;
}

// The hint at the right of the bar, while the bar can be used and a menu
// is not open, when the titles leave room for it.
constexpr const char* kHint = " F10 Menu ";
// Must equal the length of kHint: drawing and the click test both count this many columns back
// from the right edge.
constexpr int kHintWidth = 10;
bool HintShown(const std::vector<BarEntry>& bar, int width) {
  State& s = S();
  if (bar.empty() || s.menu.track.open || !s.modal_stack.empty() || s.cursor == CURSOR_BUSY) return false;
  // Two columns stay free between the last title and the hint. At width 80 the last title may end
  // no further than x + w = 68.
  return bar.back().x + bar.back().w + 2 <= width - kHintWidth;
}

struct DropGeom {
  int x = 0, y = 0, w = 0, h = 0;  // frame rectangle
};

// Works out the rectangle of one open menu from the title's column and the highlights above it.
// Nothing is stored, so drawing and mouse tracking get the same place as long as the tracking
// state is the same.
DropGeom Geometry(int level) {
  State& s = S();
  DropGeom g;
  auto bar = Bar();
  // The bar may have lost titles since the menu was opened; the empty rectangle then contains no
  // cell.
  if (s.menu.track.title < 0 || s.menu.track.title >= static_cast<int>(bar.size())) return g;
  int x = bar[size_t(s.menu.track.title)].x - 1, y = 1;
  for (int l = 0; l <= level && l < static_cast<int>(s.menu.track.stack.size()); ++l) {
    const MenuInfo* m = LoadMenu(s.menu.track.stack[size_t(l)]);
    int wdt = 8;
    int n = m ? static_cast<int>(m->items.size()) : 0;
    if (m)
      for (auto& it : m->items) {
        // Room for the text, 6 cells of frame, mark and margins, and a shortcut with 2 more.
        // "Save" with "Ctrl-S" needs 4 + 6 + 8 = 18.
        int keys = it.shortcut.empty() ? 0 : static_cast<int>(it.shortcut.size()) + 2;
        wdt = std::max(wdt, static_cast<int>(Trimmed(it.text).size()) + 6 + keys);
      }
    // A submenu starts on its parent's right frame column, with its first item level with the
    // highlighted one. With the parent at y 1 and highlight 2, the submenu's frame is at y 3 and
    // its first item at row 4, where the parent's item lies.
    if (l > 0) {
      DropGeom p = Geometry(l - 1);
      x = p.x + p.w - 1;
      y = p.y + 1 + s.menu.track.hilite[size_t(l) - 1] - 1;
    }
    g.x = x;
    g.y = y;
    g.w = wdt;
    g.h = n + 2;
    int sw = s.display ? s.display->Width() : 80;
    int sh = s.display ? s.display->Height() : 25;
    // A menu that would pass the right or bottom edge is moved back. Its top stays at row 1 or
    // below, so it does not cover the bar.
    if (g.x + g.w > sw) g.x = std::max(0, sw - g.w);
    if (g.y + g.h > sh) g.y = std::max(1, sh - g.h);
  }
  return g;
}

// Such items are drawn as a line, skipped by the arrow keys and ignored by Choose.
bool Separator(const MenuInfo::Item& it) {
  std::string t = Trimmed(it.text);
  return t.empty() || t.find_first_not_of('-') == std::string::npos;
}

// Steps from the present highlight in direction `dir`, wrapping round, to the next item that is
// not a separator. Disabled items are not skipped. If all items are separators, the highlight
// stays as it was.
void MoveHilite(int level, int dir) {
  State& s = S();
  const MenuInfo* m = LoadMenu(s.menu.track.stack[size_t(level)]);
  if (!m || m->items.empty()) return;
  int n = static_cast<int>(m->items.size());
  int h = s.menu.track.hilite[size_t(level)];
  for (int k = 1; k <= n; ++k) {
    // The second `% n` brings a negative remainder back into range: with 5 items, from 0 upwards,
    // -1 becomes 4. A highlight of -1 with dir 1 starts at item 0.
    int i = ((h + dir * k) % n + n) % n;
    if (!Separator(m->items[size_t(i)])) {
      s.menu.track.hilite[size_t(level)] = i;
      MarkDirty();
      return;
    }
  }
}

// Opens the submenu of the highlighted item, so the caller must have set the highlight at `level`
// first. If the menu does not load, it beeps and leaves the open menus as they are.
void OpenSub(int level) {
  State& s = S();
  const MenuInfo* m = LoadMenu(s.menu.track.stack[size_t(level)]);
  int h = s.menu.track.hilite[size_t(level)];
  if (!m || h < 0 || h >= static_cast<int>(m->items.size())) return;
  int sub = MenuNumberFrom(m->items[size_t(h)].argument);
  if (!LoadMenu(sub)) {
    WX_Beep();
    return;
  }
  // Deeper levels go before the new one is added. `stack` and `hilite` must keep the same length,
  // since each level indexes both.
  s.menu.track.stack.resize(size_t(level) + 1);
  s.menu.track.hilite.resize(size_t(level) + 1);
  s.menu.track.stack.push_back(sub);
  s.menu.track.hilite.push_back(-1);
  MoveHilite(level + 1, 1);
  MarkDirty();
}

// Acts on an item of an open menu, for the mouse and the keyboard alike. An index out of range,
// such as the -1 of a menu with no highlight, does nothing; a separator is passed over silently
// and a disabled item beeps.
void Choose(int level, int index) {
  State& s = S();
  int menu = s.menu.track.stack[size_t(level)];
  const MenuInfo* m = LoadMenu(menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuInfo::Item& it = m->items[size_t(index)];
  char st = StateOf(menu, index + 1, it.state);
  if (Separator(it)) return;
  if (!Selectable(st)) {
    WX_Beep();
    return;
  }
  if (it.kind == 'M') {
    // A click or a hotkey may name an item other than the highlighted one, and OpenSub reads the
    // highlight.
    s.menu.track.hilite[size_t(level)] = index;
    OpenSub(level);
    return;
  }
  // CloseMenus clears the tracking, so the menu number was copied out of it above. Closing first
  // also means that a menu state set by the command is not wiped afterwards.
  CloseMenus();
  RunMenuChoice(menu, index + 1);
}


// The item of the bar's menus whose shown key is Alt and `ch` ("Alt-X"):
// such a key chooses its item from anywhere.
bool FindAltShortcut(int ch, MenuChoice* out) {
  // The comparison is exact, so a menu must spell the key with "Alt-" and a capital letter. A
  // disabled item is found too; RunMenuChoice then beeps.
  const std::string key = std::string("Alt-") + static_cast<char>(std::toupper(ch));
  std::vector<int> todo;
  std::set<int> seen;
  for (const BarEntry& e : Bar())
    if (e.menu) todo.push_back(e.menu);
  while (!todo.empty()) {
    const int n = todo.back();
    todo.pop_back();
    // Submenus may refer back to a menu already searched; `seen` keeps such a loop from running
    // forever.
    if (!seen.insert(n).second) continue;
    const MenuInfo* m = LoadMenu(n);
    if (!m) continue;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MenuInfo::Item& it = m->items[i];
      if (it.kind == 'M') todo.push_back(MenuNumberFrom(it.argument));
      else if (it.shortcut == key) {
        *out = {n, static_cast<int>(i) + 1};
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Decodes the resource anew on every call into the map's slot for `number`. The MenuInfo keeps its
// address until ResetMenus, but a reference to one of its items does not survive the next load of
// the same menu, and Bar() and Geometry() load menus too.
const MenuInfo* LoadMenu(int number) {
  State& s = S();
  // Zero stands for "no menu" in the callers, which pass it on without a test and get null.
  if (number <= 0) return nullptr;
  void* data = RSRC_Get("MENU", number);
  int32_t size = RSRC_GetSize("MENU", number);
  if (!data || size <= 0) return nullptr;
  RSRC_Menu m;
  RSRC_DecodeMenu(data, size, &m);
  MenuInfo& mi = s.menu.menus[number];
  // Empties the slot first; without this each load would append the items once more.
  mi = MenuInfo{};
  mi.number = number;
  mi.valid = true;
  mi.title = m.title;
  mi.item_proc = m.itemProc;
  for (const RSRC_MenuItem& it : m.items) {
    MenuInfo::Item x;
    // "Save\tCtrl-S": the item is "Save", its key shortcut shown beside it.
    x.text = it.text;
    size_t tab = x.text.find('\t');
    if (tab != std::string::npos) {
      // The shortcut is copied before the next line cuts the text at the tab.
      x.shortcut = Trimmed(x.text.substr(tab + 1));
      x.text.resize(tab);
    }
    x.argument = it.argument;
    x.has_argument = it.hasArgument;
    x.state = it.state;
    x.kind = it.kind;
    mi.items.push_back(x);
  }
  return &mi;
}

// "12" and "*12" both give 12; other text is looked up as a resource name, and an empty reference
// gives 0.
int MenuNumberFrom(const std::string& ref) {
  if (ref.empty()) return 0;
  if (IsNumber(ref)) return std::atoi(ref.c_str() + (ref[0] == '*' ? 1 : 0));
  return RSRC_GetIDFromName("MENU", ref.c_str());
}

// An entry that is itself a command is listed with menu number 0, so positions here match the
// title indexes OpenMenuBar takes.
std::vector<std::pair<int, int>> BarTitles() {
  std::vector<std::pair<int, int>> out;
  for (auto& e : Bar()) out.push_back({e.menu, e.x});
  return out;
}

// May be called when nothing is open; only a real change asks for a redraw.
void CloseMenus() {
  State& s = S();
  if (s.menu.track.open) MarkDirty();
  s.menu.track = MenuTrack{};
}

// Clearing the menus ends the life of every pointer LoadMenu has returned. The dialogs are only
// forgotten here, not destroyed.
void ResetMenus() {
  State& s = S();
  s.menu.track = MenuTrack{};
  s.menu.bar_number = 0;
  s.menu.menus.clear();
  s.menu.states.clear();
  s.menu.w_dialogs.clear();
}

// Without this the map would keep pointing at the destroyed window. erase() hands back the next
// iterator, because the erased one can no longer be advanced.
void ForgetMenuDialog(const WX_Window* w) {
  auto& d = S().menu.w_dialogs;
  for (auto it = d.begin(); it != d.end();) {
    if (it->second == w)
      it = d.erase(it);
    else
      ++it;
  }
}

// Opens the title afresh, dropping whatever was open before. For an entry that is a command the
// stack stays empty, a state MenuKey sees as level -1. Only the keyboard gets a first highlight;
// with the mouse it stays -1 until the pointer is on an item.
void OpenMenuBar(int title, bool keyboard) {
  State& s = S();
  auto bar = Bar();
  if (bar.empty()) {
    WX_Beep();
    return;
  }
  // The clamp needs at least one title, as its upper bound would otherwise be -1; hence the test
  // for an empty bar above.
  title = Clamp(title, 0, static_cast<int>(bar.size()) - 1);
  s.menu.track = MenuTrack{};
  s.menu.track.open = true;
  s.menu.track.keyboard = keyboard;
  s.menu.track.title = title;
  if (bar[size_t(title)].menu && LoadMenu(bar[size_t(title)].menu)) {
    s.menu.track.stack.push_back(bar[size_t(title)].menu);
    s.menu.track.hilite.push_back(-1);
    if (keyboard) MoveHilite(0, 1);
  }
  MarkDirty();
}

// Carries out an item by its kind, whether it came from an open menu, the bar or an Alt shortcut.
// The state is tested here as well as in Choose, because the last two do not pass through Choose.
void RunMenuChoice(int menu, int item) {
  State& s = S();
  const MenuInfo* mp = LoadMenu(menu);
  if (!mp || item < 1 || item > static_cast<int>(mp->items.size())) return;
  MenuInfo m = *mp;  // the call may reload menus
  const MenuInfo::Item& it = m.items[size_t(item) - 1];
  if (!Selectable(StateOf(menu, item, it.state))) {
    WX_Beep();
    return;
  }
  switch (it.kind) {
    // Submenus are opened by Choose; reached by this way there is nothing to run.
    case 'M': WX_Beep(); return;
    case 'D':
      // The item's argument is the number handed to the menu's default procedure, and a procedure
      // that is not bound beeps.
      if (!CallBinding(m.item_proc, std::atoi(it.argument.c_str()), menu)) WX_Beep();
      return;
    case 'W': {
      int n = IsNumber(it.argument) ? std::atoi(it.argument.c_str())
                                    : RSRC_GetIDFromName("DLOG", it.argument.c_str());
      // One dialog is kept per "DLOG" number. While it lives, choosing the item again brings it
      // back if it is hidden or unlisted, instead of making a second one; a dead one is replaced.
      auto f = s.menu.w_dialogs.find(n);
      if (f != s.menu.w_dialogs.end() && Live(f->second)) {
        if (!f->second->listed || !f->second->visible) WND_Select(f->second);
        return;
      }
      WindowPtr w = DLOG_New(n);
      if (!w) {
        WX_Beep();
        return;
      }
      s.menu.w_dialogs[n] = w;
      if (!w->listed || !w->visible) WND_Select(w);
      return;
    }
    default: {
      // The item's own number is passed unless the argument carries a "/value", which BoundName
      // writes over it.
      int value = item;
      const std::string ref = BoundName(m, it, &value);
      if (!CallBinding(ref, value, menu)) WX_Beep();
      return;
    }
  }
}

// Paints the bar, then the open menus from the first level down, so that a submenu covers the part
// of its parent it overlaps.
void DrawMenus(Canvas& cv) {
  State& s = S();
  const Glyphs& g = *s.g;
  bool color = s.colors != 0;
  int sw = cv.width();
  cv.FillRect(0, 0, sw, 1, U' ', kBlack, kLightGray);
  auto bar = Bar();
  const std::vector<int> bar_keys = Hotkeys(BarTexts(bar));
  bool modal = !s.modal_stack.empty();  // the bar cannot be used meanwhile
  for (size_t i = 0; i < bar.size(); ++i) {
    bool hi = s.menu.track.open && s.menu.track.title == static_cast<int>(i);
    uint8_t fg = hi ? kWhite : (modal ? kDarkGray : kBlack);
    uint8_t bg = hi ? (color ? kBlue : kBlack) : kLightGray;
    uint8_t attr = hi && !color ? kAttrReverse : (modal && !color ? kAttrDim : 0);
    std::string shown(1, ' ');
    shown += Latin1ToUtf8(bar[i].text);
    shown += ' ';
    cv.Text(bar[i].x, 0, shown, fg, bg, attr);
    if (bar_keys[i] >= 0 && !modal)
      cv.Put(bar[i].x + 1 + bar_keys[i], 0, static_cast<unsigned char>(bar[i].text[size_t(bar_keys[i])]),
             hi ? (color ? kYellow : kWhite) : kRed, bg, attr | (color ? 0 : kAttrUnderline));
  }
  // The right end of the bar shows one thing at a time: the move help first, then the busy sign,
  // then the hint.
  if (s.capture.move_mode) {
    // Keyboard move (F7): how to move and how to stop, whatever the size of
    // the window being moved.
    std::string how = " Moving window: arrow keys move it, Enter or Esc ends ";
    int from = bar.empty() ? 0 : bar.back().x + bar.back().w + 1;
    // The long wording is used only where it fits to the right of the titles. Both are plain
    // ASCII, so size() is their width in cells.
    if (sw - from < static_cast<int>(how.size())) how = " Move: arrows; Enter ends ";
    cv.Text(std::max(from, sw - static_cast<int>(how.size())), 0, how, kWhite, color ? kBlue : kBlack,
            color ? kAttrBold : kAttrReverse);
  } else if (s.cursor == CURSOR_BUSY) {
    std::string busy = std::string(" ") + g.busy + " Busy ";
    // Eight cells: a blank, the glyph as one cell, and " Busy ". The string's size() would not do,
    // since it counts the glyph's UTF-8 bytes.
    cv.Text(sw - 8, 0, busy, kWhite, color ? kRed : kBlack, color ? kAttrBold : kAttrReverse);
  } else if (HintShown(bar, sw)) {
    // How to reach the menus, where the busy state shows.
    cv.Text(sw - kHintWidth, 0, kHint, color ? kDarkGray : kBlack, kLightGray, color ? 0 : kAttrDim);
  }
  if (!s.menu.track.open) return;
  for (size_t l = 0; l < s.menu.track.stack.size(); ++l) {
    const MenuInfo* m = LoadMenu(s.menu.track.stack[l]);
    if (!m) continue;
    DropGeom d = Geometry(static_cast<int>(l));
    int r = d.x + d.w - 1, b = d.y + d.h - 1;
    cv.FillRect(d.x, d.y, r + 1, b + 1, U' ', kBlack, kLightGray);
    for (int x = d.x + 1; x < r; ++x) {
      cv.Text(x, d.y, g.h, kBlack, kLightGray);
      cv.Text(x, b, g.h, kBlack, kLightGray);
    }
    for (int y = d.y + 1; y < b; ++y) {
      cv.Text(d.x, y, g.v, kBlack, kLightGray);
      cv.Text(r, y, g.v, kBlack, kLightGray);
    }
    cv.Text(d.x, d.y, g.tl, kBlack, kLightGray);
    cv.Text(r, d.y, g.tr, kBlack, kLightGray);
    cv.Text(d.x, b, g.bl, kBlack, kLightGray);
    cv.Text(r, b, g.br, kBlack, kLightGray);
    // Shadow.
    for (int y = d.y + 1; y <= b + 1; ++y) {
      // The shadow changes colours only, so the characters beneath stay readable. Cells off the
      // screen come back as null and are skipped.
      Cell* c = cv.at(r + 1, y);
      if (c) { c->fg = kDarkGray; c->bg = kBlack; }
    }
    for (int x = d.x + 1; x <= r + 1; ++x) {
      Cell* c = cv.at(x, b + 1);
      if (c) { c->fg = kDarkGray; c->bg = kBlack; }
    }
    const std::vector<int> keys = Hotkeys(ItemTexts(*m));
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MenuInfo::Item& it = m->items[i];
      int y = d.y + 1 + static_cast<int>(i);
      if (Separator(it)) {
        for (int x = d.x + 1; x < r; ++x) cv.Text(x, y, g.h, kDarkGray, kLightGray);
        continue;
      }
      char st = StateOf(m->number, static_cast<int>(i) + 1, it.state);
      bool hi = s.menu.track.hilite[l] == static_cast<int>(i);
      bool ok = Selectable(st);
      uint8_t fg = ok ? (hi ? kWhite : kBlack) : (hi ? kLightGray : kDarkGray);
      uint8_t bg = hi ? (color ? kBlue : kBlack) : kLightGray;
      uint8_t attr = hi && !color ? kAttrReverse : (!ok && !color ? kAttrDim : 0);
      cv.FillRect(d.x + 1, y, r, y + 1, U' ', fg, bg, attr);
      if (st == '*') cv.Text(d.x + 1, y, s.unicode ? "√" : "*", fg, bg, attr);
      const std::string text = Trimmed(it.text);
      // The limit ends the text at column r - 2, which keeps it clear of the submenu sign and the
      // frame.
      cv.Text(d.x + 3, y, Latin1ToUtf8(text), fg, bg, attr, d.w - 5);
      // The same limit applies to the hotkey, which would otherwise be put over the frame or
      // outside the menu when the text is cut short.
      if (ok && keys[i] >= 0 && keys[i] < d.w - 5)  // the hotkey stands out
        cv.Put(d.x + 3 + keys[i], y, static_cast<unsigned char>(text[size_t(keys[i])]),
               hi ? (color ? kYellow : kWhite) : (color ? kRed : kBlack), bg,
               attr | (color ? 0 : kAttrUnderline));
      if (!it.shortcut.empty()) {
        int keys = static_cast<int>(it.shortcut.size());
        // The shortcut ends at column r - 3. In the 18-wide menu of "Save" and "Ctrl-S" at column
        // 0, the text takes columns 3 to 6 and the shortcut 9 to 14.
        cv.Text(r - 2 - keys, y, Latin1ToUtf8(it.shortcut), ok ? (hi ? kWhite : kDarkGray) : fg, bg, attr);
      }
      if (it.kind == 'M') cv.Text(r - 1, y, g.sub, fg, bg, attr);
    }
  }
}

// With no menu open it takes only F10 and those Alt letters that match a shortcut or a title. With
// one open it takes every key, so none reaches the window underneath.
bool MenuKey(EVNT_Record* ev) {
  State& s = S();
  int ch = EVNT_KeyChar(ev->message);
  int scan = EVNT_KeyScan(ev->message);
  if (!s.menu.track.open) {
    if (ch == 0 && scan == SCAN_F10) {
      OpenMenuBar(0, true);
      return true;
    }
    if ((ev->modifiers & MOD_ALT) && std::isalpha(ch)) {
      MenuChoice shortcut;
      // Shortcuts are tried before titles, so an item marked "Alt-F" wins over a title whose
      // hotkey is F.
      if (FindAltShortcut(ch, &shortcut)) {
        RunMenuChoice(shortcut.menu, shortcut.item);
        return true;
      }
      auto bar = Bar();
      const int title = WithHotkey(BarTexts(bar), ch);
      if (title >= 0) {
        OpenMenuBar(title, true);
        return true;
      }
    }
    return false;
  }
  auto bar = Bar();
  // -1 when the highlighted title is a command and has no menu below it; the cases below test for
  // this before they index the stack.
  int level = static_cast<int>(s.menu.track.stack.size()) - 1;
  auto other_title = [&](int dir) {
    int n = static_cast<int>(bar.size());
    if (n == 0) return;
    // Wraps at both ends: with 3 titles, left from 0 gives 2.
    OpenMenuBar(((s.menu.track.title + dir) % n + n) % n, true);
  };
  if (ch == KEY_ESCAPE || (ch == 0 && scan == SCAN_F10)) {
    // Escape goes back one submenu at a time, while F10 leaves the menus altogether from any
    // depth.
    if (level > 0 && ch == KEY_ESCAPE) {
      s.menu.track.stack.pop_back();
      s.menu.track.hilite.pop_back();
      MarkDirty();
    } else {
      CloseMenus();
    }
    return true;
  }
  if (ch == 0) {
    switch (scan) {
      case SCAN_LEFT:
        if (level > 0) {
          s.menu.track.stack.pop_back();
          s.menu.track.hilite.pop_back();
          MarkDirty();
        } else {
          other_title(-1);
        }
        return true;
      case SCAN_RIGHT:
        if (level >= 0) {
          const MenuInfo* m = LoadMenu(s.menu.track.stack[size_t(level)]);
          int h = s.menu.track.hilite[size_t(level)];
          // The highlight can be -1 here, after the menu was opened with the mouse. Any item that
          // has no submenu lets Right go on to the next title.
          if (m && h >= 0 && h < static_cast<int>(m->items.size()) && m->items[size_t(h)].kind == 'M') {
            OpenSub(level);
            return true;
          }
        }
        other_title(1);
        return true;
      case SCAN_UP:
      case SCAN_DOWN:
        if (level >= 0) MoveHilite(level, scan == SCAN_UP ? -1 : 1);
        return true;
      case SCAN_HOME:
      case SCAN_END:
        if (level >= 0) {
          // Starts just outside the wanted end and lets MoveHilite step over separators: Home goes
          // from -1 to 0, End from 0 back to the last item.
          s.menu.track.hilite[size_t(level)] = scan == SCAN_HOME ? -1 : 0;
          MoveHilite(level, scan == SCAN_HOME ? 1 : -1);
        }
        return true;
      default: return true;
    }
  }
  if (ch == KEY_ENTER || ch == KEY_LINEFEED || ch == KEY_SPACE) {
    if (level < 0) {
      // A bar entry that is a command itself.
      if (s.menu.track.title < static_cast<int>(bar.size())) {
        // The entry is copied and the menus closed before the command runs, as in Choose.
        BarEntry e = bar[size_t(s.menu.track.title)];
        CloseMenus();
        if (e.bar_menu) RunMenuChoice(e.bar_menu, e.bar_item);
      }
      return true;
    }
    Choose(level, s.menu.track.hilite[size_t(level)]);
    return true;
  }
  if (ch > 32 && ch < 256) {
    // A hotkey: Alt and a title's opens that title; a letter chooses the
    // item that has it, else opens the title that has it.
    const int title = WithHotkey(BarTexts(bar), ch);
    // With Alt held, the items are left out, so Alt and a letter can reach a title even when an
    // item of the open menu has the same hotkey.
    const MenuInfo* m = level >= 0 ? LoadMenu(s.menu.track.stack[size_t(level)]) : nullptr;
    const int item = m && !(ev->modifiers & MOD_ALT) ? WithHotkey(ItemTexts(*m), ch) : -1;
    if (item >= 0) {
      Choose(level, item);
      return true;
    }
    if (title >= 0) {
      OpenMenuBar(title, true);
      return true;
    }
    WX_Beep();
    return true;
  }
  return true;
}

// Returns true when the event belongs to the menus and must not reach a window. On the bar's row
// only a press acts; inside an open menu a drag moves the highlight, and a press or release
// chooses.
bool MenuMouse(EVNT_Record* ev) {
  State& s = S();
  int x = ev->where.h, y = ev->where.v;
  // The wheel does nothing in the menus, but while one is open it is kept from the windows.
  if (ev->modifiers & (MOD_WHEEL_UP | MOD_WHEEL_DOWN)) return s.menu.track.open;
  if (y == 0) {
    if (ev->what != EV_MOUSE_DOWN) return s.menu.track.open;
    auto bar = Bar();
    for (size_t i = 0; i < bar.size(); ++i) {
      if (x >= bar[i].x && x < bar[i].x + bar[i].w) {
        if (bar[i].menu == 0) {
          CloseMenus();
          if (bar[i].bar_menu) RunMenuChoice(bar[i].bar_menu, bar[i].bar_item);
          return true;
        }
        // A second press on the open title closes it; a press on another title switches to that
        // one.
        if (s.menu.track.open && s.menu.track.title == static_cast<int>(i))
          CloseMenus();
        else
          OpenMenuBar(static_cast<int>(i), false);
        return true;
      }
    }
    if (!s.menu.track.open && HintShown(bar, s.canvas.width()) && x >= s.canvas.width() - kHintWidth) {
      OpenMenuBar(0, true);  // a click on the hint does what it says
      return true;
    }
    CloseMenus();
    return true;
  }
  if (!s.menu.track.open) return false;
  // Deepest level first: a submenu is drawn over its parent's edge, so it must also win the click
  // there.
  for (int l = static_cast<int>(s.menu.track.stack.size()) - 1; l >= 0; --l) {
    DropGeom d = Geometry(l);
    // The strict comparisons leave out the frame, so `idx` below starts at 0 on the row under the
    // top edge: with d.y 1, row 2 is item 0.
    if (x > d.x && x < d.x + d.w - 1 && y > d.y && y < d.y + d.h - 1) {
      int idx = y - d.y - 1;
      // Pointing into a menu closes the submenus beyond it. A release after the press that opened
      // a submenu therefore opens the same one again instead of adding a level.
      s.menu.track.stack.resize(size_t(l) + 1);
      s.menu.track.hilite.resize(size_t(l) + 1);
      s.menu.track.hilite[size_t(l)] = idx;
      MarkDirty();
      if (ev->what == EV_MOUSE_DRAG) return true;
      Choose(l, idx);
      return true;
    }
  }
  // Only a press outside closes the menus, so a drag that leaves them can come back. The press is
  // used up by the closing.
  if (ev->what == EV_MOUSE_DOWN) CloseMenus();
  return true;
}

}  // namespace wx

using namespace wx;


// A number that does not load takes the bar away and returns 0. Tracking is closed first, because
// its title index refers to the old bar.
int MENU_SetBar(int number) {
  State& s = S();
  CloseMenus();
  s.menu.bar_number = LoadMenu(number) ? number : 0;
  MarkDirty();
  return s.menu.bar_number ? 1 : 0;
}

// Nothing is painted at once; the bar appears when the screen is next drawn.
void MENU_DrawBar() { MarkDirty(); }

// Items count from 1. Clearing the mark changes only an item that is checked, so a disabled one
// stays disabled. The change is kept in the state map and so outlasts reloads of the menu.
void MENU_SetItemCheck(int menu, int item, int on) {
  State& s = S();
  const MenuInfo* m = LoadMenu(menu);
  char base = (m && item >= 1 && item <= static_cast<int>(m->items.size())) ? m->items[size_t(item) - 1].state : '+';
  char cur = StateOf(menu, item, base);
  if (on) s.menu.states[{menu, item}] = '*';
  else if (cur == '*') s.menu.states[{menu, item}] = '+';
  MarkDirty();
}

// Enabling turns '-' or '!' into '+' and leaves other states alone, so a checked item keeps its
// mark. A single character holds both mark and availability: a checked item that is disabled and
// then enabled comes back as '+'.
void MENU_SetItemEnable(int menu, int item, int on) {
  State& s = S();
  const MenuInfo* m = LoadMenu(menu);
  char base = (m && item >= 1 && item <= static_cast<int>(m->items.size())) ? m->items[size_t(item) - 1].state : '+';
  char cur = StateOf(menu, item, base);
  if (on) s.menu.states[{menu, item}] = (cur == '-' || cur == '!') ? '+' : cur;
  else s.menu.states[{menu, item}] = '-';
  MarkDirty();
}


// ---- Test access -----------------------------------------------------------------

namespace wx {

// Finds (menu, item) for a command name in the installed menus.
bool FindCommand(const std::string& command, MenuChoice* out) {
  std::vector<int> todo;
  std::set<int> seen;
  for (auto& e : Bar()) {
    if (e.menu) todo.push_back(e.menu);
    else if (e.bar_menu) {
      const MenuInfo* m = LoadMenu(e.bar_menu);
      if (m) {
        const auto& it = m->items[size_t(e.bar_item) - 1];
        // Cuts off a "/value" part; without a slash find() gives npos and substr() keeps the whole
        // argument.
        std::string ref = it.argument.substr(0, it.argument.find('/'));
        if (ref == command) {
          *out = {e.bar_menu, e.bar_item};
          return true;
        }
      }
    }
  }
  while (!todo.empty()) {
    int n = todo.back();
    todo.pop_back();
    if (!seen.insert(n).second) continue;
    const MenuInfo* mp = LoadMenu(n);
    if (!mp) continue;
    MenuInfo m = *mp;
    for (size_t i = 0; i < m.items.size(); ++i) {
      const auto& it = m.items[i];
      if (it.kind == 'M') {
        todo.push_back(MenuNumberFrom(it.argument));
        continue;
      }
      // A "W" item can also be found by its argument, the dialog it opens, as it calls no bound
      // procedure.
      if (BoundName(m, it, nullptr) == command || (it.kind == 'W' && it.argument == command)) {
        *out = {n, static_cast<int>(i) + 1};
        return true;
      }
    }
  }
  return false;
}

// `title` may be a path through submenus: "File/Recent" looks for the title "File", then for its
// submenu item "Recent", and `item` is sought in the menu reached. With an empty `item`, a title
// that is itself a command is the answer.
bool FindByTitle(const std::string& title, const std::string& item, MenuChoice* out) {
  std::vector<std::string> path;
  size_t start = 0;
  std::string t = title;
  while (true) {
    size_t sl = t.find('/', start);
    // Runs at least once, even for an empty title, so path[0] exists below.
    path.push_back(Trimmed(t.substr(start, sl == std::string::npos ? std::string::npos : sl - start)));
    if (sl == std::string::npos) break;
    start = sl + 1;
  }
  int menu = 0;
  for (auto& e : Bar())
    if (e.text == path[0]) {
      menu = e.menu;
      if (!menu && item.empty() && e.bar_menu) {
        *out = {e.bar_menu, e.bar_item};
        return true;
      }
      break;
    }
  for (size_t p = 1; p < path.size() && menu; ++p) {
    const MenuInfo* m = LoadMenu(menu);
    int next = 0;
    if (m)
      for (auto& it : m->items)
        if (it.kind == 'M' && Trimmed(it.text) == path[p]) next = MenuNumberFrom(it.argument);
    // A step that is not found leaves 0, which ends the descent and makes the LoadMenu below
    // return null, so the search fails.
    menu = next;
  }
  const MenuInfo* m = LoadMenu(menu);
  if (!m) return false;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (Trimmed(m->items[i].text) == Trimmed(item)) {
      *out = {menu, static_cast<int>(i) + 1};
      return true;
    }
  return false;
}

}  // namespace wx
