// The start-up backup of the data files into temp1 (see backup.h).
#include "app/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Backups hold the same personal data as the files: owner only.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirMode = 0700;

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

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

// Copies `from` to `part`, syncs it and renames it to `to`. Returns 0 or an
// errno value; on failure the partial file is removed and `to` is untouched.
int CopyOne(const fs::path& from, const fs::path& part, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  std::vector<char> buf(64 * 1024);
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
  }
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err == 0 && ::rename(part.c_str(), to.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(part.c_str());
  return err;
}

}  // namespace

bool BACKUP_IsDataFile(const std::string& name) {
  return EndsWith(name, ".dat") || EndsWith(name, ".idx");
}

int BACKUP_Run(const fs::path& dir, std::FILE* report) {
  const fs::path target = dir / BACKUP_DIR;
  if (::mkdir(target.c_str(), kDirMode) != 0 && errno != EEXIST) {
    Report(report, BACKUP_DIR, errno);
    return 1;
  }
  std::error_code ec;
  if (!fs::is_directory(target, ec)) {
    Report(report, BACKUP_DIR, ENOTDIR);
    return 1;
  }

  std::vector<std::string> names;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    Report(report, dir.string(), ec.value());
    return 1;
  }
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    std::error_code kind;
    if (BACKUP_IsDataFile(name) && entry.is_regular_file(kind)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());

  int failures = 0;
  for (const std::string& name : names) {
    int err = CopyOne(dir / name, target / (name + ".part"), target / name);
    if (err != 0) {
      Report(report, name, err);
      ++failures;
    }
  }
  if (failures == 0) {
    // Make the renames themselves durable.
    int d = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
  }
  return failures;
}
