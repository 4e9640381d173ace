// The engine: file numbers, data files (header, record area, deleted chain,
// growth, update mark) and the changes that span a data file and its keys.
#include "data/isam/isam.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/isam/format.h"
#include "data/isam/journal.h"
#include "data/isam/sync.h"

namespace isam {

struct Engine::DataFile {
  std::unique_ptr<File> file;
  FileDesc desc;
  Header hdr;
  uint32_t header_area = 0;
  std::vector<uint8_t> definition;
  std::unique_ptr<KeyFile> keys;
  Journal journal;  // begun at the first change of a run (when syncing)
  std::vector<uint8_t> scratch;  // one record, for reads without a view
  bool marked = false;
  int failed = 0;  // set aside after a failure that could not be undone
};

namespace {

bool Marked(const uint8_t* rec) { return rec[0] == kDeletedMark || rec[0] == kResourceMark; }

// Records asked for ahead of a step in key order.
constexpr int kReadAhead = 16;

int ValidateDesc(const FileDesc& d) {
  if (d.record_length < 1 || d.record_length > 65535 || d.growth < 0 || d.growth > 65535)
    return kBadArgument;
  if (d.key_lengths.size() > static_cast<size_t>(kMaxKeysPerFile)) return kBadArgument;
  for (int len : d.key_lengths)
    if (len < 1 || len > kMaxKeyLength) return kBadArgument;
  if (!d.key_lengths.empty() && d.key_path.empty()) return kBadArgument;
  if (d.definition.size() + kResourceHeader > kMaxResourceLength) return kBadArgument;
  return kOk;
}

}  // namespace

Engine::Engine() = default;
Engine::~Engine() { Abandon(); }

int Engine::Fail(int number, int status) {
  failed_ = number;
  return status;
}

int Engine::Start(int node_buffers, int numbers, int node_size) {
  if (started_) return kNotStarted;
  if (numbers > 50) return kTooManyNumbers;
  session_ = RandomId();
  changes_ = 0;
  if (numbers >= 48) return kNumberLimit;
  if (numbers < 1 || node_size != static_cast<int>(kNodeSize)) return kBadArgument;
  node_buffers_ = node_buffers;
  slots_.assign(static_cast<size_t>(numbers), Slot{});
  files_.clear();
  files_.resize(static_cast<size_t>(numbers));
  started_ = true;
  return kOk;
}

// ---- Creating ---------------------------------------------------------------

int Engine::Create(const FileDesc& d, int number) {
  int st = ValidateDesc(d);
  if (st) return Fail(number, st);
  FileSystem* fs = CurrentFileSystem();
  std::unique_ptr<File> f;
  int err = fs->Open(d.data_path, OpenMode::kCreateNew, &f);
  if (err == EEXIST) return Fail(number, kExists);
  if (err) return Fail(number, kCannotCreate);
  if (!d.key_lengths.empty()) {
    st = KeyFile::Create(fs, d.key_path, d.key_lengths);
    if (st) {
      f->Close();
      fs->Remove(d.data_path);
      return Fail(number + 1, st == kExists ? kExists : kCannotCreate);
    }
  }
  uint32_t area = HeaderArea(static_cast<uint32_t>(d.record_length));
  std::vector<uint8_t> image(area, 0);
  if (!d.definition.empty()) {
    uint32_t len = static_cast<uint32_t>(kResourceHeader + d.definition.size());
    size_t at = image.size();
    image.resize(at + len);
    image[at] = kResourceMark;
    image[at + 1] = kResourceMark;
    Put32(&image[at + 2], len);
    std::memcpy(&image[at + kResourceHeader], d.definition.data(), d.definition.size());
  }
  Header h;
  h.physical_end = static_cast<uint32_t>(image.size() - 1);
  h.logical_end = h.physical_end;
  h.record_length = static_cast<uint16_t>(d.record_length);
  h.growth = static_cast<uint16_t>(d.growth);
  h.mode = static_cast<uint16_t>(d.mode & ~kModeCreateClear);
  h.file_type = kTypeData;
  h.file_id = RandomId();
  EncodeHeader(h, image.data());
  err = f->WriteAt(0, image.data(), image.size());
  if (!err) err = MaybeSync(f.get(), SyncPoint::kCreate);
  int cerr = f->Close();
  if (!err) err = cerr;
  if (err) {
    fs->Remove(d.data_path);
    if (!d.key_lengths.empty()) fs->Remove(d.key_path);
    return Fail(number, kCannotCreate);
  }
  MaybeSyncDir(fs, d.data_path);  // the new names survive a power cut
  return kOk;
}

// ---- Opening and closing ----------------------------------------------------

int Engine::Open(const FileDesc& d, int number, bool lock, int* assigned) {
  if (!started_) return Fail(number, kNotStarted);
  int st = ValidateDesc(d);
  if (st) return Fail(number, st);
  int need = 1 + static_cast<int>(d.key_lengths.size());
  if (number < 0) {
    number = FindFree(need);
    if (number < 0) return Fail(-1, kBadNumber);
  } else if (!FreeRun(number, need)) {
    return Fail(number, kBadNumber);
  }

  auto df = std::make_unique<DataFile>();
  df->desc = d;
  FileSystem* fs = CurrentFileSystem();
  int err = fs->Open(d.data_path, OpenMode::kReadWrite, &df->file);
  if (err == ENOENT) return Fail(number, kNoFile);
  if (err) return Fail(number, kOpenFailed);
  auto fail = [&](int no, int status) {
    if (df->keys) df->keys->Close(false);
    df->file->Close();
    return Fail(no, status);
  };
  if (lock && df->file->Lock()) return fail(number, kLocked);

  uint64_t size = 0;
  if (df->file->Size(&size)) return fail(number, kReadFailed);
  uint8_t raw[kHeaderSize];
  size_t got = 0;
  if (df->file->ReadAt(0, raw, kHeaderSize, &got)) return fail(number, kReadFailed);
  if (got < kHeaderSize) return fail(number, kTruncated);
  Header& h = df->hdr;
  h = DecodeHeader(raw);
  if (h.version != kFormatVersion) return fail(number, kBadVersion);
  if (h.file_type != kTypeData || h.node_size != 0 || h.record_length != d.record_length)
    return fail(number, kHeaderMismatch);
  if (h.mark != 0) return fail(number, kNotClosed);
  uint32_t reclen = h.record_length;
  uint32_t area = HeaderArea(reclen);
  df->header_area = area;
  if (h.logical_end < area - 1 || h.physical_end < h.logical_end) return fail(number, kBadHeader);
  if (size < h.logical_end + 1ull) return fail(number, kTruncated);
  uint64_t slots = (h.logical_end + 1ull - area) / reclen;
  if (h.count > slots || h.count > h.serial) return fail(number, kBadHeader);
  if (h.deleted_head != 0 && CheckRecordPos(df.get(), h.deleted_head)) return fail(number, kBadHeader);

  // The stored definition: the resource block right after the header area.
  if (h.logical_end + 1ull - area >= kResourceHeader) {
    uint8_t b[kResourceHeader];
    if (df->file->ReadAt(area, b, sizeof b, &got) || got < sizeof b) return fail(number, kReadFailed);
    if (b[0] == kResourceMark && b[1] == kResourceMark) {
      uint32_t len = Get32(b + 2);
      if (len < kResourceHeader || len > kMaxResourceLength ||
          area + static_cast<uint64_t>(len) - 1 > h.logical_end)
        return fail(number, kBadHeader);
      df->definition.resize(len - kResourceHeader);
      if (df->file->ReadAt(area + kResourceHeader, df->definition.data(), df->definition.size(), &got) ||
          got < df->definition.size())
        return fail(number, kReadFailed);
    }
  }

  // Past the logical end the file holds only 0xFF fill: anything else is a
  // record the header has lost, which the next add would overwrite.
  if (h.physical_end > h.logical_end && size > h.logical_end + 1ull) {
    uint64_t last = std::min<uint64_t>(h.physical_end, size - 1);
    std::vector<uint8_t> fill(static_cast<size_t>(std::min<uint64_t>(last - h.logical_end, 1u << 16)));
    if (df->file->ReadAt(h.logical_end + 1ull, fill.data(), fill.size(), &got) || got < fill.size())
      return fail(number, kReadFailed);
    for (uint8_t b : fill)
      if (b != kDeletedMark) return fail(number, kBadHeader);
  }

  if (!d.key_lengths.empty()) {
    df->keys = std::make_unique<KeyFile>();
    st = df->keys->Open(fs, d.key_path, d.key_lengths, false);
    if (!st) st = df->keys->VerifyNodes();  // damage no header shows
    if (st) {
      df->keys->Close(false);  // nothing to write: only the file is let go
      df->keys.reset();
      return fail(number + 1, st);
    }
    // Every key holds one entry per active record: a record count that
    // disagrees is a damaged header (or key file); a rebuild recomputes both.
    for (int k = 0; k < df->keys->keys(); ++k)
      if (df->keys->entries(k) != h.count) return fail(number, kBadHeader);
  }

  // The header keeps the mode in use, except for a permanent file.
  if (!(d.mode & kModePermanent) && h.mode != d.mode) {
    Header nh = h;
    nh.mode = d.mode;
    st = WriteDataHeader(df.get(), nh);
    if (!st && MaybeSync(df->file.get(), SyncPoint::kRecord)) st = kSyncFailed;
    if (st) return fail(number, st);
    h = nh;
  }

  slots_[static_cast<size_t>(number)] = Slot{Kind::kData, number, 0};
  for (int k = 0; k + 1 < need; ++k)
    slots_[static_cast<size_t>(number + 1 + k)] = Slot{Kind::kKey, number, k};
  files_[static_cast<size_t>(number)] = std::move(df);
  *assigned = number;
  return kOk;
}

int Engine::CloseFile(int datno, bool clean) {
  DataFile* df = Data(datno);
  if (!df) return Fail(datno, kWrongKind);
  int st = kOk, at = datno;
  if (df->keys) {
    int kst = df->keys->Close(clean);
    if (!kst && clean && df->keys->poisoned()) kst = kFileFailed;
    if (kst) {
      st = kst;
      at = datno + 1;
    }
  }
  if (clean && df->failed && !st) {
    st = kFileFailed;
    at = datno;
  }
  if (clean && df->marked && !df->failed) {
    // Every change already wrote its header; clearing the mark is a one-byte
    // write after the data is synced (the last checkpoint). Only then does the
    // journal go: until the mark is clear on disk, a replay may need it.
    int dst = MaybeSync(df->file.get(), SyncPoint::kCloseBeforeMark) ? kSyncFailed : kOk;
    if (!dst) {
      const uint8_t clear = 0;
      int err = df->file->WriteAt(56, &clear, 1);
      if (err) dst = WriteStatus(err);
    }
    if (!dst && MaybeSync(df->file.get(), SyncPoint::kClose)) dst = kSyncFailed;
    if (!dst) {
      df->hdr.mark = 0;
      df->marked = false;
    }
    df->journal.Close(/*remove=*/!dst);
    if (dst && !st) {
      st = dst;
      at = datno;
    }
  }
  df->journal.Close(false);  // kept for the replay when the mark stays set
  if (df->file->Close() && !st) {
    st = kCloseFailed;
    at = datno;
  }
  int nkeys = KeyCount(datno);
  for (int i = datno; i <= datno + nkeys; ++i) slots_[static_cast<size_t>(i)] = Slot{};
  files_[static_cast<size_t>(datno)].reset();
  return st ? Fail(at, st) : kOk;
}

int Engine::Close(int datno) { return CloseFile(datno, true); }

int Engine::CloseAll() {
  int first = kOk, at = 0;
  for (int i = 0; i < numbers(); ++i) {
    if (slots_[static_cast<size_t>(i)].kind != Kind::kData) continue;
    int st = CloseFile(i, true);
    if (st && !first) {
      first = st;
      at = failed_;
    }
  }
  started_ = false;
  slots_.clear();
  files_.clear();
  return first ? Fail(at, first) : kOk;
}

void Engine::Abandon() {
  for (auto& df : files_) {
    if (!df) continue;
    if (df->keys) df->keys->Close(false);
    df->journal.Close(false);
    df->file->Close();
  }
  files_.clear();
  slots_.clear();
  started_ = false;
}

// ---- Numbers ----------------------------------------------------------------

bool Engine::FreeRun(int at, int count) const {
  if (at < 0 || count < 1 || at + count > numbers()) return false;
  for (int i = at; i < at + count; ++i)
    if (slots_[static_cast<size_t>(i)].kind != Kind::kNone) return false;
  return true;
}

int Engine::FindFree(int count) const {
  for (int at = 0; at < numbers(); ++at)
    if (FreeRun(at, count)) return at;
  return -1;
}

Engine::Kind Engine::KindOf(int number) const {
  if (number < 0 || number >= numbers()) return Kind::kNone;
  return slots_[static_cast<size_t>(number)].kind;
}

int Engine::DataOf(int keyno) const { return slots_[static_cast<size_t>(keyno)].datno; }
int Engine::KeyIndex(int keyno) const { return slots_[static_cast<size_t>(keyno)].key_index; }

int Engine::KeyLength(int keyno) const {
  return Data(DataOf(keyno))->desc.key_lengths[static_cast<size_t>(KeyIndex(keyno))];
}

int Engine::KeyCount(int datno) const {
  DataFile* df = Data(datno);
  return df ? static_cast<int>(df->desc.key_lengths.size()) : 0;
}

int Engine::RecordLength(int datno) const {
  DataFile* df = Data(datno);
  return df ? df->desc.record_length : 0;
}

const std::vector<uint8_t>& Engine::Definition(int datno) const {
  static const std::vector<uint8_t> kNone;
  DataFile* df = Data(datno);
  return df ? df->definition : kNone;
}

Engine::DataFile* Engine::Data(int datno) const {
  if (KindOf(datno) != Kind::kData) return nullptr;
  return files_[static_cast<size_t>(datno)].get();
}

uint32_t Engine::Count(int datno) const {
  DataFile* df = Data(datno);
  return df ? df->hdr.count : 0;
}

// ---- Data file primitives ---------------------------------------------------

int Engine::CheckRecordPos(const DataFile* df, uint32_t pos) const {
  uint64_t end = static_cast<uint64_t>(pos) + df->hdr.record_length - 1;
  if (pos < df->header_area || end > df->hdr.logical_end) return kBadPosition;
  return kOk;
}

int Engine::WriteDataHeader(DataFile* df, const Header& h) {
  Header copy = h;
  uint8_t raw[kHeaderSize];
  EncodeHeader(copy, raw);
  int err = df->file->WriteAt(0, raw, kHeaderSize);
  return err ? WriteStatus(err) : kOk;
}

int Engine::MarkData(DataFile* df) {
  if (df->marked) return kOk;
  Header h = df->hdr;
  h.mark = 0xFF;
  // The file's identity for its journal: a file made before ids gets one
  // now, and the run its own first round.
  if (h.file_id == 0) h.file_id = RandomId();
  h.round = static_cast<uint32_t>(RandomId());
  int st = WriteDataHeader(df, h);
  if (!st && MaybeSync(df->file.get(), SyncPoint::kDataMark)) st = kSyncFailed;
  if (st) return st;
  df->hdr.mark = 0xFF;
  df->hdr.file_id = h.file_id;
  df->hdr.round = h.round;
  df->marked = true;
  return kOk;
}

// Moves the logical end to `new_logical` in `h`, growing the physical end
// by the growth step when it is passed (the caller fills the new space).
int Engine::ExtendTo(DataFile* df, Header* h, uint32_t new_logical) {
  (void)df;
  if (new_logical > h->physical_end) {
    uint64_t phys = h->physical_end;
    uint64_t step = h->growth ? h->growth : new_logical - h->physical_end;
    while (phys < new_logical) phys += step;
    if (phys > 0xFFFFFFFEull) return kFileTooLarge;
    h->physical_end = static_cast<uint32_t>(phys);
  }
  h->logical_end = new_logical;
  return kOk;
}

// ---- Reading ------------------------------------------------------------------

int Engine::ReadView(int datno, uint32_t position, const uint8_t** record) {
  DataFile* df = Data(datno);
  if (!df) return Fail(datno, kWrongKind);
  if (CheckRecordPos(df, position)) return Fail(datno, kBadPosition);
  size_t len = df->hdr.record_length;
  uint64_t size = 0;
  const uint8_t* view = df->file->View(&size);
  const uint8_t* rec;
  if (view && position + static_cast<uint64_t>(len) <= size) {
    rec = view + position;
  } else {
    size_t got = 0;
    df->scratch.resize(len);
    if (df->file->ReadAt(position, df->scratch.data(), len, &got)) return Fail(datno, kReadFailed);
    if (got < len) return Fail(datno, kTruncated);
    rec = df->scratch.data();
  }
  if (Marked(rec)) return Fail(datno, kBadPosition);
  *record = rec;
  return kOk;
}

int Engine::Read(int datno, uint32_t position, uint8_t* record) {
  const uint8_t* rec = nullptr;
  int st = ReadView(datno, position, &rec);
  if (st) return st;
  std::memcpy(record, rec, static_cast<size_t>(RecordLength(datno)));
  return kOk;
}

int Engine::Seek(int keyno, SeekMode mode, const uint8_t* key, uint8_t* found, uint32_t* position,
                 KeyCursor* cursor) {
  if (KindOf(keyno) != Kind::kKey) return Fail(keyno, kWrongKind);
  DataFile* df = Data(DataOf(keyno));
  int st = df->keys->Seek(KeyIndex(keyno), mode, key, found, position, cursor);
  if (st) return Fail(keyno, st);
  if (cursor && (mode == SeekMode::kGreater || mode == SeekMode::kLess))
    ReadAhead(df, cursor, mode == SeekMode::kGreater);
  return kOk;
}

int Engine::StepFrom(int keyno, bool forward, uint32_t from, uint8_t* found, uint32_t* position,
                     KeyCursor* cursor, bool* stale) {
  *stale = true;
  if (KindOf(keyno) != Kind::kKey) return Fail(keyno, kWrongKind);
  DataFile* df = Data(DataOf(keyno));
  int st = df->keys->StepFrom(KeyIndex(keyno), forward, from, found, position, cursor, stale);
  if (st) return Fail(keyno, st);
  if (!*stale) ReadAhead(df, cursor, forward);
  return kOk;
}

void Engine::ReadAhead(DataFile* df, KeyCursor* cursor, bool forward) {
  // A step of a walk in key order. The records of the next steps lie
  // anywhere in the data file, and reaching each costs a page-table walk
  // as well as the memory: they are asked for several at a time, so that
  // those walks overlap, and once more only when the steps have used them.
  if (cursor->ahead > 0) {
    --cursor->ahead;
    return;
  }
  uint64_t size = 0;
  const uint8_t* view = df->file->View(&size);
  uint32_t next[kReadAhead];
  int n = view ? df->keys->Upcoming(*cursor, forward, next, kReadAhead) : 0;
  const uint32_t reclen = df->hdr.record_length;
  // Prefetches, which the step does not wait for as it would for loads:
  // the first line of each first, so that their page-table walks are all
  // under way together, then the rest of their cache lines.
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (next[i] + static_cast<uint64_t>(reclen) <= size) next[m++] = next[i];
  for (int i = 0; i < m; ++i) __builtin_prefetch(view + next[i]);
  for (int i = 0; i < m; ++i) {
    for (uint32_t off = 64; off < reclen; off += 64) __builtin_prefetch(view + next[i] + off);
    __builtin_prefetch(view + next[i] + reclen - 1);
  }
  cursor->ahead = n;
}

int Engine::Scan(int datno, const std::function<bool(uint32_t, int, const uint8_t*, uint32_t)>& visit) {
  DataFile* df = Data(datno);
  if (!df) return Fail(datno, kWrongKind);
  const uint32_t reclen = df->hdr.record_length;
  const uint64_t end = df->hdr.logical_end + 1ull;
  std::vector<uint8_t> buf;
  uint64_t p = df->header_area;
  while (p < end) {
    uint8_t head[kResourceHeader];
    size_t got = 0;
    size_t hn = static_cast<size_t>(end - p < kResourceHeader ? end - p : kResourceHeader);
    if (df->file->ReadAt(p, head, hn, &got) || got < hn) return Fail(datno, kReadFailed);
    uint64_t len = reclen;
    int kind = head[0] == kDeletedMark ? 1 : 0;
    if (hn >= 2 && head[0] == kResourceMark && head[1] == kResourceMark) {
      if (hn < kResourceHeader) return Fail(datno, kBadHeader);
      len = Get32(head + 2);
      kind = 2;
      if (len < kResourceHeader || len > kMaxResourceLength) return Fail(datno, kBadHeader);
    }
    if (p + len > end) return Fail(datno, kBadHeader);
    buf.resize(static_cast<size_t>(len));
    if (df->file->ReadAt(p, buf.data(), buf.size(), &got) || got < buf.size())
      return Fail(datno, kReadFailed);
    if (!visit(static_cast<uint32_t>(p), kind, buf.data(), static_cast<uint32_t>(len))) break;
    p += len;
  }
  return kOk;
}

// ---- Changing -----------------------------------------------------------------

// Every change works in the same order: check everything that can refuse
// it, mark the files (and begin the journal), change the key file (derived
// data, rebuilt after any crash), then commit the data file's ranges:
// journal entry appended and synced (the one sync of the change), then the
// same ranges written in place (journal.h). Reads see the in-place bytes at
// once; nothing reads the journal but a replay.
//
// Without syncing (tests and benchmarks) there is no journal: the ranges go
// straight in place, in an order that a killed process leaves recoverable.
//
// When a write in place fails after the entry is durable, the old bytes are
// written back, read back, and journaled too, so that a replay ends in the
// old state. If all that works the key entries are taken back and the
// change is wholly absent. If not, the data file and its key file are set
// aside for the rest of the run (every later change gets kFileFailed, their
// marks stay set and the journal is kept, so the next start asks for a
// rebuild, whose replay makes the change wholly there or wholly absent).

namespace {

int WriteAt(File* f, uint32_t pos, const uint8_t* bytes, size_t n) {
  int err = f->WriteAt(pos, bytes, n);
  return err ? WriteStatus(err) : kOk;
}

bool BytesAre(File* f, uint32_t pos, const uint8_t* want, size_t n) {
  std::vector<uint8_t> got(n);
  size_t g = 0;
  return f->ReadAt(pos, got.data(), n, &g) == 0 && g == n && std::memcmp(got.data(), want, n) == 0;
}

int WriteRanges(File* f, const std::vector<JournalRange>& ranges) {
  for (const JournalRange& r : ranges) {
    int st;
    if (r.bytes) {
      st = WriteAt(f, r.pos, r.bytes, r.length);
    } else {
      std::vector<uint8_t> fill(r.length, r.fill);
      st = WriteAt(f, r.pos, fill.data(), r.length);
    }
    if (st) return st;
  }
  return kOk;
}

bool RangesAre(File* f, const std::vector<JournalRange>& ranges) {
  for (const JournalRange& r : ranges) {
    if (r.bytes) {
      if (!BytesAre(f, r.pos, r.bytes, r.length)) return false;
    } else {
      std::vector<uint8_t> fill(r.length, r.fill);
      if (!BytesAre(f, r.pos, fill.data(), r.length)) return false;
    }
  }
  return true;
}

}  // namespace

int Engine::SetAside(DataFile* df, int status) {
  if (!df->failed) df->failed = status;
  if (df->keys) df->keys->SetAside(status);
  return status;
}

int Engine::BeginChange(DataFile* df, int datno) {
  int st = MarkData(df);
  if (st) return Fail(datno, st);
  if (df->keys && (st = df->keys->Mark())) return Fail(datno + 1, st);
  if (Syncing() && !df->journal.open()) {
    JournalOwner owner{df->desc.data_path, df->hdr.record_length, df->hdr.file_id, df->hdr.round};
    st = df->journal.Begin(CurrentFileSystem(), JournalPath(df->desc.data_path), owner, session_);
    if (st) return Fail(datno, st);
  }
  return kOk;
}

// Makes `ranges` the data file's new bytes; `undo` holds the bytes they
// replace. Returns 0 when the change is durable and in place; otherwise the
// change is wholly absent (*absent true, the caller takes its keys back) or
// the file is set aside.
int Engine::Commit(DataFile* df, const std::vector<JournalRange>& ranges,
                   const std::vector<JournalRange>& undo, bool* absent) {
  *absent = true;
  File* f = df->file.get();
  const bool journaled = df->journal.open();
  const uint64_t change = ++changes_;
  bool maybe_kept = false;
  int st = journaled ? df->journal.Append(ranges, change, &maybe_kept) : kOk;
  // Nothing in place, and the entry wiped; where even the wipe failed a
  // replay may find it: the change may have been made (kFileFailed says so).
  if (st) return maybe_kept ? SetAside(df, kFileFailed) : st;
  st = WriteRanges(f, ranges);
  if (!st && !journaled && MaybeSync(f, SyncPoint::kRecord)) st = kSyncFailed;
  if (st) {
    WriteRanges(f, undo);
    bool back = RangesAre(f, undo);
    if (back && journaled) back = df->journal.Append(undo, change, &maybe_kept) == kOk;
    if (!journaled) MaybeSync(f, SyncPoint::kRecord);
    if (!back) {
      *absent = false;
      return SetAside(df, kFileFailed);
    }
    return st;
  }
  if (journaled && df->journal.WantsCheckpoint()) {
    // The change is durable in the journal; the checkpoint that follows must
    // not drop it unless the data file holds it for sure.
    st = MaybeSync(f, SyncPoint::kCheckpoint) ? kSyncFailed : df->journal.Restart();
    if (st) {
      *absent = false;
      return SetAside(df, kFileFailed);
    }
  }
  return kOk;
}

int Engine::Add(int datno, const uint8_t* record, const uint8_t* const* keys, uint32_t* position) {
  DataFile* df = Data(datno);
  if (!df) return Fail(datno, kWrongKind);
  if (df->failed) return Fail(datno, kFileFailed);
  if (Marked(record)) return Fail(datno, kAddMarked);
  const int nkeys = KeyCount(datno);
  const uint32_t reclen = df->hdr.record_length;
  // Every key is asked first, so that a refusal changes nothing.
  for (int k = 0; k < nkeys; ++k) {
    uint32_t pos;
    int st = df->keys->Seek(k, SeekMode::kEqual, keys[k], nullptr, &pos);
    if (st == kOk) return Fail(datno + 1 + k, kDuplicate);
    if (st != kNotFound) return Fail(datno + 1 + k, st);
  }
  int st = BeginChange(df, datno);
  if (st) return st;
  // Where the record goes: the head of the deleted chain, else the end.
  const Header old = df->hdr;
  Header h = old;
  h.serial++;
  h.count++;
  uint32_t pos;
  bool reused = false;
  std::vector<uint8_t> before(reclen);
  if (h.deleted_head != 0) {
    pos = h.deleted_head;
    if (CheckRecordPos(df, pos)) return Fail(datno, kBadChain);
    size_t got = 0;
    if (df->file->ReadAt(pos, before.data(), reclen, &got) || got < reclen)
      return Fail(datno, kReadFailed);
    uint32_t next = Get32(before.data() + 1);
    if (before[0] != kDeletedMark || next == pos || (next != 0 && CheckRecordPos(df, next)))
      return Fail(datno, kBadChain);
    h.deleted_head = next;
    reused = true;
  } else {
    uint64_t nl = static_cast<uint64_t>(h.logical_end) + reclen;
    if (nl > 0xFFFFFFFEull) return Fail(datno, kFileTooLarge);
    pos = h.logical_end + 1;
    st = ExtendTo(df, &h, static_cast<uint32_t>(nl));
    if (st) return Fail(datno, st);
  }

  for (int k = 0; k < nkeys; ++k) {
    st = df->keys->Insert(k, keys[k], pos);
    if (st) {
      for (int j = 0; j < k; ++j) df->keys->Erase(j, keys[j], pos);
      return Fail(datno + 1 + k, st);
    }
  }
  uint8_t hraw[kHeaderSize], oraw[kHeaderSize];
  EncodeHeader(h, hraw);
  Header oldcopy = old;
  EncodeHeader(oldcopy, oraw);
  std::vector<JournalRange> ranges, undo;
  std::vector<uint8_t> ff;
  if (reused) {
    // Without a journal the place stays deleted until its first byte, written
    // last: a kill between the writes leaves no half record active there.
    ranges.push_back({pos + 1, reclen - 1, record + 1, 0});
    ranges.push_back({pos, 1, record, 0});
    undo.push_back({pos, reclen, before.data(), 0});
  } else {
    if (h.physical_end > old.physical_end)
      ranges.push_back({old.physical_end + 1, h.physical_end - old.physical_end, nullptr, kDeletedMark});
    ranges.push_back({pos, reclen, record, 0});  // beyond the logical end until the header says
    if (pos <= old.physical_end) {
      // Beyond the logical end again: back to 0xFF.
      uint32_t n = std::min<uint32_t>(reclen, old.physical_end - pos + 1);
      undo.push_back({pos, n, nullptr, kDeletedMark});
    }
  }
  ranges.push_back({0, kHeaderSize, hraw, 0});
  undo.push_back({0, kHeaderSize, oraw, 0});
  bool absent = true;
  st = Commit(df, ranges, undo, &absent);
  if (st) {
    if (absent)
      for (int k = 0; k < nkeys; ++k) df->keys->Erase(k, keys[k], pos);
    else
      df->hdr = h;
    return Fail(datno, st);
  }
  df->hdr = h;
  *position = pos;
  return kOk;
}

int Engine::Rewrite(int datno, uint32_t position, const uint8_t* record,
                    const uint8_t* const* old_keys, const uint8_t* const* new_keys) {
  DataFile* df = Data(datno);
  if (!df) return Fail(datno, kWrongKind);
  if (df->failed) return Fail(datno, kFileFailed);
  if (Marked(record)) return Fail(datno, kRewriteMarked);
  const int nkeys = KeyCount(datno);
  const uint32_t reclen = df->hdr.record_length;
  std::vector<uint8_t> before(reclen);
  int st = Read(datno, position, before.data());
  if (st) return st;
  std::vector<bool> changed(static_cast<size_t>(nkeys));
  for (int k = 0; k < nkeys; ++k) {
    size_t klen = static_cast<size_t>(df->desc.key_lengths[static_cast<size_t>(k)]);
    changed[static_cast<size_t>(k)] = std::memcmp(old_keys[k], new_keys[k], klen) != 0;
    if (!changed[static_cast<size_t>(k)]) continue;
    uint32_t pos;
    st = df->keys->Seek(k, SeekMode::kEqual, new_keys[k], nullptr, &pos);
    if (st == kOk) return Fail(datno + 1 + k, kDuplicate);
    if (st != kNotFound) return Fail(datno + 1 + k, st);
  }
  st = BeginChange(df, datno);
  if (st) return st;
  // Moves key k from one value to the other; an entry already missing is
  // simply entered.
  auto move_key = [&](int k, const uint8_t* from, const uint8_t* to) {
    int r = df->keys->Erase(k, from, position);
    if (r == kNotFound) r = kOk;
    return r ? r : df->keys->Insert(k, to, position);
  };
  auto undo_keys = [&](int upto) {
    for (int j = 0; j < upto; ++j)
      if (changed[static_cast<size_t>(j)]) move_key(j, new_keys[j], old_keys[j]);
  };
  for (int k = 0; k < nkeys; ++k) {
    if (!changed[static_cast<size_t>(k)]) continue;
    st = move_key(k, old_keys[k], new_keys[k]);
    if (st) {
      undo_keys(k);
      return Fail(datno + 1 + k, st);
    }
  }
  bool absent = true;
  st = Commit(df, {{position, reclen, record, 0}}, {{position, reclen, before.data(), 0}}, &absent);
  if (st) {
    if (absent) undo_keys(nkeys);
    return Fail(datno, st);
  }
  return kOk;
}

int Engine::Delete(int datno, uint32_t position, const uint8_t* const* keys) {
  DataFile* df = Data(datno);
  if (!df) return Fail(datno, kWrongKind);
  if (df->failed) return Fail(datno, kFileFailed);
  const int nkeys = KeyCount(datno);
  if (CheckRecordPos(df, position)) return Fail(datno, kBadPosition);
  if (position == df->hdr.deleted_head) return Fail(datno, kChainHead);
  uint8_t old5[5];
  size_t got = 0;
  if (df->file->ReadAt(position, old5, sizeof old5, &got) || got < sizeof old5)
    return Fail(datno, kReadFailed);
  if (Marked(old5) || df->hdr.count == 0) return Fail(datno, kBadPosition);
  int st = BeginChange(df, datno);
  if (st) return st;
  std::vector<bool> erased(static_cast<size_t>(nkeys), false);
  auto undo_keys = [&]() {
    for (int j = 0; j < nkeys; ++j)
      if (erased[static_cast<size_t>(j)]) df->keys->Insert(j, keys[j], position);
  };
  for (int k = 0; k < nkeys; ++k) {
    st = df->keys->Erase(k, keys[k], position);
    if (st == kNotFound) continue;  // already missing
    if (st) {
      undo_keys();
      return Fail(datno + 1 + k, st);
    }
    erased[static_cast<size_t>(k)] = true;
  }
  const Header old = df->hdr;
  Header h = old;
  h.count--;
  uint8_t mark[5];
  mark[0] = kDeletedMark;
  Put32(mark + 1, old.deleted_head);
  h.deleted_head = position;
  uint8_t hraw[kHeaderSize], oraw[kHeaderSize];
  EncodeHeader(h, hraw);
  Header oldcopy = old;
  EncodeHeader(oldcopy, oraw);
  bool absent = true;
  // 0xFF first: without a journal the record is deleted once that lands.
  st = Commit(df, {{position, sizeof mark, mark, 0}, {0, kHeaderSize, hraw, 0}},
              {{position, sizeof old5, old5, 0}, {0, kHeaderSize, oraw, 0}}, &absent);
  if (st) {
    if (absent)
      undo_keys();
    else
      df->hdr = h;
    return Fail(datno, st);
  }
  df->hdr = h;
  return kOk;
}

}  // namespace isam
