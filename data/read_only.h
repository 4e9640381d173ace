// Reads that leave the record layer alone, for the windows that only look
// at the data (the calendar's marks, the reminder, the reports).
//
// Promises: these reads never replace the record layer's active set, never
// move a data file's current record, never write into the record buffers
// uc0..uc4 and never set isam_fil or isam_err, so a browse that another
// window has going on goes on unharmed. Each record comes back into the
// caller's own buffer in the form buffer 0 gets after a read (trailing
// blanks of each field removed). A read sees every change made before it.
//
// Statuses are those of data/record_layer.h: 0, DT_NOT_FOUND (no record,
// end of the set), DT_WRONG_KIND (not a key, or its file is not open and
// bound), or an engine status for a damaged or unreadable file.
#pragma once

#include <cstdint>

#include "data/isam/keyfile.h"

// The position in a set of records whose key begins with a prefix.
struct RO_Cursor {
  int key = -1;        // key number; -1 before RO_First succeeds
  int len = 0;         // significant length of the prefix
  uint8_t value[168];  // the key value last returned (and the prefix)
  uint32_t position = 0;  // the record last returned
  isam::KeyCursor at;  // lets the next step continue from the key's leaf
};

// Byte length of the records of data file `file` (0 when it is not open).
int RO_RecordLength(int file);

// The first record (lowest key value) whose key `key` begins with the
// first `len` bytes of `target` (len 0: the first record of the key
// order). The record goes to `rec`, which holds `size` bytes (at least the
// record length, else DT_WRONG_KIND and nothing read); `cur` receives the
// position for RO_Next. `rec` may be null when only the answer matters.
int RO_First(int key, const char* target, int len, void* rec, int size, RO_Cursor* cur);
// The first record whose key `key` is at or after the first `len` bytes of
// `target` (the rest of the key taken as its lowest bytes); `cur` then walks
// on to the end of the key order (RO_Next), not only over that prefix.
int RO_From(int key, const char* target, int len, void* rec, int size, RO_Cursor* cur);
// The next record of the set `cur` was started on; DT_NOT_FOUND at its end.
int RO_Next(RO_Cursor* cur, void* rec, int size);
// 1 when some key value of `key` begins with those `len` bytes, else 0.
// Reads only the key file.
int RO_Exists(int key, const char* target, int len);
// The record whose key value equals `target` (the key's full length).
int RO_Equal(int key, const char* target, void* rec, int size);
// Every active record of data file `file`, in file order (no key order),
// each handed to visit(rec, data) in buffer-0 form; the pass stops early
// when visit returns 0. Faster than a walk along a key when the order does
// not matter.
int RO_Scan(int file, int (*visit)(const void* rec, void* data), void* data);
