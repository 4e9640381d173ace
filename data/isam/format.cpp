// Header encoding and node checksums (layouts in format.h).
#include "data/isam/format.h"

#include <array>

namespace isam {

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
  if (h.file_type == kTypeData) {
    h.file_id = Get32(b + 96) | static_cast<uint64_t>(Get32(b + 100)) << 32;
    h.round = Get32(b + 104);
  }
  return h;
}

void EncodeHeader(Header& h, uint8_t* out) {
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
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = MakeCrcTable();
}  // namespace

uint32_t NodeChecksum(const uint8_t* node) {
  static const uint8_t kZeros[4] = {0, 0, 0, 0};
  uint32_t c = 0xFFFFFFFFu;
  auto run = [&c](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  };
  run(node, 8);
  run(kZeros, 4);  // the checksum field itself counts as zero
  run(node + 12, kNodeSize - 12);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace isam
