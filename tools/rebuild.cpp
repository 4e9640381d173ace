// `orvalis-data rebuild`: brings a directory that the program refuses back
// into a state it opens. Takes the program's lock on every data file first,
// so it never runs beside the program. Each data file whose check finds a
// problem is rewritten from what a careful walk of it recovers, and its key
// file is built anew from the records:
//   - records, deleted records and resource blocks keep their positions;
//   - the deleted chain is relinked through every deleted record;
//   - the header's ends and record count are recomputed, the mark cleared;
//   - a record whose key value is already taken by an earlier record is
//     turned into a deleted record in place and its full bytes are kept in
//     a "FC!DUP" resource block at the end of the data file (reported);
//   - a damaged block (a bad record start) or a torn record (a field that
//     does not end in its NUL: fill bytes, half of two writes) costs that
//     record only: it becomes a deleted record, its bytes are kept in a
//     "FC!BAD" block at the end and reported; the walk goes on after it;
//   - a tail too short for a record ends the walk: those bytes are not in
//     the new file (reported; the .bak keeps them);
//   - a data file too short to hold a record (its creation was cut short)
//     is moved aside with its key file, for the next start to create anew.
// New files are written as NAME.new beside the old ones and renamed into
// place only when complete and synced; the old ones stay as NAME.bak.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/backups.h"
#include "data/definition.h"
#include "data/isam/isam.h"
#include "data/isam/journal.h"
#include "data/isam/keyfile.h"
#include "data/isam/status.h"
#include "tools/checks.h"
#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/progress.h"
#include "tools/walk.h"

namespace datatool {
namespace {

std::string Name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Errno(int err) { return std::strerror(err); }

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Keeps `path` as `path.bak` (a second name for the same file) without ever
// leaving `path` missing.
int KeepBackup(const std::string& path) {
  std::string bak = path + ".bak";
  if (::unlink(bak.c_str()) != 0 && errno != ENOENT) return errno;
  if (::link(path.c_str(), bak.c_str()) != 0) return errno;
  return 0;
}

// The data file as rebuild reads it when its header (or the stored
// definition right after the header area) is damaged: those bytes come from
// the schema, every other byte from the file. The program knows each file's
// layout, so the records behind a damaged header are not lost.
class SchemaHeaderView : public isam::File {
 public:
  SchemaHeaderView(isam::File* file, std::vector<uint8_t> prefix) : file_(file), prefix_(std::move(prefix)) {}
  int ReadAt(uint64_t off, void* buf, size_t n, size_t* got) override {
    int err = file_->ReadAt(off, buf, n, got);
    if (err) return err;
    uint64_t size = 0;
    if (Size(&size) == 0 && *got < n && off + *got < size) *got = static_cast<size_t>(std::min<uint64_t>(n, size - off));
    for (size_t i = 0; off + i < prefix_.size() && i < *got; ++i) static_cast<uint8_t*>(buf)[i] = prefix_[off + i];
    return 0;
  }
  int WriteAt(uint64_t, const void*, size_t) override { return EROFS; }
  int Sync() override { return 0; }
  int Size(uint64_t* size) override {
    int err = file_->Size(size);
    if (!err) *size = std::max<uint64_t>(*size, prefix_.size());
    return err;
  }
  int Truncate(uint64_t) override { return EROFS; }
  int Lock() override { return 0; }
  int Close() override { return 0; }

 private:
  isam::File* file_;
  std::vector<uint8_t> prefix_;
};

// What rebuild reads in place of a damaged header and stored definition:
// the bytes of both as the schema gives them (empty when both are sound).
// `*other_kind` is set for a sound header of another record length with no
// definition of this file where this file keeps one: another kind of data
// file, whose records this layout would only spoil.
std::vector<uint8_t> SchemaPrefix(isam::File* dat, const Pair& pair, std::ostream& out, bool* other_kind) {
  *other_kind = false;
  const uint32_t reclen = static_cast<uint32_t>(pair.reclen);
  const uint32_t area = isam::HeaderArea(reclen);
  uint64_t size = 0;
  if (dat->Size(&size) != 0) return {};
  std::vector<uint8_t> head(area + 4096, 0);  // the header area and the stored definition
  size_t got = 0;
  if (dat->ReadAt(0, head.data(), head.size(), &got) != 0) return {};
  const isam::Header h = isam::DecodeHeader(head.data());
  const bool header_ok = size >= isam::kHeaderSize && h.version == isam::kFormatVersion &&
                         h.file_type == isam::kTypeData && h.node_size == 0 && h.record_length == reclen;
  std::vector<uint8_t> block;
  bool def_ok = true;
  if ((pair.def->dfilmod & DT_MODE_NO_DEFINITION) == 0) {
    std::vector<uint8_t> data = DT_BuildDefinition(*pair.def, pair.reclen);
    block.assign(isam::kResourceHeader, isam::kResourceMark);
    isam::Put32(block.data() + 2, static_cast<uint32_t>(isam::kResourceHeader + data.size()));
    block.insert(block.end(), data.begin(), data.end());
    std::string first, last;
    uint32_t len = got >= area + isam::kResourceHeader ? isam::Get32(&head[area + 2]) : 0;
    def_ok = got >= area + isam::kResourceHeader && head[area] == isam::kResourceMark &&
             head[area + 1] == isam::kResourceMark && len >= isam::kResourceHeader && area + len <= got &&
             DT_ParseDefinition(std::vector<uint8_t>(head.begin() + area + isam::kResourceHeader, head.begin() + area + len),
                                &first, &last);
  }
  if (header_ok && def_ok) return {};
  if (!header_ok && !def_ok && h.version == isam::kFormatVersion && h.file_type == isam::kTypeData &&
      h.node_size == 0 && h.record_length != 0) {
    *other_kind = true;
    return {};
  }
  std::vector<uint8_t> prefix(head.begin(), head.begin() + std::min<size_t>(got, area + (def_ok ? 0 : block.size())));
  prefix.resize(area + (def_ok ? 0 : block.size()), 0);
  if (!def_ok) std::copy(block.begin(), block.end(), prefix.begin() + area);
  if (!header_ok) {
    // The records end where the file's 0xFF fill begins, on the grid.
    uint64_t first_record = area + (block.empty() ? 0 : block.size());
    uint64_t used = size;
    std::vector<uint8_t> tail;
    while (used > first_record) {
      uint64_t from = used > 65536 + first_record ? used - 65536 : first_record;
      tail.resize(static_cast<size_t>(used - from));
      if (dat->ReadAt(from, tail.data(), tail.size(), &got) != 0 || got < tail.size()) break;
      size_t i = tail.size();
      while (i > 0 && tail[i - 1] == isam::kDeletedMark) --i;
      used = from + i;
      if (i > 0) break;
    }
    uint64_t records = used > first_record ? (used - first_record + reclen - 1) / reclen : 0;
    isam::Header n;
    n.version = isam::kFormatVersion;
    n.file_type = isam::kTypeData;
    n.record_length = static_cast<uint16_t>(reclen);
    n.growth = static_cast<uint16_t>(pair.def->dxtdsiz);
    n.mode = static_cast<uint16_t>(pair.def->dfilmod & ~isam::kModeCreateClear);
    n.logical_end = static_cast<uint32_t>(std::min<uint64_t>(first_record + records * reclen, std::max<uint64_t>(size, prefix.size())) - 1);
    n.physical_end = static_cast<uint32_t>(std::max<uint64_t>(size, prefix.size()) - 1);
    n.file_id = isam::RandomId();
    isam::EncodeHeader(n, prefix.data());
    std::fill(prefix.begin() + isam::kHeaderSize, prefix.begin() + area, 0);
    out << pair.base << ": the header of " << Name(pair.dat)
        << " is damaged: a new one is made from the file's layout, and every whole record after it is kept\n";
  }
  if (!def_ok)
    out << pair.base << ": the file definition stored in " << Name(pair.dat)
        << " is damaged: it is written anew from the file's layout\n";
  return prefix;
}

struct Outcome {
  bool rebuilt = false;
  bool lost = false;  // something could not be recovered or was set aside
};

class PairRebuild {
 public:
  PairRebuild(const Pair& pair, isam::File* locked, std::ostream& out, Progress* progress)
      : pair_(pair), dat_(locked), out_(out), fs_(isam::CurrentFileSystem()), progress_(progress) {}

  Outcome Run();

 private:
  int Fail(const std::string& what) {
    out_ << pair_.base << ": not rebuilt: " << what << '\n';
    outcome_.lost = true;
    return 1;
  }
  int Copy(const Block& b);
  int WriteSetAside();
  int Finish(const WalkResult& walk);

  const Pair& pair_;
  isam::File* dat_;
  std::ostream& out_;
  isam::FileSystem* fs_;
  Progress* progress_;
  uint64_t walked_ = 0, expected_ = 0;
  Outcome outcome_;
  std::unique_ptr<isam::File> new_dat_;
  isam::KeyFile new_keys_;
  bool keys_open_ = false;
  uint32_t prev_deleted_ = 0;
  uint32_t end_ = 0;
  uint32_t kept_ = 0, deleted_ = 0;
  // Blocks to keep at the end of the data file: "FC!DUP" (a key value taken
  // twice) or "FC!BAD" (damaged or torn), with the record's bytes.
  std::vector<std::pair<const char*, std::vector<uint8_t>>> set_aside_;
  std::vector<std::pair<uint32_t, uint32_t>> fill_;  // fill blocks not yet followed by a block
  int io_error_ = 0;
};

int PairRebuild::Copy(const Block& b) {
  if (b.kind == BlockKind::kDeleted &&
      std::all_of(b.bytes, b.bytes + b.length, [](uint8_t c) { return c == isam::kDeletedMark; })) {
    // Growth fill, never a record: kept only between records (as a deleted
    // one, so the new file has no hole); the file ends after the last block.
    fill_.emplace_back(b.pos, b.length);
    return 0;
  }
  for (const auto& [pos, len] : fill_) {
    std::vector<uint8_t> del(len, isam::kDeletedMark);
    isam::Put32(del.data() + 1, prev_deleted_);
    prev_deleted_ = pos;
    ++deleted_;
    if (int err = new_dat_->WriteAt(pos, del.data(), del.size()); err != 0) {
      io_error_ = err;
      return err;
    }
  }
  fill_.clear();
  std::vector<uint8_t> bytes(b.bytes, b.bytes + b.length);
  bool make_deleted = b.kind == BlockKind::kDeleted;
  bool bad = b.kind == BlockKind::kDamaged;
  if (bad) {
    out_ << pair_.base << ": the " << b.length << " bytes at " << b.pos
         << " are not a record (a damaged start): set aside, the records after them kept\n";
  } else if (b.kind == BlockKind::kActive) {
    if (std::string field = pair_.Unterminated(b.bytes); !field.empty()) {
      out_ << pair_.base << ": record at " << b.pos << " is torn (its field " << field
           << " does not end where it should; \"" << Printable(b.bytes, 40)
           << "\"...): set aside, not kept as a record\n";
      bad = true;
    }
  }
  if (bad) {
    set_aside_.push_back({"FC!BAD", bytes});
    outcome_.lost = true;
    make_deleted = true;
  }
  if (b.kind == BlockKind::kActive && !bad && keys_open_) {
    // A key value already taken: set the record aside.
    std::vector<uint8_t> key;
    for (int k = 0; k < pair_.keys() && !make_deleted; ++k) {
      key.resize(static_cast<size_t>(pair_.key_lengths[k]));
      pair_.KeyValue(k, b.bytes, key.data());
      uint32_t other = 0;
      int s = new_keys_.Seek(k, isam::SeekMode::kEqual, key.data(), nullptr, &other);
      if (s == 0) {
        out_ << pair_.base << ": record at " << b.pos << " has the " << pair_.key_names[k]
             << " value \"" << Printable(key.data(), key.size()) << "\" of the record at " << other
             << ": kept in the data file as a set-aside block, not in the keys\n";
        set_aside_.push_back({"FC!DUP", bytes});
        outcome_.lost = true;
        make_deleted = true;
      } else if (s != isam::kNotFound) {
        io_error_ = s;
        return s;
      }
    }
    if (!make_deleted) {
      for (int k = 0; k < pair_.keys(); ++k) {
        key.resize(static_cast<size_t>(pair_.key_lengths[k]));
        pair_.KeyValue(k, b.bytes, key.data());
        if (int s = new_keys_.Insert(k, key.data(), b.pos); s != 0) {
          io_error_ = s;
          return s;
        }
      }
      ++kept_;
    }
  } else if (b.kind == BlockKind::kActive && !bad) {
    ++kept_;
  }
  if (make_deleted) {
    bytes[0] = isam::kDeletedMark;
    isam::Put32(bytes.data() + 1, prev_deleted_);
    prev_deleted_ = b.pos;
    ++deleted_;
  }
  if (int err = new_dat_->WriteAt(b.pos, bytes.data(), bytes.size()); err != 0) {
    io_error_ = err;
    return err;
  }
  end_ = b.pos + b.length;
  return 0;
}

int PairRebuild::WriteSetAside() {
  for (const auto& [mark, rec] : set_aside_) {
    std::vector<uint8_t> block(isam::kResourceHeader + 6 + rec.size());
    block[0] = block[1] = isam::kResourceMark;
    isam::Put32(block.data() + 2, static_cast<uint32_t>(block.size()));
    std::memcpy(block.data() + 6, mark, 6);
    std::memcpy(block.data() + 12, rec.data(), rec.size());
    if (int err = new_dat_->WriteAt(end_, block.data(), block.size()); err != 0) return err;
    end_ += static_cast<uint32_t>(block.size());
  }
  return 0;
}

int PairRebuild::Finish(const WalkResult& walk) {
  isam::Header h = walk.header;
  h.logical_end = end_ - 1;
  h.physical_end = end_ - 1;
  h.deleted_head = prev_deleted_;
  h.count = kept_;
  if (h.serial < kept_) h.serial = kept_;
  h.mark = 0;
  std::vector<uint8_t> area(walk.area_start, 0);
  isam::EncodeHeader(h, area.data());
  if (int err = new_dat_->WriteAt(0, area.data(), area.size()); err != 0) return err;
  if (int err = new_dat_->Truncate(end_); err != 0) return err;
  // Syncing is off only in tests and benchmarks (isam::SetSyncing).
  if (isam::Syncing()) {
    if (int err = new_dat_->Sync(); err != 0) return err;
  }
  return new_dat_->Close();
}

Outcome PairRebuild::Run() {
  bool other_kind = false;
  std::vector<uint8_t> prefix = SchemaPrefix(dat_, pair_, out_, &other_kind);
  if (other_kind) {
    Fail(Name(pair_.dat) + " holds records of another length than " + std::to_string(pair_.reclen) +
         " bytes: it is another kind of data file, not made over; put a backup back with \"orvalis-data "
         "restore\" (\"orvalis-data backups\" lists them)");
    return outcome_;
  }
  std::unique_ptr<SchemaHeaderView> view;
  if (!prefix.empty()) {
    view = std::make_unique<SchemaHeaderView>(dat_, std::move(prefix));
    dat_ = view.get();
  }
  std::string dat_new = pair_.dat + ".new", idx_new = pair_.idx + ".new";
  // A leftover of an interrupted rebuild is never a file the program uses.
  fs_->Remove(dat_new);
  if (!pair_.idx.empty()) fs_->Remove(idx_new);

  if (int err = fs_->Open(dat_new, isam::OpenMode::kCreateNew, &new_dat_); err != 0) {
    Fail("cannot create " + Name(dat_new) + ": " + Errno(err));
    return outcome_;
  }
  if (!pair_.idx.empty()) {
    int s = isam::KeyFile::Create(fs_, idx_new, pair_.key_lengths);
    if (s == 0) s = new_keys_.Open(fs_, idx_new, pair_.key_lengths, false);
    if (s != 0) {
      new_dat_.reset();
      fs_->Remove(dat_new);
      Fail("cannot create " + Name(idx_new) + ": " + isam::StatusName(s));
      return outcome_;
    }
    keys_open_ = true;
  }
  // The new files get the modes of those they replace, and are readable and
  // writable by their owner at least: a file the program cannot open helps
  // nobody.
  for (const auto& [from, to] : {std::pair{pair_.dat, dat_new}, std::pair{pair_.idx, idx_new}}) {
    struct stat st;
    if (!from.empty() && ::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), (st.st_mode & 07777) | 0600);
  }
  auto abandon = [&](const std::string& why) {
    if (keys_open_) new_keys_.Close(false);
    new_dat_.reset();
    fs_->Remove(dat_new);
    if (!pair_.idx.empty()) fs_->Remove(idx_new);
    Fail(why);
    return outcome_;
  };

  WalkResult walk;
  {
    WalkResult head;
    WalkDataFile(dat_, static_cast<uint32_t>(pair_.reclen), &head, nullptr);
    expected_ = head.header.count;
  }
  int err = WalkDataFile(dat_, static_cast<uint32_t>(pair_.reclen), &walk, [&](const Block& b) {
    if (b.kind == BlockKind::kActive) progress_->Count(pair_.base + ".dat", ++walked_, expected_);
    return Copy(b) == 0;
  }, /*past_logical_end=*/true);
  progress_->Done();
  if (err != 0) return abandon("reading " + Name(pair_.dat) + " failed: " + Errno(err));
  if (!walk.header_usable) {
    std::string why = Name(pair_.dat) + " has no usable header (";
    for (size_t i = 0; i < walk.problems.size(); ++i) why += (i ? "; " : "") + walk.problems[i];
    return abandon(why + "); restore it from the start-up backup in temp1");
  }
  if (io_error_ != 0)
    return abandon(std::string("writing the new files failed: ") +
                   (io_error_ >= 600 ? isam::StatusName(io_error_) : Errno(io_error_)));
  if (end_ == 0) end_ = walk.area_start;
  if (walk.area_damaged || uint64_t(walk.end) < uint64_t(walk.header.logical_end) + 1) {
    uint64_t claimed = uint64_t(walk.header.logical_end) + 1;
    out_ << pair_.base << ": could not recover the " << (claimed > end_ ? claimed - end_ : 0)
         << " bytes from position " << end_ << " to the logical end " << walk.header.logical_end
         << ": they are not in the rebuilt file (" << Name(pair_.dat) << ".bak keeps them)\n";
    outcome_.lost = true;
  }
  if ((pair_.def->dfilmod & DT_MODE_NO_DEFINITION) == 0) {
    // The stored definition is not made up: one that is gone or names other
    // fields (a file of another schema) stays as it is, and is reported.
    std::vector<uint8_t> definition;
    WalkResult again;
    WalkDataFile(dat_, static_cast<uint32_t>(pair_.reclen), &again, [&](const Block& b) {
      if (b.kind == BlockKind::kResource)
        definition.assign(b.bytes + isam::kResourceHeader, b.bytes + b.length);
      return false;
    });
    std::string first, last;
    if (!DT_ParseDefinition(definition, &first, &last)) {
      out_ << pair_.base << ": the stored file definition is missing or damaged and is not made "
           << "up: the program will refuse this file (restore it from temp1)\n";
      outcome_.lost = true;
    } else if (first != pair_.def->rfstfld || last != pair_.def->rlstfld) {
      out_ << pair_.base << ": the stored file definition names the fields "
           << Printable(reinterpret_cast<const uint8_t*>(first.data()), first.size()) << " to "
           << Printable(reinterpret_cast<const uint8_t*>(last.data()), last.size())
           << ", not those of this program: the program will refuse this file\n";
      outcome_.lost = true;
    }
  }
  if ((err = WriteSetAside()) != 0 || (err = Finish(walk)) != 0)
    return abandon("writing " + Name(dat_new) + " failed: " + Errno(err));
  if (keys_open_) {
    int s = new_keys_.Close(true);
    keys_open_ = false;
    if (s != 0) return abandon("writing " + Name(idx_new) + " failed: " + isam::StatusName(s));
  }

  // Into place: the old files keep a second name (.bak) first, so neither
  // name is ever missing; the key file goes first, so that a stop between
  // the two renames leaves a data file that is still marked.
  if ((err = KeepBackup(pair_.dat)) != 0)
    return abandon("cannot keep " + Name(pair_.dat) + ".bak: " + Errno(err));
  if (!pair_.idx.empty() && fs_->Exists(pair_.idx) == 0 && (err = KeepBackup(pair_.idx)) != 0)
    return abandon("cannot keep " + Name(pair_.idx) + ".bak: " + Errno(err));
  if (!pair_.idx.empty() && (err = fs_->Rename(idx_new, pair_.idx)) != 0)
    return abandon("cannot rename " + Name(idx_new) + ": " + Errno(err));
  if ((err = fs_->Rename(dat_new, pair_.dat)) != 0) {
    Fail("cannot rename " + Name(dat_new) + ": " + Errno(err));
    return outcome_;
  }
  if (isam::Syncing()) fs_->SyncDir(pair_.dat);
  out_ << pair_.base << ": rebuilt: " << kept_ << (kept_ == 1 ? " record, " : " records, ")
       << deleted_ << (deleted_ == 1 ? " deleted record" : " deleted records") << " on the chain" << (pair_.idx.empty() ? "" : ", key file rebuilt")
       << "; old files kept as " << Name(pair_.dat) << ".bak"
       << (pair_.idx.empty() ? "" : " and " + Name(pair_.idx) + ".bak") << '\n';
  outcome_.rebuilt = true;
  return outcome_;
}

// After a crash the changes acknowledged since the last checkpoint may be
// torn in the data file: the journal's entries are written again, in order,
// before anything else looks at the file. Only while the update mark is
// set: after a clean close the journal holds nothing the file lacks. Every
// journal is judged first: one that belongs to another file or run is not
// replayed (kept as NAME.jnl.refused); one damaged in its middle is
// replayed up to the damage, and the journals of the other files of the
// same run only up to the same change, so that a change of two files (an
// entry and its birthday entry) comes back whole or not at all. A replayed
// journal is kept as NAME.jnl.bak.
struct JournalJob {
  size_t pair = 0;
  std::string jnl;
  isam::JournalScan scan;
};

std::string JournalOf(const Pair& pair, const std::string& dir) {
  return (dir.empty() ? std::string() : dir + "/") + pair.base + ".jnl";
}

// The newest backup generation, for the advice after a damaged journal.
std::string RestoreAdvice(const std::string& dir) {
  std::string where = dir.empty() ? "." : dir;
  std::vector<BACKUP_Generation> gens = BACKUP_List(where);
  if (gens.empty())
    return "There is no backup in " + where + "/" + BACKUP_DIR + ": what was replayed is all there is.";
  const BACKUP_Generation& g = gens.back();
  std::string held;
  for (const BACKUP_File& f : g.files) {
    if (f.records < 0) continue;
    held += (held.empty() ? "" : ", ") + f.name + " " + std::to_string(f.records) +
            (f.records == 1 ? " record" : " records");
  }
  return "To go back to the files as they were at the last start, run \"orvalis-data restore " + where +
         " " + std::to_string(g.number) + "\" (the backup" + (g.date.empty() ? "" : " of " + g.date) +
         (held.empty() ? "" : ": " + held) +
         "); or keep what was replayed, which the files now hold.";
}

// Returns true when something could not be replayed.
bool ReplayJournals(const std::vector<Pair>& pairs, const std::vector<std::unique_ptr<isam::File>>& locked,
                    const std::string& dir, std::ostream& out) {
  isam::FileSystem* fs = isam::CurrentFileSystem();
  bool lost = false;
  std::vector<JournalJob> jobs;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!locked[i]) continue;
    std::string jnl = JournalOf(pairs[i], dir);
    if (fs->Exists(jnl) != 0) continue;
    uint8_t raw[isam::kHeaderSize];
    size_t got = 0;
    isam::File* dat = locked[i].get();
    if (dat->ReadAt(0, raw, sizeof raw, &got) != 0 || got < sizeof raw) continue;
    isam::Header h = isam::DecodeHeader(raw);
    if (h.mark == 0) {
      fs->Remove(jnl);  // stale: the file was closed after its last change
      continue;
    }
    JournalJob job{i, jnl, {}};
    isam::JournalOwner owner{pairs[i].base + ".dat", h.record_length, h.file_id, h.round};
    if (int err = isam::ScanJournal(fs, jnl, owner, &job.scan); err != 0) {
      out << pairs[i].base << ": cannot read " << Name(jnl) << ": " << Errno(err)
          << "; the changes made since the last checkpoint may be torn\n";
      lost = true;
      continue;
    }
    if (!job.scan.foreign.empty()) {
      std::string kept = jnl + ".refused";
      fs->Remove(kept);
      fs->Rename(jnl, kept);
      if (isam::Syncing()) fs->SyncDir(jnl);
      out << pairs[i].base << ": " << Name(jnl) << " does not belong to " << pairs[i].base << ".dat: "
          << job.scan.foreign << ". It was not replayed and is kept as " << Name(kept)
          << "; nothing of it was written into " << pairs[i].base
          << ".dat (changes since its last checkpoint may be missing)\n";
      lost = true;
      continue;
    }
    jobs.push_back(job);
  }
  // The first change that a damaged journal cannot give back, per run.
  // Change numbers count every change of the run in every file, so the
  // numbers after its last whole entry that no other journal holds are its
  // own: the first of them is the damaged change, and nothing from it on is
  // replayed anywhere.
  std::map<uint64_t, std::set<uint64_t>> held;
  for (const JournalJob& j : jobs) held[j.scan.session].insert(j.scan.changes.begin(), j.scan.changes.end());
  std::map<uint64_t, uint64_t> cut;
  for (const JournalJob& j : jobs) {
    if (j.scan.after == 0) continue;
    const std::set<uint64_t>& others = held[j.scan.session];
    uint64_t c = j.scan.last_change + 1;
    while (others.count(c)) ++c;
    auto [it, fresh] = cut.emplace(j.scan.session, c);
    if (!fresh) it->second = std::min(it->second, c);
  }
  bool damaged = false;
  for (const JournalJob& j : jobs) {
    const Pair& pair = pairs[j.pair];
    auto it = cut.find(j.scan.session);
    const uint64_t c = it == cut.end() ? 0 : it->second;
    int entries = 0;
    int err = isam::ReplayJournal(fs, j.jnl, locked[j.pair].get(), c, &entries);
    if (err == 0 && isam::Syncing()) err = locked[j.pair]->Sync();
    if (err != 0) {
      out << pair.base << ": replaying " << Name(j.jnl) << " failed: " << Errno(err)
          << "; the changes made since the last checkpoint may be torn\n";
      lost = true;
      continue;
    }
    std::string bak = j.jnl + ".bak";
    fs->Remove(bak);
    int kept = fs->Rename(j.jnl, bak);
    if (isam::Syncing()) fs->SyncDir(j.jnl);
    std::string keep = kept == 0 ? " (kept as " + Name(bak) + ")" : " (it could not be kept as " + Name(bak) + ": " + Errno(kept) + ")";
    out << pair.base << ": " << entries << (entries == 1 ? " change" : " changes") << " replayed from "
        << Name(j.jnl) << (j.scan.old_format ? " (a journal of the previous version, which names no file)" : "")
        << keep;
    if (j.scan.after > 0) {
      out << "; it is damaged at byte " << j.scan.stop_offset << ": the " << j.scan.after
          << (j.scan.after == 1 ? " whole change after the damage was" : " whole changes after the damage were")
          << " not replayed";
      damaged = true;
    } else if (entries < j.scan.whole) {
      int left = j.scan.whole - entries;
      out << "; " << left << (left == 1 ? " later change was" : " later changes were")
          << " not, to stay in step with a damaged journal (a change of two files comes back whole or not at all)";
      damaged = true;
    }
    out << '\n';
  }
  if (damaged) {
    out << RestoreAdvice(dir) << '\n';
    lost = true;
  }
  return lost;
}

}  // namespace

bool LockDirectory(const std::vector<Pair>& pairs, const char* command,
                   std::vector<std::unique_ptr<isam::File>>* locked, std::ostream& out) {
  isam::FileSystem* fs = isam::CurrentFileSystem();
  locked->clear();
  locked->resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (fs->Exists(pairs[i].dat) != 0) continue;
    int err = fs->Open(pairs[i].dat, isam::OpenMode::kReadWrite, &(*locked)[i]);
    if (err == 0) err = (*locked)[i]->Lock();
    if (err == EAGAIN || (err == EACCES && (*locked)[i])) {
      out << "orvalis-data " << command << ": " << DirOf(pairs[i].dat) << " is in use: "
          << Name(pairs[i].dat) << " is locked by a running program; end it, then run " << command
          << " again. Nothing was changed.\n";
      return false;
    }
    if (err != 0) {
      out << "orvalis-data " << command << ": cannot open " << pairs[i].dat << ": " << Errno(err)
          << (err == EACCES || err == EPERM ? " (a permission problem: the files must be readable "
                                              "and writable by you: chmod u+rw " + pairs[i].dat + ")"
                                            : std::string())
          << ". Nothing was changed.\n";
      return false;
    }
  }
  return true;
}

int Rebuild(const std::string& dir, std::ostream& out, bool terminal) {
  Progress progress(out, terminal);
  isam::FileSystem* fs = isam::CurrentFileSystem();
  std::vector<Pair> pairs = SchemaPairs(dir);
  std::string where = dir.empty() ? "." : dir;

  // Only regular files are rebuilt. A name that is a symbolic link is
  // followed: the file it leads to is rebuilt in its own place (beside it
  // the new and the old copies), and the link stays as it is.
  for (Pair& pair : pairs) {
    for (std::string* path : {&pair.dat, &pair.idx}) {
      if (path->empty()) continue;
      if (std::string kind = NotRegular(*path); !kind.empty()) {
        out << "orvalis-data rebuild: " << *path << " is " << kind
            << ", not a regular file: move it away, then run rebuild again. Nothing was changed.\n";
        return 1;
      }
      if (std::string target = DanglingTarget(*path); !target.empty()) {
        // Its file may be on a disk that is not mounted: nothing is moved.
        out << "orvalis-data rebuild: " << *path << " is a symbolic link to "
            << Printable(reinterpret_cast<const uint8_t*>(target.data()), target.size())
            << ", which does not exist (a disk that is not mounted?): mount it or mend the link, "
               "then run rebuild again. Nothing was changed.\n";
        return 1;
      }
      struct stat st;
      if (::lstat(path->c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path->c_str(), nullptr);
        if (real == nullptr) continue;
        out << pair.base << ": " << Name(*path) << " is a symbolic link; the file it leads to, "
            << real << ", is the one rebuilt\n";
        *path = real;
        std::free(real);
      }
    }
  }

  // The program's lock on every data file, held to the end.
  std::vector<std::unique_ptr<isam::File>> locked;
  if (!LockDirectory(pairs, "rebuild", &locked, out)) return 1;

  int rebuilt = 0, sound = 0;
  bool lost = false;
  if (ReplayJournals(pairs, locked, dir, out)) lost = true;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pair& pair = pairs[i];
    if (!locked[i]) {
      if (!pair.idx.empty() && fs->Exists(pair.idx) == 0) {
        int err = fs->Rename(pair.idx, pair.idx + ".bak");
        if (err != 0) {
          out << pair.base << ": cannot rename " << Name(pair.idx) << ": " << Errno(err) << '\n';
          lost = true;
          continue;
        }
        out << pair.base << ": " << Name(pair.dat) << " is missing, its records cannot be "
            << "recovered; " << Name(pair.idx) << " kept as " << Name(pair.idx)
            << ".bak, the program creates both files empty at its next start\n";
        lost = true;
      }
      continue;
    }
    // A data file too short for its header area and one record holds no
    // record: its creation was cut short. Both files go aside and the next
    // start creates them anew.
    uint64_t size = 0;
    WalkResult head;
    if (locked[i]->Size(&size) == 0 &&
        WalkDataFile(locked[i].get(), static_cast<uint32_t>(pair.reclen), &head, nullptr) == 0 &&
        !head.header_usable &&
        size < uint64_t(isam::HeaderArea(static_cast<uint32_t>(pair.reclen))) + pair.reclen) {
      int err = fs->Rename(pair.dat, pair.dat + ".bak");
      if (err == 0 && !pair.idx.empty() && fs->Exists(pair.idx) == 0)
        err = fs->Rename(pair.idx, pair.idx + ".bak");
      if (err != 0) {
        out << pair.base << ": cannot move the unfinished files aside: " << Errno(err) << '\n';
        lost = true;
        continue;
      }
      if (isam::Syncing()) fs->SyncDir(pair.dat);
      out << pair.base << ": " << Name(pair.dat) << " (" << size << " bytes) was never completed "
          << "and holds no records: kept as " << Name(pair.dat) << ".bak"
          << (pair.idx.empty() ? "" : " with its key file") << "; the program creates the files "
          << "anew at its next start\n";
      ++rebuilt;
      continue;
    }
    std::vector<std::string> problems;
    PairCheck c = CheckPair(pair, &problems, /*locked_here=*/true);
    if (c.problems == 0) {
      ++sound;
      continue;
    }
    Outcome o = PairRebuild(pair, locked[i].get(), out, &progress).Run();
    if (o.rebuilt) ++rebuilt;
    lost = lost || o.lost;
  }
  out << "orvalis-data rebuild: " << where << ": " << rebuilt << " rebuilt, " << sound
      << " sound and left as they were"
      << (lost ? "; see above for what could not be recovered" : "") << '\n';
  return lost ? 1 : 0;
}

}  // namespace datatool
