// The desk calculator's arithmetic (see calc.h).
#include "toolkit/desk/calc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Sign and point are skipped, so they never use up one of the twelve digits, while the zero before
// a point does.
int CountDigits(const std::string& text) {
  int n = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') ++n;
  return n;
}

}  // namespace

// Spends the digits the integer part leaves free on decimals, lets snprintf round, then trims.
// 123.4 has 3 integer digits, so it is printed with 9 decimals and cut back to "123.4".
std::string DeskCalc::Format(long double value) {
  if (!std::isfinite(value)) return CALC_OVERFLOW;
  long double a = std::fabs(value);
  if (a >= 1e12L) return CALC_OVERFLOW;
  int int_digits = 1;
  for (long double p = 10; p <= a && int_digits < kDigits + 1; p *= 10) ++int_digits;
  int decimals = kDigits - int_digits;
  char buf[64];
  for (;;) {
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals < 0 ? 0 : decimals, value);
    std::string text(buf);
    size_t point = text.find('.');
    int shown_int = CountDigits(text.substr(0, point));
    // 999999999999.7 passes the 1e12 test but rounds to thirteen digits.
    if (shown_int > kDigits) return CALC_OVERFLOW;
    // 9.999999999999 starts with 11 decimals and prints as 10.00000000000, thirteen digits; one
    // decimal fewer fits and trims to "10".
    if (shown_int + (decimals < 0 ? 0 : decimals) > kDigits && decimals > 0) {
      --decimals;  // rounding carried into a new integer digit
      continue;
    }
    // Without a point the trailing zeros are part of the number: 100000000000 must not shrink to
    // 1.
    if (point != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value such as -1e-15 rounds to zero but keeps its sign.
    if (text == "-0") text = "0";
    return text;
  }
}

// The display text is the only store of the current number. Callers check error_ first, since an
// error text would parse as 0.
long double DeskCalc::Value() const {
  return std::strtold(display_.c_str(), nullptr);
}

void DeskCalc::Show(long double value) {
  display_ = Format(value);
  if (display_ == CALC_OVERFLOW) Fail(CALC_OVERFLOW);
}

// Clear has to come first, as it resets both error_ and display_. It also drops the pending
// operation but leaves memory_ alone.
void DeskCalc::Fail(const char* text) {
  Clear();
  error_ = true;
  display_ = text;
}

void DeskCalc::Clear() {
  display_ = "0";
  typing_ = entry_ = error_ = false;
  acc_ = 0;
  op_ = last_op_ = 0;
  last_operand_ = 0;
}

// Computes a op b as the display will hold it. False after an error.
bool DeskCalc::Apply(int op, long double a, long double b, long double* out) {
  long double r = 0;
  switch (op) {
    case CALC_ADD: r = a + b; break;
    case CALC_SUB: r = a - b; break;
    case CALC_MUL: r = a * b; break;
    case CALC_DIV:
      if (b == 0) {
        Fail(CALC_DIVIDE_BY_ZERO);
        return false;
      }
      r = a / b;
      break;
    default: return false;
  }
  // Reading the result back from the display drops the hidden digits: 2 / 3 gives 0.66666666667,
  // and times 3 that makes 2.00000000001.
  Show(r);
  if (error_) return false;
  *out = Value();
  return true;
}

bool DeskCalc::Digit(int key) {
  if (error_) Clear();
  if (!typing_) {
    display_ = key == CALC_POINT ? "0." : std::string(1, static_cast<char>(key));
    typing_ = entry_ = true;
    return true;
  }
  if (key == CALC_POINT) {
    if (display_.find('.') != std::string::npos) return false;
    display_ += '.';
    return true;
  }
  if (CountDigits(display_) >= kDigits) return false;
  // A lone zero is replaced, not extended: "0" then 5 gives "5", and "-0", left by backspacing
  // over the point of "-0.", gives "-5".
  if (display_ == "0" || display_ == "-0") {
    display_.back() = static_cast<char>(key);
  } else {
    display_ += static_cast<char>(key);
  }
  return true;
}

// With an operation pending and no new operand, neither branch runs and only the operation
// changes: 2 + x 4 = gives 8.
bool DeskCalc::Operation(int op) {
  if (error_) return false;
  if (op_ != 0 && entry_) {
    long double r;
    // The key was accepted even though it ended in an error; going on would set op_ again after
    // Fail cleared it.
    if (!Apply(op_, acc_, Value(), &r)) return true;
    acc_ = r;
  } else if (op_ == 0) {
    acc_ = Value();
    Show(acc_);
  }
  op_ = op;
  last_op_ = 0;
  typing_ = entry_ = false;
  return true;
}

bool DeskCalc::Equals() {
  if (error_) return false;
  long double r = Value();
  if (op_ != 0) {
    // Without a second operand the left one serves twice: 5 + = gives 10.
    long double b = entry_ ? Value() : acc_;
    int op = op_;
    if (!Apply(op, acc_, b, &r)) return true;
    last_op_ = op;
    last_operand_ = b;
    // With op_ at 0, another "=" takes the branch below: 2 + 3 = = gives 8, and typing 10 = after
    // that gives 13.
    op_ = 0;
  } else if (last_op_ != 0) {
    int op = last_op_;
    long double b = last_operand_;
    if (!Apply(op, Value(), b, &r)) return true;
    last_op_ = op;
    last_operand_ = b;
  } else {
    Show(r);
  }
  typing_ = entry_ = false;
  return true;
}

// Finishes the pending operation at once, without "=": 200 + 10 % shows 220, 200 x 10 % shows 20
// and 50 / 200 % shows 25.
bool DeskCalc::Percent() {
  if (error_) return false;
  long double b = Value();
  long double r;
  switch (op_) {
    case 0: r = b / 100; break;
    case CALC_ADD: r = acc_ + acc_ * b / 100; break;
    case CALC_SUB: r = acc_ - acc_ * b / 100; break;
    case CALC_MUL: r = acc_ * b / 100; break;
    case CALC_DIV:
      if (b == 0) {
        Fail(CALC_DIVIDE_BY_ZERO);
        return true;
      }
      r = acc_ / b * 100;
      break;
    default: return false;
  }
  op_ = last_op_ = 0;
  Show(r);
  typing_ = entry_ = false;
  return true;
}

bool DeskCalc::Press(int key) {
  switch (key) {
    case CALC_0: case CALC_1: case CALC_2: case CALC_3: case CALC_4:
    case CALC_5: case CALC_6: case CALC_7: case CALC_8: case CALC_9:
    case CALC_POINT:
      return Digit(key);
    case CALC_ADD: case CALC_SUB: case CALC_MUL: case CALC_DIV:
      return Operation(key);
    case CALC_EQUALS:
      return Equals();
    case CALC_PERCENT:
      return Percent();
    case CALC_SIGN:
      if (error_) return false;
      // A number being typed is changed as text, so a trailing point or zeros survive.
      if (typing_) {
        if (display_[0] == '-') display_.erase(0, 1);
        else if (display_ != "0") display_.insert(0, "-");
      } else {
        Show(-Value());
        // The negated number now counts as the right operand: 5 +, change sign, = gives 0, not
        // -10.
        entry_ = true;
      }
      return true;
    case CALC_CLEAR:
      Clear();
      return true;
    case CALC_CLEAR_ENTRY:
      if (error_) {
        Clear();
        return true;
      }
      display_ = "0";
      typing_ = false;
      // The zero is a real operand and the pending operation stays: 7 -, clear entry, = gives 7.
      entry_ = true;
      return true;
    case CALC_BACKSPACE:
      if (!typing_) return false;
      display_.pop_back();
      if (display_.empty() || display_ == "-") display_ = "0";
      return true;
    case CALC_MEM_CLEAR:
      memory_ = 0;
      return true;
    case CALC_MEM_RECALL:
      if (error_) return false;
      Show(memory_);
      typing_ = false;
      entry_ = true;
      return true;
    case CALC_MEM_ADD:
    case CALC_MEM_SUB: {
      if (error_) return false;
      long double m = key == CALC_MEM_ADD ? memory_ + Value() : memory_ - Value();
      // Format is used instead of Show so that the display keeps its number; on overflow memory_
      // keeps its old value.
      std::string shown = Format(m);
      if (shown == CALC_OVERFLOW) {
        Fail(CALC_OVERFLOW);
        return true;
      }
      memory_ = std::strtold(shown.c_str(), nullptr);
      // entry_ is left as it was, so a number just typed still serves as operand, while the next
      // digit starts a new one.
      typing_ = false;
      return true;
    }
    default:
      return false;
  }
}
