// A small program on the toolkit for the end-to-end test: a menu bar, a
// dialog with every item kind, an OK box to leave. It writes what its items
// do to "demo.log" in the current directory.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "resources/reader.h"
#include "toolkit/toolkit.h"

namespace {

// Items of dialog 700 are numbered from 1 in the order of their lines, and the code below relies
// on it: 2 is the text field, 6 the list, 14 "Close". Inserting a line shifts these numbers, here
// and in the test.
const char kScript[] = R"(
MENU 3 "Bar"
  "" ; ; ; ; ; 0 ;
  "Demo" M 31 ;
MENU 31 "DemoMenu"
  "Demo" ; ; ; ; ; 0 ;
  "Every Kind"  P "EveryKind" ;
  - "Disabled"  P "Quit" ;
  "Quit"        P "Quit" ;
PTRN 3 0x55 0xAA 0x55 0xAA 0x55 0xAA 0x55 0xAA
ICON 7 1 16 16 0xFFFF 0x8001 0x8001 0x8001 0x8001 0x8001 0x8001 0xFFFF
PALT 1 "pal" 4
  63 0 0
  0 63 0
  0 0 63
  63 63 63
DLOG 700 "every"
  1 "Every Kind" ;
  54 64 18 ;
  901 "Name:" 202 1 1 ;
  902 "" 113 8 1 30 2 ;
  903 "\nPress" 202 33 1 ;
  905 "Married" 202 1 3 ;
  909 "Single" 202 14 3 ;
  906 "" 113 1 5 21 11 ;
  907 "" 113 22 5 23 11 101 5 102 0 103 10 ;
  908 "Line one\nLine two" 113 25 5 55 11 ;
  912 "7" 113 57 1 61 3 ;
  913 "3" 113 57 4 61 5 ;
  914 "" 113 57 6 61 7 45 4 ;
  915 "7" 113 57 8 61 9 ;
  911 "1" 113 57 10 61 11 ;
  903 "Close" 202 1 13 ;
)";

std::FILE* g_log = nullptr;

int DemoItem(WindowPtr w, int item, EVNT_Record*) {
  int len = 0;
  char* text = nullptr;
  DLG_GetItem(w, 2, IA_TEXT, &len, &text);
  std::fprintf(g_log, "item %d value %d field \"%.*s\" row %d\n", item, DLG_GetIItem(w, item, IA_VALUE),
               len, text, SLCT_SelectedIdx(w, 6));
  // The test reads the log while the demo is still running, so each line has to reach the file at
  // once.
  std::fflush(g_log);
  // Done after logging, so the log shows the pressed value 1 before the button goes back to 0.
  if (DLG_GetIItem(w, item, IA_KIND) == CTRL_BUTTON) DLG_SetIItem(w, item, IA_VALUE, 0);
  // Comes last because everything above still uses the window.
  if (item == 14) DLG_Dispose(w);
  return 0;
}

void EveryKind() {
  WindowPtr w = DLOG_New(700);
  if (!w) return;
  ItemProc p = DemoItem;
  WND_Set(w, WA_ITEM_PROC, 4, &p);
  for (const char* row : {"Carter", "adams", "Baker", "Evans", "Dunn", "Fisher", "Green", "Hall"})
    SLCT_Add(w, 6, row);
  SLCT_SetSelected(w, 6, 1);
}

void Quit() {
  if (UT_OKBox(" Quit ", "Leave the demo?", 2)) {
    std::fprintf(g_log, "quit\n");
    std::fclose(g_log);
    WX_Terminate(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_log = std::fopen("demo.log", "w");
  if (!g_log) return 2;
  // Written and closed before the screen starts, so a test that already sees the menu can read a
  // complete process id.
  if (std::FILE* pid = std::fopen("demo.pid", "w")) {
    std::fprintf(pid, "%d\n", static_cast<int>(getpid()));
    std::fclose(pid);
  }
  if (!WX_Start(argc, argv)) return 1;
  // The script comes first: it defines menu 3, set below, and the "EveryKind" and "Quit" names
  // that the two procedures are bound to.
  RSRC_ReadScript(kScript, std::strlen(kScript));
  MENU_BindItemProc(EveryKind, "EveryKind", 0);
  MENU_BindItemProc(Quit, "Quit", 0);
  MENU_SetBar(3);
  MENU_DrawBar();
  // Never falls out of the loop; the normal way to leave is WX_Terminate in Quit.
  for (;;) {
    EVNT_Record ev;
    EVNT_GetNext(-1, &ev);
    EVNT_System(&ev);
  }
}
