// The process-wide syncing switches and the errno-to-status mapping.
#include "data/isam/sync.h"

#include <cerrno>

namespace isam {
namespace {
bool g_syncing = true;
SyncPoint g_skipped = SyncPoint::kNone;
}  // namespace

void SetSyncing(bool on) { g_syncing = on; }
bool Syncing() { return g_syncing; }
void DebugSkipSync(SyncPoint point) { g_skipped = point; }

int MaybeSync(File* file, SyncPoint point) {
  if (!g_syncing || (point == g_skipped && point != SyncPoint::kNone)) return 0;
  return file->Sync();
}

int WriteStatus(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return kDiskFull;
  return kWriteFailed;
}

}  // namespace isam
