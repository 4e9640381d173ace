// The start-up backup: every ".dat" and ".idx" file of the data directory is
// copied into its "temp1" subdirectory, which is created when missing.
//
// The copy is done here, byte for byte, without any command interpreter.
// Each file goes first to "<name>.part" inside temp1 and is renamed over the
// previous copy only once it is complete and synced, so a failed copy leaves
// the backup of the previous start as it was. A failure costs one line on
// the text screen; the other files are still copied and start-up goes on.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// The backup directory below the data directory.
inline constexpr const char* BACKUP_DIR = "temp1";

// Copies the data and key files of `dir` into dir/temp1. Failures are
// written to `report` (one line each, beginning with a line feed). Returns
// the number of failures.
int BACKUP_Run(const std::filesystem::path& dir, std::FILE* report);

// True for the names the backup copies: ending in ".dat" or ".idx".
bool BACKUP_IsDataFile(const std::string& name);
