// The port settings, the status maps, and the file, device and test back
// ends (the CUPS one is in port_cups.cpp).
#include "print/port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "print/port_internal.h"
#include "print/setup.h"

namespace {

constexpr int kFailed = maskbusy | maskio;

// The kernel's printer lines (LPGETSTATUS) of a failed status, in words.
std::string PRN_DeviceProblem(const std::string& path, int lp) {
  if (lp & LP_POUTPA) return "The printer at " + path + " is out of paper.";
  if (!(lp & LP_PSELECD)) return "The printer at " + path + " is off line (not selected).";
  return "The printer at " + path + " reports an error (paper jam, open cover or no toner?).";
}

// Writes all of `buf` to `fd`, waiting for a device that is slow to take
// it, but at most `wait_ms` in all; what was written leaves `buf`.
int drain(int fd, std::string& buf, int wait_ms) {
  PRN_SigpipeGuard no_sigpipe;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  size_t done = 0;
  int st = PRN_READY;
  while (done < buf.size()) {
    ssize_t n = ::write(fd, buf.data() + done, buf.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      st = kFailed;
      break;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      st = kFailed | masktout;
      break;
    }
    // Some printer drivers have no poll and report ready at once: a short
    // pause keeps that from spinning.
    ::usleep(5000);
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      st = kFailed;
      break;
    }
  }
  buf.erase(0, done);
  return st;
}

// A file: the bytes as they would reach the printer.
class FilePort : public PrinterPort {
 public:
  explicit FilePort(std::string path) : path_(std::move(path)) {}
  ~FilePort() override { close_file(); }

  int init() override {
    close_file();
    buf_.clear();
    problem_.clear();
    fd_ = PRN_OpenOwnFile(path_, &problem_);
    return fd_ < 0 ? kFailed : PRN_READY;
  }
  int status() override { return fd_ < 0 ? kFailed : PRN_READY; }
  int put(unsigned char ch) override {
    if (fd_ < 0) return kFailed;
    if (buf_.size() >= kChunk) {
      int st = write_out();
      if (PRN_Failed(st)) return st;
    }
    buf_.push_back(static_cast<char>(ch));
    return PRN_READY;
  }
  int end() override {
    if (fd_ < 0) return kFailed;
    int st = write_out();
    if (PRN_Failed(st)) return st;
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      problem_ = path_ + " cannot be written: " + std::strerror(errno) + ".";
      return kFailed;
    }
    return PRN_READY;  // the user's own file: nothing to announce
  }
  // What was taken has reached the "printer": it stays in the file.
  void abandon() override {
    if (fd_ >= 0) drain(fd_, buf_, 0);
    close_file();
  }

 private:
  static constexpr size_t kChunk = 8192;
  int write_out() {
    errno = 0;
    int st = drain(fd_, buf_, 0);
    if (PRN_Failed(st))
      problem_ = path_ + " cannot be written: " + std::strerror(errno ? errno : EIO) + ".";
    return st;
  }
  void close_file() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buf_.clear();
  }
  std::string path_;
  std::string buf_;
  int fd_ = -1;
};

// A printer device written directly. The device is opened non-blocking and
// a write waits a few seconds at most, so a printer that is off or jammed
// shows the prompt instead of freezing the screen. The status is read from
// the kernel when a printing starts and after each chunk or error, not for
// every byte (a USB printer answers each query over the bus).
class DevicePort : public PrinterPort {
 public:
  explicit DevicePort(std::string path) : path_(std::move(path)) {}
  ~DevicePort() override { close_device(); }

  int init() override {
    close_device();
    delivered_.clear();
    open_device();
    return status();
  }
  int status() override {
    if (fd_ < 0 && !open_device()) return kFailed;
    if (!fresh_) {
      int lp = 0;
      if (::ioctl(fd_, LPGETSTATUS, &lp) == 0) {
        status_ = PRN_DeviceStatus(lp);
        if (PRN_Failed(status_)) problem_ = PRN_DeviceProblem(path_, lp);
      } else if (errno == ENOTTY || errno == EINVAL) {
        status_ = PRN_READY;  // not a printer port (a pipe, a file): nothing to ask
      } else {
        status_ = kFailed;
        problem_ = "The printer at " + path_ + " does not answer (off or unplugged).";
      }
      fresh_ = true;
    }
    return status_;
  }
  int put(unsigned char ch) override {
    int st = status();
    if (!PRN_Failed(st) && buf_.size() >= kChunk) st = flush();
    if (PRN_Failed(st)) {
      fresh_ = false;
      return st;
    }
    buf_.push_back(static_cast<char>(ch));
    return st;
  }
  int end() override {
    int st = status();
    if (!PRN_Failed(st)) st = flush();
    if (PRN_Failed(st)) {
      fresh_ = false;
      return st;
    }
    close_device();
    delivered_ = "Sent to " + path_;
    return PRN_READY;
  }
  void abandon() override { close_device(); }

 private:
  static constexpr size_t kChunk = 512;
  static constexpr int kWaitMs = 3000;

  bool open_device() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    fresh_ = false;
    if (fd_ < 0) {
      const int e = errno;
      if (e == ENOENT)
        problem_ = "There is no device " + path_ + ".";
      else if (e == ENXIO || e == ENODEV)
        problem_ = "Nothing answers at " + path_ + " (the printer is off or unplugged).";
      else if (e == EACCES || e == EPERM)
        problem_ = path_ + " cannot be opened: permission denied (the lp group may be needed).";
      else
        problem_ = path_ + " cannot be opened: " + std::strerror(e) + ".";
      return false;
    }
    // A printer is a device (or a pipe to one): a plain file under the name
    // would be overwritten from its start.
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
      problem_ = path_ + " is not a printer device (for a file, use file:" + path_ + ").";
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    return true;
  }
  void close_device() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buf_.clear();
    fresh_ = false;
  }
  int flush() {
    errno = 0;
    int st = drain(fd_, buf_, kWaitMs);
    if ((st & masktout) == masktout)
      problem_ = "The printer at " + path_ + " took nothing for " + std::to_string(kWaitMs / 1000) +
                 " seconds.";
    else if (PRN_Failed(st))
      problem_ = path_ + " cannot be written: " + std::strerror(errno ? errno : EIO) + ".";
    fresh_ = false;
    return st;
  }

  std::string path_;
  std::string buf_;
  int fd_ = -1;
  int status_ = kFailed;
  bool fresh_ = false;
};

// No usable setting: every call is an I/O error.
class DeadPort : public PrinterPort {
 public:
  explicit DeadPort(const std::string& setting) {
    problem_ = "The printer setting \"" + setting +
               "\" is not one of cups, cups:QUEUE, device:PATH, file:PATH.";
  }
  int init() override { return kFailed; }
  int status() override { return kFailed; }
  int put(unsigned char) override { return kFailed; }
  int end() override { return kFailed; }
  void abandon() override {}
};

bool starts_with(const char* s, const char* prefix, const char** rest) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(s, prefix, n) != 0) return false;
  *rest = s + n;
  return true;
}

}  // namespace

PRN_SigpipeGuard::PRN_SigpipeGuard() {
  sigset_t pipe_only, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &before_);
  was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

PRN_SigpipeGuard::~PRN_SigpipeGuard() {
  if (!was_pending_) {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    const timespec now = {0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &now) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int PRN_DeviceStatus(int lp) {
  // The kernel gives the port's lines as they are: BUSY inverted (set when
  // not busy), SELECT high when on line, nERROR low on an error, PAPER-OUT
  // high when empty. A printer out of paper also lowers nERROR: that is
  // the paper prompt alone.
  const bool out = lp & LP_POUTPA, selected = lp & LP_PSELECD, error = !(lp & LP_PERRORP);
  int st = lp & (LP_PBUSY | LP_PACK);
  if (selected) st |= masksel;
  if (out)
    st |= maskout;
  else if (error || !selected)
    st |= maskio;
  return st;
}

std::unique_ptr<PrinterPort> PRN_FilePort(const std::string& path) {
  return std::make_unique<FilePort>(path);
}

std::unique_ptr<PrinterPort> PRN_DevicePort(const std::string& path) {
  return std::make_unique<DevicePort>(path);
}

std::unique_ptr<PrinterPort> PRN_OpenPort(const char* setting) {
  const char* rest = nullptr;
  if (!setting || !*setting || std::strcmp(setting, "cups") == 0) return PRN_CupsPort("");
  if (starts_with(setting, "cups:", &rest)) return PRN_CupsPort(rest);
  if (starts_with(setting, "device:", &rest) && *rest) return PRN_DevicePort(rest);
  if (starts_with(setting, "file:", &rest) && *rest) return PRN_FilePort(rest);
  return std::make_unique<DeadPort>(setting);
}

std::unique_ptr<PrinterPort> PRN_OpenConfiguredPort() {
  return PRN_OpenPort(PRN_ActiveSetting().c_str());
}

int PRN_OpenOwnFile(const std::string& path, std::string* why) {
  // O_NOFOLLOW: never through a symbolic link; O_NONBLOCK: a FIFO under the
  // name cannot hang the program; nothing is emptied before the checks.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                  0600);
  if (fd < 0) {
    const int e = errno;
    if (e == ELOOP)
      *why = path + " is a symbolic link: nothing is written through it.";
    else if (e == ENXIO)
      *why = path + " is not a regular file.";
    else if (e == ENOENT)
      *why = "The directory of " + path + " does not exist.";
    else
      *why = path + " cannot be written: " + std::strerror(e) + ".";
    return -1;
  }
  struct stat st;
  std::string refusal;
  if (::fstat(fd, &st) != 0)
    refusal = path + " cannot be written: " + std::strerror(errno) + ".";
  else if (!S_ISREG(st.st_mode))
    refusal = path + " is not a regular file.";
  else if (st.st_uid != ::geteuid())
    refusal = path + " belongs to another user.";
  else if (st.st_nlink != 1)
    refusal = path + " has other names (hard links): nothing is written to it.";
  else if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0)
    refusal = path + " cannot be written: " + std::strerror(errno) + ".";
  if (!refusal.empty()) {
    ::close(fd);
    *why = refusal;
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// ---- The test port ------------------------------------------------------------

int FakePort::init() {
  ++inits;
  abandoned = false;
  return PRN_READY;
}

int FakePort::status() {
  size_t k = taken.size();
  if (abandoned) return kFailed;
  if (k < script.size() && !script[k].empty()) return script[k].front();
  return PRN_READY;
}

int FakePort::put(unsigned char ch) {
  ++attempts;
  if (abandoned) return kFailed;
  size_t k = taken.size();
  if (k < script.size() && !script[k].empty()) {
    int st = script[k].front();
    script[k].erase(script[k].begin());
    if (PRN_Failed(st)) return st;
  }
  taken.push_back(static_cast<char>(ch));
  return PRN_READY;
}

int FakePort::end() {
  ++ends;
  if (abandoned) return kFailed;
  if (!end_script.empty()) {
    int st = end_script.front();
    end_script.erase(end_script.begin());
    if (PRN_Failed(st)) return st;
  }
  return PRN_READY;
}

void FakePort::abandon() {
  ++abandons;
  abandoned = true;
}
