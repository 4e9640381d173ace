// The comments list, dialog 2310 (modal).
//
// Lists, unpaged, the comments whose name begins with the first character of
// the typed name; when there are none, the comments of the typed date; when
// there are none either and the user agrees, every comment. Each line is the
// comment's date, am/pm, time and name (49 characters), the lines in the
// select box's case-insensitive order. A line is picked by a double-click or
// by OK; the picked line is handed back as a copy in `target2`.
#include "comments/comments.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_LINES = 2,
  ITEM_OK = 3,
  ITEM_CANCEL = 4,
  ITEM_COUNT = 7,
};

// Whether the list goes through a set (the name set or the date set) or
// through the whole file in name order.
bool whole_file = false;

KitListStart first() {
  whole_file = false;
  if (DT_FSSET(DB_COMNAME_IDX, bufbuf3, 1) == 0) return KIT_LIST_START;
  if (DT_FSSET(DB_COMDATE_IDX, namesearch, 8) == 0) return KIT_LIST_START;
  WX_SetCursor(CURSOR_NORMAL);
  const bool all = UT_OKBox(" ERROR ", " Data not found ... List Comments ? ", 2) != 0;
  WX_SetCursor(CURSOR_BUSY);
  if (!all) return KIT_LIST_END;
  whole_file = true;
  return DT_FSREC(DB_COMNAME_IDX) == 0 ? KIT_LIST_START : KIT_LIST_EMPTY;
}

// Only one set is current, so of the two set steps the one on the other
// key fails at once.
bool next_line(int) {
  if (whole_file) return DT_NXREC(DB_COMNAME_IDX) == 0;
  return DT_NXSET(DB_COMNAME_IDX) == 0 || DT_NXSET(DB_COMDATE_IDX) == 0;
}

const char* line_of_comment() {
  COMM_Line(bufbuf3);
  return bufbuf3;
}

const KitList LIST = {
    2310,
    "Error 2310 ... Cannot find addrlist.rsc file or file is corrupted",
    ITEM_LINES,
    ITEM_OK,
    ITEM_CANCEL,
    0,  // unpaged
    ITEM_COUNT,
    first,
    next_line,
    line_of_comment,
    nullptr,  // OK with nothing selected picks nothing
    false,
    true,  // the screen under it saved
};

}  // namespace

void CommList() {
  const char* picked = KIT_RunList(LIST);
  REC_SetTarget2(picked);
}
