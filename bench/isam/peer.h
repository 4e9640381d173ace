// One store under test. Each peer runs the whole workload in a process of
// its own (see run_peer), so its peak RSS and file sizes are its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bench/isam/workload.h"

namespace bench {

// Folds `n` bytes into a running checksum. Every byte changes the sum, and
// the benchmark prints it, so the optimiser cannot drop a read whose bytes
// nobody looks at (a copy into a local that is never read otherwise).
inline uint64_t fold(uint64_t sum, const void* bytes, size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  uint64_t s = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    s += w;
  }
  for (; i < n; ++i) s += uint64_t(p[i]) << (8 * (i % 8));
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

}  // namespace bench
