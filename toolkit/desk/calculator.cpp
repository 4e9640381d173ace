// The desk calculator window: a display and 24 buttons over DeskCalc,
// worked with the mouse or the keyboard. One calculator at a time; the
// command brings it to the front when it is open.
//
// Keys: digits, "." or ",", + - * (or x) /, = or Enter, %, Backspace,
// Escape or c clear, Delete clear entry, n or F9 change sign, l memory
// clear, r memory recall, p memory add, q memory subtract.
#include <cstring>
#include <string>

#include "toolkit/desk/calc.h"
#include "toolkit/desk/desk.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int kDisplayItem = 1;
constexpr int kDisplayWidth = 22;  // cells: memory mark, operation, number

struct Button {
  const char* caption;
  int key;
};

// Row by row, left to right; the items after the display, in this order.
constexpr Button kButtons[] = {
    {"MC", CALC_MEM_CLEAR}, {"MR", CALC_MEM_RECALL}, {"M+", CALC_MEM_ADD}, {"M-", CALC_MEM_SUB},
    {"C", CALC_CLEAR},      {"CE", CALC_CLEAR_ENTRY}, {"+/-", CALC_SIGN},  {"%", CALC_PERCENT},
    {"7", CALC_7},          {"8", CALC_8},            {"9", CALC_9},       {"/", CALC_DIV},
    {"4", CALC_4},          {"5", CALC_5},            {"6", CALC_6},       {"*", CALC_MUL},
    {"1", CALC_1},          {"2", CALC_2},            {"3", CALC_3},       {"-", CALC_SUB},
    {"0", CALC_0},          {".", CALC_POINT},        {"=", CALC_EQUALS},  {"+", CALC_ADD},
};
constexpr int kEqualsItem = kDisplayItem + 1 + 22;  // the "=" button
constexpr int kColumns = 4;
constexpr int kButtonWidth = 5;   // cells
constexpr int kButtonGap = 0;
constexpr int kFirstButtonRow = 2;

WindowPtr calcDP = nullptr;  // the calculator window, none while closed

DeskCalc calc;               // kept for the whole run, memory included

void ShowDisplay(WindowPtr window) {
  std::string number = calc.Display();
  std::string line(kDisplayWidth, ' ');
  line[0] = calc.MemoryInUse() ? 'M' : ' ';
  if (!calc.HasError() && calc.Pending()) line[1] = static_cast<char>(calc.Pending());
  size_t room = kDisplayWidth - 3;
  if (number.size() > room) number.resize(room);
  line.replace(kDisplayWidth - number.size(), number.size(), number);
  DLG_SetItem(window, kDisplayItem, IA_TEXT, static_cast<int>(line.size()), line.c_str());
}

void Press(WindowPtr window, int key) {
  if (!calc.Press(key)) WX_Beep();
  ShowDisplay(window);
}

// The calculator key of a key press, 0 for none.
int KeyOf(const EVNT_Record* ev) {
  int ch = EVNT_KeyChar(ev->message);
  int scan = EVNT_KeyScan(ev->message);
  if (ch >= '0' && ch <= '9') return ch;
  switch (ch) {
    case '.': case ',': return CALC_POINT;
    case '+': return CALC_ADD;
    case '-': return CALC_SUB;
    case '*': case 'x': case 'X': return CALC_MUL;
    case '/': return CALC_DIV;
    case '=': case KEY_ENTER: case KEY_LINEFEED: return CALC_EQUALS;
    case '%': return CALC_PERCENT;
    case KEY_BACKSPACE: return CALC_BACKSPACE;
    case KEY_ESCAPE: case 'c': case 'C': return CALC_CLEAR;
    case KEY_DELETE_CHAR: return CALC_CLEAR_ENTRY;
    case 'n': case 'N': return CALC_SIGN;
    case 'l': case 'L': return CALC_MEM_CLEAR;
    case 'r': case 'R': return CALC_MEM_RECALL;
    case 'p': case 'P': return CALC_MEM_ADD;
    case 'q': case 'Q': return CALC_MEM_SUB;
    default: break;
  }
  if (scan == SCAN_DELETE) return CALC_CLEAR_ENTRY;
  if (scan == SCAN_F9) return CALC_SIGN;
  return 0;
}

int CalcEvent(WindowPtr window, EVNT_Record* ev) {
  if (ev->what == EV_KEY_DOWN || ev->what == EV_AUTO_KEY) {
    if (ev->modifiers & (MOD_CTRL | MOD_ALT)) return DLG_Button(window, ev);
    int key = KeyOf(ev);
    if (key != 0) {
      Press(window, key);
      return 1;
    }
  }
  return DLG_Button(window, ev);
}

int CalcItem(WindowPtr window, int item, EVNT_Record*) {
  int index = item - kDisplayItem - 1;
  if (index >= 0 && index < static_cast<int>(std::size(kButtons))) Press(window, kButtons[index].key);
  return 1;
}

int CalcClose(WindowPtr) {
  calcDP = nullptr;
  return 1;
}

}  // namespace

WindowPtr DESKTOP_Calculator() {
  if (calcDP && WND_Exists(calcDP)) {
    WND_Select(calcDP);
    return calcDP;
  }
  const int rows = static_cast<int>(std::size(kButtons)) / kColumns;
  const int width = kColumns * (kButtonWidth + kButtonGap) + 2;
  calcDP = DLG_New(WA_TITLE, "Calculator",
                   WA_SIZE_CELLS, width, kFirstButtonRow + rows,
                   WA_RESIZABLE, 0,
                   WA_CLOSE_PROC, CalcClose,
                   WA_EVENT_PROC, CalcEvent,
                   WA_ITEM_PROC, CalcItem,
                   CTRL_STATIC_TEXT, "", IA_RECT_CELLS, 0, 0, kDisplayWidth, 1, IA_ENABLED, 0,
                   0);
  if (!calcDP) return nullptr;
  for (int i = 0; i < static_cast<int>(std::size(kButtons)); ++i) {
    int left = 1 + (i % kColumns) * (kButtonWidth + kButtonGap);
    int top = kFirstButtonRow + i / kColumns;
    DLG_AddItem(calcDP, CTRL_BUTTON, kButtons[i].caption,
                IA_RECT_CELLS, left, top, left + kButtonWidth, top + 1, 0);
  }
  // Enter is "=": that button carries the default marks (the first button,
  // MC, would otherwise), and it has the focus, for Space as well.
  WND_SetI(calcDP, WA_DEFAULT_ITEM, kEqualsItem);
  WND_SetI(calcDP, WA_CURRENT_ITEM, kEqualsItem);
  ShowDisplay(calcDP);
  WND_Select(calcDP);
  return calcDP;
}

int DESKTOP_IsCalculator(WindowPtr window) {
  return window && window == calcDP && WND_Exists(window) ? 1 : 0;
}
