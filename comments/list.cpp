// The comments list, dialog 2310 (modal).
//
// Lists, unpaged, the comments whose name begins with the first character of
// the typed name; when there are none, the comments of the typed date; when
// there are none either and the user agrees, every comment. Each line is the
// comment's date, am/pm, time and name (49 characters), the lines in the
// select box's case-insensitive order. A line is picked by a double-click or
// by OK; the picked line is handed back as a copy in `target2`.
#include <cstdio>

#include "addressbook/dialog_procs.h"
#include "addressbook/record_helpers.h"
#include "comments/comments.h"
#include "comments/pending_kit.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_LINES = 2,
  ITEM_OK = 3,
  ITEM_CANCEL = 4,
  ITEM_COUNT = 7,
};

int add_line(WindowPtr w) {
  COMM_Line(bufbuf3);
  SLCT_Add(w, ITEM_LINES, bufbuf3);
  return 1;
}

// The set found, from the comment the set search read: only one set is
// current, so the step on the other key fails at once.
int fill_set(WindowPtr w) {
  int count = 0;
  do {
    count += add_line(w);
  } while (DT_NXSET(DB_COMNAME_IDX) == 0 || DT_NXSET(DB_COMDATE_IDX) == 0);
  return count;
}

int fill_all(WindowPtr w) {
  int count = 0;
  for (int rc = DT_FSREC(DB_COMNAME_IDX); rc == 0; rc = DT_NXREC(DB_COMNAME_IDX))
    count += add_line(w);
  return count;
}

// Refuses a close through the frame: the list ends only through its buttons
// or a pick, so the dialog is always there to be destroyed.
int refuse_close(WindowPtr) { return 0; }

}  // namespace

void CommList() {
  REC_SetTarget2(nullptr);
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr w = DLOG_New(2310);
  if (w == nullptr) {
    WX_SetCursor(CURSOR_NORMAL);
    ALRT_Alert("Error 2310 ... Cannot find addrlist.rsc file or file is corrupted");
    return;
  }
  WND_SetI(w, WA_SAVE_UNDER, 1);
  FilterProc filter = HelpFilterList;
  WND_Set(w, WA_FILTER_PROC, 4, &filter);
  CloseProc close_proc = refuse_close;
  WND_Set(w, WA_CLOSE_PROC, 4, &close_proc);
  SLCT_Update(w, ITEM_LINES, 0);

  int count = 0;
  if (DT_FSSET(DB_COMNAME_IDX, bufbuf3, 1) == 0 || DT_FSSET(DB_COMDATE_IDX, namesearch, 8) == 0) {
    count = fill_set(w);
  } else {
    WX_SetCursor(CURSOR_NORMAL);
    if (!UT_OKBox(" ERROR ", " Data not found ... List Comments ? ", 2)) {
      DLG_Dispose(w);
      return;
    }
    WX_SetCursor(CURSOR_BUSY);
    count = fill_all(w);
  }
  SLCT_SetSelected(w, ITEM_LINES, 1);
  SLCT_Update(w, ITEM_LINES, 1);
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  FLD_Set(w, ITEM_COUNT, text);
  WX_SetCursor(CURSOR_NORMAL);

  for (;;) {
    const int item = DLG_SimpleModal(w);
    if (item == ITEM_LINES && DLG_GetIItem(w, ITEM_LINES, IA_DOUBLE_CLICKED) == 0) continue;
    if (item == ITEM_LINES || item == ITEM_OK) {
      const char* line = SLCT_GetSelected(w, ITEM_LINES);
      REC_SetTarget2(line != nullptr && line[0] != '\0' ? line : nullptr);
      break;
    }
    if (item == ITEM_CANCEL || item <= 0) break;  // <= 0: the modal run ended without an item
  }
  DLG_Dispose(w);
}
