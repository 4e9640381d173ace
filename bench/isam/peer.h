// One store under test. Each peer runs the whole workload in a process of
// its own (see run_peer), so its peak RSS and file sizes are its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/isam/workload.h"

namespace bench {

// Folds `n` bytes into a running checksum. Every byte changes the sum, and
// the benchmark prints it, so the optimiser cannot drop a read whose bytes
// nobody looks at (a copy into a local that is never read otherwise).
inline uint64_t fold(uint64_t sum, const void* bytes, size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  uint64_t a = 0, b = 0, c = 0, d = 0;
  size_t i = 0;
  auto word = [p](size_t at) {
    uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  for (; i + 32 <= n; i += 32) {
    a += word(i);
    b += word(i + 8);
    c += word(i + 16);
    d += word(i + 24);
  }
  for (; i + 8 <= n; i += 8) a += word(i);
  if (i < n) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, n - i);
    b += w;
  }
  // Each lane turned its own way before they are joined, so that a byte
  // changes the sum wherever it lies.
  auto rot = [](uint64_t x, int r) { return (x << r) | (x >> (64 - r)); };
  uint64_t s = a ^ rot(b, 17) ^ rot(c, 31) ^ rot(d, 47);
  return (sum ^ s) * 0x100000001b3ULL + n;
}

class Peer {
 public:
  virtual ~Peer() = default;
  // Opens an empty store in `dir`; `sync` selects the durable variant.
  virtual bool open(const std::string& dir, bool sync, std::string* error) = 0;
  // Each change is committed on its own before it returns.
  virtual bool add(const Rec& rec) = 0;
  virtual bool lookup(const Key& key, Rec* out) = 0;
  // Visits every record in key order, folding each one's bytes (as
  // stored) into the checksum; returns how many it saw.
  virtual uint64_t scan_all() = 0;
  // The same for the records whose key begins with `prefix`.
  virtual uint64_t scan_prefix(const char prefix[kPrefixLen]) = 0;
  // Replaces the record keyed `old_key` by `rec`, whose key differs.
  virtual bool rewrite(const Key& old_key, const Rec& rec) = 0;
  virtual bool remove(const Key& key) = 0;
  virtual bool close() = 0;
  // Syncs made so far, where the store counts them (0 otherwise).
  virtual uint64_t syncs() const { return 0; }

  // The checksum of the records the scans visited since the last call.
  uint64_t take_checksum() {
    uint64_t s = sum_;
    sum_ = 0;
    return s;
  }

 protected:
  void observe(const void* rec, size_t n) { sum_ = fold(sum_, rec, n); }

 private:
  uint64_t sum_ = 0;
};

std::unique_ptr<Peer> make_engine_peer();
std::unique_ptr<Peer> make_engine_core_peer();  // the engine without the record layer
std::unique_ptr<Peer> make_sqlite_peer();
std::unique_ptr<Peer> make_lmdb_peer();  // null where LMDB is not built in

// Runs the workload of `n` records on the peer in a child process, in a
// fresh directory below `base`, and returns what it measured.
Result run_peer(const char* which, uint32_t n, bool sync, const std::string& base);

// The same for several peers at once: each builds its store in turn, then
// the read steps run `rounds` times, interleaved between the peers, then
// each makes its changes in turn. Only one peer works at any time.
std::vector<Result> run_peers(const std::vector<const char*>& which, uint32_t n, bool sync,
                              const std::string& base, int rounds);

}  // namespace bench
