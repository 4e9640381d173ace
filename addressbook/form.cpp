// The address-book entry form, dialog 2120.
//
// Adds, edits or deletes one address-book entry together with its birthday
// entry in the schedule file (a placeholder dated "01-01-92" when no legal
// birthday was given). The form is modeless; Cancel and every completed
// action hide it, and the next request shows the same window again, emptied
// and filled for the new action.
//
// Edit and Delete change only the entry the form was opened for and that
// entry's own birthday entry: the save looks both up again by the keys they
// had when the form was filled, since any read in between (a step in the
// search window, the schedule windows, the calendar) moves the files'
// current records.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "addressbook/addressbook.h"
#include "addressbook/dialog_procs.h"
#include "addressbook/record_helpers.h"
#include "app/open_windows.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "toolkit/toolkit.h"

int addraddvisible11 = 0;

namespace {

enum : int {
  ITEM_ACTION = 2,
  ITEM_CANCEL = 3,
  ITEM_LAST = 4,
  ITEM_FIRST = 5,
  ITEM_STREET1 = 6,
  ITEM_STREET2 = 7,
  ITEM_CITY = 8,
  ITEM_STATE = 9,
  ITEM_ZIP = 10,
  ITEM_COUNTRY = 11,
  ITEM_TELEPHONE = 12,
  ITEM_BIRTHDATE = 13,
  ITEM_COMMENT = 14,
};

struct FieldLimit {
  int item;
  int max_length;
  bool single_line;  // one unwrapped line; otherwise scrolls with the caret
};
constexpr FieldLimit FIELDS[] = {
    {ITEM_LAST, 35, true},      {ITEM_FIRST, 35, true},   {ITEM_STREET1, 35, true},
    {ITEM_STREET2, 35, true},   {ITEM_CITY, 35, true},    {ITEM_STATE, 2, false},
    {ITEM_ZIP, 10, true},       {ITEM_COUNTRY, 35, true}, {ITEM_TELEPHONE, 14, true},
    {ITEM_BIRTHDATE, 8, true},  {ITEM_COMMENT, 160, false},
};

// The action the form was opened for: `choiceme` is shared by every record
// window, so another family's form may have changed it since.
int opened_mode = 0;
// The keys of the entry the form was opened for (Edit and Delete).
char opened_name_key[NAME_KEY_LEN + 1];
char opened_birthday_key[SCHEDULE_KEY_LEN + 1];

const char* mode_caption() {
  switch (opened_mode) {
    case 1: return "\nAdd";
    case 2: return "\nEdit";
    case 3: return "\nDelete";
    default: return nullptr;
  }
}

void set_captions(WindowPtr w) {
  DLG_SetItem(w, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
  if (const char* caption = mode_caption()) DLG_SetItem(w, ITEM_ACTION, IA_CAPTION, 11, caption);
}

// Edit and Delete: the fields show uc0[0], and the form remembers which
// entry that is.
void fill_from_entry(WindowPtr w) {
  if (opened_mode != 2 && opened_mode != 3) return;
  const UC0& r = uc0[0];
  FLD_Set(w, ITEM_LAST, r.last);
  FLD_Set(w, ITEM_FIRST, r.first);
  FLD_Set(w, ITEM_STREET1, r.street1);
  FLD_Set(w, ITEM_STREET2, r.street2);
  FLD_Set(w, ITEM_CITY, r.city);
  FLD_Set(w, ITEM_STATE, r.state);
  FLD_Set(w, ITEM_ZIP, r.zip);
  FLD_Set(w, ITEM_COUNTRY, r.country);
  FLD_Set(w, ITEM_TELEPHONE, r.telephone);
  if (std::strstr(r.birthdate, NO_BIRTHDATE) == nullptr) FLD_Set(w, ITEM_BIRTHDATE, r.birthdate);
  FLD_Set(w, ITEM_COMMENT, r.comment);
  REC_NameKey(opened_name_key, r.last, r.first);
  REC_BirthdayKey(opened_birthday_key, r.birthdate, r.last);
}

void set_up_new_form(WindowPtr w) {
  WND_SetI(w, WA_RESIZABLE, 0);
  WND_SetI(w, WA_ICONIZABLE, 0);
  for (const FieldLimit& f : FIELDS) {
    if (f.item == ITEM_COMMENT)
      DLG_SetIItem(w, f.item, IA_FOLLOW_CARET_V, 1);
    else if (f.single_line)
      DLG_SetIItem(w, f.item, IA_SINGLE_LINE, 1);
    FLD_Limit(w, f.item, f.max_length);
  }
  WIN_InstallRecordProcs(w, MyProcAdd, MY_CloseProc);
  WND_SetI(w, WA_CURRENT_ITEM, ITEM_LAST);  // typing starts in the last name
}

// Hides the form and gives the front to the search window when it is on,
// else to the window that lay behind the form.
void hide_form(WindowPtr w) {
  addrform = 0;
  WindowPtr behind = WND_Next(w);
  WindowPtr then_select =
      (dpsear != nullptr && addraddon == 1 && WND_Exists(dpsear)) ? dpsear : behind;
  WIN_Hide(w, then_select);
}

void alert_failure(int mode, int status, int file) {
  const char* format = mode == 1   ? "\nUnable to add record error=%d file number=%d"
                       : mode == 2 ? "\nUnable to edit record error=%d file number=%d"
                                   : "\nUnable to delete record error=%d file number=%d";
  ALRT_Alert(format, status, file);
}

// True when another entry of the book has the same birthday key as the
// entry the form was opened for (the same last name, and the same birthday
// or none): the birthday entry under that key then stands for it as well.
// Entries with the same last name lie next to each other in name order.
// Moves the address book's current record.
bool birthday_entry_shared() {
  char key[KEYBUF_SIZE];
  for (bool backwards : {true, false}) {
    if (DT_EQREC(DB_LAST_IDX, opened_name_key) != 0) return false;
    while ((backwards ? DT_PVREC(DB_LAST_IDX) : DT_NXREC(DB_LAST_IDX)) == 0) {
      REC_NameKey(key, uc0[0].last, uc0[0].first);
      if (std::memcmp(key, opened_name_key, 35) != 0) break;
      REC_BirthdayKey(key, uc0[0].birthdate, uc0[0].last);
      if (std::memcmp(key, opened_birthday_key, SCHEDULE_KEY_LEN) == 0) return true;
    }
  }
  return false;
}

// Edit or Delete of the entry the form was opened for, from the filled
// uc0[0] and uc1[0]. Both records are looked up again by their keys so that
// they are the files' current records. The birthday entry changes with the
// entry only when it is the entry's own: when it is missing, Edit adds one
// and Delete leaves the schedule alone; when another entry shares it, it
// stays for that entry, and Edit adds one of the entry's own if the birthday
// key changed.
void change_opened_entry() {
  const UC0 filled_entry = uc0[0];
  const UC1 filled_birthday = uc1[0];

  int status = DT_EQREC(DB_LAST_IDX, opened_name_key);
  if (status != 0) {
    error = status;
    alert_failure(choiceme, status, isam_fil);
    return;
  }
  bool own_birthday_entry = DT_EQREC(DB_DATE1_IDX, opened_birthday_key) == 0;
  const bool shared = own_birthday_entry && birthday_entry_shared();
  if (shared) own_birthday_entry = false;
  DT_EQREC(DB_LAST_IDX, opened_name_key);  // current again after the look around
  uc0[0] = filled_entry;
  uc1[0] = filled_birthday;
  if (own_birthday_entry) {
    dbme1();
    return;
  }
  status = choiceme == 2 ? DT_RWREC(DB_ADDRESS) : DT_DLREC(DB_ADDRESS);
  error = status;
  if (status != 0) {
    alert_failure(choiceme, status, isam_fil);
    return;
  }
  if (choiceme != 2) return;
  char new_key[KEYBUF_SIZE];
  REC_KeyBlank(new_key, SCHEDULE_KEY_LEN);
  std::memcpy(new_key, filled_birthday.date1, 8);
  std::memcpy(new_key + 8, "am0000Social              ", 26);
  std::memcpy(new_key + 34, filled_birthday.name, 35);
  if (shared && std::memcmp(new_key, opened_birthday_key, SCHEDULE_KEY_LEN) == 0) return;
  error = DT_ADREC(DB_SCHEDULE);
  if (error != 0) alert_failure(1, error, isam_fil);
}

void save(WindowPtr w) {
  choiceme = opened_mode;
  clear_UC0();
  clear_UC1();
  UC0& entry = uc0[0];

  char last[36] = {};
  std::strncpy(last, FLD_Text(w, ITEM_LAST), 35);
  if (last[0] != '\0') {
    REC_COPY(entry.last, last);
    REC_COPY(uc1[0].name, last);
    std::memcpy(uc1[0].done, "2", 2);
  }
  const char* first = FLD_Text(w, ITEM_FIRST);
  if (last[0] == '\0' || first[0] == '\0') {
    ALRT_Alert("Data Incomplete to continue !!!\n");
    return;
  }
  REC_COPY(entry.first, first);
  REC_COPY(entry.street1, FLD_Text(w, ITEM_STREET1));
  REC_COPY(entry.street2, FLD_Text(w, ITEM_STREET2));
  REC_COPY(entry.city, FLD_Text(w, ITEM_CITY));
  REC_COPY(entry.state, FLD_Text(w, ITEM_STATE));
  REC_COPY(entry.zip, FLD_Text(w, ITEM_ZIP));
  REC_COPY(entry.country, FLD_Text(w, ITEM_COUNTRY));
  REC_COPY(entry.telephone, FLD_Text(w, ITEM_TELEPHONE));
  REC_COPY(entry.comment, FLD_Text(w, ITEM_COMMENT));

  // The birthdate: exactly 8 characters, with '-' put in at the third and
  // sixth place; anything else is no birthday.
  char birthday[9] = {};
  bool legal = false;
  const char* typed = FLD_Text(w, ITEM_BIRTHDATE);
  if (std::strlen(typed) == 8) {
    std::memcpy(birthday, typed, 8);
    birthday[2] = '-';
    birthday[5] = '-';
    FLD_Set(w, ITEM_BIRTHDATE, birthday);
    REC_COPY(entry.birthdate, birthday);
    if (choiceme != 3) {
      legal = REC_DateLegal(birthday);
      if (!legal) ALRT_Alert("Date Not Legal");
    }
  }
  REC_FillBirthdayEntry(last, legal ? birthday : nullptr);
  if (!legal) REC_COPY(entry.birthdate, NO_BIRTHDATE);

  if (choiceme == 1)
    dbme1();
  else if (choiceme == 2 || choiceme == 3)
    change_opened_entry();
  hide_form(w);
}

}  // namespace

void AddrAdd() {
  opened_mode = choiceme;
  if (dpadd != nullptr && !WND_Exists(dpadd)) {  // destroyed behind our back
    dpadd = nullptr;
    addrform = 0;
    addraddvisible11 = 0;
  }
  if (addrform == 0 && addraddvisible11 == 0) {
    WX_SetCursor(CURSOR_BUSY);
    dpadd = DLOG_New(2120);
    WX_SetCursor(CURSOR_NORMAL);
    if (dpadd == nullptr) {
      ALRT_Alert("Error 2120 ... Cannot find addradd.rsc file or file is corrupted");
      return;
    }
    addrform = 1;
    addraddvisible11 = 1;
    set_captions(dpadd);
    fill_from_entry(dpadd);
    set_up_new_form(dpadd);
    return;
  }

  if (addrform == 1) ALRT_Alert("AddressBook Form Already On!!!");
  if (addraddvisible11 == 1 && dpadd != nullptr) {
    WND_SetI(dpadd, WA_RESIZABLE, 0);
    DLG_SetItem(dpadd, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
    for (int item = ITEM_LAST; item <= ITEM_COMMENT; ++item) FLD_Set(dpadd, item, "");
    if (const char* caption = mode_caption()) DLG_SetItem(dpadd, ITEM_ACTION, IA_CAPTION, 11, caption);
    fill_from_entry(dpadd);
    WIN_ShowAgain(dpadd);
    WND_SetI(dpadd, WA_CURRENT_ITEM, ITEM_LAST);
    addrform = 1;
  }
}

int MyProcAdd(WindowPtr window, int item, EVNT_Record* event) {
  if (item == ITEM_CANCEL) {
    FLD_ResetValue(window, item);
    hide_form(window);
  } else if (item == ITEM_ACTION) {
    save(window);
    FLD_ResetValue(window, item);
  }
  return 0;
}

void AddressBook_Reset() {
  addraddvisible11 = 0;
  opened_mode = 0;
  RecordHelpers_Reset();
}
