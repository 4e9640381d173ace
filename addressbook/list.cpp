// The address-book list window, dialog 2110 (modal).
//
// Lists the entries whose last name begins with the first character of the
// typed last name, 20 lines a page, each line "last,first"; "more" fetches
// the next page, which goes on in key order beyond that set. When no entry
// begins with that character the user may list the whole book instead. A
// line is picked by a double-click, by OK, or from the keyboard; the picked
// line is handed back as a copy in `target2`.
#include <cstring>

#include "addressbook/addressbook.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_LINES = 2,
  ITEM_OK = 3,
  ITEM_CANCEL = 4,
  ITEM_MORE = 5,
  ITEM_COUNT = 6,
};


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

const char* line() {
  build_line();
  return bufbuf;
}

// Whether the list starts with the set of the typed initial or with the
// whole book.
bool whole_book = false;

KitListStart first() {
  if (!whole_book) return KIT_LIST_START;  // the set search read the first entry
  return DT_FSREC(DB_LAST_IDX) == 0 ? KIT_LIST_START : KIT_LIST_EMPTY;
}

// The first page stays within the set; "more" goes on in key order.
bool next(int page) {
  return (page == 0 && !whole_book ? DT_NXSET(DB_LAST_IDX) : DT_NXREC(DB_LAST_IDX)) == 0;
}

constexpr KitList LIST = {
    2110, "Error 2110 ... Cannot find addrlist.rsc file or file is corrupted",
    ITEM_LINES, ITEM_OK, ITEM_CANCEL, ITEM_MORE, ITEM_COUNT,
    first, next, line, "Must Select First !!!", true};

}  // namespace

void AddrList() {
  whole_book = false;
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
  const char* picked = KIT_RunList(LIST);
  REC_SetTarget2(picked);
  ok = picked == nullptr ? 1 : 0;
}
