// Making backup generations: the start-up backup, a restore's save, the
// pruning, and the check for lost records (see backups.h).
#include "data/backups.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Backups hold the same personal data as the files: owner only. Copies are
// read-only: several generations may share one.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kCopyMode = 0400;
constexpr mode_t kDirMode = 0700;
// Bytes per step of the kernel's copy, between two counts of the progress.
constexpr size_t kCopyStep = 8u << 20;
// Files of at least this many records show their progress on a terminal.
constexpr int64_t kProgressRecords = 5000;

void Report(std::FILE* report, const std::string& what, int err) {
  if (!report) return;
  std::fprintf(report, "\nBackup of %s failed: %s !!!", what.c_str(), std::strerror(err));
  std::fflush(report);
}

// Writes all of `len` bytes; false with errno set on failure.
bool WriteAll(int fd, const char* buf, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, buf, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

int SyncPath(const fs::path& p) {
  int d = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (d < 0) return errno;
  int err = ::fsync(d) != 0 ? errno : 0;
  ::close(d);
  return err;
}

// A line that counts up on a terminal: "kdb001.dat: 12000 of 50000 records".
class Progress {
 public:
  Progress(std::FILE* out, const std::string& name, int64_t records, uint64_t bytes)
      : out_(out && isatty(fileno(out)) && records >= kProgressRecords ? out : nullptr),
        name_(name), records_(records), bytes_(bytes) {}
  void At(uint64_t done) {
    if (!out_ || bytes_ == 0) return;
    int64_t n = static_cast<int64_t>(static_cast<double>(done) / static_cast<double>(bytes_) *
                                     static_cast<double>(records_));
    std::fprintf(out_, "\r%s: %lld of %lld records", name_.c_str(), static_cast<long long>(n),
                 static_cast<long long>(records_));
    std::fflush(out_);
    shown_ = true;
  }
  ~Progress() {
    if (shown_) {
      std::fputs("\r\033[K", out_);  // the line goes once the file is done
      std::fflush(out_);
    }
  }

 private:
  std::FILE* out_;
  std::string name_;
  int64_t records_;
  uint64_t bytes_;
  bool shown_ = false;
};

// Copies the open file `in` of `size` bytes to the new file `to` and syncs
// it: a clone of its blocks where the file system shares them (FICLONE),
// else the kernel's copy (copy_file_range), else read and write. Returns 0
// or an errno value; *bytes receives the size copied.
int CopyOne(int in, uint64_t size, const fs::path& to, Progress* progress, uint64_t* bytes) {
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kCopyMode);
  if (out < 0) return errno;
  int err = 0;
  *bytes = 0;
  if (::ioctl(out, FICLONE, in) == 0) {
    *bytes = size;
  } else {
    bool kernel = true;
    std::vector<char> buf;
    for (;;) {
      ssize_t n;
      if (kernel) {
        loff_t from = static_cast<loff_t>(*bytes), at = from;
        n = ::copy_file_range(in, &from, out, &at, kCopyStep, 0);
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
          kernel = false;  // not between these files: the bytes go through here
          buf.resize(256 * 1024);
          continue;
        }
      } else {
        n = ::pread(in, buf.data(), buf.size(), static_cast<off_t>(*bytes));
        if (n > 0 && !WriteAll(out, buf.data(), static_cast<size_t>(n))) n = -1;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      if (n == 0) break;
      *bytes += static_cast<uint64_t>(n);
      progress->At(*bytes);
    }
  }
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  return err;
}

// The copy of `name` in `gen` when it can stand for the live file of
// `live` identity: the live file is unchanged since that copy was taken
// (and its times are older than the generation, see data/backups.h), and
// the copy is still a regular file of its size.
const BACKUP_File* Unchanged(const BACKUP_Generation* gen, const std::string& name,
                             const BACKUP_Identity& live) {
  if (gen == nullptr || gen->number == 0 || !live.known) return nullptr;
  const BACKUP_File* f = gen->Find(name);
  if (f == nullptr || !f->identity.known || !(f->identity == live)) return nullptr;
  if (live.modified_ns >= gen->made_ns || live.changed_ns >= gen->made_ns) return nullptr;
  struct stat st;
  if (::lstat((gen->path / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) != f->bytes)
    return nullptr;
  return f;
}

int WriteFileSynced(const fs::path& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return errno;
  int err = WriteAll(fd, text.data(), text.size()) ? 0 : errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// Removes the generations beyond the newest BACKUP_KEEP, except pinned ones
// (which take no place among those kept) and the copies of earlier versions.
void Prune(const fs::path& dir) {
  std::vector<BACKUP_Generation> gens = BACKUP_List(dir);
  int numbered = 0;
  for (auto it = gens.rbegin(); it != gens.rend(); ++it) {
    if (it->number == 0 || it->pinned) continue;
    if (++numbered <= BACKUP_KEEP) continue;
    std::error_code ec;
    fs::remove_all(it->path, ec);
  }
}

}  // namespace

BACKUP_Outcome BACKUP_Make(const fs::path& dir, const BACKUP_Request& request, std::FILE* progress_out) {
  BACKUP_Outcome outcome;
  auto failed = [&](const std::string& what, int err) {
    outcome.number = 0;
    outcome.what = what;
    outcome.err = err;
    return outcome;
  };
  const fs::path target = dir / BACKUP_DIR;
  if (::mkdir(target.c_str(), kDirMode) != 0 && errno != EEXIST) return failed(BACKUP_DIR, errno);
  std::error_code ec;
  if (!fs::is_directory(target, ec)) return failed(BACKUP_DIR, ENOTDIR);

  std::vector<std::string> names;
  fs::directory_iterator it(dir, ec);
  if (ec) return failed(dir.string(), ec.value());
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    std::error_code kind;
    bool wanted = request.journals ? BACKUP_IsGenerationFile(name) : BACKUP_IsDataFile(name);
    if (wanted && entry.is_regular_file(kind)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());

  // The next number, past every generation and every unfinished one.
  int number = 0;
  for (fs::directory_iterator g(target, ec), end; !ec && g != end; g.increment(ec)) {
    std::string name = g->path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
      std::error_code rm;
      fs::remove_all(g->path(), rm);  // a start that stopped half way
      name.resize(name.size() - 5);
    }
    if (name.rfind("gen-", 0) == 0) number = std::max(number, std::atoi(name.c_str() + 4));
  }
  const std::string gen_name = BACKUP_GenerationName(number + 1);
  const std::string gen_where = BACKUP_DIR + std::string("/") + gen_name;
  const fs::path part = target / (gen_name + ".part");
  if (::mkdir(part.c_str(), kDirMode) != 0) return failed(gen_where, errno);
  auto give_up = [&](const std::string& what, int err) {
    std::error_code rm;
    fs::remove_all(part, rm);
    return failed(what, err);
  };
  // Unchanged files share the newest generation's copies.
  std::vector<BACKUP_Generation> gens = BACKUP_List(dir);
  const BACKUP_Generation* newest = gens.empty() ? nullptr : &gens.back();
  std::vector<BACKUP_File> files;
  for (const std::string& name : names) {
    BACKUP_File f;
    f.name = name;
    int in = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hang
    if (in < 0) return give_up(name, errno);
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(in);
      return give_up(name, EINVAL);
    }
    // Taken before the copy: a change while it is made shows at the next start.
    f.identity = BACKUP_Identify(in);
    const BACKUP_File* same = Unchanged(newest, name, f.identity);
    if (same != nullptr && ::link((newest->path / name).c_str(), (part / name).c_str()) == 0) {
      f.bytes = same->bytes;
      f.records = same->records;
    } else {
      // No link (another file system, too many links): a copy of its own.
      Progress progress(progress_out, name, BACKUP_RecordCount(dir / name),
                        static_cast<uint64_t>(st.st_size));
      int err = CopyOne(in, static_cast<uint64_t>(st.st_size), part / name, &progress, &f.bytes);
      if (err != 0) {
        ::close(in);
        return give_up(name, err);
      }
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0)
        f.records = BACKUP_RecordCount(part / name);
    }
    ::close(in);
    files.push_back(f);
  }
  int err = WriteFileSynced(part / BACKUP_MANIFEST, BACKUP_Manifest(BACKUP_ManifestDate(std::time(nullptr)), files, request.restore_of));
  // Pinned before it is listed: no start may prune it in between.
  if (err == 0 && !request.pin.empty()) err = WriteFileSynced(part / BACKUP_PINNED, request.pin + "\n");
  if (err == 0) err = SyncPath(part);
  if (err != 0) return give_up(gen_where, err);
  if (::rename(part.c_str(), (target / gen_name).c_str()) != 0) return give_up(gen_where, errno);
  SyncPath(target);  // the new generation's name survives a power cut
  outcome.number = number + 1;
  return outcome;
}

int BACKUP_Run(const fs::path& dir, std::FILE* report) {
  BACKUP_Outcome made = BACKUP_Make(dir, BACKUP_Request(), report);
  if (made.number == 0) {
    Report(report, made.what, made.err);
    return 1;
  }
  Prune(dir);
  return 0;
}

bool BACKUP_CheckLosses(const fs::path& dir, std::FILE* report, std::FILE* answer) {
  std::vector<BACKUP_Loss> losses = BACKUP_FindLosses(dir);
  if (losses.empty()) return true;
  std::string pin;
  for (const BACKUP_Loss& loss : losses) {
    std::string line = BACKUP_LossLine(loss);
    if (report) std::fprintf(report, "\n%s", line.c_str());
    pin += line + "\n";
  }
  // The generation stays, however many starts follow.
  if (losses[0].generation.number > 0) {
    std::ofstream(losses[0].generation.path / BACKUP_PINNED, std::ios::app) << pin;
  }
  if (!answer || !isatty(fileno(answer))) {
    if (report) std::fflush(report);
    return true;
  }
  if (report) {
    std::fputs("\nPress Enter to go on without them (the backup is kept), or Q and Enter to end here: ",
               report);
    std::fflush(report);
  }
  char line[64];
  if (!std::fgets(line, sizeof line, answer)) return true;
  return !(line[0] == 'q' || line[0] == 'Q');
}
