/*
 * Each test runs in a new temporary directory that is also its working directory, so SetUp changes
 * into it before startme opens the data. TearDown closes the data first, then resets the
 * process-wide state, and leaves the directory before removing it.
 */
#include "tests/kit/fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "data/db.h"
#include "data/record_layer.h"
#include "kit/open_windows.h"
#include "kit/record_helpers.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {
// Index of the first transcript line not yet returned. Shown moves it to the end, so a second call
// in a row gives an empty list.
std::size_t shown_from = 0;
}  // namespace

void KitTest::SetUp() {
  char cwd[4096];
  old_dir_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
  char pattern[] = "/tmp/orvalis-kit-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  data_dir_ = pattern;
  ASSERT_EQ(chdir(data_dir_.c_str()), 0);
  DataStore_SetSyncing(false);
  startme();
  WXT_Start(80, 24);
  WXT_AutoAnswer(WXT_ANSWER_OK);
  shown_from = 0;
}

void KitTest::TearDown() {
  closeme();
  WXT_Reset();
  DataStore_ResetForTests();
  OpenWindows_Reset();
  RecordHelpers_Reset();
  if (chdir(old_dir_.c_str()) != 0) std::perror("chdir");
  std::error_code ignored;
  std::filesystem::remove_all(data_dir_, ignored);
}

std::vector<UC1> KitTest::Schedule() {
  std::vector<UC1> entries;
  for (int rc = DT_FSREC(DB_DATE1_IDX); rc == 0; rc = DT_NXREC(DB_DATE1_IDX))
    entries.push_back(uc1[0]);
  return entries;
}

std::vector<std::string> KitTest::Shown() {
  const auto& all = WXT_Transcript();
  std::vector<std::string> texts;
  for (std::size_t i = shown_from; i < all.size(); ++i) texts.push_back(all[i].text);
  shown_from = all.size();
  return texts;
}
