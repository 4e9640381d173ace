// A progress line for the maintenance tool: on a terminal, one line that
// counts up in place ("kdb001.dat: 12000 of 50000 records"), shown only for
// files of many records and wiped when done; nothing when the output is
// not a terminal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace datatool {

class Progress {
 public:
  static constexpr uint64_t kManyRecords = 5000;

  Progress(std::ostream& out, bool terminal) : out_(out), on_(terminal) {}
  ~Progress() { Done(); }
  // `done` of `total` records of `name`; shown every 1000 records.
  void Count(const std::string& name, uint64_t done, uint64_t total) {
    if (!on_ || total < kManyRecords) return;
    if (shown_ && done / 1000 == last_ / 1000 && done < total) return;
    last_ = done;
    out_ << '\r' << name << ": " << done << " of " << total << " records" << std::flush;
    shown_ = true;
  }
  // Wipes the line, so that what follows starts on a clean one.
  void Done() {
    if (shown_) out_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& out_;
  bool on_;
  bool shown_ = false;
  uint64_t last_ = 0;
};

}  // namespace datatool
