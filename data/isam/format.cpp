// Header encoding and node checksums (layouts in format.h).
#include "data/isam/format.h"

#include <array>

namespace isam {

// Header fields are translated to and from 128 raw bytes, and CRC-32 sums are computed. Decoding
// keeps a full copy in `raw` and encoding lays the fields over that copy, so bytes without a field
// survive a rewrite. Both checksum functions share one table-driven update that carries its state
// between calls, which lets a node be summed in pieces.
Header DecodeHeader(const uint8_t* b) {
  Header h;
  std::memcpy(h.raw, b, kHeaderSize);
  h.physical_end = Get32(b + 0);
  h.deleted_head = Get32(b + 4);
  h.logical_end = Get32(b + 8);
  h.serial = Get32(b + 20);
  h.count = Get32(b + 24);
  h.version = Get16(b + 40);
  h.node_size = Get16(b + 42);
  h.record_length = Get16(b + 44);
  h.growth = Get16(b + 46);
  h.mode = Get16(b + 48);
  h.mark = b[56];
  h.file_type = Get16(b + 64);
  h.key_length = Get16(b + 66);
  h.further_keys = Get16(b + 68);
  h.key_number = Get16(b + 70);
  h.root = Get32(b + 72);
  h.height = Get16(b + 76);
  // In a key file these bytes have no field and stay only in `raw`.
  if (h.file_type == kTypeData) {
    h.file_id = Get32(b + 96) | static_cast<uint64_t>(Get32(b + 100)) << 32;
    h.round = Get32(b + 104);
  }
  return h;
}

void EncodeHeader(Header& h, uint8_t* out) {
  // Aliases `h.raw`, so encoding changes the caller's header as well as `out`.
  uint8_t* b = h.raw;
  Put32(b + 0, h.physical_end);
  Put32(b + 4, h.deleted_head);
  Put32(b + 8, h.logical_end);
  Put32(b + 20, h.serial);
  Put32(b + 24, h.count);
  Put16(b + 40, h.version);
  Put16(b + 42, h.node_size);
  Put16(b + 44, h.record_length);
  Put16(b + 46, h.growth);
  Put16(b + 48, h.mode);
  b[56] = h.mark;
  Put16(b + 64, h.file_type);
  if (h.file_type == kTypeKey) {
    Put16(b + 66, h.key_length);
    Put16(b + 68, h.further_keys);
    Put16(b + 70, h.key_number);
    Put32(b + 72, h.root);
    Put16(b + 76, h.height);
  } else if (h.file_type == kTypeData) {
    Put32(b + 96, static_cast<uint32_t>(h.file_id));
    Put32(b + 100, static_cast<uint32_t>(h.file_id >> 32));
    Put32(b + 104, h.round);
  }
  std::memcpy(out, b, kHeaderSize);
}

namespace {
// CRC-32 eight bytes at a time ("slicing by 8"): table k gives the CRC of a
// byte followed by k zero bytes. The start checks every key node with it.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeCrcTables() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Bits leave at the low end: 0x80 is shifted to 1 in seven steps, and the eighth yields
    // 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // Row k extends row k - 1 by one zero byte, so rows must be filled in rising order.
  for (int k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}
constexpr auto kCrc = MakeCrcTables();

uint32_t CrcUpdate(uint32_t c, const uint8_t* p, size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    // The running CRC folds into the first four bytes; p[0] has seven bytes after it, hence table
    // 7, and p[7] none, hence table 0.
    uint32_t lo = c ^ (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^ kCrc[4][lo >> 24] ^
        kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
  }
  // The last 0 to 7 bytes: a 500-byte run takes 62 rounds above and leaves 4 here.
  for (; n > 0; ++p, --n) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return c;
}
}  // namespace

uint32_t NodeChecksum(const uint8_t* node) {
  static const uint8_t kZeros[4] = {0, 0, 0, 0};
  uint32_t c = 0xFFFFFFFFu;
  c = CrcUpdate(c, node, 8);
  c = CrcUpdate(c, kZeros, 4);  // the checksum field itself counts as zero
  c = CrcUpdate(c, node + 12, kNodeSize - 12);
  return c ^ 0xFFFFFFFFu;
}

// With n = 0 the two inversions cancel and the result is 0.
uint32_t Crc32(const uint8_t* p, size_t n) { return CrcUpdate(0xFFFFFFFFu, p, n) ^ 0xFFFFFFFFu; }

}  // namespace isam
