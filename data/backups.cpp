// Reading and naming the backup generations (layout in backups.h).
#include "data/backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "data/isam/format.h"

namespace fs = std::filesystem;

namespace {

// Reads generations back from disk and turns them into text, sizes and loss reports. BACKUP_List
// walks the backup directory, recognises generations by name and parses each manifest; its list,
// sorted by number, feeds BACKUP_FindLosses, whose results BACKUP_LossLine words. BACKUP_Manifest
// and ReadManifest are two halves of one text format, so a change in one needs the same change in
// the other. The same holds for BACKUP_GenerationName and NumberOf. Nothing here writes to disk,
// and errors show up as -1, an empty string, an unknown identity or a skipped entry.
constexpr const char* kPrefix = "gen-";

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  // The length test must come first: with a shorter name, s.size() - n would wrap round to a huge
  // offset and compare would throw.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The number of "gen-NNNNNN", or -1 for any other name.
int NumberOf(const std::string& name) {
  // The exact length shuts out unfinished "gen-000007.part" directories, and six digits at most
  // keep n below 1000000, so it cannot overflow.
  if (name.rfind(kPrefix, 0) != 0 || name.size() != std::strlen(kPrefix) + 6) return -1;
  int n = 0;
  for (size_t i = std::strlen(kPrefix); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Whether `s` has the shape of `pattern`, where '9' stands for any digit.
bool Shaped(const std::string& s, const char* pattern) {
  if (s.size() != std::strlen(pattern)) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool digit = s[i] >= '0' && s[i] <= '9';
    if (pattern[i] == '9' ? !digit : s[i] != pattern[i]) return false;
  }
  return true;
}

// A manifest's date: this version's UTC instant, an earlier version's
// local time without zone (shown as written, marked), else unknown. Never
// a reason to pass a generation over.
void ReadDate(const std::string& text, BACKUP_Generation* g) {
  // The shape check makes the fixed offsets below sound: each number starts at a known place, and
  // atoi stops at the separator after it.
  if (Shaped(text, "9999-99-99T99:99:99Z")) {
    std::tm tm = {};
    tm.tm_year = std::atoi(text.c_str()) - 1900;
    tm.tm_mon = std::atoi(text.c_str() + 5) - 1;
    tm.tm_mday = std::atoi(text.c_str() + 8);
    tm.tm_hour = std::atoi(text.c_str() + 11);
    tm.tm_min = std::atoi(text.c_str() + 14);
    tm.tm_sec = std::atoi(text.c_str() + 17);
    std::time_t t = timegm(&tm);
    // timegm carries an out-of-range field over: such a date is not one.
    if (BACKUP_ManifestDate(t) == text) {
      g->dated = true;
      g->made_at = t;
      g->date = BACKUP_ShowDate(t);
      return;
    }
  } else if (Shaped(text, "9999-99-99 99:99:99")) {
    g->date = text + " (zone not recorded)";
    return;
  }
  g->date.clear();
}

// Fails on a missing manifest, a wrong first line or a bad "file" line, and BACKUP_List then
// leaves the generation out. Lines with an unknown first word are skipped. On failure g may be
// partly filled, so the caller has to drop it.
bool ReadManifest(const fs::path& path, BACKUP_Generation* g) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != "orvalis backup 1") return false;
  while (std::getline(in, line)) {
    if (line.rfind("date ", 0) == 0) {
      ReadDate(line.substr(5), g);
    } else if (line.rfind("restore-of ", 0) == 0) {
      g->restore_of = std::atoi(line.c_str() + 11);
    } else if (line.rfind("file ", 0) == 0) {
      std::istringstream f(line.substr(5));
      BACKUP_File file;
      if (!(f >> file.name >> file.bytes >> file.records)) return false;
      BACKUP_Identity& id = file.identity;
      // The six identity values are optional as a group. If one is absent or unreadable, the reset
      // clears those already read, so a half-read identity never counts as known.
      if (f >> id.device >> id.inode >> id.size >> id.modified_ns >> id.changed_ns >> id.head_crc)
        id.known = true;
      else
        id = BACKUP_Identity();
      // A name with a slash could point outside the generation's directory, because callers append
      // these names to its path.
      if (!BACKUP_IsGenerationFile(file.name) || file.name.find('/') != std::string::npos) return false;
      g->files.push_back(file);
    }
  }
  return true;
}


int64_t NanoTime(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

// The pointer leads into `files` and holds until that vector changes or its generation goes away.
const BACKUP_File* BACKUP_Generation::Find(const std::string& name) const {
  for (const BACKUP_File& f : files)
    if (f.name == name) return &f;
  return nullptr;
}

bool BACKUP_IsDataFile(const std::string& name) {
  return EndsWith(name, ".dat") || EndsWith(name, ".idx");
}

bool BACKUP_IsGenerationFile(const std::string& name) {
  return BACKUP_IsDataFile(name) || EndsWith(name, ".jnl");
}

// Walks from the back, so it relies on the oldest-first order of BACKUP_List. The result points
// into `gens`, which must outlive it. Generation 0 has restore_of 0 and so counts as a start's.
const BACKUP_Generation* BACKUP_NewestOfAStart(const std::vector<BACKUP_Generation>& gens) {
  for (auto it = gens.rbegin(); it != gens.rend(); ++it)
    if (it->restore_of == 0) return &*it;
  return gens.empty() ? nullptr : &gens.back();
}

namespace {
std::string Format(int64_t t, bool utc, const char* format) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm;
  char buf[48];
  // Both steps can fail: the conversion when the year does not fit, strftime when the text does
  // not fit buf. Its contents are then unspecified, so an empty string is returned instead.
  if (!(utc ? gmtime_r(&tt, &tm) : localtime_r(&tt, &tm)) || !std::strftime(buf, sizeof buf, format, &tm))
    return "";
  return buf;
}
}  // namespace

std::string BACKUP_ManifestDate(int64_t t) { return Format(t, true, "%Y-%m-%dT%H:%M:%SZ"); }

std::string BACKUP_ShowDate(int64_t t) { return Format(t, false, "%Y-%m-%d %H:%M:%S %z"); }

std::string BACKUP_GenerationName(int number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%06d", kPrefix, number);
  return buf;
}

BACKUP_Identity BACKUP_Identify(int fd) {
  BACKUP_Identity id;
  struct ::stat st;
  if (::fstat(fd, &st) != 0) return id;
  uint8_t head[512];
  ssize_t n;
  do {
    // pread leaves the descriptor's file position alone, so a caller can identify a file in the
    // middle of reading it. A signal may interrupt the call, which is then repeated.
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return id;
  id.known = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = static_cast<uint64_t>(st.st_size);
  id.modified_ns = NanoTime(st.st_mtim);
  id.changed_ns = NanoTime(st.st_ctim);
  // The checksum covers the n bytes really read, so a file shorter than the buffer never brings
  // uninitialised bytes into it.
  id.head_crc = isam::Crc32(head, static_cast<size_t>(n));
  return id;
}

// Hard links to one copy share device and inode, so keying the map by that pair merges them. Two
// generations sharing a 100-byte copy, each with a 20-byte manifest, give a total of 140 and 20
// own bytes each.
BACKUP_Space BACKUP_Measure(const std::vector<BACKUP_Generation>& gens) {
  BACKUP_Space space;
  // Which generations hold each copy, by its inode.
  std::map<std::pair<uint64_t, uint64_t>, std::pair<uint64_t, std::set<size_t>>> copies;
  for (size_t i = 0; i < gens.size(); ++i) {
    std::vector<std::string> names;
    for (const BACKUP_File& f : gens[i].files) names.push_back(f.name);
    // Generation 0 is a set of loose files without a manifest.
    if (gens[i].number > 0) names.push_back(BACKUP_MANIFEST);
    for (const std::string& name : names) {
      struct ::stat st;
      // A file that has vanished or is not a regular file adds nothing to the sums.
      if (::lstat((gens[i].path / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      auto& c = copies[{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}];
      c.first = static_cast<uint64_t>(st.st_size);
      c.second.insert(i);
    }
  }
  space.own.assign(gens.size(), 0);
  for (const auto& [inode, c] : copies) {
    space.total += c.first;
    if (c.second.size() == 1) space.own[*c.second.begin()] += c.first;
  }
  return space;
}

std::string BACKUP_Bytes(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes);
  int u = -1;
  // The limit is 999.95 rather than 1000 because "%.1f" would round anything from there up to
  // "1000.0": 999950 bytes read "1.0 MB", not "1000.0 kB". Values of 1000 and more pass through
  // here at least once, so u is never -1 below.
  while (v >= 999.95 && u < 3) {
    v /= 1000;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
  return buf;
}

int64_t BACKUP_RecordCount(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint8_t raw[isam::kHeaderSize];
  if (!in.read(reinterpret_cast<char*>(raw), sizeof raw)) return -1;
  isam::Header h = isam::DecodeHeader(raw);
  if (h.version != isam::kFormatVersion || h.file_type != isam::kTypeData) return -1;
  return h.count;
}

std::string BACKUP_Manifest(const std::string& date, const std::vector<BACKUP_File>& files,
                            int restore_of) {
  std::string s = "orvalis backup 1\ndate " + date + "\n";
  if (restore_of > 0) s += "restore-of " + std::to_string(restore_of) + "\n";
  for (const BACKUP_File& f : files) {
    s += "file " + f.name + " " + std::to_string(f.bytes) + " " + std::to_string(f.records);
    const BACKUP_Identity& id = f.identity;
    // Written in the order ReadManifest reads them. An unknown identity adds nothing, and the line
    // then ends after the record count.
    if (id.known)
      for (uint64_t v : {id.device, id.inode, id.size, static_cast<uint64_t>(id.modified_ns),
                         static_cast<uint64_t>(id.changed_ns), static_cast<uint64_t>(id.head_crc)})
        s += " " + std::to_string(v);
    s += "\n";
  }
  return s;
}

std::vector<BACKUP_Generation> BACKUP_List(const fs::path& dir) {
  std::vector<BACKUP_Generation> out;
  const fs::path root = dir / BACKUP_DIR;
  std::error_code ec;
  BACKUP_Generation flat;
  flat.path = root;
  // When the directory is missing, ec is set and the loop does not run, so the result is an empty
  // list.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code kind;
    if (it->is_regular_file(kind) && BACKUP_IsDataFile(name)) {
      // A copy of an earlier version, straight in temp1.
      BACKUP_File f;
      f.name = name;
      f.bytes = it->file_size(kind);
      f.records = EndsWith(name, ".dat") ? BACKUP_RecordCount(it->path()) : -1;
      flat.files.push_back(f);
      struct ::stat st;
      // The loose files have no recorded date, so the latest modification time among them stands
      // for the whole set.
      if (::stat(it->path().c_str(), &st) == 0 && (!flat.dated || st.st_mtime > flat.made_at)) {
        flat.dated = true;
        flat.made_at = st.st_mtime;
      }
      continue;
    }
    int number = NumberOf(name);
    if (number < 1 || !it->is_directory(kind)) continue;
    BACKUP_Generation g;
    g.number = number;
    g.path = it->path();
    if (!ReadManifest(g.path / BACKUP_MANIFEST, &g)) continue;  // never completed
    struct ::stat made;
    if (::stat((g.path / BACKUP_MANIFEST).c_str(), &made) == 0) g.made_ns = NanoTime(made.st_mtim);
    g.pinned = fs::exists(g.path / BACKUP_PINNED, kind);
    out.push_back(std::move(g));
  }
  if (!flat.files.empty()) {
    if (flat.dated) flat.date = BACKUP_ShowDate(flat.made_at);
    // Directory order is unspecified; sorting by name gives the same list each time.
    std::sort(flat.files.begin(), flat.files.end(),
              [](const BACKUP_File& a, const BACKUP_File& b) { return a.name < b.name; });
    out.push_back(std::move(flat));
  }
  std::sort(out.begin(), out.end(),
            [](const BACKUP_Generation& a, const BACKUP_Generation& b) { return a.number < b.number; });
  return out;
}

std::vector<BACKUP_Loss> BACKUP_FindLosses(const fs::path& dir) {
  std::vector<BACKUP_Loss> out;
  std::vector<BACKUP_Generation> gens = BACKUP_List(dir);
  if (gens.empty()) return out;
  const BACKUP_Generation* base = &gens.back();
  // If generation 6 was saved by a restore of 4, the files are compared with 4. Should 4 no longer
  // be listed, base stays at the newest.
  for (const BACKUP_Generation& g : gens)
    if (gens.back().restore_of > 0 && g.number == gens.back().restore_of) base = &g;
  const BACKUP_Generation& newest = *base;
  for (const BACKUP_File& f : newest.files) {
    if (!EndsWith(f.name, ".dat") || f.records <= 0) continue;
    std::error_code ec;
    BACKUP_Loss loss;
    loss.name = f.name;
    loss.missing = !fs::exists(dir / f.name, ec);
    int64_t now = loss.missing ? 0 : BACKUP_RecordCount(dir / f.name);
    // A file that is there but has no usable header gives -1 and is treated as holding no records,
    // so it is reported as a loss without being called missing.
    loss.now = now < 0 ? 0 : now;
    loss.then = f.records;
    // With 20 records then, 9 now is a loss (18 < 20) but 10 is not. With 19 then, even 1
    // remaining record is not reported; 0 is.
    bool far_fewer = loss.now == 0 || (loss.then >= 20 && loss.now * 2 < loss.then);
    if (!far_fewer) continue;
    // Copied whole, because `newest` refers into the local list, which ends with this function.
    loss.generation = newest;
    out.push_back(std::move(loss));
  }
  return out;
}

std::string BACKUP_LossLine(const BACKUP_Loss& loss) {
  // Generation 0 lies directly in the backup directory, so no subdirectory is named, and the
  // command at the end of the line gets the number 0.
  std::string where = loss.generation.number == 0
                          ? std::string(BACKUP_DIR)
                          : std::string(BACKUP_DIR) + "/" + loss.generation.path.filename().string();
  std::string when = loss.generation.date.empty() ? "" : " of " + loss.generation.date;
  std::string now = loss.missing ? "is missing"
                                 : "holds " + std::to_string(loss.now) +
                                       (loss.now == 1 ? " record" : " records");
  return loss.name + " " + now + "; the backup" + when + " in " + where + " holds " +
         std::to_string(loss.then) + (loss.then == 1 ? " record" : " records") +
         ": to put it back, end here and run \"orvalis-data restore . " +
         std::to_string(loss.generation.number) + "\"";
}
