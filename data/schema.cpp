// The built-in schema: five record files and the "dummy" placeholder.
#include "data/schema.h"

#include "data/records.h"

// Compiled-in constant tables describe five record files and a placeholder, and one pointer
// selects the schema in force. File rows point to runs of key rows, which point to runs of segment
// rows, while fields are tied to files by first and last name. The runs are found by position, so
// inserting a row means shifting the later start indexes and raising the counts in schema.h.
#define SEG(kind, field, len) \
  { static_cast<int16_t>(offsetof(kind, field)), len, 0 }

// Lengths leave out each field's closing NUL, so a 36-byte name gives 35 key bytes. A short
// initializer list would still compile, leaving zeroed segments at the end.
constinit const DT_SegDef DTSISEGS[DTSISEGS_COUNT] = {
    // 0: last_idx
    SEG(UC0, last, 35), SEG(UC0, first, 35),
    // 2: date1_idx
    SEG(UC1, date1, 8), SEG(UC1, ampm, 2), SEG(UC1, time1, 4), SEG(UC1, mode, 20),
    SEG(UC1, name, 35),
    // 7: name1_idx
    SEG(UC1, name, 35), SEG(UC1, date1, 8), SEG(UC1, ampm, 2), SEG(UC1, time1, 4),
    // 11: dana1_idx (month and day of date1 only)
    SEG(UC1, done, 1), SEG(UC1, date1, 5), SEG(UC1, ampm, 2), SEG(UC1, time1, 4),
    SEG(UC1, mode, 20), SEG(UC1, name, 35),
    // 17: client_idx
    SEG(UC2, client, 35),
    // 18: clides_idx
    SEG(UC2, personnal, 80), SEG(UC2, client, 35),
    // 20: comname_idx
    SEG(UC3, comname, 35), SEG(UC3, comdate1, 8), SEG(UC3, comampm, 2),
    SEG(UC3, comtime1, 4),
    // 24: comdate_idx
    SEG(UC3, comdate1, 8), SEG(UC3, comampm, 2), SEG(UC3, comtime1, 4),
    SEG(UC3, comname, 35),
    // 28: clientx_idx
    SEG(UC4, namex, 35), SEG(UC4, date1x, 8), SEG(UC4, ampmx, 2), SEG(UC4, time1x, 4),
    SEG(UC4, modex, 20),
    // 33: datex_idx
    SEG(UC4, date1x, 8), SEG(UC4, ampmx, 2), SEG(UC4, time1x, 4), SEG(UC4, namex, 35),
};
#undef SEG

// The length is typed by hand and must equal the sum of the segments: date1_idx is 8 + 2 + 4 + 20
// + 35 = 69.
#define KEY(name, len, nseg, first) {name, len, 0, 0, 0, 0, nseg, &DTSISEGS[first]}

constinit const DT_KeyDef DTSIIDXS[DTSIIDXS_COUNT] = {
    KEY("last_idx", 70, 2, 0),
    KEY("date1_idx", 69, 5, 2),
    KEY("name1_idx", 49, 4, 7),
    KEY("dana1_idx", 67, 6, 11),
    KEY("client_idx", 35, 1, 17),
    KEY("clides_idx", 115, 2, 18),
    KEY("comname_idx", 49, 4, 20),
    KEY("comdate_idx", 49, 4, 24),
    KEY("clientx_idx", 69, 5, 28),
    KEY("datex_idx", 49, 4, 33),
};
#undef KEY

// Order fixes the numbers in records.h, since each file is followed by its keys: kdb001 takes 1
// and its key 2, so kdb003 starts at 3.
constinit const DT_FileDef DTSIFILS[DTSIFILS_COUNT] = {
    {"dummy", 0, 128, 0, 0x0803, 0, 0, 0, nullptr, "dummy", "dummy"},
    {"kdb001", -1, 415, 4096, 0x0001, 1, 0, 0, &DTSIIDXS[0], "last", "comment"},
    {"kdb003", -1, 284, 4096, 0x0001, 3, 0, 0, &DTSIIDXS[1], "date1", "desc"},
    {"kdb004", -1, 454, 4096, 0x0001, 2, 0, 0, &DTSIIDXS[4], "client", "personnal"},
    {"kdb005", -1, 271, 4096, 0x0001, 2, 0, 0, &DTSIIDXS[6], "comname", "comdetail"},
    {"kdb006", -1, 110, 4096, 0x0001, 2, 0, 0, &DTSIIDXS[8], "namex", "descx"},
};

#define FLD(buf, field) {#field, buf[0].field, DT_FIELD_TEXT, sizeof(buf[0].field)}

// Names such as street1 and city occur under both uc0 and uc2, so a name alone does not identify a
// field. The range ends named in DTSIFILS each occur once.
constinit const DT_FieldDef DTSDDODA[DTSDDODA_COUNT] = {
    FLD(uc0, last), FLD(uc0, first), FLD(uc0, street1), FLD(uc0, street2),
    FLD(uc0, city), FLD(uc0, state), FLD(uc0, zip), FLD(uc0, country),
    FLD(uc0, telephone), FLD(uc0, birthdate), FLD(uc0, comment),

    FLD(uc1, date1), FLD(uc1, ampm), FLD(uc1, time1), FLD(uc1, mode), FLD(uc1, name),
    FLD(uc1, detail), FLD(uc1, other), FLD(uc1, done), FLD(uc1, when), FLD(uc1, desc),

    FLD(uc2, client), FLD(uc2, street1), FLD(uc2, street2), FLD(uc2, city),
    FLD(uc2, state), FLD(uc2, zip), FLD(uc2, telephone), FLD(uc2, fax),
    FLD(uc2, person1), FLD(uc2, position1), FLD(uc2, birthdate1), FLD(uc2, person2),
    FLD(uc2, position2), FLD(uc2, birthdate2), FLD(uc2, home1), FLD(uc2, personnal),

    FLD(uc3, comname), FLD(uc3, comdate1), FLD(uc3, comampm), FLD(uc3, comtime1),
    FLD(uc3, commode), FLD(uc3, comdesc), FLD(uc3, comdetail),

    FLD(uc4, namex), FLD(uc4, date1x), FLD(uc4, ampmx), FLD(uc4, time1x),
    FLD(uc4, modex), FLD(uc4, descx),
};
#undef FLD

namespace {
constinit const DT_Schema kDefault{DTSIFILS, DTSIFILS_COUNT, DTSDDODA, DTSDDODA_COUNT};
const DT_Schema* g_schema = &kDefault;
}  // namespace

const DT_Schema& DT_DefaultSchema() { return kDefault; }
// Only the pointer is stored, and references obtained earlier from DT_CurrentSchema keep naming
// the previous schema.
void DT_UseSchema(const DT_Schema* schema) { g_schema = schema ? schema : &kDefault; }
const DT_Schema& DT_CurrentSchema() { return *g_schema; }
