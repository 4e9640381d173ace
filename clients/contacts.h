// The birthday entries of a client's two contact persons, and the changes
// of one save of the client form taken back together.
//
// Each contact owns one schedule entry: kind "Social" at "am", named after
// the client, `detail` the contact's name, `other` "0" (the name is a
// client's), done. With a legal birthdate it is dated that day at "0000"
// with "Birthday !!!"; without one it is the placeholder "01-01-92" at
// "0001" (contact 1) or "0002" (contact 2) with "No Birthday Info Yet".
// Two real birthdays of one client both sit at "0000", so such an entry
// belongs to a contact only when its `detail` is that contact's name.
#pragma once

#include "data/records.h"

// A contact person as the client record stores it.
struct ClieContact {
  char person[36];    // the client's name when the contact was left empty
  char birthdate[9];  // a date, or "mm-dd-yy" for none
};

constexpr int CLIE_KEY_LEN = 69;  // date1_idx

// uc1[0] <- the entry of contact `n` (1 or 2) of `client`; `birthdate` is
// a legal date, or null for none.
void CLIE_FillContactEntry(int n, const char* client, const char* person, const char* birthdate);
// The date1_idx key of that entry (CLIE_KEY_LEN bytes and a NUL).
void CLIE_ContactKey(char* key, int n, const char* client, const char* birthdate);

// Finds the stored entry of contact `n` of the stored client `client`:
// its birthday at "0000" when that entry's `detail` is the contact, else
// its placeholder. `taken` (null: none) is the other contact's key, never
// answered. Reads without moving anything; true with the key in `key`.
bool CLIE_FindContactEntry(int n, const char* client, const ClieContact& contact,
                           const char* taken, char* key);

// The schedule changes of one save, so that a failed change of the client
// record leaves the schedule file as it was.
struct ClieChanges {
  struct Step {
    int action;                  // 1 added, 2 rewritten, 3 deleted
    char key[CLIE_KEY_LEN + 1];  // the entry's key after the change
    UC1 before;                  // the entry before a rewrite or delete
  };
  int count = 0;
  Step steps[2];
};

// Performs `action` on the schedule file with uc1[0] through dbme8 (for 2
// and 3 the entry of `old_key` is made current first) and notes it when it
// succeeds. Returns dbme8's status; its failure alert has been shown.
int CLIE_ChangeEntry(ClieChanges* changes, int action, const char* old_key, const char* new_key);
// Takes back every noted change, last first.
void CLIE_TakeBack(ClieChanges* changes);
