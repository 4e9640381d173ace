// The printer set-up: where the reports go, chosen in File > Printer Setup
// (dialog 5210) and kept in the data directory.
//
// The choice is one line in the small text file "printer.conf" of the data
// directory, written in the form of ORVALIS_PRINTER ("cups", "cups:QUEUE",
// "device:PATH", "file:PATH"). The file is created owner-only, replaced
// whole (a temporary file renamed over it), and read once at start; one
// that is a symbolic link, another user's or not a regular file is not
// read. ORVALIS_PRINTER, when set and not empty, wins over it.
#pragma once

#include <string>

inline constexpr const char* PRN_SETUP_FILE = "printer.conf";
inline constexpr int PRN_SETUP_MAX = 1024;  // longest setting kept

// Binds the command "PrinterSetup" (the dialog) and reads the kept choice.
void PrinterSetupOn();
// The dialog: the CUPS destinations, a file or a device; OK keeps the choice.
void PrinterSetup();

// Reads the kept choice of the current directory into the program's
// setting (none when the file is missing or refused). Returns 1 when one
// was read.
int PRN_LoadSetup();
// Keeps `setting` in the current directory and makes it the program's.
// Returns 1, or 0 with the reason in `why`.
int PRN_SaveSetup(const std::string& setting, std::string* why);
// The setting chosen in the program ("" none).
const std::string& PRN_SavedSetting();
// The setting printing uses: ORVALIS_PRINTER when set and not empty, else
// the saved one ("" means cups).
std::string PRN_ActiveSetting();

// Back to the state at start (tests).
void PRN_ResetSetup();
