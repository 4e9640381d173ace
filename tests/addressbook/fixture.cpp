/*
 * Runs address-book scenarios end to end: SetUp builds a private data directory and a windowed
 * program, the helpers add or read records and drive windows with clicks and keys, and TearDown
 * undoes it all. Input helpers end by running until idle, so a test can check results straight
 * after them. The static helpers share file-level state: the queue of modal steps and a mark in
 * the transcript. Record helpers go through the program's own buffers uc0[0] and uc1[0], so they
 * overwrite these and move the files' current records.
 */
#include "tests/addressbook/fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "addressbook/addressbook.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "resources/store.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {
std::string data_dir;
std::string old_dir;
std::size_t shown_from = 0;
std::deque<std::function<void(WindowPtr)>> modal_steps;

// A small window that takes background events: while a modal loop waits on
// an empty queue (the idle ticks WhenModal allows), it runs the next step.
int run_modal_step(WindowPtr, EVNT_Record* event) {
  if (event->what != EV_BACKGROUND || modal_steps.empty()) return 1;
  WindowPtr modal = WXT_ModalWindow();
  if (modal == nullptr) return 1;
  // Taken off the queue before it runs, so a step may queue another with WhenModal and cannot be
  // started twice.
  auto step = std::move(modal_steps.front());
  modal_steps.pop_front();
  step(modal);
  return 1;
}
}  // namespace

// Only blanks count, not tabs: "ab  " has its last other character at 1 and yields 2 characters;
// an all-blank text yields an empty one.
std::string Trim(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void AddressBookTest::SetUp() {
  char cwd[4096];
  old_dir = getcwd(cwd, sizeof cwd) ? cwd : "/";
  // mkdtemp writes the final name into this array, so it cannot be a string literal.
  char pattern[] = "/tmp/orvalis-addr-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  data_dir = pattern;
  // startme is given no path, so the directory change has to come before it.
  ASSERT_EQ(chdir(data_dir.c_str()), 0);

  DataStore_SetSyncing(false);
  startme();
  WXT_Start(80, 24);
  ASSERT_EQ(RSRC_OpenResourceFile(ORVALIS_SOURCE_DIR "/resources/scripts/co11.txt"), 1);
  std::string dialogs = ORVALIS_SOURCE_DIR "/resources/scripts/co11.rsc";
  if (missing_dialog_ != 0) {
    std::ifstream in(dialogs);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    // The blank after the number keeps a longer number with the same digits from matching; 2120
    // turns "DLOG 2120 " into "DLOG 9999 ".
    const std::string from = "DLOG " + std::to_string(missing_dialog_) + " ";
    std::size_t at = script.find(from);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, from.size(), "DLOG 9999 ");
    dialogs = data_dir + "/dialogs.rsc";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is opened below.
    std::ofstream(dialogs) << script;
  }
  ASSERT_EQ(RSRC_OpenResourceFile(dialogs.c_str()), 1);
  AddressBook();
  MENU_SetBar(3);
  MENU_DrawBar();
  WXT_AutoAnswer(WXT_ANSWER_OK);
  EventProc stepper = run_modal_step;
  ASSERT_NE(DLG_New(WA_TITLE, "", WA_RECT_CELLS, 78, 22, 79, 23, WA_BACKGROUND_EVENTS, 1,
                    WA_EVENT_PROC, stepper, 0),
            nullptr);
  shown_from = 0;
  modal_steps.clear();
}

// closeme runs while the data directory is still current; the process leaves that directory before
// it is removed.
void AddressBookTest::TearDown() {
  EXPECT_TRUE(modal_steps.empty()) << "modal steps left unused";
  closeme();
  WXT_Reset();
  DataStore_ResetForTests();
  RSRC_ResetForTests();
  OpenWindows_Reset();
  AddressBook_Reset();
  if (chdir(old_dir.c_str()) != 0) std::perror("chdir");
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
}

// A failed ASSERT leaves only this helper: no birthday entry is added, but the test goes on.
void AddressBookTest::AddEntry(const std::string& last, const std::string& first,
                               const std::string& birthdate) {
  clear_UC0();
  REC_COPY(uc0[0].last, last.c_str());
  REC_COPY(uc0[0].first, first.c_str());
  REC_COPY(uc0[0].birthdate, birthdate.c_str());
  ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0) << last << "," << first;
  const bool none = birthdate == NO_BIRTHDATE;
  REC_FillBirthdayEntry(last.c_str(), none ? nullptr : birthdate.c_str());
  DT_ADREC(DB_SCHEDULE);  // a colliding birthday entry is refused, as in the program
}

std::vector<std::string> AddressBookTest::Names() {
  std::vector<std::string> names;
  for (int rc = DT_FSREC(DB_LAST_IDX); rc == 0; rc = DT_NXREC(DB_LAST_IDX))
    names.push_back(std::string(uc0[0].last) + "," + uc0[0].first);
  return names;
}

bool AddressBookTest::ReadEntry(const std::string& last, const std::string& first, UC0* out) {
  char key[KEYBUF_SIZE];
  REC_NameKey(key, last.c_str(), first.c_str());
  // On a miss `out` keeps its old contents.
  if (DT_EQREC(DB_LAST_IDX, key) != 0) return false;
  *out = uc0[0];
  return true;
}

std::vector<UC1> AddressBookTest::Schedule() {
  std::vector<UC1> entries;
  for (int rc = DT_FSREC(DB_DATE1_IDX); rc == 0; rc = DT_NXREC(DB_DATE1_IDX))
    entries.push_back(uc1[0]);
  return entries;
}

std::vector<UC1> AddressBookTest::BirthdayEntries(const std::string& last) {
  std::vector<UC1> found;
  for (const UC1& e : Schedule())
    if (last == e.name && std::string(e.mode) == "Social") found.push_back(e);
  return found;
}

void AddressBookTest::OpenSearch() {
  ASSERT_EQ(WXT_MenuCommand("AddressBook"), 1);
  WXT_RunUntilIdle();
}

// A newline in `text` acts as Enter, so "Smith\nJohn\n" typed into the last name fills the first
// name too.
void AddressBookTest::Type(WindowPtr window, int item, const std::string& text) {
  if (WND_Front() != window) WND_Select(window);
  WND_SetI(window, WA_CURRENT_ITEM, item);
  DLG_SetItem(window, item, IA_TEXT, 0, "");
  WXT_Text(text.c_str());
  WXT_RunUntilIdle();
}

std::string Text(WindowPtr window, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(window, item, IA_TEXT, &length, &text);
  return text != nullptr ? std::string(text) : std::string();
}

void AddressBookTest::Press(WindowPtr window, int item) {
  if (WND_Front() != window) {
    WND_Select(window);
    WXT_RunUntilIdle();
  }
  EXPECT_EQ(WXT_ClickItem(window, item), 1) << "item " << item << " not visible";
  WXT_RunUntilIdle();
}

void AddressBookTest::SearchWindow(const std::string& last, const std::string& first, int button) {
  Type(dpsear, SEAR_LAST, last);
  Type(dpsear, SEAR_FIRST, first);
  Press(dpsear, button);
}

// Call it before the Press that opens the modal window, since Press returns only once idle. Steps
// run in the order queued, one per background event.
void AddressBookTest::WhenModal(std::function<void(WindowPtr)> step) {
  modal_steps.push_back(std::move(step));
  WXT_AllowIdleTicks(600);
}

std::vector<std::string> AddressBookTest::Shown() {
  const auto& all = WXT_Transcript();
  std::vector<std::string> texts;
  for (std::size_t i = shown_from; i < all.size(); ++i) texts.push_back(all[i].text);
  // Moves the mark, so a second call without new alerts returns an empty list.
  shown_from = all.size();
  return texts;
}

void AddressBookTest::ForgetShown() { shown_from = WXT_Transcript().size(); }
