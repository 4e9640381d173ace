// The client entry form, dialog 2420.
//
// Adds, edits or deletes a client together with the birthday entries of
// its two contact persons (contacts.h). The form is modeless; Cancel and
// every completed save hide it, and the next request shows it again for the
// new action. A request while it is shown only brings it to the front: its
// action and fields stay.
//
// A save fills a client record from the fields and stores it with
// CLIE_StoreClient (store.h): contact 1's entry, contact 2's entry, then
// the client, all or nothing. It changes only the client the form was
// opened for, found again by its key, and that client's own entries, found
// from the birthdates it had when the form was filled. A client name that
// is taken is refused before anything is written (the form stays as it
// is); the alerts of the store follow the birthdates' own.
#include <cstring>

#include "clients/clients.h"
#include "clients/store.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

int clieaddvisible = 0;

namespace {

enum : int {
  ITEM_ACTION = 2,
  ITEM_CANCEL = 3,
  ITEM_CLIENT = 20,
  ITEM_PERSON1 = 29,
  ITEM_BIRTHDATE1 = 31,
  ITEM_PERSON2 = 33,
  ITEM_BIRTHDATE2 = 35,
};

constexpr int ONE_LINE = KF_SINGLE_LINE | KF_FOLLOW_H;

constexpr KitField FIELDS[] = {
    {20, KIT_FIELD(UC2, client), 35, ONE_LINE},
    {21, KIT_FIELD(UC2, personnal), 80, ONE_LINE},
    {22, KIT_FIELD(UC2, street1), 35, ONE_LINE},
    {23, KIT_FIELD(UC2, street2), 35, ONE_LINE},
    {24, KIT_FIELD(UC2, city), 35, ONE_LINE},
    {25, KIT_FIELD(UC2, state), 2, KF_NONE},
    {26, KIT_FIELD(UC2, zip), 15, ONE_LINE},
    {27, KIT_FIELD(UC2, telephone), 15, ONE_LINE},
    {28, KIT_FIELD(UC2, fax), 15, ONE_LINE},
    {29, KIT_FIELD(UC2, person1), 35, KF_NONE},
    {30, KIT_FIELD(UC2, position1), 35, KF_NONE},
    {31, KIT_FIELD(UC2, birthdate1), 8, ONE_LINE},
    {32, KIT_FIELD(UC2, home1), 15, ONE_LINE},
    {33, KIT_FIELD(UC2, person2), 35, KF_NONE},
    {34, KIT_FIELD(UC2, position2), 35, KF_NONE},
    {35, KIT_FIELD(UC2, birthdate2), 8, ONE_LINE},
};

template <std::size_t N>
void copy_text(char (&to)[N], const char* from) {
  std::strncpy(to, from, N - 1);
  to[N - 1] = '\0';
}

// What the form was opened for: the action (`choiceme` is shared by every
// record window) and, for Edit and Delete, the client as stored.
struct Opened {
  int action = 0;
  UC2 client = {};
};
Opened opened;

const char* action_caption(int action) {
  switch (action) {
    case 1: return "\nAdd";
    case 2: return "\nEdit";
    case 3: return "\nDelete";
    default: return nullptr;
  }
}

// The form for the action in `choiceme`: captions, and the fields emptied
// (Add on a form shown before) or filled from uc2[0] (Edit, Delete).
void configure(WindowPtr w, bool reused) {
  opened.action = choiceme;
  DLG_SetItem(w, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
  if (const char* caption = action_caption(choiceme)) DLG_SetItem(w, ITEM_ACTION, IA_CAPTION, 11, caption);
  if (choiceme == 2 || choiceme == 3) {
    KIT_FillFields(w, FIELDS, &uc2[0]);
    opened.client = uc2[0];
  } else if (reused) {
    KIT_BlankFields(w, FIELDS);
  }
}

// A contact's birthdate item as it is to be stored: an 8-character text
// with '-' put in at its third and sixth place (`shown`, for the item),
// when that is a legal date (true).
bool legal_birthdate(WindowPtr w, int item, char (&shown)[9]) {
  const char* typed = FLD_Text(w, item);
  if (std::strlen(typed) != 8) {
    shown[0] = '\0';
    return false;
  }
  std::memcpy(shown, typed, 9);
  shown[2] = '-';
  shown[5] = '-';
  return KIT_DateLegal(shown);
}

void hide() { KIT_HideForm(CLIENT_FAMILY); }

void save(WindowPtr w) {
  const int action = opened.action;
  if (action < 1 || action > 3) return;
  char client[36];
  copy_text(client, FLD_Text(w, ITEM_CLIENT));
  if (client[0] == '\0') {
    ALRT_Alert("Data Incomplete to continue !!!\n");
    return;
  }

  // The client as filled; a contact left empty takes the client's name,
  // a birthdate that is no legal date is stored as none.
  clear_UC2();
  KIT_CopyFields(w, FIELDS, &uc2[0]);
  UC2 filled = uc2[0];
  char shown[2][9];
  bool legal[2];
  for (int c = 0; c < 2; ++c) {
    const char* typed_person = FLD_Text(w, c == 0 ? ITEM_PERSON1 : ITEM_PERSON2);
    REC_CopyField(c == 0 ? filled.person1 : filled.person2, sizeof filled.person1,
                  typed_person[0] != '\0' ? typed_person : client);
    legal[c] = legal_birthdate(w, c == 0 ? ITEM_BIRTHDATE1 : ITEM_BIRTHDATE2, shown[c]);
    REC_CopyField(c == 0 ? filled.birthdate1 : filled.birthdate2, sizeof filled.birthdate1,
                  legal[c] ? shown[c] : NO_BIRTHDATE);
  }

  choiceme = action;
  ClieStoreReport report;
  CLIE_StoreClient(action, action == 1 ? nullptr : &opened.client, action == 3 ? nullptr : &filled,
                   &report);
  const KitFailure& failure = report.failure;
  if (report.outcome == ClieStoreReport::NAME_TAKEN) {  // the form keeps its input
    KIT_AlertChange(failure.action, failure.status, failure.file);
    return;
  }
  if (report.outcome == ClieStoreReport::CLIENT_GONE) {
    KIT_AlertChange(failure.action, failure.status, failure.file);
    hide();
    return;
  }
  for (int c = 0; c < 2; ++c) {
    if (shown[c][0] != '\0') FLD_Set(w, c == 0 ? ITEM_BIRTHDATE1 : ITEM_BIRTHDATE2, shown[c]);
    if (!legal[c] && action != 3)
      ALRT_Alert(c == 0 ? "Contact #1 Birthdate Not Legal" : "Contact #2 Birthdate Not Legal");
  }
  for (int i = 0; i < report.refused_count; ++i)
    KIT_AlertChange(report.refused[i].action, report.refused[i].status, report.refused[i].file);
  const KitFailure& last = report.outcome == ClieStoreReport::STORED ? report.unsettled : failure;
  if (last.action != 0) KIT_AlertChange(last.action, last.status, last.file);
  hide();
}

}  // namespace

void ClieAdd() {
  switch (KIT_OpenForm(CLIENT_FAMILY)) {
    case KIT_CREATED:
      KIT_SetUpFields(dpclieadd, FIELDS);
      WIN_InstallRecordProcs(dpclieadd, MyProcAddClie, MY_ClieCloseProc);
      configure(dpclieadd, false);
      break;
    case KIT_SHOWN_AGAIN:
      WND_SetI(dpclieadd, WA_RESIZABLE, 0);
      configure(dpclieadd, true);
      break;
    case KIT_ALREADY_ON: KIT_ShowForm(CLIENT_FAMILY); return;  // unchanged, in front
    default: return;
  }
  KIT_ShowForm(CLIENT_FAMILY);
  WND_SetI(dpclieadd, WA_CURRENT_ITEM, ITEM_CLIENT);
}

int MyProcAddClie(WindowPtr window, int item, EVNT_Record* event) {
  if (item == ITEM_CANCEL) {
    FLD_ResetValue(window, item);
    hide();
  } else if (item == ITEM_ACTION) {
    save(window);
    if (WND_Exists(window)) FLD_ResetValue(window, item);
  }
  return 0;
}

void Clients_Reset() {
  clieaddvisible = 0;
  opened = Opened{};
}
