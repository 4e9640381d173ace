// The address-book search window, dialog 2100.
//
// The user types a last and a first name and looks the entry up (Search),
// lists candidates (the list window), steps through the book in name order
// (Previous, Next) or opens the entry form to add, edit or delete an entry.
// Close only hides the window; the next "AddressBook" shows the same window
// again with empty name fields.
#include <cstring>
#include <initializer_list>

#include "addressbook/addressbook.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_SEARCH = 2,
  ITEM_CLOSE = 3,
  ITEM_LAST = 4,
  ITEM_FIRST = 5,
  ITEM_ADD = 6,
  ITEM_EDIT = 7,
  ITEM_DELETE = 8,
  ITEM_PREVIOUS = 11,
  ITEM_NEXT = 13,
};

constexpr int NAME_LENGTH = 35;

// bufbuf <- the last_idx key of the two name fields.
void build_name_key(WindowPtr w) {
  REC_NameKey(bufbuf, FLD_Text(w, ITEM_LAST), FLD_Text(w, ITEM_FIRST));
}

void show_entry(WindowPtr w) {
  FLD_Set(w, ITEM_LAST, uc0[0].last);
  FLD_Set(w, ITEM_FIRST, uc0[0].first);
}

// Splits a picked list line "last,first" into the two name fields: at the
// first comma among its first 35 characters, else at 35.
void split_picked_line(WindowPtr w, const char* line) {
  const std::size_t length = std::strlen(line);
  std::size_t split = NAME_LENGTH;
  for (std::size_t i = 0; i < NAME_LENGTH && i < length; ++i)
    if (line[i] == ',') {
      split = i;
      break;
    }
  char last[NAME_LENGTH + 1];
  std::memset(last, ' ', NAME_LENGTH);
  last[NAME_LENGTH] = '\0';
  std::memcpy(last, line, split < length ? split : length);
  char first[NAME_LENGTH + 1] = {};
  if (split + 1 < length) std::strncpy(first, line + split + 1, NAME_LENGTH);
  FLD_Set(w, ITEM_LAST, last);
  FLD_Set(w, ITEM_FIRST, first);
}

void do_search(WindowPtr w) {
  build_name_key(w);
  error = DT_EQREC(DB_LAST_IDX, bufbuf);
  if (error == 0) {
    ALRT_Alert("Record Found... No need to search");
    return;
  }
  ok = 0;
  AddrList();
  if (ok == 0 && target2 != nullptr && target2[0] != '\0') split_picked_line(w, target2);
}

void do_edit_or_delete(WindowPtr w, int mode) {
  build_name_key(w);
  error = DT_EQREC(DB_LAST_IDX, bufbuf);
  if (error != 0) {
    ALRT_Alert("Last Name Not Found");
    return;
  }
  // Its birthday entry, which it may share with an entry born another year.
  REC_BirthdayKey(bufbuf2, uc0[0].birthdate, uc0[0].last);
  KIT_FindBirthdayEntry(bufbuf2, bufbuf2);
  if (DT_EQREC(DB_DATE1_IDX, bufbuf2) != 0) ALRT_Alert("Schedule Not Found");
  choiceme = mode;
  AddrAdd();
}

void do_step(WindowPtr w, bool previous) {
  if (DATENT(DB_ADDRESS) <= 0) {
    ALRT_Alert("No Data Yet ...");
    return;
  }
  build_name_key(w);
  if (DT_EQREC(DB_LAST_IDX, bufbuf) != 0) {
    if (!UT_OKBox(" Not Found ", " Name not found ... Show First Record ? ", 2)) return;
    if (DT_FSSET(DB_LAST_IDX, bufbuf, 1) == 0 || DT_FSREC(DB_LAST_IDX) == 0) show_entry(w);
    return;
  }
  const char* end_message = previous ? "First Record Read" : "Last Record Read";
  int rc = previous ? DT_PVREC(DB_LAST_IDX) : DT_NXREC(DB_LAST_IDX);
  if (rc == 100) rc = DT_FSREC(DB_LAST_IDX);
  if (rc == 0)
    show_entry(w);
  else if (!DT_IsDamage(rc))  // damage has had its own alert from the record layer
    ALRT_Alert("%s", end_message);
}

}  // namespace

void Address() {
  switch (KIT_OpenSearch(ADDRESS_FAMILY)) {
    case KIT_CREATED:
      for (int item : {ITEM_LAST, ITEM_FIRST}) {
        DLG_SetIItem(dpsear, item, IA_SINGLE_LINE, 1);
        DLG_SetIItem(dpsear, item, IA_FOLLOW_CARET_H, 1);
        FLD_Limit(dpsear, item, NAME_LENGTH);
      }
      WIN_InstallRecordProcs(dpsear, MyProc, MY_CloseProc);
      WND_SetI(dpsear, WA_CURRENT_ITEM, ITEM_LAST);  // typing starts in the last name
      break;
    case KIT_SHOWN_AGAIN:
      FLD_Set(dpsear, ITEM_LAST, "");
      FLD_Set(dpsear, ITEM_FIRST, "");
      WND_SetI(dpsear, WA_CURRENT_ITEM, ITEM_LAST);
      break;
    default: break;
  }
}

int MyProc(WindowPtr window, int item, EVNT_Record* event) {
  switch (item) {
    case ITEM_SEARCH: do_search(window); break;
    case ITEM_EDIT: do_edit_or_delete(window, 2); break;
    case ITEM_DELETE: do_edit_or_delete(window, 3); break;
    case ITEM_ADD:
      choiceme = 1;
      AddrAdd();
      break;
    case ITEM_PREVIOUS: do_step(window, true); break;
    case ITEM_NEXT: do_step(window, false); break;
    case ITEM_CLOSE:
      FLD_ResetValue(window, item);
      KIT_HideSearch(ADDRESS_FAMILY);
      return 0;
    default: return 0;
  }
  FLD_ResetValue(window, item);
  return 0;
}

int MY_CloseProc(WindowPtr window) {
  // The window going away is forgotten, so that nothing later uses it: the
  // next "AddressBook" creates a new search window, the next request of the
  // form a new form.
  if (window != nullptr && window == dpadd) addraddvisible11 = 0;
  return KIT_CloseProc(ADDRESS_FAMILY, window);
}
