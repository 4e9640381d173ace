// The keyed-file engine against SQLite (and LMDB where installed) on one
// address-book workload, in one run:
//   (a) add each record as one change      (e) rewrite 10% changing their key
//   (b) exact lookups in random order      (f) delete half
//   (c) one full scan in key order         (g) add the deleted half again
//   (d) 1,000 prefix set scans of about 100 records
// in two variants: syncing off (SQLite synchronous=OFF) and the engine's
// durable default (SQLite synchronous=FULL), both SQLite in WAL mode. The
// engine runs through the record layer, as the windows read, and once more
// on its own ("engine-core", one copy of each record read, as the SQLite and
// LMDB peers hand back theirs), so that the two show what the record
// layer's buffers cost. Then the
// engine alone at growing sizes, to show the cost per operation growing as
// log n. Every peer runs in a child process of its own, so the peak RSS
// printed is its own; its anonymous memory (RssAnon, the heap) is printed
// apart from it, since the peak RSS also counts the pages of mapped files.
// The read steps (b, c, d) run in several rounds interleaved between the
// stores, the same for each, so that a burst of other work on the machine
// slows one round of every store rather than all of one store's.
//
// Usage: bench_isam_vs_sqlite [--n N] [--scale N1,N2,...] [--quick]
//                             [--variant nosync|sync] [--no-scale] [--rounds R]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/isam/peer.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// RssAnon of this process in kB, 0 where /proc does not tell.
long rss_anon_kb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

void note_anon(Result* r) {
  long kb = rss_anon_kb();
  if (kb > r->anon_kb) r->anon_kb = kb;
}

void fail(Result* r, const char* what, uint32_t idx) {
  r->ok = false;
  std::snprintf(r->error, sizeof r->error, "%s failed at record %u", what, idx);
}

// The workload proper, run inside the child in three parts: the build (a),
// the reads (b, c, d; repeated as the parent asks, see run_rounds) and the
// changes (e, f, g).
void run_build(Peer& peer, const Workload& w, Result* r) {
  const uint32_t n = w.n();
  Rec rec;
  r->ok = true;
  auto t = Clock::now();
  uint64_t s0 = peer.syncs();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t idx = w.order(0, i);
    w.record(idx, false, &rec);
    if (!peer.add(rec)) return fail(r, "add (a)", idx);
  }
  r->seconds[0] = since(t);
  r->syncs[0] = peer.syncs() - s0;
  r->ops[0] = n;
  note_anon(r);
}

// One round of the read steps; each round reads every record anew and
// folds it into that round's checksums.
void run_reads(Peer& peer, const Workload& w, Result* r) {
  const uint32_t n = w.n();
  Rec got;
  Key key;
  r->checksum[1] = 0;
  auto t = Clock::now();
  uint64_t s0 = peer.syncs();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t idx = w.order(1, i);
    w.key(idx, false, &key);
    if (!peer.lookup(key, &got) || std::memcmp(got.bytes, key.bytes, 35) != 0)
      return fail(r, "lookup (b)", idx);
    r->checksum[1] = fold(r->checksum[1], got.bytes, kRecLen);
  }
  r->seconds[1] = since(t);
  r->syncs[1] = peer.syncs() - s0;
  r->ops[1] = n;
  note_anon(r);

  t = Clock::now();
  s0 = peer.syncs();
  peer.take_checksum();
  uint64_t seen = peer.scan_all();
  r->seconds[2] = since(t);
  r->checksum[2] = peer.take_checksum();
  r->syncs[2] = peer.syncs() - s0;
  r->ops[2] = seen;
  note_anon(r);
  if (seen != n) return fail(r, "full scan (c) count", uint32_t(seen));

  const uint32_t scans = 1000;
  uint64_t members = 0;
  char prefix[kPrefixLen];
  t = Clock::now();
  s0 = peer.syncs();
  for (uint32_t j = 0; j < scans; ++j) {
    w.prefix(uint32_t((uint64_t(j) * 7919U) % w.groups()), prefix);
    members += peer.scan_prefix(prefix);
  }
  r->seconds[3] = since(t);
  r->checksum[3] = peer.take_checksum();
  r->syncs[3] = peer.syncs() - s0;
  r->ops[3] = scans;
  note_anon(r);
  if (members == 0) return fail(r, "prefix scan (d)", 0);
}

void run_changes(Peer& peer, const Workload& w, Result* r) {
  const uint32_t n = w.n();
  Rec rec, got;
  Key key;
  auto t = Clock::now();
  uint64_t s0 = peer.syncs();
  uint64_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t idx = w.order(2, i);
    if (!w.renamed(idx)) continue;
    w.key(idx, false, &key);
    w.record(idx, true, &rec);
    if (!peer.rewrite(key, rec)) return fail(r, "rewrite (e)", idx);
    ++count;
  }
  r->seconds[4] = since(t);
  r->syncs[4] = peer.syncs() - s0;
  r->ops[4] = count;
  note_anon(r);

  t = Clock::now();
  s0 = peer.syncs();
  count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t idx = w.order(3, i);
    if (!w.deleted(idx)) continue;
    w.key(idx, w.renamed(idx), &key);
    if (!peer.remove(key)) return fail(r, "delete (f)", idx);
    ++count;
  }
  r->seconds[5] = since(t);
  r->syncs[5] = peer.syncs() - s0;
  r->ops[5] = count;
  note_anon(r);

  t = Clock::now();
  s0 = peer.syncs();
  count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t idx = w.order(4, i);
    if (!w.deleted(idx)) continue;
    w.record(idx, w.renamed(idx), &rec);
    if (!peer.add(rec)) return fail(r, "add again (g)", idx);
    ++count;
  }
  r->seconds[6] = since(t);
  r->syncs[6] = peer.syncs() - s0;
  r->ops[6] = count;
  note_anon(r);

  // Not timed: the store ends with every record, each under its last key.
  if (peer.scan_all() != n) return fail(r, "final scan count", 0);
  for (uint32_t i = 0; i < n; i += 97) {
    w.key(i, w.renamed(i), &key);
    if (!peer.lookup(key, &got)) return fail(r, "final lookup", i);
  }
}

std::unique_ptr<Peer> make_peer(const char* which) {
  if (std::strcmp(which, "engine") == 0) return make_engine_peer();
  if (std::strcmp(which, "engine-core") == 0) return make_engine_core_peer();
  if (std::strcmp(which, "sqlite") == 0) return make_sqlite_peer();
  if (std::strcmp(which, "lmdb") == 0) return make_lmdb_peer();
  return nullptr;
}

void remove_tree(const std::string& dir) {
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

}  // namespace

namespace {

// A store's child process: it builds the store (a), then waits on `cmd`
// for the parent's word: 'r' runs one round of the reads and writes their
// Result back, 'c' runs the changes, closes, and writes the final Result.
// Only one child works at a time; the others wait on their pipes.
struct Child {
  pid_t pid = -1;
  int cmd = -1;
  int res = -1;
  std::string dir;
};

bool read_whole(int fd, void* to, size_t n) {
  size_t have = 0;
  while (have < n) {
    ssize_t got = read(fd, static_cast<char*>(to) + have, n - have);
    if (got <= 0) return false;
    have += size_t(got);
  }
  return true;
}

bool write_whole(int fd, const void* from, size_t n) {
  return write(fd, from, n) == ssize_t(n);
}

void child_main(const char* which, uint32_t n, bool sync, const std::string& dir, int cmd, int res) {
  Result r;
  std::unique_ptr<Peer> peer = make_peer(which);
  std::string error;
  bool opened = false;
  if (peer == nullptr) {
    std::snprintf(r.error, sizeof r.error, "%s is not built in", which);
  } else if (!peer->open(dir, sync, &error)) {
    std::snprintf(r.error, sizeof r.error, "open: %s", error.c_str());
  } else {
    opened = true;
  }
  Workload w(n);
  if (opened) run_build(*peer, w, &r);
  char ready = 1;
  if (!write_whole(res, &ready, 1)) _exit(1);
  char word = 0;
  while (read_whole(cmd, &word, 1) && word == 'r') {
    if (r.ok) run_reads(*peer, w, &r);
    if (!write_whole(res, &r, sizeof r)) _exit(1);
  }
  if (r.ok) run_changes(*peer, w, &r);
  if (opened && !peer->close() && r.ok) {
    r.ok = false;
    std::snprintf(r.error, sizeof r.error, "close failed");
  }
  if (opened) r.file_bytes = dir_bytes(dir);
  _exit(write_whole(res, &r, sizeof r) ? 0 : 1);
}

// Starts the child and waits until its build is done, so that no two
// stores ever work at the same time.
bool start_child(const char* which, uint32_t n, bool sync, const std::string& base, Child* c,
                 Result* failed) {
  c->dir = base + "/" + which + (sync ? "-sync-" : "-nosync-") + std::to_string(n);
  if (mkdir(c->dir.c_str(), 0700) != 0) {
    std::snprintf(failed->error, sizeof failed->error, "cannot create %s", c->dir.c_str());
    return false;
  }
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0) return false;
  if (pipe(from_child) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return false;
  }
  std::fflush(nullptr);
  c->pid = fork();
  if (c->pid == 0) {
    close(to_child[1]);
    close(from_child[0]);
    child_main(which, n, sync, c->dir, to_child[0], from_child[1]);
  }
  close(to_child[0]);
  close(from_child[1]);
  c->cmd = to_child[1];
  c->res = from_child[0];
  char ready = 0;
  if (c->pid < 0 || !read_whole(c->res, &ready, 1)) {
    std::snprintf(failed->error, sizeof failed->error, "%s child died in the build", which);
    return false;
  }
  return true;
}

// Ends the child: its changes, then its final Result and its peak RSS.
Result finish_child(const char* which, Child* c) {
  Result r;
  char word = 'c';
  bool got = c->cmd >= 0 && write_whole(c->cmd, &word, 1) && read_whole(c->res, &r, sizeof r);
  if (c->cmd >= 0) close(c->cmd);
  if (c->res >= 0) close(c->res);
  int status = 0;
  struct rusage usage {};
  if (c->pid > 0) wait4(c->pid, &status, 0, &usage);
  if (!c->dir.empty()) remove_tree(c->dir);
  if (!got) {
    Result dead;
    std::snprintf(dead.error, sizeof dead.error, "%s child died (status %d)", which, status);
    return dead;
  }
  r.peak_rss_kb = usage.ru_maxrss;
  return r;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

std::vector<Result> run_peers(const std::vector<const char*>& which, uint32_t n, bool sync,
                              const std::string& base, int rounds) {
  const size_t k = which.size();
  std::vector<Child> children(k);
  std::vector<Result> final(k);
  std::vector<bool> alive(k, false);
  for (size_t i = 0; i < k; ++i)
    alive[i] = start_child(which[i], n, sync, base, &children[i], &final[i]);
  // Round j starts with store j (mod k): A B C D, B C D A, ..., so that no
  // store always runs first or always follows the same other one.
  std::vector<std::vector<Result>> got(k);
  for (int j = 0; j < rounds; ++j)
    for (size_t i0 = 0; i0 < k; ++i0) {
      size_t i = (i0 + size_t(j)) % k;
      if (!alive[i]) continue;
      Result r;
      char word = 'r';
      if (!write_whole(children[i].cmd, &word, 1) || !read_whole(children[i].res, &r, sizeof r)) {
        alive[i] = false;
        continue;
      }
      got[i].push_back(r);
    }
  for (size_t i = 0; i < k; ++i) {
    if (children[i].pid < 0 && children[i].dir.empty()) continue;
    Result r = finish_child(which[i], &children[i]);
    if (!alive[i] && final[i].error[0] != 0) continue;
    final[i] = r;
    if (!r.ok || got[i].empty()) continue;
    // Each read step: the best round's rate, with the median and the
    // worst kept for the spread; every round must have read the same bytes.
    Result& f = final[i];
    f.rounds = int(got[i].size());
    for (int s : {1, 2, 3}) {
      std::vector<double> secs;
      for (const Result& g : got[i]) {
        secs.push_back(g.seconds[s]);
        if (g.checksum[s] != got[i][0].checksum[s] || g.ops[s] != got[i][0].ops[s])
          f.rounds_agree = false;
      }
      f.seconds[s] = *std::min_element(secs.begin(), secs.end());
      f.median_seconds[s] = median_of(secs);
      f.worst_seconds[s] = *std::max_element(secs.begin(), secs.end());
      f.ops[s] = got[i][0].ops[s];
      f.checksum[s] = got[i][0].checksum[s];
      f.syncs[s] = got[i][0].syncs[s];
    }
  }
  return final;
}

Result run_peer(const char* which, uint32_t n, bool sync, const std::string& base) {
  return run_peers({which}, n, sync, base, 1)[0];
}

}  // namespace bench

namespace {

using bench::Result;

void report_failure(const char* which, const char* variant, const Result& r) {
  std::printf("isam-vs-sqlite %s: %s FAILED: %s\n", variant, which, r.error);
}

// The rate of the disk's own durable writes under `base`: a 512-byte write
// into space written before, then fdatasync, as a journal entry is made.
// No store can make a durable change faster than one of these, so the
// durable rates are printed against it as well.
double flush_rate(const std::string& base) {
  std::string path = base + "/flush-floor";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return 0;
  const int writes = 1000;
  std::vector<char> space(size_t(writes) * 512, 0);
  bool ok = pwrite(fd, space.data(), space.size(), 0) == ssize_t(space.size()) && fdatasync(fd) == 0;
  char entry[512];
  std::memset(entry, 0x5a, sizeof entry);
  auto t = std::chrono::steady_clock::now();
  for (int i = 0; ok && i < writes; ++i)
    ok = pwrite(fd, entry, sizeof entry, off_t(i) * 512) == ssize_t(sizeof entry) && fdatasync(fd) == 0;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  close(fd);
  unlink(path.c_str());
  return ok && seconds > 0 ? writes / seconds : 0;
}

bool compare(const char* variant, bool sync, uint32_t n, int rounds, const std::string& base) {
  std::printf("# %s: engine %s against SQLite synchronous=%s (WAL), n = %u\n", variant,
              sync ? "durable default" : "with syncing off", sync ? "FULL" : "OFF", n);
  std::fflush(stdout);
  std::unique_ptr<bench::Peer> probe = bench::make_lmdb_peer();
  bool have_lmdb = probe != nullptr;
  probe.reset();
  std::vector<const char*> which = {"engine", "sqlite", "engine-core"};
  if (have_lmdb) which.push_back("lmdb");
  std::vector<Result> all = bench::run_peers(which, n, sync, base, rounds);
  Result engine = all[0], sqlite = all[1], core = all[2], lmdb;
  if (have_lmdb) lmdb = all[3];
  if (!engine.ok) report_failure("engine", variant, engine);
  if (!sqlite.ok) report_failure("sqlite", variant, sqlite);
  if (!engine.ok || !sqlite.ok) return false;
  for (int s = 0; s < bench::kSteps; ++s) {
    double e = engine.ops_per_s(s), q = sqlite.ops_per_s(s);
    std::printf("isam-vs-sqlite %s %s: engine %.0f sqlite %.0f ratio %.2f\n", variant,
                bench::kStepName[s], e, q, q > 0 ? e / q : 0.0);
  }
  // The spread of the read rounds, each store's rates in millions a second.
  for (int s : {1, 2, 3}) {
    std::printf("isam-vs-sqlite %s %s rounds %d best/median/worst:", variant, bench::kStepName[s],
                rounds);
    for (size_t i = 0; i < which.size(); ++i) {
      const Result& r = all[i];
      if (!r.ok) continue;
      std::printf(" %s %.3f/%.3f/%.3f", which[i], r.ops_per_s(s) / 1e6,
                  r.rate(r.median_seconds, s) / 1e6, r.rate(r.worst_seconds, s) / 1e6);
    }
    double me = engine.rate(engine.median_seconds, s), mq = sqlite.rate(sqlite.median_seconds, s);
    std::printf(" median ratio %.2f\n", mq > 0 ? me / mq : 0.0);
  }
  // The engine's syncs per change (steps a, e, f, g change records).
  std::printf("isam-vs-sqlite %s syncs-per-change:", variant);
  for (int s : {0, 4, 5, 6})
    std::printf(" %s %.3f", bench::kStepName[s],
                engine.ops[s] ? double(engine.syncs[s]) / double(engine.ops[s]) : 0.0);
  std::printf("\n");
  if (sync) {
    // Measured after the stores, so that the three figures are minutes apart.
    double floor = flush_rate(base);
    if (floor > 0) {
      std::printf("isam-vs-sqlite %s flush-floor: write+fdatasync %.0f/s; share of it:", variant,
                  floor);
      for (int s : {0, 4, 5, 6})
        std::printf(" %s engine %.2f sqlite %.2f", bench::kStepName[s],
                    engine.ops_per_s(s) / floor, sqlite.ops_per_s(s) / floor);
      std::printf("\n");
    }
  }
  // Every byte each store read, folded: one sum a step for all of them.
  std::printf("isam-vs-sqlite %s checksums:", variant);
  bool agree = true;
  for (int s : {1, 2, 3}) {
    std::printf(" %s engine %016llx sqlite %016llx", bench::kStepName[s],
                (unsigned long long)engine.checksum[s], (unsigned long long)sqlite.checksum[s]);
    agree = agree && engine.checksum[s] == sqlite.checksum[s] && engine.rounds_agree &&
            sqlite.rounds_agree;
    for (const Result* other : {&lmdb, &core}) {
      if (!other->ok) continue;
      std::printf(" %s %016llx", other == &lmdb ? "lmdb" : "core",
                  (unsigned long long)other->checksum[s]);
      agree = agree && other->checksum[s] == sqlite.checksum[s] && other->rounds_agree;
    }
  }
  std::printf(" (%s)\n", agree ? "all agree" : "DIFFER");
  std::printf("isam-vs-sqlite %s files: engine %llu bytes sqlite %llu bytes\n", variant,
              (unsigned long long)engine.file_bytes, (unsigned long long)sqlite.file_bytes);
  std::printf("isam-vs-sqlite %s peak-rss: engine %ld kB sqlite %ld kB\n", variant,
              engine.peak_rss_kb, sqlite.peak_rss_kb);
  std::printf("isam-vs-sqlite %s anon: engine %ld kB sqlite %ld kB\n", variant, engine.anon_kb,
              sqlite.anon_kb);
  if (have_lmdb) {
    if (!lmdb.ok) {
      report_failure("lmdb", variant, lmdb);
    } else {
      for (int s = 0; s < bench::kSteps; ++s) {
        double e = engine.ops_per_s(s), l = lmdb.ops_per_s(s);
        std::printf("lmdb %s %s: lmdb %.0f engine %.0f ratio %.2f\n", variant,
                    bench::kStepName[s], l, e, l > 0 ? e / l : 0.0);
      }
      std::printf("lmdb %s files: %llu bytes peak-rss: %ld kB anon: %ld kB\n", variant,
                  (unsigned long long)lmdb.file_bytes, lmdb.peak_rss_kb, lmdb.anon_kb);
    }
  } else {
    std::printf("# lmdb: not built in (install liblmdb-dev to compare)\n");
  }
  // The same engine without the record layer: what its reads cost before
  // the buffers of the windows are filled.
  if (!core.ok) {
    report_failure("engine-core", variant, core);
  } else {
    for (int s = 0; s < bench::kSteps; ++s) {
      double c = core.ops_per_s(s), q = sqlite.ops_per_s(s);
      std::printf("engine-core %s %s: core %.0f sqlite %.0f ratio %.2f", variant,
                  bench::kStepName[s], c, q, q > 0 ? c / q : 0.0);
      if (have_lmdb && lmdb.ok && lmdb.ops_per_s(s) > 0)
        std::printf(" lmdb %.0f ratio %.2f", lmdb.ops_per_s(s), c / lmdb.ops_per_s(s));
      std::printf("\n");
    }
  }
  std::fflush(stdout);
  return true;
}

bool scale(const std::vector<uint32_t>& sizes, const std::string& base) {
  std::printf("# engine alone, syncing off: cost per operation against log2 n\n");
  std::vector<Result> results;
  for (uint32_t n : sizes) {
    std::fflush(stdout);
    Result r = bench::run_peer("engine", n, false, base);
    if (!r.ok) {
      report_failure("engine", "scale", r);
      return false;
    }
    results.push_back(r);
  }
  for (int s = 0; s < bench::kSteps; ++s) {
    std::printf("isam-scale %s:", bench::kStepName[s]);
    for (size_t i = 0; i < sizes.size(); ++i) {
      const Result& r = results[i];
      double ns = r.ops[s] ? r.seconds[s] * 1e9 / double(r.ops[s]) : 0.0;
      std::printf("  n=%u %.0f ns/op (%.1f ns per log2 n)", sizes[i], ns,
                  ns / std::log2(double(sizes[i])));
    }
    std::printf("\n");
  }
  for (size_t i = 0; i < sizes.size(); ++i)
    std::printf("isam-scale n=%u: files %llu bytes peak-rss %ld kB anon %ld kB\n", sizes[i],
                (unsigned long long)results[i].file_bytes, results[i].peak_rss_kb,
                results[i].anon_kb);
  return true;
}

std::vector<uint32_t> parse_sizes(const char* text) {
  std::vector<uint32_t> sizes;
  for (const char* p = text; *p;) {
    char* end = nullptr;
    unsigned long v = std::strtoul(p, &end, 10);
    if (end == p) break;
    if (v > 0) sizes.push_back(uint32_t(v));
    p = *end == ',' ? end + 1 : end;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t n = 100000;
  std::vector<uint32_t> sizes = {10000, 100000, 1000000};
  int rounds = 5;
  bool do_nosync = true, do_sync = true, do_scale = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--n" && i + 1 < argc) {
      n = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--scale" && i + 1 < argc) {
      sizes = parse_sizes(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--quick") {
      n = 10000;
      rounds = 3;
      sizes = {1000, 10000};
    } else if (arg == "--variant" && i + 1 < argc) {
      std::string v = argv[++i];
      do_nosync = v == "nosync";
      do_sync = v == "sync";
    } else if (arg == "--no-scale") {
      do_scale = false;
    } else if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s [--n N] [--scale N1,N2,...] [--quick] [--variant nosync|sync] [--no-scale] [--rounds R]\n"
                  "  --n N        records in the comparison with SQLite (default 100000)\n"
                  "  --scale ...  sizes of the engine-alone run (default 10000,100000,1000000)\n"
                  "  --quick      n = 10000, sizes 1000,10000, 3 rounds\n"
                  "  --variant    only one of the two variants\n"
                  "  --no-scale   leave out the engine-alone run\n"
                  "  --rounds R   rounds of the read steps, interleaved between the stores (default 5)\n",
                  argv[0]);
      return 0;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--n N] [--scale N1,N2,...] [--quick] [--variant nosync|sync] "
                   "[--no-scale] [--rounds R]\n",
                   argv[0]);
      return 2;
    }
  }
  if (n < 1000) n = 1000;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalis-bench-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  for (int s = 0; s < bench::kSteps; ++s)
    std::printf("# step %s: %s\n", bench::kStepName[s], bench::kStepText[s]);
  bool ok = true;
  if (do_nosync) ok = compare("nosync", false, n, rounds, base) && ok;
  if (do_sync) ok = compare("sync", true, n, rounds, base) && ok;
  if (do_scale && !sizes.empty()) ok = scale(sizes, base) && ok;
  rmdir(base.c_str());
  return ok ? 0 : 1;
}
