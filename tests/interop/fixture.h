// A data directory of its own for each test, the store opened through the
// record layer, and a small fixed set of records of every kind (names with
// ISO 8859-1 letters, a long comment, an address without a birthday, a
// client whose second contact was left empty, a done to-do).
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace interop_test {

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the store in the test's directory (creating the files), or closes
  // it cleanly.
  void Open();
  void Close();
  // Adds the fixed records (the store open); the birthday entries stand
  // beside their owners as the windows write them.
  void AddFixedRecords();

  // orvalis-data with these arguments; its output and messages.
  int Tool(std::initializer_list<const char*> args);
  std::string out_, err_;

  std::string dir_;
};

std::string Slurp(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// Compares `text` with tests/interop/golden/NAME (ORVALIS_UPDATE_GOLDEN=1
// writes it anew).
void ExpectGolden(const std::string& name, const std::string& text);

}  // namespace interop_test
