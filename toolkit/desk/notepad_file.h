// The notepad's file and search work, apart from its window: reading a text
// file into memory, writing it back safely, and finding text.
#pragma once

#include <cstddef>
#include <string>

// The largest file the notepad opens: what its text box holds.
inline constexpr size_t NOTE_MAX_FILE = 32767;

// Reads the text file at `path` into *text. On failure returns false, leaves
// *text alone and puts a one-line reason in *why ("is not a text file",
// "is too large for the notepad", or the system's reason).
bool NOTE_ReadFile(const std::string& path, std::string* text, std::string* why);

// Writes `text` to `path`: first to "<path>.part" beside it, synced, then
// renamed over the old file, so a failed save never damages the old file.
// An existing file keeps its permission bits. On failure returns false with
// the system's reason in *why.
bool NOTE_WriteFile(const std::string& path, const std::string& text, std::string* why);

// Finds `needle` in `text` at or after `from`, going on from the start when
// it is not found further on. Case-insensitive unless `match_case`. Returns
// the position or std::string::npos.
size_t NOTE_Find(const std::string& text, const std::string& needle, size_t from, bool match_case);
