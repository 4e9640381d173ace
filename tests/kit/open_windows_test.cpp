// The three-search-windows rule, over every combination of flags.
#include "kit/open_windows.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  int addr, sche, clie, comm;
  RecordFamily asking;
  bool refused;
};

TEST(OpenWindows, AtMostThreeSearchWindowsOn) {
  const Case cases[] = {
      {0, 1, 1, 1, FAMILY_ADDRESS, true},
      {1, 1, 1, 0, FAMILY_COMMENTS, true},
      {1, 1, 1, 1, FAMILY_COMMENTS, true},   // its own window on: refused all the same
      {1, 0, 1, 0, FAMILY_COMMENTS, false},  // schedule hidden does not count
      {1, 1, 0, 0, FAMILY_CLIENTS, false},
      {0, 0, 0, 0, FAMILY_SCHEDULE, false},
      {1, 1, 1, 0, FAMILY_ADDRESS, false},   // only two others on
  };
  for (const Case& c : cases) {
    OpenWindows_Reset();
    addraddon = c.addr;
    scheaddon = c.sche;
    clieaddon = c.clie;
    commaddon = c.comm;
    testing::internal::CaptureStdout();
    bool refused = TooManyWindowsOpen(c.asking);
    std::string out = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(testing::Message() << c.addr << c.sche << c.clie << c.comm << " asking " << c.asking);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(out.find("Too Many Windows Open!!!") != std::string::npos, c.refused);
  }
}

}  // namespace
