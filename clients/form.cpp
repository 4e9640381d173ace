// The client entry form, dialog 2420.
//
// Adds, edits or deletes a client together with the birthday entries of
// its two contact persons (contacts.h). The form is modeless; Cancel and
// every completed save hide it, and the next request shows it again for the
// new action. A request while it is shown only brings it to the front: its
// action and fields stay.
//
// A save writes contact 1's entry, contact 2's entry, then the client. It
// changes only the client the form was opened for, found again by its key,
// and that client's own entries, found from the birthdates it had when the
// form was filled. A client name that is taken
// is refused before anything is written; when the client record itself
// cannot be changed, the entries written for it are taken back.
#include <cstring>

#include "clients/clients.h"
#include "clients/contacts.h"
#include "data/changes.h"
#include "data/read_only.h"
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

constexpr int NAME_LENGTH = 35;

// What the form was opened for: the action (`choiceme` is shared by every
// record window) and, for Edit and Delete, the client's key and its stored
// contacts.
struct Opened {
  KitOpened record;
  char client[36];
  ClieContact contact[2];
};
Opened opened;

void client_key(char* key, const char* name) {
  REC_KeyBlank(key, NAME_LENGTH);
  REC_KeyPut(key, 0, name, NAME_LENGTH);
}

template <std::size_t N>
void copy_text(char (&to)[N], const char* from) {
  std::strncpy(to, from, N - 1);
  to[N - 1] = '\0';
}

void remember_client(const UC2& r) {
  char key[KEYBUF_SIZE];
  client_key(key, r.client);
  KIT_Remember(&opened.record, opened.record.action, DB_CLIENT_IDX, key, NAME_LENGTH);
  copy_text(opened.client, r.client);
  copy_text(opened.contact[0].person, r.person1);
  copy_text(opened.contact[0].birthdate, r.birthdate1);
  copy_text(opened.contact[1].person, r.person2);
  copy_text(opened.contact[1].birthdate, r.birthdate2);
}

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
  opened.record.action = choiceme;
  DLG_SetItem(w, ITEM_CANCEL, IA_CAPTION, 11, "\nCancel");
  if (const char* caption = action_caption(choiceme)) DLG_SetItem(w, ITEM_ACTION, IA_CAPTION, 11, caption);
  if (choiceme == 2 || choiceme == 3) {
    KIT_FillFields(w, FIELDS, &uc2[0]);
    remember_client(uc2[0]);
  } else if (reused) {
    KIT_BlankFields(w, FIELDS);
  }
}

// A contact's birthdate item: an 8-character text with '-' put in at its
// third and sixth place, when that is a legal date; else null, and unless
// `quiet` the contact's message.
const char* legal_birthdate(WindowPtr w, int item, int n, bool quiet, char (&date)[9]) {
  const char* typed = FLD_Text(w, item);
  if (std::strlen(typed) == 8) {
    std::memcpy(date, typed, 9);
    date[2] = '-';
    date[5] = '-';
    FLD_Set(w, item, date);
    if (KIT_DateLegal(date)) return date;
  }
  if (!quiet) ALRT_Alert(n == 1 ? "Contact #1 Birthdate Not Legal" : "Contact #2 Birthdate Not Legal");
  return nullptr;
}

// True when a client other than the one opened is stored under `name`; the
// duplicate-key alert of the action is shown then.
bool name_taken(const char* name, int action) {
  char key[KEYBUF_SIZE];
  client_key(key, name);
  if (action == 2 && std::memcmp(key, opened.record.image, NAME_LENGTH) == 0) return false;
  if (RO_Exists(DB_CLIENT_IDX, key, NAME_LENGTH) == 0) return false;
  error = DT_DUPLICATE;
  KIT_AlertChange(action, DT_DUPLICATE, DB_CLIENT_IDX);
  return true;
}

// Contact `n`: its fields of uc2[0] from the form and, unless the action
// is Delete, its entry in `entry` and that entry's key in `key`.
void read_contact(WindowPtr w, int n, int action, UC1* entry, char* key) {
  UC2& r = uc2[0];
  char* person = n == 1 ? r.person1 : r.person2;
  char* birthdate = n == 1 ? r.birthdate1 : r.birthdate2;
  const char* typed_person = FLD_Text(w, n == 1 ? ITEM_PERSON1 : ITEM_PERSON2);
  char client[36];
  copy_text(client, FLD_Text(w, ITEM_CLIENT));
  char name[36];
  copy_text(name, typed_person[0] != '\0' ? typed_person : client);
  REC_CopyField(person, sizeof r.person1, name);

  char date[9] = {};
  const char* legal = legal_birthdate(w, n == 1 ? ITEM_BIRTHDATE1 : ITEM_BIRTHDATE2, n, action == 3, date);
  REC_CopyField(birthdate, sizeof r.birthdate1, legal != nullptr ? legal : NO_BIRTHDATE);
  if (action == 3) return;
  CLIE_FillContactEntry(n, client, name, legal);
  *entry = uc1[0];
  CLIE_ContactKey(key, n, client, legal);
}

// The schedule steps of one save for both contacts: `old_keys` their
// stored entries (null: none; one entry the two share is contact 1's
// here), `new_keys` and `entries` what they need now (Add, Edit). A
// birthday entry belongs to every record that needs its key (kit.h): an
// owner moving away leaves it to the others (the other contact, an
// address-book entry of the client's name and day) and deletes it only as
// its last owner; a contact whose day has an entry already shares it. An
// entry whose keys a record of another kind holds is refused on its own
// with the schedule's duplicate alert, and the client is saved without it.
int plan_contacts(int action, const char* const old_keys[2], const UC1 entries[2],
                  char new_keys[2][KEYBUF_SIZE], KitStep* steps) {
  char client_key_image[KEYBUF_SIZE];
  client_key(client_key_image, opened.client);
  int count = 0;
  for (int c = 0; c < 2; ++c) {
    const char* old_key = old_keys[c];
    const bool book_needs =
        old_key != nullptr && KIT_BirthdayKeyNeeded(old_key, nullptr, client_key_image);
    if (action == 3) {
      if (old_key != nullptr && !book_needs)
        steps[count++] = {DB_SCHEDULE, 3, DB_DATE1_IDX, old_key, nullptr, nullptr};
      continue;
    }
    const char* new_key = new_keys[c];
    const bool same = old_key != nullptr && KIT_SameBirthday(old_key, new_key);
    if (same && book_needs) continue;  // kept as the address book has it
    const bool needed =
        book_needs || (old_key != nullptr && KIT_SameBirthday(old_key, new_keys[1 - c]));
    const bool shares = !same && ((c == 1 && KIT_SameBirthday(new_key, new_keys[0])) ||
                                  KIT_FindBirthdayEntry(new_key, nullptr));
    // Its own entry rewritten (moved when no one else needs it), or a new one.
    const bool rewrite = same || (old_key != nullptr && !needed && !shares);
    if (!shares) {
      const KitStep* earlier = count > 0 ? &steps[count - 1] : nullptr;
      if (const int key = CLIE_EntryCollides(entries[c], rewrite ? old_key : nullptr, earlier)) {
        error = DT_DUPLICATE;
        KIT_AlertChange(rewrite ? 2 : 1, DT_DUPLICATE, key);
        continue;
      }
      if (rewrite)
        steps[count++] = {DB_SCHEDULE, 2, DB_DATE1_IDX, old_key, new_key, &entries[c]};
      else
        steps[count++] = {DB_SCHEDULE, 1, DB_DATE1_IDX, nullptr, new_key, &entries[c]};
    }
    if (old_key != nullptr && !needed && !rewrite)
      steps[count++] = {DB_SCHEDULE, 3, DB_DATE1_IDX, old_key, nullptr, nullptr};
  }
  return count;
}

void hide() { KIT_HideForm(CLIENT_FAMILY); }

void save(WindowPtr w) {
  const int action = opened.record.action;
  if (action < 1 || action > 3) return;
  char client[36];
  copy_text(client, FLD_Text(w, ITEM_CLIENT));
  if (client[0] == '\0') {
    ALRT_Alert("Data Incomplete to continue !!!\n");
    return;
  }
  if (action != 3 && name_taken(client, action)) return;  // the form keeps its input
  if (!KIT_Reread(opened.record, &uc2[0], sizeof uc2[0])) {  // the client is gone
    hide();
    return;
  }

  // The stored entries, found before anything is written; one entry the
  // two contacts share is handled once.
  char stored[2][KEYBUF_SIZE];
  const char* old_keys[2] = {nullptr, nullptr};
  if (action != 1) {
    for (int c = 0; c < 2; ++c)
      if (CLIE_FindContactEntry(c + 1, opened.client, opened.contact[c], stored[c]))
        old_keys[c] = stored[c];
    if (old_keys[0] != nullptr && old_keys[1] != nullptr &&
        std::memcmp(old_keys[0], old_keys[1], CLIE_KEY_LEN) == 0)
      old_keys[1] = nullptr;
  }

  // Contact 1's entry, contact 2's entry, then the client: all or nothing.
  clear_UC1();
  clear_UC2();
  KIT_CopyFields(w, FIELDS, &uc2[0]);
  UC1 entries[2];
  char new_keys[2][KEYBUF_SIZE];
  for (int n = 1; n <= 2; ++n) read_contact(w, n, action, &entries[n - 1], new_keys[n - 1]);
  KitStep steps[5];
  int count = plan_contacts(action, old_keys, entries, new_keys, steps);
  const UC2 filled = uc2[0];
  char new_client_key[KEYBUF_SIZE];
  client_key(new_client_key, client);
  steps[count++] = {DB_CLIENTS, action, DB_CLIENT_IDX, action == 1 ? nullptr : opened.record.image,
                    action == 3 ? nullptr : new_client_key, action == 3 ? nullptr : &filled};
  choiceme = action;
  if (KIT_ChangeAll(steps, count)) {
    // A shared 1 January entry says "Birthday !!!" while an owner was born
    // that day, else it is an address-book entry's placeholder.
    bool settled = true;
    for (int c = 0; c < 2 && settled; ++c) {
      if (action != 3) settled = KIT_SettleBirthdayEntry(new_keys[c]);
      if (settled && old_keys[c] != nullptr) settled = KIT_SettleBirthdayEntry(old_keys[c]);
    }
  }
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
