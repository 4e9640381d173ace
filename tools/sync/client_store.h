// A client stored as the client form stores it, without the form: the
// client record and its two contacts' birthday entries, all or nothing.
#pragma once

#include <string>

#include "data/records.h"

namespace orvsync {

// `stored` null: `filled` is added; `filled` null: `stored` is deleted;
// both: `filled` takes the place of `stored`. Records in buffer-0 form,
// every person named (the client's name for a contact left empty) and
// every birthdate a legal date or "mm-dd-yy". False with the store's
// refusal in `why`; then nothing is changed.
bool StoreClient(const UC2* stored, const UC2* filled, std::string* why);

}  // namespace orvsync
