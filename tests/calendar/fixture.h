// The calendar and clock scenario fixture: a fresh data directory opened
// with startme, the wall clock set, the headless window system with the
// program's resource scripts and menu bar, and schedule entries added
// through the record layer (so every change is noticed as the forms'
// changes are).
//
// Steps to take while a modal window waits are queued with WhenModal: a
// helper window that takes background events runs each when a modal loop
// finds the queue empty; the step looks at the modal window and posts the
// keys that go on.
#pragma once

#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "resources/path.h"
#include "resources/store.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace caltest {

namespace fs = std::filesystem;

inline std::deque<std::function<void(WindowPtr)>> modal_steps;

inline int RunModalStep(WindowPtr, EVNT_Record* event) {
  if (event->what != EV_BACKGROUND || modal_steps.empty()) return 1;
  WindowPtr modal = WXT_ModalWindow();
  if (!modal) return 1;
  auto step = std::move(modal_steps.front());
  modal_steps.pop_front();
  step(modal);
  return 1;
}

class Scenario : public testing::Test {
 protected:
  // The local date and time the test starts at.
  virtual void Clock() { WXT_SetClock(1993, 5, 10, 9, 30); }

  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("orvalis_cal_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ::setenv("WNDXPATH", ORVALIS_SOURCE_DIR "/resources/scripts", 1);
    RSRC_SetInstalledDir((dir_ / "not-installed").c_str());
    DataStore_SetSyncing(false);
    testing::internal::CaptureStdout();
    startme();
    testing::internal::GetCapturedStdout();
    Clock();
    WXT_Start(80, 25);
    RSRC_OpenResourceFile("co11.txt");
    RSRC_OpenResourceFile("co11.rsc");
    MENU_SetBar(3);
    WXT_AutoAnswer(WXT_ANSWER_OK);
    helper_ = DLG_New(WA_TITLE, "helper", WA_RECT_CELLS, 1, 22, 2, 23, WA_SELECT_ON_CREATE, 0,
                      WA_EVENT_PROC, RunModalStep, WA_BACKGROUND_EVENTS, 1, 0);
  }
  void TearDown() override {
    WXT_Reset();
    closeme();
    DataStore_ResetForTests();
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  static void WhenModal(std::function<void(WindowPtr)> step) {
    modal_steps.push_back(std::move(step));
    WXT_AllowIdleTicks(600);
  }

  // Adds a schedule entry; returns the record layer's status.
  static int AddEntry(const char* date, const char* ampm, const char* time, const char* mode,
                      const char* name, const char* desc = "") {
    std::memset(&uc1[0], 0, sizeof(UC1));
    auto set = [](char* field, size_t size, const char* text) {
      std::strncpy(field, text, size - 1);
    };
    set(uc1[0].date1, sizeof uc1[0].date1, date);
    set(uc1[0].ampm, sizeof uc1[0].ampm, ampm);
    set(uc1[0].time1, sizeof uc1[0].time1, time);
    set(uc1[0].mode, sizeof uc1[0].mode, mode);
    set(uc1[0].name, sizeof uc1[0].name, name);
    set(uc1[0].desc, sizeof uc1[0].desc, desc);
    set(uc1[0].done, sizeof uc1[0].done, "1");
    set(uc1[0].other, sizeof uc1[0].other, "1");
    return DT_ADREC(DB_SCHEDULE);
  }
  // A birthday entry as the address book stores it.
  static int AddBirthday(const char* date, const char* last) {
    return AddEntry(date, "am", "0000", "Social", last, "Birthday !!!");
  }

  static std::string ItemText(WindowPtr w, int item) {
    int len = 0;
    char* t = nullptr;
    DLG_GetItem(w, item, IA_TEXT, &len, &t);
    return t ? std::string(t, size_t(len)) : std::string();
  }

  fs::path home_, dir_;
  WindowPtr helper_ = nullptr;
};

}  // namespace caltest
