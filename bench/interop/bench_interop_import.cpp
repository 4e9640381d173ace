// orvalis-data import of N generated vCards into a new data directory, with
// the syncs of a real import, beside SQLite inserting the same rows (the
// entry and its birthday entry) in one transaction with its default
// durable settings; then export of what was stored. Each side's stored rows
// are read back whole and folded into a checksum that is printed, so both
// have done all their work; the two checksums must agree. Also: the import
// with a sync per record on a tenth of the cards, the import's own peak
// memory, a CSV header of 200,000 columns, and the three exports.
//
//   bench_interop_import [N]   (default 100000)
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/isam/isam.h"
#include "tools/data_tool.h"
#include "tools/interop/import.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Person {
  std::string last, first, street, city, zip, tel, birth_mdy, birth_iso, note;
};

Person Make(int i) {
  char buf[64];
  Person p;
  std::snprintf(buf, sizeof buf, "Last%07d", i);
  p.last = buf;
  p.first = (i % 3 == 0) ? "Anna" : (i % 3 == 1) ? "Bernd" : "J\xC3\xBCrgen";
  std::snprintf(buf, sizeof buf, "%d Main Street", i % 997 + 1);
  p.street = buf;
  p.city = (i % 2) ? "Springfield" : "K\xC3\xB6ln";
  std::snprintf(buf, sizeof buf, "%05d", i % 100000);
  p.zip = buf;
  std::snprintf(buf, sizeof buf, "+49 221 %06d", i % 1000000);
  p.tel = buf;
  int m = i % 12 + 1, d = i % 28 + 1, y = 1940 + i % 60;
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", m, d, y % 100);
  p.birth_mdy = buf;
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  p.birth_iso = buf;
  p.note = "Met at the fair";
  return p;
}

uint64_t Fold(uint64_t h, const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int Run(const std::vector<const char*>& args, std::string* out_text) {
  std::vector<const char*> argv{"orvalis-data"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  int st = datatool::Main(static_cast<int>(argv.size()), argv.data(), out, err);
  if (out_text) *out_text = out.str();
  if (st != 0) std::fprintf(stderr, "orvalis-data %s: %s%s", args[0], out.str().c_str(), err.str().c_str());
  return st;
}

// The stored rows of the address book and the schedule as the CSV export
// gives them, folded: the bytes the store read back.
uint64_t OrvalisChecksum(const std::string& dir) {
  uint64_t h = 14695981039346656037ULL;
  for (const char* kind : {"address", "schedule"}) {
    std::string csv;
    Run({"export", dir.c_str(), "csv", kind}, &csv);
    size_t at = csv.find("\r\n") + 2;  // past the header
    h = Fold(h, csv.data() + at, csv.size() - at);
  }
  return h;
}

bool Exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", msg ? msg : "?");
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// The same rows the import stores, in the CSV form the export writes them,
// read back in key order and folded.
uint64_t SqliteChecksum(sqlite3* db) {
  uint64_t h = 14695981039346656037ULL;
  const char* queries[] = {
      "SELECT last||','||first||','||street1||',,'||city||',,'||zip||',,'||telephone||','||birthdate||','||"
      "comment||char(13,10) FROM address ORDER BY last, first",
      "SELECT date1||',am,0000,Social,'||name||',,1,2,'||date1||',Birthday !!!'||char(13,10) FROM schedule "
      "ORDER BY date1, name"};
  for (const char* q : queries) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, q, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const void* b = sqlite3_column_blob(st, 0);
      h = Fold(h, b, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    }
    sqlite3_finalize(st);
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  char tmpl[] = "/tmp/bench-interop-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const std::string root = tmpl, dir = root + "/data", file = root + "/cards.vcf", db_path = root + "/peer.db";
  std::system(("mkdir -p '" + dir + "'").c_str());
  {
    std::ofstream f(file, std::ios::binary);
    for (int i = 0; i < n; ++i) {
      const Person p = Make(i);
      f << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << p.last << ";" << p.first << ";;;\r\nFN:" << p.first << " "
        << p.last << "\r\nADR;TYPE=home:;;" << p.street << ";" << p.city << ";;" << p.zip << ";\r\nTEL;TYPE=voice:"
        << p.tel << "\r\nBDAY:" << p.birth_iso << "\r\nNOTE:" << p.note << "\r\nEND:VCARD\r\n";
    }
  }

  // orvalis-data import, durable: the syncs of a real run, in a child of
  // its own so that its peak memory is its own.
  isam::SetSyncing(true);
  struct Measured {
    double seconds;
    uint64_t syncs;
    long peak_kib;
    int status;
  } m{};
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  pid_t child = fork();
  if (child == 0) {
    uint64_t before = isam::SyncCount();
    auto t0 = Clock::now();
    Measured r{};
    r.status = Run({"import", dir.c_str(), "vcard", "address", file.c_str(), "--tz", "UTC"}, nullptr);
    r.seconds = Seconds(t0);
    r.syncs = isam::SyncCount() - before;
    r.peak_kib = PeakKiB();
    if (write(pipe_fds[1], &r, sizeof r) != sizeof r) _exit(2);
    _exit(0);
  }
  if (read(pipe_fds[0], &m, sizeof m) != sizeof m || m.status != 0) return 1;
  int child_status = 0;
  waitpid(child, &child_status, 0);
  const double import_s = m.seconds;
  const uint64_t syncs = m.syncs;
  uint64_t orvalis_sum = OrvalisChecksum(dir);

  // A CSV header of 200,000 columns: read in linear time.
  double header_s = 0;
  size_t header_notes = 0;
  {
    std::string header;
    for (int c = 0; c < 200000; ++c) header += "col" + std::to_string(c) + ",";
    header += "last,first\r\nA,B\r\n";
    auto t = Clock::now();
    interop::ParseResult r = interop::ParseCsv(header, {"last", "first"});
    header_s = Seconds(t);
    header_notes = r.notes.size() + r.records.size();
  }

  // The same import syncing each record on its own, on the first tenth of
  // the cards, for comparison.
  const int few = n / 10;
  double single_s = 0;
  {
    std::string few_file = root + "/few.vcf", few_dir = root + "/few";
    std::system(("mkdir -p '" + few_dir + "'").c_str());
    std::ifstream in(file, std::ios::binary);
    std::ofstream outf(few_file, std::ios::binary);
    int cards = 0;
    for (std::string line; cards < few && std::getline(in, line);) {
      outf << line << '\n';
      cards += line.rfind("END:VCARD", 0) == 0;
    }
    outf.close();
    datatool::ImportRequest req;
    req.format = "vcard";
    req.kind = "address";
    req.file = few_file;
    req.tzid = "UTC";
    req.batch = 1;
    std::ostringstream o, e;
    auto t = Clock::now();
    if (datatool::Import(few_dir, req, o, e) != 0) return 1;
    single_s = Seconds(t);
  }

  // SQLite: the same rows (entry and birthday entry) in one transaction.
  std::remove(db_path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) return 1;
  Exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
  Exec(db, "CREATE TABLE address(last TEXT, first TEXT, street1 TEXT, city TEXT, zip TEXT, telephone TEXT, "
           "birthdate TEXT, comment TEXT, PRIMARY KEY(last, first));"
           "CREATE TABLE schedule(date1 TEXT, name TEXT, PRIMARY KEY(date1, name));");
  auto t1 = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt *ins_a = nullptr, *ins_s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO address VALUES(?,?,?,?,?,?,?,?)", -1, &ins_a, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO schedule VALUES(?,?)", -1, &ins_s, nullptr);
  for (int i = 0; i < n; ++i) {
    const Person p = Make(i);
    const std::string* cols[] = {&p.last, &p.first, &p.street, &p.city, &p.zip, &p.tel, &p.birth_mdy, &p.note};
    for (int c = 0; c < 8; ++c) sqlite3_bind_text(ins_a, c + 1, cols[c]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins_a);
    sqlite3_reset(ins_a);
    sqlite3_bind_text(ins_s, 1, p.birth_mdy.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins_s, 2, p.last.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins_s);
    sqlite3_reset(ins_s);
  }
  sqlite3_finalize(ins_a);
  sqlite3_finalize(ins_s);
  Exec(db, "COMMIT");
  double sqlite_s = Seconds(t1);
  uint64_t sqlite_sum = SqliteChecksum(db);
  sqlite3_close(db);

  std::printf("interop import of %d vCards (entry and birthday entry each, durable):\n", n);
  std::printf("  orvalis-data import, one sync a batch of 512: %8.2f s  %9.0f records/s  (%llu syncs of the engine), "
              "peak memory %ld KiB for a %ld KiB file\n",
              import_s, n / import_s, static_cast<unsigned long long>(syncs), m.peak_kib,
              static_cast<long>(std::ifstream(file, std::ios::ate | std::ios::binary).tellg() / 1024));
  std::printf("  each record synced alone (first %d): %8.2f s  %9.0f records/s\n", few, single_s, few / single_s);
  std::printf("  batches against each record synced alone: %.1f times the rate\n", (n / import_s) / (few / single_s));
  std::printf("  sqlite, one transaction: %8.2f s  %9.0f records/s\n", sqlite_s, n / sqlite_s);
  std::printf("  checksums of the stored rows: orvalis %016llx sqlite %016llx %s\n",
              static_cast<unsigned long long>(orvalis_sum), static_cast<unsigned long long>(sqlite_sum),
              orvalis_sum == sqlite_sum ? "(agree)" : "(DIFFER)");

  // Export of what was stored, to files.
  for (const char* format : {"vcard", "ical", "csv"}) {
    std::string out = root + "/out." + format;
    auto t = Clock::now();
    std::vector<const char*> args{"export", dir.c_str(), format};
    if (std::string(format) == "csv") args.push_back("address");
    args.insert(args.end(), {"-o", out.c_str(), "--tz", "Europe/Berlin"});
    if (std::string(format) != "ical") args.resize(args.size() - 2);
    Run(args, nullptr);
    double s = Seconds(t);
    std::ifstream f(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    std::printf("  export %-5s: %8.2f s  %9.0f records/s  %zu bytes, checksum %016llx\n", format, s, n / s,
                bytes.size(), static_cast<unsigned long long>(Fold(14695981039346656037ULL, bytes.data(), bytes.size())));
  }
  std::printf("  csv header of 200,000 columns read in %.3f s (%zu lines of summary)\n", header_s, header_notes);
  std::printf("  peak memory of the benchmark without the import: %ld KiB\n", PeakKiB());
  std::system(("rm -rf '" + root + "'").c_str());
  return orvalis_sum == sqlite_sum ? 0 : 1;
}
