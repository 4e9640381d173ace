// Finding the program's files: resource scripts, font files, help documents.
//
// A name that begins with "/" or "\" or has ":" as its second character is
// used as given. Otherwise the directories of the environment variable
// "WNDXPATH" (separated by ";", empty entries skipped) are tried in turn, then
// the current directory, then the directory the program's resources were
// installed to (compiled in as ORVALIS_RESOURCE_DIR).
#pragma once

#include <string>

// The path of the first regular file found for `name`, or "" when none is.
std::string RSRC_FindFile(const char* name);

// The directory searched last: where the program's resources were installed.
std::string RSRC_InstalledDir();

// Replaces that directory for the rest of the run (nullptr: back to the
// compiled-in one). For tests and relocated installations.
void RSRC_SetInstalledDir(const char* dir);
