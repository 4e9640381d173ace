// The clients list, dialog 2410: every client of the set the search window
// asks for, in one unpaged list.
//
// The set is that of the clients whose name begins with the first
// character of the typed name, else of those whose description begins with
// the first character of the typed description; when neither has a member
// the user may list the whole file. A line is the client name blank-padded
// to 35 characters and the first 20 characters of the description.
#include <cstring>

#include "clients/clients.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

namespace {

enum : int { ITEM_LINES = 2, ITEM_OK = 3, ITEM_CANCEL = 4, ITEM_COUNT = 6 };

constexpr int NAME_LENGTH = 35;
constexpr int SHOWN_DESCRIPTION = 20;
constexpr int LINE_LENGTH = 115;

bool whole_file = false;
char full1[120];   // the line of the client in uc2[0]
char picked[120];  // what `full2` points at after a pick

KitListStart first() {
  whole_file = false;
  if (DT_FSSET(DB_CLIENT_IDX, bufbuf, 1) == 0 || DT_FSSET(DB_CLIDES_IDX, tar1, 1) == 0)
    return KIT_LIST_START;
  if (!UT_OKBox(" Not Found ", " Data not found ... List Clients ? ", 2)) return KIT_LIST_END;
  whole_file = true;
  return DT_FSREC(DB_CLIENT_IDX) == 0 ? KIT_LIST_START : KIT_LIST_EMPTY;
}

// Only the set the first read started steps; the other key answers 118.
bool next(int) {
  if (whole_file) return DT_NXREC(DB_CLIENT_IDX) == 0;
  return DT_NXSET(DB_CLIENT_IDX) == 0 || DT_NXSET(DB_CLIDES_IDX) == 0;
}

const char* line() {
  std::memset(full1, ' ', LINE_LENGTH);
  full1[LINE_LENGTH] = '\0';
  const UC2& r = uc2[0];
  std::memcpy(full1, r.client, strnlen(r.client, NAME_LENGTH));
  // A description shorter than 20 characters ends the line.
  const std::size_t shown = strnlen(r.personnal, SHOWN_DESCRIPTION);
  std::memcpy(full1 + NAME_LENGTH, r.personnal, shown);
  if (shown < SHOWN_DESCRIPTION) full1[NAME_LENGTH + shown] = '\0';
  return full1;
}

const KitList LIST = {
    2410, "Error 2410 ... Cannot find addrlist.rsc file or file is corrupted",
    ITEM_LINES, ITEM_OK, ITEM_CANCEL, 0, ITEM_COUNT, first, next, line, nullptr};

}  // namespace

void ClieList() {
  full2 = nullptr;
  if (const char* line = KIT_RunList(LIST)) {
    std::strncpy(picked, line, sizeof picked - 1);
    picked[sizeof picked - 1] = '\0';
    full2 = picked;
  }
  ok = 1;
}
