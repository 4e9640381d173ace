// The kit's all-or-nothing changes, the birthday entries' sharing rule and
// the store of an address-book entry with its birthday entry.
#include <cstring>

#include "data/changes.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"

namespace {

constexpr int RECORD_MAX = 512;

// Buffer 0 of a data file's record kind.
void* buffer0(int file, std::size_t* size) {
  switch (file) {
    case DB_ADDRESS: *size = sizeof uc0[0]; return &uc0[0];
    case DB_SCHEDULE: *size = sizeof uc1[0]; return &uc1[0];
    case DB_CLIENTS: *size = sizeof uc2[0]; return &uc2[0];
    case DB_COMMENTS: *size = sizeof uc3[0]; return &uc3[0];
    default: *size = 0; return nullptr;
  }
}

struct Done {
  const KitStep* step;
  unsigned char before[RECORD_MAX];  // 2, 3: the record as it was
};

// Takes a step back; best effort, as the change it undoes succeeded a
// moment ago.
void undo(const Done& d) {
  const KitStep& s = *d.step;
  std::size_t size = 0;
  void* buf = buffer0(s.file, &size);
  switch (s.action) {
    case 1:
      if (DT_EQREC(s.key, s.new_image) == 0) DT_DLREC(s.file);
      break;
    case 2:
      if (DT_EQREC(s.key, s.new_image) == 0) {
        std::memcpy(buf, d.before, size);
        DT_RWREC(s.file);
      }
      break;
    case 3:
      std::memcpy(buf, d.before, size);
      DT_ADREC(s.file);
      break;
    default: break;
  }
}

void schedule_key(char* key, const char* date, const char* time, const char* name) {
  REC_ScheduleKey(key, date, "am", time, "Social", name);
}

}  // namespace

bool KIT_TryChangeAll(const KitStep* steps, int count, KitFailure* failure) {
  static_assert(sizeof(UC2) <= RECORD_MAX);
  Done done[8];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const KitStep& s = steps[i];
    std::size_t size = 0;
    void* buf = buffer0(s.file, &size);
    int status = buf == nullptr || n == 8 ? 48 : 0;
    int file = s.file;
    if (status == 0 && (s.action == 2 || s.action == 3)) {
      status = DT_EQREC(s.key, s.image);
      if (status == 0) std::memcpy(done[n].before, buf, size);
      else file = isam_fil;
    }
    if (status == 0) {
      if (s.action == 1 || s.action == 2) std::memcpy(buf, s.record, size);
      status = s.action == 1 ? DT_ADREC(s.file) : s.action == 2 ? DT_RWREC(s.file) : DT_DLREC(s.file);
      file = isam_fil;
    }
    if (status != 0) {
      while (n > 0) undo(done[--n]);
      error = status;
      isam_fil = file;  // the undo may have moved it
      if (failure != nullptr) *failure = {s.action, status, file};
      return false;
    }
    done[n++].step = &s;
  }
  error = 0;
  return true;
}

bool KIT_ChangeAll(const KitStep* steps, int count) {
  KitFailure failure;
  if (KIT_TryChangeAll(steps, count, &failure)) return true;
  KIT_AlertChange(failure.action, failure.status, failure.file);
  return false;
}

bool KIT_SameBirthday(const char* a, const char* b) {
  return std::memcmp(a, b, 6) == 0 &&
         std::memcmp(a + 8, b + 8, SCHEDULE_KEY_LEN - 8) == 0;  // mm-dd-, then past the year
}

namespace {

// A birthday entry of another year says so: "Birthday !!!" (wherever the
// schedule window left it) or the placeholder's "No Birthday Info Yet". An
// entry of the user's own that merely has the same month and day, time,
// kind and name is none.
bool is_birthday_entry(const UC1& e) {
  return std::strstr(e.desc, "Birthday !!!") != nullptr ||
         std::strncmp(e.desc, "No Birthday Info Yet", 20) == 0;
}

}  // namespace

bool KIT_FindBirthdayEntry(const char* key, char* stored) {
  if (RO_Exists(DB_DATE1_IDX, key, DB_DATE1_IDX_LEN) == 1) {
    if (stored != nullptr && stored != key) std::memcpy(stored, key, SCHEDULE_KEY_LEN + 1);
    return true;
  }
  UC1 found;
  // dana1_idx: done 1, month-day 5, then am, time, kind and name as in date1_idx.
  char image[KEYBUF_SIZE];
  image[0] = '2';
  std::memcpy(image + 1, key, 5);
  std::memcpy(image + 6, key + 8, SCHEDULE_KEY_LEN - 8);
  if (RO_Equal(DB_DANA1_IDX, image, &found, sizeof found) != 0 || !is_birthday_entry(found))
    return false;
  if (stored != nullptr)
    REC_ScheduleKey(stored, found.date1, found.ampm, found.time1, found.mode, found.name);
  return true;
}

bool KIT_BirthdayKeyNeeded(const char* key, const char* except_entry, const char* except_client) {
  const char* name = key + 34;  // 35 bytes, blank-padded
  char other[KEYBUF_SIZE];

  // Address-book entries of that last name.
  UC0 entry;
  RO_Cursor cursor;
  for (int rc = RO_First(DB_LAST_IDX, name, 35, &entry, sizeof entry, &cursor); rc == 0;
       rc = RO_Next(&cursor, &entry, sizeof entry)) {
    REC_NameKey(other, entry.last, entry.first);
    if (except_entry != nullptr && std::memcmp(other, except_entry, NAME_KEY_LEN) == 0) continue;
    REC_BirthdayKey(other, entry.birthdate, entry.last);
    if (KIT_SameBirthday(other, key)) return true;
  }

  // The client of that name and its two contacts.
  if (except_client != nullptr && std::memcmp(except_client, name, 35) == 0) return false;
  UC2 client;
  if (RO_Equal(DB_CLIENT_IDX, name, &client, sizeof client) != 0) return false;
  const char* birthdates[] = {client.birthdate1, client.birthdate2};
  const char* placeholder_times[] = {"0001", "0002"};
  for (int c = 0; c < 2; ++c) {
    if (KIT_DateLegal(birthdates[c]))
      schedule_key(other, birthdates[c], "0000", client.client);
    else
      schedule_key(other, PLACEHOLDER_DATE, placeholder_times[c], client.client);
    if (KIT_SameBirthday(other, key)) return true;
  }
  return false;
}

bool KIT_SettleBirthdayEntry(const char* key, KitFailure* failure) {
  char stored[KEYBUF_SIZE];
  if (!KIT_FindBirthdayEntry(key, stored)) return true;
  if (std::memcmp(stored + 10, "0000", 4) != 0) return true;  // a contact's placeholder
  UC1 entry;
  if (RO_Equal(DB_DATE1_IDX, stored, &entry, sizeof entry) != 0 || !is_birthday_entry(entry))
    return true;  // gone, or the user's own
  const bool marked = std::strstr(entry.desc, "Birthday !!!") != nullptr;

  // Its owners: whether any was born that day (the first one's entry is
  // kept in `wanted`) and whether any has no birthday.
  char name[36];
  std::memcpy(name, stored + 34, 35);
  name[35] = '\0';
  for (int i = 34; i >= 0 && name[i] == ' '; --i) name[i] = '\0';
  char other[KEYBUF_SIZE];
  bool born = false, placeholder = false;
  UC1 wanted;
  UC0 e;
  RO_Cursor cursor;
  for (int rc = RO_First(DB_LAST_IDX, stored + 34, 35, &e, sizeof e, &cursor); rc == 0;
       rc = RO_Next(&cursor, &e, sizeof e)) {
    REC_BirthdayKey(other, e.birthdate, e.last);
    if (!KIT_SameBirthday(other, stored)) continue;
    if (!KIT_DateLegal(e.birthdate)) {
      placeholder = true;
    } else if (!born) {
      born = true;
      REC_FillBirthdayEntry(e.last, e.birthdate);
      wanted = uc1[0];
    }
  }
  UC2 client;
  if (!born && RO_Equal(DB_CLIENT_IDX, stored + 34, &client, sizeof client) == 0) {
    const char* persons[] = {client.person1, client.person2};
    const char* birthdates[] = {client.birthdate1, client.birthdate2};
    for (int c = 0; c < 2 && !born; ++c) {
      if (!KIT_DateLegal(birthdates[c])) continue;
      schedule_key(other, birthdates[c], "0000", client.client);
      if (!KIT_SameBirthday(other, stored)) continue;
      born = true;
      REC_FillContactEntry(c + 1, client.client, persons[c], birthdates[c]);
      wanted = uc1[0];
    }
  }
  if (born == marked || (!born && !placeholder)) return true;
  if (!born) {
    REC_FillBirthdayEntry(name, nullptr);
    wanted = uc1[0];
  }
  char wanted_key[KEYBUF_SIZE];
  REC_ScheduleKey(wanted_key, wanted.date1, "am", "0000", "Social", name);
  const KitStep rewrite = {DB_SCHEDULE, 2, DB_DATE1_IDX, stored, wanted_key, &wanted};
  return KIT_TryChangeAll(&rewrite, 1, failure);
}

bool KIT_StoreEntry(int action, const UC0* stored, const UC0* filled, KitFailure* failure) {
  if (failure != nullptr) *failure = {};
  if (action < 1 || action > 3 || (action == 1) != (stored == nullptr) ||
      (action == 3) != (filled == nullptr))
    return false;
  // Copies: the records may live in the buffers the change uses.
  UC0 entry{};
  UC1 birthday{};
  char name_key[KEYBUF_SIZE] = {};
  char birthday_key[KEYBUF_SIZE] = {};
  if (filled != nullptr) {
    entry = *filled;
    REC_NameKey(name_key, entry.last, entry.first);
    REC_FillBirthdayEntry(entry.last, KIT_DateLegal(entry.birthdate) ? entry.birthdate : nullptr);
    birthday = uc1[0];
    REC_ScheduleKey(birthday_key, birthday.date1, "am", "0000", "Social", birthday.name);
  }
  char stored_key[KEYBUF_SIZE] = {};
  char stored_birthday_key[KEYBUF_SIZE] = {};
  if (stored != nullptr) {
    REC_NameKey(stored_key, stored->last, stored->first);
    REC_BirthdayKey(stored_birthday_key, stored->birthdate, stored->last);
  }

  KitStep steps[3];
  int n = 0;
  steps[n++] = {DB_ADDRESS, action, DB_LAST_IDX, stored != nullptr ? stored_key : nullptr,
                filled != nullptr ? name_key : nullptr, filled != nullptr ? &entry : nullptr};
  char old_key[KEYBUF_SIZE];
  const bool old_exists = action != 1 && KIT_FindBirthdayEntry(stored_birthday_key, old_key);
  const bool old_needed = old_exists && KIT_BirthdayKeyNeeded(old_key, stored_key, nullptr);
  const bool same = action != 3 && old_exists && KIT_SameBirthday(birthday_key, old_key);
  const bool new_exists = action != 3 && (same || KIT_FindBirthdayEntry(birthday_key, nullptr));
  if (action != 3 && !new_exists)
    steps[n++] = {DB_SCHEDULE, 1, DB_DATE1_IDX, nullptr, birthday_key, &birthday};
  if (action == 2 && same && !old_needed && std::memcmp(old_key, birthday_key, SCHEDULE_KEY_LEN) != 0)
    steps[n++] = {DB_SCHEDULE, 2, DB_DATE1_IDX, old_key, birthday_key, &birthday};
  if (old_exists && !old_needed && (action == 3 || !same))
    steps[n++] = {DB_SCHEDULE, 3, DB_DATE1_IDX, old_key, nullptr, nullptr};
  if (!KIT_TryChangeAll(steps, n, failure)) return false;
  // A shared 1 January entry says "Birthday !!!" while an owner was born
  // that day, else it is the placeholder.
  const bool settled = action == 3 || KIT_SettleBirthdayEntry(birthday_key, failure);
  if (settled && old_exists) KIT_SettleBirthdayEntry(old_key, failure);
  return true;
}
