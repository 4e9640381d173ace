// The report dialog (5200): choose a report, type its range, Print or
// Close. The dialog keeps its own report choice in `reportme`, shown on
// its radio buttons each time it opens.
#include <cstring>

#include "kit/dialog_procs.h"
#include "print/print.h"
#include "print/reports.h"
#include "print/setup.h"
#include "toolkit/toolkit.h"

int reportme = 0;      // the report chosen in the dialog, 0 none
int mail1 = 0;         // 8: mailing labels
char PrintStart[100];  // range start, blank-padded to 70
char PrintEnd[100];    // range end, blank-padded to 70

namespace {

enum : int {
  ITEM_PRINT = 2,
  ITEM_CLOSE = 3,
  ITEM_START = 5,
  ITEM_END = 6,
  ITEM_LABELS = 14,
};

struct Choice {
  int item;
  int report;
};
constexpr Choice kChoices[] = {
    {7, REPORT_ADDRESS},     {8, REPORT_SCHE_NAME},  {9, REPORT_SCHE_DATE},
    {10, REPORT_UNFINISHED}, {11, REPORT_TODAY},     {12, REPORT_CLIE_NAME},
    {13, REPORT_CLIE_DESC},  {15, REPORT_COMM_NAME}, {16, REPORT_COMM_DATE},
};

bool is_schedule(int report) { return report >= REPORT_SCHE_NAME && report <= REPORT_TODAY; }

// The radio buttons and the label box show the choice.
void show_choice(WindowPtr d) {
  for (const Choice& ch : kChoices) DLG_SetIItem(d, ch.item, IA_VALUE, ch.report == reportme);
  DLG_SetIItem(d, ITEM_LABELS, IA_VALUE, mail1 == REPORT_LABELS);
}

// The range text as the buffers keep it: cut to 70, blank-padded to 70.
void take_range(const char* text, char* buffer) {
  std::memset(buffer, ' ', PRINT_RANGE_MAX);
  std::memcpy(buffer, text, strnlen(text, PRINT_RANGE_MAX));
  buffer[PRINT_RANGE_MAX] = '\0';
}

// The typed range without its padding.
std::string trimmed(const char* buffer) {
  std::string s(buffer, strnlen(buffer, PRINT_RANGE_MAX));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Print: true when the report ran and the dialog ends.
bool print_pressed(WindowPtr d) {
  if (reportme == REPORT_NONE) {
    ALRT_Alert("%s", PRN_NO_REPORT);
    return false;
  }
  const char* start = FLD_Text(d, ITEM_START);
  const char* end = FLD_Text(d, ITEM_END);
  bool complete = false;
  if (*start) {
    take_range(start, PrintStart);
    if (*end) {
      take_range(end, PrintEnd);
      complete = true;
    }
  }
  if (PRN_NeedsRange(reportme)) {
    if (!complete) {
      ALRT_Alert("%s", PRN_INCOMPLETE);
      return false;
    }
    if (PRN_DateRange(reportme) && (PRN_DateValue(trimmed(PrintStart).c_str()) < 0 ||
                                    PRN_DateValue(trimmed(PrintEnd).c_str()) < 0)) {
      ALRT_Alert("%s", PRN_BAD_DATE);
      return false;
    }
  }
  WX_SetCursor(CURSOR_BUSY);
  PRN_RunReport(reportme);
  WX_SetCursor(CURSOR_NORMAL);
  return true;
}

}  // namespace

void PrintOneOn() { MENU_BindItemProc(PrintOne, "PrintOneOn", 0); }

void PrintOne() {
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr d = DLOG_New(5200);
  if (!d) {
    WX_SetCursor(CURSOR_NORMAL);
    return;
  }
  for (int item : {ITEM_START, ITEM_END}) {
    DLG_SetIItem(d, item, IA_SINGLE_LINE, 1);
    DLG_SetIItem(d, item, IA_FOLLOW_CARET_H, 1);
    FLD_Limit(d, item, PRINT_RANGE_MAX);
  }
  EventProc event_proc = MyEventAdd;
  FilterProc filter = HelpFilter;
  WND_Set(d, WA_EVENT_PROC, 4, &event_proc);
  WND_Set(d, WA_FILTER_PROC, 4, &filter);
  show_choice(d);
  // The focus on the chosen report (the first when none), where the arrows
  // move from one report to the next.
  int focus = kChoices[0].item;
  for (const Choice& ch : kChoices)
    if (ch.report == reportme) focus = ch.item;
  WND_SetI(d, WA_CURRENT_ITEM, focus);
  WX_SetCursor(CURSOR_NORMAL);

  bool done = false;
  while (!done) {
    int item = DLG_SimpleModal(d);
    if (item == 0) break;  // the dialog went away
    for (const Choice& ch : kChoices)
      if (ch.item == item) {
        reportme = ch.report;
        if (is_schedule(ch.report)) mail1 = 0;
      }
    if (item == ITEM_LABELS && !is_schedule(reportme))
      mail1 = mail1 == REPORT_LABELS ? 0 : REPORT_LABELS;
    if (item == ITEM_CLOSE) done = true;
    if (item == ITEM_PRINT) {
      done = print_pressed(d);
      FLD_ResetValue(d, ITEM_PRINT);
    }
    if (!done) show_choice(d);
  }
  DLG_Dispose(d);
}

void Print_Reset() {
  PRN_ResetSetup();
  reportme = 0;
  mail1 = 0;
  std::memset(PrintStart, 0, sizeof PrintStart);
  std::memset(PrintEnd, 0, sizeof PrintEnd);
  c = 0;
  ddexit = 0;
}
