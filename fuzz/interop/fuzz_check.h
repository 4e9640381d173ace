// What every import parser promises on any input.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/interop/import.h"

// Aborts the process, which the fuzzer reports as a crash, when a record lacks its place or
// carries a name outside `fields`, or a refusal lacks its place or reason.
inline void CheckParsed(const interop::ParseResult& r, const std::vector<std::string>& fields) {
  for (const interop::ParsedRecord& rec : r.records) {
    if (rec.where.empty()) std::abort();
    for (const auto& [name, value] : rec.fields)
      if (std::find(fields.begin(), fields.end(), name) == fields.end()) std::abort();
  }
  for (const interop::Refusal& x : r.refused)
    if (x.where.empty() || x.why.empty()) std::abort();
}
