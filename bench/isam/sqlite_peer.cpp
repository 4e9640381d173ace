// SQLite on the same workload: one table keyed by the 70-byte key, WITHOUT
// ROWID, in WAL mode; synchronous=OFF or FULL; every change in autocommit.
#include <sqlite3.h>

#include <cstring>

#include "bench/isam/peer.h"

namespace bench {
namespace {

// Stores each record as a blob in one table clustered on its key, through six statements that open
// prepares once and every later call reuses. A call binds its values, steps the statement and
// resets it before returning: changes go through done, scans through visit, and lookup steps for
// itself. The database handle and the statements are released together in close, which the
// destructor also runs.
class SqlitePeer : public Peer {
 public:
  ~SqlitePeer() override { close(); }

  bool open(const std::string& dir, bool sync, std::string* error) override {
    std::string path = dir + "/bench.sqlite";
    // A failed sqlite3_open usually still yields a handle, which carries the message and has to be
    // released by close().
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      *error = sqlite3_errmsg(db_);
      return false;
    }
    const char* setup[] = {
        "PRAGMA journal_mode=WAL",
        sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF",
        "CREATE TABLE addr(k BLOB PRIMARY KEY, rec BLOB NOT NULL) WITHOUT ROWID",
    };
    for (const char* sql : setup) {
      if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = std::string(sql) + ": " + sqlite3_errmsg(db_);
        return false;
      }
    }
    // Compiling these needs the table to exist, so they follow the setup loop. The chain stops at
    // the first failure, leaving its message in error.
    return prepare(&insert_, "INSERT INTO addr(k, rec) VALUES(?1, ?2)", error) &&
           prepare(&lookup_, "SELECT rec FROM addr WHERE k = ?1", error) &&
           prepare(&scan_, "SELECT rec FROM addr ORDER BY k", error) &&
           prepare(&range_, "SELECT rec FROM addr WHERE k >= ?1 AND k <= ?2 ORDER BY k", error) &&
           prepare(&update_, "UPDATE addr SET k = ?1, rec = ?2 WHERE k = ?3", error) &&
           prepare(&delete_, "DELETE FROM addr WHERE k = ?1", error);
  }

  bool add(const Rec& rec) override {
    Key key;
    key_of(rec, &key);
    sqlite3_bind_blob(insert_, 1, key.bytes, kKeyLen, SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 2, rec.bytes, kRecLen, SQLITE_STATIC);
    return done(insert_);
  }

  bool lookup(const Key& key, Rec* out) override {
    sqlite3_bind_blob(lookup_, 1, key.bytes, kKeyLen, SQLITE_STATIC);
    // A single step leaves the query open, and the blob it returned is valid only until the reset.
    // So the record is copied first, then the reset ends the read.
    bool found = sqlite3_step(lookup_) == SQLITE_ROW && copy_rec(lookup_, out);
    sqlite3_reset(lookup_);
    return found;
  }

  uint64_t scan_all() override { return visit(scan_); }

  uint64_t scan_prefix(const char prefix[kPrefixLen]) override {
    char lo[kKeyLen], hi[kKeyLen];
    std::memcpy(lo, prefix, kPrefixLen);
    std::memcpy(hi, prefix, kPrefixLen);
    // Blobs compare byte by byte, so filling the last 35 bytes with 0x00 and 0xFF gives the lowest
    // and highest 70-byte keys under the prefix; both bounds are inclusive.
    std::memset(lo + kPrefixLen, 0x00, kKeyLen - kPrefixLen);
    std::memset(hi + kPrefixLen, 0xFF, kKeyLen - kPrefixLen);
    sqlite3_bind_blob(range_, 1, lo, kKeyLen, SQLITE_STATIC);
    sqlite3_bind_blob(range_, 2, hi, kKeyLen, SQLITE_STATIC);
    return visit(range_);
  }

  bool rewrite(const Key& old_key, const Rec& rec) override {
    Key key;
    key_of(rec, &key);
    sqlite3_bind_blob(update_, 1, key.bytes, kKeyLen, SQLITE_STATIC);
    sqlite3_bind_blob(update_, 2, rec.bytes, kRecLen, SQLITE_STATIC);
    sqlite3_bind_blob(update_, 3, old_key.bytes, kKeyLen, SQLITE_STATIC);
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what tells a
    // missing old key from success. The same holds for the DELETE below.
    return done(update_) && sqlite3_changes(db_) == 1;
  }

  bool remove(const Key& key) override {
    sqlite3_bind_blob(delete_, 1, key.bytes, kKeyLen, SQLITE_STATIC);
    return done(delete_) && sqlite3_changes(db_) == 1;
  }

  bool close() override {
    // sqlite3_close refuses with SQLITE_BUSY while statements remain, so they go first. Finalizing
    // a null statement does nothing, which covers a partly failed open and a second close.
    for (sqlite3_stmt** s : {&insert_, &lookup_, &scan_, &range_, &update_, &delete_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    bool ok = true;
    if (db_ != nullptr) ok = sqlite3_close(db_) == SQLITE_OK;
    db_ = nullptr;
    return ok;
  }

 private:
  bool prepare(sqlite3_stmt** stmt, const char* sql, std::string* error) {
    if (sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK) return true;
    *error = std::string(sql) + ": " + sqlite3_errmsg(db_);
    return false;
  }

  static void key_of(const Rec& rec, Key* key) {
    // Record bytes 0-34 and 36-70 form the key; byte 35, between the two segments, is left out.
    std::memcpy(key->bytes, rec.bytes, 35);
    std::memcpy(key->bytes + 35, rec.bytes + 36, 35);
  }

  static bool copy_rec(sqlite3_stmt* stmt, Rec* out) {
    const void* data = sqlite3_column_blob(stmt, 0);
    if (data == nullptr || sqlite3_column_bytes(stmt, 0) != kRecLen) return false;
    std::memcpy(out->bytes, data, kRecLen);
    return true;
  }

  // SQLITE_STATIC binds the caller's buffers without copying, so the step has to run while they
  // are still alive. The reset follows a failure too, leaving the statement ready for the next
  // bind.
  static bool done(sqlite3_stmt* stmt) {
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return ok;
  }

  uint64_t visit(sqlite3_stmt* stmt) {
    uint64_t seen = 0;
    Rec rec;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // A row whose blob is not exactly kRecLen bytes is neither folded nor counted.
      if (copy_rec(stmt, &rec)) {
        observe(rec.bytes, kRecLen);
        ++seen;
      }
    }
    sqlite3_reset(stmt);
    return seen;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
  sqlite3_stmt* range_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

}  // namespace

std::unique_ptr<Peer> make_sqlite_peer() { return std::make_unique<SqlitePeer>(); }

}  // namespace bench
