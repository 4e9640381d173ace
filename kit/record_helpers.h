// Record helpers of the record-window kit, shared by every record family:
// the key buffers and the picked list line that the record windows hand to
// one another, key building with blank padding, the date rule of the entry forms, the
// blanking of the address-book and schedule buffers, and the birthday
// schedule entry that stands beside each address-book entry.
//
// Keys are built the one way the key files compare them: the key's whole
// length is set to blanks, then each text is copied in at its offset for its
// own length (never past its segment), without a terminator.
#pragma once

#include <cstddef>
#include <ctime>

// ---- Program-wide state shared by the record windows -----------------------

constexpr int KEYBUF_SIZE = 150;
extern char bufbuf[KEYBUF_SIZE];   // name key of the search windows; list line buffer
extern char bufbuf2[KEYBUF_SIZE];  // schedule key (date1_idx layout) of a birthday entry
extern char* target2;              // the line picked in a list window; null: no pick
extern int ok;                     // 1 when a list window ended without a pick
extern char* full2;                // the line picked in the client list; null: no pick

// Fixed key images: always handled at their key length, never by strlen.
constexpr int NAMESEARCH_LEN = 49;  // a name1_idx / comname_idx image
constexpr int TAR1_LEN = 115;       // a clides_idx image: description 80, client 35
extern char namesearch[KEYBUF_SIZE];  // schedule list: name key; comments: date at 0-7
extern char dateme[KEYBUF_SIZE];      // schedule list: the date typed, as far as typed
extern char tar1[KEYBUF_SIZE];        // client search: description key
extern char bufbuf3[KEYBUF_SIZE];     // comments: comname_idx key; list line buffer

extern int modeme;    // schedule kind 1-6; client browse order 1-2; report choice
extern int scanme;    // browse order of the schedule (1-4) and comments (1-2) windows
extern int printme;   // 3000: the schedule list lists the open entries
extern int otherme;   // schedule form: 0 the name is a client's, 1 any other name
extern char globaldate[9];  // today, "mm-dd-yy"; set at start-up, kept by the reminder

// globaldate <- the local date of `when`.
void REC_SetGlobalDate(std::time_t when);

// Makes `target2` a copy of `text` that stays readable after the list dialog
// that owned `text` is gone (null: no pick). The copy lives until the next
// call.
void REC_SetTarget2(const char* text);

// ---- Keys ---------------------------------------------------------------

// Sets key[0..len) to blanks and key[len] to NUL (the buffer must hold len+1).
void REC_KeyBlank(char* key, int len);
// Copies at most `width` characters of `text` (up to its NUL) to key+offset,
// without a terminator. A null text copies nothing.
void REC_KeyPut(char* key, int offset, const char* text, int width);

constexpr int NAME_KEY_LEN = 70;      // last_idx: last 35, first 35
constexpr int SCHEDULE_KEY_LEN = 69;  // date1_idx: date 8, ampm 2, time 4, mode 20, name 35

// The last_idx key of a name: last name at 0, first name at 35.
void REC_NameKey(char* key, const char* last, const char* first);
// The date1_idx key of a schedule entry.
void REC_ScheduleKey(char* key, const char* date, const char* ampm, const char* time,
                     const char* mode, const char* name);
// The date1_idx key of an address-book entry's birthday entry: its birthdate
// (the placeholder date when it has none), "am", "0000", "Social", its last
// name.
void REC_BirthdayKey(char* key, const char* birthdate, const char* last);

// ---- Dates -------------------------------------------------------------

// A birthdate that was not given, as stored in the record.
inline constexpr const char* NO_BIRTHDATE = "mm-dd-yy";
// The date of the schedule entry that stands for a birthday not given.
inline constexpr const char* PLACEHOLDER_DATE = "01-01-92";

// True when an 8-character "mm-dd-yy" text is a legal date by the record
// layer's date rule (DTdatein): month 1 to 12, day within the month, 29
// February in years divisible by 4 (00 included); day 0 is accepted; every
// part two digits (KIT_DateLegal).
bool REC_DateLegal(const char* date8);

// ---- Record buffers ------------------------------------------------------

// Copies `text` over a blank-filled field of `width` bytes at its own length
// (at most width-1 characters), without a terminator.
void REC_CopyField(char* field, std::size_t width, const char* text);
#define REC_COPY(field, text) REC_CopyField((field), sizeof(field), (text))

// Blank every character of the fields of uc0[0] / uc1[0], leaving each
// field's last byte alone (`done` of uc1[0] has both bytes blanked).
void clear_UC0();
void clear_UC1();

// Fills uc1[0] with the birthday entry of the address-book entry whose last
// name is `last`: after clear_UC1, dated `birthdate` with "Birthday !!!" when
// `birthdate` is a legal date, else the placeholder "01-01-92" with
// "No Birthday Info Yet ...".
void REC_FillBirthdayEntry(const char* last, const char* birthdate /* null: none */);
// Fills uc1[0] with the birthday entry of contact `n` (1 or 2) of `client`,
// the contact named `person`: after clear_UC1, dated `birthdate` at "0000"
// with "Birthday !!!" when it is a legal date, else the placeholder
// "01-01-92" at "0001" (contact 1) or "0002" with "No Birthday Info Yet";
// `detail` the contact's name, `other` "0" (a client's name), done.
void REC_FillContactEntry(int n, const char* client, const char* person,
                          const char* birthdate /* null: none */);

// Back to the state at start (tests).
void RecordHelpers_Reset();
