// The kit's list runner: a modal list of record lines, 20 a page.
#include <cstdio>
#include <cstring>

#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "toolkit/toolkit.h"

namespace {

// The copy of the picked line handed back: the select box's own text goes
// with the dialog.
char picked[512];

const char* pick(const char* text) {
  std::size_t n = std::strlen(text);
  if (n >= sizeof picked) n = sizeof picked - 1;
  std::memmove(picked, text, n);
  picked[n] = '\0';
  return picked;
}

// The list ends only through its buttons or a pick, so the dialog is always
// there to be destroyed.
int refuse_close(WindowPtr) { return 0; }

// One page from the record in the buffer on; with a more item, a 21st
// record read stays in the buffer and enables it. Returns the lines added.
int fill_page(WindowPtr w, const KitList& list_def, int page) {
  int count = 0;
  if (list_def.more_item != 0 && (page == 0 || !list_def.more_stays_enabled))
    DLG_SetIItem(w, list_def.more_item, IA_ENABLED, 0);
  for (;;) {
    if (list_def.more_item != 0 && count == KIT_PAGE_LINES) {
      DLG_SetIItem(w, list_def.more_item, IA_ENABLED, 1);
      break;
    }
    SLCT_Add(w, list_def.lines_item, list_def.line());
    ++count;
    if (!list_def.next(page)) break;
  }
  return count;
}

void show_page(WindowPtr w, const KitList& list_def, int page, bool have_record) {
  WX_SetCursor(CURSOR_BUSY);
  SLCT_Update(w, list_def.lines_item, 0);
  SLCT_Clear(w, list_def.lines_item);
  const int count = have_record ? fill_page(w, list_def, page) : 0;
  if (count > 0) SLCT_SetSelected(w, list_def.lines_item, 1);
  SLCT_Update(w, list_def.lines_item, 1);
  if (list_def.count_item != 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    FLD_Set(w, list_def.count_item, text);
  }
  WX_SetCursor(CURSOR_NORMAL);
}

}  // namespace

const char* KIT_RunList(const KitList& list_def) {
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr w = DLOG_New(list_def.dialog);
  if (w == nullptr) {
    WX_SetCursor(CURSOR_NORMAL);
    ALRT_Alert("%s", list_def.missing);
    return nullptr;
  }
  WND_SetI(w, WA_SAVE_UNDER, list_def.save_under ? 1 : 0);
  FilterProc filter = HelpFilterList;
  WND_Set(w, WA_FILTER_PROC, 4, &filter);
  CloseProc close_proc = refuse_close;
  WND_Set(w, WA_CLOSE_PROC, 4, &close_proc);
  if (list_def.more_item != 0) DLG_SetIItem(w, list_def.more_item, IA_ENABLED, 0);
  SLCT_Update(w, list_def.lines_item, 0);

  const KitListStart start = list_def.first();
  if (start == KIT_LIST_END) {
    WX_SetCursor(CURSOR_NORMAL);
    DLG_Dispose(w);
    return nullptr;
  }
  int page = 0;
  show_page(w, list_def, page, start == KIT_LIST_START);

  const char* result = nullptr;
  for (bool done = false; !done;) {
    const int item = DLG_SimpleModal(w);
    if (item <= 0 || item == list_def.cancel_item) {  // ended without an item, or Cancel
      done = true;
    } else if (item == list_def.lines_item) {
      if (DLG_GetIItem(w, item, IA_DOUBLE_CLICKED) != 0) {
        result = pick(FLD_Text(w, item));
        done = true;
      }
    } else if (item == list_def.take_item) {
      const char* text = FLD_Text(w, list_def.lines_item);
      if (text[0] != '\0') {
        result = pick(text);
        done = true;
      } else if (list_def.must_select != nullptr) {
        ALRT_Alert("%s", list_def.must_select);
        FLD_ResetValue(w, item);
      } else {
        done = true;
      }
    } else if (list_def.more_item != 0 && item == list_def.more_item) {
      FLD_ResetValue(w, item);
      show_page(w, list_def, ++page, true);
    }
  }
  DLG_Dispose(w);
  return result;
}
