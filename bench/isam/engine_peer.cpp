// The keyed-file engine on the workload, through the record layer's own
// operations on the address book (file 1, key 2), as the windows use them.
// A read fills buffer 0 (unpadded, what the windows show) and buffer 1 (the
// record as stored); the checksum folds buffer 1, the bytes every other
// peer hands back.
#include <unistd.h>

#include <cstring>

#include "bench/isam/peer.h"
#include "data/db.h"
#include "data/isam/isam.h"
#include "data/record_layer.h"
#include "data/records.h"

namespace bench {
namespace {

// Records move between Rec and the layer's buffers by plain memcpy of kRecLen bytes, so a change
// in either size must stop the build.
static_assert(sizeof(UC0) == kRecLen);
static_assert(DB_LAST_IDX_LEN == kKeyLen);

class EnginePeer : public Peer {
 public:
  ~EnginePeer() override { close(); }

  bool open(const std::string& dir, bool sync, std::string* error) override {
    // The data store lives in the current directory.
    if (chdir(dir.c_str()) != 0) {
      *error = "cannot enter " + dir;
      return false;
    }
    // The sync mode is set before the layer starts, so it already holds while the store is being
    // set up.
    DataStore_SetSyncing(sync);
    int rc = DT_SETTY(1);
    if (rc == 0) rc = DT_IFILS(10, 0, 4);
    if (rc == 0) rc = DT_ALIGN(0);
    if (rc != 0) {
      *error = "status " + std::to_string(rc);
      return false;
    }
    // Set only once every start-up call has returned 0; after a failed open, close() therefore
    // does nothing and reports success.
    open_ = true;
    return true;
  }

  bool add(const Rec& rec) override {
    // Changes are taken from buffer 0, while lookup() picks its result up from buffer 1.
    std::memcpy(&uc0[0], rec.bytes, kRecLen);
    return DT_ADREC(DB_ADDRESS) == 0;
  }

  bool lookup(const Key& key, Rec* out) override {
    if (DT_EQREC(DB_LAST_IDX, key.bytes) != 0) return false;
    std::memcpy(out->bytes, &uc0[1], kRecLen);
    return true;
  }

  uint64_t scan_all() override {
    uint64_t seen = 0;
    for (int rc = DT_FSREC(DB_LAST_IDX); rc == 0; rc = DT_NXREC(DB_LAST_IDX)) {
      observe(&uc0[1], kRecLen);
      ++seen;
    }
    return seen;
  }

  uint64_t scan_prefix(const char prefix[kPrefixLen]) override {
    uint64_t seen = 0;
    for (int rc = DT_FSSET(DB_LAST_IDX, prefix, kPrefixLen); rc == 0;
         rc = DT_NXSET(DB_LAST_IDX)) {
      observe(&uc0[1], kRecLen);
      ++seen;
    }
    return seen;
  }

  bool rewrite(const Key& old_key, const Rec& rec) override {
    if (DT_EQREC(DB_LAST_IDX, old_key.bytes) != 0) return false;
    // The lookup comes first because it makes the old record current and also fills buffer 0;
    // copying the new record earlier would let the lookup overwrite it.
    std::memcpy(&uc0[0], rec.bytes, kRecLen);
    return DT_RWREC(DB_ADDRESS) == 0;
  }

  bool remove(const Key& key) override {
    return DT_EQREC(DB_LAST_IDX, key.bytes) == 0 && DT_DLREC(DB_ADDRESS) == 0;
  }

  uint64_t syncs() const override { return isam::SyncCount(); }

  bool close() override {
    if (!open_) return true;
    // Cleared before the call, so the destructor does not close a second time even if this close
    // fails.
    open_ = false;
    return CLISAM() == 0;
  }

 private:
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Peer> make_engine_peer() { return std::make_unique<EnginePeer>(); }

}  // namespace bench
