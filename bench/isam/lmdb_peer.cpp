// LMDB on the same workload, where liblmdb is installed: a memory-mapped
// B+tree whose reads cost little more than the page walk, so its read figures
// mark how close to the machine's limit the other peers come. Each change is
// a write transaction of its own; MDB_NOSYNC for the variant without syncing.
#include "bench/isam/peer.h"

#ifdef ORVALIS_HAVE_LMDB

#include <lmdb.h>

#include <cstring>

namespace bench {
namespace {

// Keeps each record as the value under its 70-byte key in the unnamed database of one LMDB
// environment. Adds and rewrites go through put and removals through mdb_del, each in a write
// transaction of its own. Lookups and scans share one read transaction handle, renewed on entry
// and reset before they return, so open must have succeeded first. Built without LMDB, the factory
// returns null.
class LmdbPeer : public Peer {
 public:
  ~LmdbPeer() override { close(); }

  bool open(const std::string& dir, bool sync, std::string* error) override {
    int rc = mdb_env_create(&env_);
    if (rc == 0) rc = mdb_env_set_mapsize(env_, size_t(8) << 30);
    if (rc == 0) rc = mdb_env_open(env_, dir.c_str(), sync ? 0 : MDB_NOSYNC, 0600);
    MDB_txn* txn = nullptr;
    if (rc == 0) rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc == 0) rc = mdb_dbi_open(txn, nullptr, 0, &dbi_);
    if (rc == 0) {
      // Later transactions can use dbi_ only once this one has committed. Commit frees the
      // transaction even when it fails, so the pointer is cleared to keep the abort below off it.
      rc = mdb_txn_commit(txn);
      txn = nullptr;
    }
    if (txn != nullptr) mdb_txn_abort(txn);
    if (rc == 0) rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &read_);
    // Reset gives up the snapshot but keeps the handle, so an idle reader does not stop writers
    // from reusing freed pages.
    if (rc == 0) mdb_txn_reset(read_);
    if (rc != 0) *error = mdb_strerror(rc);
    return rc == 0;
  }

  bool add(const Rec& rec) override { return put(rec, nullptr); }

  bool lookup(const Key& key, Rec* out) override {
    if (mdb_txn_renew(read_) != 0) return false;
    MDB_val k{kKeyLen, const_cast<char*>(key.bytes)}, v;
    bool found = mdb_get(read_, dbi_, &k, &v) == 0 && v.mv_size == kRecLen;
    // v points into the map and holds only while the snapshot does, so the copy comes before the
    // reset.
    if (found) std::memcpy(out->bytes, v.mv_data, kRecLen);
    mdb_txn_reset(read_);
    return found;
  }

  uint64_t scan_all() override { return scan(nullptr); }
  uint64_t scan_prefix(const char prefix[kPrefixLen]) override { return scan(prefix); }

  bool rewrite(const Key& old_key, const Rec& rec) override { return put(rec, &old_key); }

  bool remove(const Key& key) override {
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0) return false;
    MDB_val k{kKeyLen, const_cast<char*>(key.bytes)};
    if (mdb_del(txn, dbi_, &k, nullptr) != 0) {
      mdb_txn_abort(txn);
      return false;
    }
    return mdb_txn_commit(txn) == 0;
  }

  bool close() override {
    // The reader must end before its environment closes. Nulling both lets the destructor call
    // this again.
    if (read_ != nullptr) mdb_txn_abort(read_);
    read_ = nullptr;
    if (env_ != nullptr) mdb_env_close(env_);
    env_ = nullptr;
    return true;
  }

 private:
  // Delete and insert share one transaction: if the old key is missing or the new one is taken,
  // the abort leaves the old record in place.
  bool put(const Rec& rec, const Key* old_key) {
    char key[kKeyLen];
    std::memcpy(key, rec.bytes, 35);
    std::memcpy(key + 35, rec.bytes + 36, 35);
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0) return false;
    int rc = 0;
    if (old_key != nullptr) {
      MDB_val ok{kKeyLen, const_cast<char*>(old_key->bytes)};
      rc = mdb_del(txn, dbi_, &ok, nullptr);
    }
    MDB_val k{kKeyLen, key}, v{kRecLen, const_cast<char*>(rec.bytes)};
    if (rc == 0) rc = mdb_put(txn, dbi_, &k, &v, MDB_NOOVERWRITE);
    if (rc != 0) {
      mdb_txn_abort(txn);
      return false;
    }
    return mdb_txn_commit(txn) == 0;
  }

  uint64_t scan(const char* prefix) {
    if (mdb_txn_renew(read_) != 0) return 0;
    MDB_cursor* cur = nullptr;
    uint64_t seen = 0;
    if (mdb_cursor_open(read_, dbi_, &cur) == 0) {
      char start[kKeyLen] = {};
      if (prefix != nullptr) std::memcpy(start, prefix, kPrefixLen);
      MDB_val k{kKeyLen, start}, v;
      Rec rec;
      // With a prefix, start is that prefix and 35 zero bytes, the lowest key it can begin, so
      // MDB_SET_RANGE lands on the first match. Keys come sorted, so the first one without the
      // prefix ends the scan.
      int rc = mdb_cursor_get(cur, &k, &v, prefix != nullptr ? MDB_SET_RANGE : MDB_FIRST);
      while (rc == 0) {
        if (prefix != nullptr &&
            (k.mv_size < size_t(kPrefixLen) || std::memcmp(k.mv_data, prefix, kPrefixLen) != 0))
          break;
        if (v.mv_size == kRecLen) {
          std::memcpy(rec.bytes, v.mv_data, kRecLen);
          observe(rec.bytes, kRecLen);
          ++seen;
        }
        rc = mdb_cursor_get(cur, &k, &v, MDB_NEXT);
      }
      mdb_cursor_close(cur);
    }
    mdb_txn_reset(read_);
    return seen;
  }

  MDB_env* env_ = nullptr;
  MDB_dbi dbi_ = 0;
  MDB_txn* read_ = nullptr;
};

}  // namespace

std::unique_ptr<Peer> make_lmdb_peer() { return std::make_unique<LmdbPeer>(); }

}  // namespace bench

#else

namespace bench {
std::unique_ptr<Peer> make_lmdb_peer() { return nullptr; }
}  // namespace bench

#endif
