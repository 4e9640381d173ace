// Clients with two contact persons: the search window (dialog 2400), the
// list (2410) and the entry form (2420).
//
// The search window finds a client by its name or by the start of its
// description, steps through the client file in name or description order
// (`modeme` 1 or 2), lists the clients of a first letter, and hands Add,
// Edit or Delete to the form through `choiceme` with the client in uc2[0].
// Its Close button destroys it. The form keeps each contact person's
// birthday entry in the schedule file beside the client (contacts.h).
//
// The flags `clieaddon`, `clieform`, `cliesearvisible` and the handles
// `dpcliesear`, `dpclieadd` live with the kit (kit/open_windows.h);
// `modeme`, `full2`, `tar1` and `bufbuf` with the record helpers
// (kit/record_helpers.h).
#pragma once

#include "toolkit/types.h"

struct KitFamily;
// The clients' flags, dialogs and messages for the record-window kit.
extern const KitFamily CLIENT_FAMILY;

// Binds the menu command "Clients" to `Client`. Called once by the menu
// binder at start-up.
void Clients();

// ---- Search window (search.cpp) ------------------------------------------

// The menu command: opens the search window or says why not.
void Client();
// Item procedure of the search window.
int MyProcClie(WindowPtr window, int item, EVNT_Record* event);
// Close procedure of the search window and of the form: the window going
// away is recognised and forgotten, the other one left as it is.
int MY_ClieCloseProc(WindowPtr window);

// ---- List window (list.cpp) ---------------------------------------------

// Runs the modal list of the clients whose name begins with the first
// character of `bufbuf`, else whose description begins with the first
// character of `tar1`, else (after asking) of every client. On return
// `full2` holds a copy of the picked line (null when none).
void ClieList();

// ---- Entry form (form.cpp) ----------------------------------------------

extern int clieaddvisible;  // 1 while the form exists but is hidden

// Opens the form for the action in `choiceme`, showing uc2[0] for Edit and
// Delete.
void ClieAdd();
// Item procedure of the form.
int MyProcAddClie(WindowPtr window, int item, EVNT_Record* event);
// Blanks every character of the fields of uc2[0], leaving each field's
// last byte alone.
void clear_UC2();

// Back to the state at start (tests; the windows belong to the toolkit).
void Clients_Reset();
