// A headless window system with an empty resource store, for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/reader.h"
#include "resources/store.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

// Each test begins with a reset resource store and a screen of 80 by 25 cells, and ends with the
// toolkit reset. A derived fixture must run this SetUp before loading scripts, because the reset
// comes first here.
class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    RSRC_ResetForTests();
    WXT_Start(80, 25);
  }
  void TearDown() override { WXT_Reset(); }

  static void Script(const std::string& text) { RSRC_ReadScript(text.data(), text.size()); }
  static bool OnScreen(const std::string& s) { return WXT_Screen().find(s) != std::string::npos; }
  static std::string ItemText(WindowPtr w, int item) {
    int len = 0;
    char* t = nullptr;
    DLG_GetItem(w, item, IA_TEXT, &len, &t);
    // Built from the reported length, so a zero byte inside the text would not cut it short.
    return std::string(t, size_t(len));
  }
  static void Key(const char* name, int mods = 0) { WXT_KeyNamed(name, mods); }
};
