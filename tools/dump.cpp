// `orvalis-data dump`: the active records of one family, or of all four, as
// tab-separated text: a line of field names, then one line per record in the
// order of the file's first key. Trailing blanks are cut; a tab, a line feed
// or a backslash inside a field is written \t, \n, \\, other control bytes
// \xNN; the one-byte characters are written as UTF-8 where the locale is
// UTF-8. Works from the data file alone, so it shows what a damaged file
// still holds; records that a rebuild set aside follow, each after a
// "# set aside" line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/walk.h"

namespace datatool {
namespace {

// The records' text is one byte a character (Latin-1): written as UTF-8
// when the locale is, else as the bytes are. Control bytes, C1 ones too,
// never reach the terminal raw.
std::string FieldText(const uint8_t* at, int width, bool utf8) {
  int n = 0;
  while (n < width && at[n] != 0) ++n;
  while (n > 0 && at[n - 1] == ' ') --n;
  std::string out;
  for (int i = 0; i < n; ++i) {
    uint8_t c = at[i];
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\x%02x", c);
          out += esc;
        } else if (c >= 0xA0 && utf8) {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace

int ReadRecords(const Pair& pair, std::vector<std::vector<uint8_t>>* records,
                std::vector<std::vector<uint8_t>>* set_aside, std::vector<std::string>* problems) {
  records->clear();
  if (set_aside != nullptr) set_aside->clear();
  isam::FileSystem* fs = isam::CurrentFileSystem();
  if (fs->Exists(pair.dat) != 0) return 0;  // no file yet: no records
  if (std::string kind = NotRegular(pair.dat); !kind.empty()) {
    problems->push_back(pair.base + ".dat is " + kind + ", not a regular file: nothing to read");
    return 1;
  }
  std::unique_ptr<isam::File> file;
  if (int err = fs->Open(pair.dat, isam::OpenMode::kReadOnly, &file); err != 0) {
    problems->push_back(pair.base + ".dat cannot be opened: " + std::strerror(err));
    return 1;
  }
  WalkResult walk;
  const size_t reclen = static_cast<size_t>(pair.reclen);
  int err = WalkDataFile(file.get(), static_cast<uint32_t>(pair.reclen), &walk, [&](const Block& b) {
    if (b.kind == BlockKind::kActive) records->emplace_back(b.bytes, b.bytes + b.length);
    // A record that a rebuild found colliding on a key, or damaged, kept whole.
    if (set_aside != nullptr && b.kind == BlockKind::kResource && b.length == 12 + reclen &&
        (std::memcmp(b.bytes + 6, "FC!DUP", 6) == 0 || std::memcmp(b.bytes + 6, "FC!BAD", 6) == 0))
      set_aside->emplace_back(b.bytes + 12, b.bytes + b.length);
    return true;
  });
  if (pair.keys() > 0) {
    std::vector<std::pair<std::vector<uint8_t>, size_t>> order(records->size());
    for (size_t i = 0; i < records->size(); ++i) {
      order[i].first.resize(static_cast<size_t>(pair.key_lengths[0]));
      pair.KeyValue(0, (*records)[i].data(), order[i].first.data());
      order[i].second = i;
    }
    std::stable_sort(order.begin(), order.end());
    std::vector<std::vector<uint8_t>> sorted;
    sorted.reserve(records->size());
    for (auto& o : order) sorted.push_back(std::move((*records)[o.second]));
    records->swap(sorted);
  }
  if (err != 0) problems->push_back(pair.base + ".dat: read failed: " + std::strerror(err));
  for (const std::string& p : walk.problems) problems->push_back(pair.base + ".dat: " + p);
  return err != 0 || !walk.problems.empty() ? 1 : 0;
}

namespace {

int DumpPair(const Pair& pair, std::ostream& out, bool heading, bool utf8) {
  if (heading) out << "# " << pair.family << " (" << pair.base << ")\n";
  for (size_t f = 0; f < pair.fields.size(); ++f)
    out << (f ? "\t" : "") << pair.fields[f]->fsymb;
  out << '\n';
  std::vector<std::vector<uint8_t>> records, set_aside;
  std::vector<std::string> problems;
  int status = ReadRecords(pair, &records, &set_aside, &problems);
  auto line = [&](const std::vector<uint8_t>& rec) {
    int at = 0;
    for (size_t f = 0; f < pair.fields.size(); ++f) {
      int width = pair.fields[f]->flen;
      if (at + width > static_cast<int>(rec.size())) break;
      out << (f ? "\t" : "") << FieldText(rec.data() + at, width, utf8);
      at += width;
    }
    out << '\n';
  };
  for (const std::vector<uint8_t>& rec : records) line(rec);
  for (const std::vector<uint8_t>& rec : set_aside) {
    out << "# set aside by a rebuild (its key value was taken, or it was damaged or torn):\n";
    line(rec);
  }
  for (const std::string& p : problems) out << "# " << p << '\n';
  return status;
}

}  // namespace

int Dump(const std::string& dir, const std::string& family, std::ostream& out, bool utf8) {
  int status = 0;
  bool all = family.empty();
  for (const Pair& pair : SchemaPairs(dir)) {
    if (pair.family.empty() || (!all && pair.family != family)) continue;
    status |= DumpPair(pair, out, all, utf8);
  }
  return status;
}

}  // namespace datatool
