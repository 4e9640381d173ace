// The keyed-file engine on its own, without the record layer: each read
// hands back the record's bytes with one copy, as the SQLite and LMDB peers
// do. Beside the record-layer peer it shows what the windows' buffers cost
// (the copy into buffer 1, the unpadded copy into buffer 0 and the layer's
// own image of the current record).
#include <cstring>

#include "bench/isam/peer.h"
#include "data/isam/isam.h"

namespace bench {
namespace {

class EngineCorePeer : public Peer {
 public:
  ~EngineCorePeer() override { close(); }

  bool open(const std::string& dir, bool sync, std::string* error) override {
    isam::SetSyncing(sync);
    isam::FileDesc d;
    d.data_path = dir + "/core.dat";
    d.key_path = dir + "/core.idx";
    d.record_length = kRecLen;
    d.key_lengths = {kKeyLen};
    int st = engine_.Start(10, 4, 512);
    if (st == 0) st = engine_.Create(d, 0);
    if (st == 0) st = engine_.Open(d, 0, true, &datno_);
    if (st != 0) {
      *error = "status " + std::to_string(st);
      return false;
    }
    keyno_ = datno_ + 1;
    return true;
  }

  bool add(const Rec& rec) override {
    Key key;
    key_of(rec, &key);
    const uint8_t* keys[1] = {bytes(key)};
    uint32_t pos = 0;
    return engine_.Add(datno_, bytes(rec), keys, &pos) == 0;
  }

  bool lookup(const Key& key, Rec* out) override {
    uint32_t pos = 0;
    uint8_t found[kKeyLen];
    return engine_.Seek(keyno_, isam::SeekMode::kEqual, bytes(key), found, &pos, nullptr) == 0 &&
           engine_.Read(datno_, pos, reinterpret_cast<uint8_t*>(out->bytes)) == 0;
  }

  uint64_t scan_all() override {
    isam::KeyCursor cursor;
    return walk(isam::SeekMode::kFirst, nullptr, &cursor, 0);
  }

  uint64_t scan_prefix(const char prefix[kPrefixLen]) override {
    uint8_t search[kKeyLen] = {};
    std::memcpy(search, prefix, kPrefixLen);
    isam::KeyCursor cursor;
    cursor.SetBound(search, kPrefixLen);
    return walk(isam::SeekMode::kGreaterEq, search, &cursor, kPrefixLen);
  }

  bool rewrite(const Key& old_key, const Rec& rec) override {
    uint32_t pos = 0;
    uint8_t found[kKeyLen];
    if (engine_.Seek(keyno_, isam::SeekMode::kEqual, bytes(old_key), found, &pos, nullptr) != 0)
      return false;
    Key key;
    key_of(rec, &key);
    const uint8_t* old_keys[1] = {bytes(old_key)};
    const uint8_t* new_keys[1] = {bytes(key)};
    return engine_.Rewrite(datno_, pos, bytes(rec), old_keys, new_keys) == 0;
  }

  bool remove(const Key& key) override {
    uint32_t pos = 0;
    uint8_t found[kKeyLen];
    const uint8_t* keys[1] = {bytes(key)};
    return engine_.Seek(keyno_, isam::SeekMode::kEqual, bytes(key), found, &pos, nullptr) == 0 &&
           engine_.Delete(datno_, pos, keys) == 0;
  }

  uint64_t syncs() const override { return isam::SyncCount(); }

  bool close() override {
    if (!engine_.started()) return true;
    return engine_.CloseAll() == 0;
  }

 private:
  template <typename T>
  static const uint8_t* bytes(const T& t) {
    return reinterpret_cast<const uint8_t*>(t.bytes);
  }

  static void key_of(const Rec& rec, Key* key) {
    std::memcpy(key->bytes, rec.bytes, 35);
    std::memcpy(key->bytes + 35, rec.bytes + 36, 35);
  }

  // Visits the records from the entry `mode` finds on, in key order, while
  // their keys begin with the first `prefix_len` bytes of `search`.
  uint64_t walk(isam::SeekMode mode, const uint8_t* search, isam::KeyCursor* cursor,
                int prefix_len) {
    uint8_t at[kKeyLen], found[kKeyLen];
    uint32_t pos = 0;
    Rec rec;
    uint64_t seen = 0;
    for (int st = engine_.Seek(keyno_, mode, search, found, &pos, cursor); st == 0;
         st = engine_.Seek(keyno_, isam::SeekMode::kGreater, at, found, &pos, cursor)) {
      if (prefix_len > 0 && std::memcmp(found, search, size_t(prefix_len)) != 0) break;
      const uint8_t* view = nullptr;
      if (engine_.ReadView(datno_, pos, &view) != 0) break;
      std::memcpy(rec.bytes, view, kRecLen);
      observe(rec.bytes, kRecLen);
      ++seen;
      std::memcpy(at, found, kKeyLen);
    }
    return seen;
  }

  isam::Engine engine_;
  int datno_ = 0;
  int keyno_ = 1;
};

}  // namespace

std::unique_ptr<Peer> make_engine_core_peer() { return std::make_unique<EngineCorePeer>(); }

}  // namespace bench
