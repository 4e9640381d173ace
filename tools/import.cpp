// `orvalis-data import`: records of a vCard, iCalendar or CSV file added
// through the record layer, each with the keys, birthday entries and field
// rules the windows apply, under the program's lock (the data store opened
// as the program opens it, so a running program keeps the tool away). A
// dry run works on copies of the files in a temporary directory, under the
// lock of the real ones, so it reports exactly what an import would do and
// changes nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "clients/store.h"
#include "data/db.h"
#include "data/isam/isam.h"
#include "data/isam/journal.h"
#include "data/isam/status.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "kit/kit.h"
#include "kit/record_helpers.h"
#include "tools/checks.h"
#include "tools/data_tool.h"
#include "tools/interop/import.h"
#include "tools/interop/text.h"
#include "tools/pairs.h"

namespace datatool {
namespace {

// The summary, written as the import goes (nothing of it is held but the
// counts): every line UTF-8 whatever the input held.
struct Summary {
  explicit Summary(std::ostream& o) : out(o) {}
  std::ostream& out;
  int added = 0, already = 0, refused = 0, cut = 0;
  long not_kept = 0;
  std::vector<std::pair<std::string, long>> lost;  // each property not kept, counted, first met first
  std::map<std::string, size_t> lost_at;

  void Say(const std::string& where, const std::string& what) {
    out << interop::AsUtf8("  " + where + ": " + what) << '\n';
  }
  void Lost(const std::vector<std::string>& properties) {
    for (const std::string& p : properties) {
      auto [it, fresh] = lost_at.emplace(p, lost.size());
      if (fresh) lost.emplace_back(p, 0);
      ++lost[it->second].second;
      ++not_kept;
    }
  }
  std::string LostText() const {
    std::string text;
    for (const auto& [name, n] : lost)
      text += (text.empty() ? "" : ", ") + name + (n > 1 ? " x" + std::to_string(n) : "");
    return text;
  }
};

bool TelephoneField(const std::string& name) { return name == "telephone" || name == "fax" || name == "home1"; }

// A telephone number without its blanks, dots, dashes and brackets.
std::string CompactNumber(const std::string& v) {
  std::string out;
  for (char c : v)
    if (c != ' ' && c != '.' && c != '-' && c != '(' && c != ')' && c != '[' && c != ']') out += c;
  return out;
}

// A record of one kind as field name -> ISO 8859-1 text, and the bytes of
// the record (blank-padded, each field NUL-ended) built from it.
class Filler {
 public:
  // Keeps a reference, so the pair must outlive the Filler. Import uses one Filler for all records
  // of a run.
  explicit Filler(const Pair& pair) : pair_(pair) {}

  // False (with the reason) when a value has a character outside ISO 8859-1
  // or is not UTF-8.
  bool Take(const interop::ParsedRecord& rec, std::string* why) {
    values_.clear();
    for (const auto& [name, utf8] : rec.fields) {
      std::string latin1;
      if (!interop::Utf8ToLatin1(utf8, &latin1)) {
        *why = "the " + name + " '" + interop::AsUtf8(utf8) +
               "' holds a character that cannot be stored (only ISO 8859-1 letters can)";
        return false;
      }
      // Line feeds are kept (CRLF becomes LF); other control bytes become blanks.
      for (size_t at; (at = latin1.find("\r\n")) != std::string::npos;) latin1.erase(at, 1);
      for (char& c : latin1)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = ' ';
      values_[name] = latin1;
    }
    return true;
  }
  std::string& operator[](const std::string& name) { return values_[name]; }

  // The record bytes; every value longer than its field is cut and named
  // in `cut`. A telephone number too long for its field loses its blanks,
  // dots, dashes and brackets first (said in `notes`).
  std::vector<char> Build(std::vector<std::string>* cut, std::vector<std::string>* notes) const {
    std::vector<char> rec(static_cast<size_t>(pair_.reclen), ' ');
    size_t at = 0;
    for (const DT_FieldDef* f : pair_.fields) {
      size_t width = static_cast<size_t>(f->flen);
      auto it = values_.find(f->fsymb);
      if (it != values_.end()) {
        std::string v = it->second;
        if (v.size() > width - 1 && TelephoneField(f->fsymb)) {
          std::string compact = CompactNumber(v);
          if (compact.size() <= width - 1)
            notes->push_back(std::string(f->fsymb) + " '" + interop::Latin1ToUtf8(v) + "' stored as " +
                             interop::Latin1ToUtf8(compact));
          v = compact;
        }
        if (v.size() > width - 1) {
          v.resize(width - 1);
          cut->push_back(std::string(f->fsymb) + " cut to " + std::to_string(width - 1) + " characters");
        }
        std::memcpy(rec.data() + at, v.data(), v.size());
      }
      rec[at + width - 1] = '\0';
      at += width;
    }
    return rec;
  }

 private:
  const Pair& pair_;
  std::map<std::string, std::string> values_;
};

// Makes the changes so far durable: each changed data file's journal,
// whose entries were written without a sync of their own since the last
// batch, synced once.
void SyncBatch(const std::vector<const Pair*>& changed) {
  for (const Pair* p : changed) {
    std::string jnl = isam::JournalPath(p->dat);
    int fd = ::open(jnl.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::close(fd);
  }
}

std::string Status(int st) { return "the store answered status " + std::to_string(st); }

// The outcome of one record: added, already there, or refused with a reason.
enum class Outcome { kAdded, kAlready, kRefused };

// Why a store through the forms' path did not take the record; true when
// it failed for a record of that key being stored already.
bool AlreadyOrWhy(const KitFailure& failure, std::string* why) {
  const bool schedule = failure.file >= DB_SCHEDULE && failure.file <= DB_DANA1_IDX;
  if (failure.action == 0) {
    *why = "it could not be stored";
    return false;
  }
  if (schedule) {
    *why = "its birthday entry could not be " + std::string(failure.action == 1 ? "added" : "changed") + ": " +
           Status(failure.status);
    return false;
  }
  *why = Status(failure.status);
  return failure.status == DT_DUPLICATE;
}

// A stored record whose shared 1 January birthday entry could not be
// marked (or unmarked) afterwards.
void SayUnsettled(const KitFailure& unsettled, std::vector<std::string>* notes) {
  if (unsettled.action != 0)
    notes->push_back("stored, but the birthday entry it shares could not be brought up to date: " +
                     Status(unsettled.status));
}

// The birthday entry of the stored entry with `name_key`, added when it is
// missing (an import that was killed between the two adds): the entry
// stored again as it is, which adds it. True when so.
bool AddMissingBirthday(const char* name_key, std::vector<std::string>* notes) {
  if (DT_EQREC(DB_LAST_IDX, name_key) != 0) return false;
  const UC0 stored = uc0[0];
  char bkey[KEYBUF_SIZE];
  REC_BirthdayKey(bkey, stored.birthdate, stored.last);
  if (KIT_FindBirthdayEntry(bkey, nullptr)) return false;
  KitFailure failure;
  if (!KIT_StoreEntry(2, &stored, &stored, &failure)) return false;
  SayUnsettled(failure, notes);
  return true;
}

// An address-book entry with its birthday entry, stored as the entry form
// stores it.
Outcome AddAddress(const std::vector<char>& bytes, std::vector<std::string>* notes, std::string* why) {
  UC0 e;
  std::memcpy(&e, bytes.data(), sizeof e);
  char name_key[KEYBUF_SIZE];
  REC_NameKey(name_key, e.last, e.first);
  if (RO_Exists(DB_LAST_IDX, name_key, NAME_KEY_LEN) == 1) {
    if (AddMissingBirthday(name_key, notes)) notes->push_back("its birthday entry was missing: added");
    return Outcome::kAlready;
  }
  KitFailure failure;
  if (!KIT_StoreEntry(1, nullptr, &e, &failure))
    return AlreadyOrWhy(failure, why) ? Outcome::kAlready : Outcome::kRefused;
  SayUnsettled(failure, notes);
  return Outcome::kAdded;
}

// A client with its contacts' birthday entries, stored as the client form
// stores it.
Outcome AddClient(const std::vector<char>& bytes, std::vector<std::string>* notes, std::string* why) {
  UC2 c;
  std::memcpy(&c, bytes.data(), sizeof c);
  char key[KEYBUF_SIZE];
  REC_KeyBlank(key, DB_CLIENT_IDX_LEN);
  REC_KeyPut(key, 0, c.client, DB_CLIENT_IDX_LEN);
  if (RO_Exists(DB_CLIENT_IDX, key, DB_CLIENT_IDX_LEN) == 1) return Outcome::kAlready;
  ClieStoreReport report;
  if (!CLIE_StoreClient(1, nullptr, &c, &report)) {
    if (report.outcome == ClieStoreReport::NAME_TAKEN) return Outcome::kAlready;
    return AlreadyOrWhy(report.failure, why) ? Outcome::kAlready : Outcome::kRefused;
  }
  for (int k = 0; k < report.refused_count; ++k)
    notes->push_back("contact " + std::to_string(report.refused_contact[k]) +
                     "'s birthday entry is taken in the schedule: the client is added without it");
  SayUnsettled(report.unsettled, notes);
  return Outcome::kAdded;
}

// The field rules of each kind, as the forms apply them; false with the
// reason when the record is refused. `notes` get what was changed.
bool Rules(const std::string& kind, Filler& f, std::vector<std::string>* notes, std::string* why) {
  auto legal_date = [&](const char* field, bool none_allowed) {
    // A reference into the Filler, so assigning NO_BIRTHDATE changes what Build will write.
    std::string& d = f[field];
    if (REC_DateLegal(d.c_str())) return true;
    if (none_allowed) {
      // An empty date or NO_BIRTHDATE itself loses nothing, so no note is made.
      if (!d.empty() && d != NO_BIRTHDATE) notes->push_back(std::string(field) + " '" + d + "' is not a legal date: none stored");
      d = NO_BIRTHDATE;
      return true;
    }
    *why = d.empty() ? std::string("no ") + field : std::string(field) + " '" + d + "' is not a legal date (mm-dd-yy)";
    return false;
  };
  auto ampm = [&](const char* field) {
    char out[3];
    if (!KIT_AmPm(f[field].c_str(), out)) {
      *why = std::string(field) + " '" + f[field] + "' is not am or pm";
      return false;
    }
    // The form KIT_AmPm wrote replaces the input's own spelling.
    f[field] = out;
    return true;
  };
  if (kind == "address") {
    if (f["last"].empty() || f["first"].empty()) {
      *why = "the address book needs a last and a first name";
      return false;
    }
    return legal_date("birthdate", true);
  }
  if (kind == "clients") {
    if (f["client"].empty()) {
      *why = "no client name";
      return false;
    }
    // A contact without a name takes the client's, so both contact entries have a person to be
    // made for.
    for (const char* p : {"person1", "person2"})
      if (f[p].empty()) f[p] = f["client"];
    return legal_date("birthdate1", true) && legal_date("birthdate2", true);
  }
  if (kind == "schedule") {
    if (f["name"].empty()) {
      *why = "no name";
      return false;
    }
    // No substitute is allowed here: unlike a birthday, a missing or illegal date refuses the
    // entry.
    if (!legal_date("date1", false) || !ampm("ampm")) return false;
    if (!KIT_TimeLegal(f["time1"].c_str())) {
      *why = "time1 '" + f["time1"] + "' is not a legal time (hhmm, at most 1300)";
      return false;
    }
    // KIT_KindOf gets the mode as 20 characters padded with blanks, plus a NUL. "Call" becomes 4
    // letters and 16 blanks, and longer text is compared by its first 20 characters.
    char mode[21];
    std::memset(mode, ' ', 20);
    mode[20] = '\0';
    std::memcpy(mode, f["mode"].data(), std::min<size_t>(f["mode"].size(), 20));
    int k = KIT_KindOf(mode);
    if (k == 0) {
      *why = "mode '" + f["mode"] + "' is none of Call, Social, to-do, Appointment, Meeting, Other";
      return false;
    }
    // "0" ties the entry to a stored client, so the client must be found; a failed lookup refuses
    // it as well. Other values, an empty one included, become "1" and need no client.
    if (f["other"] == "0") {
      char key[KEYBUF_SIZE];
      REC_KeyBlank(key, DB_CLIENT_IDX_LEN);
      REC_KeyPut(key, 0, f["name"].c_str(), DB_CLIENT_IDX_LEN);
      if (RO_Exists(DB_CLIENT_IDX, key, DB_CLIENT_IDX_LEN) != 1) {
        *why = "the client '" + f["name"] + "' is not stored (import the clients first)";
        return false;
      }
    } else {
      f["other"] = "1";
    }
    // "2" is kept; whatever else the input holds, or nothing, becomes "1".
    if (f["done"] != "2") f["done"] = "1";
    return true;
  }
  // comments
  if (f["comname"].empty()) {
    *why = "no name (comname)";
    return false;
  }
  if (!legal_date("comdate1", false) || !ampm("comampm")) return false;
  // The time is optional for a comment, so a bad one is blanked with a note, where a schedule
  // entry would be refused.
  if (!f["comtime1"].empty() && !KIT_TimeLegal(f["comtime1"].c_str())) {
    notes->push_back("comtime1 '" + f["comtime1"] + "' is not a legal time: left blank");
    f["comtime1"] = "";
  }
  return true;
}

// Copies of every data and key file of `dir` into `tmp`.
bool CopyFiles(const std::vector<Pair>& pairs, const std::string& tmp, std::string* why) {
  for (const Pair& p : pairs) {
    for (const std::string& path : {p.dat, p.idx}) {
      // A pair may have no key file, and its path is then empty.
      if (path.empty()) continue;
      std::ifstream in(path, std::ios::binary);
      // A file that does not open, such as one not created yet, has no copy.
      if (!in) continue;
      // With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole path is
      // the name.
      std::string name = path.substr(path.rfind('/') + 1);
      std::ofstream out(tmp + "/" + name, std::ios::binary);
      out << in.rdbuf();
      if (!out) {
        *why = "cannot copy " + path + " for the dry run";
        return false;
      }
    }
  }
  return true;
}

void RemoveTree(const std::string& path) {
  // Taking the error code keeps remove_all from throwing on a file system error; a failed clean-up
  // does not change the import's result.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Opens the store in the current directory as the program does.
int OpenStore() {
  // The three calls run in this order, each one only if those before it returned 0, so the caller
  // gets the first failing status.
  int st = DT_SETTY(1);
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  return st;
}

class Cwd {
 public:
  Cwd() {
    char buf[4096];
    if (getcwd(buf, sizeof buf) != nullptr) path_ = buf;
  }
  ~Cwd() { Back(); }
  void Back() const {
    if (!path_.empty() && chdir(path_.c_str()) != 0) {
    }
  }

 private:
  std::string path_;
};

// Files left marked by a run that ended without closing them (an import
// killed halfway among them) are settled as `orvalis-data rebuild` settles
// them, under its lock, so that a run again just works. Rebuild's report
// goes to `out`; when rebuild refuses, or cannot give back everything, its
// report goes to `err` and its exit status is returned: nothing is imported.
int RebuildFirst(const std::string& dir, std::ostream& out, std::ostream& err) {
  std::ostringstream report;
  int st = Rebuild(dir, report);
  if (st != 0) {
    err << report.str() << "orvalis-data import: " << dir
        << ": the data files were not closed by the last run and rebuild could not settle them "
           "(see above): nothing was imported.\n";
    return st;
  }
  out << "orvalis-data import: the data files were not closed by the last run: rebuilt them first "
         "(as orvalis-data rebuild)\n"
      << report.str();
  return 0;
}

}  // namespace

int Import(const std::string& dir, const ImportRequest& req, std::ostream& out, std::ostream& err) {
  // The file is read one record (card, row, calendar component) at a time,
  // during the import.
  std::ifstream in(req.file, std::ios::binary);
  if (!in) {
    err << "orvalis-data: " << req.file << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  std::vector<Pair> pairs = SchemaPairs(dir);
  const Pair* pair = nullptr;
  for (const Pair& p : pairs)
    if (p.family == req.kind) pair = &p;
  std::vector<std::string> names;
  for (const DT_FieldDef* f : pair->fields) names.push_back(f->fsymb);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  std::vector<std::string> file_notes;  // about the file as a whole
  int seen = 0;  // records and refusals of the file

  // The lock, and for a dry run the copies.
  std::vector<std::unique_ptr<isam::File>> locked;
  std::string work = dir, tmp;
  const bool was_syncing = isam::Syncing();
  if (req.dry_run) {
    if (!LockDirectory(pairs, "import", &locked, err)) return 1;
    const char* t = std::getenv("TMPDIR");
    tmp = std::string(t && *t ? t : "/tmp") + "/orvalis-dry-run-XXXXXX";
    std::string why;
    if (mkdtemp(tmp.data()) == nullptr) {
      err << "orvalis-data: cannot make a directory for the dry run: " << std::strerror(errno) << '\n';
      return 1;
    }
    if (!CopyFiles(pairs, tmp, &why)) {
      err << "orvalis-data: " << why << '\n';
      RemoveTree(tmp);
      return 1;
    }
    work = tmp;
    DataStore_SetSyncing(false);
  }
  int status = 0;
  Summary sum(out);
  {
    Cwd back;
    if (chdir(work.c_str()) != 0) {
      err << "orvalis-data: " << work << ": " << std::strerror(errno) << '\n';
      return 1;
    }
    int st = OpenStore();
    if (st == isam::kNotClosed && !req.dry_run) {
      DataStore_ResetForTests();
      back.Back();
      if (int rebuilt = RebuildFirst(dir, out, err); rebuilt != 0) return rebuilt;
      if (chdir(work.c_str()) != 0) {
        err << "orvalis-data: " << work << ": " << std::strerror(errno) << '\n';
        return 1;
      }
      st = OpenStore();
    }
    if (st != 0) {
      DataStore_ResetForTests();
      err << "orvalis-data import: " << dir << ": the data files cannot be opened (status " << st << "): "
          << (st == 609  ? "a running Personal Orvalis has them; end it, then run import again"
              : st == 14 ? "they were not closed after a change; run orvalis-data rebuild first"
                         : "run orvalis-data check")
          << ". Nothing was changed.\n";
      if (!tmp.empty()) {
        RemoveTree(tmp);
        DataStore_SetSyncing(was_syncing);
      }
      return 1;
    }
    out << interop::AsUtf8("orvalis-data import: " + req.file + " (" + req.format + ", " + req.kind + ") into " + dir)
        << (req.dry_run ? ", a dry run: nothing was changed" : "") << '\n';
    // The files a record of this kind changes: its own and the schedule's
    // (birthday and contact entries).
    std::vector<const Pair*> changed{pair};
    for (const Pair& p : pairs)
      if (p.family == "schedule" && pair->family != "schedule" && pair->family != "comments") changed.push_back(&p);
    // Batches: the journal entries of a batch are written without a sync
    // each (a killed import keeps every record whole; a run again finds them
    // "already there"), then synced once.
    const bool batched = was_syncing && !req.dry_run;
    int in_batch = 0;
    if (batched) isam::DebugSkipSync(isam::SyncPoint::kRecord);
    Filler f(*pair);
    auto take = [&](const interop::ParsedRecord& rec) {
      ++seen;
      std::string why;
      std::vector<std::string> notes = rec.notes;
      std::vector<std::string> cut;
      Outcome o = Outcome::kRefused;
      if (f.Take(rec, &why) && Rules(req.kind, f, &notes, &why)) {
        std::vector<char> bytes = f.Build(&cut, &notes);
        if (req.kind == "address") {
          o = AddAddress(bytes, &notes, &why);
        } else if (req.kind == "clients") {
          o = AddClient(bytes, &notes, &why);
        } else {
          const bool sched = req.kind == "schedule";
          if (sched) std::memcpy(&uc1[0], bytes.data(), sizeof uc1[0]);
          else std::memcpy(&uc3[0], bytes.data(), sizeof uc3[0]);
          st = DT_ADREC(sched ? DB_SCHEDULE : DB_COMMENTS);
          o = st == 0 ? Outcome::kAdded : st == DT_DUPLICATE ? Outcome::kAlready : Outcome::kRefused;
          if (o == Outcome::kRefused) why = Status(st);
        }
      }
      for (const interop::Remark& r : rec.remarks) sum.Say(r.where, r.text);
      for (const std::string& n : notes) sum.Say(rec.where, n);
      if (o == Outcome::kAdded) {
        ++sum.added;
        for (const std::string& c : cut) sum.Say(rec.where, c);
        sum.cut += static_cast<int>(cut.size());
        for (const interop::NotKept& k : rec.not_kept) {
          sum.Say(k.where, "not kept: " + interop::NotKeptText(k.properties));
          sum.Lost(k.properties);
        }
      }
      if (o == Outcome::kAlready) {
        ++sum.already;
        sum.Say(rec.where, "already there (a record with the same key is stored): not added");
      }
      if (o == Outcome::kRefused) {
        ++sum.refused;
        sum.Say(rec.where, "refused: " + why);
      }
      if (batched && ++in_batch >= req.batch) {
        SyncBatch(changed);
        in_batch = 0;
      }
    };
    {
      struct Sink : interop::RecordSink {
        std::function<void(const interop::ParsedRecord&)> take;
        std::function<void(const interop::Refusal&)> refuse;
        void Record(interop::ParsedRecord& r) override { take(r); }
        void Refused(const interop::Refusal& r) override { refuse(r); }
      } sink;
      sink.take = take;
      sink.refuse = [&](const interop::Refusal& r) {
        ++seen;
        ++sum.refused;
        sum.Say(r.where, "refused: " + r.why);
      };
      file_notes = req.format == "vcard"  ? interop::StreamVCards(in, req.kind, sink)
                     : req.format == "csv" ? interop::StreamCsv(in, names, sink)
                                           : interop::StreamCalendar(in, req.kind, req.tzid, local.tm_year + 1900, sink);
    }
    if (batched) {
      SyncBatch(changed);
      isam::DebugSkipSync(isam::SyncPoint::kNone);
    }
    if (int cl = CLISAM(); cl != 0) {
      err << "orvalis-data import: closing the data files failed (status " << cl << ")\n";
      status = 1;
    }
    DataStore_ResetForTests();
  }
  if (!tmp.empty()) {
    RemoveTree(tmp);
    DataStore_SetSyncing(was_syncing);
  }
  for (const std::string& n : file_notes) out << "  " << interop::AsUtf8(n) << '\n';
  if (sum.not_kept > 0) out << "  not kept in all: " << sum.LostText() << '\n';
  out << sum.added << (req.dry_run ? " would be added, " : " added, ") << sum.already << " already there, "
      << sum.refused << " refused, " << sum.cut << (sum.cut == 1 ? " field cut, " : " fields cut, ")
      << sum.not_kept << " not kept\n";
  if (sum.refused > 0) status = 1;
  // A file with no record at all in it is no import.
  if (seen == 0) status = 1;
  return status;
}

}  // namespace datatool
