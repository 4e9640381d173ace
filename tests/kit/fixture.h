// A fresh data directory opened with startme and the headless window
// system, alerts acknowledged automatically, for the kit's record steps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every schedule entry, in date1_idx order.
  static std::vector<UC1> Schedule();
  // The texts of the alerts shown since the last call.
  static std::vector<std::string> Shown();

 private:
  std::string data_dir_;
  std::string old_dir_;
};
