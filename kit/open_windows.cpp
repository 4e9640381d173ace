// The open-window flags of the kit, owned here because every family reads
// the others'.
#include "kit/open_windows.h"

#include "toolkit/alert.h"

// Keeps the window state of the four record families and decides from it whether one more search
// window may open. The count reads only the search-window flags, so entry forms and hidden search
// windows do not add to it.
int addraddon = 0;
int addrform = 0;
int addrsearvisible = 0;
WindowPtr dpsear = nullptr;
WindowPtr dpadd = nullptr;

int scheaddon = 0;
int scheform = 0;
int schesearvisible = 0;
WindowPtr dpschesear = nullptr;
WindowPtr dpscheadd = nullptr;

int clieaddon = 0;
int clieform = 0;
int cliesearvisible = 0;
WindowPtr dpcliesear = nullptr;
WindowPtr dpclieadd = nullptr;

int commaddon = 0;
int commform = 0;
int commsearvisible = 0;
WindowPtr dpcommsear = nullptr;
WindowPtr dpcommadd = nullptr;

bool TooManyWindowsOpen(RecordFamily family) {
  // Indexed by RecordFamily, so the order here must follow the enum.
  const int on[] = {addraddon, scheaddon, clieaddon, commaddon};
  int others = 0;
  for (int f = FAMILY_ADDRESS; f <= FAMILY_COMMENTS; ++f)
    if (f != family && on[f] == 1) ++others;
  if (others < 3) return false;
  ALRT_Alert("Too Many Windows Open!!!");
  return true;
}

// Only forgets the windows; it does not destroy them.
void OpenWindows_Reset() {
  addraddon = addrform = addrsearvisible = 0;
  scheaddon = scheform = schesearvisible = 0;
  clieaddon = clieform = cliesearvisible = 0;
  commaddon = commform = commsearvisible = 0;
  dpsear = dpadd = dpschesear = dpscheadd = nullptr;
  dpcliesear = dpclieadd = dpcommsear = dpcommadd = nullptr;
}
