// The help viewer, the five help commands and the F1 key.
#include "help/help.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "resources/path.h"
#include "toolkit/toolkit.h"

#ifdef ORVALIS_HAVE_CALENDAR
#include "calendar/calendar.h"
#endif
#ifdef ORVALIS_HAVE_CLOCK
#include "clock/clock.h"
#endif

namespace {

struct HelpDoc {
  int dialog;
  const char* document;
};

constexpr HelpDoc kAddress{102, "address1.doc"};
constexpr HelpDoc kClients{104, "clients.doc"};
constexpr HelpDoc kComments{106, "comments.doc"};
constexpr HelpDoc kSchedule{112, "schedule.doc"};
constexpr HelpDoc kCalendar{114, "calendar.doc"};
constexpr HelpDoc kPrinting{116, "printer.doc"};
constexpr HelpDoc kDesk{118, "desk.doc"};

bool IsHelpDialog(int number) {
  for (const HelpDoc& d : {kAddress, kClients, kComments, kSchedule, kCalendar, kPrinting, kDesk})
    if (d.dialog == number) return true;
  return false;
}

// The document of a window made from "DLOG" `number`: the families' search
// windows, lists and forms by their number ranges; the reminder (3000) and
// the time-zone lookup (5000) belong with the calendar, the report dialog
// (5200) and the printer set-up (5210) with printing.
const HelpDoc* DocOfDialog(int number) {
  if (number >= 2100 && number < 2200) return &kAddress;
  if (number >= 2200 && number < 2300) return &kSchedule;
  if (number >= 2300 && number < 2400) return &kComments;
  if (number >= 2400 && number < 2500) return &kClients;
  if (number == 3000 || number == 5000) return &kCalendar;
  if (number == 5200 || number == 5210) return &kPrinting;
  return nullptr;
}

// The calendar and the clock are made in code: known by their event
// procedure and their handle.
bool IsCalendarOrClock(WindowPtr w) {
#ifdef ORVALIS_HAVE_CLOCK
  if (w == clockDP) return true;
#endif
#ifdef ORVALIS_HAVE_CALENDAR
  EventProc proc = nullptr;
  if (WND_GetCopy(w, WA_EVENT_PROC, sizeof proc, &proc) == sizeof proc && proc == CAL_Event)
    return true;
#endif
  return false;
}

std::string CurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return ec ? std::string(".") : dir;
}

// Escape and Enter close the viewer as its button does: the text takes no
// new lines.
int HelpViewerFilter(WindowPtr window, EVNT_Record* event, int* item) {
  if (event->what == EV_KEY_DOWN || event->what == EV_AUTO_KEY) {
    int ch = EVNT_KeyChar(event->message);
    if (ch == KEY_ESCAPE || ch == KEY_ENTER || ch == KEY_LINEFEED) {
      *item = HELP_CLOSE;
      return 1;
    }
  }
  return DLG_StdFilter(window, event, item);
}

}  // namespace

std::string HELP_NotFoundText(const char* document) {
  std::string text = "The help document \"" + std::string(document) + "\" was not found.\n\n";
  text += "It was looked for in these directories, in this order:\n\n";
  for (const std::string& dir : RSRC_SearchDirs()) {
    if (dir == ".")
      text += "  " + CurrentDir() + "   (the current directory)\n";
    else
      text += "  " + dir + "\n";
  }
  text +=
      "\nSet WNDXPATH to the directory that holds the help documents\n"
      "(directories separated by \";\"), or install Personal Orvalis again.";
  return text;
}

void HELP_Show(int dialog, const char* document) {
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr dp = DLOG_New(dialog);
  if (dp == nullptr) {
    WX_SetCursor(CURSOR_NORMAL);
    return;
  }
  FilterProc filter = HelpViewerFilter;
  WND_Set(dp, WA_FILTER_PROC, 4, &filter);
  TEXT_Bind(dp, HELP_TEXT, HELP_BAR, 0);
  DLG_SetIItem(dp, HELP_TEXT, IA_READ_ONLY, 1);

  std::string path = RSRC_FindFile(document);
  if (path.empty()) {
    std::string text = HELP_NotFoundText(document);
    DLG_SetItem(dp, HELP_TEXT, IA_TEXT, static_cast<int>(text.size()), text.c_str());
  } else if (!TEDIT_Read(dp, path.c_str())) {
    // Refused as too large (the toolkit has said so: the text stays empty),
    // or unreadable after all.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
    } else {
      std::string text = "The help document \"" + path + "\" could not be read.";
      DLG_SetItem(dp, HELP_TEXT, IA_TEXT, static_cast<int>(text.size()), text.c_str());
    }
  }
  DLG_SetIItem(dp, HELP_TEXT, IA_SEL_START, 0);
  DLG_SetIItem(dp, HELP_TEXT, IA_SEL_END, 0);
  WX_SetCursor(CURSOR_NORMAL);

  // Until the close button; 0 means the window went away (closed from its
  // frame), which ends the viewer as well.
  for (;;) {
    int item = DLG_SimpleModal(dp);
    if (item == HELP_CLOSE || item == 0) break;
  }
  DLG_Dispose(dp);
}

void HelpAdd() { HELP_Show(kAddress.dialog, kAddress.document); }
void HelpClie() { HELP_Show(kClients.dialog, kClients.document); }
void HelpComm() { HELP_Show(kComments.dialog, kComments.document); }
void HelpSche() { HELP_Show(kSchedule.dialog, kSchedule.document); }
void HelpCal() { HELP_Show(kCalendar.dialog, kCalendar.document); }
void HelpPrint() { HELP_Show(kPrinting.dialog, kPrinting.document); }
void HelpDesk() { HELP_Show(kDesk.dialog, kDesk.document); }

void HelpAdd000() { MENU_BindItemProc(HelpAdd, "HelpAdd000", 0); }
void HelpClie000() { MENU_BindItemProc(HelpClie, "HelpClie000", 0); }
void HelpComm000() { MENU_BindItemProc(HelpComm, "HelpComm000", 0); }
void HelpSche000() { MENU_BindItemProc(HelpSche, "HelpSche000", 0); }
void HelpCal000() { MENU_BindItemProc(HelpCal, "HelpCal000", 0); }
void HelpPrint000() { MENU_BindItemProc(HelpPrint, "HelpPrint000", 0); }
void HelpDesk000() { MENU_BindItemProc(HelpDesk, "HelpDesk000", 0); }

void HELP_Key(WindowPtr front) {
  for (WindowPtr w = front; w != nullptr; w = WND_Next(w)) {
    int number = WND_GetI(w, WA_DLOG_NUMBER);
    if (IsHelpDialog(number)) return;
    const HelpDoc* doc = DocOfDialog(number);
    if (doc == nullptr && IsCalendarOrClock(w)) doc = &kCalendar;
    // The notepad and the calculator have a document of their own: never
    // the one of the window behind them.
    if (doc == nullptr && (TEDIT_IsNotepad(w) || DESKTOP_IsCalculator(w))) doc = &kDesk;
    if (doc != nullptr) {
      HELP_Show(doc->dialog, doc->document);
      return;
    }
    // A window of no family: only a modal one hands F1 to the window
    // it was opened over.
    if (!WND_GetI(w, WA_MODAL)) return;
  }
}
