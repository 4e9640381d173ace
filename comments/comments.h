// Comments: remarks logged against a name at a date and time. The search
// window (dialog 2300), the modal list (2310) and the entry form (2320).
//
// The search window looks a comment up by its name, date, am/pm and time
// (the whole comname_idx key), lists the comments whose name begins with
// the typed name's first character (or of the typed date, or all of them),
// and browses the file in name or date order, the order kept in the
// program-wide `scanme` that the schedule search window shares. It hands
// the action to the form through `choiceme` with the comment in uc3[0]; the
// list hands the picked line back through `target2`.
//
// The form keeps its own action and the key of the comment it was opened
// for, and re-reads that comment by its key just before `dbme6`, so that
// browsing or listing meanwhile never changes which comment is rewritten or
// deleted.
//
// The open-window flags `commaddon`, `commform`, `commsearvisible` and the
// handles `dpcommsear`, `dpcommadd` live with the kit (kit/open_windows.h);
// the shared `scanme`, `bufbuf3`, `namesearch` and `target2` with the kit
// (kit/record_helpers.h).
#pragma once

#include "toolkit/types.h"

struct KitFamily;
// The comments' flags, dialogs and messages for the record-window kit.
extern const KitFamily COMMENTS_FAMILY;

// Binds the menu command "Comments" to `Comment`. Called once by the menu
// binder at start-up.
void Comments();

// ---- Search window (search.cpp) ------------------------------------------

// The menu command: opens the search window, shows it again when hidden, or
// says it is already on.
void Comment();
// Item procedure of the search window.
int MyProcComm(WindowPtr window, int item, EVNT_Record* event);
// Close procedure of the search window and of the entry form.
int MY_CommCloseProc(WindowPtr window);

// ---- List (list.cpp) -----------------------------------------------------

// Runs the modal list: the comments whose name begins with the first byte of
// `bufbuf3`, else those dated the first 8 bytes of `namesearch`, else (when
// the user agrees) every comment. On return `target2` holds a copy of the
// picked line, null when none was picked.
void CommList();

// ---- Entry form (form.cpp) -----------------------------------------------

extern int commaddvisible;  // 1 while the form exists but is hidden

// Opens the form for the action in `choiceme`, showing uc3[0] for Edit and
// Delete.
void CommAdd();
// Item procedure of the form.
int MyProcAddComm(WindowPtr window, int item, EVNT_Record* event);

// ---- The comment record (record.cpp) --------------------------------------

// Blanks comname, comdate1, comampm, comtime1, comdesc and comdetail of
// uc3[0] over their widths; commode and each field's last byte stay.
void clear_UC3();

// Length of a list line and of a comname_idx key: date 8, am/pm 2, time 4,
// name 35 (line); name 35, date 8, am/pm 2, time 4 (key).
constexpr int COMM_LINE_LEN = 49;

// line[0..49) <- the list line of uc3[0]: date, am/pm, time, name, each
// over blanks without its terminator; line[49] <- NUL. `line` holds 50.
void COMM_Line(char* line);
// key[0..49) <- the comname_idx key of uc3[0], blank-padded; key[49] <- NUL.
void COMM_NameKey(char* key);

// Back to the state at start (tests; the windows belong to the toolkit).
void Comments_Reset();
