// The redo journal of a data file (format in journal.h).
#include "data/isam/journal.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <random>

#include "data/isam/format.h"
#include "data/isam/isam.h"
#include "data/isam/status.h"
#include "data/isam/sync.h"

namespace isam {
namespace {

// Logs each change to a data file as a checksummed entry and, after a crash, writes the logged
// ranges back in order. Begin creates the file, its head and its zeroed space; Append then places
// entries end to end at end_, numbered by seq_. Once WantsCheckpoint answers true, the caller must
// sync the data file before Restart, because Restart reuses the space under a new epoch and the
// old entries stop counting. ReplayJournal walks the same layout and ends at the first entry whose
// epoch, sequence, length or checksum does not fit.
constexpr char kMagic[8] = {'O', 'R', 'V', 'J', 'N', 'L', '1', 0};
constexpr char kEntryMagic[4] = {'J', 'E', 'N', 'T'};
constexpr size_t kEntryHead = 18;  // magic, epoch, sequence, length, ranges
// Position (4), length (4) and a kind byte: 0 when the bytes follow, 1 when a single fill byte
// stands for the whole range.
constexpr size_t kRangeHead = 9;
// Append refuses longer entries, and replay treats a larger length as the end, so a damaged length
// cannot demand a huge buffer.
constexpr uint32_t kMaxEntry = 1u << 24;
// Room past the checkpoint size for the entry that crosses it.
constexpr uint64_t kSlack = 4096;

uint32_t FreshEpoch() {
  std::random_device rd;
  return static_cast<uint32_t>(rd());
}

}  // namespace

std::string JournalPath(const std::string& data_path) {
  const std::string ext = ".dat";
  // The strict comparison means a path that is just ".dat" becomes ".dat.jnl", while "x.dat"
  // becomes "x.jnl".
  if (data_path.size() > ext.size() && data_path.compare(data_path.size() - ext.size(), ext.size(), ext) == 0)
    return data_path.substr(0, data_path.size() - ext.size()) + ".jnl";
  return data_path + ".jnl";
}

int Journal::WriteHead(bool sync) {
  uint8_t head[kFirstEntry] = {};
  std::memcpy(head, kMagic, sizeof kMagic);
  Put32(head + 8, epoch_);
  // The checksum covers the magic and the epoch; replay applies nothing when it does not match.
  Put32(head + 12, Crc32(head, 12));
  int err = file_->WriteAt(0, head, sizeof head);
  if (err) return WriteStatus(err);
  if (!sync) return kOk;
  return MaybeSync(file_.get(), SyncPoint::kRecord) ? kSyncFailed : kOk;
}

int Journal::Begin(FileSystem* fs, const std::string& path) {
  Close(false);
  fs_ = fs;
  path_ = path;
  int err = fs->Open(path, OpenMode::kCreateNew, &file_);
  if (err == EEXIST) {
    // Left by an earlier run that ended cleanly (or replayed): it holds
    // nothing that is not in the data file.
    if (fs->Remove(path) == 0) err = fs->Open(path, OpenMode::kCreateNew, &file_);
  }
  if (err) {
    file_.reset();
    return kCannotCreate;
  }
  epoch_ = FreshEpoch();
  seq_ = 0;
  end_ = kFirstEntry;
  // Left unsynced because the one sync after the zero fill covers the head too.
  int st = WriteHead(/*sync=*/false);
  if (!st) {
    // The space of a whole round, written now: appends then overwrite
    // blocks the file already has, and their syncs need not record a new
    // file size each time.
    const uint64_t want = kFirstEntry + CheckpointBytes() + kSlack;
    std::vector<uint8_t> zeros(static_cast<size_t>(std::min<uint64_t>(want - kFirstEntry, 1u << 20)), 0);
    for (uint64_t at = kFirstEntry; at < want && !st; at += zeros.size()) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), want - at));
      if (int err = file_->WriteAt(at, zeros.data(), n)) st = WriteStatus(err);
    }
  }
  if (!st && MaybeSync(file_.get(), SyncPoint::kRecord)) st = kSyncFailed;
  if (!st && MaybeSyncDir(fs, path)) st = kSyncFailed;
  if (st) Close(true);
  return st;
}

int Journal::Append(const std::vector<JournalRange>& ranges) {
  if (!file_) return kFileFailed;
  size_t len = kEntryHead + 4;
  // A range of 100 given bytes makes an entry of 18 + 9 + 100 + 4 = 131 bytes; as a fill it takes
  // 18 + 9 + 1 + 4 = 32.
  for (const JournalRange& r : ranges) len += kRangeHead + (r.bytes ? r.length : 1);
  if (len > kMaxEntry) return kBadArgument;
  buf_.resize(len);
  uint8_t* p = buf_.data();
  std::memcpy(p, kEntryMagic, 4);
  Put32(p + 4, epoch_);
  Put32(p + 8, seq_);
  Put32(p + 12, static_cast<uint32_t>(len));
  Put16(p + 16, static_cast<uint16_t>(ranges.size()));
  size_t at = kEntryHead;
  for (const JournalRange& r : ranges) {
    Put32(p + at, r.pos);
    Put32(p + at + 4, r.length);
    p[at + 8] = r.bytes ? 0 : 1;
    at += kRangeHead;
    if (r.bytes) {
      std::memcpy(p + at, r.bytes, r.length);
      at += r.length;
    } else {
      p[at++] = r.fill;
    }
  }
  Put32(p + at, Crc32(p, at));
  // Written and synced in one step: the journal's earlier writes are all
  // durable already (its head and space at Begin, the entries before).
  int err = MaybeWriteDurably(file_.get(), SyncPoint::kRecord, end_, p, len);
  // On failure end_ and seq_ stay put, so the next entry overwrites this one at the same place
  // with the same number.
  if (err) return WriteStatus(err);
  end_ += len;
  ++seq_;
  return kOk;
}

bool Journal::WantsCheckpoint() const { return end_ - kFirstEntry > CheckpointBytes(); }

int Journal::Restart() {
  if (!file_) return kFileFailed;
  // Old entries stay in the file, and one could sit right behind a new entry of equal size with
  // just the sequence expected next; only the changed epoch makes replay stop there.
  ++epoch_;
  seq_ = 0;
  end_ = kFirstEntry;
  return WriteHead(/*sync=*/true);
}

void Journal::Close(bool remove) {
  if (!file_) return;
  file_->Close();
  file_.reset();
  if (remove) fs_->Remove(path_);
}

int ReplayJournal(FileSystem* fs, const std::string& path, File* data, int* entries) {
  *entries = 0;
  std::unique_ptr<File> f;
  int err = fs->Open(path, OpenMode::kReadOnly, &f);
  if (err == ENOENT) return 0;
  if (err) return err;
  uint8_t head[16];
  size_t got = 0;
  err = f->ReadAt(0, head, sizeof head, &got);
  // A short or damaged head with no read error returns 0 with no entries replayed.
  if (err || got < sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0 ||
      Get32(head + 12) != Crc32(head, 12)) {
    f->Close();
    return err;
  }
  const uint32_t epoch = Get32(head + 8);
  uint64_t at = Journal::kFirstEntry;
  std::vector<uint8_t> e, fill;
  for (uint32_t seq = 0;; ++seq) {
    uint8_t eh[kEntryHead];
    // Every mismatch from here on means the end of the log, not an error: a torn last entry is
    // dropped whole, and the zeroed space fails the magic test.
    if (f->ReadAt(at, eh, sizeof eh, &got) || got < sizeof eh) break;
    uint32_t len = Get32(eh + 12);
    if (std::memcmp(eh, kEntryMagic, 4) != 0 || Get32(eh + 4) != epoch || Get32(eh + 8) != seq ||
        len < kEntryHead + 4 || len > kMaxEntry)
      break;
    e.resize(len);
    if (f->ReadAt(at, e.data(), len, &got) || got < len) break;
    if (Get32(e.data() + len - 4) != Crc32(e.data(), len - 4)) break;
    // Bound every range before writing any of it.
    const uint16_t n = Get16(e.data() + 16);
    bool whole = true;
    size_t p = kEntryHead;
    for (uint16_t i = 0; i < n && whole; ++i) {
      // The last 4 bytes are the checksum, so no range may reach into them.
      if (p + kRangeHead > len - 4) {
        whole = false;
        break;
      }
      uint32_t rlen = Get32(e.data() + p + 4);
      size_t body = e[p + 8] == 0 ? rlen : 1;
      if (e[p + 8] > 1 || p + kRangeHead + body > len - 4) whole = false;
      p += kRangeHead + body;
    }
    if (!whole) break;
    p = kEntryHead;
    // With a null data file the entries are checked and counted but not written.
    for (uint16_t i = 0; i < n && data; ++i) {
      uint32_t pos = Get32(e.data() + p), rlen = Get32(e.data() + p + 4);
      const bool bytes = e[p + 8] == 0;
      p += kRangeHead;
      if (bytes) {
        // Ranges carry absolute positions and contents, so a replay that fails midway can be run
        // again from the start.
        err = data->WriteAt(pos, e.data() + p, rlen);
        p += rlen;
      } else {
        fill.assign(rlen, e[p]);
        err = data->WriteAt(pos, fill.data(), rlen);
        p += 1;
      }
      if (err) {
        f->Close();
        return err;
      }
    }
    ++*entries;
    at += len;
  }
  f->Close();
  return 0;
}

}  // namespace isam
