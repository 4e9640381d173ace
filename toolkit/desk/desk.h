// Desk accessories: the notepad and the calculator, reached through the
// menu command names "WordProc" and "Calculator".
#pragma once

#include "toolkit/types.h"

// Opens a new notepad window, a free-text editor with its own menu.
WindowPtr TEDIT_New();
// Opens the calculator, or brings it to the front.
WindowPtr DESKTOP_Calculator();
