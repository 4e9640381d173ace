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

// The text in a notepad is one byte a character (ISO 8859-1, what the
// terminal shows and the keyboard types). A UTF-8 file whose characters all
// have such a byte is shown decoded and saved as UTF-8 again; any other
// file is shown and saved byte for byte.
//
// Decodes `bytes` into *latin1 when they are UTF-8 with at least one
// character beyond ASCII and none beyond U+00FF; otherwise returns false
// and leaves *latin1 alone.
bool NOTE_DecodeUtf8(const std::string& bytes, std::string* latin1);
// The UTF-8 form of one-byte-a-character text.
std::string NOTE_EncodeUtf8(const std::string& latin1);

// Finds `needle` in `text` at or after `from`, going on from the start when
// it is not found further on. Case-insensitive unless `match_case`. Returns
// the position or std::string::npos.
size_t NOTE_Find(const std::string& text, const std::string& needle, size_t from, bool match_case);
