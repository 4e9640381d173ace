// Reads that leave the record layer alone (data/read_only.h): straight to
// the engine, never through the record layer's current records, active set
// or buffers.
#include "data/read_only.h"

#include <cstring>
#include <vector>

#include "data/isam/isam.h"
#include "data/record_layer.h"
#include "data/store_internal.h"

// Finds records by key prefix, by full key or by a pass over the file, and unpads them into caller
// memory. Keyed reads first resolve the key to its bound data file, then seek in the key file,
// then fetch the record. RO_First fills the cursor that RO_Next needs; the last key value in it is
// the real position, and the engine cursor beside it only speeds up the step. The assertion keeps
// that value large enough for the longest key.
static_assert(sizeof(RO_Cursor::value) >= isam::kMaxKeyLength);

namespace {

// The data file behind a key, when the record layer has it open and bound.
int DataOfKey(int key, int* datno) {
  isam::Engine& e = DataStore_Engine();
  if (!e.started() || key < 0 || key >= e.numbers()) return DT_WRONG_KIND;
  if (e.KindOf(key) != isam::Engine::Kind::kKey) return DT_WRONG_KIND;
  *datno = e.DataOf(key);
  // Length 0 means the file has no bound buffers, so DT_Unpad would have no field list to work
  // with.
  if (DT_BoundLength(*datno) <= 0) return DT_WRONG_KIND;
  return DT_OK;
}

// Reads the record at `pos` of `datno` into rec (at least the record
// length, checked by the callers), in buffer-0 form. A failed read leaves
// rec as it was.
int Fetch(int datno, uint32_t pos, void* rec) {
  if (!rec) return DT_OK;
  auto* bytes = static_cast<uint8_t*>(rec);
  int st = DataStore_Engine().Read(datno, pos, bytes);
  if (st) return DT_ReportDamage(st, /*once=*/true);
  DT_Unpad(datno, bytes);
  return DT_OK;
}

int Status(int engine_status) {
  return engine_status == isam::kNotFound ? DT_NOT_FOUND : DT_ReportDamage(engine_status, /*once=*/true);
}

}  // namespace

int RO_RecordLength(int file) {
  isam::Engine& e = DataStore_Engine();
  if (!e.started() || file < 0 || file >= e.numbers()) return 0;
  if (e.KindOf(file) != isam::Engine::Kind::kData) return 0;
  return DT_BoundLength(file);
}

namespace {

// The first entry at or after `target`'s first `len` bytes; `in_set`: it
// must also begin with them, and the cursor's walk stays in that set.
int FirstFrom(int key, const char* target, int len, bool in_set, void* rec, int size,
              RO_Cursor* cur) {
  int datno;
  if (int st = DataOfKey(key, &datno)) return st;
  if (rec && size < DT_BoundLength(datno)) return DT_WRONG_KIND;
  isam::Engine& e = DataStore_Engine();
  int klen = e.KeyLength(key);
  if (len > klen) len = klen;
  if (len < 0) len = 0;
  if (len > 0 && !target) return DT_WRONG_KIND;
  uint8_t search[sizeof(RO_Cursor::value)] = {};
  if (len > 0) std::memcpy(search, target, static_cast<size_t>(len));
  uint8_t found[sizeof(RO_Cursor::value)];
  uint32_t pos = 0;
  isam::KeyCursor at;
  const int set_len = in_set ? len : 0;
  at.SetBound(search, set_len);
  int st = e.Seek(key, isam::SeekMode::kGreaterEq, search, found, &pos, cur ? &at : nullptr);
  if (st) return Status(st);
  if (std::memcmp(found, search, static_cast<size_t>(set_len)) != 0) return DT_NOT_FOUND;
  st = Fetch(datno, pos, rec);
  if (st) return st;
  if (cur) {
    cur->key = key;
    cur->len = set_len;
    std::memcpy(cur->value, found, static_cast<size_t>(klen));
    cur->position = pos;
    cur->at = at;
  }
  return DT_OK;
}

}  // namespace

int RO_First(int key, const char* target, int len, void* rec, int size, RO_Cursor* cur) {
  return FirstFrom(key, target, len, true, rec, size, cur);
}

int RO_From(int key, const char* target, int len, void* rec, int size, RO_Cursor* cur) {
  return FirstFrom(key, target, len, false, rec, size, cur);
}

int RO_Next(RO_Cursor* cur, void* rec, int size) {
  if (!cur || cur->key < 0) return DT_NOT_FOUND;
  int datno;
  if (int st = DataOfKey(cur->key, &datno)) return st;
  if (rec && size < DT_BoundLength(datno)) return DT_WRONG_KIND;
  isam::Engine& e = DataStore_Engine();
  int klen = e.KeyLength(cur->key);
  uint8_t found[sizeof(RO_Cursor::value)];
  uint32_t pos = 0;
  // From the last record's entry while the cursor still points at it; by
  // its key value otherwise.
  bool stale = true;
  int st = e.StepFrom(cur->key, true, cur->position, found, &pos, &cur->at, &stale);
  if (stale) st = e.Seek(cur->key, isam::SeekMode::kGreater, cur->value, found, &pos, &cur->at);
  if (st) return Status(st);
  if (std::memcmp(found, cur->value, static_cast<size_t>(cur->len)) != 0) return DT_NOT_FOUND;
  st = Fetch(datno, pos, rec);
  if (st) return st;
  std::memcpy(cur->value, found, static_cast<size_t>(klen));
  cur->position = pos;
  return DT_OK;
}

int RO_Exists(int key, const char* target, int len) {
  // Engine failures also give 0, so 0 does not prove that the key is absent.
  return RO_First(key, target, len, nullptr, 0, nullptr) == DT_OK ? 1 : 0;
}

int RO_Equal(int key, const char* target, void* rec, int size) {
  int datno;
  if (int st = DataOfKey(key, &datno)) return st;
  if (!target) return DT_WRONG_KIND;
  if (rec && size < DT_BoundLength(datno)) return DT_WRONG_KIND;
  uint32_t pos = 0;
  // No length is passed, so target must hold the key's full length, padded as stored.
  int st = DataStore_Engine().Seek(key, isam::SeekMode::kEqual,
                                   reinterpret_cast<const uint8_t*>(target), nullptr, &pos);
  if (st) return Status(st);
  return Fetch(datno, pos, rec);
}

int RO_Scan(int file, int (*visit)(const void* rec, void* data), void* data) {
  int reclen = RO_RecordLength(file);
  if (reclen <= 0 || !visit) return DT_WRONG_KIND;
  std::vector<uint8_t> image(static_cast<size_t>(reclen));
  int st = DataStore_Engine().Scan(
      file, [&](uint32_t, int kind, const uint8_t* bytes, uint32_t length) {
        // Returning true skips this block and goes on with the scan.
        if (kind != 0 || length != static_cast<uint32_t>(reclen)) return true;
        // The bytes are const and DT_Unpad works in place, hence the copy. The next record
        // overwrites it, so visit must copy what it keeps.
        std::memcpy(image.data(), bytes, image.size());
        DT_Unpad(file, image.data());
        return visit(image.data(), data) != 0;
      });
  return st == isam::kOk ? DT_OK : st;
}
