// A client's store with its contacts' birthday entries: the checks before
// anything is written, the plan of the schedule steps, and the change.
#include "clients/store.h"

#include <cstring>

#include "clients/contacts.h"
#include "data/changes.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "kit/record_helpers.h"

namespace {

constexpr int NAME_LENGTH = 35;

void client_key(char* key, const char* name) {
  REC_KeyBlank(key, NAME_LENGTH);
  REC_KeyPut(key, 0, name, NAME_LENGTH);
}

template <std::size_t N>
void copy_text(char (&to)[N], const char* from) {
  std::strncpy(to, from, N - 1);
  to[N - 1] = '\0';
}

// The schedule steps of one store for both contacts: `old_keys` their
// stored entries (null: none; one entry the two share is contact 1's
// here), `new_keys` and `entries` what they need now (Add, Edit). A
// birthday entry belongs to every record that needs its key (kit.h): an
// owner moving away leaves it to the others (the other contact, an
// address-book entry of the client's name and day) and deletes it only as
// its last owner; a contact whose day has an entry already shares it. An
// entry whose keys a record of another kind holds is refused on its own
// (reported with the schedule's duplicate status), and the client is
// stored without it.
int plan_contacts(int action, const char* stored_client_key, const char* const old_keys[2],
                  const UC1 entries[2], char new_keys[2][KEYBUF_SIZE], KitStep* steps,
                  ClieStoreReport* report) {
  int count = 0;
  for (int c = 0; c < 2; ++c) {
    const char* old_key = old_keys[c];
    const bool book_needs =
        old_key != nullptr && KIT_BirthdayKeyNeeded(old_key, nullptr, stored_client_key);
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
        report->refused_contact[report->refused_count] = c + 1;
        report->refused[report->refused_count++] = {rewrite ? 2 : 1, DT_DUPLICATE, key};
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

bool refuse(ClieStoreReport* report, ClieStoreReport::Outcome outcome, int action, int status,
            int file) {
  error = status;
  report->outcome = outcome;
  report->failure = {action, status, file};
  return false;
}

}  // namespace

bool CLIE_StoreClient(int action, const UC2* stored, const UC2* filled, ClieStoreReport* report) {
  ClieStoreReport unwanted;
  if (report == nullptr) report = &unwanted;
  *report = ClieStoreReport{};
  if (action < 1 || action > 3 || (action == 1) != (stored == nullptr) ||
      (action == 3) != (filled == nullptr))
    return false;
  // Copies: the records may live in the buffers the change uses.
  UC2 client{};
  if (filled != nullptr) client = *filled;
  UC2 before{};
  char stored_key[KEYBUF_SIZE] = {};
  if (stored != nullptr) {
    before = *stored;
    client_key(stored_key, before.client);
  }

  // A name another client has, then a stored client that is gone: refused
  // before anything is written.
  char new_client_key[KEYBUF_SIZE] = {};
  if (action != 3) {
    client_key(new_client_key, client.client);
    const bool own = action == 2 && std::memcmp(new_client_key, stored_key, NAME_LENGTH) == 0;
    if (!own && RO_Exists(DB_CLIENT_IDX, new_client_key, NAME_LENGTH) != 0)
      return refuse(report, ClieStoreReport::NAME_TAKEN, action, DT_DUPLICATE, DB_CLIENT_IDX);
  }
  if (action != 1) {
    const int status = DT_EQREC(DB_CLIENT_IDX, stored_key);  // current again, as a form's guard makes it
    if (status != 0) return refuse(report, ClieStoreReport::CLIENT_GONE, action, status, isam_fil);
  }

  // The stored entries, found before anything is written; one entry the
  // two contacts share is handled once.
  char old_entry_keys[2][KEYBUF_SIZE];
  const char* old_keys[2] = {nullptr, nullptr};
  if (action != 1) {
    ClieContact contacts[2];
    copy_text(contacts[0].person, before.person1);
    copy_text(contacts[0].birthdate, before.birthdate1);
    copy_text(contacts[1].person, before.person2);
    copy_text(contacts[1].birthdate, before.birthdate2);
    for (int c = 0; c < 2; ++c)
      if (CLIE_FindContactEntry(c + 1, before.client, contacts[c], old_entry_keys[c]))
        old_keys[c] = old_entry_keys[c];
    if (old_keys[0] != nullptr && old_keys[1] != nullptr &&
        std::memcmp(old_keys[0], old_keys[1], CLIE_KEY_LEN) == 0)
      old_keys[1] = nullptr;
  }

  // What the contacts need now.
  UC1 entries[2];
  char new_keys[2][KEYBUF_SIZE];
  if (action != 3) {
    const char* persons[2] = {client.person1, client.person2};
    const char* birthdates[2] = {client.birthdate1, client.birthdate2};
    for (int c = 0; c < 2; ++c) {
      const char* legal = KIT_DateLegal(birthdates[c]) ? birthdates[c] : nullptr;
      CLIE_FillContactEntry(c + 1, client.client, persons[c], legal);
      entries[c] = uc1[0];
      CLIE_ContactKey(new_keys[c], c + 1, client.client, legal);
    }
  }

  // Contact 1's entry, contact 2's entry, then the client: all or nothing.
  KitStep steps[5];
  int count = plan_contacts(action, stored_key, old_keys, entries, new_keys, steps, report);
  steps[count++] = {DB_CLIENTS, action, DB_CLIENT_IDX, action == 1 ? nullptr : stored_key,
                    action == 3 ? nullptr : new_client_key, action == 3 ? nullptr : &client};
  if (!KIT_TryChangeAll(steps, count, &report->failure)) return false;
  report->outcome = ClieStoreReport::STORED;
  // A shared 1 January entry says "Birthday !!!" while an owner was born
  // that day, else it is an address-book entry's placeholder.
  bool settled = true;
  for (int c = 0; c < 2 && settled; ++c) {
    if (action != 3) settled = KIT_SettleBirthdayEntry(new_keys[c], &report->unsettled);
    if (settled && old_keys[c] != nullptr) settled = KIT_SettleBirthdayEntry(old_keys[c], &report->unsettled);
  }
  return true;
}
