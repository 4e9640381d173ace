// The colour mode chosen from what the terminal offers, and the colour
// pairs handed out: 8-colour terminals with 64 pairs (xterm, the Linux
// console) get their colours, NO_COLOR turns them off.
#include "toolkit/display/palette.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Palette, TheModeFitsWhatTheTerminalOffers) {
  struct Case {
    const char* terminal;
    bool has_colors;
    int colors, pairs;
    const char* no_color;
    int mode;
  } cases[] = {
      {"xterm, linux", true, 8, 64, nullptr, 8},
      {"xterm-16color", true, 16, 256, nullptr, 16},
      {"xterm-256color", true, 256, 65536, nullptr, 16},
      {"tmux-256color", true, 256, 32767, nullptr, 16},
      {"NO_COLOR=1", true, 256, 65536, "1", 0},
      {"NO_COLOR empty", true, 8, 64, "", 8},
      {"vt100", false, 0, 0, nullptr, 0},
      {"two colours", true, 2, 2, nullptr, 0},
      {"one pair only", true, 8, 1, nullptr, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wx::ChooseColors(c.has_colors, c.colors, c.pairs, c.no_color), c.mode) << c.terminal;
}

// With 64 pairs, pair 0 (the terminal's default) never handed out: 63
// combinations get pairs of their own, each defined once with the right
// colours; bright foregrounds are bold.
TEST(Palette, EightColoursWithSixtyFourPairs) {
  wx::PairTable table(8, 64);
  std::set<int> numbers;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 8; ++fg) {
      wx::PairTable::Pair p = table.For(fg, bg);
      if (fg + 8 * bg == 63) {
        EXPECT_EQ(p.number, 0) << "every pair taken";
        continue;
      }
      ASSERT_TRUE(p.fresh);
      EXPECT_GE(p.number, 1);
      EXPECT_LT(p.number, 64);
      numbers.insert(p.number);
      EXPECT_FALSE(table.For(fg, bg).fresh) << "defined once";
      EXPECT_EQ(table.For(fg | 8, bg | 8).number, p.number) << "bright as dark in 8 colours";
      EXPECT_TRUE(table.For(fg | 8, bg).bold);
    }
  EXPECT_EQ(numbers.size(), 63u);
  // The PC's order of colours is not the terminal's: blue 1 is ANSI 4,
  // brown 6 is ANSI yellow 3.
  wx::PairTable fresh(8, 64);
  wx::PairTable::Pair p = fresh.For(1, 6);
  EXPECT_EQ(p.fg, 4);
  EXPECT_EQ(p.bg, 3);
}

TEST(Palette, SixteenColoursFallBackToEightOnceThePairsRunOut) {
  wx::PairTable table(16, 4);  // three pairs to hand out
  EXPECT_EQ(table.For(15, 1).fg, 15);  // white: bright ANSI white
  EXPECT_EQ(table.For(9, 1).fg, 12);   // light blue: bright ANSI blue
  wx::PairTable::Pair dark = table.For(7, 1);
  wx::PairTable::Pair bright = table.For(15, 9);  // no pair left: as 7 on 1, bold
  EXPECT_EQ(bright.number, dark.number);
  EXPECT_TRUE(bright.bold);
  EXPECT_EQ(table.For(2, 2).number, 0);
  EXPECT_EQ(wx::PairTable().For(1, 2).number, 0) << "monochrome: no pairs";
}

}  // namespace
