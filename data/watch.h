// Change notices: a window that shows data learns at once when a data file
// changed, without data/ knowing any window.
//
// The record layer calls every hook after each change that succeeded, with
// the data file's number and the record's padded disk image before and
// after it: `before` is null for an add, `after` is null for a delete. The
// images are only valid during the call.
// REQUIRES of a hook: it changes no data file (it may read through
// data/read_only.h).
#pragma once

using DT_ChangeHook = void (*)(void* data, int file, const void* before, const void* after);

// Adds a hook; returns its handle (> 0), or 0 when none can be added.
int DT_Watch(DT_ChangeHook hook, void* data);
// Removes a hook; an unknown handle is ignored.
void DT_Unwatch(int handle);
// Tells every hook of a change (the record layer calls it).
void DT_NotifyChange(int file, const void* before, const void* after);
