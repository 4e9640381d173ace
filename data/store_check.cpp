// The schema-bound integrity check.
#include "data/store_check.h"

#include <cstring>

#include "data/schema.h"

isam::CheckSpec DT_CheckSpecFor(int index, const std::string& dir) {
  const DT_FileDef& def = DTSIFILS[index];
  std::string base = dir.empty() ? std::string(def.pfilnam) : dir + "/" + def.pfilnam;
  isam::CheckSpec spec;
  spec.data_path = base + ".dat";
  spec.record_length = def.dreclen;
  if (def.dnumidx > 0) {
    spec.key_path = base + ".idx";
    for (int k = 0; k < def.dnumidx; ++k) spec.key_lengths.push_back(def.ix[k].ikeylen);
    const DT_KeyDef* keys = def.ix;
    spec.key_of = [keys](int k, const uint8_t* rec, uint8_t* out) {
      const DT_KeyDef& key = keys[k];
      for (int s = 0; s < key.inumseg; ++s) {
        std::memcpy(out, rec + key.segs[s].soffset, static_cast<size_t>(key.segs[s].slength));
        out += key.segs[s].slength;
      }
    };
  }
  return spec;
}

std::vector<isam::Problem> DT_CheckStore(const std::string& dir) {
  std::vector<isam::Problem> all;
  for (int i = 0; i < DTSIFILS_COUNT; ++i) {
    isam::CheckReport r = isam::CheckFiles(DT_CheckSpecFor(i, dir));
    all.insert(all.end(), r.problems.begin(), r.problems.end());
  }
  return all;
}
