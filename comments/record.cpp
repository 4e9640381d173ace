// The comment buffer: blanking, and the list line and name key built from it.
#include <cstring>

#include "comments/comments.h"
#include "data/records.h"
#include "kit/record_helpers.h"

namespace {
// Blanks uc3[0] and lays its fields out at fixed columns, as list line or as key, over blanks so
// that short fields stay padded.
void blank(char* field, std::size_t width) { std::memset(field, ' ', width - 1); }
// Takes arrays only: for a pointer, sizeof would give the wrong width.
#define BLANK(field) blank((field), sizeof(field))
}  // namespace

void clear_UC3() {
  UC3& r = uc3[0];
  BLANK(r.comname);
  BLANK(r.comdate1);
  BLANK(r.comampm);
  BLANK(r.comtime1);
  BLANK(r.comdesc);
  BLANK(r.comdetail);
}

void COMM_Line(char* line) {
  const UC3& r = uc3[0];
  REC_KeyBlank(line, COMM_LINE_LEN);
  REC_KeyPut(line, 0, r.comdate1, 8);
  REC_KeyPut(line, 8, r.comampm, 2);
  REC_KeyPut(line, 10, r.comtime1, 4);
  REC_KeyPut(line, 14, r.comname, 35);
}

void COMM_NameKey(char* key) {
  const UC3& r = uc3[0];
  REC_KeyBlank(key, DB_COMNAME_IDX_LEN);
  // The search window fills bufbuf3 at these same offsets, 0, 35, 43 and 45, so both must change
  // together.
  REC_KeyPut(key, 0, r.comname, 35);
  REC_KeyPut(key, 35, r.comdate1, 8);
  REC_KeyPut(key, 43, r.comampm, 2);
  REC_KeyPut(key, 45, r.comtime1, 4);
}
