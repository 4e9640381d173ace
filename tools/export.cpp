// `orvalis-data export`: the records of a directory as vCard, iCalendar or
// CSV. Reads the data files alone, like dump, so it runs beside the program
// and shows what a damaged file still holds; one record at a time, in key
// order. Output goes to standard output, or to a file written beside its
// place (mode 0600) and renamed over it when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "data/records.h"
#include "tools/data_tool.h"
#include "tools/interop/export.h"
#include "tools/interop/text.h"
#include "tools/pairs.h"
#include "tools/walk.h"

namespace datatool {
namespace {

// The result points into `pairs`, so it is good while that vector lives unchanged; nullptr when no
// pair has the family.
const Pair* FindPair(const std::vector<Pair>& pairs, const std::string& family) {
  for (const Pair& p : pairs)
    if (p.family == family) return &p;
  return nullptr;
}

// Visits the active records of a data file one at a time, in the order of
// its first key (file order among equal keys), as dump shows them. Only the
// keys and positions are held, never the records: memory grows with the
// keys alone. Problems of a damaged file go to `problems`; 1 then.
int EachRecord(const Pair& pair, const std::function<void(const uint8_t*)>& visit,
               std::vector<std::string>* problems) {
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
  const size_t reclen = static_cast<size_t>(pair.reclen);
  const size_t keylen = pair.keys() > 0 ? static_cast<size_t>(pair.key_lengths[0]) : 0;
  const size_t entry = keylen + 4;  // the key, then the position
  std::vector<uint8_t> keys;
  WalkResult walk;
  int err = WalkDataFile(file.get(), static_cast<uint32_t>(pair.reclen), &walk, [&](const Block& b) {
    if (b.kind != BlockKind::kActive) return true;
    if (keylen == 0) {
      visit(b.bytes);
      return true;
    }
    size_t at = keys.size();
    keys.resize(at + entry);
    pair.KeyValue(0, b.bytes, keys.data() + at);
    std::memcpy(keys.data() + at + keylen, &b.pos, 4);
    return true;
  });
  std::vector<uint32_t> order(keys.size() / (entry ? entry : 1));
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    return std::memcmp(keys.data() + x * entry, keys.data() + y * entry, keylen) < 0;
  });
  std::vector<uint8_t> rec(reclen);
  for (uint32_t i : order) {
    uint32_t pos;
    std::memcpy(&pos, keys.data() + i * entry + keylen, 4);
    size_t got = 0;
    if (int e = file->ReadAt(pos, rec.data(), reclen, &got); e != 0 || got != reclen) {
      if (err == 0) err = e != 0 ? e : EIO;
      continue;
    }
    visit(rec.data());
  }
  if (err != 0) problems->push_back(pair.base + ".dat: read failed: " + std::strerror(err));
  for (const std::string& p : walk.problems) problems->push_back(pair.base + ".dat: " + p);
  return err != 0 || !walk.problems.empty() ? 1 : 0;
}

// Where the text goes, piece by piece: a stream, or a file written beside
// its place (mode 0600) and renamed over it when complete, whole or not at
// all.
class Output {
 public:
  Output(std::ostream& out, const std::string& path) : out_(out), path_(path) {}
  ~Output() {
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(tmp_.c_str());
    }
  }
  bool Open(std::string* why) {
    if (path_.empty()) return true;
    tmp_ = path_ + ".part";
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) *why = std::strerror(errno);
    return fd_ >= 0;
  }
  void Write(std::string_view text) {
    if (path_.empty()) {
      out_ << text;
      return;
    }
    buf_.append(text);
    if (buf_.size() >= (1u << 16)) Flush();
  }
  bool Finish(std::string* why) {
    if (path_.empty()) return true;
    Flush();
    if (failed_ == 0 && (::fsync(fd_) != 0 || ::close(fd_) != 0)) failed_ = errno;
    else if (failed_ != 0) ::close(fd_);
    fd_ = -1;
    if (failed_ == 0 && ::rename(tmp_.c_str(), path_.c_str()) != 0) failed_ = errno;
    if (failed_ != 0) {
      *why = std::strerror(failed_);
      ::unlink(tmp_.c_str());
      return false;
    }
    return true;
  }

 private:
  void Flush() {
    size_t at = 0;
    while (failed_ == 0 && at < buf_.size()) {
      ssize_t n = ::write(fd_, buf_.data() + at, buf_.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) failed_ = n < 0 ? errno : ENOSPC;
      else at += static_cast<size_t>(n);
    }
    buf_.clear();
  }
  std::ostream& out_;
  std::string path_, tmp_, buf_;
  int fd_ = -1;
  int failed_ = 0;
};

template <typename Rec>
Rec AsRecord(const uint8_t* bytes) {
  Rec rec;
  std::memcpy(&rec, bytes, sizeof rec);
  return rec;
}

}  // namespace

std::string LocalZoneName() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    std::string z = tz[0] == ':' ? tz + 1 : tz;
    if (z.rfind("/usr/share/zoneinfo/", 0) == 0) z = z.substr(20);
    // ":Europe/Berlin" gives "Europe/Berlin", but "CET" gives "". A non-empty TZ ends the search
    // either way, since it overrides /etc/localtime.
    if (z.find('/') != std::string::npos || z == "UTC") return z;
    return "";  // a POSIX rule such as "CET-1": no zone name to give
  }
  char buf[512];
  // readlink adds no NUL, hence the string built from n. It fails when /etc/localtime is a plain
  // file, and /etc/timezone is tried next.
  ssize_t n = ::readlink("/etc/localtime", buf, sizeof buf - 1);
  if (n > 0) {
    std::string link(buf, static_cast<size_t>(n));
    if (auto at = link.find("zoneinfo/"); at != std::string::npos) return link.substr(at + 9);
  }
  std::ifstream f("/etc/timezone");
  std::string z;
  if (f >> z) return z;
  return "";
}

int Export(const std::string& dir, const ExportRequest& req, std::ostream& out, std::ostream& err) {
  std::vector<Pair> pairs = SchemaPairs(dir);
  std::vector<std::string> problems;
  int status = 0;
  auto each = [&](const std::string& family, const std::function<void(const uint8_t*)>& visit) {
    if (const Pair* p = FindPair(pairs, family)) {
      if (p->reclen <= 0) return;
      status |= EachRecord(*p, visit, &problems);
    }
  };
  interop::ExportOptions opt;
  opt.vcard3 = req.vcard3;
  opt.tzid = req.tzid;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  opt.this_year = local.tm_year + 1900;

  Output o(out, req.output);
  std::string why;
  if (!o.Open(&why)) {
    err << "orvalis-data: " << req.output << ": " << why << '\n';
    return 1;
  }
  int count = 0;
  const bool all = req.kind.empty();
  if (req.format == "vcard") {
    if (all || req.kind == "address")
      each("address", [&](const uint8_t* r) {
        o.Write(interop::VCardOfEntry(AsRecord<UC0>(r), opt));
        ++count;
      });
    if (all || req.kind == "clients")
      each("clients", [&](const uint8_t* r) {
        std::string cards = interop::VCardsOfClient(AsRecord<UC2>(r), opt);
        for (size_t at = cards.find("BEGIN:VCARD"); at != std::string::npos; at = cards.find("BEGIN:VCARD", at + 1))
          ++count;
        o.Write(cards);
      });
  } else if (req.format == "ical") {
    interop::CalendarWriter cal(opt);
    o.Write(cal.Head());
    auto entry = [&](const std::string& text) {
      if (text.empty()) return;
      ++count;
      o.Write(text);
    };
    if (all || req.kind == "schedule") each("schedule", [&](const uint8_t* r) { entry(cal.Entry(AsRecord<UC1>(r))); });
    if (all || req.kind == "comments") each("comments", [&](const uint8_t* r) { entry(cal.Entry(AsRecord<UC3>(r))); });
    o.Write(cal.Tail());
    for (const std::string& l : cal.warnings()) err << "orvalis-data: " << l << '\n';
  } else {
    const Pair* p = FindPair(pairs, req.kind);
    std::vector<std::string> row;
    for (const DT_FieldDef* f : p->fields) row.push_back(f->fsymb);
    o.Write(interop::CsvRow(row));
    each(req.kind, [&](const uint8_t* rec) {
      row.clear();
      size_t at = 0;
      for (const DT_FieldDef* f : p->fields) {
        size_t width = static_cast<size_t>(f->flen);
        if (at + width > static_cast<size_t>(p->reclen)) break;
        row.push_back(interop::Latin1ToUtf8(interop::FieldText(reinterpret_cast<const char*>(rec + at), width)));
        at += width;
      }
      o.Write(interop::CsvRow(row));
      ++count;
    });
  }
  for (const std::string& p : problems) err << "orvalis-data: " << p << '\n';
  if (!o.Finish(&why)) {
    err << "orvalis-data: " << req.output << ": " << why << '\n';
    return 1;
  }
  if (req.output.empty()) return status;
  const char* what = req.format == "vcard" ? " cards" : req.format == "ical" ? " entries" : " records";
  out << count << what << " written to " << req.output << '\n';
  return status;
}

}  // namespace datatool
