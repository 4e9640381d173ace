// Help documents: a modal, read-only viewer of the plain-text documents that
// ship beside the program, one per record family, one for the calendar, the
// clock, the reminder and the time-zone lookup, one for printing and one for
// the notepad and the calculator; the menu commands that open them, and the
// F1 key that opens the one of the window in front.
//
// A document is found like the resource scripts (resources/path.h): along
// WNDXPATH, then in the current directory, then in the installed directory,
// asking for read access only. A missing document shows, in the viewer, the
// name looked for and every directory searched; one too large for the text
// item gets the toolkit's "File is too large for the NotePad." and an empty
// text. Nothing typed reaches the text, and nothing is ever written.
#pragma once

#include <string>

#include "toolkit/types.h"

// Each binds its menu command name ("HelpAdd000", ...) to its procedure.
void HelpAdd000();
void HelpClie000();
void HelpComm000();
void HelpSche000();
void HelpCal000();
void HelpPrint000();
void HelpDesk000();

// Each shows its document and returns when the viewer is closed.
void HelpAdd();   // dialog 102, "address1.doc"
void HelpClie();  // dialog 104, "clients.doc"
void HelpComm();  // dialog 106, "comments.doc"
void HelpSche();  // dialog 112, "schedule.doc"
void HelpCal();   // dialog 114, "calendar.doc"
void HelpPrint(); // dialog 116, "printer.doc": the reports and the printer set-up
void HelpDesk();  // dialog 118, "desk.doc": the notepad and the calculator

// The viewer: creates help dialog `dialog` (nothing happens when it cannot
// be), shows `document` from its first line and runs it until its close
// button (item 3) is used or the window is closed.
void HELP_Show(int dialog, const char* document);

// The F1 key (WX_SetHelpKeyProc): opens the document of the family whose
// window `front` is; the calendar, the clock, the reminder and the
// time-zone lookup share "calendar.doc", the report dialog and the printer
// set-up "printer.doc", the notepad and the calculator "desk.doc". A modal window of no family (an alert, a list made in
// code) stands for the window behind it; F1 in a help viewer, or in front of
// a window of no family, does nothing.
void HELP_Key(WindowPtr front);

// The text shown in place of a document that is nowhere to be found.
std::string HELP_NotFoundText(const char* document);

// Item numbers of the help dialogs.
enum : int { HELP_TEXT = 1, HELP_BAR = 2, HELP_CLOSE = 3 };
