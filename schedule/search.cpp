// The schedule search window, dialog 2200.
//
// The user types a date, a time, a half of day, a kind and a name, then
// browses (by month, by date, by name's initial, or the open entries), lists
// matching entries and picks one, or opens the entry form to add, edit or
// delete an entry. Edit and Delete need the exact date, am/pm, time, kind
// and name of a stored entry; a browse step or a picked line fills them.
// Close only hides the window; the next "Scheduler" shows it again with
// empty fields and no radio button on, the browse order still in force.
#include <cstring>
#include <initializer_list>

#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/toolkit.h"

int nextmonth = 0;
int nextdate = 0;
int nextname = 0;
int nextopen = 0;
int schebusy = 0;

namespace {

enum : int {
  ITEM_LIST = 2,
  ITEM_CLOSE = 3,
  ITEM_MONTH = 4,
  ITEM_DAY = 5,
  ITEM_YEAR = 6,
  ITEM_HOUR = 7,
  ITEM_MINUTE = 8,
  ITEM_AMPM = 9,
  ITEM_NAME = 16,
  ITEM_KIND1 = 18,  // 18 to 23: the six kinds
  ITEM_ADD = 26,
  ITEM_EDIT = 27,
  ITEM_DELETE = 28,
  ITEM_BY_MONTH = 30,
  ITEM_BY_DATE = 31,
  ITEM_BY_NAME = 32,
  ITEM_OPEN = 34,
  ITEM_PREVIOUS = 35,
  ITEM_NEXT = 36,
};

constexpr int ORDER_ITEMS[] = {ITEM_BY_MONTH, ITEM_BY_DATE, ITEM_BY_NAME, ITEM_OPEN};  // scanme 1-4
constexpr int PRINT_OPEN = 3000;
constexpr int NAME_LENGTH = 35;

int* started_flag(int order) {
  switch (order) {
    case 1: return &nextmonth;
    case 2: return &nextdate;
    case 3: return &nextname;
    case 4: return &nextopen;
    default: return nullptr;
  }
}

void set_kind_radios(WindowPtr w, int kind) {
  for (int k = 1; k <= KIT_KINDS; ++k) DLG_SetIItem(w, ITEM_KIND1 + k - 1, IA_VALUE, k == kind);
}

// The fields from the entry in uc1[0].
void show_entry(WindowPtr w) {
  const UC1& r = uc1[0];
  KIT_ShowDate(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, r.date1);
  FLD_Set(w, ITEM_AMPM, r.ampm);
  KIT_ShowTime(w, ITEM_HOUR, ITEM_MINUTE, r.time1);
  const int kind = KIT_KindOf(r.mode);
  set_kind_radios(w, kind);
  if (kind != 0) modeme = kind;
  FLD_Set(w, ITEM_NAME, r.name);
}

// The fields from a picked list line (columns of the list's line).
void show_line(WindowPtr w, const char* line) {
  char text[76];
  std::memset(text, ' ', 75);
  text[75] = '\0';
  std::memcpy(text, line, strnlen(line, 75));
  auto part = [&](int item, int from, int length) {
    char p[40] = {};
    std::memcpy(p, text + from, static_cast<std::size_t>(length));
    for (int i = length - 1; i >= 0 && p[i] == ' '; --i) p[i] = '\0';
    FLD_Set(w, item, p);
  };
  schebusy = 1;
  part(ITEM_MONTH, 0, 2);
  part(ITEM_DAY, 3, 2);
  part(ITEM_YEAR, 6, 2);
  part(ITEM_AMPM, 9, 2);
  part(ITEM_HOUR, 11, 2);
  part(ITEM_MINUTE, 13, 2);
  char mode[21] = {};
  std::memcpy(mode, text + 16, 20);
  const int kind = KIT_KindOf(mode);
  set_kind_radios(w, kind);
  if (kind != 0) modeme = kind;
  part(ITEM_NAME, 38, NAME_LENGTH);
  FLD_ResetValue(w, ITEM_LIST);
  schebusy = 0;
}

// Builds the keys of a List, Edit or Delete from the fields (into uc1[0],
// bufbuf2, dateme and namesearch) and acts.
void search_action(WindowPtr w, int item) {
  const bool list = item == ITEM_LIST;
  clear_UC1();
  UC1& r = uc1[0];
  std::memset(bufbuf2, ' ', SCHEDULE_KEY_LEN);
  std::memset(dateme, ' ', 8);
  dateme[8] = '\0';

  char date[9];
  const int date_length = KIT_DateText(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, date);
  if (!list && date_length > 0) {
    // A part not typed counts as 0 for the check.
    char whole[9];
    std::memcpy(whole, "00-00-00", 9);
    std::memcpy(whole, date, static_cast<std::size_t>(date_length));
    if (KIT_DateLegal(whole))
      REC_COPY(r.date1, date);
    else
      ALRT_Alert("\nDate not legal");
  }
  if (list) std::memcpy(dateme, date, static_cast<std::size_t>(date_length));
  else dateme[0] = '\0';
  std::memcpy(bufbuf2, r.date1, 8);
  REC_KeyPut(bufbuf2, 8, FLD_Text(w, ITEM_AMPM), 2);

  char time[5];
  if (KIT_TimeText(w, ITEM_HOUR, ITEM_MINUTE, time) == 4 && !list) {
    if (KIT_TimeLegal(time))
      REC_COPY(r.time1, time);
    else
      ALRT_Alert("Time not legal !!!");
  }
  std::memcpy(bufbuf2 + 10, r.time1, 4);
  REC_KeyPut(bufbuf2, 14, KIT_KindWord(modeme), 20);

  const char* name = FLD_Text(w, ITEM_NAME);
  if (name[0] != '\0') {
    std::memset(namesearch, ' ', NAMESEARCH_LEN);
    REC_KeyPut(namesearch, 0, name, NAME_LENGTH);
    std::memcpy(namesearch + 35, r.date1, 8);
    std::memcpy(namesearch + 43, r.ampm, 2);
    std::memcpy(namesearch + 45, r.time1, 4);
  } else {
    namesearch[0] = '\0';
  }
  REC_KeyPut(bufbuf2, 34, name, NAME_LENGTH);
  bufbuf2[SCHEDULE_KEY_LEN] = '\0';

  if (list) {
    clear_UC1();
    ScheList();
    return;
  }
  WX_SetCursor(CURSOR_BUSY);
  error = DT_EQREC(DB_DATE1_IDX, bufbuf2);
  WX_SetCursor(CURSOR_NORMAL);
  if (error != 0) {
    ALRT_Alert("Schedule Not Found");
  } else {
    choiceme = item == ITEM_EDIT ? 2 : 3;
    modeme = 6;
    otherme = 1;
    ScheAdd();
  }
}

// Previous and Next in the chosen order.
void browse_step(WindowPtr w, bool previous) {
  WX_SetCursor(CURSOR_BUSY);
  if (DATENT(DB_SCHEDULE) <= 0) {
    WX_SetCursor(CURSOR_NORMAL);
    ALRT_Alert("No Data Yet...");
    return;
  }
  char target[KEYBUF_SIZE];
  std::memset(target, ' ', sizeof target);
  int key = 0;
  int length = 0;
  const char* month = FLD_Text(w, ITEM_MONTH);
  const bool have_month = month[0] != '\0' && month[1] != '\0';
  const char* missing = nullptr;
  switch (scanme) {
    case 1:
      if (!have_month) missing = "Please Enter Month ...";
      std::memcpy(target, month, 2);
      key = DB_DATE1_IDX;
      length = 2;
      break;
    case 2: {
      const char* day = FLD_Text(w, ITEM_DAY);
      if (!have_month) missing = "Please Enter Month ...";
      else if (day[0] == '\0' || day[1] == '\0') missing = "Please Enter Date ...";
      else {
        std::memcpy(target, month, 2);
        target[2] = '-';
        std::memcpy(target + 3, day, 2);
      }
      key = DB_DATE1_IDX;
      length = 5;
      break;
    }
    case 3: {
      const char* name = FLD_Text(w, ITEM_NAME);
      if (name[0] == '\0') missing = "Please Enter Name ...";
      target[0] = name[0];
      key = DB_NAME1_IDX;
      length = 1;
      break;
    }
    case 4:
      target[0] = '1';
      key = DB_DANA1_IDX;
      length = 1;
      break;
    default: break;
  }
  WX_SetCursor(CURSOR_NORMAL);  // the reads are quick; alerts show the normal cursor
  if (missing != nullptr) ALRT_Alert("%s", missing);
  int* started = started_flag(scanme);
  if (missing != nullptr || started == nullptr) return;

  const char* end_message = previous ? "First Record Read" : "Last Record Read";
  if (*started == 0) {
    if (DT_FSSET(key, target, length) == 0) {
      *started = 1;
      show_entry(w);
    } else if (scanme == 4) {
      ALRT_Alert("No Open Schedule");
    } else if (UT_OKBox(" Not Found ", "Schedule not found... List Schedule ?", 2)) {
      *started = 1;
      if (DT_FSREC(key) == 0) show_entry(w);
    }
  } else {
    if (scanme == 4)
      error = previous ? DT_PVSET(key) : DT_NXSET(key);
    else
      error = previous ? DT_PVREC(key) : DT_NXREC(key);
    if (error == 100) error = DT_FSREC(key);
    if (error == 0)
      show_entry(w);
    else if (!DT_IsDamage(error))  // damage has had its own alert from the record layer
      ALRT_Alert("%s", end_message);
  }
}

}  // namespace

void Schedule() {
  switch (KIT_OpenSearch(SCHEDULE_FAMILY)) {
    case KIT_CREATED:
      DLG_SetIItem(dpschesear, ITEM_NAME, IA_SINGLE_LINE, 1);
      DLG_SetIItem(dpschesear, ITEM_NAME, IA_FOLLOW_CARET_H, 1);
      for (int item = ITEM_MONTH; item <= ITEM_AMPM; ++item) FLD_Limit(dpschesear, item, 2);
      FLD_Limit(dpschesear, ITEM_NAME, NAME_LENGTH);
      WIN_InstallRecordProcs(dpschesear, MyProcSche, MY_ScheCloseProc);
      WND_SetI(dpschesear, WA_CURRENT_ITEM, ITEM_MONTH);
      break;
    case KIT_SHOWN_AGAIN:
      for (int item = ITEM_MONTH; item <= ITEM_AMPM; ++item) FLD_Set(dpschesear, item, "");
      FLD_Set(dpschesear, ITEM_NAME, "");
      set_kind_radios(dpschesear, 0);
      for (int item : ORDER_ITEMS) DLG_SetIItem(dpschesear, item, IA_VALUE, 0);
      WND_SetI(dpschesear, WA_CURRENT_ITEM, ITEM_MONTH);
      break;
    default: break;
  }
  WX_SetCursor(CURSOR_NORMAL);
}

int MyProcSche(WindowPtr window, int item, EVNT_Record* event) {
  switch (item) {
    case ITEM_LIST:
    case ITEM_EDIT:
    case ITEM_DELETE: search_action(window, item); break;
    case ITEM_CLOSE:
      FLD_ResetValue(window, item);
      KIT_HideSearch(SCHEDULE_FAMILY);
      return 0;
    case ITEM_ADD:
      choiceme = 1;
      modeme = 6;
      otherme = 1;
      ScheAdd();
      break;
    case ITEM_BY_MONTH:
    case ITEM_BY_DATE:
    case ITEM_BY_NAME:
      scanme = item - ITEM_BY_MONTH + 1;
      *started_flag(scanme) = 0;
      break;
    case ITEM_OPEN:
      scanme = 4;
      nextopen = 0;
      printme = PRINT_OPEN;
      break;
    case ITEM_PREVIOUS: browse_step(window, true); break;
    case ITEM_NEXT: browse_step(window, false); break;
    default:
      if (item >= ITEM_KIND1 && item < ITEM_KIND1 + KIT_KINDS) modeme = item - ITEM_KIND1 + 1;
      break;
  }
  for (int button : {ITEM_LIST, ITEM_ADD, ITEM_EDIT, ITEM_DELETE, ITEM_PREVIOUS, ITEM_NEXT})
    if (item == button) FLD_ResetValue(window, item);

  // Every call ends with the radio buttons following the current kind and
  // the browse order.
  for (int k = 1; k <= KIT_KINDS; ++k)
    if (k != modeme) DLG_SetIItem(window, ITEM_KIND1 + k - 1, IA_VALUE, 0);
  for (int o = 1; o <= 4; ++o)
    if (o != scanme) DLG_SetIItem(window, ORDER_ITEMS[o - 1], IA_VALUE, 0);
  if (scanme != 4) printme = 0;
  if (item == ITEM_LIST && target2 != nullptr && target2[0] != '\0' && schebusy == 0)
    show_line(window, target2);
  return 0;
}
