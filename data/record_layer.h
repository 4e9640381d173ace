// The record layer: binds the schema to the keyed-file engine and moves
// records between the files and the buffers uc0..uc4.
//
// Every operation returns 0 or a status (statuses below); on failure
// `isam_fil` holds the number of the failing file or key, `isam_err` the
// status. Numbers are those of records.h.
//
// Current record: each data file has at most one, the record most recently
// read (through any key), added or rewritten. Next/previous steps, rewrites
// and deletes act from or on it, never on what buffer 0 holds. A delete
// leaves the deleted record's key values as the position for the next step.
// A read that fails changes neither buffer 0 nor buffer 1 nor the current
// record.
//
// Active set: at most one, system-wide (key, significant length, last key
// value returned). DT_FSSET replaces it (and leaves none when it finds
// nothing); no other operation disturbs it.
//
// Durability: a change that returns 0 is on disk (the data file is synced
// before the call returns, unless syncing is switched off for tests).
#pragma once

#include <cstdint>

// Statuses that callers act on.
enum : int {
  DT_OK = 0,
  DT_DUPLICATE = 2,       // the key refuses a duplicate value; isam_fil = key
  DT_NO_FILE = 12,        // a file does not exist (handled inside DT_IFILS)
  DT_NOT_CLOSED = 14,     // update mark set: the file was not closed after a change
  DT_CANNOT_CREATE = 17,  // a file cannot be created
  DT_EXISTS = 19,         // creating found the file already there; nothing overwritten
  DT_BAD_CHAIN = 31,      // the deleted-record chain is damaged
  DT_CHAIN_HEAD = 32,     // deleting the record that already heads the chain
  DT_BAD_VERSION = 43,    // format version other than 129
  DT_WRONG_KIND = 48,     // a key number where a data file is needed, or the reverse
  DT_NO_CURRENT = 100,    // the data file has no current record
  DT_NOT_FOUND = 101,     // no record found, end or start of the order or set
  DT_ADD_MARKED = 114,    // buffer 0 begins with a deleted/resource mark; nothing added
  DT_NOT_SET_KEY = 118,   // step on a key other than the active set's
  DT_REWRITE_MARKED = 1265,
  DT_ALIGN_NO_FIELD = 0x6802,  // stored definition names a field the table lacks
  DT_ALIGN_LENGTH = 0x6803,    // bound length differs from the definition's
  DT_ALIGN_NO_MEMORY = 0x6804,
};
// The engine's own statuses (I/O failures, damaged files, lock held, ...)
// are listed in data/isam/status.h and passed on unchanged.

extern int isam_fil;  // number of the file or key of the last failure
extern int isam_err;  // status of the last failing record-layer operation

// 1: start the record layer's state, install the schema, ignore the break
// keys (SIGINT, SIGQUIT). 0: give the break keys back. Returns 0, or
// non-zero after printing "DT_GLOBL: Could not alloc global variables\n".
int DT_SETTY(int on);

// Opens (creating where missing) every file of the schema in table order,
// numbering them as records.h says. `bufs` key-node buffers (a minimum),
// `extra` spare numbers, `sect` 128-byte sectors per key node (4). Takes the
// exclusive lock of every data file.
int DT_IFILS(int bufs, int extra, int sect);

// Binds each open data file to its record buffers from the file definition
// stored inside it, checks its length, zero-fills all buffers.
int DT_ALIGN(int unused);

// Closes every file (clearing the update marks of a clean close) and stops
// the record layer. Returns the first failing status.
int CLISAM();

// Reads. REQUIRES: `key` is a key number. On success the record is in
// buffers 1 and 0 and is the current record of its data file.
int DT_FSSET(int key, const char* target, int len);  // start the set of keys with this prefix
int DT_NXSET(int key);                               // next in the active set
int DT_PVSET(int key);                               // previous in the active set
int DT_FSREC(int key);                               // lowest key value
int DT_NXREC(int key);                               // after the current record
int DT_PVREC(int key);                               // before the current record
int DT_EQREC(int key, const char* target);           // key value equal to target

// Changes. REQUIRES: `file` is a data-file number.
int DT_ADREC(int file);  // add buffer 0 (copied to 2, padded in place)
int DT_RWREC(int file);  // replace the current record by buffer 0
int DT_DLREC(int file);  // delete the current record

// 1 when `status` says a read met a damaged or unreadable file (a key node
// that fails its check, a key that leads to no record, a file shorter than
// its header, a disk error): the read has shown an alert naming the file and
// "orvalis-data rebuild", and a window shows no end-of-file message after it.
int DT_IsDamage(int status);

// Number of active records; 0 with isam_err 48 for a key number.
int32_t DATENT(int file);

// Day number of a date; 0 exactly when the month is outside 1..12 or the day
// exceeds the month's length (February 29 days in leap years).
int32_t DTdatein(int year, int month, int day);
