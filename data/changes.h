// The record-changing operations of the entry forms. Each reads `choiceme`
// (1 add, 2 edit, 3 delete, anything else: nothing), changes its files in
// order, keeps each status in `error`, and on the first failure shows one
// alert and stops (a later file is then not touched):
//   1 "\nUnable to add record error=%d file number=%d"
//   2 "\nUnable to edit record error=%d file number=%d"
//   3 "\nUnable to delete record error=%d file number=%d"
// with `error` and `isam_fil`. Edits and deletes act on the current record.
// For the statuses a user can cause (a key that is taken, a record gone
// meanwhile, a full disk, a name beginning with a reserved byte, files that
// cannot be written) one more line says in plain words what happened.
#pragma once

void dbme1();  // address book (file 1, uc0[0]), then its birthday entry (file 3, uc1[0])
void dbme5();  // clients (file 7, uc2[0])
void dbme6();  // comments (file 10, uc3[0])
void dbme8();  // schedule (file 3, uc1[0])

// The failure alert of a change of `action` (1 add, 2 edit, 3 delete) that
// ended with `status` on file or key `file`, as every record change shows it.
void CHG_Alert(int action, int status, int file);
// The plain-words line for `status` on `file`; null when there is none.
const char* CHG_PlainWords(int status, int file);

extern int choiceme;  // mode of the next record change: 1 add, 2 edit, 3 delete
extern int error;     // status of the last record operation
