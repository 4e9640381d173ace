/*
 * Builds the list of file pairs from the schema's tables and answers questions about paths and
 * record bytes for the tool's messages. SchemaPairs fills each Pair first; KeyValue and
 * Unterminated then read raw records through the definition and fields it stored. The path helpers
 * ask the file system anew at each call and keep no state.
 */
#include "tools/pairs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace datatool {
namespace {

struct FamilyName {
  const char* base;
  const char* family;
};
constexpr FamilyName kFamilies[] = {
    {"kdb001", "address"}, {"kdb003", "schedule"}, {"kdb004", "clients"}, {"kdb005", "comments"}};

}  // namespace

// Copies the key's segments back to back, so `out` must hold the sum of their lengths: segments of
// 4 and 2 bytes land at out[0] and out[4].
void Pair::KeyValue(int k, const uint8_t* record, uint8_t* out) const {
  const DT_KeyDef& key = def->ix[k];
  int at = 0;
  for (int s = 0; s < key.inumseg; ++s) {
    const DT_SegDef& seg = key.segs[s];
    std::memcpy(out + at, record + seg.soffset, static_cast<size_t>(seg.slength));
    at += seg.slength;
  }
}

std::string Pair::Unterminated(const uint8_t* record) const {
  size_t at = 0;
  for (const DT_FieldDef* f : fields) {
    at += static_cast<size_t>(f->flen);
    // Keeps the read inside the record when the fields add up to more than its length.
    if (at > static_cast<size_t>(reclen)) break;
    if (record[at - 1] != 0) return f->fsymb;
  }
  return "";
}

std::vector<Pair> SchemaPairs(const std::string& dir) {
  const DT_Schema& schema = DT_CurrentSchema();
  std::string prefix = dir.empty() ? std::string("./") : dir + "/";
  std::vector<Pair> pairs;
  for (int i = 0; i < schema.nfiles; ++i) {
    const DT_FileDef& def = schema.files[i];
    Pair p;
    p.def = &def;
    p.base = def.pfilnam;
    if (size_t dot = p.base.find('.'); dot != std::string::npos) p.base.resize(dot);
    for (const FamilyName& f : kFamilies)
      if (p.base == f.base) p.family = f.family;
    p.dat = prefix + p.base + ".dat";
    if (def.dnumidx > 0) p.idx = prefix + p.base + ".idx";
    for (int k = 0; k < def.dnumidx; ++k) {
      p.key_lengths.push_back(def.ix[k].ikeylen);
      p.key_names.push_back(def.ix[k].ridxnam);
    }
    // Fields from the first to the last named by the definition.
    int first = -1;
    for (int f = 0; f < schema.nfields; ++f) {
      if (first < 0 && std::strcmp(schema.fields[f].fsymb, def.rfstfld) == 0) first = f;
      if (first >= 0) {
        p.fields.push_back(&schema.fields[f]);
        // Tested after the push, so the last field is included and a file whose first and last
        // names are equal gets one field.
        if (std::strcmp(schema.fields[f].fsymb, def.rlstfld) == 0) break;
      }
    }
    int sum = 0;
    for (const DT_FieldDef* f : p.fields) sum += f->flen;
    // A declared length wins; without one, fields of 7 and 9 bytes give 16.
    p.reclen = def.dreclen > 0 ? def.dreclen : sum;
    pairs.push_back(std::move(p));
  }
  return pairs;
}

const std::vector<std::string>& Families() {
  static const std::vector<std::string> names = {"address", "schedule", "clients", "comments"};
  return names;
}

std::string NotRegular(const std::string& path) {
  struct stat st;
  // stat follows links; its failure for whatever reason also gives "".
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

std::string DanglingTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) == 0) return "";
  std::string target(4096, '\0');
  ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // Callers take "" as no dangling link, so an unreadable target becomes "?".
  return target.empty() ? "?" : target;
}

std::string Printable(const uint8_t* bytes, size_t n) {
  while (n > 0 && bytes[n - 1] == ' ') --n;
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    // The backslash is escaped too, so the text \x41 in a key prints as \x5cx41 and differs from
    // an escaped byte.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  return out;
}

}  // namespace datatool
