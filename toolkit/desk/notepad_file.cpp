// The notepad's file and search work (see notepad_file.h).
#include "toolkit/desk/notepad_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// Moves text between disk and memory for an editor that keeps one byte per character. Reading and
// writing work on file descriptors and share one helper, which fills the optional reason and
// returns false. Converting between UTF-8 and single bytes is a separate step that neither of them
// takes, so a caller decodes after reading and encodes before writing. Finding text is a plain
// scan, run a second time from the start when the first finds nothing.
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

bool SameChar(char a, char b, bool match_case) {
  if (match_case) return a == b;
  // tolower is defined for unsigned char values and EOF only, so a negative char has to be
  // converted first.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

size_t Search(const std::string& text, const std::string& needle, size_t from, size_t to,
              bool match_case) {
  // Without this test the unsigned subtraction below would wrap around.
  if (needle.size() > text.size()) return std::string::npos;
  // The last start at which the needle still fits: 7 for a text of 10 and a needle of 3. It keeps
  // text[i + k] in range, and a `from` beyond it yields npos.
  size_t last = std::min(to, text.size() - needle.size());
  for (size_t i = from; i <= last; ++i) {
    size_t k = 0;
    while (k < needle.size() && SameChar(text[i + k], needle[k], match_case)) ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

bool NOTE_ReadFile(const std::string& path, std::string* text, std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(why, std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may change errno.
    int err = errno;
    ::close(fd);
    return Fail(why, std::strerror(err));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(why, "is a directory");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(why, "is not a text file");
  }
  std::string data;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return Fail(why, std::strerror(err));
    }
    if (n == 0) break;
    // Counts the bytes really read, not st_size, so the limit holds even if the file grows
    // meanwhile. After 16384 bytes another 16383 pass; one more is refused before it is appended.
    if (data.size() + static_cast<size_t>(n) > NOTE_MAX_FILE) {
      ::close(fd);
      return Fail(why, "is too large for the notepad");
    }
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (data.find('\0') != std::string::npos) return Fail(why, "is not a text file");
  *text = std::move(data);
  return true;
}

bool NOTE_DecodeUtf8(const std::string& bytes, std::string* latin1) {
  std::string out;
  out.reserve(bytes.size());
  bool wide = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // Only the two-byte forms of U+0080..U+00FF (lead bytes C2 and C3).
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= bytes.size()) return false;
    unsigned char d = static_cast<unsigned char>(bytes[i + 1]);
    if ((d & 0xC0) != 0x80) return false;
    // The lead byte supplies the top two bits and the second byte the low six: C3 A9 becomes (3 <<
    // 6) | 0x29, which is E9.
    out.push_back(static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F)));
    wide = true;
    ++i;
  }
  // Plain ASCII is the same in both forms, so there is nothing to decode.
  if (!wide) return false;
  *latin1 = std::move(out);
  return true;
}

std::string NOTE_EncodeUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // The reverse split: E9 gives C0 | 3 = C3, then 80 | 29 = A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool NOTE_WriteFile(const std::string& path, const std::string& text, std::string* why) {
  mode_t mode = 0666;  // narrowed by the umask
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode)) return Fail(why, "is a directory");
    mode = st.st_mode & 07777;
  }
  const std::string part = path + ".part";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return Fail(why, std::strerror(errno));
  if (existed) ::fchmod(fd, mode);  // the umask must not narrow an existing file's bits
  int err = 0;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // write may take fewer bytes than offered; the loop goes on with the rest.
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // Closing can report a late write error, so it counts too, but an earlier error is kept. The
  // rename happens only while err is still 0.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(part.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(part.c_str());
    return Fail(why, std::strerror(err));
  }
  return true;
}

size_t NOTE_Find(const std::string& text, const std::string& needle, size_t from, bool match_case) {
  if (needle.empty() || needle.size() > text.size()) return std::string::npos;
  if (from > text.size()) from = text.size();
  size_t at = Search(text, needle, from, text.size(), match_case);
  // Covers the starts before `from`; a match may still run across it. Testing from > 0 keeps from
  // - 1 from wrapping.
  if (at == std::string::npos && from > 0) at = Search(text, needle, 0, from - 1, match_case);
  return at;
}
