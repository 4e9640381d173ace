// Dialog 5000: home and target state, the list of all 58, the time there.
#include "timezone/timezone.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/dialog_procs.h"
#include "toolkit/clock.h"
#include "toolkit/toolkit.h"

namespace {

void SetText(WindowPtr dp, int item, const char* text) {
  DLG_SetItem(dp, item, IA_TEXT, static_cast<int>(std::strlen(text)), text);
}

// Escape closes the dialog; everything else as in every record window
// (Enter moves to the next field).
int TimeZoneFilter(WindowPtr window, EVNT_Record* event, int* item) {
  if ((event->what == EV_KEY_DOWN || event->what == EV_AUTO_KEY) &&
      EVNT_KeyChar(event->message) == KEY_ESCAPE) {
    *item = TZ_CLOSE;
    return 1;
  }
  return HelpFilter(window, event, item);
}

// Both fields are read afresh: what the user typed last counts.
void ShowTime(WindowPtr dp) {
  int home = TZ_Find(FLD_Text(dp, TZ_HOME));
  int target = TZ_Find(FLD_Text(dp, TZ_TARGET));
  if (home < 0 || target < 0) {
    SetText(dp, TZ_LINE1, TZ_UNKNOWN);
    SetText(dp, TZ_LINE2, "");  // an old answer must not stand beside it
    return;
  }
  TZ_Clock t = TZ_TimeThere(home, target, WX_Time());
  char line[64];
  std::snprintf(line, sizeof line, "The time in %s", usa[target].state);
  SetText(dp, TZ_LINE1, line);
  std::snprintf(line, sizeof line, "is %02d:%02d:%02d", t.hour, t.minute, t.second);
  SetText(dp, TZ_LINE2, line);
}

}  // namespace

void TimeZoneOn() { MENU_BindItemProc(TimeZone, "TimeZoneOn", 0); }

void TimeZone() {
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr dp = DLOG_New(5000);
  if (dp == nullptr) {
    WX_SetCursor(CURSOR_NORMAL);
    return;
  }
  for (int item : {TZ_HOME, TZ_TARGET}) {
    DLG_SetIItem(dp, item, IA_SINGLE_LINE, 1);
    DLG_SetIItem(dp, item, IA_FOLLOW_CARET_H, 1);
    FLD_Limit(dp, item, TZ_NAME_MAX);
  }
  SetText(dp, TZ_HOME, TZ_StartHome());
  SetText(dp, TZ_TARGET, TZ_START);
  EventProc event_proc = MyEventAdd;
  FilterProc filter = TimeZoneFilter;
  WND_Set(dp, WA_EVENT_PROC, 4, &event_proc);
  WND_Set(dp, WA_FILTER_PROC, 4, &filter);

  SLCT_Update(dp, TZ_LIST, 0);
  for (const map& m : usa) SLCT_Add(dp, TZ_LIST, m.state);
  SLCT_SetSelected(dp, TZ_LIST, 1);
  SLCT_Update(dp, TZ_LIST, 1);
  WX_SetCursor(CURSOR_NORMAL);

  for (;;) {
    int item = DLG_SimpleModal(dp);
    if (item == TZ_CLOSE || item == 0) break;  // 0: closed through its frame
    if (item == TZ_LIST) {
      // Every activation takes its row, the first and the last taken too.
      if (SLCT_SelectedIdx(dp, TZ_LIST) != SLCT_NONE) {
        std::string name = SLCT_GetSelected(dp, TZ_LIST);
        SetText(dp, TZ_TARGET, name.substr(0, TZ_NAME_MAX).c_str());
      }
    } else if (item == TZ_COMPUTE) {
      ShowTime(dp);
      FLD_ResetValue(dp, TZ_COMPUTE);
    }
  }
  DLG_Dispose(dp);
}
