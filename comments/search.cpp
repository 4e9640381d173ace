// The comments search window, dialog 2300.
//
// The user types a comment's date, time, am/pm and name and lists the
// comments that match, or opens the entry form to edit or delete the one
// comment they identify exactly, or to add a new one; Previous and Next step
// through the comment file in name or date order, wrapping at the end. Hide
// only hides the window; the next "Comments" shows it again with empty
// fields and the browse order kept.
#include <cstring>
#include <string>

#include "addressbook/dialog_procs.h"
#include "addressbook/record_helpers.h"
#include "app/open_windows.h"
#include "comments/comments.h"
#include "comments/pending_kit.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_LIST = 2,
  ITEM_HIDE = 3,
  ITEM_MONTH = 4,
  ITEM_DAY = 5,
  ITEM_YEAR = 6,
  ITEM_HOUR = 7,
  ITEM_MINUTE = 8,
  ITEM_AMPM = 9,
  ITEM_NAME = 11,
  ITEM_ADD = 12,
  ITEM_EDIT = 13,
  ITEM_DELETE = 14,
  ITEM_DATE_ORDER = 23,
  ITEM_NAME_ORDER = 24,
  ITEM_PREVIOUS = 25,
  ITEM_NEXT = 26,
};

constexpr int NAME_LENGTH = 35;
constexpr int ORDER_NAME = 1;  // scanme: browse on comname_idx
constexpr int ORDER_DATE = 2;  // scanme: browse on comdate_idx

void clear_fields(WindowPtr w) {
  for (int item = ITEM_MONTH; item <= ITEM_AMPM; ++item) FLD_Set(w, item, "");
  FLD_Set(w, ITEM_NAME, "");
}

// The search fields of uc3[0] and its key in bufbuf3; the date typed, as
// typed, in namesearch for the list's date set.
void build_search_key(WindowPtr w, bool list) {
  clear_UC3();
  UC3& r = uc3[0];
  REC_KeyBlank(bufbuf3, COMM_LINE_LEN);

  REC_KeyPut(r.comname, 0, FLD_Text(w, ITEM_NAME), NAME_LENGTH);
  REC_KeyPut(bufbuf3, 0, FLD_Text(w, ITEM_NAME), NAME_LENGTH);

  const std::string date =
      pk::DateText(FLD_Text(w, ITEM_MONTH), FLD_Text(w, ITEM_DAY), FLD_Text(w, ITEM_YEAR));
  if (date.size() == 8 && !list) {
    if (REC_DateLegal(date.c_str()))
      REC_KeyPut(r.comdate1, 0, date.c_str(), 8);
    else
      ALRT_Alert("\nDate not legal");
  }
  REC_KeyPut(bufbuf3, 35, r.comdate1, 8);
  // Blanks first: an incomplete date leaves no byte of an earlier one, and
  // blank-led or short it matches no stored date.
  std::memset(namesearch, ' ', 8);
  REC_KeyPut(namesearch, 0, date.c_str(), 8);

  REC_KeyPut(r.comampm, 0, FLD_Text(w, ITEM_AMPM), 2);
  REC_KeyPut(bufbuf3, 43, r.comampm, 2);

  const std::string time = pk::Part2(FLD_Text(w, ITEM_HOUR)) + pk::Part2(FLD_Text(w, ITEM_MINUTE));
  if (time.size() == 4 && !list) {
    if (pk::TimeLegal(time))
      REC_KeyPut(r.comtime1, 0, time.c_str(), 4);
    else
      ALRT_Alert("Time not legal !!!");
  }
  REC_KeyPut(bufbuf3, 45, r.comtime1, 4);
}

// The part of a picked line at [from, from+width), shorter when the line is.
std::string column(const char* line, std::size_t from, std::size_t width) {
  const std::size_t length = std::strlen(line);
  if (from >= length) return std::string();
  return std::string(line + from, std::min(width, length - from));
}

void fill_from_line(WindowPtr w, const char* line) {
  FLD_Set(w, ITEM_MONTH, column(line, 0, 2).c_str());
  FLD_Set(w, ITEM_DAY, column(line, 3, 2).c_str());
  FLD_Set(w, ITEM_YEAR, column(line, 6, 2).c_str());
  FLD_Set(w, ITEM_AMPM, column(line, 8, 2).c_str());
  FLD_Set(w, ITEM_HOUR, column(line, 10, 2).c_str());
  FLD_Set(w, ITEM_MINUTE, column(line, 12, 2).c_str());
  FLD_Set(w, ITEM_NAME, column(line, 14, NAME_LENGTH).c_str());
}

// List, Edit (mode 2) or Delete (mode 3).
void search_action(WindowPtr w, int mode) {
  const bool list = mode == 0;
  build_search_key(w, list);
  if (list) {
    clear_UC3();
    CommList();
    if (target2 != nullptr && target2[0] != '\0') fill_from_line(w, target2);
    return;
  }
  if (DT_EQREC(DB_COMNAME_IDX, bufbuf3) != 0) {
    ALRT_Alert("\nComment not found !!!");
    return;
  }
  choiceme = mode;
  CommAdd();
}

void show_comment(WindowPtr w) {
  const UC3& r = uc3[0];
  FLD_Set(w, ITEM_MONTH, column(r.comdate1, 0, 2).c_str());
  FLD_Set(w, ITEM_DAY, column(r.comdate1, 3, 2).c_str());
  FLD_Set(w, ITEM_YEAR, column(r.comdate1, 6, 2).c_str());
  FLD_Set(w, ITEM_AMPM, r.comampm);
  FLD_Set(w, ITEM_HOUR, column(r.comtime1, 0, 2).c_str());
  FLD_Set(w, ITEM_MINUTE, column(r.comtime1, 2, 2).c_str());
  FLD_Set(w, ITEM_NAME, r.comname);  // the read left it without trailing blanks
}

// Previous or Next in the order of `scanme`, from the comment file's current
// record; from the first comment when the window shows none or the step
// runs off either end.
void browse(WindowPtr w, bool previous) {
  int key;
  bool showing;
  if (scanme == ORDER_NAME) {
    key = DB_COMNAME_IDX;
    showing = FLD_Text(w, ITEM_MONTH)[0] != '\0';
  } else if (scanme == ORDER_DATE) {
    key = DB_COMDATE_IDX;
    showing = FLD_Text(w, ITEM_NAME)[0] != '\0';
  } else {
    return;
  }
  int rc = previous ? DT_PVREC(key) : DT_NXREC(key);
  if (rc != 0 || !showing) rc = DT_FSREC(key);
  if (rc != 0) {
    ALRT_Alert("First Record Read");
    return;
  }
  show_comment(w);
}

// The radio buttons follow `scanme`, which the schedule window may change.
void show_order(WindowPtr w) {
  DLG_SetIItem(w, ITEM_DATE_ORDER, IA_VALUE, scanme == ORDER_DATE ? 1 : 0);
  DLG_SetIItem(w, ITEM_NAME_ORDER, IA_VALUE, scanme == ORDER_NAME ? 1 : 0);
}

void hide_search(WindowPtr w) {
  WindowPtr behind = WND_Next(w);
  commsearvisible = 1;
  WIN_Hide(w, behind);
  commaddon = 0;
}

}  // namespace

void Comment() {
  if (dpcommsear != nullptr && !WND_Exists(dpcommsear)) {  // destroyed behind our back
    dpcommsear = nullptr;
    commaddon = 0;
    commsearvisible = 0;
  }
  if (TooManyWindowsOpen(FAMILY_COMMENTS)) return;
  if (commaddon == 1) {
    ALRT_Alert("Comments Already On!!!");
    return;
  }
  if (commsearvisible == 1) {
    clear_fields(dpcommsear);
    commsearvisible = 0;
    commaddon = 1;
    WIN_ShowAgain(dpcommsear);
    show_order(dpcommsear);
    WND_SetI(dpcommsear, WA_CURRENT_ITEM, ITEM_MONTH);
    return;
  }

  WX_SetCursor(CURSOR_BUSY);
  dpcommsear = DLOG_New(2300);
  WX_SetCursor(CURSOR_NORMAL);
  if (dpcommsear == nullptr) {
    ALRT_Alert("Error 2300 ... Cannot find commsear.rsc file or file is corrupted");
    return;
  }
  WND_SetI(dpcommsear, WA_RESIZABLE, 0);
  WND_SetI(dpcommsear, WA_ICONIZABLE, 0);
  DLG_SetIItem(dpcommsear, ITEM_NAME, IA_SINGLE_LINE, 1);
  DLG_SetIItem(dpcommsear, ITEM_NAME, IA_FOLLOW_CARET_H, 1);
  for (int item = ITEM_MONTH; item <= ITEM_AMPM; ++item) FLD_Limit(dpcommsear, item, 2);
  FLD_Limit(dpcommsear, ITEM_NAME, NAME_LENGTH);
  WIN_InstallRecordProcs(dpcommsear, MyProcComm, MY_CommCloseProc);
  show_order(dpcommsear);
  WND_SetI(dpcommsear, WA_CURRENT_ITEM, ITEM_MONTH);  // typing starts in the date
  commaddon = 1;
}

int MyProcComm(WindowPtr window, int item, EVNT_Record* event) {
  switch (item) {
    case ITEM_LIST: search_action(window, 0); break;
    case ITEM_EDIT: search_action(window, 2); break;
    case ITEM_DELETE: search_action(window, 3); break;
    case ITEM_HIDE:
      FLD_ResetValue(window, item);
      hide_search(window);
      return 0;
    case ITEM_ADD:
      choiceme = 1;
      clear_UC3();
      CommAdd();
      break;
    case ITEM_DATE_ORDER: scanme = ORDER_DATE; break;
    case ITEM_NAME_ORDER: scanme = ORDER_NAME; break;
    case ITEM_PREVIOUS: browse(window, true); break;
    case ITEM_NEXT: browse(window, false); break;
    default: break;
  }
  if (!WND_Exists(window)) return 0;
  for (int button : {ITEM_LIST, ITEM_ADD, ITEM_EDIT, ITEM_DELETE, ITEM_PREVIOUS, ITEM_NEXT})
    FLD_ResetValue(window, button);
  show_order(window);
  return 0;
}

int MY_CommCloseProc(WindowPtr window) {
  // The window going away is forgotten, so that nothing later uses it: the
  // next "Comments" creates a new search window, the next request of the
  // form a new form.
  if (window != nullptr && window == dpcommadd) {
    commform = 0;
    commaddvisible = 0;
    dpcommadd = nullptr;
  } else if (window != nullptr && window == dpcommsear) {
    commaddon = 0;
    commsearvisible = 0;
    dpcommsear = nullptr;
  } else if (commform == 1) {
    commform = 0;
  } else if (commaddon == 1) {
    commaddon = 0;
  }
  return 1;
}
