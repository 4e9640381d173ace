// The kept printer choice: "printer.conf" in the data directory.
#include "print/setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "print/port.h"

namespace {

std::string saved;  // the setting chosen in the program, "" none

// A setting is one line of printable characters.
bool plain_line(const std::string& s) {
  if (s.empty() || s.size() > size_t(PRN_SETUP_MAX)) return false;
  // Bytes from 128 up pass, so a path in UTF-8 can be kept; a tab or newline is refused.
  for (unsigned char ch : s)
    if (ch < 32 || ch == 127) return false;
  return true;
}

}  // namespace

const std::string& PRN_SavedSetting() { return saved; }

std::string PRN_ActiveSetting() {
  const char* env = std::getenv("ORVALIS_PRINTER");
  if (env && *env) return env;
  return saved;
}

int PRN_LoadSetup() {
  saved.clear();
  // O_NONBLOCK keeps a FIFO of this name from holding up the open until a writer appears;
  // O_NOFOLLOW makes the open fail on a symbolic link.
  int fd = ::open(PRN_SETUP_FILE, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st;
  std::string text;
  // Checked on the open descriptor, so the answers hold for the very file that is read. The limit
  // is also the size of the buffer: 1024 characters, the newline and one byte more.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      st.st_size <= PRN_SETUP_MAX + 2) {
    char buf[PRN_SETUP_MAX + 2];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) text.assign(buf, size_t(n));
  }
  ::close(fd);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!plain_line(text)) return 0;
  saved = text;
  return 1;
}

int PRN_SaveSetup(const std::string& setting, std::string* why) {
  if (!plain_line(setting)) {
    *why = "A printer setting is one line of at most " + std::to_string(PRN_SETUP_MAX) +
           " characters.";
    return 0;
  }
  const std::string temp = std::string(PRN_SETUP_FILE) + ".new";
  ::unlink(temp.c_str());  // a leftover of a start that failed midway
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = std::string(PRN_SETUP_FILE) + " cannot be written: " + std::strerror(errno) + ".";
    return 0;
  }
  const std::string line = setting + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // The data is flushed before the rename puts it in place of the old file. `ok` stands last so
  // that fsync and close run even after a failed write.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), PRN_SETUP_FILE) == 0;
  if (!ok) {
    *why = std::string(PRN_SETUP_FILE) + " cannot be written: " + std::strerror(errno) + ".";
    ::unlink(temp.c_str());
    return 0;
  }
  // Set only after the rename, so a failed save leaves the old choice in force.
  saved = setting;
  return 1;
}

void PRN_ResetSetup() { saved.clear(); }
