// The whole window-system API the program calls: start and end, events,
// windows, dialogs and items, select boxes, scroll bars, text, menus,
// alerts, the OK box, dates, the wall clock, rectangles and regions, desk accessories.
//
// Constants (event kinds, keys, window and item attributes, item kinds)
// are in toolkit/types.h; the headless test harness is toolkit/testing.h.
#pragma once

#include "toolkit/types.h"
#include "toolkit/alert.h"
#include "toolkit/wx.h"
#include "toolkit/window.h"
#include "toolkit/dialog.h"
#include "toolkit/menu.h"
#include "toolkit/util.h"
#include "toolkit/date.h"
#include "toolkit/clock.h"
#include "toolkit/desk/desk.h"
