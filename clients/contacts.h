// The birthday entries of a client's two contact persons.
//
// Each contact owns one schedule entry: kind "Social" at "am", named after
// the client, `detail` the contact's name, `other` "0" (the name is a
// client's), done. With a legal birthdate it is dated that day at "0000"
// with "Birthday !!!"; without one it is the placeholder "01-01-92" at
// "0001" (contact 1) or "0002" (contact 2) with "No Birthday Info Yet".
// A real birthday's entry is shared, as every birthday entry is (kit.h),
// with the other contact and the address-book entries of the client's name
// born on the same month and day.
#pragma once

#include "data/records.h"
#include "kit/kit.h"

// A contact person as the client record stores it.
struct ClieContact {
  char person[36];    // the client's name when the contact was left empty
  char birthdate[9];  // a date, or "mm-dd-yy" for none
};

constexpr int CLIE_KEY_LEN = 69;  // date1_idx

// uc1[0] <- the entry of contact `n` (1 or 2) of `client`, blank-padded;
// `birthdate` is a legal date, or null for none.
void CLIE_FillContactEntry(int n, const char* client, const char* person, const char* birthdate);
// The date1_idx key of that entry (CLIE_KEY_LEN bytes and a NUL).
void CLIE_ContactKey(char* key, int n, const char* client, const char* birthdate);

// Finds the stored entry of contact `n` of the stored client `client`: the
// entry of its birthday (of any year) at "0000", or its placeholder. Reads
// without moving anything; true with the stored entry's key in `key`.
bool CLIE_FindContactEntry(int n, const char* client, const ClieContact& contact, char* key);

// The number of the schedule key (date1_idx, name1_idx, dana1_idx) under
// which `entry` (blank-padded, as filled) would collide, once `earlier`
// (null: none), the schedule step of the same save before it, is done:
// with the entry `earlier` writes, or with a stored entry other than the
// one of date1_idx key `own_key` (null: none) and the one `earlier` moves
// away or deletes. 0 when it fits.
int CLIE_EntryCollides(const UC1& entry, const char* own_key, const KitStep* earlier);
