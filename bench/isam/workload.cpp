/*
 * Derives all benchmark data from a record index, holding only the record count and eight
 * multipliers. The constructor picks the multipliers that order() later uses to visit the indexes
 * in a shuffled sequence. record(), key() and prefix() all build names through mix(), so a key
 * made alone matches the one inside the full record. dir_bytes() stands apart and totals file
 * sizes on disk.
 */
#include "bench/isam/workload.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace bench {

const char* const kStepName[kSteps] = {"a", "b", "c", "d", "e", "f", "g"};
const char* const kStepText[kSteps] = {
    "add each record as one change",
    "exact lookups in random order",
    "one full scan in key order",
    "prefix set scans of about 100 records",
    "rewrite 10% changing their key",
    "delete half",
    "add the deleted half again",
};

namespace {

// A bijection on 32-bit values (odd multipliers and xor-shifts are both
// invertible), so distinct inputs give distinct names.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Euclid's remainders: (4, 10) goes to (10, 4), (4, 2), (2, 0) and gives 2.
uint64_t gcd(uint64_t a, uint64_t b) {
  while (b != 0) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Writes `text` into a field of `width` bytes in its padded disk form.
void field(char* at, int width, const char* text) {
  size_t len = std::strlen(text);
  // Longer text is cut so that the last byte stays free for the terminator.
  if (len > size_t(width - 1)) len = size_t(width - 1);
  std::memcpy(at, text, len);
  std::memset(at + len, ' ', size_t(width - 1) - len);
  at[width - 1] = '\0';
}

}  // namespace

Workload::Workload(uint32_t n) : n_(n) {
  // Multipliers coprime to n: i -> (m * i + c) mod n is then a permutation.
  uint64_t m = 2654435761U % (n_ ? n_ : 1);
  for (auto& slot : mult_) {
    // Zero would not permute and one would only rotate the index order. With n = 10 the start
    // value 1 becomes 2, then 3, the first one coprime to 10.
    if (m < 2) m = 2;
    while (n_ > 1 && gcd(m, n_) != 1) ++m;
    slot = uint32_t(m);
    m = (m * 40503U + 7919U) % (n_ ? n_ : 1);
  }
}

uint32_t Workload::order(uint32_t phase, uint32_t i) const {
  if (n_ <= 1) return 0;
  // The product needs 64 bits, since a 32-bit wrap would break the permutation. With n = 10,
  // multiplier 3 and phase 0, the visits run 0, 3, 6, 9, 2.
  uint64_t m = mult_[phase % 8];
  return uint32_t((m * i + phase * 977U) % n_);
}

// Depends on the index alone, so every caller gets the same set without storing it.
bool Workload::deleted(uint32_t idx) const { return (mix(idx ^ 0x5bd1e995U) & 1U) != 0; }

// The fields are contiguous and end at 254 + 161 = 415, so no byte of the record keeps old
// content.
void Workload::record(uint32_t idx, bool renamed, Rec* out) const {
  char text[64];
  char* r = out->bytes;
  uint32_t group = idx / kGroup;
  std::snprintf(text, sizeof text, "L%08x", mix(group));
  field(r + 0, 36, text);
  std::snprintf(text, sizeof text, "%c%08x", renamed ? 'R' : 'F', mix(idx));
  field(r + 36, 36, text);
  std::snprintf(text, sizeof text, "%u Market Street", idx % 9973U);
  field(r + 72, 36, text);
  field(r + 108, 36, (idx & 3U) == 0 ? "Apartment 4" : "");
  std::snprintf(text, sizeof text, "Springfield %u", idx % 97U);
  field(r + 144, 36, text);
  field(r + 180, 3, "ON");
  std::snprintf(text, sizeof text, "K%05u", idx % 100000U);
  field(r + 183, 11, text);
  field(r + 194, 36, "Canada");
  std::snprintf(text, sizeof text, "555-%07u", idx % 10000000U);
  field(r + 230, 15, text);
  // Days stop at 28 so that each date exists in its month; index 40 gives 05-13-40.
  std::snprintf(text, sizeof text, "%02u-%02u-%02u", idx % 12U + 1, idx % 28U + 1, idx % 100U);
  field(r + 245, 9, text);
  std::snprintf(text, sizeof text, "met at the conference, record %u", idx);
  field(r + 254, 161, text);
}

// The names alone, without the formatting of a whole record: the harness's
// own cost stays small beside the lookups it times.
void Workload::key(uint32_t idx, bool renamed, Key* out) const {
  static const char kHex[] = "0123456789abcdef";
  char* k = out->bytes;
  std::memset(k, ' ', kKeyLen);
  uint32_t last = mix(idx / kGroup), first = mix(idx);
  k[0] = 'L';
  // The key drops the terminators, so the first name starts at 35 here but at 36 in the record.
  k[35] = renamed ? 'R' : 'F';
  for (int i = 0; i < 8; ++i) {
    k[1 + i] = kHex[(last >> (28 - 4 * i)) & 15];
    k[36 + i] = kHex[(first >> (28 - 4 * i)) & 15];
  }
}

void Workload::prefix(uint32_t group, char out[kPrefixLen]) const {
  char text[40];
  std::snprintf(text, sizeof text, "L%08x", mix(group));
  // field() needs a byte for its terminator, which the prefix leaves out.
  char padded[36];
  field(padded, 36, text);
  std::memcpy(out, padded, kPrefixLen);
}

uint64_t dir_bytes(const std::string& dir) {
  uint64_t total = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (dirent* e = readdir(d)) {
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += uint64_t(st.st_size);
  }
  closedir(d);
  return total;
}

}  // namespace bench
