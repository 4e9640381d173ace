// Opening and closing the data store for the program.
//
// startme opens, creates where missing and checks every data file before
// the window system starts; it does not return on failure:
//   - an open or create failure prints
//     "\nError occurred During Open IFIL = %d %xhex\n" and exits with 1;
//   - a file that does not match the schema shows
//     "Record buffer alignment error = %x\n", asks for a key (only when
//     standard input is a terminal) and exits with 252.
// closeme closes every file and shows
// "\nUnable to close record error=%d file number=%d" when that fails.
#pragma once

void startme();
void closeme();

// Turns the syncing of data and key files on (the default) or off. Off is
// for tests and benchmarks only: changes then survive a killed process but
// not a power cut.
void DataStore_SetSyncing(bool on);

// Back to the state before startme, for tests: drops every open file without
// writing its header (update marks that are set stay set, as after a killed
// process), releases the locks, clears the record buffers, the current
// records, the active set, isam_fil, isam_err, error and choiceme, and
// reinstalls the built-in schema. Call closeme first for a clean close.
void DataStore_ResetForTests();
