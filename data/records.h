// Record layouts, record buffers and the numbers of the data files and keys.
//
// Every record is a fixed-length block of NUL-terminated text fields with no
// gaps: the layout in memory is the layout on disk, so the offsets checked
// below are part of the file format. A field of width W holds at most W-1
// characters; on disk it is blank-padded with a NUL in its last byte.
//
// Each record kind has three buffers (ucN[0..2]):
//   [0] the working record: windows fill and read it; the record layer copies
//       each record read into it (trailing blanks removed) and pads it in
//       place before each add or rewrite;
//   [1] the record as last read, in its padded disk form;
//   [2] a copy of [0] taken just before it is padded for an add or rewrite.
// All fifteen buffers are zero-filled when the data store opens.
#pragma once

#include <cstddef>

struct UC0 {  // address-book entry, kdb001
  char last[36];
  char first[36];
  char street1[36];
  char street2[36];
  char city[36];
  char state[3];
  char zip[11];
  char country[36];
  char telephone[15];
  char birthdate[9];  // "mm-dd-yy", or the literal "mm-dd-yy" when not given
  char comment[161];
};

struct UC1 {  // schedule entry, kdb003
  char date1[9];   // "mm-dd-yy"
  char ampm[3];    // "am" or "pm"
  char time1[5];   // "hhmm", 12-hour clock
  char mode[21];   // kind of entry
  char name[36];
  char detail[161];
  char other[2];   // "0" a stored client, "1" any other name
  char done[2];    // "1" not done, "2" done
  char when[9];    // a date
  char desc[36];   // e.g. "Birthday !!!"
};

struct UC2 {  // client, kdb004
  char client[36];
  char street1[36];
  char street2[36];
  char city[36];
  char state[3];
  char zip[16];
  char telephone[16];
  char fax[16];
  char person1[36];
  char position1[36];
  char birthdate1[9];
  char person2[36];
  char position2[36];
  char birthdate2[9];
  char home1[16];
  char personnal[81];
};

struct UC3 {  // comment, kdb005
  char comname[36];
  char comdate1[9];
  char comampm[3];
  char comtime1[5];
  char commode[21];
  char comdesc[36];
  char comdetail[161];
};

struct UC4 {  // schedule cross-reference entry, kdb006 (kept empty)
  char namex[36];
  char date1x[9];
  char ampmx[3];
  char time1x[5];
  char modex[21];
  char descx[36];
};

static_assert(sizeof(UC0) == 415 && alignof(UC0) == 1);
static_assert(offsetof(UC0, first) == 36 && offsetof(UC0, street1) == 72 &&
              offsetof(UC0, street2) == 108 && offsetof(UC0, city) == 144 &&
              offsetof(UC0, state) == 180 && offsetof(UC0, zip) == 183 &&
              offsetof(UC0, country) == 194 && offsetof(UC0, telephone) == 230 &&
              offsetof(UC0, birthdate) == 245 && offsetof(UC0, comment) == 254);
static_assert(sizeof(UC1) == 284 && alignof(UC1) == 1);
static_assert(offsetof(UC1, ampm) == 9 && offsetof(UC1, time1) == 12 &&
              offsetof(UC1, mode) == 17 && offsetof(UC1, name) == 38 &&
              offsetof(UC1, detail) == 74 && offsetof(UC1, other) == 235 &&
              offsetof(UC1, done) == 237 && offsetof(UC1, when) == 239 &&
              offsetof(UC1, desc) == 248);
static_assert(sizeof(UC2) == 454 && alignof(UC2) == 1);
static_assert(offsetof(UC2, street1) == 36 && offsetof(UC2, street2) == 72 &&
              offsetof(UC2, city) == 108 && offsetof(UC2, state) == 144 &&
              offsetof(UC2, zip) == 147 && offsetof(UC2, telephone) == 163 &&
              offsetof(UC2, fax) == 179 && offsetof(UC2, person1) == 195 &&
              offsetof(UC2, position1) == 231 && offsetof(UC2, birthdate1) == 267 &&
              offsetof(UC2, person2) == 276 && offsetof(UC2, position2) == 312 &&
              offsetof(UC2, birthdate2) == 348 && offsetof(UC2, home1) == 357 &&
              offsetof(UC2, personnal) == 373);
static_assert(sizeof(UC3) == 271 && alignof(UC3) == 1);
static_assert(offsetof(UC3, comdate1) == 36 && offsetof(UC3, comampm) == 45 &&
              offsetof(UC3, comtime1) == 48 && offsetof(UC3, commode) == 53 &&
              offsetof(UC3, comdesc) == 74 && offsetof(UC3, comdetail) == 110);
static_assert(sizeof(UC4) == 110 && alignof(UC4) == 1);
static_assert(offsetof(UC4, date1x) == 36 && offsetof(UC4, ampmx) == 45 &&
              offsetof(UC4, time1x) == 48 && offsetof(UC4, modex) == 53 &&
              offsetof(UC4, descx) == 74);

// The record buffers, three per kind (roles above). Defined in records.cpp.
extern UC0 uc0[3];
extern UC1 uc1[3];
extern UC2 uc2[3];
extern UC3 uc3[3];
extern UC4 uc4[3];

// One number space for data files and keys, fixed by the schema. Reads take
// a key number; adds, rewrites, deletes and DATENT take a data-file number.
enum : int {
  DB_DUMMY = 0,         // "dummy" data file, no keys, never read or written
  DB_ADDRESS = 1,       // kdb001, UC0
  DB_LAST_IDX = 2,      //   last 35 + first 35
  DB_SCHEDULE = 3,      // kdb003, UC1
  DB_DATE1_IDX = 4,     //   date1 8 + ampm 2 + time1 4 + mode 20 + name 35
  DB_NAME1_IDX = 5,     //   name 35 + date1 8 + ampm 2 + time1 4
  DB_DANA1_IDX = 6,     //   done 1 + "mm-dd" 5 + ampm 2 + time1 4 + mode 20 + name 35
  DB_CLIENTS = 7,       // kdb004, UC2
  DB_CLIENT_IDX = 8,    //   client 35
  DB_CLIDES_IDX = 9,    //   personnal 80 + client 35
  DB_COMMENTS = 10,     // kdb005, UC3
  DB_COMNAME_IDX = 11,  //   comname 35 + comdate1 8 + comampm 2 + comtime1 4
  DB_COMDATE_IDX = 12,  //   comdate1 8 + comampm 2 + comtime1 4 + comname 35
  DB_XREF = 13,         // kdb006, UC4
  DB_CLIENTX_IDX = 14,  //   namex 35 + date1x 8 + ampmx 2 + time1x 4 + modex 20
  DB_DATEX_IDX = 15,    //   date1x 8 + ampmx 2 + time1x 4 + namex 35
};

// Key lengths in bytes: a search target is a key image this long, each
// segment blank-padded to its length.
enum : int {
  DB_LAST_IDX_LEN = 70,
  DB_DATE1_IDX_LEN = 69,
  DB_NAME1_IDX_LEN = 49,
  DB_DANA1_IDX_LEN = 67,
  DB_CLIENT_IDX_LEN = 35,
  DB_CLIDES_IDX_LEN = 115,
  DB_COMNAME_IDX_LEN = 49,
  DB_COMDATE_IDX_LEN = 49,
  DB_CLIENTX_IDX_LEN = 69,
  DB_DATEX_IDX_LEN = 49,
};
