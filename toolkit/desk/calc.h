// The desk calculator's arithmetic: a twelve-digit pocket calculator with
// immediate execution (2 + 3 x 4 = 20), percent, change sign, clear, clear
// entry and a memory. Pure state, no window: the calculator window feeds it
// keys and shows Display().
//
// Every result is rounded to what the twelve-digit display can show and
// kept as shown, as on a desk calculator (1 / 3 x 3 = 0.99999999999).
// Division by zero and results too large for the display put the
// calculator in an error state that only Clear (or a new digit) leaves.
#pragma once

#include <string>

enum CalcKey : int {
  CALC_0 = '0', CALC_1, CALC_2, CALC_3, CALC_4, CALC_5, CALC_6, CALC_7, CALC_8, CALC_9,
  CALC_POINT = '.',
  CALC_ADD = '+',
  CALC_SUB = '-',
  CALC_MUL = '*',
  CALC_DIV = '/',
  CALC_EQUALS = '=',
  CALC_PERCENT = '%',
  CALC_SIGN = 256,    // change sign
  CALC_CLEAR,         // everything but the memory
  CALC_CLEAR_ENTRY,   // the number being typed
  CALC_BACKSPACE,     // the last digit typed
  CALC_MEM_CLEAR,
  CALC_MEM_RECALL,
  CALC_MEM_ADD,
  CALC_MEM_SUB,
};

// Display texts of the error state.
inline constexpr const char* CALC_DIVIDE_BY_ZERO = "Divide by zero";
inline constexpr const char* CALC_OVERFLOW = "Overflow";

class DeskCalc {
 public:
  static constexpr int kDigits = 12;

  // Applies one key; returns false when the key means nothing at this point
  // (the window beeps).
  bool Press(int key);

  // The display text: the number being typed or the last result, or an
  // error text.
  const std::string& Display() const { return display_; }
  bool HasError() const { return error_; }
  bool MemoryInUse() const { return memory_ != 0; }
  // The pending operation ('+', '-', '*', '/') or 0.
  int Pending() const { return op_; }

  // The number shown as the display would show it; "Overflow" when too big.
  static std::string Format(long double value);

 private:
  bool Digit(int key);
  bool Operation(int op);
  bool Equals();
  bool Percent();
  bool Apply(int op, long double a, long double b, long double* out);
  void Show(long double value);
  void Fail(const char* text);
  void Clear();
  long double Value() const;

  std::string display_ = "0";
  bool typing_ = false;      // display_ is a number being typed
  bool entry_ = false;       // display_ is an operand given since the last operation
  bool error_ = false;
  long double acc_ = 0;      // left operand of the pending operation
  int op_ = 0;               // pending operation
  int last_op_ = 0;          // for repeated "=": operation and right operand
  long double last_operand_ = 0;
  long double memory_ = 0;
};
