// The record layer: schema resolution and file opening (DT_IFILS), buffer
// binding (DT_ALIGN), the reads with their current-record and active-set
// rules, the changes with padding and the three buffers, DATENT, DTdatein.
#include "data/record_layer.h"

#include <bit>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "data/definition.h"
#include "data/isam/isam.h"
#include "data/records.h"
#include "data/schema.h"
#include "data/store_internal.h"
#include "data/watch.h"
#include "toolkit/alert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

int isam_fil = 0;
int isam_err = 0;

namespace {

constexpr int kNoFileDefinitions = 2070;
constexpr int kFirstFieldMissing = 2065;
constexpr int kLastFieldMissing = 2066;
constexpr int kFieldsReversed = 2067;
constexpr int kSegmentOutside = 2068;
constexpr int kKeyLengthBad = 2069;

struct Field {
  int offset;
  int width;
};

// What the record layer keeps per data file number.
struct FileState {
  const DT_FileDef* def = nullptr;
  int reclen = 0;
  std::vector<std::vector<DT_SegDef>> keys;  // segments of each key
  std::vector<int> key_lengths;
  // Binding (DT_ALIGN).
  uint8_t* buf0 = nullptr;
  std::vector<Field> fields;
  // The unpadding unrolled for this layout, where it is one of the known.
  void (*unpad)(const uint8_t* rec, uint8_t* out) = nullptr;
  // Current record.
  enum Current { kNone, kLive, kDeleted } current = kNone;
  uint32_t position = 0;
  std::vector<uint8_t> image;  // padded form of the current (or deleted) record
  // Where the last read of this file ended, so that a next or previous step
  // continues from that leaf; buffers reused by every read.
  isam::KeyCursor cursor;
  std::vector<uint8_t> search;   // a key value built from the current record
  std::vector<uint8_t> found;    // the key value a read found
};

struct Layer {
  isam::Engine engine;
  std::vector<FileState> files;  // indexed by data file number
  int set_key = -1;
  int set_len = 0;
  std::vector<uint8_t> set_value;
  std::vector<uint8_t> set_found;
  uint32_t set_position = 0;  // the record of the set's last entry
  isam::KeyCursor set_cursor;
  std::mutex add_lock;
  std::vector<int> damage_reported;  // data files whose damage an alert has shown
  bool breaks_taken = false;
  struct sigaction old_int {}, old_quit {};
};

Layer* g_layer = nullptr;

Layer* Get() {
  if (!g_layer) g_layer = new (std::nothrow) Layer();
  return g_layer;
}

int Failure(int number, int status) {
  isam_fil = number;
  isam_err = status;
  return status;
}

int EngineFailure(int status) { return Failure(Get()->engine.failed_number(), status); }

// A read's failure: damage is shown to the user as well.
int ReadFailure(int status) { return Failure(Get()->engine.failed_number(), DT_ReportDamage(status)); }

void ClearState(Layer* L) {
  L->files.clear();
  L->set_key = -1;
  L->set_len = 0;
  L->set_value.clear();
  L->set_cursor = isam::KeyCursor();
  L->damage_reported.clear();
}

// Looks a field up by exact name, first match; -1 when missing.
int FindField(const DT_Schema& s, const char* name) {
  for (int i = 0; i < s.nfields; ++i)
    if (s.fields[i].fsymb && std::strcmp(s.fields[i].fsymb, name) == 0) return i;
  return -1;
}

std::string BaseName(const char* name) {
  std::string n = name ? name : "";
  size_t dot = n.find('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

void KeyValue(const FileState& fs, size_t k, const uint8_t* rec, uint8_t* out) {
  for (const DT_SegDef& s : fs.keys[k]) {
    std::memcpy(out, rec + s.soffset, static_cast<size_t>(s.slength));
    out += s.slength;
  }
}

// All key values of a record, one buffer each.
struct KeyValues {
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<const uint8_t*> ptrs;
  KeyValues(const FileState& fs, const uint8_t* rec) {
    bytes.resize(fs.keys.size());
    for (size_t k = 0; k < fs.keys.size(); ++k) {
      bytes[k].resize(static_cast<size_t>(fs.key_lengths[k]));
      KeyValue(fs, k, rec, bytes[k].data());
      ptrs.push_back(bytes[k].data());
    }
  }
};

void Pad(const FileState& fs, uint8_t* rec) {
  for (const Field& f : fs.fields) {
    char* p = reinterpret_cast<char*>(rec + f.offset);
    size_t n = strnlen(p, static_cast<size_t>(f.width - 1));
    std::memset(p + n, ' ', static_cast<size_t>(f.width - 1) - n);
    p[f.width - 1] = '\0';
  }
}

// Makes `out`, a copy of the padded record `rec` (or `rec` itself), the
// unpadded form: each field's trailing blanks (and NULs) become NULs, and
// its last byte a NUL. Every list page, report and month is made of these,
// so the trailing blanks are found sixteen bytes at a time: a byte is a
// blank or a NUL when it equals 0x20 once 0x20 is or-ed in. The source is
// read, not the fresh copy, so the loads stay clear of the stores just made.
#if defined(__SSE2__)
// Sixteen 0xFF, seventeen 0x00, sixteen 0xFF: a load at 16 - n keeps the
// first n bytes of sixteen, one at 33 - n the bytes from n on.
alignas(16) constexpr uint8_t kMaskRamp[49] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF};

__m128i KeepFirst(int n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMaskRamp + 16 - n));
}
__m128i KeepFrom(int n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMaskRamp + 33 - n));
}

// Blanks and NULs of sixteen bytes as a bit mask.
inline unsigned BlankBits(__m128i v) {
  const __m128i kBlank = _mm_set1_epi8(0x20);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, kBlank), kBlank)));
}

// A long field's trailing blanks, back from `end` sixteen bytes at a time,
// then what is left under sixteen.
[[gnu::always_inline]] inline void UnpadBack(const uint8_t* p, uint8_t* q, int width, int end) {
  for (; end >= 16; end -= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + end - 16));
    unsigned kept = ~BlankBits(v) & 0xFFFFu;
    __m128i* to = reinterpret_cast<__m128i*>(q + end - 16);
    if (kept) {
      _mm_storeu_si128(to, _mm_and_si128(v, KeepFirst(32 - std::countl_zero(kept))));
      return;
    }
    _mm_storeu_si128(to, _mm_setzero_si128());
  }
  if (end == 0) return;
  if (width - 1 > 16) {
    // Under sixteen bytes left, in one window from the field's start (inside
    // the field): its bytes from `end` on are zeros already.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned left = ~BlankBits(v) & ((1u << end) - 1u);
    int kept = left ? 32 - std::countl_zero(left) : 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_and_si128(v, KeepFirst(kept)));
  } else {
    for (int j = end - 1; j >= 0 && (p[j] == ' ' || p[j] == 0); --j) q[j] = 0;
  }
}

// One field of `width` bytes at p (source) and q (its copy); `window`: it
// may be read and written as sixteen bytes from its start.
[[gnu::always_inline]] inline void UnpadField(const uint8_t* p, uint8_t* q, int width,
                                               bool window) {
  int end = width - 1;  // the field's text bytes end here
  if (end <= 16 && window) {
    // A short field in one window from its start; the bytes of the fields
    // after it in the window are stored back as the source has them, which
    // their own turn then makes final.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned text = ~BlankBits(v) & ((1u << end) - 1u);
    int kept = text ? 32 - std::countl_zero(text) : 0;
    __m128i keep = _mm_or_si128(KeepFirst(kept), KeepFrom(width));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_and_si128(v, keep));
    return;
  }
  q[width - 1] = 0;  // never trust the disk to end a field
  UnpadBack(p, q, width, end);
}

void UnpadCopied(const FileState& fs, const uint8_t* rec, uint8_t* out) {
  if (fs.unpad) return fs.unpad(rec, out);
  for (const Field& f : fs.fields)
    UnpadField(rec + f.offset, out + f.offset, f.width, f.offset + 16 <= fs.reclen);
}

// The same for one record layout whose field widths are known here: the
// loop unrolled, each field's offset and path fixed at compile time.
template <int... W>
void UnpadLayout(const uint8_t* rec, uint8_t* out) {
  constexpr int kWidths[] = {W...};
  constexpr int kLength = (W + ...);
  int offset = 0;
#pragma GCC unroll 16
  for (int f = 0; f < int(sizeof...(W)); ++f) {
    UnpadField(rec + offset, out + offset, kWidths[f], offset + 16 <= kLength);
    offset += kWidths[f];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has AVX2 (asked once), long fields and the copies of
// a record go thirty-two bytes at a time.
#define ORVALIS_WIDE_READS 1
#define ORVALIS_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

// Thirty-two 0xFF, then thirty-two 0x00: a load at 32 - n keeps the first
// n bytes of thirty-two.
alignas(32) constexpr uint8_t kWideRamp[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

ORVALIS_WIDE __m256i WideKeepFirst(int n) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWideRamp + 32 - n));
}

ORVALIS_WIDE unsigned WideBlankBits(__m256i v) {
  const __m256i kBlank = _mm256_set1_epi8(0x20);
  return static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(v, kBlank), kBlank)));
}

// As UnpadField, a field of thirty-two bytes or more going back thirty-two
// at a time first.
ORVALIS_WIDE void UnpadFieldWide(const uint8_t* p, uint8_t* q, int width, bool window) {
  int end = width - 1;
  if (end < 32) return UnpadField(p, q, width, window);
  q[width - 1] = 0;  // never trust the disk to end a field
  for (; end >= 32; end -= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + end - 32));
    unsigned kept = ~WideBlankBits(v);
    __m256i* to = reinterpret_cast<__m256i*>(q + end - 32);
    if (kept) {
      _mm256_storeu_si256(to, _mm256_and_si256(v, WideKeepFirst(32 - std::countl_zero(kept))));
      return;
    }
    _mm256_storeu_si256(to, _mm256_setzero_si256());
  }
  UnpadBack(p, q, width, end);
}

template <int... W>
[[gnu::target("avx2")]] void UnpadLayoutWide(const uint8_t* rec, uint8_t* out) {
  constexpr int kWidths[] = {W...};
  constexpr int kLength = (W + ...);
  int offset = 0;
#pragma GCC unroll 16
  for (int f = 0; f < int(sizeof...(W)); ++f) {
    UnpadFieldWide(rec + offset, out + offset, kWidths[f], offset + 16 <= kLength);
    offset += kWidths[f];
  }
}

[[gnu::target("avx2")]] void CopyToThreeWide(const uint8_t* rec, size_t n, uint8_t* a, uint8_t* b,
                                              uint8_t* c) {
  // REQUIRES n >= 32; the last thirty-two end at n.
  for (size_t at = 0;; at += 32) {
    if (at + 32 > n) at = n - 32;
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + at), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + at), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + at), v);
    if (at + 32 >= n) break;
  }
}

bool WideReads() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}
#define ORVALIS_LAYOUT(...) UnpadLayout<__VA_ARGS__>, UnpadLayoutWide<__VA_ARGS__>
#else
#define ORVALIS_LAYOUT(...) UnpadLayout<__VA_ARGS__>, UnpadLayout<__VA_ARGS__>
#endif

struct KnownLayout {
  std::vector<int> widths;
  void (*unpad)(const uint8_t*, uint8_t*);
  void (*unpad_wide)(const uint8_t*, uint8_t*);
};

// The program's own record kinds (data/records.h).
const KnownLayout kKnownLayouts[] = {
    {{36, 36, 36, 36, 36, 3, 11, 36, 15, 9, 161},
     ORVALIS_LAYOUT(36, 36, 36, 36, 36, 3, 11, 36, 15, 9, 161)},
    {{9, 3, 5, 21, 36, 161, 2, 2, 9, 36}, ORVALIS_LAYOUT(9, 3, 5, 21, 36, 161, 2, 2, 9, 36)},
    {{36, 36, 36, 36, 3, 16, 16, 16, 36, 36, 9, 36, 36, 9, 16, 81},
     ORVALIS_LAYOUT(36, 36, 36, 36, 3, 16, 16, 16, 36, 36, 9, 36, 36, 9, 16, 81)},
    {{36, 9, 3, 5, 21, 36, 161}, ORVALIS_LAYOUT(36, 9, 3, 5, 21, 36, 161)},
    {{36, 9, 3, 5, 21, 36}, ORVALIS_LAYOUT(36, 9, 3, 5, 21, 36)},
};

// The unrolled form for a file's fields, where it has one.
void (*UnpadFor(const std::vector<Field>& fields))(const uint8_t*, uint8_t*) {
  for (const KnownLayout& k : kKnownLayouts) {
    if (k.widths.size() != fields.size()) continue;
    bool same = true;
    for (size_t f = 0; f < fields.size() && same; ++f) same = fields[f].width == k.widths[f];
    if (!same) continue;
#if defined(ORVALIS_WIDE_READS)
    if (WideReads()) return k.unpad_wide;
#endif
    return k.unpad;
  }
  return nullptr;
}
#else
void (*UnpadFor(const std::vector<Field>&))(const uint8_t*, uint8_t*) { return nullptr; }

void UnpadCopied(const FileState& fs, const uint8_t* rec, uint8_t* out) {
  static_assert(std::endian::native == std::endian::little);
  for (const Field& f : fs.fields) {
    // Back over the blanks and NULs eight bytes at a time: a byte is one of
    // them when it has no bit but 0x20, and the highest byte with another
    // bit ends the text. The source is read, not the fresh copy, so the
    // loads stay clear of the stores just made.
    const uint8_t* p = rec + f.offset;
    uint8_t* q = out + f.offset;
    q[f.width - 1] = 0;  // never trust the disk to end a field
    int j = f.width - 2;
    for (; j >= 7; j -= 8) {
      uint64_t w;
      std::memcpy(&w, p + j - 7, 8);
      uint64_t text = w & 0xDFDFDFDFDFDFDFDFull;
      if (text) {
        int top = (63 - std::countl_zero(text)) / 8;  // the last byte of text in w
        if (top < 7) w &= (uint64_t{1} << (8 * (top + 1))) - 1;
        std::memcpy(q + j - 7, &w, 8);
        break;
      }
      w = 0;
      std::memcpy(q + j - 7, &w, 8);
    }
    if (j < 7)
      for (; j >= 0 && (p[j] == ' ' || p[j] == 0); --j) q[j] = 0;
  }
}
#endif


// The record read into three places (buffer 1, buffer 0, the layer's
// image) with one load of each sixteen bytes.
void CopyToThree(const uint8_t* rec, size_t n, uint8_t* a, uint8_t* b, uint8_t* c) {
#if defined(ORVALIS_WIDE_READS)
  if (n >= 32 && WideReads()) return CopyToThreeWide(rec, n, a, b, c);
#endif
#if defined(__SSE2__)
  if (n >= 16) {
    auto put = [&](size_t at) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(a + at), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(b + at), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(c + at), v);
    };
    for (size_t at = 0; at + 16 <= n; at += 16) put(at);
    if (n % 16) put(n - 16);
    return;
  }
#endif
  std::memcpy(a, rec, n);
  std::memcpy(b, rec, n);
  std::memcpy(c, rec, n);
}

// The data file state behind a data-file number, bound to its buffers.
FileState* BoundData(int file) {
  Layer* L = Get();
  if (!L || L->engine.KindOf(file) != isam::Engine::Kind::kData) return nullptr;
  if (static_cast<size_t>(file) >= L->files.size()) return nullptr;
  FileState* fs = &L->files[static_cast<size_t>(file)];
  return fs->buf0 ? fs : nullptr;
}

// The data file state behind a key number.
FileState* BoundKey(int key, int* datno) {
  Layer* L = Get();
  if (!L || L->engine.KindOf(key) != isam::Engine::Kind::kKey) return nullptr;
  *datno = L->engine.DataOf(key);
  return BoundData(*datno);
}

// A key number with the layer, its data file and that file's state, looked
// up once per read.
struct KeyTarget {
  Layer* L = nullptr;
  FileState* fs = nullptr;
  int datno = 0;
};

bool TargetOf(int key, KeyTarget* t) {
  t->L = Get();
  t->fs = t->L ? BoundKey(key, &t->datno) : nullptr;
  return t->fs != nullptr;
}

int TakeRecord(const KeyTarget& t, uint32_t pos);

// Reads the record at the key entry that `mode` finds and makes it current.
// `found` (key length bytes, or null) receives the key value; with `prefix`
// a value whose first `prefix_len` bytes differ counts as not found.
int ReadBy(const KeyTarget& t, int key, isam::SeekMode mode, const uint8_t* search,
           uint8_t* found, isam::KeyCursor* cursor, const uint8_t* prefix = nullptr,
           int prefix_len = 0) {
  isam::Engine& engine = t.L->engine;
  FileState* fs = t.fs;
  if (!found) {
    const size_t klen = static_cast<size_t>(engine.KeyLength(key));
    if (fs->found.size() != klen) fs->found.resize(klen);
    found = fs->found.data();
  }
  uint32_t pos = 0;
  int st = engine.Seek(key, mode, search, found, &pos, cursor);
  if (st) return ReadFailure(st);
  if (prefix && std::memcmp(found, prefix, static_cast<size_t>(prefix_len)) != 0)
    return Failure(key, DT_NOT_FOUND);
  return TakeRecord(t, pos);
}

int TakeRecord(const KeyTarget& t, uint32_t pos) {
  FileState* fs = t.fs;
  const size_t reclen = static_cast<size_t>(fs->reclen);
  const uint8_t* rec = nullptr;
  int st = t.L->engine.ReadView(t.datno, pos, &rec);
  if (st) return ReadFailure(st);
  if (fs->image.size() != reclen) fs->image.resize(reclen);
  CopyToThree(rec, reclen, fs->buf0 + reclen, fs->buf0, fs->image.data());
  UnpadCopied(*fs, rec, fs->buf0);
  fs->current = FileState::kLive;
  fs->position = pos;
  return DT_OK;
}

int StepCurrent(int key, isam::SeekMode mode) {
  KeyTarget t;
  if (!TargetOf(key, &t)) return Failure(key, DT_WRONG_KIND);
  FileState* fs = t.fs;
  if (fs->current == FileState::kNone) return Failure(key, DT_NO_CURRENT);
  if (fs->current == FileState::kLive) {
    // Still on the current record's entry: the step needs no key value.
    bool stale = true;
    uint32_t pos = 0;
    int st = t.L->engine.StepFrom(key, mode == isam::SeekMode::kGreater, fs->position, nullptr,
                                  &pos, &fs->cursor, &stale);
    if (!stale) return st ? ReadFailure(st) : TakeRecord(t, pos);
  }
  size_t k = static_cast<size_t>(t.L->engine.KeyIndex(key));
  const size_t klen = static_cast<size_t>(fs->key_lengths[k]);
  if (fs->search.size() != klen) fs->search.resize(klen);
  KeyValue(*fs, k, fs->image.data(), fs->search.data());
  return ReadBy(t, key, mode, fs->search.data(), nullptr, &fs->cursor);
}

int StepSet(int key, bool forward) {
  KeyTarget t;
  Layer* L = Get();
  if (!L || L->set_key < 0 || key != L->set_key) return Failure(key, DT_NOT_SET_KEY);
  if (!TargetOf(key, &t)) return Failure(key, DT_WRONG_KIND);
  if (L->set_found.size() != L->set_value.size()) L->set_found.resize(L->set_value.size());
  // Still on the set's last entry: the step needs no key compare.
  bool stale = true;
  uint32_t pos = 0;
  int st = L->engine.StepFrom(key, forward, L->set_position, L->set_found.data(), &pos,
                              &L->set_cursor, &stale);
  if (!stale) {
    if (st) return ReadFailure(st);
    if (std::memcmp(L->set_found.data(), L->set_value.data(), static_cast<size_t>(L->set_len)))
      return Failure(key, DT_NOT_FOUND);
    st = TakeRecord(t, pos);
  } else {
    st = ReadBy(t, key, forward ? isam::SeekMode::kGreater : isam::SeekMode::kLess,
                L->set_value.data(), L->set_found.data(), &L->set_cursor, L->set_value.data(),
                L->set_len);
  }
  if (st) return st;
  L->set_value.swap(L->set_found);
  L->set_position = t.fs->position;
  return DT_OK;
}

// Checks the schema and works out record lengths and key segments.
int ResolveSchema(Layer* L, const DT_Schema& s, std::vector<FileState>* out) {
  out->clear();
  for (int i = 0; i < s.nfiles; ++i) {
    const DT_FileDef& def = s.files[i];
    FileState fs;
    fs.def = &def;
    fs.reclen = def.dreclen;
    if (i > 0 && !(def.dfilmod & DT_MODE_VARIABLE)) {
      int first = FindField(s, def.rfstfld ? def.rfstfld : "");
      if (first < 0) {
        std::printf("<%s>", def.rfstfld ? def.rfstfld : "");
        return kFirstFieldMissing;
      }
      int last = FindField(s, def.rlstfld ? def.rlstfld : "");
      if (last < 0) {
        std::printf("<%s>", def.rlstfld ? def.rlstfld : "");
        return kLastFieldMissing;
      }
      if (last < first) return kFieldsReversed;
      if (fs.reclen == 0)
        for (int f = first; f <= last; ++f) fs.reclen += s.fields[f].flen;
    }
    if (fs.reclen <= 0) return kKeyLengthBad;
    for (int k = 0; k < def.dnumidx; ++k) {
      const DT_KeyDef& key = def.ix[k];
      std::vector<DT_SegDef> segs(key.segs, key.segs + key.inumseg);
      int sum = 0;
      for (const DT_SegDef& seg : segs) {
        if (seg.soffset < 0 || seg.slength <= 0 || seg.soffset + seg.slength > fs.reclen) {
          std::printf("%s is not between %s and %s\n", key.ridxnam ? key.ridxnam : "",
                      def.rfstfld ? def.rfstfld : "", def.rlstfld ? def.rlstfld : "");
          return kSegmentOutside;
        }
        sum += seg.slength;
      }
      int len = key.ikeylen ? key.ikeylen : sum;
      if (len != sum || len > isam::kMaxKeyLength) return kKeyLengthBad;
      fs.keys.push_back(std::move(segs));
      fs.key_lengths.push_back(len);
    }
    out->push_back(std::move(fs));
  }
  (void)L;
  return DT_OK;
}

}  // namespace

isam::Engine& DataStore_Engine() { return Get()->engine; }

void DT_Abandon() {
  if (!g_layer) return;
  g_layer->engine.Abandon();
  ClearState(g_layer);
}

int DT_SETTY(int on) {
  Layer* L = Get();
  if (!L) {
    std::printf("DT_GLOBL: Could not alloc global variables\n");
    std::fflush(stdout);
    return 1;
  }
  if (on) {
    if (!L->breaks_taken) {
      struct sigaction ign {};
      ign.sa_handler = SIG_IGN;
      sigemptyset(&ign.sa_mask);
      sigaction(SIGINT, &ign, &L->old_int);
      sigaction(SIGQUIT, &ign, &L->old_quit);
      L->breaks_taken = true;
    }
  } else if (L->breaks_taken) {
    sigaction(SIGINT, &L->old_int, nullptr);
    sigaction(SIGQUIT, &L->old_quit, nullptr);
    L->breaks_taken = false;
  }
  return DT_OK;
}

int DT_IFILS(int bufs, int extra, int sect) {
  Layer* L = Get();
  if (!L) return Failure(0, isam::kNoMemory);
  const DT_Schema& s = DT_CurrentSchema();
  if (s.nfiles <= 0 || !s.files) return Failure(0, kNoFileDefinitions);
  std::vector<FileState> resolved;
  int st = ResolveSchema(L, s, &resolved);
  if (st) return Failure(0, st);

  int needed = 0, fixed_top = 0;
  for (int i = 0; i < s.nfiles; ++i) {
    needed += 1 + s.files[i].dnumidx;
    if (s.files[i].dfilno >= 0)
      fixed_top = std::max(fixed_top, s.files[i].dfilno + s.files[i].dnumidx + 1);
  }
  int count = std::max(needed, fixed_top) + extra + 1;
  st = L->engine.Start(bufs, count, sect * 128);
  if (st) return Failure(0, st);
  L->files.assign(static_cast<size_t>(count), FileState{});

  for (FileState& fs : resolved) {
    const DT_FileDef& def = *fs.def;
    std::string base = BaseName(def.pfilnam);
    isam::FileDesc d;
    d.data_path = base + ".dat";
    d.key_path = base + ".idx";
    d.record_length = fs.reclen;
    d.growth = def.dxtdsiz;
    d.mode = static_cast<uint16_t>(def.dfilmod);
    d.key_lengths = fs.key_lengths;
    if (!(def.dfilmod & DT_MODE_NO_DEFINITION)) d.definition = DT_BuildDefinition(def, fs.reclen);
    int number = def.dfilno >= 0 ? def.dfilno : L->engine.FindFree(1 + def.dnumidx);
    int assigned = -1;
    st = L->engine.Open(d, number, true, &assigned);
    if (st == isam::kNoFile) {
      st = L->engine.Create(d, number);
      if (st) return EngineFailure(st);
      st = L->engine.Open(d, number, true, &assigned);
    }
    if (st) return EngineFailure(st);
    L->files[static_cast<size_t>(assigned)] = std::move(fs);
  }
  return DT_OK;
}

int DT_ALIGN(int) {
  Layer* L = Get();
  if (!L) return Failure(0, DT_ALIGN_NO_MEMORY);
  const DT_Schema& s = DT_CurrentSchema();
  for (FileState& fs : L->files) {
    fs.buf0 = nullptr;
    fs.fields.clear();
    fs.unpad = nullptr;
  }
  isam::Engine& e = L->engine;
  for (int n = 1; n < e.numbers() && e.KindOf(n) != isam::Engine::Kind::kNone; ++n) {
    if (e.KindOf(n) != isam::Engine::Kind::kData) continue;
    FileState& fs = L->files[static_cast<size_t>(n)];
    const std::vector<uint8_t>& stored = e.Definition(n);
    if (stored.empty() && fs.def && (fs.def->dfilmod & DT_MODE_NO_DEFINITION)) continue;
    // A record file without its definition cannot be bound: its first field
    // matches nothing.
    std::string first, last;
    if (!DT_ParseDefinition(stored, &first, &last)) return Failure(n, DT_ALIGN_NO_FIELD);
    int fi = FindField(s, first.c_str());
    int li = FindField(s, last.c_str());
    if (fi < 0 || li < 0 || li < fi) return Failure(n, DT_ALIGN_NO_FIELD);
    int len = 0;
    bool contiguous = true;
    std::vector<Field> fields;
    for (int f = fi; f <= li; ++f) {
      if (s.fields[f].fadr != s.fields[fi].fadr + len) contiguous = false;
      fields.push_back({len, s.fields[f].flen});
      len += s.fields[f].flen;
    }
    int want = fs.reclen;
    if (len != want || !contiguous) {
      std::printf("\nDT_ALIGN: File %d rcd len=%d Calc Len=%d", n, want, len);
      std::fflush(stdout);
      return Failure(n, DT_ALIGN_LENGTH);
    }
    fs.buf0 = reinterpret_cast<uint8_t*>(s.fields[fi].fadr);
    fs.fields = std::move(fields);
    fs.unpad = UnpadFor(fs.fields);
  }
  for (FileState& fs : L->files) {
    if (fs.buf0) std::memset(fs.buf0, 0, static_cast<size_t>(3 * fs.reclen));
    fs.current = FileState::kNone;
  }
  return DT_OK;
}

int CLISAM() {
  Layer* L = Get();
  if (!L || !L->engine.started()) return DT_OK;
  int st = L->engine.CloseAll();
  ClearState(L);
  if (st) return EngineFailure(st);
  return DT_OK;
}

// ---- Reads ------------------------------------------------------------------

int DT_FSSET(int key, const char* target, int len) {
  Layer* L = Get();
  if (!L) return Failure(key, DT_WRONG_KIND);
  L->set_key = -1;
  L->set_value.clear();
  KeyTarget t;
  if (!TargetOf(key, &t)) return Failure(key, DT_WRONG_KIND);
  int klen = L->engine.KeyLength(key);
  if (len > klen) len = klen;
  if (len < 0) len = 0;
  if (len > 0 && !target) return Failure(key, isam::kBadArgument);
  std::vector<uint8_t> search(static_cast<size_t>(klen), 0);
  if (len > 0) std::memcpy(search.data(), target, static_cast<size_t>(len));
  L->set_found.resize(static_cast<size_t>(klen));
  L->set_cursor.SetBound(search.data(), len);
  int st = ReadBy(t, key, isam::SeekMode::kGreaterEq, search.data(), L->set_found.data(),
                  &L->set_cursor, search.data(), len);
  if (st) return st;
  L->set_key = key;
  L->set_len = len;
  L->set_value.swap(L->set_found);
  L->set_position = t.fs->position;
  return DT_OK;
}

int DT_NXSET(int key) { return StepSet(key, true); }
int DT_PVSET(int key) { return StepSet(key, false); }

int DT_FSREC(int key) {
  KeyTarget t;
  if (!TargetOf(key, &t)) return Failure(key, DT_WRONG_KIND);
  return ReadBy(t, key, isam::SeekMode::kFirst, nullptr, nullptr, &t.fs->cursor);
}
int DT_NXREC(int key) { return StepCurrent(key, isam::SeekMode::kGreater); }
int DT_PVREC(int key) { return StepCurrent(key, isam::SeekMode::kLess); }

int DT_EQREC(int key, const char* target) {
  KeyTarget t;
  if (!TargetOf(key, &t)) return Failure(key, DT_WRONG_KIND);
  if (!target) return Failure(key, isam::kBadArgument);
  return ReadBy(t, key, isam::SeekMode::kEqual, reinterpret_cast<const uint8_t*>(target),
                nullptr, &t.fs->cursor);
}

// ---- Changes ----------------------------------------------------------------

namespace {
bool StartsWithMark(const uint8_t* rec) { return rec[0] == 0xFF || rec[0] == 0xFE; }

// Copies buffer 0 to buffer 2 and pads buffer 0 in place.
void PrepareWrite(FileState* fs) {
  std::memcpy(fs->buf0 + 2 * fs->reclen, fs->buf0, static_cast<size_t>(fs->reclen));
  Pad(*fs, fs->buf0);
}
}  // namespace

int DT_ADREC(int file) {
  Layer* L = Get();
  FileState* fs = BoundData(file);
  if (!fs) return Failure(file, DT_WRONG_KIND);
  std::lock_guard<std::mutex> lock(L->add_lock);
  if (StartsWithMark(fs->buf0)) return Failure(file, DT_ADD_MARKED);
  PrepareWrite(fs);
  KeyValues keys(*fs, fs->buf0);
  uint32_t pos = 0;
  int st = L->engine.Add(file, fs->buf0, keys.ptrs.data(), &pos);
  if (st) return EngineFailure(st);
  fs->current = FileState::kLive;
  fs->position = pos;
  fs->image.assign(fs->buf0, fs->buf0 + fs->reclen);
  DT_NotifyChange(file, nullptr, fs->image.data());
  return DT_OK;
}

int DT_RWREC(int file) {
  Layer* L = Get();
  FileState* fs = BoundData(file);
  if (!fs) return Failure(file, DT_WRONG_KIND);
  if (fs->current != FileState::kLive) return Failure(file, DT_NO_CURRENT);
  if (StartsWithMark(fs->buf0)) return Failure(file, DT_REWRITE_MARKED);
  PrepareWrite(fs);
  KeyValues old_keys(*fs, fs->image.data());
  KeyValues new_keys(*fs, fs->buf0);
  int st = L->engine.Rewrite(file, fs->position, fs->buf0, old_keys.ptrs.data(), new_keys.ptrs.data());
  if (st) return EngineFailure(st);
  std::vector<uint8_t> before = std::move(fs->image);
  fs->image.assign(fs->buf0, fs->buf0 + fs->reclen);
  DT_NotifyChange(file, before.data(), fs->image.data());
  return DT_OK;
}

int DT_DLREC(int file) {
  Layer* L = Get();
  FileState* fs = BoundData(file);
  if (!fs) return Failure(file, DT_WRONG_KIND);
  if (fs->current != FileState::kLive) return Failure(file, DT_NO_CURRENT);
  KeyValues keys(*fs, fs->image.data());
  int st = L->engine.Delete(file, fs->position, keys.ptrs.data());
  if (st) return EngineFailure(st);
  fs->current = FileState::kDeleted;
  DT_NotifyChange(file, fs->image.data(), nullptr);
  return DT_OK;
}

int32_t DATENT(int file) {
  Layer* L = Get();
  if (!L || L->engine.KindOf(file) != isam::Engine::Kind::kData) {
    Failure(file, DT_WRONG_KIND);
    return 0;
  }
  return static_cast<int32_t>(L->engine.Count(file));
}

// ---- For the side-effect-free reads -------------------------------------------

int DT_BoundLength(int file) {
  FileState* fs = BoundData(file);
  return fs ? fs->reclen : 0;
}

void DT_Unpad(int file, uint8_t* rec) {
  // In place: each field's window reads only bytes no earlier field changed.
  if (FileState* fs = BoundData(file)) UnpadCopied(*fs, rec, rec);
}

// ---- Dates ------------------------------------------------------------------

int32_t DTdatein(int year, int month, int day) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
  int length = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > length) return 0;
  // Days since 1 March of year 0 of the proleptic Gregorian calendar, plus
  // one, so that every accepted date counts from 1 up. Days of 0 or less are
  // accepted and count back from the month's start.
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t m = month <= 2 ? month + 9 : month - 3;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * m + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t n = era * 146097 + doe + day + 1;
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  if (n == 0) n = -1;  // 0 means "refused"
  return static_cast<int32_t>(n);
}

int DT_IsDamage(int status) {
  switch (status) {
    case isam::kBadNode:
    case isam::kBadPosition:
    case isam::kTruncated:
    case isam::kBadHeader:
    case isam::kReadFailed:
      return 1;
    default:
      return 0;
  }
}

int DT_ReportDamage(int status, bool once) {
  if (!DT_IsDamage(status)) return status;
  Layer* L = Get();
  if (!L) return status;
  isam::Engine& e = L->engine;
  const int number = e.failed_number();
  const bool key = e.KindOf(number) == isam::Engine::Kind::kKey;
  const int datno = key ? e.DataOf(number) : number;
  const FileState* fs = BoundData(datno);
  if (!fs || !fs->def) return status;
  bool shown = false;
  for (int done : L->damage_reported) shown = shown || done == datno;
  if (shown && once) return status;
  if (!shown) L->damage_reported.push_back(datno);
  const std::string file = BaseName(fs->def->pfilnam) + (key ? ".idx" : ".dat");
  ALRT_Alert("\n%s is damaged (error=%d): what follows the damage cannot be read. End the session "
             "and run \"orvalis-data rebuild\" in this directory !!!",
             file.c_str(), status);
  return status;
}
