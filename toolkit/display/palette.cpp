#include "toolkit/display/palette.h"

#include <cstddef>

namespace wx {

int ChooseColors(bool has_colors, int colors, int pairs, const char* no_color) {
  if (no_color && *no_color) return 0;
  if (!has_colors || pairs < 2) return 0;
  if (colors >= 16) return 16;
  if (colors >= 8) return 8;
  return 0;
}

PairTable::PairTable(int mode, int pairs)
    : mode_(mode), pairs_(pairs), by_combination_(256, 0) {}

// The terminal's colour number of a PC colour: the PC orders blue and red
// the other way round (1 blue, 4 red; ANSI 1 red, 4 blue), and so cyan and
// brown (yellow).
static short TerminalColor(int pc) {
  static const short ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<short>(ansi[pc & 7] + (pc & 8));
}

int PairTable::Find(int fg, int bg) {
  short& slot = by_combination_[std::size_t(fg + 16 * bg)];
  if (slot) return slot;
  if (next_ >= pairs_ || next_ > 32767) return 0;
  slot = static_cast<short>(next_++);
  return -slot;  // fresh
}

PairTable::Pair PairTable::For(int fg, int bg) {
  Pair p;
  if (mode_ == 0 || by_combination_.empty()) return p;
  fg &= 15;
  bg &= 15;
  if (mode_ == 8) {
    p.bold = (fg & 8) != 0;
    fg &= 7;
    bg &= 7;
  }
  int n = Find(fg, bg);
  if (n == 0 && mode_ == 16 && ((fg | bg) & 8)) {
    // Out of pairs: the 8-colour form of the combination.
    p.bold = (fg & 8) != 0;
    fg &= 7;
    bg &= 7;
    n = Find(fg, bg);
  }
  p.fresh = n < 0;
  p.number = static_cast<short>(n < 0 ? -n : n);
  p.fg = TerminalColor(fg);
  p.bg = TerminalColor(bg);
  return p;
}

}  // namespace wx
