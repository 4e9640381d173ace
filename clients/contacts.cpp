// The contacts' birthday entries: building, finding, changing and taking
// back.
#include "clients/contacts.h"

#include <cstring>

#include "addressbook/kit.h"
#include "addressbook/record_helpers.h"
#include "data/changes.h"
#include "data/read_only.h"
#include "data/record_layer.h"

namespace {

const char* placeholder_time(int n) { return n == 1 ? "0001" : "0002"; }

// `text` without its trailing blanks, at most `width` characters.
std::size_t trimmed_length(const char* text, std::size_t width) {
  std::size_t n = strnlen(text, width);
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

bool same_text(const char* a, const char* b, std::size_t width) {
  const std::size_t n = trimmed_length(a, width);
  return n == trimmed_length(b, width) && std::memcmp(a, b, n) == 0;
}

}  // namespace

void CLIE_FillContactEntry(int n, const char* client, const char* person, const char* birthdate) {
  clear_UC1();
  UC1& r = uc1[0];
  REC_COPY(r.date1, birthdate != nullptr ? birthdate : PLACEHOLDER_DATE);
  REC_COPY(r.ampm, "am");
  REC_COPY(r.time1, birthdate != nullptr ? "0000" : placeholder_time(n));
  REC_COPY(r.mode, "Social");
  REC_COPY(r.name, client);
  REC_CopyField(r.detail, 36, person);  // the contact's 35 characters
  REC_COPY(r.other, "0");
  std::memcpy(r.done, "2", 2);
  std::memcpy(r.desc, birthdate != nullptr ? "Birthday !!!        " : "No Birthday Info Yet", 20);
}

void CLIE_ContactKey(char* key, int n, const char* client, const char* birthdate) {
  REC_ScheduleKey(key, birthdate != nullptr ? birthdate : PLACEHOLDER_DATE, "am",
                  birthdate != nullptr ? "0000" : placeholder_time(n), "Social", client);
}

bool CLIE_FindContactEntry(int n, const char* client, const ClieContact& contact,
                           const char* taken, char* key) {
  const bool none = std::strcmp(contact.birthdate, NO_BIRTHDATE) == 0;
  const char* date = none ? PLACEHOLDER_DATE : contact.birthdate;
  const char* person = contact.person[0] != '\0' ? contact.person : client;

  REC_ScheduleKey(key, date, "am", "0000", "Social", client);
  UC1 entry;
  if ((taken == nullptr || std::memcmp(key, taken, CLIE_KEY_LEN) != 0) &&
      RO_Equal(DB_DATE1_IDX, key, &entry, sizeof entry) == 0 &&
      same_text(entry.detail, person, sizeof entry.detail))
    return true;
  REC_ScheduleKey(key, date, "am", placeholder_time(n), "Social", client);
  return RO_Exists(DB_DATE1_IDX, key, CLIE_KEY_LEN) != 0;
}

int CLIE_ChangeEntry(ClieChanges* changes, int action, const char* old_key, const char* new_key) {
  UC1 before{};
  if (action == 2 || action == 3) {
    const UC1 filled = uc1[0];
    error = DT_EQREC(DB_DATE1_IDX, old_key);
    if (error != 0) {
      KIT_AlertChange(action, error, isam_fil);
      return error;
    }
    before = uc1[0];
    uc1[0] = filled;
  }
  const int saved = choiceme;
  choiceme = action;
  dbme8();
  choiceme = saved;
  if (error == 0 && changes->count < 2) {
    ClieChanges::Step& step = changes->steps[changes->count++];
    step.action = action;
    std::memcpy(step.key, action == 3 ? old_key : new_key, CLIE_KEY_LEN);
    step.key[CLIE_KEY_LEN] = '\0';
    step.before = before;
  }
  return error;
}

void CLIE_TakeBack(ClieChanges* changes) {
  const UC1 kept = uc1[0];
  for (int i = changes->count - 1; i >= 0; --i) {
    const ClieChanges::Step& step = changes->steps[i];
    if (step.action == 3) {
      uc1[0] = step.before;
      DT_ADREC(DB_SCHEDULE);
    } else if (DT_EQREC(DB_DATE1_IDX, step.key) == 0) {
      if (step.action == 1) {
        DT_DLREC(DB_SCHEDULE);
      } else {
        uc1[0] = step.before;
        DT_RWREC(DB_SCHEDULE);
      }
    }
  }
  changes->count = 0;
  uc1[0] = kept;
}
