// The desk calculator's arithmetic: key sequences and what the display
// shows after them.
#include "toolkit/desk/calc.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Keys as text: digits, ".", "+-*/=%" as themselves; "n" change sign,
// "C" clear, "E" clear entry, "<" backspace, "L" memory clear,
// "R" recall, "P" memory add, "Q" memory subtract.
std::string Keys(const std::string& keys, DeskCalc* calc = nullptr) {
  DeskCalc local;
  DeskCalc& c = calc ? *calc : local;
  for (char k : keys) {
    int key = k;
    switch (k) {
      case 'n': key = CALC_SIGN; break;
      case 'C': key = CALC_CLEAR; break;
      case 'E': key = CALC_CLEAR_ENTRY; break;
      case '<': key = CALC_BACKSPACE; break;
      case 'L': key = CALC_MEM_CLEAR; break;
      case 'R': key = CALC_MEM_RECALL; break;
      case 'P': key = CALC_MEM_ADD; break;
      case 'Q': key = CALC_MEM_SUB; break;
      case ' ': continue;
    }
    c.Press(key);
  }
  return c.Display();
}

struct Case {
  const char* keys;
  const char* shown;
};

TEST(DeskCalc, KeySequences) {
  const Case cases[] = {
      {"", "0"},
      {"007", "7"},
      {"12+7=", "19"},
      {"2+3*4=", "20"},           // immediate execution, left to right
      {"2+3*", "5"},              // the running result shows at the next operation
      {"9-12=", "-3"},
      {"10/4=", "2.5"},
      {"1/3=", "0.33333333333"},  // twelve digits, the leading zero counted
      {"2/3=", "0.66666666667"},
      {"1/3*3=", "0.99999999999"},  // kept as shown
      {".1+.2=", "0.3"},
      {"3.=", "3"},
      {"1.5.5", "1.55"},          // a second point is refused
      {"1234567890123", "123456789012"},  // no thirteenth digit
      {"999999999999+1=", "Overflow"},
      {"5/0=", "Divide by zero"},
      {"5/0=+*=", "Divide by zero"},  // operations wait for Clear
      {"5/0=C", "0"},
      {"5/0=7", "7"},              // a digit starts afresh
      {"5/0=7+1=", "8"},
      {"5+=", "10"},               // the left operand taken again
      {"2+3==", "8"},              // "=" repeats the last operation
      {"2*3==", "18"},
      {"4=", "4"},
      {"2+3=4=", "7"},             // the constant applies to a new number
      {"5+*2=", "10"},             // the last operation key wins
      {"200+10%", "220"},
      {"200-10%", "180"},
      {"200*10%", "20"},
      {"50/200%", "25"},
      {"50/0%", "Divide by zero"},
      {"50%", "0.5"},
      {"5n", "-5"},
      {"5nn", "5"},
      {"0n", "0"},
      {"5+3=n", "-8"},
      {"5+n=", "0"},               // change sign of the shown operand
      {"12<", "1"},
      {"12<<", "0"},
      {"5+3E4=", "9"},             // clear entry keeps the operation
      {"5+3C", "0"},
      {"5+3C2=", "2"},
      {"7P 2P R", "9"},
      {"7P 2Q R", "5"},
      {"7P L R", "0"},
      {"6+R=", "6"},               // memory empty: recalls 0
      {"4P C 1+R=", "5"},          // clear keeps the memory
      {"0.000001/1000=", "0.000000001"},
      {"1/8=", "0.125"},
      {"123456789*1000=", "123456789000"},
      {"99999999999.9+0.1=", "100000000000"},
      {"0.99999999999+0.00000000001=", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(c.keys), c.shown) << "keys: " << c.keys;
}

TEST(DeskCalc, ErrorAndMemoryStates) {
  DeskCalc c;
  Keys("5/0=", &c);
  EXPECT_TRUE(c.HasError());
  EXPECT_FALSE(c.Press('+'));
  EXPECT_FALSE(c.Press(CALC_MEM_ADD));
  Keys("C", &c);
  EXPECT_FALSE(c.HasError());

  EXPECT_FALSE(c.MemoryInUse());
  Keys("3P", &c);
  EXPECT_TRUE(c.MemoryInUse());
  Keys("3Q", &c);
  EXPECT_FALSE(c.MemoryInUse());
  EXPECT_FALSE(c.Press('x'));
}

TEST(DeskCalc, FormatMatchesTheDisplay) {
  EXPECT_EQ(DeskCalc::Format(0), "0");
  EXPECT_EQ(DeskCalc::Format(-0.0L), "0");
  EXPECT_EQ(DeskCalc::Format(-2.5L), "-2.5");
  EXPECT_EQ(DeskCalc::Format(1e-12L), "0");
  EXPECT_EQ(DeskCalc::Format(999999999999.4L), "999999999999");
  EXPECT_EQ(DeskCalc::Format(999999999999.6L), "Overflow");
  EXPECT_EQ(DeskCalc::Format(1.0L / 0.0L), "Overflow");
}

}  // namespace
