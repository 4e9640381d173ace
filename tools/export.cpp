// `orvalis-data export`: the records of a directory as vCard, iCalendar or
// CSV. Reads the data files alone, like dump, so it runs beside the program
// and shows what a damaged file still holds. Output goes to standard output,
// or to a file written beside its place (mode 0600) and renamed over it
// when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

#include "data/records.h"
#include "tools/data_tool.h"
#include "tools/interop/export.h"
#include "tools/interop/text.h"
#include "tools/pairs.h"

namespace datatool {
namespace {

// Turns the raw bytes that ReadRecords returns into text, building the whole output in memory
// before any of it is written. For vCard and iCalendar the bytes pass through AsRecords into the
// record structs that the interop converters take; CSV walks the schema's field widths instead.
// Read problems go to `err` and set the exit status without stopping the export, so whatever was
// readable still comes out. The text then goes to `out`, or through WriteWhole to the named file.
template <typename Rec>
std::vector<Rec> AsRecords(const std::vector<std::vector<uint8_t>>& raw) {
  std::vector<Rec> out;
  out.reserve(raw.size());
  for (const auto& r : raw) {
    // A block whose length differs from the struct cannot be laid over it, so that record is
    // skipped.
    if (r.size() != sizeof(Rec)) continue;
    Rec rec;
    std::memcpy(&rec, r.data(), sizeof rec);
    out.push_back(rec);
  }
  return out;
}

// The result points into `pairs`, so it is good while that vector lives unchanged; nullptr when no
// pair has the family.
const Pair* FindPair(const std::vector<Pair>& pairs, const std::string& family) {
  for (const Pair& p : pairs)
    if (p.family == family) return &p;
  return nullptr;
}

// Writes `text` to `path` whole or not at all.
int WriteWhole(const std::string& path, const std::string& text, std::string* why) {
  // Beside the target, so the rename stays within one file system and replaces the old file in one
  // step.
  std::string tmp = path + ".part";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = std::strerror(errno);
    return 1;
  }
  size_t at = 0;
  // write may take fewer bytes than asked, so `at` advances by what was taken. An interrupted call
  // is repeated, and a result of 0 is reported as a full disk instead of looping.
  while (at < text.size()) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(tmp.c_str());
      return 1;
    }
    at += static_cast<size_t>(n);
  }
  // Flushed before the rename, so the final name is not switched to a file whose bytes have yet to
  // reach the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    *why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return 1;
  }
  return 0;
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
  // The nullptr leaves out the records a rebuild set aside, which dump does show. The status is
  // or-ed in, so one damaged file is not hidden by a later good one.
  auto records = [&](const std::string& family) {
    std::vector<std::vector<uint8_t>> raw;
    if (const Pair* p = FindPair(pairs, family))
      status |= ReadRecords(*p, &raw, nullptr, &problems);
    return raw;
  };
  interop::ExportOptions opt;
  opt.vcard3 = req.vcard3;
  opt.tzid = req.tzid;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  opt.this_year = local.tm_year + 1900;

  std::string text;
  int count = 0;
  const bool all = req.kind.empty();
  if (req.format == "vcard") {
    if (all || req.kind == "address")
      for (const UC0& e : AsRecords<UC0>(records("address"))) {
        text += interop::VCardOfEntry(e, opt);
        ++count;
      }
    if (all || req.kind == "clients")
      for (const UC2& c : AsRecords<UC2>(records("clients"))) {
        std::string cards = interop::VCardsOfClient(c, opt);
        for (size_t at = cards.find("BEGIN:VCARD"); at != std::string::npos;
             at = cards.find("BEGIN:VCARD", at + 1))
          ++count;
        text += cards;
      }
  } else if (req.format == "ical") {
    std::vector<UC1> schedule;
    std::vector<UC3> comments;
    if (all || req.kind == "schedule") schedule = AsRecords<UC1>(records("schedule"));
    if (all || req.kind == "comments") comments = AsRecords<UC3>(records("comments"));
    std::vector<std::string> left_out;
    text = interop::Calendar(schedule, comments, opt, &left_out);
    for (const std::string& l : left_out) err << "orvalis-data: " << l << '\n';
    for (const char* c : {"BEGIN:VEVENT", "BEGIN:VTODO", "BEGIN:VJOURNAL"})
      for (size_t at = text.find(c); at != std::string::npos; at = text.find(c, at + 1)) ++count;
  } else {
    const Pair* p = FindPair(pairs, req.kind);
    std::vector<std::string> row;
    for (const DT_FieldDef* f : p->fields) row.push_back(f->fsymb);
    text = interop::CsvRow(row);
    for (const auto& rec : records(req.kind)) {
      row.clear();
      size_t at = 0;
      for (const DT_FieldDef* f : p->fields) {
        size_t width = static_cast<size_t>(f->flen);
        // A short record ends its row at the first field that does not fit whole, leaving fewer
        // columns than the heading.
        if (at + width > rec.size()) break;
        row.push_back(interop::Latin1ToUtf8(
            interop::FieldText(reinterpret_cast<const char*>(rec.data() + at), width)));
        at += width;
      }
      text += interop::CsvRow(row);
      ++count;
    }
  }
  for (const std::string& p : problems) err << "orvalis-data: " << p << '\n';
  // Without a file the count is not printed, so `out` carries the records alone and can be piped.
  if (req.output.empty()) {
    out << text;
    return status;
  }
  std::string why;
  if (WriteWhole(req.output, text, &why) != 0) {
    err << "orvalis-data: " << req.output << ": " << why << '\n';
    return 1;
  }
  const char* what = req.format == "vcard" ? " cards" : req.format == "ical" ? " entries" : " records";
  out << count << what << " written to " << req.output << '\n';
  return status;
}

}  // namespace datatool
