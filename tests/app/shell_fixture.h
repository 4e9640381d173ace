// A fresh data directory and a headless window system for the shell's
// scenario tests.
//
// The window system is started headless before MAIN_Start (its own WX_Init
// then finds it running), so that a small helper window can answer the
// about box: it takes background events, which still flow while a modal
// loop waits, and presses Enter once the box is up, keeping the screen as it
// was at that moment.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"
#include "data/db.h"
#include "resources/path.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace shell_test {

namespace fs = std::filesystem;

inline const char* const kDataFiles[] = {
    "dummy.dat",  "kdb001.dat", "kdb001.idx", "kdb003.dat", "kdb003.idx", "kdb004.dat",
    "kdb004.idx", "kdb005.dat", "kdb005.idx", "kdb006.dat", "kdb006.idx",
};

// What the helper saw of each about box it answered.
struct AboutSeen {
  std::string screen;  // the whole screen while the box waited for Enter
  int32_t tick = 0;    // when it pressed Enter
  int cursor = 0;      // the cursor shape meanwhile
};
inline std::vector<AboutSeen> about_seen;
inline WindowPtr about_answered = nullptr;
// What the helper does to an about box it finds: by default, press Enter.
inline void (*about_action)(WindowPtr box) = [](WindowPtr) { WXT_Key(KEY_ENTER, SCAN_ENTER); };

inline std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// What the helper saw of each start-of-day reminder that followed an about
// box it answered: the reminder's title ("Alert" for the box that says there
// is nothing today, else the reminder dialog's) and the screen.
struct ReminderSeen {
  std::string title;
  std::string screen;
  int32_t tick = 0;
};
inline std::vector<ReminderSeen> reminder_seen;
inline bool reminder_due = false;  // an about box was answered, its reminder not yet

inline int AboutHelper(WindowPtr, EVNT_Record* ev) {
  if (ev->what != EV_BACKGROUND) return 0;
  WindowPtr modal = WXT_ModalWindow();
  if (!modal) return 1;
  std::string title = Trim(WXT_Title(modal));
  if (modal != about_answered && title == "Personal Orvalis") {
    about_answered = modal;
    about_seen.push_back({WXT_Screen(), WXT_Ticks(), WXT_CursorShape()});
    reminder_due = true;
    about_action(modal);
  } else if (reminder_due && (title == "Today's Schedule" ||
                              (title == "Alert" && !WXT_Transcript().empty() &&
                               WXT_Transcript().back().text == "No Schedule for the Day !!!"))) {
    reminder_due = false;
    reminder_seen.push_back({title, WXT_Screen(), WXT_Ticks()});
    WXT_Key(KEY_ENTER, SCAN_ENTER);
  }
  return 1;
}

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("orvalis_shell_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ::setenv("WNDXPATH", ORVALIS_SOURCE_DIR "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs", 1);
    RSRC_SetInstalledDir((dir_ / "not-installed").c_str());  // no installed copy interferes
    DataStore_SetSyncing(false);
    about_seen.clear();
    about_answered = nullptr;
    reminder_seen.clear();
    reminder_due = false;
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  // Runs start-up as main does; returns what it printed on the text screen.
  // The wall clock reads 22 December 2026, 09:30, unless the test set it.
  std::string Start() {
    if (!clock_set_) WXT_SetClock(2026, 12, 22, 9, 30);
    WXT_Start(100, 30);
    helper_ = DLG_New(WA_TITLE, "helper", WA_RECT_CELLS, 97, 27, 98, 28, WA_SELECT_ON_CREATE, 0,
                      WA_EVENT_PROC, AboutHelper, WA_BACKGROUND_EVENTS, 1, 0);
    WXT_AllowIdleTicks(600);
    testing::internal::CaptureStdout();
    MAIN_Start(0, nullptr);
    return testing::internal::GetCapturedStdout();
  }
  // Chooses a command and runs until everything is handled.
  void Command(const char* name) {
    ASSERT_TRUE(WXT_MenuCommand(name)) << name;
    WXT_AllowIdleTicks(600);
    WXT_RunUntilIdle();
  }
  // The program's windows (not the helper), front first.
  std::vector<WindowPtr> Windows() {
    std::vector<WindowPtr> out;
    for (WindowPtr w : WXT_Windows())
      if (w != helper_) out.push_back(w);
    return out;
  }

  fs::path home_, dir_;
  WindowPtr helper_ = nullptr;
  bool clock_set_ = false;  // the test set the wall clock itself
};

}  // namespace shell_test
