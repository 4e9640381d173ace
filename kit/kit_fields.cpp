// The kit's date, time, half-of-day and kind fields.
//
// One rule for every family: a date or time part is two digits. A part
// with any other character makes the date or the time illegal, so that
// "02-ab-92" is never stored as day 0.
#include <cstring>
#include <initializer_list>

#include "data/record_layer.h"
#include "kit/dialog_procs.h"
#include "kit/kit.h"

namespace {

// Sets `item` to the two characters of `text` at `at` (fewer when the text
// ends before).
void show_part(WindowPtr w, int item, const char* text, std::size_t at) {
  // Zero-filled, so the part is always terminated; a null or too short text gives an empty string,
  // which blanks the box.
  char part[3] = {};
  const std::size_t length = text == nullptr ? 0 : std::strlen(text);
  for (std::size_t i = 0; i < 2 && at + i < length; ++i) part[i] = text[at + i];
  FLD_Set(w, item, part);
}

// Appends the first two characters of `item`; false when it holds fewer.
bool append_part(WindowPtr w, int item, char* out, int* length) {
  const char* text = FLD_Text(w, item);
  // The order matters: the second character is read only once the first is known not to be the
  // end. Whether the characters are digits is not checked here, so "ab" is passed on for
  // KIT_DateLegal or KIT_TimeLegal to refuse.
  if (text[0] == '\0' || text[1] == '\0') return false;
  out[(*length)++] = text[0];
  out[(*length)++] = text[1];
  out[*length] = '\0';
  return true;
}

constexpr const char* KIND_WORDS[KIT_KINDS] = {"Call", "Social", "to-do", "Appointment",
                                               "Meeting", "Other"};
constexpr int MODE_WIDTH = 20;

}  // namespace

// The offsets 0, 3 and 6 step over the separators: "02-14-92" shows as 02, 14 and 92.
void KIT_ShowDate(WindowPtr w, int month_item, int day_item, int year_item, const char* date) {
  show_part(w, month_item, date, 0);
  show_part(w, day_item, date, 3);
  show_part(w, year_item, date, 6);
}

void KIT_ShowTime(WindowPtr w, int hour_item, int minute_item, const char* time) {
  show_part(w, hour_item, time, 0);
  show_part(w, minute_item, time, 2);
}

// Stops at the first box holding fewer than two characters and keeps what it has, so the length
// tells how far the date was typed: 0, 3 ("02-"), 6 ("02-14-") or 8. `out` needs 9 bytes.
int KIT_DateText(WindowPtr w, int month_item, int day_item, int year_item, char* out) {
  int length = 0;
  out[0] = '\0';
  if (!append_part(w, month_item, out, &length)) return length;
  out[length++] = '-';
  out[length] = '\0';
  if (!append_part(w, day_item, out, &length)) return length;
  out[length++] = '-';
  out[length] = '\0';
  append_part(w, year_item, out, &length);
  return length;
}

int KIT_TimeText(WindowPtr w, int hour_item, int minute_item, char* out) {
  int length = 0;
  out[0] = '\0';
  if (append_part(w, hour_item, out, &length)) append_part(w, minute_item, out, &length);
  return length;
}

// Looks at two characters only, so a part can be read in place inside a longer text. In "7" the
// terminator fails the digit test and gives -1; "07" gives 7.
int KIT_TwoDigits(const char* part) {
  if (part == nullptr || part[0] < '0' || part[0] > '9' || part[1] < '0' || part[1] > '9') return -1;
  return (part[0] - '0') * 10 + (part[1] - '0');
}

bool KIT_DateLegal(const char* date) {
  // Counting up to 9 tells exactly 8 characters from more without running through a long text. It
  // also makes the reads at 3 and 6 stay inside the text.
  if (date == nullptr || strnlen(date, 9) != 8) return false;
  const int month = KIT_TwoDigits(date);
  const int day = KIT_TwoDigits(date + 3);
  const int year = KIT_TwoDigits(date + 6);
  if (month < 0 || day < 0 || year < 0) return false;
  return DTdatein(year, month, day) != 0;
}

bool KIT_TimeLegal(const char* time) {
  if (time == nullptr || strnlen(time, 5) != 4) return false;
  const int hours = KIT_TwoDigits(time);
  const int minutes = KIT_TwoDigits(time + 2);
  if (hours < 0 || minutes < 0) return false;
  const int total = hours * 60 + minutes;
  // The limit is in minutes: "1300" gives 780 and passes, "1301" gives 781 and fails.
  return total >= 0 && total <= 780;
}

bool KIT_AmPm(const char* text, char* out) {
  if (text == nullptr) return false;
  for (const char* word : {"am", "AM", "pm", "PM"})
    if (std::strcmp(text, word) == 0) {
      // Setting bit 0x20 turns an ASCII capital into its small letter and leaves a small one
      // alone, so "PM" is stored as "pm". Mixed case such as "Pm" matches no word and leaves `out`
      // untouched.
      out[0] = static_cast<char>(word[0] | 0x20);
      out[1] = static_cast<char>(word[1] | 0x20);
      out[2] = '\0';
      return true;
    }
  return false;
}

const char* KIT_KindWord(int kind) {
  if (kind < 1 || kind > KIT_KINDS) return nullptr;
  return KIND_WORDS[kind - 1];
}

int KIT_KindOf(const char* mode) {
  if (mode == nullptr) return 0;
  char padded[MODE_WIDTH];
  // Both sides are blank-padded to the full width, so "Call" matches whether it ends in a NUL or
  // in blanks, while "Call back" does not match.
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, mode, strnlen(mode, MODE_WIDTH));
  for (int kind = 1; kind <= KIT_KINDS; ++kind) {
    char word[MODE_WIDTH];
    std::memset(word, ' ', sizeof word);
    std::memcpy(word, KIND_WORDS[kind - 1], std::strlen(KIND_WORDS[kind - 1]));
    if (std::memcmp(padded, word, MODE_WIDTH) == 0) return kind;
  }
  return 0;
}
