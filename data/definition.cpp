// Writing and reading the stored file definition.
#include "data/definition.h"

#include <cstring>

namespace {
constexpr char kMagic[] = "FC!DEF";
constexpr size_t kMagicLen = 6;
constexpr size_t kMaxName = 63;

// Stores the low byte first: 300 (0x012C) becomes 2C 01. Bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& v, int x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void PutName(std::vector<uint8_t>& v, const char* s) {
  // The cut at 63 characters matches GetName, which accepts a terminator no later than 63 bytes
  // after the start.
  size_t n = strnlen(s, kMaxName);
  v.insert(v.end(), s, s + n);
  v.push_back(0);
}
// Moves *at past the terminator only when one is found, so the next call starts at the next field.
// An empty name counts as damage.
bool GetName(const std::vector<uint8_t>& d, size_t* at, std::string* out) {
  size_t start = *at;
  for (size_t i = start; i < d.size() && i <= start + kMaxName; ++i) {
    if (d[i] == 0) {
      out->assign(reinterpret_cast<const char*>(d.data() + start), i - start);
      *at = i + 1;
      return !out->empty();
    }
  }
  return false;
}
}  // namespace

std::vector<uint8_t> DT_BuildDefinition(const DT_FileDef& def, int reclen) {
  std::vector<uint8_t> v(kMagic, kMagic + kMagicLen);
  v.push_back(1);
  Put16(v, reclen);
  PutName(v, def.rfstfld);
  PutName(v, def.rlstfld);
  Put16(v, def.dnumidx);
  for (int k = 0; k < def.dnumidx; ++k) {
    const DT_KeyDef& key = def.ix[k];
    Put16(v, key.ikeylen);
    Put16(v, key.inumseg);
    for (int s = 0; s < key.inumseg; ++s) {
      Put16(v, key.segs[s].soffset);
      Put16(v, key.segs[s].slength);
      Put16(v, key.segs[s].segmode);
    }
  }
  return v;
}

bool DT_ParseDefinition(const std::vector<uint8_t>& d, std::string* first, std::string* last) {
  // The size test must come first, as it keeps memcmp inside the data.
  if (d.size() < kMagicLen + 3 || std::memcmp(d.data(), kMagic, kMagicLen) != 0) return false;
  size_t at = kMagicLen + 3;  // magic, version, record length
  // The names are read in stored order through the shared offset; *first may already be set when
  // the second read fails.
  return GetName(d, &at, first) && GetName(d, &at, last);
}
