// The menu binding: the resource scripts, every command name the program
// has, the start-up windows and the menu bar.
#include "app/shell.h"
#include "resources/store.h"
#include "toolkit/toolkit.h"

#ifdef ORVALIS_HAVE_ADDRESSBOOK
#include "addressbook/addressbook.h"
#endif
#ifdef ORVALIS_HAVE_COMMENTS
#include "comments/comments.h"
#endif
#ifdef ORVALIS_HAVE_CLIENTS
#include "clients/clients.h"
#endif
#ifdef ORVALIS_HAVE_SCHEDULE
#include "schedule/schedule.h"
#endif
#ifdef ORVALIS_HAVE_PRINT
#include "print/print.h"
#include "print/setup.h"
#endif
#ifdef ORVALIS_HAVE_HELP
#include "help/help.h"
#endif
#ifdef ORVALIS_HAVE_TIMEZONE
#include "timezone/timezone.h"
#endif
#include "calendar/calendar.h"
#include "clock/clock.h"

// The menu bar: "MENU" resource 3 of co11.txt.
static constexpr int kMenuBar = 3;

void MAIN_Bind() {
  MotifStyle();
  WX_SetCursor(CURSOR_BUSY);

  // A script that cannot be opened is passed over: its resources are then
  // absent and each window that needs one reports it when it is opened.
  RSRC_OpenResourceFile("co11.txt");
  RSRC_OpenResourceFile("co11.rsc");

  MENU_BindItemProc(TEDIT_New, "WordProc", 0);
  MENU_BindItemProc(ShowInfo, "ShowInfo", 0);
  MENU_BindItemProc(DESKTOP_Calculator, "Calculator", 0);
  MENU_BindItemProc(ProgramExit, "ProgramExit", 0);

  // The month calendar window, opened before the module binders.
  DESKTOP_Calendar();

  // The module binders, in this order; each binds its module's command.
#ifdef ORVALIS_HAVE_ADDRESSBOOK
  AddressBook();
#endif
#ifdef ORVALIS_HAVE_SCHEDULE
  Scheduler();
#endif
#ifdef ORVALIS_HAVE_PRINT
  PrintOneOn();
  PrinterSetupOn();  // File > Printer Setup, and the printer choice kept here
#endif
#ifdef ORVALIS_HAVE_HELP
  HelpClie000();
  HelpComm000();
  HelpAdd000();
  HelpSche000();
  HelpCal000();
  HelpPrint000();
  HelpDesk000();
  WX_SetHelpKeyProc(HELP_Key);  // F1: the document of the window in front
#endif
#ifdef ORVALIS_HAVE_TIMEZONE
  TimeZoneOn();
#endif
#ifdef ORVALIS_HAVE_COMMENTS
  Comments();
#endif
#ifdef ORVALIS_HAVE_CLIENTS
  Clients();
#endif

  MENU_SetBar(kMenuBar);
  MENU_DrawBar();

  // The clock window, which binds "CLOCK_Select".
  CLOCK_New();
}
