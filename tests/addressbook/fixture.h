// The address-book scenario fixture: a fresh data directory opened with
// startme, the headless window system, the program's resource scripts from
// the source tree and the menu bar, and the "AddressBook" command bound.
//
// Alerts are acknowledged and OK boxes answered automatically (OK unless a
// test says otherwise); the transcript keeps what was shown. Steps to take
// while a modal window waits are queued with WhenModal: each runs when a
// modal loop finds the queue empty, can look at the modal window and posts
// the keys that go on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "toolkit/types.h"

class AddressBookTest : public ::testing::Test {
 protected:
  // Set by a test class's constructor: the dialog left out of the loaded
  // scripts (renumbered, so its script is otherwise the program's own).
  int missing_dialog_ = 0;

  void SetUp() override;
  void TearDown() override;

  // ---- Records, through the record layer --------------------------------
  // Adds an entry and its birthday entry as the form would store them
  // (birthdate "mm-dd-yy": none, the placeholder birthday entry).
  static void AddEntry(const std::string& last, const std::string& first,
                       const std::string& birthdate = "mm-dd-yy");
  // Every entry as "last,first", in key order.
  static std::vector<std::string> Names();
  // The entry with exactly this name; false when there is none.
  static bool ReadEntry(const std::string& last, const std::string& first, UC0* out);
  // Every schedule entry, in date1_idx order.
  static std::vector<UC1> Schedule();
  // The birthday entries (mode "Social") whose name is `last`.
  static std::vector<UC1> BirthdayEntries(const std::string& last);

  // ---- Windows ----------------------------------------------------------
  // Chooses "AddressBook" from the menu bar and runs until idle.
  static void OpenSearch();
  // Focuses `item` of `window`, empties it and types `text` as keys.
  static void Type(WindowPtr window, int item, const std::string& text);
  // Clicks an item and runs until idle (modal steps included).
  static void Press(WindowPtr window, int item);
  // Types the two names into the search window and presses `button`.
  static void SearchWindow(const std::string& last, const std::string& first, int button);
  // Queues a step for the next time a modal loop waits for input.
  static void WhenModal(std::function<void(WindowPtr modal)> step);

  // ---- What the user saw ------------------------------------------------
  // The texts of the alerts and OK boxes shown since the last call.
  static std::vector<std::string> Shown();
  static void ForgetShown();
};

// Item numbers of the three dialogs.
enum : int {
  SEAR_SEARCH = 2, SEAR_CLOSE = 3, SEAR_LAST = 4, SEAR_FIRST = 5, SEAR_ADD = 6,
  SEAR_EDIT = 7, SEAR_DELETE = 8, SEAR_PREVIOUS = 11, SEAR_NEXT = 13,
  LIST_LINES = 2, LIST_OK = 3, LIST_CANCEL = 4, LIST_MORE = 5, LIST_COUNT = 6,
  FORM_ACTION = 2, FORM_CANCEL = 3, FORM_LAST = 4, FORM_FIRST = 5, FORM_STREET1 = 6,
  FORM_STREET2 = 7, FORM_CITY = 8, FORM_STATE = 9, FORM_ZIP = 10, FORM_COUNTRY = 11,
  FORM_TELEPHONE = 12, FORM_BIRTHDATE = 13, FORM_COMMENT = 14,
};

// The text of an item.
std::string Text(WindowPtr window, int item);
// Trailing blanks off.
std::string Trim(const std::string& text);
