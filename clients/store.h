// Storing a client with its two contacts' birthday entries, all or nothing,
// as the entry form saves it but with no window and no alert: the form
// calls it and shows what it reports, and so can any other writer of
// clients.
#pragma once

#include "data/records.h"
#include "kit/kit.h"

// What a store did, for the alerts a form shows.
struct ClieStoreReport {
  enum Outcome {
    STORED,       // every step done (some contact entries may be refused)
    NAME_TAKEN,   // another client has the new name: nothing written
    CLIENT_GONE,  // the stored client is no longer there: nothing written
    NOT_STORED,   // the change failed and was undone, or the call did not fit
  };
  Outcome outcome = NOT_STORED;
  // NAME_TAKEN, CLIENT_GONE, NOT_STORED: the failure alert's action, status
  // and file (action 0: the action and records did not fit).
  KitFailure failure;
  // The contacts' entries left out because a schedule entry of another
  // record holds their keys (the schedule's duplicate alert each), in the
  // order found; the client is stored without them.
  KitFailure refused[2];
  int refused_contact[2] = {0, 0};  // the contact (1, 2) of each
  int refused_count = 0;
  // STORED: a shared 1 January entry that could not be settled afterwards
  // (KIT_SettleBirthdayEntry; action 0: none).
  KitFailure unsettled;
};

// Action 1 adds `filled` (`stored` null), 2 puts `filled` in place of the
// stored client `stored`, 3 deletes `stored` (`filled` null); both in
// buffer-0 form, `filled` as the form fills it (a contact left empty holds
// the client's name; a birthdate that is no legal date "mm-dd-yy"). A new
// name another client has is refused first, then a stored client that is
// gone; then contact 1's entry, contact 2's entry and the client are
// written together: each contact's stored entry (found from `stored`) is
// kept, moved, shared or deleted by the birthday entries' sharing rule
// (kit.h), and the 1 January entries they touch are settled afterwards.
// True when the change was made; false with `error` and `isam_fil` set and
// nothing written. Buffers 0 of clients and schedule
// are used.
bool CLIE_StoreClient(int action, const UC2* stored, const UC2* filled,
                      ClieStoreReport* report = nullptr);
