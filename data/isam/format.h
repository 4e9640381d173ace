// The on-disk format of data files and key files, and the code that reads
// and writes their headers and nodes. Every number is little-endian; every
// position is a byte offset from the start of its file. Positions are
// 32-bit, so no file grows past 4 GiB.
//
// DATA FILE HEADER (the first 128 bytes; bytes not listed are zero when the
// engine writes the file and are kept as found otherwise)
//
//   OFFSET SIZE DESCRIPTION
//      0    4   physical end: position of the last byte of the space in use
//      4    4   deleted chain: position of the most recently deleted record, 0 if none
//      8    4   logical end: position of the last byte in use; the next record
//               that extends the file starts one byte after it
//     20    4   serial counter: +1 with every record added, never decreases
//     24    4   record count: number of active records
//     40    2   format version: 129
//     42    2   node size: 0 in a data file
//     44    2   record length
//     46    2   growth step: bytes added when the file is full (0: just enough)
//     48    2   mode: the definition's mode less bits 0x0001 and 0x0008 at
//               creation; an open writes the mode in use unless bit 0x0002 is set
//     56    1   update mark: 0xFF from the first change after an open until a
//               clean close, 0 otherwise
//     64    2   file type: 0, fixed-length records
//     96    8   file id: a random number written when the file is created (or,
//               for a file made before ids, at its first change); names the
//               file in its journal
//    104    4   journal round: the round of the redo journal (journal.h) that
//               the last change written here belongs to
//
// The header area is the smallest multiple of the record length holding 128
// bytes; bytes 128 and up of it are zero. After it come blocks, each starting
// where the previous one ended, up to the logical end:
//
//   active record    record-length bytes; first byte neither 0xFF nor 0xFE
//   deleted record   record-length bytes: 0xFF, then 4 bytes, the position of
//                    the record deleted before it (0 at the end of the chain);
//                    the rest keeps the old contents
//   resource block   0xFE 0xFE, 4 bytes of total block length (>= 6), data.
//                    The stored file definition is the block right after the
//                    header area; its data begins with "FC!DEF" (the record
//                    layer writes and reads its contents).
//
// Space between the logical and the physical end is filled with 0xFF.
//
// KEY FILE HEADER (one 128-byte header per key at 0, 128, 256, 384, in the
// first 512 bytes; the file-wide fields are the same in every header)
//
//   OFFSET SIZE DESCRIPTION
//      0    4   physical end of the key file (file-wide)
//      4    4   head of the chain of free nodes, 0 if none (file-wide)
//      8    4   logical end of the key file (file-wide)
//     24    4   number of entries in this key
//     40    2   format version: 129
//     42    2   node size: 512
//     44    2   entry size: key length + 4
//     46    2   growth step: 0 (the file grows one node at a time)
//     48    2   mode: 0
//     56    1   update mark, as in a data file (first header only; 0 in the others)
//     64    2   file type: 1, key file
//     66    2   key length (1 to kMaxKeyLength)
//     68    2   number of further keys in the file (first header only, else 0)
//     70    2   key number within the file, 0 for the first
//     72    4   position of this key's root node, 0 while the key is empty
//     76    2   height of this key's tree: 0 empty, 1 a lone leaf, ...
//
// KEY NODE (512 bytes at 512 + n * 512; one B+tree per key, unique keys
// compared as unsigned bytes over the whole key length)
//
//   OFFSET SIZE DESCRIPTION
//      0    1   kind: 1 leaf, 2 branch, 3 free
//      1    1   key number within the file that owns the node
//      2    2   entry count (at most the capacity, (512 - 16) / (key length + 4))
//      4    4   branch: child holding the keys below the first entry's key;
//               free: the next free node (0 at the end); leaf: 0
//      8    4   CRC-32 of the 512 bytes with this field taken as zero
//     12    4   the node's own position
//     16    *   entries in ascending key order, each the key (key length
//               bytes) then 4 bytes: in a leaf the record's position in the
//               data file, in a branch the child holding keys >= this key
//
// A leaf is never left empty (an emptied leaf is freed and unlinked); a
// branch holds at least its first child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace isam {

constexpr uint16_t kFormatVersion = 129;
constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kNodeSize = 512;
constexpr uint32_t kKeyHeaderArea = 512;
constexpr int kMaxKeysPerFile = 4;
constexpr uint32_t kNodeHeader = 16;
constexpr int kMinNodeEntries = 3;  // a split always leaves each side >= 1 entry
constexpr int kMaxKeyLength = (kNodeSize - kNodeHeader) / kMinNodeEntries - 4;  // 161
constexpr int kMaxTreeHeight = 40;
constexpr uint8_t kDeletedMark = 0xFF;
constexpr uint8_t kResourceMark = 0xFE;
constexpr uint32_t kResourceHeader = 6;
constexpr uint32_t kMaxResourceLength = 1u << 20;
constexpr uint16_t kTypeData = 0;
constexpr uint16_t kTypeKey = 1;
constexpr uint8_t kNodeLeaf = 1;
constexpr uint8_t kNodeBranch = 2;
constexpr uint8_t kNodeFree = 3;
constexpr uint16_t kModeShared = 0x0001;
constexpr uint16_t kModePermanent = 0x0002;
constexpr uint16_t kModeCreateClear = 0x0001 | 0x0008;

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Size of the header area for a record length: the smallest multiple of it
// holding 128 bytes.
inline uint32_t HeaderArea(uint32_t record_length) {
  return (kHeaderSize + record_length - 1) / record_length * record_length;
}

// Entries per node for a key length.
inline int NodeCapacity(int key_length) {
  return static_cast<int>((kNodeSize - kNodeHeader) / static_cast<uint32_t>(key_length + 4));
}

// The fields of a header that the engine uses; `raw` keeps the 128 bytes as
// found so that unknown bytes survive a rewrite.
struct Header {
  uint8_t raw[kHeaderSize];
  uint32_t physical_end = 0;
  uint32_t deleted_head = 0;  // data file: deleted chain; key file: free nodes
  uint32_t logical_end = 0;
  uint32_t serial = 0;
  uint32_t count = 0;
  uint16_t version = kFormatVersion;
  uint16_t node_size = 0;
  uint16_t record_length = 0;
  uint16_t growth = 0;
  uint16_t mode = 0;
  uint8_t mark = 0;
  uint16_t file_type = 0;
  // data files only
  uint64_t file_id = 0;
  uint32_t round = 0;
  // key files only
  uint16_t key_length = 0;
  uint16_t further_keys = 0;
  uint16_t key_number = 0;
  uint32_t root = 0;
  uint16_t height = 0;

  Header() { std::memset(raw, 0, sizeof raw); }
};

// Parses 128 bytes into a header (no checks: the caller bounds the fields).
Header DecodeHeader(const uint8_t* bytes);
// Writes the fields into `h.raw` and copies the 128 bytes to `out`.
void EncodeHeader(Header& h, uint8_t* out);

// CRC-32 (IEEE) of a node with its checksum field taken as zero.
uint32_t NodeChecksum(const uint8_t* node);
// CRC-32 (IEEE) of n bytes.
uint32_t Crc32(const uint8_t* bytes, size_t n);

}  // namespace isam
