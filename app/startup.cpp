// Start-up, the event loop and the end of a session.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "data/backups.h"
#include "app/shell.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "toolkit/alert.h"
#include "toolkit/toolkit.h"

#ifdef ORVALIS_HAVE_ADDRESSBOOK
#include <ctime>

#include "kit/record_helpers.h"
#endif

namespace {

// SIGTERM, or SIGHUP when the terminal goes away: the data files are closed
// as at the end of a session, so the next start finds them clean. Nothing
// is asked: there may be no one to answer.
void StopOnSignal(int signal) {
  ALRT_SetHandler(nullptr);  // a close failure goes to the text screen
  closeme();
  DT_SETTY(0);
  WX_Terminate(128 + signal);
}

}  // namespace

void MAIN_Start(int argc, char** argv) {
  std::fputs(MAIN_CHECKING, stdout);
  std::fflush(stdout);
  startme();
  if (!WX_CheckTerminal()) {
    // No terminal to show windows on (it has said why): the program ends
    // before the backup, so a start that cannot go on makes no generation.
    closeme();
    DT_SETTY(0);
    std::exit(1);
  }
  if (!BACKUP_CheckLosses(std::filesystem::path("."), stdout, stdin)) {
    // The user ends here to put a backup back: nothing has changed yet.
    closeme();
    DT_SETTY(0);
    std::exit(1);
  }
#ifdef ORVALIS_HAVE_ADDRESSBOOK
  // Today's date for the forms that stamp it; the reminder keeps it later.
  REC_SetGlobalDate(static_cast<std::time_t>(WX_Time()));
#endif

  std::fputs(MAIN_BACKUP, stdout);
  std::fflush(stdout);
  BACKUP_Run(std::filesystem::path("."), stdout);

  if (!WX_Init(argc, argv)) {
    // No terminal to show windows on: WX_Init has said why. Nothing has
    // changed in the data files, so they are closed cleanly.
    closeme();
    DT_SETTY(0);
    std::exit(1);
  }
  WX_SetStopHandler(StopOnSignal);
  EVNT_Init();
  MENU_Init();
  WX_InitCursor();
  TE_Init();
  LST_Init();
  DLG_Init();

  WX_SetCursor(CURSOR_BUSY);
  MAIN_Bind();
  WX_SetCursor(CURSOR_BUSY);

  ShowInfo();
  // Start-up's work is done: the session now waits for the user.
  WX_SetCursor(CURSOR_NORMAL);
}

void MAIN_Loop() {
  EVNT_Record ev;
  for (;;) {
    // Returns a null event when nothing is pending, after waiting up to one
    // tick for input, so an idle session costs almost no CPU.
    EVNT_GetNext(EVNT_MASK_ALL, &ev);
    EVNT_System(&ev);
  }
}

namespace {
constexpr int kCautionIcon = 2;  // UT_OKBox icon
}  // namespace

void ProgramExit() {
  if (!UT_OKBox(MAIN_END_TITLE, MAIN_END_TEXT, kCautionIcon)) return;
  // Unsaved notepad text is offered for saving first; Cancel there keeps
  // the session going with nothing closed.
  if (!TEDIT_CloseAll()) return;
  closeme();
  WX_SetCursor(CURSOR_BUSY);
  EVNT_Delay(60);
  DT_SETTY(0);
  WX_SetCursor(CURSOR_BUSY);
  EVNT_Delay(60);
  WX_Terminate(0);
}
