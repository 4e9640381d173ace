// The dialog procedures every record window installs, and the small window
// steps the record families share (part of the record-window kit; the
// report dialog and the time-zone lookup use them too).
//
//   MyEventAdd      window event procedure: standard dialog handling, then
//                   the current edit field is held to its maximum length
//                   (item attributes IA_USER_ITEM_NUMBER / IA_USER_MAX_LENGTH)
//                   with a beep, the selection put back where it was.
//   HelpFilter      event filter of record windows and forms: Enter moves to
//                   the next field (it becomes Tab) instead of pressing the
//                   default button.
//   HelpFilterList  event filter of list windows: Enter becomes Space, which
//                   selects the highlighted line of the list.
#pragma once

#include "toolkit/types.h"

int MyEventAdd(WindowPtr window, EVNT_Record* event);
int HelpFilter(WindowPtr window, EVNT_Record* event, int* item);
int HelpFilterList(WindowPtr window, EVNT_Record* event, int* item);

// Marks `item` as a length-limited edit field of at most `max_length`
// characters, held there by MyEventAdd.
void FLD_Limit(WindowPtr window, int item, int max_length);

// Installs MyEventAdd, HelpFilter, the item procedure and the close
// procedure of a record window or form.
void WIN_InstallRecordProcs(WindowPtr window, ItemProc item_proc, CloseProc close_proc);

// Reads an edit field's text; never null ("" when the item has none).
const char* FLD_Text(WindowPtr window, int item);
// Sets an edit field's text (null or "" empties it).
void FLD_Set(WindowPtr window, int item, const char* text);
// Resets a button's value after the program has acted on it.
void FLD_ResetValue(WindowPtr window, int item);

// Hides `window` without destroying it: invisible, taken out of the window
// list; then `then_select` (when not null) is brought to the front.
void WIN_Hide(WindowPtr window, WindowPtr then_select);
// Shows a hidden window again and brings it to the front.
void WIN_ShowAgain(WindowPtr window);
