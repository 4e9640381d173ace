// The client form's save (clients/form.cpp) on records instead of a window.
#include "tools/sync/client_store.h"

#include <cstring>

#include "clients/contacts.h"
#include "data/changes.h"
#include "data/record_layer.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "toolkit/alert.h"

namespace orvsync {
namespace {

// Turns the adding, changing or deleting of one client into a short list of database steps and
// hands them to KIT_ChangeAll in a single call. StoreClient first looks up the schedule entries
// the stored contacts have, then builds the entries and keys for the filled record; PlanContacts
// compares the two and plans at most one schedule step per contact. The client's own step comes
// last. While the steps run, g_alert catches the alert text, which becomes the reason given back
// on failure.
constexpr int kNameLength = 35;

void ClientKey(char* key, const char* name) {
  REC_KeyBlank(key, kNameLength);
  REC_KeyPut(key, 0, name, kNameLength);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.front() == '\n') s.erase(0, 1);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The alert handler is a plain function without a context argument, so the place for its text has
// to be global. It is set only around KIT_ChangeAll; a second alert replaces the first.
std::string* g_alert = nullptr;
int KeepAlert(const char* text) {
  if (g_alert != nullptr) *g_alert = text;
  return 1;
}

// The schedule steps of both contacts, as the form plans them: an owner
// moving away leaves a shared entry to the others and deletes it only as
// its last owner; a contact whose day has an entry already shares it.
int PlanContacts(int action, const char* client, const char* const old_keys[2], const UC1 entries[2],
                 char new_keys[2][KEYBUF_SIZE], KitStep* steps, std::string* why) {
  char client_key[KEYBUF_SIZE];
  ClientKey(client_key, client);
  int count = 0;
  for (int c = 0; c < 2; ++c) {
    const char* old_key = old_keys[c];
    // An entry that others need is neither rewritten nor deleted in any branch below.
    const bool book_needs = old_key != nullptr && KIT_BirthdayKeyNeeded(old_key, nullptr, client_key);
    if (action == 3) {
      if (old_key != nullptr && !book_needs) steps[count++] = {DB_SCHEDULE, 3, DB_DATE1_IDX, old_key, nullptr, nullptr};
      continue;
    }
    const char* new_key = new_keys[c];
    const bool same = old_key != nullptr && KIT_SameBirthday(old_key, new_key);
    if (same && book_needs) continue;
    // The other contact counts too: if contact 1 leaves 03-01 while contact 2 moves to it, the old
    // entry stays for contact 2 and contact 1 is given another.
    const bool needed = book_needs || (old_key != nullptr && KIT_SameBirthday(old_key, new_keys[1 - c]));
    // Contact 2 is also compared with contact 1's new key, because that entry is only planned and
    // a search of the store would miss it.
    const bool shares =
        !same && ((c == 1 && KIT_SameBirthday(new_key, new_keys[0])) || KIT_FindBirthdayEntry(new_key, nullptr));
    const bool rewrite = same || (old_key != nullptr && !needed && !shares);
    if (!shares) {
      const KitStep* earlier = count > 0 ? &steps[count - 1] : nullptr;
      if (CLIE_EntryCollides(entries[c], rewrite ? old_key : nullptr, earlier) != 0) {
        *why = "contact " + std::to_string(c + 1) + "'s birthday entry is taken in the schedule: stored without it";
        continue;
      }
      if (rewrite) steps[count++] = {DB_SCHEDULE, 2, DB_DATE1_IDX, old_key, new_key, &entries[c]};
      else steps[count++] = {DB_SCHEDULE, 1, DB_DATE1_IDX, nullptr, new_key, &entries[c]};
    }
    if (old_key != nullptr && !needed && !rewrite)
      steps[count++] = {DB_SCHEDULE, 3, DB_DATE1_IDX, old_key, nullptr, nullptr};
  }
  return count;
}

}  // namespace

bool StoreClient(const UC2* stored, const UC2* filled, std::string* why) {
  const int action = stored == nullptr ? 1 : filled == nullptr ? 3 : 2;
  char stored_keys[2][KEYBUF_SIZE];
  const char* old_keys[2] = {nullptr, nullptr};
  char old_client_key[KEYBUF_SIZE];
  if (stored != nullptr) {
    ClientKey(old_client_key, stored->client);
    ClieContact c[2] = {};
    std::strncpy(c[0].person, stored->person1, 35);
    std::strncpy(c[0].birthdate, stored->birthdate1, 8);
    std::strncpy(c[1].person, stored->person2, 35);
    std::strncpy(c[1].birthdate, stored->birthdate2, 8);
    for (int n = 0; n < 2; ++n)
      if (CLIE_FindContactEntry(n + 1, stored->client, c[n], stored_keys[n])) old_keys[n] = stored_keys[n];
    // Two contacts on one entry: only the first keeps the key, or the plan could touch the same
    // entry twice.
    if (old_keys[0] != nullptr && old_keys[1] != nullptr && std::memcmp(old_keys[0], old_keys[1], CLIE_KEY_LEN) == 0)
      old_keys[1] = nullptr;
  }
  UC1 entries[2];
  char new_keys[2][KEYBUF_SIZE] = {};
  if (filled != nullptr)
    for (int n = 1; n <= 2; ++n) {
      const char* birthdate = n == 1 ? filled->birthdate1 : filled->birthdate2;
      const bool legal = REC_DateLegal(birthdate);
      CLIE_FillContactEntry(n, filled->client, n == 1 ? filled->person1 : filled->person2,
                            legal ? birthdate : nullptr);
      // Both contacts are filled through the same uc1[0], so the entry is copied out before the
      // next round overwrites it.
      entries[n - 1] = uc1[0];
      CLIE_ContactKey(new_keys[n - 1], n, filled->client, legal ? birthdate : nullptr);
    }
  KitStep steps[5];
  std::string note;
  int count = PlanContacts(action, (stored ? stored : filled)->client, old_keys, entries, new_keys, steps, &note);
  char new_client_key[KEYBUF_SIZE];
  if (filled != nullptr) ClientKey(new_client_key, filled->client);
  steps[count++] = {DB_CLIENTS, action, DB_CLIENT_IDX, stored ? old_client_key : nullptr,
                    filled ? new_client_key : nullptr, filled};
  std::string alert;
  g_alert = &alert;
  AlertHandler previous = ALRT_SetHandler(KeepAlert);
  const bool ok = KIT_ChangeAll(steps, count);
  // Handler and pointer are put back on failure as well; alert is a local string and must not be
  // written to after the return.
  ALRT_SetHandler(previous);
  g_alert = nullptr;
  if (!ok) *why = Trimmed(alert).empty() ? "the store answered status " + std::to_string(error) : Trimmed(alert);
  else *why = note;
  return ok;
}

}  // namespace orvsync
