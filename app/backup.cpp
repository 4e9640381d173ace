// The start-up backup of the data files into a new generation (see backup.h).
#include "app/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Backups hold the same personal data as the files: owner only.
constexpr mode_t kFileMode = 0600;
// Directories also need the owner's search bit, without which no file could be created or opened
// inside them.
constexpr mode_t kDirMode = 0700;
// Files of at least this many records show their progress on a terminal.
constexpr int64_t kProgressRecords = 5000;

// Takes the error as a value, so the caller picks the errno to show before later calls can change
// it. A null stream drops the message.
void Report(std::FILE* report, const std::string& what, int err) {
  if (!report) return;
  std::fprintf(report, "\nBackup of %s failed: %s !!!", what.c_str(), std::strerror(err));
  std::fflush(report);
}

// Writes all of `len` bytes; false with errno set on failure.
bool WriteAll(int fd, const char* buf, size_t len) {
  // write may take fewer bytes than asked, so the loop moves on by what was accepted: of 262144
  // bytes with 100000 written, 162144 remain for the next turn.
  while (len > 0) {
    ssize_t n = ::write(fd, buf, len);
    if (n < 0) {
      // A signal arrived before anything was written; the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    buf += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Opening read-only lets this work on directories too. Syncing a directory makes the names in it
// durable, which syncing the files alone does not promise. Returns 0 or an errno value.
int SyncPath(const fs::path& p) {
  int d = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (d < 0) return errno;
  // The error is saved before the close, which could overwrite errno.
  int err = ::fsync(d) != 0 ? errno : 0;
  ::close(d);
  return err;
}

// A line that counts up on a terminal: "kdb001.dat: 12000 of 50000 records".
class Progress {
 public:
  // A null out_ is the switch that turns the display off: no stream, not a terminal, or too few
  // records.
  Progress(std::FILE* out, const std::string& name, int64_t records, uint64_t bytes)
      : out_(out && isatty(fileno(out)) && records >= kProgressRecords ? out : nullptr),
        name_(name), records_(records), bytes_(bytes) {}
  void At(uint64_t done) {
    // An empty file would otherwise divide by zero below.
    if (!out_ || bytes_ == 0) return;
    // The number is an estimate from the share of bytes copied, as no record is parsed: 262144 of
    // 1048576 bytes in a file of 50000 records shows 12500.
    int64_t n = static_cast<int64_t>(static_cast<double>(done) / static_cast<double>(bytes_) *
                                     static_cast<double>(records_));
    std::fprintf(out_, "\r%s: %lld of %lld records", name_.c_str(), static_cast<long long>(n),
                 static_cast<long long>(records_));
    std::fflush(out_);
    shown_ = true;
  }
  ~Progress() {
    // shown_ is set only after a write to out_, so out_ cannot be null here.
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

// Copies `from` to the new file `to` and syncs it. Returns 0 or an errno
// value; *bytes receives the size copied.
int CopyOne(const fs::path& from, const fs::path& to, std::FILE* report, uint64_t* bytes) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hang
  if (in < 0) return errno;
  struct stat st;
  // The type is checked on the open descriptor, so it belongs to the very file that is read,
  // whatever the name points to by now.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = errno ? errno : EINVAL;
    ::close(in);
    return err;
  }
  // O_EXCL makes an existing target an error instead of overwriting it.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  // Destroyed on return, so the counting line is gone before the caller reports a failure.
  Progress progress(report, from.filename().string(), BACKUP_RecordCount(from),
                    static_cast<uint64_t>(st.st_size));
  int err = 0;
  *bytes = 0;
  std::vector<char> buf(256 * 1024);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buf.data(), static_cast<size_t>(n))) {
      err = errno;
      break;
    }
    *bytes += static_cast<uint64_t>(n);
    progress.At(*bytes);
  }
  // Only a complete copy is worth syncing; the first error is the one kept.
  if (err == 0 && ::fsync(out) != 0) err = errno;
  // close can still report a failed write, so its result counts unless an earlier error is already
  // held.
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  return err;
}

// Unlike CopyOne, this replaces the content of an existing file. Returns 0 or an errno value.
int WriteFileSynced(const fs::path& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return errno;
  int err = WriteAll(fd, text.data(), text.size()) ? 0 : errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// Local time; an empty string when the conversion fails.
std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm;
  char buf[32];
  if (!localtime_r(&t, &tm) || !std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm)) return "";
  return buf;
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

BACKUP_Outcome BACKUP_Make(const fs::path& dir, const BACKUP_Request& request, std::FILE* progress) {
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
  std::vector<BACKUP_File> files;
  for (const std::string& name : names) {
    BACKUP_File f;
    f.name = name;
    int err = CopyOne(dir / name, part / name, progress, &f.bytes);
    if (err != 0) return give_up(name, err);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0)
      f.records = BACKUP_RecordCount(part / name);
    files.push_back(f);
  }
  int err = WriteFileSynced(part / BACKUP_MANIFEST, BACKUP_Manifest(Now(), files, request.restore_of));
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
    // Append mode creates the file when missing and keeps the lines of earlier starts.
    std::ofstream(losses[0].generation.path / BACKUP_PINNED, std::ios::app) << pin;
  }
  // Without a terminal nobody can answer, so the losses are reported and pinned but start-up goes
  // on.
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
  // End of input counts as going on; only a line whose first character is q or Q ends the program.
  if (!std::fgets(line, sizeof line, answer)) return true;
  return !(line[0] == 'q' || line[0] == 'Q');
}
