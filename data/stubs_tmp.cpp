// Temporary: the record layer lands next.
#include "data/changes.h"
#include "data/db.h"
#include "data/record_layer.h"

// Gives callers of the record layer fixed answers without touching a file or changing any state.
// The opening calls return 0, so a caller gets through them, and then each read, search or change
// reports a failure status.
int isam_fil = 0;
int isam_err = 0;
int choiceme = 0;
int error = 0;

int DT_SETTY(int) { return 0; }
int DT_IFILS(int, int, int) { return 0; }
int DT_ALIGN(int) { return 0; }
int CLISAM() { return 0; }
int DT_FSSET(int, const char*, int) { return DT_NOT_FOUND; }
int DT_NXSET(int) { return DT_NOT_SET_KEY; }
int DT_PVSET(int) { return DT_NOT_SET_KEY; }
int DT_FSREC(int) { return DT_NOT_FOUND; }
int DT_NXREC(int) { return DT_NO_CURRENT; }
int DT_PVREC(int) { return DT_NO_CURRENT; }
int DT_EQREC(int, const char*) { return DT_NOT_FOUND; }
// An add is refused too, so no caller takes a record for stored.
int DT_ADREC(int) { return DT_WRONG_KIND; }
int DT_RWREC(int) { return DT_NO_CURRENT; }
int DT_DLREC(int) { return DT_NO_CURRENT; }
int32_t DATENT(int) { return 0; }
int32_t DTdatein(int, int, int) { return 0; }
void startme() {}
void closeme() {}
void DataStore_SetSyncing(bool) {}
void DataStore_ResetForTests() {}
void dbme1() {}
void dbme5() {}
void dbme6() {}
void dbme8() {}
