// The printer set-up: the choice kept in printer.conf of the data
// directory, read at start, with ORVALIS_PRINTER winning; and the dialog
// (5210) through the headless display.
#include "print/setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "print/print.h"
#include "tests/print/fixture.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

// Item numbers inside dialog 5210. S_CUPS, S_FILE and S_DEVICE are the three kinds, whose IA_VALUE
// reads 1 when chosen; S_PATH is typed into and S_NOTE only read.
enum : int { S_OK = 2, S_CANCEL = 3, S_CUPS = 4, S_FILE = 5, S_DEVICE = 6, S_LIST = 7, S_PATH = 9, S_NOTE = 10 };

class SetupTest : public PrintTest {
 protected:
  // The base goes first because dir_ is used below, and the environment is settled before
  // PrinterSetupOn() runs.
  void SetUp() override {
    PrintTest::SetUp();
    // A value from the shell, or one left set by an earlier test in the same process, would win
    // over the kept file.
    unsetenv("ORVALIS_PRINTER");
    // No scheduler: the list stays empty whatever the machine runs.
    const std::string nowhere = dir_ + "/no-cupsd.sock";
    setenv("CUPS_SERVER", nowhere.c_str(), 1);
    PrinterSetupOn();
  }
  static std::string Kept() { return Slurp(PRN_SETUP_FILE); }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  static void Open() { ASSERT_EQ(WXT_MenuCommand("PrinterSetup"), 1); }
  // The lambda copies kind and path, so the step does not depend on the caller's string still
  // being alive when it runs. The kind is clicked before the path is set.
  static void Choose(int kind, const std::string& path) {
    WhenModal([=](WindowPtr d) {
      EXPECT_EQ(WXT_ClickItem(d, kind), 1);
      DLG_SetItem(d, S_PATH, IA_TEXT, static_cast<int>(path.size()), path.c_str());
    });
  }
  static void Press(int item) {
    WhenModal([item](WindowPtr d) { EXPECT_EQ(WXT_ClickItem(d, item), 1) << item; });
  }
};

TEST_F(SetupTest, TheChoiceIsKeptOwnerOnlyReadAtStartAndTheEnvironmentWins) {
  std::string why;
  ASSERT_EQ(PRN_SaveSetup("file:/tmp/report.txt", &why), 1) << why;
  EXPECT_EQ(Kept(), "file:/tmp/report.txt\n");
  struct stat st;
  ASSERT_EQ(stat(PRN_SETUP_FILE, &st), 0);
  // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Forgets the choice held in memory. Without this the check after PRN_LoadSetup() could pass on
  // what PRN_SaveSetup() left behind, without the file being read.
  PRN_ResetSetup();  // as at the next start
  EXPECT_EQ(PRN_ActiveSetting(), "");
  EXPECT_EQ(PRN_LoadSetup(), 1);
  EXPECT_EQ(PRN_ActiveSetting(), "file:/tmp/report.txt");
  setenv("ORVALIS_PRINTER", "cups:office", 1);
  EXPECT_EQ(PRN_ActiveSetting(), "cups:office");
  // A variable that is set but empty does not win: the kept choice is active again.
  setenv("ORVALIS_PRINTER", "", 1);
  EXPECT_EQ(PRN_ActiveSetting(), "file:/tmp/report.txt");

  // A line feed inside the setting would make a file of two lines, which the loader refuses. The
  // save fails and the earlier file stays whole.
  EXPECT_EQ(PRN_SaveSetup("file:/a\nfile:/b", &why), 0);
  EXPECT_EQ(Kept(), "file:/tmp/report.txt\n");
}

TEST_F(SetupTest, AKeptFileThatIsNotPlainlyTheUsersOwnIsNotRead) {
  // One line in the usual form, so the link case is refused for being a link and not for what it
  // leads to.
  std::ofstream("elsewhere") << "device:/dev/evil\n";
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*plant)();
  } cases[] = {
      {"a symbolic link", [] { ASSERT_EQ(symlink("elsewhere", PRN_SETUP_FILE), 0); }},
      {"two lines", [] { std::ofstream(PRN_SETUP_FILE) << "cups\nfile:/x\n"; }},
      {"a control byte", [] { std::ofstream(PRN_SETUP_FILE) << "file:/x\033[2J\n"; }},
      {"empty", [] { std::ofstream(PRN_SETUP_FILE) << ""; }},
      {"a directory", [] { ASSERT_EQ(mkdir(PRN_SETUP_FILE, 0700), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(PRN_SETUP_FILE);
    c.plant();
    EXPECT_EQ(PRN_LoadSetup(), 0);
    EXPECT_EQ(PRN_SavedSetting(), "");
    // Clears the directory of the last case. On a plain file or a link rmdir fails, which is
    // ignored, and the remove at the top of the next round deletes it.
    rmdir(PRN_SETUP_FILE);
  }
}

TEST_F(SetupTest, TheDialogKeepsAFileAndTheNextReportGoesThere) {
  const std::string out = dir_ + "/reports.txt";
  Open();
  Choose(S_FILE, out);
  Press(S_OK);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_EQ(Kept(), "file:" + out + "\n");
  EXPECT_TRUE(Shown().empty());

  reportme = REPORT_ADDRESS;
  // 4 counts the bytes of "abc\n" without the closing NUL.
  ASSERT_EQ(PRN_WriteSpool("abc\n", 4), 1);
  StartPrint();
  EXPECT_EQ(Slurp(out), Header(REPORT_ADDRESS) + "abc\n\f");

  // Opened again, it shows the kept choice.
  Open();
  WhenModal([&](WindowPtr d) {
    EXPECT_EQ(DLG_GetIItem(d, S_FILE, IA_VALUE), 1);
    EXPECT_EQ(DLG_GetIItem(d, S_CUPS, IA_VALUE), 0);
    int length = 0;
    char* text = nullptr;
    DLG_GetItem(d, S_PATH, IA_TEXT, &length, &text);
    EXPECT_EQ(std::string(text ? text : ""), out);
    // Cancel closes the dialog and ends the modal state, so the run below can become idle.
    WXT_ClickItem(d, S_CANCEL);
  });
  WXT_RunUntilIdle();
}

// A path typed while "CUPS destination" is on is the path the user means;
// a path that was only left standing from before is not.
TEST_F(SetupTest, APathTypedWithCupsOnIsTakenAsThatPath) {
  const std::string out = dir_ + "/typed.txt";
  Open();
  WhenModal([&](WindowPtr d) {
    // Nothing is kept yet, so the dialog opens with CUPS on.
    EXPECT_EQ(DLG_GetIItem(d, S_CUPS, IA_VALUE), 1);
    DLG_SetItem(d, S_PATH, IA_TEXT, static_cast<int>(out.size()), out.c_str());
  });
  Press(S_OK);
  WXT_RunUntilIdle();
  EXPECT_EQ(WXT_ModalWindow(), nullptr);
  EXPECT_EQ(Kept(), "file:" + out + "\n");

  // Kept as a file, then CUPS chosen with the old path still shown: CUPS.
  Open();
  // The path item still shows the kept file but is not touched, so the result must be plain "cups"
  // and not "file:" with that path.
  Press(S_CUPS);
  Press(S_OK);
  WXT_RunUntilIdle();
  EXPECT_EQ(Kept(), "cups\n");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(SetupTest, WhatCannotTakeAReportIsRefusedAndTheDialogStays) {
  std::string why;
  // A known choice to start from: each refused attempt below must leave exactly "cups\n" in the
  // file.
  ASSERT_EQ(PRN_SaveSetup("cups", &why), 1);
  ASSERT_EQ(symlink("/etc/passwd", "planted"), 0);
  struct Case {
    int kind;
    std::string path, alert;
  } cases[] = {
      {S_DEVICE, dir_ + "/lp9", "There is no device " + dir_ + "/lp9."},
      {S_DEVICE, "/etc/passwd", "/etc/passwd is not a printer device (for a file, choose File)."},
      {S_FILE, "planted", "planted is a symbolic link: nothing is written through it."},
      {S_FILE, dir_ + "/none/out", "The directory of " + dir_ + "/none/out does not exist."},
      {S_FILE, "", "Type the path of the file the reports are to be written to."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Open();
    Choose(c.kind, c.path);
    Press(S_OK);
    // Runs after the refused OK, and finds the same dialog still up. Cancel then closes it, so the
    // next round can open it afresh.
    WhenModal([](WindowPtr d) { EXPECT_EQ(WND_GetI(d, WA_DLOG_NUMBER), 5210); });
    Press(S_CANCEL);
    WXT_RunUntilIdle();
    // Shown() gives the alerts since its last call, so each round sees its own one only.
    EXPECT_EQ(Shown(), std::vector<std::string>{c.alert});
    EXPECT_EQ(Kept(), "cups\n");
  }
}

TEST_F(SetupTest, TheDialogSaysWhenTheEnvironmentWinsOrNoSchedulerRuns) {
  struct Case {
    const char* env;
    const char* note;
  } cases[] = {
      {nullptr, "No CUPS scheduler is running (cupsd)."},
      {"device:/dev/usb/lp0", "ORVALIS_PRINTER=device:/dev/usb/lp0 is set: it wins over this choice."},
  };
  for (const Case& c : cases) {
    // The case without a variable has to come first: it relies on SetUp() having cleared it, and
    // nothing here clears it again.
    if (c.env) setenv("ORVALIS_PRINTER", c.env, 1);
    std::string note;
    Open();
    WhenModal([&](WindowPtr d) {
      int length = 0;
      char* text = nullptr;
      DLG_GetItem(d, S_NOTE, IA_TEXT, &length, &text);
      note = text ? text : "";
      // Still CUPS when the variable names a device: the buttons show the kept choice, and only
      // the note tells which one wins.
      EXPECT_EQ(DLG_GetIItem(d, S_CUPS, IA_VALUE), 1);
      WXT_KeyNamed("Escape");
    });
    WXT_RunUntilIdle();
    EXPECT_EQ(note, c.note);
  }
}

}  // namespace
