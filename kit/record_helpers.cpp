// Key building, the date rule, record blanking and the birthday entry.
#include "kit/record_helpers.h"

#include <cstring>
#include <initializer_list>

#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"

// Builds the fixed-length keys and fills the record buffers that the record windows work with, and
// holds the state they pass to one another. Keys and records follow the same pattern: blank
// everything first, then copy each text in without a terminator, so the blanks after it remain as
// padding. The birthday key and the birthday entry are built separately but must agree in date,
// half of day, time, mode and name, or the key would not find the entry.
char bufbuf[KEYBUF_SIZE];
char bufbuf2[KEYBUF_SIZE];
char* target2 = nullptr;
int ok = 0;
char* full2 = nullptr;
char namesearch[KEYBUF_SIZE];
char dateme[KEYBUF_SIZE];
char tar1[KEYBUF_SIZE];
char bufbuf3[KEYBUF_SIZE];
int modeme = 0;
int scanme = 0;
int printme = 0;
int otherme = 0;
char globaldate[9];

namespace {
// The copy behind target2; a list line is at most 71 characters, the
// longer lines of the other families' lists fit as well.
char picked_line[512];

void blank_field(char* field, std::size_t width) {
  if (width > 1) std::memset(field, ' ', width - 1);
}
// Takes the width from sizeof, so it works only on a true array; a pointer would give the size of
// the pointer.
#define BLANK(field) blank_field((field), sizeof(field))
}  // namespace

void REC_SetTarget2(const char* text) {
  if (text == nullptr) {
    target2 = nullptr;
    return;
  }
  std::size_t n = std::strlen(text);
  if (n >= sizeof picked_line) n = sizeof picked_line - 1;
  // memmove, because `text` may be target2 itself and so already lie in this buffer.
  std::memmove(picked_line, text, n);
  picked_line[n] = '\0';
  target2 = picked_line;
}

void REC_KeyBlank(char* key, int len) {
  std::memset(key, ' ', static_cast<std::size_t>(len));
  key[len] = '\0';
}

void REC_KeyPut(char* key, int offset, const char* text, int width) {
  if (text == nullptr) return;
  int n = 0;
  while (n < width && text[n] != '\0') ++n;
  // No terminator, so the padding behind the text survives: "Call" put at 14 fills 14 to 17 and
  // leaves 18 to 33 blank.
  std::memcpy(key + offset, text, static_cast<std::size_t>(n));
}

void REC_NameKey(char* key, const char* last, const char* first) {
  REC_KeyBlank(key, NAME_KEY_LEN);
  REC_KeyPut(key, 0, last, 35);
  REC_KeyPut(key, 35, first, 35);
}

void REC_ScheduleKey(char* key, const char* date, const char* ampm, const char* time,
                     const char* mode, const char* name) {
  // Blanking comes first, as REC_KeyPut does not pad. The segments follow without gaps: 8 + 2 + 4
  // + 20 + 35 = 69.
  REC_KeyBlank(key, SCHEDULE_KEY_LEN);
  REC_KeyPut(key, 0, date, 8);
  REC_KeyPut(key, 8, ampm, 2);
  REC_KeyPut(key, 10, time, 4);
  REC_KeyPut(key, 14, mode, 20);
  REC_KeyPut(key, 34, name, 35);
}

void REC_BirthdayKey(char* key, const char* birthdate, const char* last) {
  const char* date = birthdate;
  // A search rather than a comparison, so a field with blanks after "mm-dd-yy" also counts as not
  // given.
  if (date == nullptr || std::strstr(date, NO_BIRTHDATE) != nullptr) date = PLACEHOLDER_DATE;
  // The 26 characters at 8 to 33 are always the same: "am", "0000", "Social".
  REC_KeyBlank(key, SCHEDULE_KEY_LEN);
  REC_KeyPut(key, 0, date, 8);
  std::memcpy(key + 8, "am0000Social              ", 26);
  REC_KeyPut(key, 34, last, 35);
}

bool REC_DateLegal(const char* date8) { return KIT_DateLegal(date8); }

void REC_CopyField(char* field, std::size_t width, const char* text) {
  // Besides null, this stops a width of 0, where width - 1 would wrap round to a huge count.
  if (text == nullptr || width < 2) return;
  std::size_t n = 0;
  while (n < width - 1 && text[n] != '\0') ++n;
  std::memcpy(field, text, n);
}

void clear_UC0() {
  UC0& r = uc0[0];
  BLANK(r.last);
  BLANK(r.first);
  BLANK(r.street1);
  BLANK(r.street2);
  BLANK(r.city);
  BLANK(r.state);
  BLANK(r.zip);
  BLANK(r.country);
  BLANK(r.telephone);
  BLANK(r.birthdate);
  BLANK(r.comment);
}

void clear_UC1() {
  UC1& r = uc1[0];
  BLANK(r.date1);
  BLANK(r.ampm);
  BLANK(r.time1);
  BLANK(r.mode);
  BLANK(r.name);
  BLANK(r.detail);
  BLANK(r.other);
  std::memset(r.done, ' ', sizeof r.done);  // both bytes; the write puts the NUL back
  BLANK(r.when);
  BLANK(r.desc);
}

void REC_FillBirthdayEntry(const char* last, const char* birthdate) {
  // Only null is tested: the caller must check the date and pass null for one that is not legal.
  const bool legal = birthdate != nullptr;
  const char* date = legal ? birthdate : PLACEHOLDER_DATE;
  clear_UC1();
  UC1& r = uc1[0];
  REC_COPY(r.date1, date);
  REC_COPY(r.ampm, "am");
  REC_COPY(r.time1, "0000");
  // Copies just the six characters "Social", the mode that REC_BirthdayKey puts in its key.
  std::memcpy(r.mode, "Social - Birthday", 6);
  REC_COPY(r.name, last);
  REC_COPY(r.other, "1");
  // Two bytes: the digit and its terminator.
  std::memcpy(r.done, "2", 2);
  REC_COPY(r.when, date);
  if (legal)
    std::memcpy(r.desc, "Birthday !!!", 12);
  else
    std::strcpy(r.desc, "No Birthday Info Yet ...");
}

void REC_FillContactEntry(int n, const char* client, const char* person, const char* birthdate) {
  // Without birthdates both contacts of a client share date, half of day, mode and name, so the
  // time alone keeps their schedule keys apart.
  const char* placeholder_time = n == 1 ? "0001" : "0002";
  clear_UC1();
  UC1& r = uc1[0];
  REC_COPY(r.date1, birthdate != nullptr ? birthdate : PLACEHOLDER_DATE);
  REC_COPY(r.ampm, "am");
  REC_COPY(r.time1, birthdate != nullptr ? "0000" : placeholder_time);
  REC_COPY(r.mode, "Social");
  REC_COPY(r.name, client);
  REC_CopyField(r.detail, 36, person);  // the contact's 35 characters
  REC_COPY(r.other, "0");
  std::memcpy(r.done, "2", 2);
  // Both texts are exactly 20 characters, so one length serves either case.
  std::memcpy(r.desc, birthdate != nullptr ? "Birthday !!!        " : "No Birthday Info Yet", 20);
}

void RecordHelpers_Reset() {
  std::memset(bufbuf, 0, sizeof bufbuf);
  std::memset(bufbuf2, 0, sizeof bufbuf2);
  target2 = nullptr;
  ok = 0;
  picked_line[0] = '\0';
  full2 = nullptr;
  // The size is given by name because `image` is a pointer here and sizeof would not give the
  // buffer's size.
  for (char* image : {namesearch, dateme, tar1, bufbuf3}) std::memset(image, 0, KEYBUF_SIZE);
  modeme = scanme = printme = otherme = 0;
  std::memset(globaldate, 0, sizeof globaldate);
}

void REC_SetGlobalDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // Eight characters and the terminator fill the 9 bytes exactly.
  std::strftime(globaldate, sizeof globaldate, "%m-%d-%y", &local);
}
