// The integrity check of the program's data files, bound to the schema:
// each data file with its key file, record lengths and key values taken
// from the built-in schema. Read-only. Used by the tests and by
// `orvalis-data check`.
#pragma once

#include <string>
#include <vector>

#include "data/isam/check.h"

// Checks the six data files and five key files in `dir` ("." for the
// current directory). A missing file is a problem.
std::vector<isam::Problem> DT_CheckStore(const std::string& dir);

// The check target of file definition `index` of the built-in schema (0 to 5)
// for files in `dir`.
isam::CheckTarget DT_CheckTargetFor(int index, const std::string& dir);
