// `orvalis-data restore` and `orvalis-data backups`: the start-up backup's
// generations (data/backups.h) listed, and one of them put back.
//
// restore takes the program's lock first, as rebuild does. The files it is
// about to replace (journals too) are first saved as a generation of their
// own, pinned, so that nothing a restore replaces is ever lost, however
// many restores follow. Then every file of the generation is copied beside
// its place as NAME.restore and synced; only when all are there is each
// renamed over its file, and the directory synced, so that a power cut
// leaves each file either as it was or restored whole. A data file's
// journal belongs to the file replaced: it is saved with it and goes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "data/backups.h"
#include "data/isam/file_io.h"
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

// Copies `from` to the new file `to` through the engine's file system, with
// the mode of `mode_of` when it exists (else 0600), and syncs it: 0 or an
// errno value.
int CopySynced(const fs::path& from, const std::string& to, const fs::path& mode_of, Progress* progress,
               int64_t records) {
  isam::FileSystem* files = isam::CurrentFileSystem();
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return EINVAL;
  }
  mode_t mode = 0600;
  struct stat old;
  if (::stat(mode_of.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = (old.st_mode & 07777) | 0600;
  files->Remove(to);  // a copy left by a restore that stopped half way
  std::unique_ptr<isam::File> out;
  int err = files->Open(to, isam::OpenMode::kCreateNew, &out);
  if (err != 0) {
    ::close(in);
    return err;
  }
  if (mode != 0600) ::chmod(to.c_str(), mode);
  uint64_t done = 0;
  std::vector<char> buf(256 * 1024);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    err = out->WriteAt(done, buf.data(), static_cast<size_t>(n));
    if (err != 0) break;
    done += static_cast<uint64_t>(n);
    if (records > 0 && st.st_size > 0)
      progress->Count(from.filename().string(),
                      static_cast<uint64_t>(static_cast<double>(done) / static_cast<double>(st.st_size) *
                                            static_cast<double>(records)),
                      static_cast<uint64_t>(records));
  }
  // The copy's bytes are on disk before its name can replace the file.
  if (err == 0) err = out->Sync();
  int closed = out->Close();
  if (err == 0) err = closed;
  ::close(in);
  if (err != 0) files->Remove(to);
  return err;
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

int Backups(const std::string& dir, std::ostream& out) {
  std::vector<BACKUP_Generation> gens = BACKUP_List(dir);
  std::string root = (dir.empty() ? std::string(".") : dir) + "/" + BACKUP_DIR;
  if (gens.empty()) {
    out << "orvalis-data backups: no backups in " << root << " yet (one is made at every start)\n";
    return 0;
  }
  std::map<std::string, std::string> family;  // "kdb001.dat" -> "address"
  for (const Pair& p : SchemaPairs(dir))
    if (!p.family.empty()) family[p.base + ".dat"] = p.family;
  out << "Backups in " << root << ", oldest first; put one back with: orvalis-data restore "
      << (dir.empty() ? "." : dir) << " GENERATION\n";
  BACKUP_Space space = BACKUP_Measure(gens);
  for (size_t i = 0; i < gens.size(); ++i) {
    const BACKUP_Generation& g = gens[i];
    out << "  " << g.number << "  " << (g.date.empty() ? "(date unknown)" : g.date) << "  own "
        << BACKUP_Bytes(space.own[i]) << "  ";
    bool first = true;
    for (const BACKUP_File& f : g.files) {
      auto it = family.find(f.name);
      if (it == family.end()) continue;
      out << (first ? "" : ", ") << it->second << " "
          << (f.records < 0 ? std::string("unreadable") : std::to_string(f.records));
      first = false;
    }
    if (g.number == 0) out << "  (copies of an earlier version in " << BACKUP_DIR << ")";
    if (g.restore_of > 0)
      out << "  (kept: the files that the restore of generation " << g.restore_of << " replaced)";
    else if (g.pinned)
      out << "  (kept: it holds records a later start lacked)";
    out << '\n';
  }
  out << "All of them take " << BACKUP_Bytes(space.total)
      << " (a file unchanged between starts is stored once; \"own\" is what removing that "
         "generation alone would free)\n";
  return 0;
}

int Restore(const std::string& dir, int number, std::ostream& out, bool terminal) {
  const std::string where = dir.empty() ? "." : dir;
  std::vector<BACKUP_Generation> gens = BACKUP_List(where);
  const BACKUP_Generation* g = nullptr;
  if (number < 0) {
    g = BACKUP_NewestOfAStart(gens);
  } else {
    for (const BACKUP_Generation& c : gens)
      if (c.number == number) g = &c;
  }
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
  std::vector<std::unique_ptr<isam::File>> locked;
  if (!LockDirectory(pairs, "restore", &locked, out)) return 1;

  // What is about to be replaced is kept first, as a generation of its own.
  const fs::path base(where);
  int saved = 0;
  bool anything = false;
  for (const BACKUP_File& f : g->files) anything = anything || fs::exists(base / f.name);
  if (anything) {
    BACKUP_Request save;
    save.restore_of = g->number;
    save.pin = "the files that the restore of generation " + std::to_string(g->number) + " replaced";
    save.journals = true;
    BACKUP_Outcome made = BACKUP_Make(base, save, terminal ? stdout : nullptr);
    if (made.number == 0) {
      out << "orvalis-data restore: saving the files it would replace failed: " << made.what << ": "
          << Errno(made.err) << ". Nothing was changed.\n";
      return 1;
    }
    saved = made.number;
  }

  Progress progress(out, terminal);
  isam::FileSystem* files = isam::CurrentFileSystem();
  auto path_of = [&](const std::string& name) { return where + "/" + name; };
  std::vector<std::string> copied;
  for (const BACKUP_File& f : g->files) {
    int err = CopySynced(g->path / f.name, path_of(f.name + ".restore"), base / f.name, &progress, f.records);
    if (err != 0) {
      progress.Done();
      for (const std::string& n : copied) files->Remove(path_of(n + ".restore"));
      out << "orvalis-data restore: copying " << Where(*g) << "/" << f.name << " failed: " << Errno(err)
          << ". Nothing was changed.\n";
      return 1;
    }
    copied.push_back(f.name);
  }
  progress.Done();
  files->SyncDir(path_of("."));
  bool failed = false;
  for (const BACKUP_File& f : g->files) {
    int err = files->Rename(path_of(f.name + ".restore"), path_of(f.name));
    if (err != 0) {
      out << f.name << ": not restored: " << Errno(err) << '\n';
      failed = true;
      continue;
    }
    // A journal beside a restored data file belongs to the file replaced
    // (saved above), unless the generation brought its own back.
    if (EndsWith(f.name, ".dat")) {
      std::string jnl = isam::JournalPath(path_of(f.name));
      if (!g->Find(fs::path(jnl).filename().string()) && files->Exists(jnl) == 0) files->Remove(jnl);
    }
    out << f.name << ": restored from " << Where(*g)
        << (f.records >= 0 ? " (" + Records(f.records) + ")" : std::string()) << '\n';
  }
  files->SyncDir(path_of("."));
  out << "orvalis-data restore: " << where << ": " << (failed ? "some files of" : "the files of")
      << " generation " << g->number << (g->date.empty() ? "" : " of " + g->date) << " put back"
      << (failed ? "; see above for what was not" : "") << '\n';
  if (saved > 0)
    out << "The files it replaced are kept as generation " << saved << " in " << BACKUP_DIR
        << " (orvalis-data restore " << where << " " << saved << " puts them back).\n";
  return failed ? 1 : 0;
}

}  // namespace datatool
