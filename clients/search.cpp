// The clients search window, dialog 2400.
//
// The user types a client name and a description, then opens the form for
// the client of that name (or, failing that, the first client whose
// description begins with the typed text), steps through the client file
// in name or description order from its current record, or lists the
// clients of the typed first letter. Close destroys the window; the next
// "Clients" makes a new one.
#include <cstring>
#include <initializer_list>

#include "clients/clients.h"
#include "data/changes.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_NAME = 3,
  ITEM_DESCRIPTION = 4,
  ITEM_ADD = 5,
  ITEM_EDIT = 6,
  ITEM_DELETE = 7,
  ITEM_BY_NAME = 12,
  ITEM_BY_DESCRIPTION = 13,
  ITEM_PREVIOUS = 14,
  ITEM_NEXT = 15,
  ITEM_SEARCH = 17,
  ITEM_CLOSE = 18,
};

constexpr int NAME_LENGTH = 35;         // client_idx
constexpr int DESCRIPTION_LENGTH = 80;  // the description part of clides_idx
constexpr int FIELD_LENGTH = 35;        // what the two fields take by typing

// bufbuf <- the client_idx key of the name field; tar1 <- the description
// field blank-padded to 80, the leading part of a clides_idx key.
void build_keys(WindowPtr w) {
  REC_KeyBlank(tar1, DESCRIPTION_LENGTH);
  REC_KeyPut(tar1, 0, FLD_Text(w, ITEM_DESCRIPTION), DESCRIPTION_LENGTH);
  REC_KeyBlank(bufbuf, NAME_LENGTH);
  REC_KeyPut(bufbuf, 0, FLD_Text(w, ITEM_NAME), NAME_LENGTH);
}

void show_client(WindowPtr w) {
  FLD_Set(w, ITEM_NAME, uc2[0].client);
  FLD_Set(w, ITEM_DESCRIPTION, uc2[0].personnal);
}

// The first client whose description begins with the typed description,
// read into uc2[0] as the client file's current record. An empty
// description finds nothing. Leaves the active set alone.
int read_by_description_prefix(WindowPtr w) {
  const char* typed = FLD_Text(w, ITEM_DESCRIPTION);
  const int length = static_cast<int>(strnlen(typed, DESCRIPTION_LENGTH));
  if (length == 0) return DT_NOT_FOUND;
  UC2 found;
  const int status = RO_First(DB_CLIDES_IDX, tar1, length, &found, sizeof found, nullptr);
  if (status != 0) return status;
  char key[KEYBUF_SIZE];
  REC_KeyBlank(key, NAME_LENGTH);
  REC_KeyPut(key, 0, found.client, NAME_LENGTH);
  return DT_EQREC(DB_CLIENT_IDX, key);
}

void do_edit_or_delete(WindowPtr w, int action) {
  build_keys(w);
  error = DT_EQREC(DB_CLIENT_IDX, bufbuf);
  if (error != 0) error = read_by_description_prefix(w);
  if (error != 0) {
    ALRT_Alert("Client Not Found");
    return;
  }
  choiceme = action;
  ClieAdd();
}

// A picked line: the client name (35 characters, blank-padded) and from
// position 35 the start of the description.
void take_picked_line(WindowPtr w, const char* line) {
  char name[NAME_LENGTH + 1];
  std::memset(name, ' ', NAME_LENGTH);
  name[NAME_LENGTH] = '\0';
  const std::size_t length = std::strlen(line);
  std::memcpy(name, line, length < NAME_LENGTH ? length : NAME_LENGTH);
  char description[DESCRIPTION_LENGTH + 1] = {};
  if (length > NAME_LENGTH) std::strncpy(description, line + NAME_LENGTH, DESCRIPTION_LENGTH);
  FLD_Set(w, ITEM_NAME, name);
  FLD_Set(w, ITEM_DESCRIPTION, description);
}

void do_search(WindowPtr w) {
  build_keys(w);
  ClieList();
  if (full2 != nullptr && full2[0] != '\0') take_picked_line(w, full2);
}

void do_step(WindowPtr w, bool previous) {
  int key;
  if (modeme == 1)
    key = DB_CLIENT_IDX;
  else if (modeme == 2)
    key = DB_CLIDES_IDX;
  else
    return;
  int status = previous ? DT_PVREC(key) : DT_NXREC(key);
  if (status == DT_NO_CURRENT) status = DT_FSREC(key);
  if (status == 0)
    show_client(w);
  else if (!DT_IsDamage(status))  // damage has had its own alert from the record layer
    ALRT_Alert("%s", previous ? "First Record Read" : "Last Record Read");
}

}  // namespace

void Client() {
  if (KIT_OpenSearch(CLIENT_FAMILY) != KIT_CREATED) return;
  WindowPtr w = dpcliesear;
  for (int item : {ITEM_NAME, ITEM_DESCRIPTION}) {
    DLG_SetIItem(w, item, IA_SINGLE_LINE, 1);
    DLG_SetIItem(w, item, IA_FOLLOW_CARET_H, 1);
    FLD_Limit(w, item, FIELD_LENGTH);
  }
  WIN_InstallRecordProcs(w, MyProcClie, MY_ClieCloseProc);
  WND_SetI(w, WA_CURRENT_ITEM, ITEM_NAME);  // typing starts in the name
}

int MyProcClie(WindowPtr window, int item, EVNT_Record* event) {
  switch (item) {
    case ITEM_ADD:
      choiceme = 1;
      ClieAdd();
      break;
    case ITEM_EDIT: do_edit_or_delete(window, 2); break;
    case ITEM_DELETE: do_edit_or_delete(window, 3); break;
    case ITEM_SEARCH: do_search(window); break;
    case ITEM_BY_NAME: modeme = 1; break;
    case ITEM_BY_DESCRIPTION: modeme = 2; break;
    case ITEM_PREVIOUS: do_step(window, true); break;
    case ITEM_NEXT: do_step(window, false); break;
    case ITEM_CLOSE:
      // Destroyed through the close procedure, which forgets it; nothing
      // touches it afterwards.
      WND_Dispose(window);
      return 0;
    default: break;
  }
  if (!WND_Exists(window)) return 0;
  if (item == ITEM_ADD || item == ITEM_EDIT || item == ITEM_DELETE || item == ITEM_SEARCH ||
      item == ITEM_PREVIOUS || item == ITEM_NEXT)
    FLD_ResetValue(window, item);
  // The two radio buttons follow `modeme`, which the schedule form shares.
  if (modeme != 1) DLG_SetIItem(window, ITEM_BY_NAME, IA_VALUE, 0);
  if (modeme != 2) DLG_SetIItem(window, ITEM_BY_DESCRIPTION, IA_VALUE, 0);
  return 0;
}
