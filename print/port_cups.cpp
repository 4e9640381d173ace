// The CUPS back end: one job per printing on the default destination (or a
// named queue), sent as UTF-8 text (text/plain;charset=utf-8) so that CUPS
// renders it for any printer; the records' ISO 8859-1 bytes are converted.
//
// The bytes are held (as UTF-8, converted as they come) until the printing
// ends and then sent as one document; a printing the user gives up never
// becomes a job. They are held in an unnamed owner-only file beside the
// spool file, one piece at a time in memory, so a report of any size costs
// the program a few kilobytes. The destination's state is read when a printing starts,
// after every error (so OK really looks again) and just before the job is
// sent.
#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "print/port.h"
#include "print/port_internal.h"

namespace {

constexpr int kFailed = maskbusy | maskio;
constexpr const char* kJobTitle = "Personal Orvalis report";
constexpr const char* kDocName = "tempfile.000";
constexpr const char* kFormat = "text/plain;charset=utf-8";

// Appends the ISO 8859-1 byte `ch` as UTF-8: every byte is the character
// of that number.
void append_utf8(std::string& out, unsigned char ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// The job's text: pieces of kPiece bytes gathered in memory and written to
// an unnamed file (O_TMPFILE in the data directory, else the system's
// temporary directory), read back piece by piece when the job is sent.
class JobText {
 public:
  ~JobText() { reset(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    piece_.clear();
    failed_ = false;
    error_ = 0;
  }
  void add(unsigned char ch) {
    append_utf8(piece_, ch);
    if (piece_.size() >= kPiece) flush();
  }
  // Hands every byte to `send` in order; false when the text could not be
  // kept or read back, or `send` refused a piece.
  template <typename Send>
  bool each(Send send) {
    if (fd_ >= 0) {
      std::string chunk(kPiece, '\0');
      for (off_t at = 0;;) {
        ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          failed_ = true;
          error_ = errno;
          return false;
        }
        if (n == 0) break;
        if (!send(chunk.data(), static_cast<size_t>(n))) return false;
        at += n;
      }
    }
    return !failed_ && (piece_.empty() || send(piece_.data(), piece_.size()));
  }
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  void flush() {
    if (failed_) return;
    if (fd_ < 0) fd_ = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      const char* tmp = std::getenv("TMPDIR");
      fd_ = ::open(tmp && *tmp ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    }
    for (size_t at = 0; fd_ >= 0 && at < piece_.size();) {
      ssize_t n = ::write(fd_, piece_.data() + at, piece_.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
      if (at == piece_.size()) {
        piece_.clear();
        return;
      }
    }
    failed_ = true;  // said when the job is sent
    error_ = errno ? errno : ENOSPC;
  }

  static constexpr size_t kPiece = 64 * 1024;
  int fd_ = -1;
  std::string piece_;
  bool failed_ = false;
  int error_ = 0;
};

// Whether a scheduler answers at all (a missing destination and a missing
// scheduler look alike to cupsGetNamedDest).
bool scheduler_answers() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              3000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

// One reason among the comma-separated printer-state-reasons, with or
// without its -report, -warning or -error suffix.
bool has_reason(const char* reasons, const char* reason) {
  if (!reasons) return false;
  const size_t n = std::strlen(reason);
  for (const char* p = reasons; *p;) {
    const char* end = std::strchr(p, ',');
    size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len >= n && std::strncmp(p, reason, n) == 0 &&
        (len == n || std::strncmp(p + n, "-report", len - n) == 0 ||
         std::strncmp(p + n, "-warning", len - n) == 0 ||
         std::strncmp(p + n, "-error", len - n) == 0))
      return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

// libcups would ask for a password on the terminal, under the full-screen
// program: a queue that wants one is a refusal instead.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

class CupsPort : public PrinterPort {
 public:
  explicit CupsPort(std::string queue) : queue_(std::move(queue)) {
    cupsSetPasswordCB2(no_password, nullptr);
  }

  int init() override {
    text_.reset();
    delivered_.clear();
    open_ = true;
    fresh_ = false;
    return status();
  }
  int status() override {
    if (!fresh_) refresh();
    return status_;
  }
  int put(unsigned char ch) override {
    if (!open_) return kFailed;
    int st = status();
    if (PRN_Failed(st)) {
      fresh_ = false;
      return st;
    }
    text_.add(ch);  // held as the job's UTF-8 text
    return st;
  }
  int end() override {
    if (!open_) return kFailed;
    int st = refresh();
    if (!PRN_Failed(st)) st = submit();
    if (PRN_Failed(st)) {
      fresh_ = false;
      return st;
    }
    text_.reset();
    open_ = false;
    return st;
  }
  void abandon() override {
    text_.reset();
    open_ = false;
  }

 private:
  int refresh() {
    PRN_SigpipeGuard no_sigpipe;
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue_.empty() ? nullptr : queue_.c_str(), nullptr);
    if (!dest) {
      status_ = kFailed;  // no such destination, or no scheduler to ask
      if (!scheduler_answers())
        problem_ = "No CUPS scheduler is running (cupsd).";
      else if (!queue_.empty())
        problem_ = "CUPS has no queue \"" + queue_ + "\".";
      else
        problem_ = "CUPS has no default destination (choose one in File > Printer Setup).";
    } else {
      name_ = dest->name;
      const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
      const char* reasons =
          cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
      const char* accepting =
          cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
      status_ = PRN_CupsStatus(state, reasons, accepting);
      if (PRN_Failed(status_)) problem_ = PRN_CupsProblem(name_.c_str(), state, reasons, accepting);
      cupsFreeDests(1, dest);
    }
    fresh_ = true;
    return status_;
  }

  // The held bytes as one job; a job refused on the way is cancelled.
  int submit() {
    PRN_SigpipeGuard no_sigpipe;
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name_.c_str(), kJobTitle, 0, nullptr);
    if (job <= 0) {
      problem_ = "CUPS refused the job on " + name_ + ": " + cupsLastErrorString() + ".";
      return kFailed;
    }
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, name_.c_str(), job, kDocName, kFormat, 1) ==
              HTTP_STATUS_CONTINUE;
    ok = ok && text_.each([](const char* bytes, size_t n) {
      return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes, n) == HTTP_STATUS_CONTINUE;
    });
    // The document is always finished, so the connection is usable again.
    ipp_status_t done = cupsFinishDocument(CUPS_HTTP_DEFAULT, name_.c_str());
    if (ok && done <= IPP_STATUS_OK_EVENTS_COMPLETE) {
      delivered_ = "Sent to " + name_ + ", job " + std::to_string(job);
      return PRN_READY;
    }
    problem_ = !text_.failed() ? "CUPS did not take the job on " + name_ + ": " + cupsLastErrorString() + "."
                    : std::string("The report could not be held for CUPS: ") + std::strerror(text_.error()) + ".";
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name_.c_str(), job, 0);
    return kFailed;
  }

  std::string queue_;
  std::string name_;
  JobText text_;
  int status_ = kFailed;
  bool fresh_ = false;
  bool open_ = false;
};

}  // namespace

int PRN_CupsStatus(const char* state, const char* reasons, const char* accepting) {
  if (has_reason(reasons, "media-empty") || has_reason(reasons, "media-needed"))
    return maskbusy | masksel | maskout;
  const bool stopped = state && std::strcmp(state, "5") == 0;
  const bool refusing = accepting && std::strcmp(accepting, "false") == 0;
  if (stopped || refusing || has_reason(reasons, "offline") || has_reason(reasons, "paused") ||
      has_reason(reasons, "shutdown") || has_reason(reasons, "timed-out"))
    return kFailed;
  return PRN_READY;
}

std::string PRN_CupsProblem(const char* queue, const char* state, const char* reasons,
                            const char* accepting) {
  const std::string name = std::string("The CUPS queue ") + queue;
  const std::string why =
      reasons && *reasons && std::strcmp(reasons, "none") != 0 ? std::string(" (") + reasons + ")" : "";
  if (has_reason(reasons, "media-empty") || has_reason(reasons, "media-needed"))
    return name + " is out of paper" + why + ".";
  if (state && std::strcmp(state, "5") == 0) return name + " is stopped" + why + ".";
  if (accepting && std::strcmp(accepting, "false") == 0)
    return name + " does not accept jobs" + why + ".";
  return name + " cannot print now" + why + ".";
}

std::vector<PRN_Destination> PRN_CupsDestinations(std::string* why) {
  PRN_SigpipeGuard no_sigpipe;
  std::vector<PRN_Destination> out;
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) out.push_back({dests[i].name, dests[i].is_default != 0});
  cupsFreeDests(n, dests);
  if (out.empty() && why)
    *why = scheduler_answers() ? "CUPS has no destinations." : "No CUPS scheduler is running (cupsd).";
  return out;
}

std::unique_ptr<PrinterPort> PRN_CupsPort(const std::string& queue) {
  return std::make_unique<CupsPort>(queue);
}
