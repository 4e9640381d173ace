// Windows: the window list and z-order, attributes, select, detach, close.
#include <algorithm>
#include <cstring>

#include "toolkit/frame.h"
#include "toolkit/internal.h"
#include "toolkit/units.h"
#include "toolkit/window.h"
#include "toolkit/wm.h"

namespace wx {

bool HasIconControl(const WX_Window* w) { return FrameOf(w).icon; }

// The window is owned by windows.all and known as live, but it is not yet in the z-order;
// BringToFront or SendToBack puts it there. The raw pointer is taken before the move, which
// empties w.
WX_Window* NewWindow() {
  State& s = S();
  auto w = std::make_unique<WX_Window>();
  w->serial = s.windows.next_serial++;
  WX_Window* p = w.get();
  s.windows.all.push_back(std::move(w));
  s.windows.live.insert(p);
  return p;
}

// Takes the window out of the z-order without destroying it. A window that is not in the list is
// no error.
void Unlist(WX_Window* w) {
  State& s = S();
  auto it = std::find(s.windows.zorder.begin(), s.windows.zorder.end(), w);
  if (it != s.windows.zorder.end()) s.windows.zorder.erase(it);
  w->listed = false;
  MarkDirty();
}

// The object itself stays in windows.all, so pointers the program still holds do not dangle; only
// its contents are released. A second call finds the window no longer live and does nothing.
void DestroyWindow(WX_Window* w) {
  State& s = S();
  if (!Live(w)) return;
  Unlist(w);
  s.windows.live.erase(w);
  w->dead = true;
  for (auto& c : w->items) {
    s.windows.live_controls.erase(c.get());
    c->dead = true;
    // Only the husk stays (a stale handle is recognised, never reused).
    c->rows.clear();
    // Swapping with an empty string gives the memory back, where clear() may keep the buffer for
    // as long as the husk exists.
    std::string().swap(c->text);
    std::string().swap(c->caption);
    std::string().swap(c->text2);
    std::string().swap(c->scratch);
    c->ints.clear();
    c->blobs.clear();
  }
  w->ints.clear();
  w->blobs.clear();
  w->texts.clear();
  w->procs.clear();
  WM_Release(w);
  ForgetMenuDialog(w);
  MarkDirty();
}

// The z-order runs from back to front, so the search starts at its end. Hidden and iconized
// windows are passed over; null means no window is left.
WX_Window* FrontWindow() {
  State& s = S();
  for (auto it = s.windows.zorder.rbegin(); it != s.windows.zorder.rend(); ++it)
    if ((*it)->visible && !(*it)->iconized) return *it;
  return nullptr;
}

// Goes from front to back, so where windows overlap the upper one gets the point.
WX_Window* WindowAt(int x, int y) {
  State& s = S();
  for (auto it = s.windows.zorder.rbegin(); it != s.windows.zorder.rend(); ++it) {
    WX_Window* w = *it;
    if (w->visible && FrameHit(w, x, y) != FramePart::kOutside) return w;
  }
  return nullptr;
}

// Removing the window before adding it keeps it in the list only once. A detached window is listed
// again by this, but its visible flag does not change.
void BringToFront(WX_Window* w) {
  State& s = S();
  auto it = std::find(s.windows.zorder.begin(), s.windows.zorder.end(), w);
  if (it != s.windows.zorder.end()) s.windows.zorder.erase(it);
  s.windows.zorder.push_back(w);
  w->listed = true;
  MarkDirty();
}

// The same steps as BringToFront, with the window going to the beginning of the list, which is the
// back.
void SendToBack(WX_Window* w) {
  State& s = S();
  auto it = std::find(s.windows.zorder.begin(), s.windows.zorder.end(), w);
  if (it != s.windows.zorder.end()) s.windows.zorder.erase(it);
  s.windows.zorder.insert(s.windows.zorder.begin(), w);
  w->listed = true;
  MarkDirty();
}

void AddLiveControl(const WX_Control* c) { S().windows.live_controls.insert(c); }

// Keeps the title bar reachable: at least a part of it on the screen,
// below the menu bar.
void ClampToScreen(WX_Window* w) {
  State& s = S();
  // Without a display, sizes are reckoned for a screen of 80 by 25.
  int sw = s.display ? s.display->Width() : 80;
  int sh = s.display ? s.display->Height() : 25;
  // The size is limited first because the position limits below are worked out from it.
  w->cw = Clamp(w->cw, 1, 1000);
  w->ch = Clamp(w->ch, 1, 1000);
  // Title bar row (w->y - 1) between row 1 and the last row.
  w->y = Clamp(w->y, 2, std::max(2, sh - 1));
  // At least four columns of the frame stay visible.
  w->x = Clamp(w->x, -(w->cw - 3), std::max(1, sw - 4));
  // A window whose frame fits the screen is pushed back from the right edge: on 80 columns, cw 30
  // at x 60 moves to 49, which puts the right border in the last column, 79. One that hangs off
  // the left side is left there.
  if (w->cw + 2 <= sw && w->x + w->cw + 1 > sw && w->x > 1) w->x = std::max(1, sw - w->cw - 1);
  // The same for the bottom, with a row less for the menu bar: on 25 rows, ch 10 at y 20 moves to
  // 14 and the lower border is on row 24.
  if (w->ch + 2 <= sh - 1 && w->y + w->ch + 1 > sh) w->y = std::max(2, sh - w->ch - 1);
  MarkDirty();
}

// Keeps the place a window was given apart from the place it is shown at, so that a small screen
// moves it only for a time. With cw 30 and home x 49, a screen of 60 columns shows it at 29, and
// back at 80 columns it returns to 49.
void FitToScreen(WX_Window* w) {
  // Moved since the last resize (or never through one): where it is now is
  // the place it was given.
  if (!w->homed || w->x != w->shown_x || w->y != w->shown_y) {
    w->home_x = w->x;
    w->home_y = w->y;
    w->homed = true;
  }
  w->x = w->home_x;
  w->y = w->home_y;
  ClampToScreen(w);
  // Recorded after the clamping, so the next call can tell a window moved since then from one that
  // this function shifted.
  w->shown_x = w->x;
  w->shown_y = w->y;
}

// With no display there is nothing to measure, and the answer is false.
bool ScreenTooSmall() {
  State& s = S();
  return s.display && (s.display->Width() < kMinCols || s.display->Height() < kMinRows);
}

void CenterWindow(WX_Window* w) {
  State& s = S();
  int sw = s.display ? s.display->Width() : 80;
  int sh = s.display ? s.display->Height() : 25;
  w->x = std::max(1, (sw - w->cw) / 2);
  // Centred in the rows below the menu bar: 25 rows and ch 9 give 1 + 15 / 2 = 8. The minimum of 2
  // leaves a row for the title bar.
  w->y = std::max(2, 1 + (sh - 1 - w->ch) / 2);
  ClampToScreen(w);
}

// Sets only the size, with one spare cell to the right of and below the items. Items reaching
// column 30 under a title of 5 letters give max(31, 13, 10) = 31. A window without items still
// gets 10 columns and one row.
void FitToItems(WX_Window* w) {
  int r = 0, b = 0;
  for (auto& c : w->items) {
    r = std::max(r, c->x + c->w);
    b = std::max(b, c->y + c->h);
  }
  int title = static_cast<int>(w->title.size()) + 8;
  w->cw = std::max({r + 1, title, 10});
  w->ch = std::max(b + 1, 1);
}

// A window's own event procedure takes the place of the standard handling by DLG_Button, so it
// must call that itself if it wants it. Either call may destroy the window, so w is not touched
// afterwards.
void Deliver(WX_Window* w, EVNT_Record* ev) {
  if (!Live(w)) return;
  if (w->event)
    w->event(w, ev);
  else
    DLG_Button(w, ev);
  MarkDirty();
}

// Returns true when the window is gone, whether destroyed here or by its own close procedure.
// False means that it was not live to begin with or that the procedure refused with 0.
bool TryClose(WX_Window* w) {
  if (!Live(w)) return false;
  if (w->close && w->close(w) == 0) return false;
  if (!Live(w)) return true;  // the close procedure destroyed it
  DestroyWindow(w);
  return true;
}

}  // namespace wx

using namespace wx;

namespace {

// A size of 0 or less means that the text ends with a NUL. A positive size is an upper limit, and
// the text may then lack a NUL; one found earlier still ends it.
std::string TextFrom(int size, const void* data) {
  if (!data) return std::string();
  const char* p = static_cast<const char*>(data);
  if (size <= 0) return std::string(p);
  return std::string(p, strnlen(p, static_cast<size_t>(size)));
}

// data points to a variable holding the pointer, not to the procedure itself. The whole pointer is
// read whatever positive size is given, so the variable must have its full width. Null data or
// size 0 removes the procedure.
template <typename T>
T ProcFrom(int size, const void* data) {
  if (!data || size < 1) return nullptr;
  T proc;
  std::memcpy(&proc, data, sizeof proc);
  return proc;
}

// Copies as much as fits and returns the number of bytes written, so a short buffer gets the first
// part of the value.
int CopyOut(void* data, int size, const void* src, int n) {
  if (!data || size <= 0) return 0;
  n = std::min(n, size);
  std::memcpy(data, src, static_cast<size_t>(n));
  return n;
}

// Procedures and pointers: the program passes the size 4 of its 32-bit
// days; the destination is a pointer variable, so the whole pointer goes.
int CopyPointer(void* data, int size, const void* src) {
  if (!data || size <= 0) return 0;
  // With 8-byte pointers a size of 4 therefore writes 8 bytes, and the destination must have room
  // for them.
  int n = size >= 4 ? static_cast<int>(sizeof(void*)) : size;
  std::memcpy(data, src, static_cast<size_t>(n));
  return n;
}

}  // namespace

// Attributes the toolkit acts on go to fields of their own; other numbers are simply kept in
// w->ints for WND_GetI to return.
int WND_SetI(WindowPtr w, int attribute, int value) {
  if (!Live(w)) return 0;
  switch (attribute) {
    case WA_SAVE_UNDER: w->save_under = value != 0; break;
    case WA_FRAME_DEF: w->frame_def = value; break;
    case WA_RESIZABLE: w->resizable = value != 0; break;
    case WA_VISIBLE: w->visible = value != 0; break;
    case WA_ICON: w->icon = value; break;
    case WA_ICONIZABLE:
      w->iconizable = value != 0;
      // A window that may no longer be iconized would otherwise remain an icon.
      if (!w->iconizable) w->iconized = false;
      break;
    case WA_BACKGROUND_EVENTS: w->background = value != 0; break;
    case WA_CURRENT_ITEM: SetFocus(w, value); break;
    case WA_DEFAULT_ITEM: w->default_item = value; break;
    // Setting this is ignored, though the call still returns 1: the value comes from the modal
    // counter.
    case WA_MODAL: break;
    default: w->ints[attribute] = value; break;
  }
  MarkDirty();
  return 1;
}

int WND_GetI(WindowPtr w, int attribute) {
  if (!Live(w)) return 0;
  switch (attribute) {
    case WA_SAVE_UNDER: return w->save_under;
    case WA_FRAME_DEF: return w->frame_def;
    case WA_RESIZABLE: return w->resizable;
    // A detached window reads as not visible even though its flag is still set.
    case WA_VISIBLE: return w->visible && w->listed;
    case WA_ICON: return w->icon;
    case WA_ICONIZABLE: return w->iconizable;
    case WA_BACKGROUND_EVENTS: return w->background;
    case WA_CURRENT_ITEM: return w->current;
    case WA_DEFAULT_ITEM: return w->default_item;
    case WA_MODAL: return w->modal > 0;
    case WA_DLOG_NUMBER: return w->dialog_number;
    default: {
      auto it = w->ints.find(attribute);
      // An attribute never set reads as 0, the same as for a window that is not live.
      return it == w->ints.end() ? 0 : it->second;
    }
  }
}

// Values come in as raw bytes and are copied out with memcpy, so data need not be aligned.
// Rectangles, sizes and regions that are null or too short return 0 and change nothing.
int WND_Set(WindowPtr w, int attribute, int size, const void* data) {
  if (!Live(w)) return 0;
  switch (attribute) {
    case WA_TITLE: w->title = TextFrom(size, data); break;
    case WA_MENU_NAME: w->menu_name = TextFrom(size, data); break;
    case WA_TEXT_27:
    case WA_TEXT_106: w->texts[attribute] = TextFrom(size, data); break;
    case WA_CLOSE_PROC: w->close = ProcFrom<CloseProc>(size, data); break;
    case WA_EVENT_PROC: w->event = ProcFrom<EventProc>(size, data); break;
    case WA_ITEM_PROC: w->item_proc = ProcFrom<ItemProc>(size, data); break;
    case WA_FILTER_PROC: w->filter = ProcFrom<FilterProc>(size, data); break;
    case WA_PROC_9:
    case WA_PROC_10:
    case WA_PROC_12: w->procs[attribute] = ProcFrom<void*>(size, data); break;
    case WA_USER_DATA: w->user_data = ProcFrom<void*>(size, data); break;
    case WA_RECT_CELLS:
    case WA_RECT_PIXELS:
    case WA_CONTENT_RECT: {
      if (!data || size < static_cast<int>(sizeof(WX_Rect))) return 0;
      WX_Rect r;
      std::memcpy(&r, data, sizeof r);
      if (attribute == WA_RECT_CELLS) {
        w->x = r.left;
        w->y = r.top;
        w->cw = std::max(1, r.right - r.left);
        w->ch = std::max(1, r.bottom - r.top);
      } else {
        const int px[4] = {r.left, r.top, r.right, r.bottom};
        int x = 0, y = 0;
        // The size goes straight into the window, but the position goes into locals because
        // WA_CONTENT_RECT must not move it. Pixels {80, 32, 400, 192} give column 10, row 2 and 40
        // by 10 cells.
        RectToCells(Unit::kPixels, px, &x, &y, &w->cw, &w->ch);
        if (attribute == WA_RECT_PIXELS) {  // the content rectangle keeps its place
          w->x = x;
          w->y = y;
        }
      }
      w->sized = true;
      ClampToScreen(w);
      break;
    }
    case WA_SIZE_CELLS: {
      if (!data || size < 4) return 0;
      // Two 16-bit numbers, the width and then the height, each raised to at least one cell.
      int16_t v[2];
      std::memcpy(v, data, 4);
      w->cw = std::max<int>(1, v[0]);
      w->ch = std::max<int>(1, v[1]);
      w->sized = true;
      ClampToScreen(w);
      break;
    }
    case WA_CONTENT_REGION: {
      if (!data || size < static_cast<int>(sizeof(WX_Region))) return 0;
      std::memcpy(&w->region, data, sizeof(WX_Region));
      w->has_region = true;
      break;
    }
    default: {
      if (!data || size <= 0) {
        w->blobs.erase(attribute);
        break;
      }
      const uint8_t* p = static_cast<const uint8_t*>(data);
      w->blobs[attribute].assign(p, p + size);
      // A value of 2 or 4 bytes is also set as an integer, so attributes with their own field,
      // such as WA_RESIZABLE, take effect through this call too. Two bytes are sign-extended: -1
      // stays -1.
      if (size == 2 || size == 4) {
        int32_t v = 0;
        if (size == 2) {
          int16_t h;
          std::memcpy(&h, data, 2);
          v = h;
        } else {
          std::memcpy(&v, data, 4);
        }
        WND_SetI(w, attribute, v);
      }
      break;
    }
  }
  MarkDirty();
  return 1;
}

int WND_GetCopy(WindowPtr w, int attribute, int size, void* data) {
  if (!Live(w) || !data || size <= 0) return 0;
  switch (attribute) {
    case WA_TITLE:
    case WA_MENU_NAME: {
      const std::string& t = attribute == WA_TITLE ? w->title : w->menu_name;
      // One byte is held back for the NUL, which the returned count includes: "Windows" into 5
      // bytes gives "Wind" and returns 5.
      int n = std::min<int>(static_cast<int>(t.size()), size - 1);
      std::memcpy(data, t.data(), static_cast<size_t>(n));
      static_cast<char*>(data)[n] = 0;
      return n + 1;
    }
    case WA_CLOSE_PROC: return CopyPointer(data, size, &w->close);
    case WA_EVENT_PROC: return CopyPointer(data, size, &w->event);
    case WA_ITEM_PROC: return CopyPointer(data, size, &w->item_proc);
    case WA_FILTER_PROC: return CopyPointer(data, size, &w->filter);
    case WA_USER_DATA: return CopyPointer(data, size, &w->user_data);
    case WA_CONTENT_RECT: {
      // The content rectangle starts at 0, 0 and carries only the size in pixels, so 40 by 10
      // cells read as 320 by 160.
      WX_Rect r{0, 0, static_cast<int16_t>(ColToPx(w->cw)), static_cast<int16_t>(RowToPx(w->ch))};
      return CopyOut(data, size, &r, sizeof r);
    }
    case WA_RECT_CELLS: {
      WX_Rect r{static_cast<int16_t>(w->x), static_cast<int16_t>(w->y),
                static_cast<int16_t>(w->x + w->cw), static_cast<int16_t>(w->y + w->ch)};
      return CopyOut(data, size, &r, sizeof r);
    }
    case WA_RECT_PIXELS: {
      WX_Rect r{static_cast<int16_t>(ColToPx(w->x)), static_cast<int16_t>(RowToPx(w->y)),
                static_cast<int16_t>(ColToPx(w->x + w->cw)), static_cast<int16_t>(RowToPx(w->y + w->ch))};
      return CopyOut(data, size, &r, sizeof r);
    }
    case WA_SIZE_CELLS: {
      int16_t v[2] = {static_cast<int16_t>(w->cw), static_cast<int16_t>(w->ch)};
      return CopyOut(data, size, v, sizeof v);
    }
    case WA_CONTENT_REGION: return CopyOut(data, size, &w->region, sizeof w->region);
    default: {
      // Stored bytes come first; without them the integer value is given, narrowed to 16 bits when
      // the caller asks for 2 bytes.
      auto it = w->blobs.find(attribute);
      if (it != w->blobs.end())
        return CopyOut(data, size, it->second.data(), static_cast<int>(it->second.size()));
      int32_t v = WND_GetI(w, attribute);
      if (size == 2) {
        int16_t h = static_cast<int16_t>(v);
        return CopyOut(data, size, &h, 2);
      }
      return CopyOut(data, size, &v, 4);
    }
  }
}

int WND_Select(WindowPtr w) {
  if (!Live(w)) return 0;
  w->visible = true;
  w->iconized = false;
  BringToFront(w);
  // Only a window with no current item gets its focus moved, so one that is selected again keeps
  // the item it had.
  if (!w->current) MoveFocus(w, 1);
  return 1;
}

// The window stays live and keeps its contents; WND_Select lists it again.
int WND_Detach(WindowPtr w) {
  if (!Live(w)) return 0;
  Unlist(w);
  return 1;
}

// Walks from front to back, beginning with null: for the z-order A, B, C it gives C, B, A and then
// null. Hidden and iconized windows are included, unlike in WND_Front. A detached window has no
// place in the order and gives null.
WindowPtr WND_Next(WindowPtr w) {
  State& s = S();
  if (!w) return s.windows.zorder.empty() ? nullptr : s.windows.zorder.back();
  if (!Live(w) || !w->listed) return nullptr;
  auto it = std::find(s.windows.zorder.begin(), s.windows.zorder.end(), w);
  if (it == s.windows.zorder.end() || it == s.windows.zorder.begin()) return nullptr;
  return *(it - 1);
}

WindowPtr WND_Front() { return FrontWindow(); }

// Asks the close procedure first, so 0 can mean that the window is still open.
int WND_Dispose(WindowPtr w) { return TryClose(w) ? 1 : 0; }

int WND_Exists(WindowPtr w) { return Live(w) ? 1 : 0; }
