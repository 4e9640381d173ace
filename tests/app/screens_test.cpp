// Stored screens: the program's windows at 80 x 24, rendered through the
// headless display from a fresh start on a fixed date, compared with the
// text files in tests/app/screens/. A layout fault (a button covering
// another, a label cut) shows as a difference. After an intended change,
// `make screens` writes them anew; review the change with git diff.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "kit/open_windows.h"
#include "tests/app/shell_fixture.h"

namespace shell_test {
namespace {

// Drives the program to one screen per table row and compares the rendered text with a stored file
// of the same name. Each test starts the program on a fixed clock, runs the row's function to
// reach the screen, and hands the result to ExpectScreen. Modal boxes are read from inside the
// event loop: ModalAfter sets modal_key, the hidden helper window's event procedure copies the
// screen to modal_screen and sends the key, and ModalAfter returns the copy. Those two globals are
// the only link between the two sides, so the key must be set before the box appears.
const fs::path kStored = ORVALIS_SOURCE_DIR "/tests/app/screens";

// The next modal window that is neither the about box nor the reminder
// (which the shell's helper answers) is read and then answered with a key.
std::string modal_screen;
// Null while no box is awaited. Only the pointer is kept, so the string must outlive the wait; the
// callers pass literals.
const char* modal_key = nullptr;

int ScreenHelper(WindowPtr w, EVNT_Record* ev) {
  AboutHelper(w, ev);
  // Acts on background events only, and only while a key is waiting and no reminder is due.
  if (ev->what != EV_BACKGROUND || modal_key == nullptr || reminder_due) return 1;
  WindowPtr modal = WXT_ModalWindow();
  if (modal == nullptr || modal == about_answered) return 1;
  const std::string title = Trim(WXT_Title(modal));
  if (title == "Personal Orvalis" || title == "Today's Schedule") return 1;
  // The screen has to be copied before the key is sent, since the key may close the box.
  modal_screen = WXT_Screen();
  WXT_KeyNamed(modal_key);
  // One key answers one box: a second box finds modal_key null and is left alone until ModalAfter
  // is called again.
  modal_key = nullptr;
  return 1;
}

// The public members are there for the functions in kScreens, which are not members of the
// fixture; the using declaration opens Command to them as well.
class Screens : public ShellTest {
 public:
  using ShellTest::Command;
  // Start-up as main does, at 80 x 24, with an invisible helper window that
  // answers the boxes.
  void Start80x24() {
    // The clock is set before anything starts, so dates and times on the screens are the same on
    // each run.
    WXT_SetClock(2026, 12, 22, 9, 30);
    WXT_Start(80, 24);
    helper_ = DLG_New(WA_TITLE, "helper", WA_RECT_CELLS, 70, 20, 71, 21, WA_SELECT_ON_CREATE, 0,
                      WA_EVENT_PROC, ScreenHelper, WA_BACKGROUND_EVENTS, 1, 0);
    WND_SetI(helper_, WA_VISIBLE, 0);  // still given background events, never shown
    WXT_AllowIdleTicks(600);
    // Keeps what start-up prints out of the test log; the captured text is dropped.
    testing::internal::CaptureStdout();
    MAIN_Start(0, nullptr);
    testing::internal::GetCapturedStdout();
    WXT_RunUntilIdle();
  }
  // Runs until the next modal box has been read and answered with `key`.
  std::string ModalAfter(const std::function<void()>& action, const char* key) {
    // Clears an earlier result, so that an empty return means no box came up. The test then fails
    // on the empty screen.
    modal_screen.clear();
    // Set before the action runs, because the box may open, and wait for its answer, inside the
    // action itself.
    modal_key = key;
    WXT_AllowIdleTicks(600);
    action();
    WXT_RunUntilIdle();
    return modal_screen;
  }
  static void Type(WindowPtr w, int item, const char* text) {
    // Makes the item current so that the keys typed below go to it, and blanks it first so that
    // they replace its old text. An empty text therefore just clears the field.
    WND_SetI(w, WA_CURRENT_ITEM, item);
    DLG_SetItem(w, item, IA_TEXT, 0, "");
    WXT_Text(text);
    WXT_RunUntilIdle();
  }
  static void Press(WindowPtr w, int item) {
    WXT_ClickItem(w, item);
    WXT_AllowIdleTicks(600);
    WXT_RunUntilIdle();
  }
};

// Compares `screen` with the stored file `name`.txt, or writes it when
// ORVALIS_UPDATE_SCREENS is set. A difference names each row that differs.
void ExpectScreen(const std::string& name, const std::string& screen) {
  const fs::path file = kStored / (name + ".txt");
  // Being set is enough: even an empty value selects writing. Nothing is compared in that mode, so
  // the test passes whatever is on the screen.
  if (std::getenv("ORVALIS_UPDATE_SCREENS")) {
    std::ofstream(file, std::ios::binary) << screen << '\n';
    return;
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file << " is missing: run `make screens` to write it";
  std::stringstream stored;
  stored << in.rdbuf();
  std::string want = stored.str();
  // Takes off the one newline that writing adds, so a screen stored and read back compares equal.
  if (!want.empty() && want.back() == '\n') want.pop_back();
  if (want == screen) return;
  std::istringstream a(want), b(screen);
  std::string wa, wb, diff;
  // The single | is needed: || would skip reading b while a still has rows. The loop runs to the
  // end of the longer text, and a row missing from the shorter one counts as empty.
  for (int row = 0; static_cast<bool>(std::getline(a, wa)) | static_cast<bool>(std::getline(b, wb));
       ++row) {
    if (wa != wb) diff += "row " + std::to_string(row) + "\n  - " + wa + "\n  + " + wb + "\n";
    // Reading a stream that is already at its end leaves the string as it was, so without
    // clearing, the last row of the shorter text would be compared again with each extra row of
    // the longer one.
    wa.clear();
    wb.clear();
  }
  ADD_FAILURE() << "screen \"" << name << "\" differs from " << file << " (- stored, + now; "
                << "`make screens` rewrites it after an intended change):\n" << diff;
}

struct ScreenCase {
  // Serves as both the stored file's name and the last part of the test's name, so it must be
  // unique and made of letters, digits and underscores.
  const char* name;
  std::function<std::string(Screens*)> show;
};

const ScreenCase kScreens[] = {
    {"desktop", [](Screens*) { return WXT_Screen(); }},
    {"about_box", [](Screens*) { return about_seen.empty() ? std::string() : about_seen[0].screen; }},
    {"reminder",
     [](Screens*) { return reminder_seen.empty() ? std::string() : reminder_seen[0].screen; }},
    {"file_menu",
     [](Screens*) {
       WXT_KeyNamed("F10");
       WXT_RunUntilIdle();
       return WXT_Screen();
     }},
    {"records_menu",
     [](Screens*) {
       WXT_KeyNamed("F10");
       WXT_KeyNamed("Right");
       WXT_RunUntilIdle();
       return WXT_Screen();
     }},
    {"address_search",
     [](Screens* t) {
       t->Command("AddressBook");
       return WXT_Screen();
     }},
    {"address_form",
     [](Screens* t) {
       t->Command("AddressBook");
       Screens::Press(dpsear, 6);  // Add
       return WXT_Screen();
     }},
    {"address_list",
     [](Screens* t) {
       t->Command("AddressBook");
       // All three names begin with S, so the search for "S" below should list them all.
       for (const char* last : {"Smith", "Smithson", "Sanders"}) {
         Screens::Press(dpsear, 6);
         Screens::Type(dpadd, 4, last);
         Screens::Type(dpadd, 5, "Ann");
         Screens::Press(dpadd, 2);
       }
       Screens::Type(dpsear, 4, "S");
       Screens::Type(dpsear, 5, "");
       return t->ModalAfter([] { WXT_ClickItem(dpsear, 2); }, "Escape");  // Search
     }},
    {"schedule_search",
     [](Screens* t) {
       t->Command("Scheduler");
       return WXT_Screen();
     }},
    {"schedule_form",
     [](Screens* t) {
       t->Command("Scheduler");
       Screens::Press(dpschesear, 26);  // Add
       return WXT_Screen();
     }},
    {"schedule_list",
     [](Screens* t) {
       t->Command("Scheduler");
       // Each entry is day, name and text. With month 12 and year 26 typed below, the days 24 and
       // 31 fall after the fixed date of 22 December 2026.
       const char* entries[][3] = {{"24", "Dentist", "Check-up"}, {"31", "Smith", "Party"}};
       for (const auto& e : entries) {
         Screens::Press(dpschesear, 26);
         const char* fields[][2] = {{"12", "4"}, {e[0], "5"}, {"26", "6"}, {"09", "7"},
                                    {"30", "8"}, {"pm", "9"}, {e[1], "19"}, {e[2], "20"}};
         // Here f[0] is the text and f[1] the item number, held as a string so that both fit one
         // array; hence the atoi.
         for (const auto& f : fields) Screens::Type(dpscheadd, std::atoi(f[1]), f[0]);
         Screens::Press(dpscheadd, 2);
       }
       Screens::Type(dpschesear, 4, "12");
       return t->ModalAfter([] { WXT_ClickItem(dpschesear, 2); }, "Escape");  // List
     }},
    {"clients_search",
     [](Screens* t) {
       t->Command("Clients");
       return WXT_Screen();
     }},
    {"clients_form",
     [](Screens* t) {
       t->Command("Clients");
       Screens::Press(dpcliesear, 5);  // Add
       return WXT_Screen();
     }},
    {"clients_list",
     [](Screens* t) {
       t->Command("Clients");
       for (const char* name : {"Acme Tools", "Anvil Works"}) {
         Screens::Press(dpcliesear, 5);
         Screens::Type(dpclieadd, 20, name);
         Screens::Type(dpclieadd, 21, "Hardware and tools for builders");
         Screens::Type(dpclieadd, 31, "03-15-55");
         Screens::Type(dpclieadd, 35, "07-07-82");
         Screens::Press(dpclieadd, 2);
       }
       Screens::Type(dpcliesear, 3, "A");
       return t->ModalAfter([] { WXT_ClickItem(dpcliesear, 17); }, "Escape");  // Search
     }},
    {"comments_search",
     [](Screens* t) {
       t->Command("Comments");
       return WXT_Screen();
     }},
    {"comments_form",
     [](Screens* t) {
       t->Command("Comments");
       Screens::Press(dpcommsear, 12);  // Add
       return WXT_Screen();
     }},
    {"comments_list",
     [](Screens* t) {
       t->Command("Comments");
       for (const char* name : {"Smith", "Sanders"}) {
         Screens::Press(dpcommsear, 12);  // Add
         // The item number comes first here, the reverse of the pairs in schedule_list.
         const std::pair<int, const char*> fields[] = {
             {12, "01"}, {13, "05"}, {14, "94"}, {15, "09"}, {16, "30"},
             {17, "am"}, {18, name}, {19, "Call"}, {20, "About the lease"}};
         for (const auto& [item, text] : fields) Screens::Type(dpcommadd, item, text);
         Screens::Press(dpcommadd, 2);
       }
       Screens::Type(dpcommsear, 11, "S");
       return t->ModalAfter([] { WXT_ClickItem(dpcommsear, 2); }, "Escape");  // List
     }},
    {"alert",
     [](Screens* t) {
       t->Command("AddressBook");
       // This case adds no records, so asking to edit this name should bring up the alert.
       Screens::Type(dpsear, 4, "Nobody");
       return t->ModalAfter([] { WXT_ClickItem(dpsear, 7); }, "Enter");  // Edit
     }},
    {"report_dialog",
     [](Screens* t) {
       // The command itself opens the box, so it runs as the action, after the key has been set.
       return t->ModalAfter([t] { t->Command("PrintOneOn"); }, "Escape");
     }},
    {"printer_setup",
     [](Screens* t) {
       ::unsetenv("ORVALIS_PRINTER");
       ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);  // the same note everywhere
       return t->ModalAfter([t] { t->Command("PrinterSetup"); }, "Escape");
     }},
    {"time_zones",
     [](Screens* t) {
       ::setenv("TZ", "America/New_York", 1);  // the home state follows the machine's zone
       // Makes the C library take up the new TZ value before the dialog opens.
       tzset();
       return t->ModalAfter([t] { t->Command("TimeZoneOn"); }, "Escape");
     }},
    {"help_viewer",
     [](Screens* t) {
       return t->ModalAfter([t] { t->Command("HelpAdd000"); }, "Escape");
     }},
    {"notepad",
     [](Screens* t) {
       t->Command("WordProc");
       WXT_Text("Dear Ann,\rthe meeting moves to Tuesday.");
       WXT_RunUntilIdle();
       return WXT_Screen();
     }},
    {"calculator",
     [](Screens* t) {
       t->Command("Calculator");
       // The stored screen should show 36.
       WXT_Text("12*3=");
       WXT_RunUntilIdle();
       return WXT_Screen();
     }},
};

// Joins the fixture to a table row, so each screen is a test of its own that can be run and fail
// alone.
class StoredScreen : public Screens, public testing::WithParamInterface<ScreenCase> {};

TEST_P(StoredScreen, MatchesTheStoredOne) {
  Start80x24();
  const std::string screen = GetParam().show(this);
  // Stops before ExpectScreen, which in writing mode would otherwise store an empty screen.
  ASSERT_FALSE(screen.empty()) << GetParam().name << ": nothing was shown";
  ExpectScreen(GetParam().name, screen);
}

INSTANTIATE_TEST_SUITE_P(At80x24, StoredScreen, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           // Names the test after its row instead of its index, as in
                           // At80x24/StoredScreen.MatchesTheStoredOne/about_box.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace shell_test
