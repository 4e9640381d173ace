// The resource store: every resource of the program, by type and number.
//
// A type is named by four characters, compared case-sensitively over exactly
// four bytes; a type string of fewer than four characters names no type (only
// the first four characters of a longer one count). Within a type the
// resources are kept in ascending number order and found by binary search;
// each has an optional name. Entering a number that already exists in its type
// replaces the old resource (the later definition wins). A resource entered
// with number 0 receives the first number from 1000 upwards that its type
// does not use yet.
//
// Data is kept as the byte image the resource format gives (ints are 16-bit
// little-endian; resources/layout.h decodes dialogs and menus). The data of a
// "FONT" resource is read from its file when it is first asked for.
//
// Ownership: data entered by RSRC_OpenResourceFile and RSRC_AddCopy belongs to
// the store. RSRC_Add only borrows: the caller keeps the data alive and
// unchanged for as long as the resource is in the store (static data, or data
// the caller owns for the whole run) and frees it, if at all, itself. A pointer
// returned by RSRC_Get* stays valid until that resource is replaced or the
// store is reset.
//
// The store is program-wide state of the one UI thread; not thread-safe.
#pragma once

#include <cstdint>

// Finds the script `name` and reads all its resources into the store.
// A name that begins with "/" or "\" or has ":" as its second character is
// used as given. Otherwise each directory of the environment variable
// "WNDXPATH" (separated by ";") is tried in turn, then the current directory,
// then the directory the program's resources were installed to
// (resources/path.h). The whole file is read; see resources/reader.h.
// Returns 1 when the file was opened and read, 0 when it cannot be opened.
int RSRC_OpenResourceFile(const char* name);

// The data of that resource, read in first if not loaded yet; nullptr when
// there is no such resource (or its file cannot be read).
void* RSRC_Get(const char* type, int number);

// The data of the first resource of the type, in number order, whose name
// equals `name` exactly (case-sensitive); nullptr otherwise.
void* RSRC_GetNamed(const char* type, const char* name);

// The number of the resource found as by RSRC_GetNamed, or 0.
int RSRC_GetIDFromName(const char* type, const char* name);

// A reference given as text: after one optional "*", a text whose first
// character is a digit is a number (its leading digits, taken as a 16-bit
// int like the numbers of a script), otherwise a name. When nothing is found
// and `deflt` is not 0, the resource numbered `deflt`.
void* RSRC_GetAlpha(const char* type, const char* text, int deflt);

// The first number from 1000 upwards not used in the type; 0 when `type`
// names no type (fewer than four characters).
int RSRC_UniqueID(const char* type);

// Enters borrowed data (see Ownership above) under type and number, with
// `name` (nullptr: no name), replacing a resource of the same type and number.
// Number 0 receives RSRC_UniqueID(type). Returns the number used, or 0 when
// nothing was entered (data nullptr, or type of fewer than four characters).
// RSRC_GetSize of such a resource is 0: its size is unknown to the store.
int RSRC_Add(void* data, const char* type, int number, const char* name);

// As RSRC_Add, but the store keeps its own copy of `size` bytes, so the
// caller may pass a local or temporary blob (for example a struct holding a
// procedure pointer). Returns the number used, or 0 (also for size < 0).
int RSRC_AddCopy(const void* data, int32_t size, const char* type, int number,
                 const char* name);

// Bytes of data of the resource (a "FONT" is read in first); -1 when there is
// no such resource, 0 for one entered with RSRC_Add or a "FONT" whose file
// cannot be read.
int32_t RSRC_GetSize(const char* type, int number);

// Empties the store (and forgets the reader's state, such as the last
// "EVNT" read). For tests; borrowed data is not freed.
void RSRC_ResetForTests();
