// Finding the program's files: resource scripts, font files, help documents.
//
// A name that begins with "/" or "\" or has ":" as its second character is
// used as given. Otherwise the directories of the environment variable
// "WNDXPATH" (separated by ";", empty entries skipped) are tried in turn, then
// the current directory, then the directory the program's resources were
// installed to (compiled in as ORVALIS_RESOURCE_DIR). A file counts as found
// when it is a regular file the program may read; write access is not asked
// for, so files installed by another user are found. Paths have no length
// limit.
#pragma once

#include <string>
#include <vector>

// The path of the first readable regular file found for `name`, or "" when
// none is.
std::string RSRC_FindFile(const char* name);

// The directories searched for a relative name, in order: each WNDXPATH
// entry as written, "." for the current directory, then the installed
// directory (when one is set).
std::vector<std::string> RSRC_SearchDirs();

// The directory searched last: where the program's resources were installed.
std::string RSRC_InstalledDir();

// Replaces that directory for the rest of the run (nullptr: back to the
// compiled-in one). For tests and relocated installations.
void RSRC_SetInstalledDir(const char* dir);
