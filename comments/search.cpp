// The comments search window, dialog 2300.
//
// The user types a comment's date, time, am/pm and name and lists the
// comments that match, or opens the entry form to edit or delete the one
// comment they identify exactly, or to add a new one; Previous and Next step
// through the comment file in name or date order, wrapping at the end. Hide
// only hides the window; the next "Comments" shows it again with empty
// fields and the browse order kept.
#include <algorithm>
#include <cstring>
#include <string>

#include "comments/comments.h"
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

// The search fields; the window reads them itself, so no record field.
constexpr KitField FIELDS[] = {
    {ITEM_MONTH, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_DAY, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_YEAR, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_HOUR, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_MINUTE, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_AMPM, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_NAME, KIT_NO_FIELD, 0, NAME_LENGTH, KF_SINGLE_LINE | KF_FOLLOW_H},
};

// The search fields of uc3[0] and its key in bufbuf3; the date typed, as
// typed, in namesearch for the list's date set.
void build_search_key(WindowPtr w, bool list) {
  clear_UC3();
  UC3& r = uc3[0];
  REC_KeyBlank(bufbuf3, COMM_LINE_LEN);

  REC_KeyPut(r.comname, 0, FLD_Text(w, ITEM_NAME), NAME_LENGTH);
  REC_KeyPut(bufbuf3, 0, FLD_Text(w, ITEM_NAME), NAME_LENGTH);

  char date[9];
  const int date_length = KIT_DateText(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, date);
  if (date_length == 8 && !list) {
    if (KIT_DateLegal(date))
      REC_KeyPut(r.comdate1, 0, date, 8);
    else
      ALRT_Alert("\nDate not legal");
  }
  REC_KeyPut(bufbuf3, 35, r.comdate1, 8);
  // Blanks first: an incomplete date leaves no byte of an earlier one, and
  // blank-padded it matches no stored date.
  std::memset(namesearch, ' ', 8);
  REC_KeyPut(namesearch, 0, date, 8);

  REC_KeyPut(r.comampm, 0, FLD_Text(w, ITEM_AMPM), 2);
  REC_KeyPut(bufbuf3, 43, r.comampm, 2);

  char time[5];
  if (KIT_TimeText(w, ITEM_HOUR, ITEM_MINUTE, time) == 4 && !list) {
    if (KIT_TimeLegal(time))
      REC_KeyPut(r.comtime1, 0, time, 4);
    else if (std::strspn(time, " ") != 4)  // all blank: a comment stored without a time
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

// The columns of a list line: date 0-7, am/pm 8-9, time 10-13, name 14-48.
void fill_from_line(WindowPtr w, const char* line) {
  KIT_ShowDate(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, column(line, 0, 8).c_str());
  FLD_Set(w, ITEM_AMPM, column(line, 8, 2).c_str());
  KIT_ShowTime(w, ITEM_HOUR, ITEM_MINUTE, column(line, 10, 4).c_str());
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
  KIT_ShowDate(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, r.comdate1);
  FLD_Set(w, ITEM_AMPM, r.comampm);
  KIT_ShowTime(w, ITEM_HOUR, ITEM_MINUTE, r.comtime1);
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

}  // namespace

void Comment() {
  switch (KIT_OpenSearch(COMMENTS_FAMILY)) {
    case KIT_CREATED:
      KIT_SetUpFields(dpcommsear, FIELDS);
      WIN_InstallRecordProcs(dpcommsear, MyProcComm, MY_CommCloseProc);
      break;
    case KIT_SHOWN_AGAIN: KIT_BlankFields(dpcommsear, FIELDS); break;
    default: return;
  }
  show_order(dpcommsear);
  WND_SetI(dpcommsear, WA_CURRENT_ITEM, ITEM_MONTH);  // typing starts in the date
}

int MyProcComm(WindowPtr window, int item, EVNT_Record* event) {
  switch (item) {
    case ITEM_LIST: search_action(window, 0); break;
    case ITEM_EDIT: search_action(window, 2); break;
    case ITEM_DELETE: search_action(window, 3); break;
    case ITEM_HIDE:
      FLD_ResetValue(window, item);
      KIT_HideSearch(COMMENTS_FAMILY);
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

int MY_CommCloseProc(WindowPtr window) { return KIT_CloseProc(COMMENTS_FAMILY, window); }
