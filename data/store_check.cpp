// The schema-bound integrity check.
#include "data/store_check.h"

#include <cstring>

#include "data/schema.h"

// Turns the file definitions of the built-in schema into targets for the engine's check and
// gathers what it finds. DT_CheckStore goes through the definitions in index order, has
// DT_CheckTargetFor describe each one, and joins the problems into one list, so trouble in one
// file does not keep the later ones from being checked.
isam::CheckTarget DT_CheckTargetFor(int index, const std::string& dir) {
  const DT_FileDef& def = DTSIFILS[index];
  std::string base = dir.empty() ? std::string(def.pfilnam) : dir + "/" + def.pfilnam;
  isam::CheckTarget target;
  target.data_path = base + ".dat";
  target.record_length = def.dreclen;
  if (def.dnumidx > 0) {
    target.key_path = base + ".idx";
    for (int k = 0; k < def.dnumidx; ++k) target.key_lengths.push_back(def.ix[k].ikeylen);
    // The lambda keeps its own copy of this pointer into the schema table, so it stays usable
    // after this function has returned.
    const DT_KeyDef* keys = def.ix;
    target.key_of = [keys](int k, const uint8_t* rec, uint8_t* out) {
      const DT_KeyDef& key = keys[k];
      // Segments are packed end to end: with lengths 4 and 6, the second starts at out + 4 and the
      // buffer must hold 10 bytes.
      for (int s = 0; s < key.inumseg; ++s) {
        std::memcpy(out, rec + key.segs[s].soffset, static_cast<size_t>(key.segs[s].slength));
        out += key.segs[s].slength;
      }
    };
  }
  return target;
}

std::vector<isam::Problem> DT_CheckStore(const std::string& dir) {
  std::vector<isam::Problem> all;
  for (int i = 0; i < DTSIFILS_COUNT; ++i) {
    isam::CheckReport r = isam::CheckFiles(DT_CheckTargetFor(i, dir));
    all.insert(all.end(), r.problems.begin(), r.problems.end());
  }
  return all;
}
