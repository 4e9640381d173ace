// The contacts' birthday entries: building, finding, and the keys they
// would take.
#include "clients/contacts.h"

#include <cstring>

#include "data/read_only.h"
#include "data/record_layer.h"
#include "kit/record_helpers.h"

namespace {

// Builds and looks up the schedule entries that carry a client's two contact birthdays, and tests
// whether a new entry's keys are free. A contact without a birthdate gets the placeholder date,
// and its number then sets the time, 0001 or 0002, so that the two entries of one client keep
// different keys. The lookup and the collision test only read the file.
const char* placeholder_time(int n) { return n == 1 ? "0001" : "0002"; }

}  // namespace

void CLIE_FillContactEntry(int n, const char* client, const char* person, const char* birthdate) {
  REC_FillContactEntry(n, client, person, birthdate);
}

void CLIE_ContactKey(char* key, int n, const char* client, const char* birthdate) {
  REC_ScheduleKey(key, birthdate != nullptr ? birthdate : PLACEHOLDER_DATE, "am",
                  birthdate != nullptr ? "0000" : placeholder_time(n), "Social", client);
}

// A real birthdate is tried at time 0000 first, then at the contact's placeholder time; without
// one only the latter counts. On false, `key` holds the placeholder-time key.
bool CLIE_FindContactEntry(int n, const char* client, const ClieContact& contact, char* key) {
  const bool none = std::strcmp(contact.birthdate, NO_BIRTHDATE) == 0;
  const char* date = none ? PLACEHOLDER_DATE : contact.birthdate;
  REC_ScheduleKey(key, date, "am", "0000", "Social", client);
  if (!none && KIT_FindBirthdayEntry(key, key)) return true;
  REC_ScheduleKey(key, date, "am", placeholder_time(n), "Social", client);
  return RO_Exists(DB_DATE1_IDX, key, CLIE_KEY_LEN) != 0;
}

namespace {

// The image of schedule key `key` cut from a blank-padded entry; its length.
int key_image(int key, const UC1& e, char* out) {
  // Fields are joined without separators or terminators: the date key is 8 + 2 + 4 + 20 + 35 = 69
  // bytes.
  char* p = out;
  auto put = [&p](const char* field, int n) {
    std::memcpy(p, field, static_cast<std::size_t>(n));
    p += n;
  };
  switch (key) {
    case DB_DATE1_IDX:
      put(e.date1, 8), put(e.ampm, 2), put(e.time1, 4), put(e.mode, 20), put(e.name, 35);
      break;
    case DB_NAME1_IDX: put(e.name, 35), put(e.date1, 8), put(e.ampm, 2), put(e.time1, 4); break;
    case DB_DANA1_IDX:
      put(e.done, 1), put(e.date1, 5), put(e.ampm, 2), put(e.time1, 4), put(e.mode, 20),
          put(e.name, 35);
      break;
    default: break;
  }
  return static_cast<int>(p - out);
}

}  // namespace

// Returns the first key already taken, or 0. `earlier` is a step whose effect the file may not
// show yet: its new record occupies keys, and its old date key counts as free if deleted or
// changed.
int CLIE_EntryCollides(const UC1& entry, const char* own_key, const KitStep* earlier) {
  const UC1* pending = nullptr;
  const char* vacated = nullptr;
  if (earlier != nullptr) {
    if (earlier->action != 3) pending = static_cast<const UC1*>(earlier->record);
    if (earlier->action == 3 ||
        (earlier->action == 2 && std::memcmp(earlier->image, earlier->new_image, CLIE_KEY_LEN) != 0))
      vacated = earlier->image;
  }
  for (int key : {DB_DATE1_IDX, DB_NAME1_IDX, DB_DANA1_IDX}) {
    char image[KEYBUF_SIZE], other[KEYBUF_SIZE];
    const int length = key_image(key, entry, image);
    if (pending != nullptr && key_image(key, *pending, other) == length &&
        std::memcmp(image, other, static_cast<std::size_t>(length)) == 0)
      return key;
    // Whichever index matched, the found entry is identified by its date key, the form own_key and
    // vacated are in.
    UC1 found;
    if (RO_Equal(key, image, &found, sizeof found) != 0) continue;
    REC_ScheduleKey(other, found.date1, found.ampm, found.time1, found.mode, found.name);
    const bool own = own_key != nullptr && std::memcmp(other, own_key, CLIE_KEY_LEN) == 0;
    const bool gone = vacated != nullptr && std::memcmp(other, vacated, CLIE_KEY_LEN) == 0;
    if (!own && !gone) return key;
  }
  return 0;
}
