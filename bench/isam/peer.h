// One store under test. Each peer runs the whole workload in a process of
// its own (see run_peer), so its peak RSS and file sizes are its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/isam/workload.h"

namespace bench {

class Peer {
 public:
  virtual ~Peer() = default;
  // Opens an empty store in `dir`; `sync` selects the durable variant.
  virtual bool open(const std::string& dir, bool sync, std::string* error) = 0;
  // Each change is committed on its own before it returns.
  virtual bool add(const Rec& rec) = 0;
  virtual bool lookup(const Key& key, Rec* out) = 0;
  // Visits every record in key order; returns how many it saw.
  virtual uint64_t scan_all() = 0;
  // Visits the records whose key begins with `prefix`; returns how many.
  virtual uint64_t scan_prefix(const char prefix[kPrefixLen]) = 0;
  // Replaces the record keyed `old_key` by `rec`, whose key differs.
  virtual bool rewrite(const Key& old_key, const Rec& rec) = 0;
  virtual bool remove(const Key& key) = 0;
  virtual bool close() = 0;
  // Syncs made so far, where the store counts them (0 otherwise).
  virtual uint64_t syncs() const { return 0; }
};

std::unique_ptr<Peer> make_engine_peer();
std::unique_ptr<Peer> make_engine_core_peer();  // the engine without the record layer
std::unique_ptr<Peer> make_sqlite_peer();
std::unique_ptr<Peer> make_lmdb_peer();  // null where LMDB is not built in

// Runs the workload of `n` records on the peer in a child process, in a
// fresh directory below `base`, and returns what it measured.
Result run_peer(const char* which, uint32_t n, bool sync, const std::string& base);

}  // namespace bench
