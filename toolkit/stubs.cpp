// Placeholder bodies while the window system is being written.
#include <cstdarg>
#include <cstdlib>
#include "toolkit/toolkit.h"
#include "toolkit/testing.h"

// Answers the toolkit's calls with fixed results and touches no screen, so programs can be linked
// and started without a window system. Calls that create or find windows return null, most others
// 0 or an empty text, and the arguments are largely ignored. A few do real work: WX_Terminate ends
// the process, and the rectangle setters and date tables hold usable data. Some names, such as
// SLCT_Add and SCRLBR_Update, also have full bodies in select.cpp and scroll_bar.cpp, so one
// program can link only one of the two.
int WX_Init(int, char**) { return 1; }
void EVNT_Init() {}
void MENU_Init() {}
void WX_InitCursor() {}
void TE_Init() {}
void LST_Init() {}
void DLG_Init() {}
void MotifStyle() {}
// Does not return: std::exit runs the exit handlers and static destructors, then hands the status
// to the system.
void WX_Terminate(int status) { std::exit(status); }
int WX_IsRunning() { return 0; }
// The record is cleared even though 0 is returned, so a caller that reads it finds no stale event.
// `ev` must not be null.
int EVNT_GetNext(int, EVNT_Record* ev) { *ev = EVNT_Record{}; return 0; }
int EVNT_System(EVNT_Record*) { return 0; }
void EVNT_Delay(int) {}
// The clock stands still, so a loop that waits for the count to rise would not end.
int32_t EVNT_TickCount() { return 0; }
void EVNT_Post(const EVNT_Record*) {}
void WX_SetCursor(int) {}
int WX_GetCursor() { return 0; }
void WX_Beep() {}
int WX_ScreenWidth() { return 80; }
int WX_ScreenHeight() { return 25; }
void WX_Refresh() {}
int WND_SetI(WindowPtr, int, int) { return 0; }
int WND_GetI(WindowPtr, int) { return 0; }
int WND_Set(WindowPtr, int, int, const void*) { return 0; }
int WND_GetCopy(WindowPtr, int, int, void*) { return 0; }
int WND_Select(WindowPtr) { return 0; }
int WND_Detach(WindowPtr) { return 0; }
WindowPtr WND_Next(WindowPtr) { return nullptr; }
WindowPtr WND_Front() { return nullptr; }
int WND_Dispose(WindowPtr) { return 0; }
int WND_Exists(WindowPtr) { return 0; }
// Callers must test for null before they use the window.
WindowPtr DLOG_New(int) { return nullptr; }
WindowPtr DLG_New(int, ...) { return nullptr; }
int DLG_AddItem(WindowPtr, int, const char*, ...) { return 0; }
void DLG_Dispose(WindowPtr) {}
void DLG_Draw(WindowPtr) {}
int DLG_SimpleModal(WindowPtr) { return 0; }
int DLG_Button(WindowPtr, EVNT_Record*) { return 0; }
int DLG_StdFilter(WindowPtr, EVNT_Record*, int*) { return 0; }
int DLG_LastActed(WindowPtr) { return 0; }
int DLG_SetItem(WindowPtr, int, int, int, const void*) { return 0; }
// Points the caller at one static zero byte, which reads as an empty string. It is shared by all
// calls and has room for the terminator alone, so nothing longer may be written there. `l` and `t`
// must not be null.
int DLG_GetItem(WindowPtr, int, int, int* l, char** t) { static char e[1]; *l = 0; *t = e; return 0; }
int DLG_GetItemCopy(WindowPtr, int, int, int, void*) { return 0; }
int DLG_SetIItem(WindowPtr, int, int, int) { return 0; }
int DLG_GetIItem(WindowPtr, int, int) { return 0; }
ControlPtr CTRL_IdxToPtr(WindowPtr, int) { return nullptr; }
int CTRL_GetI(ControlPtr, int) { return 0; }
int CTRL_SetI(ControlPtr, int, int) { return 0; }
// Has a static byte of its own, apart from the one in DLG_GetItem, under the same limits.
int CTRL_Get(ControlPtr, int, int* l, char** t) { static char e[1]; *l = 0; *t = e; return 0; }
int CTRL_Set(ControlPtr, int, int, const void*) { return 0; }
int CTRL_Index(ControlPtr) { return 0; }
WindowPtr CTRL_Window(ControlPtr) { return nullptr; }
int SLCT_Add(WindowPtr, int, const char*) { return 0; }
void SLCT_Clear(WindowPtr, int) {}
void SLCT_Update(WindowPtr, int, int) {}
void SLCT_SetSelected(WindowPtr, int, int) {}
const char* SLCT_GetSelected(WindowPtr, int) { return ""; }
// The same answer a real box gives when no row is selected.
int SLCT_SelectedIdx(WindowPtr, int) { return SLCT_NONE; }
int SLCT_Count(WindowPtr, int) { return 0; }
const char* SLCT_GetRow(WindowPtr, int, int) { return ""; }
// Returns the value unchanged, as scroll_bar.cpp does when the item is not found.
int SCRLBR_Update(WindowPtr, int, int, int value, int, int) { return value; }
int TEXT_Bind(WindowPtr, int, int, int) { return 0; }
int TEDIT_Read(WindowPtr, const char*) { return 0; }
// 0 is the failure result in menu.h, so a caller that checks it sees the name as not bound.
int MENU_BindItemProc(void (*)(), const char*, int) { return 0; }
int MENU_BindItemProc(int (*)(), const char*, int) { return 0; }
int MENU_BindItemProc(int (*)(int), const char*, int) { return 0; }
int MENU_BindItemProc(WindowPtr (*)(), const char*, int) { return 0; }
int MENU_BindItemProc(MenuProc, const char*, int) { return 0; }
int MENU_SetBar(int) { return 0; }
void MENU_DrawBar() {}
void MENU_SetItemCheck(int, int, int) {}
void MENU_SetItemEnable(int, int, int) {}
int MENU_Call(const char*, int) { return 0; }
int UT_OKBox(const char*, const char*, int) { return 1; }
// Ends the result string at once, so `r` needs room for at least one byte.
int UT_PathFileLook(const char*, const char*, char* r, int) { r[0] = 0; return 0; }
// The four numbers go in as left, top, right, bottom.
void WX_SetRect(WX_Rect* r, int a, int b, int c, int d) { r->left = a; r->top = b; r->right = c; r->bottom = d; }
// Copies the rectangle, so the caller's may change afterwards, and starts with no holes.
void RGN_Rect(WX_Region* g, const WX_Rect* r) { g->bounds = *r; g->holes = 0; }
void RGN_DiffRect(WX_Region*, const WX_Rect*) {}
int RGN_PtIn(const WX_Region*, int, int) { return 0; }
int32_t DATE_Encode(int, int, int) { return 0; }
int DATE_WeekDay(int32_t) { return 0; }
int DATE_IsLeapYear(int y) { return y % 4 == 0; }
// The first index is 0 for a common year and 1 for a leap year, the second the month from 1.
// [1][2] is 29, and column 0 is filler that adds no days.
const int DATE_DayTable[2][13] = {{0,31,28,31,30,31,30,31,31,30,31,30,31},{0,31,29,31,30,31,30,31,31,30,31,30,31}};
// Indexed by month from 1, like the day table; entry 0 is an empty string.
const char* const DATE_MonthNames[13] = {"","January","February","March","April","May","June","July","August","September","October","November","December"};
int32_t DATE_AddMonths(int32_t, int) { return 0; }
// Writes nothing through its pointers, so the caller's variables keep what they held.
int DATE_Decode(int32_t, int*, int*, int*) { return 0; }

void WXT_UseHeadless(int, int) {}
void WXT_Start(int, int) {}
int WXT_IsHeadless() { return 1; }
void WXT_Reset() {}
void WXT_SetTerminateHook(WXT_TerminateHook) {}
void WXT_SetStallHandler(WXT_StallHandler) {}
void WXT_Key(int, int, int) {}
int WXT_KeyNamed(const char*, int) { return 0; }
void WXT_Text(const char*) {}
void WXT_Click(int, int, int) {}
void WXT_DoubleClick(int, int) {}
void WXT_Drag(int, int, int, int) {}
void WXT_Wheel(int, int, int) {}
int WXT_ClickItem(WindowPtr, int) { return 0; }
int WXT_MenuCommand(const char*) { return 0; }
int WXT_MenuChoose(const char*, const char*) { return 0; }
void WXT_Post(const EVNT_Record&) {}
int WXT_Pending() { return 0; }
void WXT_RunUntilIdle() {}
void WXT_RunTicks(int) {}
int32_t WXT_Ticks() { return 0; }
void WXT_AllowIdleTicks(int) {}
std::string WXT_Screen() { return ""; }
std::string WXT_Row(int) { return ""; }
std::string WXT_WindowText(WindowPtr) { return ""; }
WindowPtr WXT_FindWindow(const char*) { return nullptr; }
std::vector<WindowPtr> WXT_Windows() { return {}; }
std::string WXT_Title(WindowPtr) { return ""; }
// Empty braces give a rectangle with all four sides 0.
WX_Rect WXT_WindowRect(WindowPtr) { return {}; }
WX_Rect WXT_ItemRect(WindowPtr, int) { return {}; }
WindowPtr WXT_ModalWindow() { return nullptr; }
int WXT_MenuOpen() { return 0; }
// Nothing here adds to it, so the transcript stays empty. It has to outlive the calls because
// WXT_Transcript returns a reference to it.
static std::vector<WXT_BoxRecord> g_tr;
const std::vector<WXT_BoxRecord>& WXT_Transcript() { return g_tr; }
void WXT_ClearTranscript() {}
std::string WXT_LastAlert() { return ""; }
void WXT_AutoAnswer(int) {}
int WXT_BeepCount() { return 0; }
int WXT_CursorShape() { return 0; }
