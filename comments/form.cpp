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

struct FieldLimit {
  int item;
  int max_length;
  bool single_line;  // one line scrolling sideways; otherwise lines scrolling down
};
constexpr FieldLimit FIELDS[] = {
    {ITEM_MONTH, 2, true}, {ITEM_DAY, 2, true},    {ITEM_YEAR, 2, true},
    {ITEM_HOUR, 2, true},  {ITEM_MINUTE, 2, true}, {ITEM_AMPM, 2, true},
    {ITEM_NAME, 35, true}, {ITEM_DESC, 35, true},  {ITEM_DETAIL, 160, false},
};

// The action the form was opened for: `choiceme` is shared by every record
// window, so another family's window may have changed it since.
int opened_mode = 0;
// The comname_idx key of the comment the form was opened for.
char opened_key[DB_COMNAME_IDX_LEN + 1];

const char* mode_caption() {
  switch (opened_mode) {
    case 1: return "\nAdd";
    case 2: return "\nEdit";
    case 3: return "\nDelete";
    default: return nullptr;
  }
}

std::string part(const char* text, std::size_t from, std::size_t width) {
  const std::size_t length = std::strlen(text);
  return from >= length ? std::string() : std::string(text + from, std::min(width, length - from));
}

void fill_from_comment(WindowPtr w) {
  const UC3& r = uc3[0];
  FLD_Set(w, ITEM_MONTH, part(r.comdate1, 0, 2).c_str());
  FLD_Set(w, ITEM_DAY, part(r.comdate1, 3, 2).c_str());
  FLD_Set(w, ITEM_YEAR, part(r.comdate1, 6, 2).c_str());
  FLD_Set(w, ITEM_AMPM, r.comampm);
  FLD_Set(w, ITEM_HOUR, part(r.comtime1, 0, 2).c_str());
  FLD_Set(w, ITEM_MINUTE, part(r.comtime1, 2, 2).c_str());
  FLD_Set(w, ITEM_NAME, r.comname);
  FLD_Set(w, ITEM_DESC, r.comdesc);
  FLD_Set(w, ITEM_DETAIL, r.comdetail);
  COMM_NameKey(opened_key);
}

void set_up(WindowPtr w) {
  WND_SetI(w, WA_RESIZABLE, 0);
  WND_SetI(w, WA_ICONIZABLE, 0);
  for (const FieldLimit& f : FIELDS) {
    if (f.single_line) {
      DLG_SetIItem(w, f.item, IA_SINGLE_LINE, 1);
      DLG_SetIItem(w, f.item, IA_FOLLOW_CARET_H, 1);
    } else {
      DLG_SetIItem(w, f.item, IA_FOLLOW_CARET_V, 1);
    }
    FLD_Limit(w, f.item, f.max_length);
  }
  WIN_InstallRecordProcs(w, MyProcAddComm, MY_CommCloseProc);
}

// Hides the form and gives the front to the search window when it is on,
// else to the window that lay behind the form.
void hide_form(WindowPtr w) {
  commform = 0;
  commaddvisible = 1;
  WindowPtr behind = WND_Next(w);
  WindowPtr then_select =
      (dpcommsear != nullptr && commaddon == 1 && WND_Exists(dpcommsear)) ? dpcommsear : behind;
  WIN_Hide(w, then_select);
}

void alert_failure(int mode, int status, int file) {
  const char* format = mode == 1   ? "\nUnable to add record error=%d file number=%d"
                       : mode == 2 ? "\nUnable to edit record error=%d file number=%d"
                                   : "\nUnable to delete record error=%d file number=%d";
  ALRT_Alert(format, status, file);
}

// Performs the form's action on the filled uc3[0]. Edit and Delete read
// the comment the form was opened for again, so that it is current.
void store() {
  choiceme = opened_mode;
  if (opened_mode == 2 || opened_mode == 3) {
    const UC3 filled = uc3[0];
    const int status = DT_EQREC(DB_COMNAME_IDX, opened_key);
    if (status != 0) {
      error = status;
      alert_failure(opened_mode, status, isam_fil);
      return;
    }
    uc3[0] = filled;
  }
  dbme6();
}

// True when `text` is non-empty; then copies it to the field.
bool take(char* field, std::size_t width, const char* text) {
  if (text[0] == '\0') return false;
  REC_CopyField(field, width, text);
  return true;
}
#define TAKE(field, text) take((field), sizeof(field), (text))

void save(WindowPtr w) {
  clear_UC3();
  UC3& r = uc3[0];
  const bool deleting = opened_mode == 3;

  bool complete = true;
  const std::string ampm = FLD_Text(w, ITEM_AMPM);
  if (ampm == "am" || ampm == "AM" || ampm == "pm" || ampm == "PM") {
    const char lower[3] = {static_cast<char>(ampm[0] | 0x20), 'm', '\0'};
    REC_COPY(r.comampm, lower);
  } else {
    complete = false;
  }
  complete = complete && TAKE(r.comname, FLD_Text(w, ITEM_NAME));
  complete = complete && TAKE(r.comdesc, FLD_Text(w, ITEM_DESC));
  complete = complete && TAKE(r.comdetail, FLD_Text(w, ITEM_DETAIL));
  const char* hour = FLD_Text(w, ITEM_HOUR);
  const char* minute = FLD_Text(w, ITEM_MINUTE);
  complete = complete && hour[0] != '\0' && minute[0] != '\0';
  if (complete) {
    const std::string time = pk::Part2(hour) + pk::Part2(minute);
    if (time.size() < 4) {
      if (!deleting) ALRT_Alert("\nTime not legal");
    } else if (!pk::TimeLegal(time)) {
      ALRT_Alert("Time not legal !!!");
    } else {
      REC_COPY(r.comtime1, time.c_str());
    }
  }
  const char* month = FLD_Text(w, ITEM_MONTH);
  const char* day = FLD_Text(w, ITEM_DAY);
  const char* year = FLD_Text(w, ITEM_YEAR);
  complete = complete && month[0] != '\0' && day[0] != '\0' && year[0] != '\0';
  if (!complete) {
    ALRT_Alert("Data Incomplete to continue !!!\n");
    return;
  }

  const std::string date = pk::DateText(month, day, year);
  if (date.size() == 8 && REC_DateLegal(date.c_str())) {
    REC_COPY(r.comdate1, date.c_str());
    store();
  } else {
    ALRT_Alert("\nDate not legal");
  }
  hide_form(w);
}

}  // namespace

void CommAdd() {
  if (dpcommadd != nullptr && !WND_Exists(dpcommadd)) {  // destroyed behind our back
    dpcommadd = nullptr;
    commform = 0;
    commaddvisible = 0;
  }
  if (commform == 1) {
    ALRT_Alert("Comment Form Already On!!!");
    WIN_ShowAgain(dpcommadd);
    return;
  }
  opened_mode = choiceme;
  WX_SetCursor(CURSOR_BUSY);
  const bool created = commaddvisible == 0;
  if (created) {
    dpcommadd = DLOG_New(2320);
    if (dpcommadd == nullptr) {
      WX_SetCursor(CURSOR_NORMAL);
      ALRT_Alert("Error 2320 ... Cannot find addradd.rsc file or file is corrupted");
      return;
    }
    set_up(dpcommadd);
  }
  WX_SetCursor(CURSOR_NORMAL);
  DLG_SetItem(dpcommadd, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
  if (const char* caption = mode_caption()) DLG_SetItem(dpcommadd, ITEM_ACTION, IA_CAPTION, 11, caption);
  if (opened_mode == 2 || opened_mode == 3)
    fill_from_comment(dpcommadd);
  else if (!created)
    for (const FieldLimit& f : FIELDS) FLD_Set(dpcommadd, f.item, "");
  commaddvisible = 0;
  commform = 1;
  WIN_ShowAgain(dpcommadd);
  WND_SetI(dpcommadd, WA_CURRENT_ITEM, ITEM_MONTH);
}

int MyProcAddComm(WindowPtr window, int item, EVNT_Record* event) {
  if (item == ITEM_CANCEL) {
    FLD_ResetValue(window, item);
    hide_form(window);
  } else if (item == ITEM_ACTION) {
    FLD_ResetValue(window, item);
    save(window);
  }
  return 0;
}

void Comments_Reset() {
  commaddvisible = 0;
  opened_mode = 0;
  std::memset(opened_key, 0, sizeof opened_key);
}
