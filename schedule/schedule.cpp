// The schedule's menu binder, its kit descriptor and its close procedure.
#include "schedule/schedule.h"

#include "kit/kit.h"
#include "toolkit/toolkit.h"

const KitFamily SCHEDULE_FAMILY = {
    FAMILY_SCHEDULE,
    &scheaddon, &schesearvisible, &dpschesear, 2200,
    "Error 2200 ... Cannot find addrsear.rsc file or file is corrupted",
    "Schedule Already On!!!",
    &scheform, &scheaddvisible, &dpscheadd, 2220,
    "Error 2220 ... Cannot find addradd.rsc file or file is corrupted",
    "Schedule Form Already On!!!"};

void Scheduler() { MENU_BindItemProc(Schedule, "Scheduler", 0); }

// Recognises the window by its handle: a frame close of the search window
// while the form is on forgets the search window, not the form.
int MY_ScheCloseProc(WindowPtr window) { return KIT_CloseProc(SCHEDULE_FAMILY, window); }
