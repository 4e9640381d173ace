// The process-wide syncing switches and the errno-to-status mapping.
#include "data/isam/sync.h"

#include <cerrno>

namespace isam {
namespace {
// Passes sync requests on to the file system or drops them, as process-wide switches say at the
// moment of the call. A dropped sync returns 0, just like one that succeeded.
bool g_syncing = true;
SyncPoint g_skipped = SyncPoint::kNone;
constexpr uint64_t kDefaultCheckpointBytes = 1u << 20;
uint64_t g_checkpoint_bytes = kDefaultCheckpointBytes;
// Raised before the sync runs, so a failed one counts too.
uint64_t g_syncs = 0;
}  // namespace

uint64_t SyncCount() { return g_syncs; }
int MaybeSyncDir(FileSystem* fs, const std::string& path_in_dir) {
  // There is no SyncPoint here, so g_skipped does not affect directory syncs.
  if (!g_syncing) return 0;
  ++g_syncs;
  return fs->SyncDir(path_in_dir);
}

void SetCheckpointBytes(uint64_t bytes) { g_checkpoint_bytes = bytes ? bytes : kDefaultCheckpointBytes; }
uint64_t CheckpointBytes() { return g_checkpoint_bytes; }

void SetSyncing(bool on) { g_syncing = on; }
bool Syncing() { return g_syncing; }
void DebugSkipSync(SyncPoint point) { g_skipped = point; }

namespace {
// Counts the sync when the switches let it happen.
bool SyncWanted(SyncPoint point) {
  // kNone is the initial g_skipped and means that nothing is skipped; without the last test, syncs
  // passing kNone would be dropped by default.
  if (!g_syncing || (point == g_skipped && point != SyncPoint::kNone)) return false;
  ++g_syncs;
  return true;
}
}  // namespace

int MaybeSync(File* file, SyncPoint point) { return SyncWanted(point) ? file->Sync() : 0; }

int MaybeWriteDurably(File* file, SyncPoint point, uint64_t off, const void* buf, size_t n) {
  return SyncWanted(point) ? file->WriteDurably(off, buf, n) : file->WriteAt(off, buf, n);
}

int WriteStatus(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return kDiskFull;
  return kWriteFailed;
}

}  // namespace isam
