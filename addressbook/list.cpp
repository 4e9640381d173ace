// The address-book list window, dialog 2110 (modal).
//
// Lists the entries whose last name begins with the first character of the
// typed last name, 20 lines a page, each line "last,first"; "more" fetches
// the next page, which goes on in key order beyond that set. When no entry
// begins with that character the user may list the whole book instead. A
// line is picked by a double-click, by OK, or from the keyboard; the picked
// line is handed back as a copy in `target2`.
#include <cstdio>
#include <cstring>

#include "addressbook/addressbook.h"
#include "addressbook/dialog_procs.h"
#include "addressbook/record_helpers.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_LINES = 2,
  ITEM_OK = 3,
  ITEM_CANCEL = 4,
  ITEM_MORE = 5,
  ITEM_COUNT = 6,
};

constexpr int PAGE_LINES = 20;

void no_pick() {
  REC_SetTarget2(nullptr);
  ok = 1;
}

// bufbuf <- the line of the entry in uc0[0]: the last name, a comma right
// after its last non-blank character, the first name, blanks up to 69.
void build_line() {
  const UC0& r = uc0[0];
  REC_KeyBlank(bufbuf, NAME_KEY_LEN);
  REC_KeyPut(bufbuf, 0, r.last, 35);
  int comma = 0;
  for (int i = 35; i >= 0; --i)
    if (bufbuf[i] != ' ') {
      comma = i;
      break;
    }
  comma += 1;
  bufbuf[comma] = ',';
  const int first_length = static_cast<int>(strnlen(r.first, 35));
  REC_KeyPut(bufbuf, comma + 1, r.first, 35);
  const int end = comma + 1 + first_length;
  bufbuf[end > NAME_KEY_LEN ? end : NAME_KEY_LEN] = '\0';
}

// Fills one page from the current entry on; a 21st entry read stays the
// current one and enables "more". Returns the number of lines.
int fill_page(WindowPtr w, bool in_set) {
  int count = 0;
  for (;;) {
    build_line();
    if (++count == PAGE_LINES + 1) {
      count = PAGE_LINES;
      DLG_SetIItem(w, ITEM_MORE, IA_ENABLED, 1);
      break;
    }
    SLCT_Add(w, ITEM_LINES, bufbuf);
    if ((in_set ? DT_NXSET(DB_LAST_IDX) : DT_NXREC(DB_LAST_IDX)) != 0) break;
  }
  return count;
}

void show_page(WindowPtr w, bool in_set) {
  int count = fill_page(w, in_set);
  SLCT_SetSelected(w, ITEM_LINES, 1);
  SLCT_Update(w, ITEM_LINES, 1);
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  FLD_Set(w, ITEM_COUNT, text);
}

// Refuses a close through the frame: the list ends only through its buttons
// or a pick, so the dialog is always there to be destroyed.
int refuse_close(WindowPtr) { return 0; }

}  // namespace

void AddrList() {
  bool whole_book = false;
  if (DT_FSSET(DB_LAST_IDX, bufbuf, 1) != 0) {
    if (DATENT(DB_ADDRESS) <= 0) {
      ALRT_Alert("No Data Yet");
      no_pick();
      return;
    }
    if (!UT_OKBox(" Not Found ", " Data not found ... List AddressBook ? ", 2)) {
      no_pick();
      return;
    }
    whole_book = true;
  }

  WX_SetCursor(CURSOR_BUSY);
  WindowPtr w = DLOG_New(2110);
  if (w == nullptr) {
    WX_SetCursor(CURSOR_NORMAL);
    ALRT_Alert("Error 2110 ... Cannot find addrlist.rsc file or file is corrupted");
    no_pick();
    return;
  }
  DLG_SetIItem(w, ITEM_MORE, IA_ENABLED, 0);
  FilterProc filter = HelpFilterList;
  WND_Set(w, WA_FILTER_PROC, 4, &filter);
  CloseProc close_proc = refuse_close;
  WND_Set(w, WA_CLOSE_PROC, 4, &close_proc);
  SLCT_Update(w, ITEM_LINES, 0);
  if (!whole_book || DT_FSREC(DB_LAST_IDX) == 0) show_page(w, !whole_book);
  WX_SetCursor(CURSOR_NORMAL);

  for (bool done = false; !done;) {
    int item = DLG_SimpleModal(w);
    switch (item) {
      case ITEM_LINES:
        if (DLG_GetIItem(w, ITEM_LINES, IA_DOUBLE_CLICKED) != 0) {
          REC_SetTarget2(FLD_Text(w, ITEM_LINES));
          done = true;
        }
        break;
      case ITEM_OK:
        if (FLD_Text(w, ITEM_LINES)[0] != '\0') {
          REC_SetTarget2(FLD_Text(w, ITEM_LINES));
          done = true;
        } else {
          ALRT_Alert("Must Select First !!!");
          FLD_ResetValue(w, ITEM_OK);
        }
        break;
      case ITEM_CANCEL:
        no_pick();
        done = true;
        break;
      case ITEM_MORE:
        WX_SetCursor(CURSOR_BUSY);
        SLCT_Update(w, ITEM_LINES, 0);
        SLCT_Clear(w, ITEM_LINES);
        show_page(w, false);
        FLD_ResetValue(w, ITEM_MORE);
        WX_SetCursor(CURSOR_NORMAL);
        break;
      default:
        if (item <= 0) {  // the modal run ended without an item
          no_pick();
          done = true;
        }
        break;
    }
  }
  DLG_Dispose(w);
}
