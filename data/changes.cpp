// dbme1, dbme5, dbme6, dbme8: the entry forms' record changes.
#include "data/changes.h"

#include "data/record_layer.h"
#include "data/records.h"
#include "toolkit/alert.h"

// Turns the mode in choiceme and a file number into one record-layer call and reports a failure in
// one alert. The dbme functions only pick the files; Change makes the call and stores its status
// in error, and CHG_Alert words the message with the help of CHG_PlainWords. The caller must set
// choiceme first, as the code here never changes it.
int choiceme = 0;
int error = 0;

const char* CHG_PlainWords(int status, int file) {
  switch (status) {
    case 2:  // a unique key holds this value already
      switch (file) {
        case DB_LAST_IDX: return "An address-book entry with this name exists already.";
        case DB_DATE1_IDX: return "A schedule entry with this date, time, kind and name exists already.";
        case DB_NAME1_IDX: return "A schedule entry with this name, date and time exists already.";
        case DB_DANA1_IDX:
          return "A schedule entry with this name, kind and time on the same month and day exists already.";
        case DB_CLIENT_IDX: return "A client with this name exists already.";
        case DB_CLIDES_IDX: return "A client with this name and description exists already.";
        case DB_COMNAME_IDX:
        case DB_COMDATE_IDX: return "A comment for this name, date and time exists already.";
        default: return "An entry with the same key exists already.";
      }
    case 101: return "The record is no longer there: it was changed or deleted meanwhile.";
    case 114:
    case 1265: return "The first field may not begin with the character \xFF or \xFE.";
    case 604: return "The disk is full: make room, then try again.";
    case 601:
    case 602:
    case 603:
    case 618:
      return "The data files could not be written: end the session and run orvalis-data check in this "
             "directory.";
    default: return nullptr;
  }
}

void CHG_Alert(int action, int status, int file) {
  const char* what = action == 1 ? "add" : action == 2 ? "edit" : "delete";
  const char* plain = CHG_PlainWords(status, file);
  if (plain)
    ALRT_Alert("\nUnable to %s record error=%d file number=%d\n%s", what, status, file, plain);
  else
    ALRT_Alert("\nUnable to %s record error=%d file number=%d", what, status, file);
}

namespace {

// Performs the change of mode `choiceme` on `file`; false (after the alert
// of the mode) when it failed.
bool Change(int file) {
  switch (choiceme) {
    case 1: error = DT_ADREC(file); break;
    case 2: error = DT_RWREC(file); break;
    case 3: error = DT_DLREC(file); break;
    // An unknown mode leaves error as the previous operation set it, so a false result alone does
    // not mean that error is nonzero.
    default: return false;
  }
  if (error == 0) return true;
  // The alert gets isam_fil rather than `file`: the texts for status 2 are chosen by key number,
  // which the data file's number would not give.
  CHG_Alert(choiceme, error, isam_fil);
  return false;
}

}  // namespace

void dbme1() {
  // The schedule is reached only when Change returns true for the address book, so neither a
  // failure nor mode 0 goes on to the birthday entry.
  if (Change(DB_ADDRESS)) Change(DB_SCHEDULE);
}
void dbme5() { Change(DB_CLIENTS); }
void dbme6() { Change(DB_COMMENTS); }
void dbme8() { Change(DB_SCHEDULE); }
