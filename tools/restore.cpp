// `orvalis-data restore` and `orvalis-data backups`: the start-up backup's
// generations (data/backups.h) listed, and one of them put back.
//
// restore takes the program's lock first, as rebuild does. Every file of
// the generation is copied beside its place as NAME.restore and synced;
// only when all are there does each file in place get a second name,
// NAME.before-restore (the files it replaces are kept), and the copy is
// renamed over it. A data file's journal goes aside the same way: it
// belongs to the file replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "data/backups.h"
#include "data/isam/journal.h"
#include "tools/checks.h"
#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/progress.h"

namespace fs = std::filesystem;

namespace datatool {
namespace {

std::string Errno(int err) { return std::strerror(err); }

// Generation 0 is reported as the backup directory itself, and other generations by the last part
// of their path below it.
std::string Where(const BACKUP_Generation& g) {
  return g.number == 0 ? std::string(BACKUP_DIR)
                       : std::string(BACKUP_DIR) + "/" + g.path.filename().string();
}

std::string Records(int64_t n) {
  return std::to_string(n) + (n == 1 ? " record" : " records");
}

// Copies `from` to the new file `to` (mode of `mode_of` when it exists,
// else 0600) and syncs it: 0 or an errno value.
int CopySynced(const fs::path& from, const fs::path& to, const fs::path& mode_of, Progress* progress,
               int64_t records) {
  // Opening a FIFO for reading would wait for a writer; O_NONBLOCK makes the open return at once,
  // so the check for a regular file below can turn it away.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat st;
  // The check is made on the open descriptor, so it holds for the very file that is read, even if
  // the name is changed meanwhile. A failed fstat is also reported as EINVAL.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return EINVAL;
  }
  mode_t mode = 0600;
  struct stat old;
  if (::stat(mode_of.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  ::unlink(to.c_str());
  // With the old name unlinked and O_EXCL set, the copy goes into a new file and never through a
  // link or into a leftover of that name.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (out < 0) {
    // Taken before close, which may overwrite errno.
    int err = errno;
    ::close(in);
    return err;
  }
  ::fchmod(out, mode);  // whatever the umask
  int err = 0;
  uint64_t done = 0;
  std::vector<char> buf(256 * 1024);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    // A write may take only part of the buffer: w moves on by what was accepted and the rest is
    // offered again. After EINTR w stays put, so the same bytes are retried.
    for (ssize_t w = 0; w < n && err == 0;) {
      ssize_t m = ::write(out, buf.data() + w, static_cast<size_t>(n - w));
      if (m < 0 && errno != EINTR) err = errno;
      if (m > 0) w += m;
    }
    if (err != 0) break;
    done += static_cast<uint64_t>(n);
    // The record count is an estimate from the share of bytes copied: with 10000 records in
    // 1048576 bytes, the first full buffer of 262144 bytes shows 2500. Negative counts
    // (unreadable) and empty files are skipped, which also avoids a division by zero.
    if (records > 0 && st.st_size > 0)
      progress->Count(from.filename().string(),
                      static_cast<uint64_t>(static_cast<double>(done) / static_cast<double>(st.st_size) *
                                            static_cast<double>(records)),
                      static_cast<uint64_t>(records));
  }
  // The data must be on disk before Restore renames the copy into place; otherwise a crash could
  // leave the final name on incomplete contents. An error from close counts only when nothing
  // failed earlier, so the first cause is the one returned.
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err != 0) ::unlink(to.c_str());
  return err;
}

// Gives `path` the second name `path.before-restore` (replacing an older
// one), so that it is never missing.
int KeepAside(const fs::path& path) {
  // The second name is a hard link, not a copy: the later rename over `path` replaces only that
  // name, and the old contents live on under this one. ENOENT just means there was no older one to
  // replace.
  fs::path aside = path.string() + ".before-restore";
  if (::unlink(aside.c_str()) != 0 && errno != ENOENT) return errno;
  if (::link(path.c_str(), aside.c_str()) != 0) return errno;
  return 0;
}

// Syncing a file does not make its directory entry durable, so new and renamed names need this as
// well. It is best effort: a failure is not reported.
void SyncDirectory(const fs::path& dir) {
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
}

}  // namespace

int Backups(const std::string& dir, std::ostream& out) {
  std::vector<BACKUP_Generation> gens = BACKUP_List(dir);
  std::string root = (dir.empty() ? std::string(".") : dir) + "/" + BACKUP_DIR;
  if (gens.empty()) {
    out << "orvalis-data backups: no backups in " << root << " yet (one is made at every start)\n";
    return 0;
  }
  // Maps data file names to the family shown in the listing; pairs without a family get no entry
  // and so do not appear.
  std::map<std::string, std::string> family;  // "kdb001.dat" -> "address"
  for (const Pair& p : SchemaPairs(dir))
    if (!p.family.empty()) family[p.base + ".dat"] = p.family;
  out << "Backups in " << root << ", oldest first; put one back with: orvalis-data restore "
      << (dir.empty() ? "." : dir) << " GENERATION\n";
  for (const BACKUP_Generation& g : gens) {
    out << "  " << g.number << "  " << (g.date.empty() ? "(date unknown)" : g.date) << "  ";
    bool first = true;
    for (const BACKUP_File& f : g.files) {
      auto it = family.find(f.name);
      // Files of the generation that are not in the map are passed over without touching `first`,
      // so the commas stay right.
      if (it == family.end()) continue;
      out << (first ? "" : ", ") << it->second << " "
          << (f.records < 0 ? std::string("unreadable") : std::to_string(f.records));
      first = false;
    }
    if (g.number == 0) out << "  (copies of an earlier version in " << BACKUP_DIR << ")";
    if (g.pinned) out << "  (kept: it holds records a later start lacked)";
    out << '\n';
  }
  return 0;
}

// Works in two phases: up to the end of the copy loop a failure returns with the files in place
// untouched; after that each file is replaced on its own. Returns 0 only when every file of the
// generation was put back.
int Restore(const std::string& dir, int number, std::ostream& out, bool terminal) {
  const std::string where = dir.empty() ? "." : dir;
  std::vector<BACKUP_Generation> gens = BACKUP_List(where);
  const BACKUP_Generation* g = nullptr;
  // There is no break, so a negative number ends on the last entry, which is the newest because
  // the list runs oldest first: of generations 3, 4 and 5, -1 picks 5. `g` points into `gens`,
  // which must not change while it is used.
  for (const BACKUP_Generation& c : gens)
    if (number < 0 ? true : c.number == number) g = &c;  // the newest, or the one asked for
  // A negative number matches any entry, so the second message is reached only for a generation
  // asked for by number.
  if (g == nullptr) {
    if (gens.empty())
      out << "orvalis-data restore: no backups in " << where << "/" << BACKUP_DIR
          << ". Nothing was changed.\n";
    else
      out << "orvalis-data restore: " << where << " has no backup generation " << number
          << " (orvalis-data backups lists them). Nothing was changed.\n";
    return 1;
  }
  std::vector<Pair> pairs = SchemaPairs(where);
  // Owns the opened and locked files, so it has to stay in scope until the last rename is done.
  std::vector<std::unique_ptr<isam::File>> locked;
  if (!LockDirectory(pairs, "restore", &locked, out)) return 1;

  Progress progress(out, terminal);
  const fs::path base(where);
  // The copies finished so far, to be removed if a later one fails; CopySynced itself unlinks a
  // copy that breaks off midway.
  std::vector<std::string> names;
  for (const BACKUP_File& f : g->files) {
    fs::path from = g->path / f.name, temp = base / (f.name + ".restore");
    int err = CopySynced(from, temp, base / f.name, &progress, f.records);
    if (err != 0) {
      progress.Done();
      for (const std::string& n : names) ::unlink((base / (n + ".restore")).c_str());
      out << "orvalis-data restore: copying " << Where(*g) << "/" << f.name << " failed: " << Errno(err)
          << ". Nothing was changed.\n";
      return 1;
    }
    names.push_back(f.name);
  }
  progress.Done();
  // Makes the names of the finished copies durable before the first file in place is touched.
  SyncDirectory(base);
  bool failed = false;
  // A file that fails keeps its place as it was, and the loop goes on with the others; the failure
  // shows in the summary and the exit code.
  for (const BACKUP_File& f : g->files) {
    fs::path path = base / f.name;
    std::error_code ec;
    bool had = fs::exists(path, ec);
    int err = had ? KeepAside(path) : 0;
    if (err == 0 && ::rename((base / (f.name + ".restore")).c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
      out << f.name << ": not restored: " << Errno(err) << '\n';
      failed = true;
      continue;
    }
    // The length test keeps size() - 4 from wrapping round: "kdb001.dat" has 10 characters and is
    // compared from index 6.
    if (f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".dat") == 0) {
      // Left in place, the old journal could be replayed by rebuild into the restored file if that
      // file's header carries the update mark.
      fs::path jnl = isam::JournalPath(path.string());
      if (fs::exists(jnl, ec)) fs::rename(jnl, jnl.string() + ".before-restore", ec);
    }
    out << f.name << ": restored from " << Where(*g)
        << (f.records >= 0 ? " (" + Records(f.records) + ")" : std::string())
        << (had ? "; the file it replaces is kept as " + f.name + ".before-restore" : std::string())
        << '\n';
  }
  SyncDirectory(base);
  out << "orvalis-data restore: " << where << ": " << (failed ? "some files of" : "the files of")
      << " generation " << g->number << (g->date.empty() ? "" : " (" + g->date + ")") << " put back"
      << (failed ? "; see above for what was not" : "") << '\n';
  return failed ? 1 : 0;
}

}  // namespace datatool
