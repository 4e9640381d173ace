// Open-window flags of the four record families and the rule that at most
// three of their search windows are on at once. Part of the record-window
// kit: every family reads the others' flags, so none of them owns them.
//
// Each flag is 1 for yes, 0 for no, and 0 at start. "on" means created and
// shown; "searvisible" means the search window exists but its Close button
// hid it. The dialog handles are null until the window is first created.
#pragma once

#include "toolkit/types.h"

// Address book.
extern int addraddon;        // search window on
extern int addrform;         // entry form on
extern int addrsearvisible;  // search window hidden
extern WindowPtr dpsear;     // search window
extern WindowPtr dpadd;      // entry form

// Schedule.
extern int scheaddon;
extern int scheform;
extern int schesearvisible;
extern WindowPtr dpschesear;
extern WindowPtr dpscheadd;

// Clients.
extern int clieaddon;
extern int clieform;
extern int cliesearvisible;
extern WindowPtr dpcliesear;
extern WindowPtr dpclieadd;

// Comments.
extern int commaddon;
extern int commform;
extern int commsearvisible;
extern WindowPtr dpcommsear;
extern WindowPtr dpcommadd;

enum RecordFamily { FAMILY_ADDRESS, FAMILY_SCHEDULE, FAMILY_CLIENTS, FAMILY_COMMENTS };

// True when the search windows of the three other families are all on: the
// caller's window must not open. Shows "Too Many Windows Open!!!" then.
bool TooManyWindowsOpen(RecordFamily family);

// Back to the state at start: every flag 0, every handle null (tests).
void OpenWindows_Reset();
