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

constexpr char kMagic[8] = {'O', 'R', 'V', 'J', 'N', 'L', '2', 0};
constexpr char kOldMagic[8] = {'O', 'R', 'V', 'J', 'N', 'L', '1', 0};
constexpr char kEntryMagic[4] = {'J', 'E', 'N', 'T'};
constexpr size_t kHeadBytes = 64;
constexpr size_t kNameBytes = 24;
constexpr size_t kEntryHead = 26;  // magic, round, sequence, length, ranges, change
// The format of the previous version (a crash under it may leave one for
// rebuild): "ORVJNL1\0", 4 round, 4 CRC-32 of the 12 bytes before; entries
// as now without the change number.
constexpr size_t kOldEntryHead = 18;
constexpr size_t kRangeHead = 9;
constexpr uint32_t kMaxEntry = 1u << 24;
// The file grows by this much when an entry needs room.
constexpr uint64_t kGrowStep = 64 * 1024;

uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// The entry at `e` (len bytes read) is whole: magic, round, checksum, and
// every range inside it.
bool EntryWhole(const uint8_t* e, size_t len, uint32_t round, size_t head) {
  if (len < head + 4 || std::memcmp(e, kEntryMagic, 4) != 0 || Get32(e + 4) != round) return false;
  if (Get32(e + 12) != len || Get32(e + len - 4) != Crc32(e, len - 4)) return false;
  const uint16_t n = Get16(e + 16);
  size_t p = head;
  for (uint16_t i = 0; i < n; ++i) {
    if (p + kRangeHead > len - 4 || e[p + 8] > 1) return false;
    size_t body = e[p + 8] == 0 ? Get32(e + p + 4) : 1;
    if (p + kRangeHead + body > len - 4) return false;
    p += kRangeHead + body;
  }
  return true;
}

// The journal's bytes and head, read whole (a journal holds one round of
// about CheckpointBytes()).
struct Loaded {
  std::vector<uint8_t> bytes;
  bool readable = false;
  bool old_format = false;
  size_t entry_head = kEntryHead;
  JournalOwner owner;
  uint32_t round = 0;
  uint64_t session = 0;
};

int Load(FileSystem* fs, const std::string& path, Loaded* out, bool* present) {
  *present = false;
  std::unique_ptr<File> f;
  int err = fs->Open(path, OpenMode::kReadOnly, &f);
  if (err == ENOENT) return 0;
  if (err) return err;
  *present = true;
  uint64_t size = 0;
  err = f->Size(&size);
  if (!err) {
    out->bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, uint64_t(kMaxEntry) * 4)));
    size_t got = 0;
    err = f->ReadAt(0, out->bytes.data(), out->bytes.size(), &got);
    out->bytes.resize(got);
  }
  f->Close();
  if (err) return err;
  const uint8_t* h = out->bytes.data();
  if (out->bytes.size() >= kHeadBytes && std::memcmp(h, kMagic, sizeof kMagic) == 0 &&
      Get32(h + 60) == Crc32(h, 60)) {
    out->readable = true;
    out->owner.round = Get32(h + 8);
    out->owner.record_length = Get32(h + 12);
    out->owner.file_id = Get64(h + 16);
    out->session = Get64(h + 24);
    out->round = Get32(h + 56);
    const char* name = reinterpret_cast<const char*>(h + 32);
    out->owner.name.assign(name, strnlen(name, kNameBytes));
  } else if (out->bytes.size() >= 16 && std::memcmp(h, kOldMagic, sizeof kOldMagic) == 0 &&
             Get32(h + 12) == Crc32(h, 12)) {
    out->readable = true;
    out->old_format = true;
    out->entry_head = kOldEntryHead;
    out->round = Get32(h + 8);
  }
  return 0;
}

// The change number of an entry (0 in the old format, which has none).
uint64_t ChangeOf(const uint8_t* e, size_t head) { return head == kEntryHead ? Get64(e + 18) : 0; }

// Calls `visit(entry, len)` for each whole entry of the round in sequence
// from the first; returns the offset where they end.
template <typename Visit>
uint64_t WalkEntries(const Loaded& l, Visit visit) {
  const std::vector<uint8_t>& j = l.bytes;
  uint64_t at = Journal::kFirstEntry;
  for (uint32_t seq = 0;; ++seq) {
    if (at + l.entry_head > j.size()) break;
    const uint8_t* e = j.data() + at;
    uint32_t len = Get32(e + 12);
    if (Get32(e + 8) != seq || len > kMaxEntry || at + len > j.size() || !EntryWhole(e, len, l.round, l.entry_head))
      break;
    if (!visit(e, len)) break;
    at += len;
  }
  return at;
}

}  // namespace

uint64_t RandomId() {
  std::random_device rd;
  uint64_t v = 0;
  while (v == 0) v = static_cast<uint64_t>(rd()) << 32 | rd();
  return v;
}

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
  Put32(head + 8, owner_.round);
  Put32(head + 12, owner_.record_length);
  Put64(head + 16, owner_.file_id);
  Put64(head + 24, session_);
  std::memcpy(head + 32, owner_.name.data(), std::min(owner_.name.size(), kNameBytes));
  Put32(head + 56, round_);
  Put32(head + 60, Crc32(head, 60));
  int err = file_->WriteAt(0, head, sizeof head);
  if (err) return WriteStatus(err);
  if (!sync) return kOk;
  return MaybeSync(file_.get(), SyncPoint::kRecord) ? kSyncFailed : kOk;
}

int Journal::Begin(FileSystem* fs, const std::string& path, const JournalOwner& owner, uint64_t session) {
  Close(false);
  fs_ = fs;
  path_ = path;
  owner_ = owner;
  size_t slash = owner_.name.rfind('/');
  if (slash != std::string::npos) owner_.name.erase(0, slash + 1);
  session_ = session;
  round_ = owner.round;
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
  seq_ = 0;
  end_ = kFirstEntry;
  room_ = kFirstEntry;
  int st = WriteHead(/*sync=*/false);
  if (!st && MaybeSync(file_.get(), SyncPoint::kRecord)) st = kSyncFailed;
  if (!st && MaybeSyncDir(fs, path)) st = kSyncFailed;
  if (st) Close(true);
  return st;
}

// The file is made longer a step at a time ahead of the entries, so that
// most appends write inside the file's size and their syncs need not record
// a new one. The step is a hole, not written: the disk gives a block only
// when an entry lands in it, so a change that fits on the disk is made
// (and where even the step cannot be had, the entry's write extends the
// file itself).
void Journal::MakeRoom(uint64_t need) {
  if (need <= room_) return;
  uint64_t want = (need + kGrowStep - 1) / kGrowStep * kGrowStep;
  if (file_->Truncate(want) == 0) room_ = want;
}

int Journal::Append(const std::vector<JournalRange>& ranges, uint64_t change, bool* maybe_kept) {
  *maybe_kept = false;
  if (!file_) return kFileFailed;
  size_t len = kEntryHead + 4;
  for (const JournalRange& r : ranges) len += kRangeHead + (r.bytes ? r.length : 1);
  if (len > kMaxEntry) return kBadArgument;
  buf_.resize(len);
  uint8_t* p = buf_.data();
  std::memcpy(p, kEntryMagic, 4);
  Put32(p + 4, round_);
  Put32(p + 8, seq_);
  Put32(p + 12, static_cast<uint32_t>(len));
  Put16(p + 16, static_cast<uint16_t>(ranges.size()));
  Put64(p + 18, change);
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
  MakeRoom(end_ + len);
  // Written and synced in one step: the journal's earlier writes are all
  // durable already (its head at Begin, the entries before).
  int err = MaybeWriteDurably(file_.get(), SyncPoint::kRecord, end_, p, len);
  if (err) {
    // Some of the entry may have landed: its magic is wiped, so that no
    // replay takes a change that was reported as failed.
    uint64_t size = 0;
    if (file_->Size(&size) != 0 || size > end_) {
      // A wipe refused for want of space meets a block the disk never gave:
      // nothing of the entry is there.
      static const uint8_t wipe[4] = {};
      int werr = file_->WriteAt(end_, wipe, sizeof wipe);
      *maybe_kept = werr ? WriteStatus(werr) != kDiskFull : MaybeSync(file_.get(), SyncPoint::kRecord) != 0;
    }
    return WriteStatus(err);
  }
  end_ += len;
  room_ = std::max(room_, end_);
  ++seq_;
  return kOk;
}

bool Journal::WantsCheckpoint() const { return end_ - kFirstEntry > CheckpointBytes(); }

int Journal::Restart() {
  if (!file_) return kFileFailed;
  ++round_;
  seq_ = 0;
  end_ = kFirstEntry;
  int st = WriteHead(/*sync=*/true);
  if (st) return st;
  // The space goes back to the disk; entries of the old round left behind
  // by a lost truncation are of another round and never replayed.
  if (file_->Truncate(kFirstEntry) == 0) room_ = kFirstEntry;
  return kOk;
}

void Journal::Close(bool remove) {
  if (!file_) return;
  file_->Close();
  file_.reset();
  if (remove) fs_->Remove(path_);
}

int ScanJournal(FileSystem* fs, const std::string& path, const JournalOwner& data, JournalScan* scan) {
  *scan = JournalScan();
  Loaded j;
  int err = Load(fs, path, &j, &scan->present);
  if (err || !scan->present) return err;
  if (!j.readable) return 0;  // torn at its creation: no change was acknowledged in it
  scan->readable = true;
  scan->old_format = j.old_format;
  scan->owner = j.owner;
  scan->round = j.round;
  scan->session = j.session;
  const JournalOwner& o = j.owner;
  std::string data_name = data.name.substr(data.name.rfind('/') + 1);
  if (j.old_format) {
    // It names nothing: it is taken as the data file's own.
  } else if (o.name != data_name || o.record_length != data.record_length) {
    scan->foreign = "it belongs to " + o.name + " (records of " + std::to_string(o.record_length) +
                    " bytes)";
  } else if (o.file_id != data.file_id) {
    scan->foreign = "it belongs to another " + o.name + " (another directory, or an earlier copy)";
  } else if (o.round != data.round) {
    scan->foreign = "it is of another run of the program than " + o.name + "'s last change";
  }
  if (!scan->foreign.empty()) return 0;
  uint32_t seq = 0;
  scan->stop_offset = WalkEntries(j, [&](const uint8_t* e, uint32_t) {
    scan->last_change = ChangeOf(e, j.entry_head);
    if (scan->last_change) scan->changes.push_back(scan->last_change);
    ++seq;
    return true;
  });
  scan->whole = static_cast<int>(seq);
  // Whole entries of the round beyond the stop: the damage is in the middle.
  for (uint64_t at = scan->stop_offset + 1; at + j.entry_head + 4 <= j.bytes.size();) {
    const uint8_t* e = j.bytes.data() + at;
    uint32_t len = Get32(e + 12);
    if (std::memcmp(e, kEntryMagic, 4) == 0 && Get32(e + 8) >= seq && len <= kMaxEntry &&
        at + len <= j.bytes.size() && EntryWhole(e, len, j.round, j.entry_head)) {
      ++scan->after;
      at += len;
    } else {
      ++at;
    }
  }
  return 0;
}

int ReplayJournal(FileSystem* fs, const std::string& path, File* data, uint64_t cut, int* entries) {
  *entries = 0;
  Loaded j;
  bool present = false;
  int err = Load(fs, path, &j, &present);
  if (err || !present || !j.readable) return err;
  std::vector<uint8_t> fill;
  WalkEntries(j, [&](const uint8_t* e, uint32_t) {
    if (cut != 0 && ChangeOf(e, j.entry_head) >= cut) return false;
    const uint16_t n = Get16(e + 16);
    size_t p = j.entry_head;
    for (uint16_t i = 0; i < n && !err; ++i) {
      uint32_t pos = Get32(e + p), rlen = Get32(e + p + 4);
      const bool bytes = e[p + 8] == 0;
      p += kRangeHead;
      if (bytes) {
        err = data->WriteAt(pos, e + p, rlen);
        p += rlen;
      } else {
        fill.assign(rlen, e[p]);
        err = data->WriteAt(pos, fill.data(), rlen);
        p += 1;
      }
    }
    if (err) return false;
    ++*entries;
    return true;
  });
  return err;
}

}  // namespace isam
