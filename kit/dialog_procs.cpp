// The shared dialog procedures and window steps of the record windows.
#include "kit/dialog_procs.h"

#include <cstring>

#include "toolkit/toolkit.h"

namespace {
// The standard filter, after Enter has been turned into `replacement`.
int filter_enter_as(WindowPtr window, EVNT_Record* event, int* item, int replacement) {
  // Only the character part is compared, so the scan code that came with Enter does not matter.
  // The event itself is rewritten, so whatever handles it later sees the replacement too.
  if (event->what == EV_KEY_DOWN && EVNT_KeyChar(event->message) == KEY_ENTER)
    event->message = replacement;  // scan code 0
  return DLG_StdFilter(window, event, item);
}
}  // namespace

// The length check runs after DLG_Button, so it sees the text as this event left it. DLG_Button's
// result is returned unchanged on every path.
int MyEventAdd(WindowPtr window, EVNT_Record* event) {
  int result = DLG_Button(window, event);

  int item = WND_GetI(window, WA_CURRENT_ITEM);
  // A zero user item number means FLD_Limit never marked the item, so its length is left alone.
  if (item <= 0 || DLG_GetIItem(window, item, IA_USER_ITEM_NUMBER) == 0) return result;

  unsigned max_length = static_cast<unsigned>(DLG_GetIItem(window, item, IA_USER_MAX_LENGTH));
  unsigned length = static_cast<unsigned>(std::strlen(FLD_Text(window, item)));
  if (length <= max_length) return result;

  // Too long, whatever put the text there: cut it back to the maximum and
  // put the selection back where it was (within the shortened text).
  WX_Beep();
  // Read before the cut, which moves the selection itself.
  int start = DLG_GetIItem(window, item, IA_SEL_START);
  int end = DLG_GetIItem(window, item, IA_SEL_END);
  // Selects the tail and replaces it with nothing: with a maximum of 8 and 11 characters typed,
  // positions 8 to 10 go.
  DLG_SetIItem(window, item, IA_SEL_START, static_cast<int>(max_length));
  DLG_SetIItem(window, item, IA_SEL_END, 32000);
  DLG_SetItem(window, item, IA_SELECTED_TEXT, 0, "");
  const int limit = static_cast<int>(max_length);
  // With a maximum of 8, a caret at 9 comes back at 8, while one at 3 stays at 3.
  DLG_SetIItem(window, item, IA_SEL_START, start < limit ? start : limit);
  DLG_SetIItem(window, item, IA_SEL_END, end < limit ? end : limit);
  return result;
}

int HelpFilter(WindowPtr window, EVNT_Record* event, int* item) {
  return filter_enter_as(window, event, item, KEY_TAB);
}

int HelpFilterList(WindowPtr window, EVNT_Record* event, int* item) {
  return filter_enter_as(window, event, item, KEY_SPACE);
}

void FLD_Limit(WindowPtr window, int item, int max_length) {
  // The number doubles as the mark MyEventAdd tests for, so it must not be 0.
  DLG_SetIItem(window, item, IA_USER_ITEM_NUMBER, item);
  DLG_SetIItem(window, item, IA_USER_MAX_LENGTH, max_length);
}

void WIN_InstallRecordProcs(WindowPtr window, ItemProc item_proc, CloseProc close_proc) {
  EventProc event_proc = MyEventAdd;
  FilterProc filter = HelpFilter;
  WND_Set(window, WA_EVENT_PROC, 4, &event_proc);
  WND_Set(window, WA_ITEM_PROC, 4, &item_proc);
  WND_Set(window, WA_FILTER_PROC, 4, &filter);
  WND_Set(window, WA_CLOSE_PROC, 4, &close_proc);
}

const char* FLD_Text(WindowPtr window, int item) {
  int length = 0;
  char* text = nullptr;
  // `text` starts null, so an item that yields no text reads as "".
  DLG_GetItem(window, item, IA_TEXT, &length, &text);
  return text != nullptr ? text : "";
}

void FLD_Set(WindowPtr window, int item, const char* text) {
  if (text == nullptr) text = "";
  DLG_SetItem(window, item, IA_TEXT, static_cast<int>(std::strlen(text)), text);
}

void FLD_ResetValue(WindowPtr window, int item) { DLG_SetIItem(window, item, IA_VALUE, 0); }

void WIN_Hide(WindowPtr window, WindowPtr then_select) {
  WND_SetI(window, WA_VISIBLE, 0);
  WND_Detach(window);
  if (then_select != nullptr) WND_Select(then_select);
}

void WIN_ShowAgain(WindowPtr window) {
  // Made visible first, so that the window selected is one already shown.
  WND_SetI(window, WA_VISIBLE, 1);
  WND_Select(window);
}
