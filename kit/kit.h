// The record-window kit: the steps that the four record families (address
// book, schedule, clients, comments) take the same way, driven by tables.
// It is not a window class: each family keeps its own files for its search
// window, list and form, its own item procedures and its own messages, and
// calls these helpers with a descriptor of its flags and dialogs.
//
// kit/ lies below the four families and includes only data/ and toolkit/:
// beside this header it holds the shared dialog procedures
// (dialog_procs.h), the record helpers with the program-wide variables the
// record windows hand to one another (record_helpers.h), and the
// open-window flags with the three-search-windows rule (open_windows.h).
//
// How a family uses it:
//
//   1. A descriptor, once, in the family's own file:
//        const KitFamily kFamily = {
//            FAMILY_SCHEDULE,
//            &scheaddon, &schesearvisible, &dpschesear, 2200,
//            "Error 2200 ... Cannot find addrsear.rsc file or file is corrupted",
//            "Schedule Already On!!!",
//            &scheform, &scheaddvisible, &dpscheadd, 2220,
//            "Error 2220 ... Cannot find addradd.rsc file or file is corrupted",
//            "Schedule Form Already On!!!"};
//      The flags and handles are the program-wide ones (kit/open_windows.h);
//      the form's "hidden" flag is the family's own (`scheaddvisible`, ...).
//
//   2. The menu procedure:
//        switch (KIT_OpenSearch(kFamily)) {
//          case KIT_CREATED: ...attributes, FLD_Limit, WIN_InstallRecordProcs...
//          case KIT_SHOWN_AGAIN: ...the family empties its fields... (already
//            visible and in front: KIT_OpenSearch did that after "Already On"
//            rules, selection last)
//          default: break;  // refused, failed or already on: alert shown
//        }
//      Close button: KIT_HideSearch(kFamily). Form's Cancel and the end of
//      its action: KIT_HideForm(kFamily). The close procedure of both
//      windows: `return KIT_CloseProc(kFamily, window);`.
//
//   3. The form: KIT_OpenForm(kFamily) creates it (busy cursor, missing
//      dialog alert) or tells that it was hidden or is on ("... Form Already
//      On!!!" shown); the family fills it, then KIT_ShowForm(kFamily).
//      Its edit fields are a table of KitField rows, {item, KIT_FIELD(UC1,
//      name), max length, KF_* attributes}: KIT_SetUpFields on creation,
//      KIT_FillFields from the record, KIT_CopyFields back into the record
//      (after clear_UCn), KIT_BlankFields to empty them.
//
//   4. The opened-record guard: on opening for Edit or Delete the form calls
//      KIT_Remember(&opened, action, key, image, length) with the key image
//      of the record it shows; just before dbme* it calls KIT_Reread(opened,
//      &ucN[0], sizeof ucN[0]), which makes that record current again
//      (buffer 0 keeps what the form filled) or shows the action's failure
//      alert and returns false. Save with `choiceme = opened.action`.
//
//   5. The list: a KitList table (dialog, items, first / next / line
//      callbacks, paged or not) and KIT_RunList(list_def), which returns a copy
//      of the picked line that stays readable after the dialog is gone (null
//      when nothing was picked); store it in `target2` or `full2`.
//
//   6. Date and time items (kit_fields.cpp): KIT_ShowDate / KIT_ShowTime
//      split "mm-dd-yy" and "hhmm" into two-character items; KIT_DateText /
//      KIT_TimeText build them back; KIT_DateLegal, KIT_TimeLegal (the
//      780-minute rule), KIT_AmPm ("am", "AM", "pm", "PM" only, stored lower
//      case); the six schedule kinds by KIT_KindWord / KIT_KindOf, never
//      indexed outside 1 to 6.
//
//   7. Changes of several records (an entry and its birthday entry, a
//      client and its two contact entries): a table of KitStep rows and
//      KIT_ChangeAll(steps, n), all or nothing with one alert
//      (KIT_TryChangeAll: none). Whether a birthday entry is to be added,
//      kept or deleted: KIT_FindBirthdayEntry, KIT_SameBirthday and
//      KIT_BirthdayKeyNeeded (kit_change.cpp); an address-book entry with
//      its birthday entry, without a window: KIT_StoreEntry.
//
// Every step here selects only windows that exist and are shown; a handle
// whose window was destroyed through its frame is forgotten first.
#pragma once

#include <cstddef>
#include <span>

#include "kit/open_windows.h"
#include "toolkit/types.h"

// ---- Family descriptor ----------------------------------------------------

struct KitFamily {
  RecordFamily family;  // for the three-search-windows rule
  // Search window.
  int* search_on;
  int* search_hidden;
  WindowPtr* search;
  int search_dialog;
  const char* search_missing;  // "Error NNNN ... Cannot find ..."
  const char* search_already_on;
  // Entry form.
  int* form_on;
  int* form_hidden;
  WindowPtr* form;
  int form_dialog;
  const char* form_missing;
  const char* form_already_on;
};

enum KitOpen {
  KIT_REFUSED,      // "Too Many Windows Open!!!" shown; nothing opened
  KIT_FAILED,       // the dialog could not be created; its alert shown
  KIT_CREATED,      // a new dialog: the family sets it up
  KIT_SHOWN_AGAIN,  // a hidden window: the family empties or refills it
  KIT_ALREADY_ON,   // the "Already On" alert shown
};

// The menu procedure's step: refuses a fourth search window, says "Already
// On" when on, shows the hidden window again (visible, selected; flags: on),
// or creates the dialog with the busy cursor around the load (flags: on).
// Window attributes 14 and 25 of a new dialog are set to 0.
KitOpen KIT_OpenSearch(const KitFamily& f);
// The search window's Close button: hidden, out of the window list, the
// window behind selected; flags: hidden, not on.
void KIT_HideSearch(const KitFamily& f);

// The form's opening step: "Form Already On" when on (KIT_ALREADY_ON: the
// family decides whether to refill), KIT_SHOWN_AGAIN when hidden, else the
// dialog is created with the busy cursor around it (attributes 14 and 25
// set to 0). Nothing is shown yet: the family fills it, then KIT_ShowForm.
KitOpen KIT_OpenForm(const KitFamily& f);
// Makes the form visible, selects it; flags: on, not hidden.
void KIT_ShowForm(const KitFamily& f);
// Hides the form: invisible, out of the window list; flags: hidden, not on.
// The search window is selected when it is on and exists, otherwise the
// window that was behind the form.
void KIT_HideForm(const KitFamily& f);

// The family's close procedure (attribute 8) for both of its windows: the
// window is recognised by its handle and forgotten (its flags 0, its handle
// null), so that the next command makes a new one. Always lets the close
// proceed.
int KIT_CloseProc(const KitFamily& f, WindowPtr window);

// ---- Field tables ------------------------------------------------------------

enum : int {
  KF_NONE = 0,
  KF_SINGLE_LINE = 1,  // item attribute 812
  KF_FOLLOW_H = 2,     // 811: scroll sideways with the caret
  KF_FOLLOW_V = 4,     // 810: scroll down with the caret
};

constexpr std::size_t KIT_NO_FIELD = static_cast<std::size_t>(-1);

struct KitField {
  int item;
  std::size_t offset;  // of the field in its record; KIT_NO_FIELD: set up only
  std::size_t width;   // of the field, its terminator included
  int max_length;      // held by MyEventAdd
  int attrs;           // KF_*
};

// {offset, width} of a record field, for a KitField row.
#define KIT_FIELD(Record, field) offsetof(Record, field), sizeof(Record::field)

// Set-up of a new dialog: each row's attributes and its length limit.
void KIT_SetUpFields(WindowPtr w, std::span<const KitField> fields);
// Each row's item gets its field of `record` (at most width-1 characters).
void KIT_FillFields(WindowPtr w, std::span<const KitField> fields, const void* record);
// Each row's item text is copied over its blank-filled field at its own
// length, without a terminator (the record was cleared first).
void KIT_CopyFields(WindowPtr w, std::span<const KitField> fields, void* record);
// Each row's item is emptied.
void KIT_BlankFields(WindowPtr w, std::span<const KitField> fields);

// ---- Opened-record guard --------------------------------------------------------

constexpr int KIT_KEY_MAX = 150;

// The action a form was opened for and the key of the record it shows.
struct KitOpened {
  int action = 0;  // 1 add, 2 edit, 3 delete
  int key = 0;     // key number
  int length = 0;  // key length
  char image[KIT_KEY_MAX] = {};
};

// Remembers `action` and, for Edit and Delete, `length` bytes of `image`.
void KIT_Remember(KitOpened* opened, int action, int key, const char* image, int length);
// Edit and Delete: reads the remembered record again by its key, making it
// the current record of its file; `record0` (buffer 0 of the kind, `size`
// bytes) keeps what the form put there. When the record is gone, shows the
// action's failure alert ("\nUnable to edit record error=101 ...") and
// returns false. Add: true at once.
bool KIT_Reread(const KitOpened& opened, void* record0, std::size_t size);
// The failure alert of a record change of `action`, as dbme* shows it.
void KIT_AlertChange(int action, int status, int file);

// ---- List runner ------------------------------------------------------------------

enum KitListStart {
  KIT_LIST_START,  // a record is in the buffer: the first page starts with it
  KIT_LIST_EMPTY,  // nothing to list, but the dialog runs (empty)
  KIT_LIST_END,    // nothing to list: no dialog run, no pick
};

struct KitList {
  int dialog;
  const char* missing;  // "Error NNNN ... Cannot find addrlist.rsc ..."
  int lines_item;       // the select box
  int take_item;        // takes the selected line
  int cancel_item;
  int more_item;        // next page; 0 for an unpaged list
  int count_item;       // lines on the page; 0 for none
  // Finds the first record (after the dialog is created, before it runs).
  KitListStart (*first)();
  // Reads the next record into the buffer; false at the end. `page` counts
  // the pages shown before (0 while the first page is filled).
  bool (*next)(int page);
  // The line of the record in the buffer.
  const char* (*line)();
  // Shown when the take button finds no line selected (null: ends with no
  // pick).
  const char* must_select;
  // The more item, once enabled, stays enabled on the pages that follow
  // (the last record read is then shown alone); otherwise each page
  // disables it first.
  bool more_stays_enabled = false;
  // Window attribute 4: the screen under the list is saved while it runs.
  bool save_under = false;
};

constexpr int KIT_PAGE_LINES = 20;

// Runs the list modally: busy cursor around the load and each page, pages
// of 20 (a 21st record read waits for the next page and enables the more
// item) or every record when unpaged, the count shown, the first line
// selected, a close through the frame refused. Returns the picked line,
// copied (valid until the next KIT_RunList), or null when nothing was
// picked. A missing dialog shows `missing` and picks nothing.
const char* KIT_RunList(const KitList& list_def);

// ---- Date and time fields -------------------------------------------------------

// Items get the two-character parts of "mm-dd-yy" (0-1, 3-4, 6-7) and of
// "hhmm" (0-1, 2-3). A short text leaves the later items empty.
void KIT_ShowDate(WindowPtr w, int month_item, int day_item, int year_item, const char* date);
void KIT_ShowTime(WindowPtr w, int hour_item, int minute_item, const char* time);

// "mm-dd-yy" from the first two characters of the three items; a part with
// fewer than two characters ends the text there (so "03" alone gives "03",
// "03" and "5" give "03-5"). `out` holds 9 bytes. Returns the length.
int KIT_DateText(WindowPtr w, int month_item, int day_item, int year_item, char* out);
// "hhmm" from the first two characters of the two items, likewise; `out`
// holds 5 bytes. Returns the length.
int KIT_TimeText(WindowPtr w, int hour_item, int minute_item, char* out);

// Value of a two-character part: -1 unless both characters are digits.
int KIT_TwoDigits(const char* part);
// A complete "mm-dd-yy" whose parts are all two digits and which the date
// rule (DTdatein) accepts: month 1 to 12, day within the month, 29 February
// in years divisible by 4 (00 included), day 00 accepted.
bool KIT_DateLegal(const char* date);
// A four-digit "hhmm" with hours x 60 + minutes from 0 to 780 (13:00 is
// the last legal time; the minutes are not checked alone).
bool KIT_TimeLegal(const char* time);
// "am", "AM", "pm" or "PM": `out` (3 bytes) gets it in lower case. Anything
// else (mixed case, one letter, empty) is refused.
bool KIT_AmPm(const char* text, char* out);

// The six schedule kinds: 1 "Call", 2 "Social", 3 "to-do", 4 "Appointment",
// 5 "Meeting", 6 "Other".
constexpr int KIT_KINDS = 6;
// The stored word of a kind; null outside 1 to 6.
const char* KIT_KindWord(int kind);
// The kind of a stored `mode` field (its text blank-padded to 20 compared
// with each word blank-padded to 20); 0 when it matches none.
int KIT_KindOf(const char* mode);

// ---- Changes of several records, all or nothing ----------------------------------

struct KitStep {
  int file;               // data file: DB_ADDRESS, DB_SCHEDULE, DB_CLIENTS, DB_COMMENTS
  int action;             // 1 add, 2 rewrite, 3 delete
  int key;                // a key of the file
  const char* image;      // 2, 3: the key image that finds the record to change
  const char* new_image;  // 1, 2: the key image of the record as written (for the undo)
  const void* record;     // 1, 2: the record to write, in buffer-0 form
};

// Performs the steps in order, each on the record its key image finds
// (never on whatever happens to be current). When a step fails, the steps
// already done are undone in reverse order, one alert names the failure
// ("\nUnable to add record error=%d file number=%d", or edit, delete, by
// the failing step's action) and false is returned; `error` keeps the
// status. Buffer 0 of the kinds involved is used as the record layer needs.
bool KIT_ChangeAll(const KitStep* steps, int count);

// Where a change stopped: the action of the failing step (1 add, 2 edit,
// 3 delete), its status and the number of the file or key it failed on, as
// KIT_AlertChange names them.
struct KitFailure {
  int action = 0;
  int status = 0;
  int file = 0;
};

// KIT_ChangeAll without its alert, for callers that have no window: on
// failure `failure` (null: not wanted) gets what the alert would name, and
// `error` and `isam_fil` keep the status and the file.
bool KIT_TryChangeAll(const KitStep* steps, int count, KitFailure* failure);

// Birthday entries are keyed by date, "am", time, "Social" and the owner's
// name; the schedule keeps one entry for each month and day of those
// (dana1_idx holds no year), so every owner of that name whose birthday
// falls on that month and day shares it, whatever the year: the entry of a
// key belongs to every record that needs the key. It is added by the first
// owner, kept (or rewritten) while any owner needs it, and deleted with its
// last owner.

// True when the 69-byte date1_idx images `a` and `b` stand for the same
// birthday entry: equal but for the year.
bool KIT_SameBirthday(const char* a, const char* b);
// Finds the stored entry that stands for the date1_idx image `key`: the
// entry of that very key, else the done entry of the same month and day,
// half of day, time, kind and name in another year when it is a birthday
// entry ("Birthday !!!" or "No Birthday Info Yet" in its description),
// never an entry of the user's own on that day. True with the stored
// entry's image in `stored` (69 bytes and a NUL; null: not wanted). Reads
// nothing into the buffers and moves no current record.
bool KIT_FindBirthdayEntry(const char* key, char* stored);
// True when an owner other than the one being changed still needs the
// birthday entry of `key`: an address-book entry of that last name whose
// birthday key is the same birthday (except the entry of name key
// `except_entry`, 70 bytes, or null), or a client of that name one of whose
// contacts' keys is (except the client named `except_client`, 35 bytes, or
// null). A contact's key: its birthdate and "0000" when legal, else
// "01-01-92" and "0001" or "0002".
bool KIT_BirthdayKeyNeeded(const char* key, const char* except_entry, const char* except_client);
// A birthday on 1 January shares its month and day with the placeholder
// ("01-01-92") of the address-book entries of that name without a
// birthday, so one entry stands for both. After a change of an owner of
// the entry of `key`, this makes it say what its owners need: the birthday
// of the first owner born that day ("Birthday !!!", which the calendar and
// the reminder look for) while there is one, else the placeholder. An entry
// no owner needs any more, and a contact's placeholder (times 0001 and
// 0002), are left alone. False when the entry could not be rewritten:
// `failure` (null: not wanted) names that rewrite, nothing is shown.
bool KIT_SettleBirthdayEntry(const char* key, KitFailure* failure);

struct UC0;
// Stores an address-book entry with its birthday entry as the entry form
// does, all or nothing, with no window and no alert: action 1 adds `filled`
// (`stored` null), 2 puts `filled` in place of the stored entry `stored`,
// 3 deletes `stored` (`filled` null). Both in buffer-0 form, `filled` as
// the form fills it (names given, a birthdate that is no legal date stored
// as "mm-dd-yy"). The entry's birthday entry follows the sharing rule
// above; one that keeps its day and has no other owner takes the new date;
// a shared 1 January entry is then settled (KIT_SettleBirthdayEntry).
// False when the change failed (`failure` as KIT_TryChangeAll gives it, the
// files as they were) or when the action and records do not fit (nothing
// done, `failure` action 0). True when the change was made; `failure` then
// names the settling rewrite that failed, if one did (action 0: none).
// Buffer 0 of both kinds is used.
bool KIT_StoreEntry(int action, const UC0* stored, const UC0* filled, KitFailure* failure = nullptr);
