// Internal to the data store (and its tests and tools): the engine behind
// the record layer and the record layer's own reset.
#pragma once

#include <cstdint>

#include "data/isam/isam.h"

// The engine instance the record layer works on.
isam::Engine& DataStore_Engine();

// Drops every file without writing (as a killed process would) and clears
// the record layer's state: bindings, current records, the active set.
void DT_Abandon();

// For the reads of data/read_only.h: the record length of a data file the
// record layer has bound (0 otherwise), and the removal of each field's
// trailing blanks from a record image, as a read into buffer 0 does it.
int DT_BoundLength(int file);
void DT_Unpad(int file, uint8_t* rec);
