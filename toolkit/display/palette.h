// How the 16 colours of the PC palette reach a terminal: the choice of the
// colour mode from what the terminal offers, and the colour pairs handed
// out as cells need them. Kept apart from curses so that it can be tested
// without a terminal.
//
// Modes: 16 colours on terminals of 16 colours or more (256 included: the
// PC colours are the terminal's first sixteen); 8 colours, bright
// foregrounds shown bold and bright backgrounds as their dark kin, on
// terminals of 8 colours, whatever their number of pairs (xterm and the
// Linux console offer 64); monochrome without colours, without pairs, and
// whenever NO_COLOR is set to a non-empty value (no-color.org).
#pragma once

#include <cstdint>
#include <vector>

namespace wx {

// The colour mode: 16, 8 or 0 (monochrome).
int ChooseColors(bool has_colors, int colors, int pairs, const char* no_color);

// The terminal's colour pairs, handed out on first use. Pair 0 is the
// terminal's own default and is never handed out while others are left;
// once every pair is taken, a 16-colour combination falls back to its
// 8-colour form, then to pair 0.
class PairTable {
 public:
  PairTable() = default;
  PairTable(int mode, int pairs);
  struct Pair {
    short number = 0;      // the pair to draw with
    bool fresh = false;    // just handed out: the caller defines it
    short fg = 0, bg = 0;  // the terminal's colours (0-15) of a fresh pair
    bool bold = false;     // the bright foreground shown bold (8 colours)
  };
  // The pair of PC foreground `fg` on background `bg` (0-15).
  Pair For(int fg, int bg);
  int used() const { return next_ - 1; }

 private:
  int Find(int fg, int bg);
  int mode_ = 0, pairs_ = 0, next_ = 1;
  std::vector<short> by_combination_;  // fg + 16 * bg -> pair, 0 none yet
};

}  // namespace wx
