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

// A read met damage (a key node that fails its check, a key that leads to
// no record, a file shorter than its header, a disk error): shows an alert
// naming the file and "orvalis-data rebuild" (with `once`, only the first
// time for that file in the run: for reads that repeat by themselves, such
// as the calendar's), and returns `status` so that the caller reports it,
// never as the end of the file. Other statuses come back untouched and show
// nothing. Sets neither isam_fil nor isam_err.
int DT_ReportDamage(int status, bool once = false);
