/*
 * Draws random record changes from a seeded generator, sends them through the record layer and
 * keeps the same changes in an in-memory model, so that files found after a fault can be judged
 * against it. A caller takes a change from Next, runs it with Perform and, once that returns 0,
 * hands it to Apply; Next picks its targets from the model, so a skipped Apply would make later
 * changes miss. The check repairs and reopens the store, then compares whole record bytes, grouped
 * by data file number, with the model. Both sides must therefore share one fixed-width,
 * blank-padded record layout.
 */
#include "tests/data_faults/store_model.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "data/db.h"
#include "data/isam/file_io.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/walk.h"

namespace faults {
namespace {

// Fills a field of `width` bytes, NUL included: longer text is cut to width - 1, shorter text
// padded with blanks. With width 3, "ON" gives 'O', 'N', 0. `width` must be at least 1.
void Put(Bytes& rec, size_t off, size_t width, const std::string& text) {
  size_t n = std::min(text.size(), width - 1);
  std::memcpy(rec.data() + off, text.data(), n);
  std::memset(rec.data() + off + n, ' ', width - 1 - n);
  rec[off + width - 1] = 0;
}

std::string Fmt(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0) {
  char s[64];
  std::snprintf(s, sizeof s, fmt, a, b, c);
  return s;
}

int KeyOf(int file) { return file == DB_ADDRESS ? DB_LAST_IDX : DB_DATE1_IDX; }
char* Buffer0(int file) {
  return file == DB_ADDRESS ? reinterpret_cast<char*>(&uc0[0]) : reinterpret_cast<char*>(&uc1[0]);
}

}  // namespace

// An add has no target, so its key is taken from the new record. Blanks are dropped, padding and
// inner ones alike.
std::string Change::Describe() const {
  static const char* kinds[] = {"add", "rewrite", "delete"};
  std::string key;
  for (uint8_t c : (kind == kAdd ? PrimaryKey(file, record) : target))
    if (c != ' ') key += static_cast<char>(c);
  return std::string(kinds[kind]) + (file == DB_ADDRESS ? " address " : " schedule ") + key;
}

// Joins the key fields without their closing NULs: 35 + 35 = 70 bytes for an address, 8 + 2 + 4 +
// 20 + 35 = 69 for a schedule entry. The padding stays, so keys of one file all have one length.
// The offsets must follow those in Address and Schedule.
Bytes PrimaryKey(int file, const Bytes& r) {
  Bytes k;
  if (file == DB_ADDRESS) {
    k.insert(k.end(), r.begin(), r.begin() + 35);
    k.insert(k.end(), r.begin() + 36, r.begin() + 71);
  } else {
    k.insert(k.end(), r.begin(), r.begin() + 8);         // date1
    k.insert(k.end(), r.begin() + 9, r.begin() + 11);    // ampm
    k.insert(k.end(), r.begin() + 12, r.begin() + 16);   // time1
    k.insert(k.end(), r.begin() + 17, r.begin() + 37);   // mode
    k.insert(k.end(), r.begin() + 38, r.begin() + 73);   // name
  }
  return k;
}

// The old key goes before the new one is stored, so a rewrite that renames moves the record
// instead of leaving two.
void Model::Apply(const Change& c) {
  auto& recs = files_[c.file];
  if (c.kind != Change::kAdd) recs.erase(c.target);
  if (c.kind != Change::kDelete) recs[PrimaryKey(c.file, c.record)] = c.record;
}

const std::map<Bytes, Bytes>& Model::Records(int file) const {
  // Lets an unknown file yield a reference that stays valid, without adding an entry to the model.
  static const std::map<Bytes, Bytes> kEmpty;
  auto it = files_.find(file);
  return it == files_.end() ? kEmpty : it->second;
}

size_t Model::size() const {
  size_t n = 0;
  for (const auto& [file, recs] : files_) n += recs.size();
  return n;
}

// A file without records gets no entry, just as in RecordsIn; an empty set on one side only would
// make equal stores compare unequal.
std::map<int, std::multiset<Bytes>> Model::Expected() const {
  std::map<int, std::multiset<Bytes>> out;
  for (const auto& [file, recs] : files_)
    for (const auto& [key, rec] : recs) out[file].insert(rec);
  for (auto it = out.begin(); it != out.end();) it = it->second.empty() ? out.erase(it) : ++it;
  return out;
}

// The id in the last name keeps the key unique, while one random draw varies the other fields.
// Each offset is the sum of the widths before it.
Bytes Workload::Address(uint32_t id) {
  Bytes r(sizeof(UC0));
  unsigned v = static_cast<unsigned>(rng_() % 100000);
  Put(r, 0, 36, Fmt("Last%06u", id));
  Put(r, 36, 36, Fmt("First%05u", v));
  Put(r, 72, 36, Fmt("%u Elm Street", v % 977));
  Put(r, 108, 36, (v & 1) ? "" : "Suite 5");
  Put(r, 144, 36, "Kingston");
  Put(r, 180, 3, "ON");
  Put(r, 183, 11, Fmt("K7L %u", v % 1000));
  Put(r, 194, 36, "Canada");
  Put(r, 230, 15, Fmt("613-%07u", v));
  Put(r, 245, 9, Fmt("%02u-%02u-%02u", v % 12 + 1, v % 28 + 1, v % 100));
  Put(r, 254, 161, Fmt("note %u of record %u", v, id));
  return r;
}

// One draw v sets all but the name: v = 5 gives date "06-06-95", "pm", time "0605", "Meeting" and
// "2" at byte 237. Dates and times may repeat, so uniqueness rests on the id in the name.
Bytes Workload::Schedule(uint32_t id) {
  Bytes r(sizeof(UC1));
  unsigned v = static_cast<unsigned>(rng_() % 100000);
  Put(r, 0, 9, Fmt("%02u-%02u-%02u", v % 12 + 1, v % 28 + 1, 90 + v % 10));
  Put(r, 9, 3, (v & 1) ? "pm" : "am");
  Put(r, 12, 5, Fmt("%02u%02u", v % 12 + 1, v % 60));
  Put(r, 17, 21, (v & 2) ? "Call" : "Meeting");
  Put(r, 38, 36, Fmt("Name%06u", id));
  Put(r, 74, 161, Fmt("detail %u", v));
  Put(r, 235, 2, "1");
  Put(r, 237, 2, (v & 4) ? "2" : "1");
  Put(r, 239, 9, "");
  Put(r, 248, 36, "");
  return r;
}

Change Workload::Next(const Model& m) {
  Change c;
  // While the address book is empty the ordinary draw below runs, which may also change the
  // schedule.
  if (one_entry_ && !m.Records(DB_ADDRESS).empty()) {
    const auto& first = *m.Records(DB_ADDRESS).begin();
    c.kind = Change::kRewrite;
    c.file = DB_ADDRESS;
    c.target = first.first;
    c.record = Address(0);
    std::memcpy(c.record.data(), first.second.data(), 72);  // the same name: every key kept
    return c;
  }
  c.file = (rng_() % 3 == 0) ? DB_SCHEDULE : DB_ADDRESS;
  const auto& recs = m.Records(c.file);
  unsigned roll = static_cast<unsigned>(rng_() % 10);
  // Rolls 0 to 4 add, 5 to 7 rewrite, 8 and 9 delete; an empty file can only take an add.
  if (recs.empty() || roll < 5) {
    c.kind = Change::kAdd;
    c.record = c.file == DB_ADDRESS ? Address(++serial_) : Schedule(++serial_);
    return c;
  }
  auto it = recs.begin();
  std::advance(it, static_cast<long>(rng_() % recs.size()));
  c.target = it->first;
  if (roll < 8) {
    c.kind = Change::kRewrite;
    // A new name changes every key; otherwise only the other fields change.
    bool rename = rng_() % 2 == 0;
    // Serials start at 1, so 0 belongs to no record; the name made from it is overwritten by the
    // kept key fields.
    uint32_t id = rename ? ++serial_ : 0;
    Bytes fresh = c.file == DB_ADDRESS ? Address(id) : Schedule(id);
    if (!rename) {
      // Keep the key fields, take the rest.
      Bytes keep = it->second;
      if (c.file == DB_ADDRESS) {
        std::memcpy(fresh.data(), keep.data(), 72);
      } else {
        // 74 = 9 + 3 + 5 + 21 + 36, the five fields of the first key. Byte 237 lies outside them
        // and varies with the draw, so it is copied separately.
        std::memcpy(fresh.data(), keep.data(), 74);
        std::memcpy(fresh.data() + 237, keep.data() + 237, 2);  // done (key 6)
      }
    }
    c.record = fresh;
  } else {
    c.kind = Change::kDelete;
  }
  return c;
}

int Perform(const Change& c) {
  // Rewrite and delete take no key of their own, so the lookup must come first and succeed.
  if (c.kind != Change::kAdd) {
    if (int st = DT_EQREC(KeyOf(c.file), reinterpret_cast<const char*>(c.target.data())); st != 0)
      return st;
  }
  if (c.kind == Change::kDelete) return DT_DLREC(c.file);
  // Filled after the lookup, so that the new record replaces whatever the buffer held by then.
  std::memcpy(Buffer0(c.file), c.record.data(), c.record.size());
  return c.kind == Change::kAdd ? DT_ADREC(c.file) : DT_RWREC(c.file);
}

int OpenStore() {
  int st = DT_SETTY(1);
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  return st;
}

std::map<int, std::multiset<Bytes>> RecordsIn(const std::string& dir) {
  std::map<int, std::multiset<Bytes>> out;
  int next = 0;  // files without a fixed number take the next free run
  for (const datatool::Pair& p : datatool::SchemaPairs(dir)) {
    int file = p.def->dfilno >= 0 ? p.def->dfilno : next;
    // A data file's number is followed by one for each of its keys: number 1 with two keys takes 1
    // to 3, and the next free one is 4.
    next = file + 1 + p.def->dnumidx;
    std::unique_ptr<isam::File> f;
    // A file that can't be opened adds nothing, so its records count as missing in the comparison.
    if (isam::PosixFileSystem()->Open(p.dat, isam::OpenMode::kReadOnly, &f) != 0) continue;
    datatool::WalkResult walk;
    datatool::WalkDataFile(f.get(), static_cast<uint32_t>(p.reclen), &walk,
                           [&](const datatool::Block& b) {
                             if (b.kind == datatool::BlockKind::kActive)
                               out[file].insert(Bytes(b.bytes, b.bytes + b.length));
                             return true;
                           });
  }
  return out;
}

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kOk: return "ok";
    case Verdict::kLostAck: return "lost-ack";
    case Verdict::kTorn: return "torn";
    case Verdict::kCorrupt: return "corrupt";
  }
  return "?";
}

Verdict Judge(const Model& before, const Model* after, std::string* why) {
  isam::SetFileSystem(nullptr);
  DataStore_ResetForTests();
  std::ostringstream log;
  int st = OpenStore();
  // Each open is dropped at once, since rebuild refuses a directory whose lock is still held.
  DataStore_ResetForTests();
  log << "open: status " << st << "\n";
  if (st == DT_NOT_CLOSED) {
    // The exit code is only logged; the check and the record comparison decide the verdict.
    int rb = datatool::Rebuild(".", log);
    log << "rebuild exit " << rb << "\n";
  } else if (st != 0) {
    *why = "refused with status " + std::to_string(st) + " (not 14)\n" + log.str();
    return Verdict::kCorrupt;
  }
  std::ostringstream check;
  if (datatool::Check(".", check) != 0) {
    *why = log.str() + "check:\n" + check.str();
    return Verdict::kCorrupt;
  }
  st = OpenStore();
  DataStore_ResetForTests();
  if (st != 0) {
    *why = log.str() + "reopen after rebuild: status " + std::to_string(st);
    return Verdict::kCorrupt;
  }
  auto on_disk = RecordsIn(".");
  if (on_disk == before.Expected()) return Verdict::kOk;
  // `after` is null when no change was under way; then only the state before counts.
  if (after != nullptr && on_disk == after->Expected()) return Verdict::kOk;
  size_t n = 0;
  for (const auto& [f, recs] : on_disk) n += recs.size();
  // A record that neither model holds was never written whole: torn. Else
  // something acknowledged is missing or old.
  Verdict v = Verdict::kLostAck;
  std::string diff;
  auto expected = before.Expected();
  std::map<int, std::multiset<Bytes>> expected_after;
  if (after != nullptr) expected_after = after->Expected();
  // Indexing with [] may add empty sets, harmless here because the equality tests are done.
  for (int file : {DB_ADDRESS, DB_SCHEDULE}) {
    for (const Bytes& r : on_disk[file]) {
      if (expected[file].count(r)) continue;
      // A record known only to `after` isn't torn. Presence is tested, not number, so a record
      // that is merely doubled leaves the verdict at lost-ack.
      if (!expected_after[file].count(r)) v = Verdict::kTorn;
      diff += "  on disk only: " + datatool::Printable(r.data(), 72) + "\n";
      for (const Bytes& e : expected[file])
        if (std::equal(e.begin(), e.begin() + 72, r.begin())) {
          size_t at = 0;
          while (at < r.size() && r[at] == e[at]) ++at;
          // `last` ends one past the final difference: if bytes 100 to 120 differ, `at` stops at
          // 100 and `last` at 121, printed as "100 to 120".
          size_t last = r.size();
          while (last > at && r[last - 1] == e[last - 1]) --last;
          diff += "    differs from the model's record in bytes " + std::to_string(at) + " to " +
                  std::to_string(last - 1) + "\n";
        }
    }
    for (const Bytes& r : expected[file])
      if (!on_disk[file].count(r)) diff += "  model only:   " + datatool::Printable(r.data(), 72) + "\n";
  }
  std::ostringstream msg;
  msg << log.str() << "records on disk (" << n << ") match neither the model before the failed "
      << "change (" << before.size() << ")" << (after ? " nor after it (" : "")
      << (after ? std::to_string(after->size()) + ")" : "") << "\n" << diff;
  *why = msg.str();
  return v;
}

::testing::AssertionResult Recovers(const Model& before, const Model* after) {
  std::string why;
  Verdict v = Judge(before, after, &why);
  if (v == Verdict::kOk) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << VerdictName(v) << ": " << why;
}

void ClearCurrentDir() {
  DIR* d = opendir(".");
  if (!d) return;
  while (dirent* e = readdir(d)) {
    struct stat st;
    // stat follows links, so a link to a regular file is unlinked while its target stays;
    // directories and dangling links remain.
    if (stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) unlink(e->d_name);
  }
  closedir(d);
}

std::string EnterFreshDir(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalis-" + name + "-XXXXXX";
  // mkdtemp writes the real name over the X's in `base`, so chdir and the caller get the directory
  // made. An empty string means failure.
  if (mkdtemp(base.data()) == nullptr || chdir(base.c_str()) != 0) return "";
  return base;
}

}  // namespace faults
