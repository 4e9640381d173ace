// The file definition that every record file carries inside itself, as the
// data of the resource block after its header area (see data/isam/format.h).
//
//   OFFSET SIZE DESCRIPTION
//      0    6   "FC!DEF"
//      6    1   layout version of this block: 1
//      7    2   record length
//      9    *   first field name, NUL-terminated (at most 63 characters)
//      *    *   last field name, NUL-terminated
//      *    2   number of keys, then per key: key length (2), segment count
//               (2), and per segment offset (2), length (2), mode (2)
//
// DT_ALIGN binds a file by the two names read back from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/schema.h"

// The definition block data for file definition `def` with record length
// `reclen` (the resolved one).
std::vector<uint8_t> DT_BuildDefinition(const DT_FileDef& def, int reclen);

// Reads the first and last field names; false when the data is not a
// definition or is damaged.
bool DT_ParseDefinition(const std::vector<uint8_t>& data, std::string* first, std::string* last);
