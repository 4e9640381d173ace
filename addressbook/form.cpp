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
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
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

// The edit fields; the birthdate has its own rules on the way in and out.
constexpr KitField FIELDS[] = {
    {ITEM_LAST, KIT_FIELD(UC0, last), 35, KF_SINGLE_LINE},
    {ITEM_FIRST, KIT_FIELD(UC0, first), 35, KF_SINGLE_LINE},
    {ITEM_STREET1, KIT_FIELD(UC0, street1), 35, KF_SINGLE_LINE},
    {ITEM_STREET2, KIT_FIELD(UC0, street2), 35, KF_SINGLE_LINE},
    {ITEM_CITY, KIT_FIELD(UC0, city), 35, KF_SINGLE_LINE},
    {ITEM_STATE, KIT_FIELD(UC0, state), 2, KF_NONE},
    {ITEM_ZIP, KIT_FIELD(UC0, zip), 10, KF_SINGLE_LINE},
    {ITEM_COUNTRY, KIT_FIELD(UC0, country), 35, KF_SINGLE_LINE},
    {ITEM_TELEPHONE, KIT_FIELD(UC0, telephone), 14, KF_SINGLE_LINE},
    {ITEM_BIRTHDATE, KIT_NO_FIELD, 0, 8, KF_SINGLE_LINE},
    {ITEM_COMMENT, KIT_FIELD(UC0, comment), 160, KF_FOLLOW_V},
};

// The action the form was opened for (`choiceme` is shared by every record
// window, so another family's form may have changed it since) and, for Edit
// and Delete, the entry it shows as stored.
KitOpened opened;
UC0 opened_entry;

const char* mode_caption() {
  switch (opened.action) {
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
  if (opened.action != 2 && opened.action != 3) return;
  const UC0& r = uc0[0];
  KIT_FillFields(w, FIELDS, &r);
  if (std::strstr(r.birthdate, NO_BIRTHDATE) == nullptr) FLD_Set(w, ITEM_BIRTHDATE, r.birthdate);
  opened_entry = r;
}

void set_up_new_form(WindowPtr w) {
  KIT_SetUpFields(w, FIELDS);
  WIN_InstallRecordProcs(w, MyProcAdd, MY_CloseProc);
  WND_SetI(w, WA_CURRENT_ITEM, ITEM_LAST);  // typing starts in the last name
}

void save(WindowPtr w) {
  choiceme = opened.action;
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
  KIT_CopyFields(w, FIELDS, &entry);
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
      legal = KIT_DateLegal(birthday);
      if (!legal) ALRT_Alert("Date Not Legal");
    }
  }
  if (!legal) REC_COPY(entry.birthdate, NO_BIRTHDATE);

  // The entry with its birthday entry (KIT_StoreEntry), acting on the
  // entry the form was opened for.
  if (choiceme >= 1 && choiceme <= 3) {
    const UC0 filled = entry;
    KitFailure failure;
    KIT_StoreEntry(choiceme, choiceme == 1 ? nullptr : &opened_entry, choiceme == 3 ? nullptr : &filled,
                   &failure);
    if (failure.action != 0) KIT_AlertChange(failure.action, failure.status, failure.file);
  }
  KIT_HideForm(ADDRESS_FAMILY);
}

}  // namespace

void AddrAdd() {
  opened.action = choiceme;
  switch (KIT_OpenForm(ADDRESS_FAMILY)) {
    case KIT_FAILED: addraddvisible11 = 0; return;
    case KIT_CREATED:
      addraddvisible11 = 1;
      addrform = 1;  // shown as its resource describes it
      set_captions(dpadd);
      fill_from_entry(dpadd);
      set_up_new_form(dpadd);
      return;
    default:  // on (after "AddressBook Form Already On!!!") or hidden: emptied and refilled
      WND_SetI(dpadd, WA_RESIZABLE, 0);
      KIT_BlankFields(dpadd, FIELDS);
      set_captions(dpadd);
      fill_from_entry(dpadd);
      KIT_ShowForm(ADDRESS_FAMILY);
      WND_SetI(dpadd, WA_CURRENT_ITEM, ITEM_LAST);
      return;
  }
}

int MyProcAdd(WindowPtr window, int item, EVNT_Record* event) {
  if (item == ITEM_CANCEL) {
    FLD_ResetValue(window, item);
    KIT_HideForm(ADDRESS_FAMILY);
  } else if (item == ITEM_ACTION) {
    save(window);
    FLD_ResetValue(window, item);
  }
  return 0;
}

void AddressBook_Reset() {
  addraddvisible11 = 0;
  opened = KitOpened{};
  opened_entry = UC0{};
  AddressFamily_Reset();
  RecordHelpers_Reset();
}
