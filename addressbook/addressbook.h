// The address book: search window (dialog 2100), list window (2110) and
// entry form (2120) for address-book entries.
//
// The search window hands the action to the form through `choiceme`
// (1 add, 2 edit, 3 delete) with the entry in uc0[0]; the list hands the
// picked line back through `target2` and `ok` (kit/record_helpers.h).
// The open-window flags `addraddon`, `addrform`, `addrsearvisible` and the
// handles `dpsear`, `dpadd` live with the kit (kit/open_windows.h).
#pragma once

#include "toolkit/types.h"

struct KitFamily;
// The address book's flags, dialogs and messages for the record-window kit.
extern const KitFamily ADDRESS_FAMILY;
void AddressFamily_Reset();

// Binds the menu command "AddressBook" to `Address`. Called once by the
// menu binder at start-up.
void AddressBook();

// ---- Search window (search.cpp) ------------------------------------------

// The menu command: opens the search window, shows it again when hidden, or
// says it is already on.
void Address();
// Item procedure of the search window.
int MyProc(WindowPtr window, int item, EVNT_Record* event);
// Close procedure of the search window and of the entry form.
int MY_CloseProc(WindowPtr window);

// ---- List window (list.cpp) ---------------------------------------------

// Runs the modal list of the entries whose last name begins with the first
// character of `bufbuf`; on return `target2` holds a copy of the picked line
// (null when none) and `ok` is 1 when nothing was picked.
void AddrList();

// ---- Entry form (form.cpp) ----------------------------------------------

extern int addraddvisible11;  // 1 once the form exists (shown or hidden)

// Opens the form for the action in `choiceme`, showing uc0[0] for Edit and
// Delete.
void AddrAdd();
// Item procedure of the form.
int MyProcAdd(WindowPtr window, int item, EVNT_Record* event);

// Back to the state at start: module state cleared, no window remembered
// (tests; the windows themselves belong to the toolkit).
void AddressBook_Reset();
