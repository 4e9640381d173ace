// The schedule entry form, dialog 2220.
//
// Adds a schedule entry, or edits or deletes the entry the search window
// looked up: date, time, half of day, kind, name (a client's, checked in the
// client file, or any other), description, detail, and whether it is done
// (stamped with today's date when stored done). The form is modeless;
// Cancel and every action that gets past the input checks hide it, and the
// next request shows the same window again.
//
// The form keeps its own action, kind, name owner and done state, and the
// key of the entry it was opened for: another window may change `choiceme`,
// `modeme`, `otherme` or the schedule file's current record while the form
// is on, and the save still acts on that entry with the form's choices.
#include <cstring>
#include <initializer_list>

#include "data/changes.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "schedule/schedule.h"
#include "toolkit/toolkit.h"

int scheaddvisible = 0;
int newselect = 0;
int done1 = 0;
int incomplete = 0;

namespace {

enum : int {
  ITEM_ACTION = 2,
  ITEM_CANCEL = 3,
  ITEM_MONTH = 4,
  ITEM_DAY = 5,
  ITEM_YEAR = 6,
  ITEM_HOUR = 7,
  ITEM_MINUTE = 8,
  ITEM_AMPM = 9,
  ITEM_KIND1 = 10,  // 10 to 15: the six kinds
  ITEM_CLIENT = 17,
  ITEM_OTHER_NAME = 18,
  ITEM_NAME = 19,
  ITEM_DESC = 20,
  ITEM_DETAIL = 21,
  ITEM_DONE = 34,
  ITEM_WHEN = 36,
  ITEM_OPEN = 37,
};

constexpr KitField FIELDS[] = {
    {ITEM_MONTH, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_DAY, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_YEAR, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_HOUR, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_MINUTE, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_AMPM, KIT_NO_FIELD, 0, 2, KF_NONE},
    {ITEM_NAME, KIT_FIELD(UC1, name), 35, KF_SINGLE_LINE | KF_FOLLOW_H},
    {ITEM_DESC, KIT_FIELD(UC1, desc), 35, KF_SINGLE_LINE | KF_FOLLOW_H},
    {ITEM_DETAIL, KIT_FIELD(UC1, detail), 160, KF_FOLLOW_V},
};
constexpr int RADIOS[] = {10, 11, 12, 13, 14, 15, ITEM_CLIENT, ITEM_OTHER_NAME, ITEM_DONE, ITEM_OPEN};

KitOpened opened;  // the action and the date1_idx key of the entry shown
int form_kind = 6;   // 1 to 6, the kind radio that is on
int form_other = 1;  // 0 the name is a client's, 1 any other name

void set_radio(WindowPtr w, int item, bool on) { DLG_SetIItem(w, item, IA_VALUE, on ? 1 : 0); }

void choose_kind(int kind) {
  form_kind = (kind >= 1 && kind <= KIT_KINDS) ? kind : 6;
  modeme = form_kind;
}

void choose_other(int other) {
  form_other = other;
  otherme = other;
}

void choose_open(WindowPtr w) {
  newselect = 2;
  done1 = 1;
  FLD_Set(w, ITEM_WHEN, "");
}

void choose_done(WindowPtr w, const char* when) {
  newselect = 1;
  done1 = 0;
  FLD_Set(w, ITEM_WHEN, when);
}

// The radio buttons follow the form's choices.
void sync_radios(WindowPtr w) {
  for (int k = 1; k <= KIT_KINDS; ++k) set_radio(w, ITEM_KIND1 + k - 1, k == form_kind);
  set_radio(w, ITEM_DONE, newselect == 1);
  set_radio(w, ITEM_OPEN, newselect == 2);
  set_radio(w, ITEM_CLIENT, form_other == 0);
  set_radio(w, ITEM_OTHER_NAME, form_other != 0);
}

void fill_for_action(WindowPtr w) {
  if (opened.action == 1) {
    choose_kind(6);
    choose_other(1);
    choose_open(w);
    return;
  }
  const UC1& r = uc1[0];
  KIT_ShowDate(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, r.date1);
  FLD_Set(w, ITEM_AMPM, r.ampm);
  KIT_ShowTime(w, ITEM_HOUR, ITEM_MINUTE, r.time1);
  KIT_FillFields(w, FIELDS, &r);
  // A kind word that is none of the six shows (and would be saved) as Other.
  choose_kind(KIT_KindOf(r.mode));
  choose_other((r.other[0] == '\0' || std::strcmp(r.other, "0") == 0) ? 0 : 1);
  // "2" is done; anything else, "1" or damaged, opens as open.
  if (std::strcmp(r.done, "2") == 0)
    choose_done(w, r.when);
  else
    choose_open(w);
  char key[KEYBUF_SIZE];
  REC_ScheduleKey(key, r.date1, r.ampm, r.time1, r.mode, r.name);
  KIT_Remember(&opened, opened.action, DB_DATE1_IDX, key, SCHEDULE_KEY_LEN);
}

// Length of an item's text, at most 3 (all the checks need to know).
std::size_t short_length(WindowPtr w, int item) { return strnlen(FLD_Text(w, item), 3); }

void save(WindowPtr w) {
  WX_SetCursor(CURSOR_BUSY);
  clear_UC1();
  UC1& r = uc1[0];
  REC_COPY(r.mode, KIT_KindWord(form_kind));
  if (done1 == 0) {
    std::memcpy(r.when, globaldate, 8);
    std::memcpy(r.done, "2", 2);
  } else {
    std::memcpy(r.done, "1", 2);
  }

  const char* name = FLD_Text(w, ITEM_NAME);
  if (form_other == 0) {
    REC_COPY(r.other, "0");
    char client[KEYBUF_SIZE];
    REC_KeyBlank(client, DB_CLIENT_IDX_LEN);
    REC_KeyPut(client, 0, name, DB_CLIENT_IDX_LEN);
    // A look that moves neither the client file's current record nor uc2.
    if (RO_Exists(DB_CLIENT_IDX, client, DB_CLIENT_IDX_LEN) != 1) {
      WX_SetCursor(CURSOR_NORMAL);
      ALRT_Alert("Client Not Found");
      incomplete = 1;
    }
  } else {
    REC_COPY(r.other, "1");
  }
  WX_SetCursor(CURSOR_NORMAL);

  char ampm[3];
  if (KIT_AmPm(FLD_Text(w, ITEM_AMPM), ampm))
    REC_COPY(r.ampm, ampm);
  else
    incomplete = 1;

  if (name[0] == '\0' || incomplete) incomplete = 1;
  else REC_COPY(r.name, name);
  REC_COPY(r.desc, FLD_Text(w, ITEM_DESC));
  REC_COPY(r.detail, FLD_Text(w, ITEM_DETAIL));

  char time[5];
  if (short_length(w, ITEM_HOUR) != 2 || short_length(w, ITEM_MINUTE) != 2) {
    ALRT_Alert("Time not legal !!!");
    incomplete = 1;
  } else if (!incomplete) {
    KIT_TimeText(w, ITEM_HOUR, ITEM_MINUTE, time);
    if (KIT_TimeLegal(time)) {
      REC_COPY(r.time1, time);
    } else {
      ALRT_Alert("Time not legal !!!");
      incomplete = 1;
    }
  }

  char date[9] = {};
  if (incomplete || short_length(w, ITEM_MONTH) != 2 || short_length(w, ITEM_DAY) != 2 ||
      short_length(w, ITEM_YEAR) != 2)
    incomplete = 1;
  else
    KIT_DateText(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, date);

  if (incomplete) {
    ALRT_Alert("Data Incomplete to continue !!!\n");
    return;
  }
  if (!KIT_DateLegal(date)) {
    ALRT_Alert("\nDate not legal");
    KIT_HideForm(SCHEDULE_FAMILY);
    return;
  }
  REC_COPY(r.date1, date);
  WX_SetCursor(CURSOR_BUSY);
  if (KIT_Reread(opened, &uc1[0], sizeof uc1[0])) {
    choiceme = opened.action;
    dbme8();
  }
  WX_SetCursor(CURSOR_NORMAL);
  KIT_HideForm(SCHEDULE_FAMILY);
}

}  // namespace

void ScheAdd() {
  WX_SetCursor(CURSOR_BUSY);
  switch (KIT_OpenForm(SCHEDULE_FAMILY)) {
    case KIT_FAILED: return;
    case KIT_ALREADY_ON:  // the open form keeps its action and its fields
      KIT_ShowForm(SCHEDULE_FAMILY);
      WX_SetCursor(CURSOR_NORMAL);
      return;
    case KIT_CREATED:
      KIT_SetUpFields(dpscheadd, FIELDS);
      WIN_InstallRecordProcs(dpscheadd, MyProcAddSche, MY_ScheCloseProc);
      break;
    default:  // hidden: emptied
      KIT_BlankFields(dpscheadd, FIELDS);
      FLD_Set(dpscheadd, ITEM_WHEN, "");
      for (int item : RADIOS) set_radio(dpscheadd, item, false);
      break;
  }
  if (choiceme < 1 || choiceme > 3) {
    WX_SetCursor(CURSOR_NORMAL);
    return;
  }
  opened = KitOpened{};
  opened.action = choiceme;
  DLG_SetItem(dpscheadd, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
  const char* captions[] = {"\nAdd", "\nEdit", "\nDelete"};
  DLG_SetItem(dpscheadd, ITEM_ACTION, IA_CAPTION, 11, captions[choiceme - 1]);
  fill_for_action(dpscheadd);
  sync_radios(dpscheadd);
  KIT_ShowForm(SCHEDULE_FAMILY);
  WND_SetI(dpscheadd, WA_CURRENT_ITEM, ITEM_MONTH);
  WX_SetCursor(CURSOR_NORMAL);
}

int MyProcAddSche(WindowPtr window, int item, EVNT_Record* event) {
  incomplete = 0;
  switch (item) {
    case ITEM_CLIENT: choose_other(0); break;
    case ITEM_OTHER_NAME: choose_other(1); break;
    case ITEM_DONE: choose_done(window, globaldate); break;
    case ITEM_OPEN: choose_open(window); break;
    case ITEM_CANCEL:
      FLD_ResetValue(window, item);
      KIT_HideForm(SCHEDULE_FAMILY);
      return 0;
    case ITEM_ACTION:
      save(window);
      FLD_ResetValue(window, item);
      break;
    default:
      if (item >= ITEM_KIND1 && item < ITEM_KIND1 + KIT_KINDS) choose_kind(item - ITEM_KIND1 + 1);
      break;
  }
  if (dpscheadd == window) sync_radios(window);
  return 0;
}

void Schedule_Reset() {
  scheaddvisible = newselect = done1 = incomplete = 0;
  nextmonth = nextdate = nextname = nextopen = schebusy = 0;
  opened = KitOpened{};
  form_kind = 6;
  form_other = 1;
}
