// dbme1, dbme5, dbme6, dbme8: the entry forms' record changes.
#include "data/changes.h"

#include "data/record_layer.h"
#include "data/records.h"
#include "toolkit/alert.h"

int choiceme = 0;
int error = 0;

namespace {

// Performs the change of mode `choiceme` on `file`; false (after the alert
// of the mode) when it failed.
bool Change(int file) {
  const char* text = nullptr;
  switch (choiceme) {
    case 1:
      error = DT_ADREC(file);
      text = "\nUnable to add record error=%d file number=%d";
      break;
    case 2:
      error = DT_RWREC(file);
      text = "\nUnable to edit record error=%d file number=%d";
      break;
    case 3:
      error = DT_DLREC(file);
      text = "\nUnable to delete record error=%d file number=%d";
      break;
    default:
      return false;
  }
  if (error == 0) return true;
  ALRT_Alert(text, error, isam_fil);
  return false;
}

}  // namespace

void dbme1() {
  if (Change(DB_ADDRESS)) Change(DB_SCHEDULE);
}
void dbme5() { Change(DB_CLIENTS); }
void dbme6() { Change(DB_COMMENTS); }
void dbme8() { Change(DB_SCHEDULE); }
