// The printing fixture: the address-book scenario fixture (a fresh data
// directory, the headless window system, the program's scripts, modal
// steps) with the report command bound, and a small fixed set of records
// of every kind.
//
// ORVALIS_PRINTER points at a file in the data directory, so a report
// printed through the dialog or a writer can be read back. OK boxes are
// answered OK unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/addressbook/fixture.h"

class PrintTest : public AddressBookTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixed records: six address-book entries (Adams, Jackson, Jones,
  // Smith, Smithson, Zorro), schedule entries over three years, two
  // clients, three comments.
  static void AddFixedRecords();
  static void AddAddress(const char* last, const char* first, const char* city);
  static void AddSchedule(const char* date, const char* ampm, const char* time, const char* mode,
                          const char* name, const char* done, const char* desc);

  // Where the file port writes, and what it got.
  static std::string PrinterPath();
  static std::string Printed();
  // The contents of a file ("" when it cannot be read).
  static std::string Slurp(const std::string& path);
  std::string dir_;
};

// The range as the dialog keeps it: each text blank-padded to 70.
void SetRange(const char* start, const char* end);

// The page header of a report, as the spool printer sends it.
std::string Header(int report);
