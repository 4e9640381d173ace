// The schedule: search window (dialog 2200), list window (2210) and entry
// form (2220) for schedule entries (calls, social events, to-do items,
// appointments, meetings, others), on the record-window kit.
//
// The search window browses in four orders (`scanme` 1 month, 2 date, 3
// name, 4 open entries), lists entries (the list hands the picked line back
// through `target2`) and opens the form with `choiceme` (1 add, 2 edit, 3
// delete) and the entry in uc1[0]. The form remembers its own action, kind
// and the key of the entry it was opened for, so what other windows do to
// `choiceme`, `modeme` or the schedule file's current record meanwhile does
// not change what it saves. The open-window flags `scheaddon`, `scheform`,
// `schesearvisible` and the handles `dpschesear`, `dpscheadd` live with the
// kit (kit/open_windows.h); the shared `modeme`, `scanme`, `printme`,
// `otherme`, `dateme`, `namesearch`, `globaldate` with the kit
// (kit/record_helpers.h).
#pragma once

#include "toolkit/types.h"

struct KitFamily;
// The schedule's flags, dialogs and messages for the record-window kit.
extern const KitFamily SCHEDULE_FAMILY;

// Binds the menu command "Scheduler" to `Schedule`.
void Scheduler();

// ---- Search window (search.cpp) ------------------------------------------------

extern int nextmonth;  // 1 once a browse by month found its first entry
extern int nextdate;   // by date
extern int nextname;   // by name
extern int nextopen;   // the open entries
extern int schebusy;   // 1 while the fields are filled from a picked line

// The menu command: opens the search window, shows it again when hidden, or
// says it is already on.
void Schedule();
// Item procedure of the search window.
int MyProcSche(WindowPtr window, int item, EVNT_Record* event);
// Close procedure of the search window and of the entry form.
int MY_ScheCloseProc(WindowPtr window);

// ---- List window (list.cpp) ------------------------------------------------------

// Runs the modal list for `printme`, `dateme` and `namesearch`; on return
// `target2` holds a copy of the picked 75-character line, or null.
void ScheList();

// ---- Entry form (form.cpp) -------------------------------------------------------

extern int scheaddvisible;  // the form exists but is hidden
extern int newselect;       // 1 the done radio is on, 2 the open one
extern int done1;           // 0 done, 1 open
extern int incomplete;      // 1 once a check of the action button failed

// Opens the form for `choiceme`, showing uc1[0] for Edit and Delete.
void ScheAdd();
// Item procedure of the form.
int MyProcAddSche(WindowPtr window, int item, EVNT_Record* event);

// Back to the state at start (tests).
void Schedule_Reset();
