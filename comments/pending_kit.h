// Stand-ins until the record-window kit is merged: the shared variables and
// the date and time helpers it will own.
#pragma once

#include <string>

extern int scanme;
extern char namesearch[150];
extern char bufbuf3[50];

namespace pk {
// The first two characters of a part.
std::string Part2(const char* text);
// "mm-dd-yy" from three parts; shorter when a part is.
std::string DateText(const char* m, const char* d, const char* y);
// Minutes of a 4-character time text, or -1 when out of 0..780.
bool TimeLegal(const std::string& hhmm);
}  // namespace pk
