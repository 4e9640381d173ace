// `orvalis-data check`: every data file and key file of a directory against
// the schema and against each other, read-only and without taking the lock,
// so it can run beside the program.
//
// The structure (headers, record area, deleted chain, record count, every
// node of every key, one entry per active record with its own key value) is
// the engine's integrity check, isam::CheckFiles, given the schema's record
// lengths, key lengths and key values. On top of it: the stored definition
// must name the schema's fields, a missing file is reported as the program
// would meet it, and an update mark set while a running program holds the
// directory's lock is a note, not a problem.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "data/definition.h"
#include "data/isam/check.h"
#include "data/isam/journal.h"
#include "data/isam/status.h"
#include "tools/checks.h"
#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/progress.h"
#include "tools/walk.h"

namespace datatool {
namespace {

constexpr int kMaxLinesPerFile = 100;

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  return line;
}

class Report {
 public:
  Report(std::vector<std::string>* lines, std::string file) : lines_(lines), file_(std::move(file)) {}
  void Add(const std::string& text) {
    ++count_;
    if (count_ <= kMaxLinesPerFile) lines_->push_back(file_ + ": " + text);
  }
  ~Report() {
    if (count_ > kMaxLinesPerFile)
      lines_->push_back(file_ + Fmt(": %d more problems not shown", count_ - kMaxLinesPerFile));
  }
  int count() const { return count_; }

 private:
  std::vector<std::string>* lines_;
  std::string file_;
  int count_ = 0;
};

std::string Name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HeldByAnother(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  bool held = false;
  if (::fcntl(fd, F_OFD_GETLK, &fl) == 0) {
    held = fl.l_type != F_UNLCK;
  } else {
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  }
  ::close(fd);
  return held;
}

PairCheck CheckPair(const Pair& pair, std::vector<std::string>* lines, bool locked_here,
                    Progress* progress) {
  PairCheck result;
  isam::FileSystem* fs = isam::CurrentFileSystem();
  for (const std::string& path : {pair.dat, pair.idx}) {
    std::string target = path.empty() ? "" : DanglingTarget(path);
    if (target.empty()) continue;
    Report r(lines, Name(path));
    r.Add("is a symbolic link to " + Printable(reinterpret_cast<const uint8_t*>(target.data()), target.size()) +
          ", which does not exist (a disk that is not mounted?): mount it or mend the link");
    result.problems += r.count();
  }
  if (result.problems > 0) return result;
  bool dat_exists = fs->Exists(pair.dat) == 0;
  bool idx_exists = !pair.idx.empty() && fs->Exists(pair.idx) == 0;
  if (!dat_exists) {
    result.dat_missing = true;
    if (idx_exists) {
      Report r(lines, Name(pair.dat));
      r.Add("missing, but its key file exists: the program refuses to start");
      result.problems = r.count();
    } else {
      result.notes.push_back(Name(pair.dat) + ": not created yet (the program creates it empty)");
    }
    return result;
  }
  for (const std::string& path : {pair.dat, pair.idx}) {
    std::string kind = path.empty() ? "" : NotRegular(path);
    if (kind.empty()) continue;
    Report r(lines, Name(path));
    r.Add("is " + kind + ", not a regular file: the program refuses to start (move it away)");
    result.problems += r.count();
    result.keys_broken = result.keys_broken || path == pair.idx;
  }
  if (result.problems > 0) return result;
  result.in_use = !locked_here && HeldByAnother(pair.dat);

  // The engine's integrity check of the pair, with the schema's key values.
  isam::CheckTarget target;
  target.data_path = pair.dat;
  target.key_path = pair.idx;
  target.record_length = pair.reclen;
  target.key_lengths = pair.key_lengths;
  if (pair.keys() > 0)
    target.key_of = [&pair](int k, const uint8_t* rec, uint8_t* out) { pair.KeyValue(k, rec, out); };
  isam::CheckReport report = isam::CheckFiles(target, fs);
  result.records = report.active;
  result.data_mark = report.data_mark_set;
  result.key_mark = report.key_mark_set;
  Report dat_report(lines, Name(pair.dat));
  Report idx_report(lines, pair.idx.empty() ? std::string() : Name(pair.idx));
  bool noted_in_use = false;
  if (!pair.idx.empty() && !idx_exists) {
    idx_report.Add("missing: the program refuses to start (run orvalis-data rebuild)");
    result.keys_broken = true;
  }
  for (const isam::Problem& p : report.problems) {
    bool is_idx = !pair.idx.empty() && p.file == pair.idx;
    if (is_idx && !idx_exists) continue;
    bool mark = p.offset == 56 && p.what.rfind("update mark set", 0) == 0;
    // While the program runs, the marks are set and the key file headers
    // (roots, entry counts, ends) are brought up to date only at its clean
    // end: a key file it has changed cannot be judged from its headers, so
    // nothing found in it counts until the program ends.
    bool running_header = result.in_use && is_idx && (result.key_mark || p.offset < isam::kKeyHeaderArea);
    if ((mark && result.in_use) || running_header) {
      if (!noted_in_use)
        result.notes.push_back(Name(pair.dat) + ": in use by a running program (update mark set; " +
                               "its key file is checked once the program has ended)");
      noted_in_use = true;
      continue;
    }
    std::string text = Fmt("offset %llu: ", static_cast<unsigned long long>(p.offset)) + p.what;
    if (mark) text += " (run orvalis-data rebuild)";
    if (is_idx) {
      idx_report.Add(text);
      if (!mark) result.keys_broken = true;
    } else {
      dat_report.Add(text);
    }
  }

  // Changes since the last checkpoint are in the journal; rebuild replays
  // them (the update mark is what makes the start refuse) if it belongs to
  // the data file and is whole.
  if (result.data_mark && !result.in_use) {
    std::string jnl = isam::JournalPath(pair.dat);
    std::unique_ptr<isam::File> file;
    uint8_t raw[isam::kHeaderSize];
    size_t got = 0;
    isam::JournalScan scan;
    if (fs->Exists(jnl) == 0 && fs->Open(pair.dat, isam::OpenMode::kReadOnly, &file) == 0 &&
        file->ReadAt(0, raw, sizeof raw, &got) == 0 && got == sizeof raw) {
      isam::Header h = isam::DecodeHeader(raw);
      isam::JournalOwner owner{pair.base + ".dat", h.record_length, h.file_id, h.round};
      if (isam::ScanJournal(fs, jnl, owner, &scan) != 0) scan = isam::JournalScan();
    }
    if (!scan.foreign.empty()) {
      dat_report.Add(Name(jnl) + " does not belong to this file: " + scan.foreign +
                     " (rebuild sets it aside and does not replay it)");
    } else if (scan.after > 0) {
      dat_report.Add(Name(jnl) + Fmt(" is damaged at byte %llu: %d whole ",
                                     static_cast<unsigned long long>(scan.stop_offset), scan.after) +
                     (scan.after == 1 ? "change" : "changes") + " after it cannot be replayed");
    } else if (scan.whole > 0) {
      result.notes.push_back(Name(jnl) + Fmt(": %d %s since the last checkpoint, replayed by "
                                             "orvalis-data rebuild", scan.whole,
                                             scan.whole == 1 ? "change" : "changes"));
    }
  }

  // The stored definition must name the schema's first and last fields.
  if ((pair.def->dfilmod & DT_MODE_NO_DEFINITION) == 0) {
    std::unique_ptr<isam::File> file;
    if (fs->Open(pair.dat, isam::OpenMode::kReadOnly, &file) == 0) {
      std::vector<uint8_t> data;
      WalkResult walk;
      WalkDataFile(file.get(), static_cast<uint32_t>(pair.reclen), &walk, [&](const Block& b) {
        if (b.kind == BlockKind::kResource)
          data.assign(b.bytes + isam::kResourceHeader, b.bytes + b.length);
        return false;
      });
      // Records the program cannot have written whole: torn or fill bytes.
      WalkResult records;
      uint64_t seen = 0;
      WalkDataFile(file.get(), static_cast<uint32_t>(pair.reclen), &records, [&](const Block& b) {
        if (b.kind != BlockKind::kActive) return true;
        if (progress) progress->Count(Name(pair.dat), ++seen, walk.header.count);
        if (std::string field = pair.Unterminated(b.bytes); !field.empty())
          dat_report.Add(Fmt("offset %u: record \"", b.pos) + Printable(b.bytes, 40) +
                         "\" is torn: its field " + field +
                         " does not end in its NUL (run orvalis-data rebuild)");
        return true;
      });
      std::string first, last;
      if (walk.header_usable && !walk.area_damaged) {
        if (!DT_ParseDefinition(data, &first, &last))
          dat_report.Add("the stored file definition (\"FC!DEF\" block) is missing or damaged");
        else if (first != pair.def->rfstfld || last != pair.def->rlstfld)
          dat_report.Add("the stored file definition names the fields " +
                         Printable(reinterpret_cast<const uint8_t*>(first.data()), first.size()) + " to " +
                         Printable(reinterpret_cast<const uint8_t*>(last.data()), last.size()) +
                         ", the schema " + pair.def->rfstfld + " to " + pair.def->rlstfld);
      }
    }
  }
  result.problems = dat_report.count() + idx_report.count();
  return result;
}

int Check(const std::string& dir, std::ostream& out, bool terminal) {
  std::vector<std::string> lines, notes;
  int problems = 0, files = 0;
  uint64_t records = 0;
  Progress progress(out, terminal);
  for (const Pair& pair : SchemaPairs(dir)) {
    PairCheck c = CheckPair(pair, &lines, false, &progress);
    progress.Done();
    problems += c.problems;
    if (!c.dat_missing) {
      ++files;
      records += c.records;
    }
    for (const std::string& n : c.notes) notes.push_back(n);
  }
  for (const std::string& l : lines) out << l << '\n';
  for (const std::string& n : notes) out << "note: " << n << '\n';
  std::string where = dir.empty() ? "." : dir;
  if (problems == 0) {
    out << "orvalis-data check: " << where << ": all well (" << files << " data files, " << records
        << " records)\n";
    return 0;
  }
  out << "orvalis-data check: " << where << ": " << problems
      << (problems == 1 ? " problem" : " problems") << " found\n";
  return 1;
}

}  // namespace datatool
