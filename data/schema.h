// The static schema of the data store: four constant tables compiled into
// the program, from which the data files are created and opened and on which
// the record operations work. There is no schema file and no way to change
// the schema at run time (tests may install another one through
// DT_UseSchema, before DT_IFILS).
//
//   DTSIFILS  file definitions, in open order (6)
//   DTSIIDXS  key definitions, grouped by file in key-number order (10)
//   DTSISEGS  key segments, grouped by key in segment order
//   DTSDDODA  field table, one entry per record field, UC0..UC4 order (50)
#pragma once

#include <cstdint>

// A key segment: `slength` raw bytes of the padded record from `soffset`.
struct DT_SegDef {
  int16_t soffset;
  int16_t slength;
  int16_t segmode;  // 0: raw bytes
};

// A key: fixed length, no compression, unique, an entry for every record.
struct DT_KeyDef {
  const char* ridxnam;
  int16_t ikeylen;  // sum of the segment lengths
  int16_t ikeytyp;  // 0: fixed length, no compression
  int16_t ikeydup;  // 0: no duplicates
  int16_t inulkey;  // 0: every record has an entry
  int16_t iempchr;
  int16_t inumseg;
  const DT_SegDef* segs;  // inumseg entries of DTSISEGS
};

// A data file and its key file.
struct DT_FileDef {
  const char* pfilnam;  // base name: ".dat" and ".idx" are added
  int16_t dfilno;       // fixed number, or -1: assigned at open
  int16_t dreclen;      // record length (0: sum of the fields' widths)
  int16_t dxtdsiz;      // growth step of the data file
  int16_t dfilmod;      // DT_MODE_* bits
  int16_t dnumidx;      // number of keys
  int16_t ixtdsiz;      // growth step of the key file (0)
  int16_t ifilmod;      // mode of the key file (0)
  const DT_KeyDef* ix;  // dnumidx entries of DTSIIDXS
  const char* rfstfld;  // first field in DTSDDODA
  const char* rlstfld;  // last field in DTSDDODA
};

// A record field: its name, its place in buffer 0 of its kind, its width.
struct DT_FieldDef {
  const char* fsymb;
  char* fadr;
  int16_t ftype;  // DT_FIELD_TEXT
  int16_t flen;
};

enum : int16_t {
  DT_MODE_SHARED = 0x0001,
  DT_MODE_PERMANENT = 0x0002,  // stays open for the whole run
  DT_MODE_VARIABLE = 0x0004,   // variable-length records (unused)
  DT_MODE_NO_DEFINITION = 0x0800,  // no stored file definition
  DT_FIELD_TEXT = 146,
};

constexpr int DTSIFILS_COUNT = 6;
constexpr int DTSIIDXS_COUNT = 10;
constexpr int DTSISEGS_COUNT = 37;
constexpr int DTSDDODA_COUNT = 50;

extern const DT_FileDef DTSIFILS[DTSIFILS_COUNT];
extern const DT_KeyDef DTSIIDXS[DTSIIDXS_COUNT];
extern const DT_SegDef DTSISEGS[DTSISEGS_COUNT];
extern const DT_FieldDef DTSDDODA[DTSDDODA_COUNT];

// The schema the record layer works with: the four tables above unless a
// test installed another.
struct DT_Schema {
  const DT_FileDef* files;
  int nfiles;
  const DT_FieldDef* fields;
  int nfields;
};

// The built-in schema.
const DT_Schema& DT_DefaultSchema();

// Installs `schema` (nullptr: the built-in one) for the next DT_IFILS and
// DT_ALIGN. The tables must outlive the data store's use of them. Tests only.
void DT_UseSchema(const DT_Schema* schema);

// The schema in force.
const DT_Schema& DT_CurrentSchema();
