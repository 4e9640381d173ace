// The real program in tmux, in a fresh directory, on a machine set to UTC:
// Calendar > Time Zones... starts from New York (the table has no state on
// UTC) and gives the real time in California, and F1 there opens the
// calendar document, which scrolls and closes. Skipped when tmux is not
// installed.
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

// The hour on the 12-hour dial in Los Angeles now, from the C library.
int PacificHourNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Los Angeles is 7 hours behind UTC in summer time, 8 otherwise; both
  // are accepted below, so this need not know the rules.
  int hour = (utc.tm_hour + 24 - 8) % 24;
  return hour % 12 == 0 ? 12 : hour % 12;
}

TEST(TimeZoneE2E, LookUpATimeThenReadItsHelp) {
  if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
  fs::path dir = fs::temp_directory_path() / ("orvalis_tz_e2e_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    e2e::TmuxSession t((dir / "tmux.sock").string());
    const std::string command =
        "cd '" + dir.string() + "' && exec env TZ=UTC WNDXPATH=\"" ORVALIS_SOURCE_DIR
        "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs\" ASAN_OPTIONS=detect_leaks=0 \"" ORVALIS_BINARY "\"";
    ASSERT_TRUE(t.Start(command, 80, 24));
    ASSERT_TRUE(t.WaitFor("Version 1.1")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("No Schedule for the Day !!!")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("No Schedule for the Day !!!")) << t.Screen();

    t.Keys({"F10"});
    ASSERT_TRUE(t.WaitFor("Print Report")) << t.Screen();
    t.Keys({"Right", "Right"});
    ASSERT_TRUE(t.WaitFor("Time Zones...")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("States and provinces:")) << t.Screen();
    EXPECT_NE(t.Screen().find("Home state:   New York"), std::string::npos) << t.Screen();

    int before = PacificHourNow();
    t.Keys({"Tab"});
    t.Type("california");
    t.Keys({"Tab", "Space"});
    ASSERT_TRUE(t.WaitFor("The time in California")) << t.Screen();
    int after = PacificHourNow();
    std::smatch m;
    std::string screen = t.Screen();
    ASSERT_TRUE(std::regex_search(screen, m, std::regex("is (\\d\\d):(\\d\\d):(\\d\\d)"))) << screen;
    int hour = std::stoi(m[1]);
    // Standard time gives `before`/`after`, summer time one hour more.
    auto next = [](int h) { return h % 12 + 1; };
    EXPECT_TRUE(hour == before || hour == after || hour == next(before) || hour == next(after))
        << "shown " << hour << ", Pacific standard hour " << before << "\n" << screen;

    // F1 in the lookup: the calendar document, scrolled down a page.
    t.Keys({"F1"});
    ASSERT_TRUE(t.WaitFor("CALENDAR, CLOCK, REMINDER AND TIME ZONES")) << t.Screen();
    t.Keys({"PageDown", "PageDown"});
    ASSERT_TRUE(t.WaitGone("CALENDAR, CLOCK, REMINDER AND TIME ZONES")) << t.Screen();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Calendar Help")) << t.Screen();
    EXPECT_NE(t.Screen().find("The time in California"), std::string::npos) << t.Screen();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("States and provinces:")) << t.Screen();
  }
  e2e::RemoveTestDir(dir.string());
}

}  // namespace
