// The address-book workload shared by every peer of the benchmark.
//
// Records are generated on the fly from their index, so the harness itself
// holds no copy of the data set and the peak RSS measured for a peer is the
// peer's own. Record `i` belongs to group i / 100 (one last name per group, so
// a prefix scan on the last name finds about 100 records); its first name is
// a bijective mix of `i`, so keys are unique and their order is unrelated to
// the index order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

constexpr int kRecLen = 415;   // address-book record on disk
constexpr int kKeyLen = 70;    // last (35) + first (35)
constexpr int kPrefixLen = 35; // the last-name segment
constexpr int kGroup = 100;    // records per last name

struct Rec {
  char bytes[kRecLen];
};

struct Key {
  char bytes[kKeyLen];
};

class Workload {
 public:
  explicit Workload(uint32_t n);

  uint32_t n() const { return n_; }

  // The padded disk image of record `idx`; `renamed` gives its first name
  // after step (e), which changes its key.
  void record(uint32_t idx, bool renamed, Rec* out) const;
  void key(uint32_t idx, bool renamed, Key* out) const;
  // The 35-byte last-name prefix of group `g`.
  void prefix(uint32_t group, char out[kPrefixLen]) const;
  uint32_t groups() const { return (n_ + kGroup - 1) / kGroup; }

  // A permutation of 0..n-1 for the i-th visit in a given phase.
  uint32_t order(uint32_t phase, uint32_t i) const;

  // Step (e) renames 10% of the records, step (f) deletes half of them.
  bool renamed(uint32_t idx) const { return idx % 10 == 3; }
  bool deleted(uint32_t idx) const;

 private:
  uint32_t n_;
  uint32_t mult_[8];
};

// Step names and their meaning, in run order.
constexpr int kSteps = 7;
extern const char* const kStepName[kSteps];  // "a" .. "g"
extern const char* const kStepText[kSteps];

// What one peer measured on the whole workload.
struct Result {
  bool ok = false;
  char error[160] = {};
  double seconds[kSteps] = {};
  uint64_t ops[kSteps] = {};
  uint64_t syncs[kSteps] = {};  // syncs the store made in each step (0: not counted)
  // Of the bytes each read step handed back (b, c, d; 0 for the others):
  // the same in every peer, as they read the same records.
  uint64_t checksum[kSteps] = {};
  uint64_t file_bytes = 0;
  long peak_rss_kb = 0;  // filled by the parent from wait4
  // The most anonymous memory (heap, RssAnon) seen at the end of any step,
  // apart from the pages of mapped files that the peak RSS also counts.
  long anon_kb = 0;
  // The read steps run in rounds: seconds[] holds each one's best round,
  // these its median and worst; rounds_agree is false where two rounds of
  // a store read different bytes.
  int rounds = 0;
  double median_seconds[kSteps] = {};
  double worst_seconds[kSteps] = {};
  bool rounds_agree = true;
  double rate(const double* secs, int step) const {
    return secs[step] > 0 ? double(ops[step]) / secs[step] : 0.0;
  }
  double ops_per_s(int step) const {
    return seconds[step] > 0 ? double(ops[step]) / seconds[step] : 0.0;
  }
};

// Sum of the sizes of the regular files in `dir`.
uint64_t dir_bytes(const std::string& dir);

}  // namespace bench
