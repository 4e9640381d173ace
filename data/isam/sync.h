// Internal: the engine's syncs go through MaybeSync so that the switches of
// isam.h (syncing off, one sync point skipped) apply everywhere.
#pragma once

#include <string>

#include "data/isam/file_io.h"
#include "data/isam/isam.h"

namespace isam {

// Syncs `file` unless syncing is off or `point` is the skipped one;
// returns 0 or an errno value.
int MaybeSync(File* file, SyncPoint point);
// Writes and syncs `file` in one step (File::WriteDurably) under the same
// switches; with syncing off or `point` skipped, only writes.
int MaybeWriteDurably(File* file, SyncPoint point, uint64_t off, const void* buf, size_t n);
// Syncs the directory holding `path_in_dir` unless syncing is off.
int MaybeSyncDir(FileSystem* fs, const std::string& path_in_dir);

// Maps an errno value of a write to a status (full disk or write failure).
int WriteStatus(int err);

}  // namespace isam
