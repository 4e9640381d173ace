/*
 * Holds the shared search buffers and joins or checks typed date and time parts.
 */
#include "comments/pending_kit.h"

#include <cstdlib>

int scanme = 0;
char namesearch[150];
char bufbuf3[50];

namespace pk {
std::string Part2(const char* text) { return std::string(text).substr(0, 2); }
std::string DateText(const char* m, const char* d, const char* y) {
  return Part2(m) + "-" + Part2(d) + "-" + Part2(y);
}
// The text needs at least two characters, or substr throws; "1300" gives 780 and passes, "1301"
// gives 781 and fails.
bool TimeLegal(const std::string& t) {
  int h = std::atoi(t.substr(0, 2).c_str()), mi = std::atoi(t.substr(2, 2).c_str());
  int v = h * 60 + mi;
  return v >= 0 && v <= 780;
}
}  // namespace pk
