// The schedule list window, dialog 2210 (modal).
//
// Lists the open entries (browse order "open entries"), or the entries of
// the typed date, else of its month and day in any year, else of its month,
// else of names with the typed name's initial; when none of these finds
// anything the user may list the whole schedule in date-key order. Pages of
// 20 lines go on within the set found; a picked line comes back in
// `target2`, 75 characters laid out as below.
#include <cstring>

#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_LINES = 2,
  ITEM_TAKE = 3,
  ITEM_CANCEL = 4,
  ITEM_MORE = 5,
  ITEM_COUNT = 7,
};

constexpr int LINE_LENGTH = 75;
constexpr int PRINT_OPEN = 3000;

// The key of the set being listed; 0: the whole schedule along date1_idx.
int set_key = 0;

char line_text[LINE_LENGTH + 1];

void put(int column, const char* text, std::size_t width) {
  std::memcpy(line_text + column, text, strnlen(text, width));
}

// 0-7 date | 9-10 am/pm, 11-14 time | 16-35 kind, blank | 38-72 name, 73-74 blank.
const char* line() {
  const UC1& r = uc1[0];
  std::memset(line_text, ' ', LINE_LENGTH);
  line_text[LINE_LENGTH] = '\0';
  put(0, r.date1, 8);
  line_text[8] = '|';
  put(9, r.ampm, 2);
  put(11, r.time1, 4);
  line_text[15] = '|';
  put(16, r.mode, 20);
  line_text[37] = '|';
  put(38, r.name, 35);
  return line_text;
}

KitListStart first() {
  set_key = 0;
  if (printme == PRINT_OPEN) {
    if (DT_FSSET(DB_DANA1_IDX, "1", 1) == 0) set_key = DB_DANA1_IDX;
  } else if (DT_FSSET(DB_DATE1_IDX, dateme, 8) == 0 || DT_FSSET(DB_DATE1_IDX, dateme, 5) == 0 ||
             DT_FSSET(DB_DATE1_IDX, dateme, 2) == 0) {
    set_key = DB_DATE1_IDX;
  } else if (DT_FSSET(DB_NAME1_IDX, namesearch, 1) == 0) {
    set_key = DB_NAME1_IDX;
  }
  if (set_key != 0) return KIT_LIST_START;

  WX_SetCursor(CURSOR_NORMAL);
  if (DATENT(DB_SCHEDULE) <= 0) {
    ALRT_Alert("No Data Yet ...");
    return KIT_LIST_END;
  }
  if (!UT_OKBox(" Not Found ", " Data not found ... List Schedule ? ", 2)) return KIT_LIST_END;
  WX_SetCursor(CURSOR_BUSY);
  return DT_FSREC(DB_DATE1_IDX) == 0 ? KIT_LIST_START : KIT_LIST_EMPTY;
}

bool next(int) {
  return (set_key != 0 ? DT_NXSET(set_key) : DT_NXREC(DB_DATE1_IDX)) == 0;
}

constexpr KitList LIST = {
    2210, "Error 2210 ... Cannot find addrlist.rsc file or file is corrupted",
    ITEM_LINES, ITEM_TAKE, ITEM_CANCEL, ITEM_MORE, ITEM_COUNT,
    first, next, line, nullptr, false};

}  // namespace

void ScheList() { REC_SetTarget2(KIT_RunList(LIST)); }
