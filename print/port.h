// The printer port: where the spool printer's bytes go, and the printer's
// status as the program tests it.
//
// Every back end answers with one status byte laid out like the PC
// printer service's (the PRN_* bits below). A call that reports
// PRN_OUT_OF_PAPER, PRN_IO_ERROR or PRN_TIME_OUT did not take its byte: the
// caller sends the same byte again or gives up. Back ends:
//
//   cups[:QUEUE]   the default: a job on the user's default CUPS destination
//                  (or QUEUE), sent as text/plain when the printing ends;
//                  the destination's state and reasons give the status
//   device:PATH    a printer device such as /dev/usb/lp0, written directly;
//                  status through the kernel's LPGETSTATUS; never blocks
//   file:PATH      the bytes as they would reach the printer, into PATH: a
//                  file of the user's own, created owner-only (an existing
//                  one is made so); a symbolic link, another user's file or
//                  anything but a regular file is refused
//
// The CUPS back end converts the bytes (the records' ISO 8859-1) to UTF-8
// for its text job; the file and device back ends keep them as they are.
//
// The setting comes from the environment variable ORVALIS_PRINTER, else
// from the printer set-up kept in the data directory (print/setup.h); none
// means cups. An unknown setting gives a port that always reports an I/O
// error, so the user sees the printer prompt and can give up.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Status bits, as the program names them.
enum : int {
  maskbusy = 0x80,  // not busy
  maskack = 0x40,   // acknowledge
  maskout = 0x20,   // out of paper
  masksel = 0x10,   // selected
  maskio = 0x08,    // I/O error
  masktout = 0x01,  // time-out
};
inline constexpr int PRN_READY = maskbusy | masksel;
// A status with a bit that stops the printing (a bit counts as set when
// the status ANDed with its mask equals the mask).
inline bool PRN_Failed(int st) {
  return (st & maskout) == maskout || (st & maskio) == maskio || (st & masktout) == masktout;
}

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Prepares a printing (or starts it over after the user gave up).
  virtual int init() = 0;
  // The printer's status now.
  virtual int status() = 0;
  // Sends one byte; the status after it. An error status: not taken.
  virtual int put(unsigned char ch) = 0;
  // Every byte has been sent: delivers what the port still holds. An error
  // status: nothing is lost, end() may be called again.
  virtual int end() = 0;
  // The user gave up: what is held is dropped (a queued job is cancelled)
  // and the port takes nothing more until init().
  virtual void abandon() = 0;
  // Why the last failed status failed, in one line of plain words ("" when
  // the port cannot tell).
  virtual std::string problem() const { return problem_; }
  // Where the last finished printing went ("Sent to office, job 12"); ""
  // when the port has nothing to say.
  virtual std::string delivered() const { return delivered_; }

 protected:
  std::string problem_;
  std::string delivered_;
};

// The port named by `setting` (see above; null or "" is cups).
std::unique_ptr<PrinterPort> PRN_OpenPort(const char* setting);
// The port of the ORVALIS_PRINTER setting, else of the printer set-up.
std::unique_ptr<PrinterPort> PRN_OpenConfiguredPort();

// Opens `path` for writing as a file of the user's own: created owner-only
// when missing, never through a symbolic link, refused when it is another
// user's, has other names (hard links) or is not a regular file; an
// existing one is made owner-only and emptied. The descriptor, or -1 with
// the reason in plain words in `why`.
int PRN_OpenOwnFile(const std::string& path, std::string* why);

// Back ends, for PRN_OpenPort and the tests.
std::unique_ptr<PrinterPort> PRN_CupsPort(const std::string& queue);  // "" default
std::unique_ptr<PrinterPort> PRN_DevicePort(const std::string& path);
std::unique_ptr<PrinterPort> PRN_FilePort(const std::string& path);

// Maps a CUPS destination's state to status bits: `state` the value of
// printer-state ("3" idle, "4" processing, "5" stopped), `reasons` that of
// printer-state-reasons, `accepting` that of printer-is-accepting-jobs
// (null: not given).
int PRN_CupsStatus(const char* state, const char* reasons, const char* accepting);
// The same state in one line of plain words, for a status that failed.
std::string PRN_CupsProblem(const char* queue, const char* state, const char* reasons,
                            const char* accepting);

// The CUPS destinations (queues and classes) the user can print to, the
// default one marked. Empty, with the reason in `why`, when there are none
// or no scheduler answers.
struct PRN_Destination {
  std::string name;
  bool is_default = false;
};
std::vector<PRN_Destination> PRN_CupsDestinations(std::string* why);
// Maps the kernel's printer status byte (LPGETSTATUS) to status bits.
int PRN_DeviceStatus(int lp_status);

// A port for tests: the bytes taken, with statuses scripted per byte.
// script[k] lists the statuses that the attempts at the k-th byte taken
// (from 0, over the whole life of the port) meet in turn, before the byte
// goes through; status() shows the next of them without using it up.
struct FakePort : PrinterPort {
  std::vector<std::vector<int>> script;
  std::vector<int> end_script;  // statuses met by end() in turn
  std::string taken;            // every byte taken, in order
  int inits = 0, ends = 0, abandons = 0, attempts = 0;
  bool abandoned = false;

  int init() override;
  int status() override;
  int put(unsigned char ch) override;
  int end() override;
  void abandon() override;
};
