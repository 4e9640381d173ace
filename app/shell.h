// The application shell: start-up, the event loop, the menu binding, the
// about box and the end of a session.
//
// Start-up checks and opens the data store on the text screen, copies the
// data files into temp1, starts the window system, binds the menu commands
// and shows the about box; the event loop then runs for the rest of the
// session, which ends only through the command "ProgramExit".
#pragma once

#include <cstdio>
#include <string>

// The command line, read before anything else is done: --help (-h) prints
// the usage on `out`, --version (-V) the version; -d DIR, --data DIR or
// --data=DIR names the data directory (into `data_dir`, "" when not
// given); any other argument is refused with a line on `err`. Returns the
// exit status for main to end with (0 answered, 2 wrong argument), or -1
// when the program is to start. Opens no file and starts no window system.
int MAIN_Options(int argc, char** argv, std::FILE* out, std::FILE* err, std::string* data_dir);
int MAIN_Options(int argc, char** argv, std::FILE* out, std::FILE* err);
// Makes `dir` the current directory, creating it (and each missing parent)
// owner-only when missing. 1, or 0 after a line on `err`.
int MAIN_EnterDataDir(const std::string& dir, std::FILE* err);
// The program's version, "1.1".
const char* MAIN_Version();

// Start-up up to the event loop: the data check, the backup, the window
// system, MAIN_Bind and ShowInfo. Does not return when the data store cannot
// be opened (startme ends the program).
void MAIN_Start(int argc, char** argv);

// The event loop: one event at a time to the window system's dispatcher, for
// ever. The program ends inside ProgramExit.
[[noreturn]] void MAIN_Loop();

// Loads the resource scripts, binds every menu command that exists, opens
// the start-up windows and installs the menu bar (menu 3).
void MAIN_Bind();

// The about box: product name and version, shown until Enter, then a
// five-second countdown. Returns what the start-of-day reminder returns
// (0).
int ShowInfo();

// The command "ProgramExit": asks for confirmation, closes the data store and
// leaves the window system with exit status 0. Returns only on Cancel.
void ProgramExit();

// The texts of the text screen and the end box.
inline constexpr const char* MAIN_CHECKING = "\nChecking Data !!!";
inline constexpr const char* MAIN_BACKUP = "\nBackup in Progress !!!";
inline constexpr const char* MAIN_END_TITLE = " End Session ";
inline constexpr const char* MAIN_END_TEXT = "This will end your Kestrune session";
