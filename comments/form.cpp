// The comment entry form, dialog 2320.
//
// Adds a comment, or shows a stored one in full to edit or delete it. The
// form is modeless; Cancel and every action that got past the completeness
// check hide it, and the next request shows the same window again: emptied
// for an Add, filled with the chosen comment for an Edit or a Delete.
//
// Edit and Delete change only the comment the form was opened for: the save
// reads it again by the key it had when the form was filled, since any read
// in between (a browse step, the list) moves the file's current record.
#include <span>

#include "comments/comments.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

int commaddvisible = 0;

namespace {

enum : int {
  ITEM_ACTION = 2,
  ITEM_CANCEL = 3,
  ITEM_MONTH = 12,
  ITEM_DAY = 13,
  ITEM_YEAR = 14,
  ITEM_HOUR = 15,
  ITEM_MINUTE = 16,
  ITEM_AMPM = 17,
  ITEM_NAME = 18,
  ITEM_DESC = 19,
  ITEM_DETAIL = 20,
};

constexpr int ONE_LINE = KF_SINGLE_LINE;
constexpr int SIDEWAYS = KF_SINGLE_LINE | KF_FOLLOW_H;

// The date and time parts are split and joined by the kit's date and time
// steps; am/pm goes through its own check.
constexpr KitField FIELDS[] = {
    {ITEM_MONTH, KIT_NO_FIELD, 0, 2, ONE_LINE},
    {ITEM_DAY, KIT_NO_FIELD, 0, 2, ONE_LINE},
    {ITEM_YEAR, KIT_NO_FIELD, 0, 2, ONE_LINE},
    {ITEM_HOUR, KIT_NO_FIELD, 0, 2, ONE_LINE},
    {ITEM_MINUTE, KIT_NO_FIELD, 0, 2, ONE_LINE},
    {ITEM_AMPM, KIT_FIELD(UC3, comampm), 2, ONE_LINE},
    {ITEM_NAME, KIT_FIELD(UC3, comname), 35, SIDEWAYS},
    {ITEM_DESC, KIT_FIELD(UC3, comdesc), 35, SIDEWAYS},
    {ITEM_DETAIL, KIT_FIELD(UC3, comdetail), 160, KF_FOLLOW_V},
};
// The rows that must not be empty, in the order they are checked.
constexpr std::span<const KitField> TEXTS{FIELDS + 6, 3};

// The action the form was opened for and the key of its comment: `choiceme`
// and the comment file's current record are shared with other windows.
KitOpened opened;

const char* caption(int action) {
  switch (action) {
    case 1: return "\nAdd";
    case 2: return "\nEdit";
    case 3: return "\nDelete";
    default: return nullptr;
  }
}

bool all_filled(WindowPtr w, std::span<const KitField> rows) {
  for (const KitField& f : rows)
    if (FLD_Text(w, f.item)[0] == '\0') return false;
  return true;
}

// The action button: the chain of checks, then the record change.
void save(WindowPtr w) {
  clear_UC3();
  UC3& r = uc3[0];
  const bool deleting = opened.action == 3;

  // Am/pm, the name, description and detail, then the time, then the date:
  // the data are complete only while every step succeeds.
  char ampm[3];
  bool complete = KIT_AmPm(FLD_Text(w, ITEM_AMPM), ampm) && all_filled(w, TEXTS);
  if (complete) {
    REC_COPY(r.comampm, ampm);
    KIT_CopyFields(w, TEXTS, &r);
  }
  complete = complete && FLD_Text(w, ITEM_HOUR)[0] != '\0' && FLD_Text(w, ITEM_MINUTE)[0] != '\0';
  if (complete) {
    // A bad time is said and left blank; the comment is stored all the same.
    char time[5];
    if (KIT_TimeText(w, ITEM_HOUR, ITEM_MINUTE, time) < 4) {
      if (!deleting) ALRT_Alert("\nTime not legal");
    } else if (!KIT_TimeLegal(time)) {
      ALRT_Alert("Time not legal !!!");
    } else {
      REC_COPY(r.comtime1, time);
    }
  }
  complete = complete && all_filled(w, std::span<const KitField>(FIELDS, 3));
  if (!complete) {
    ALRT_Alert("Data Incomplete to continue !!!\n");
    return;
  }

  // An illegal date stores nothing. A part of one character is said for a
  // Delete as well: the delete is then not done.
  char date[9];
  if (KIT_DateText(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, date) == 8 && KIT_DateLegal(date)) {
    REC_COPY(r.comdate1, date);
    if (KIT_Reread(opened, &uc3[0], sizeof uc3[0])) {
      choiceme = opened.action;
      dbme6();
    }
  } else {
    ALRT_Alert("\nDate not legal");
  }
  KIT_HideForm(COMMENTS_FAMILY);
}

// Edit and Delete: the fields show uc3[0], and the form remembers which
// comment that is.
void fill_from_comment(WindowPtr w) {
  const UC3& r = uc3[0];
  KIT_FillFields(w, FIELDS, &r);
  KIT_ShowDate(w, ITEM_MONTH, ITEM_DAY, ITEM_YEAR, r.comdate1);
  KIT_ShowTime(w, ITEM_HOUR, ITEM_MINUTE, r.comtime1);
  char key[DB_COMNAME_IDX_LEN + 1];
  COMM_NameKey(key);
  KIT_Remember(&opened, opened.action, DB_COMNAME_IDX, key, DB_COMNAME_IDX_LEN);
}

}  // namespace

void CommAdd() {
  const KitOpen how = KIT_OpenForm(COMMENTS_FAMILY);
  if (how == KIT_FAILED) return;
  if (how == KIT_ALREADY_ON) {  // contents and action stay; brought forward
    KIT_ShowForm(COMMENTS_FAMILY);
    return;
  }
  WindowPtr w = dpcommadd;
  if (how == KIT_CREATED) {
    KIT_SetUpFields(w, FIELDS);
    WIN_InstallRecordProcs(w, MyProcAddComm, MY_CommCloseProc);
  }
  KIT_Remember(&opened, choiceme, DB_COMNAME_IDX, nullptr, 0);
  DLG_SetItem(w, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
  if (const char* text = caption(opened.action)) DLG_SetItem(w, ITEM_ACTION, IA_CAPTION, 11, text);
  if (opened.action == 2 || opened.action == 3)
    fill_from_comment(w);
  else if (how == KIT_SHOWN_AGAIN)
    KIT_BlankFields(w, FIELDS);
  KIT_ShowForm(COMMENTS_FAMILY);
  WND_SetI(w, WA_CURRENT_ITEM, ITEM_MONTH);
}

int MyProcAddComm(WindowPtr window, int item, EVNT_Record* event) {
  if (item == ITEM_CANCEL) {
    FLD_ResetValue(window, item);
    KIT_HideForm(COMMENTS_FAMILY);
  } else if (item == ITEM_ACTION) {
    FLD_ResetValue(window, item);
    save(window);
  }
  return 0;
}

void Comments_Reset() {
  commaddvisible = 0;
  opened = KitOpened{};
}
