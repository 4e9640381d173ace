// Internal to the data store (and its tests and tools): the engine behind
// the record layer and the record layer's own reset.
#pragma once

#include "data/isam/isam.h"

// The engine instance the record layer works on.
isam::Engine& DataStore_Engine();

// Drops every file without writing (as a killed process would) and clears
// the record layer's state: bindings, current records, the active set.
void DT_Abandon();
