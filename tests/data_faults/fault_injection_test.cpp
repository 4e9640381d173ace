// The engine under file-system faults. For each kind of fault the loop fails
// the 1st, 2nd, ... operation of that kind until a run hits no fault; after
// each fault the change in progress must have reported a failure, and after
// reopening (and `rebuild` where the files are refused as not closed)
// `orvalis-data check` passes, every change acknowledged before the fault is
// on disk, and the failed change is wholly absent, or, only where its
// status is 618 ("may have been made"), wholly there or wholly absent.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "data/db.h"
#include "data/isam/isam.h"
#include "data/isam/keyfile.h"
#include "data/isam/status.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tests/data_faults/fault_fs.h"
#include "tests/data_faults/store_model.h"

namespace faults {
namespace {

constexpr uint64_t kSeed = 7;
constexpr int kInitialChanges = 40;  // enough for key trees of several nodes
constexpr int kScriptChanges = 20;

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = EnterFreshDir("faults");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    isam::SetFileSystem(nullptr);
    isam::DebugSkipSync(isam::SyncPoint::kNone);
    isam::SetCheckpointBytes(0);
    DataStore_ResetForTests();
    if (chdir("/") == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // A store holding kInitialChanges changes, cleanly closed, as files.
  std::map<std::string, Bytes> Prepared(Workload* w, Model* m) {
    MemFs fs;
    isam::SetFileSystem(&fs);
    DataStore_ResetForTests();
    EXPECT_EQ(OpenStore(), 0);
    for (int i = 0; i < kInitialChanges; ++i) {
      Change c = w->Next(*m);
      EXPECT_EQ(Perform(c), 0) << c.Describe();
      m->Apply(c);
    }
    EXPECT_EQ(CLISAM(), 0);
    DataStore_ResetForTests();
    isam::SetFileSystem(nullptr);
    return fs.AfterPowerCut();
  }

  std::string dir_;
};

// What one run under a fault plan did.
struct FaultRun {
  bool hit = false;            // the planned fault fired (or the power cut came)
  bool silent_success = false; // an operation succeeded although its fault fired
  std::string silent_what;
  Model acknowledged;          // the model of every change that returned 0
  bool in_flight = false;      // a change failed (or was cut): either/or
  std::string in_flight_what;
  Model with_in_flight;          // the model with the failed change made
  std::map<std::string, Bytes> image;  // the files afterwards
};

FaultRun RunPlan(const std::map<std::string, Bytes>& start, const Workload& w0, const Model& m0,
            const FaultPlan& plan, bool power_cut) {
  FaultRun run;
  MemFs fs;
  fs.Load(start);
  isam::SetFileSystem(&fs);
  DataStore_ResetForTests();
  Workload w = w0;
  Model model = m0;
  fs.Arm(plan);
  bool fired = false;
  auto fired_now = [&]() {
    bool now = (fs.fault_hit() || fs.cut()) && !fired;
    if (now) fired = true;
    return now;
  };
  int st = OpenStore();
  if (fired_now() && st == 0) {
    run.silent_success = true;
    run.silent_what = "open";
  }
  if (st == 0) {
    for (int i = 0; i < kScriptChanges; ++i) {
      Change c = w.Next(model);
      st = Perform(c);
      if (fired_now() && st == 0) {
        run.silent_success = true;
        run.silent_what = c.Describe();
      }
      if (st != 0) {
        // A failed change was not made, unless the status says it may have
        // been (618) or the power went while it was under way.
        run.in_flight = power_cut || st == isam::kFileFailed;
        run.in_flight_what = c.Describe() + " (status " + std::to_string(st) + ")";
        run.with_in_flight = model;
        run.with_in_flight.Apply(c);
        break;
      }
      model.Apply(c);
    }
    // The program goes on to its normal end after a failure alert.
    st = CLISAM();
    if (fired_now() && st == 0) {
      run.silent_success = true;
      run.silent_what = "close";
    }
  }
  DataStore_ResetForTests();
  run.hit = fired;
  run.acknowledged = model;
  if (power_cut) fs.CutNow();  // a plan that never cut: the cut comes after the run
  run.image = power_cut ? fs.AfterPowerCut() : fs.Current();
  isam::SetFileSystem(nullptr);
  return run;
}

// Puts the files of a run in the current directory and checks recovery.
::testing::AssertionResult Recovered(const FaultRun& run) {
  ClearCurrentDir();
  WriteDir(".", run.image);
  return Recovers(run.acknowledged, run.in_flight ? &run.with_in_flight : nullptr);
}

struct FaultCase {
  const char* name;
  Op op;
  bool persistent;
  bool short_write;
};

const FaultCase kFaultCases[] = {
    {"WriteOnce", Op::kWrite, false, false},
    {"WriteFromThenOn", Op::kWrite, true, false},
    {"ShortWriteOnce", Op::kWrite, false, true},
    {"ShortWriteFromThenOn", Op::kWrite, true, true},
    {"ReadOnce", Op::kRead, false, false},
    {"ReadFromThenOn", Op::kRead, true, false},
    {"SyncOnce", Op::kSync, false, false},
    {"SyncFromThenOn", Op::kSync, true, false},
};

class FaultEveryN : public FaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultEveryN, FailedChangeIsReportedAndNothingAcknowledgedIsLost) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  int hits = 0;
  for (int n = 1; n < 10000; ++n) {
    FaultPlan plan;
    plan.op = GetParam().op;
    plan.nth = n;
    plan.persistent = GetParam().persistent;
    plan.short_write = GetParam().short_write;
    FaultRun run = RunPlan(start, w, m, plan, /*power_cut=*/false);
    if (!run.hit) break;
    ++hits;
    EXPECT_FALSE(run.silent_success) << "fault " << n << ": " << run.silent_what
                                     << " returned 0 although its I/O failed";
    EXPECT_TRUE(Recovered(run)) << GetParam().name << " at operation " << n << "; failed change: "
                                << run.in_flight_what;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(hits, 0) << "the plan never hit a fault";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultEveryN, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultTest, FullDiskAtEveryFillLevel) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  // A small journal, so that the disk fills up during changes and
  // checkpoints, not only when the journal takes its space.
  isam::SetCheckpointBytes(1500);
  int64_t used = 0;
  for (const auto& [name, bytes] : start) used += static_cast<int64_t>(bytes.size());
  int hits = 0;
  // The script grows the files by some kilobytes; step through that range.
  for (int64_t room = 0; room < 64 * 1024; room += 97) {
    FaultPlan plan;
    plan.disk_budget = used + room;
    FaultRun run = RunPlan(start, w, m, plan, false);
    if (!run.hit) break;
    ++hits;
    // A change may succeed although a write met the full disk: the journal
    // takes its room ahead when it can, and the change itself needs less.
    // Every change that succeeded is held to account by the recovery check.
    EXPECT_TRUE(Recovered(run)) << "disk full with " << room << " bytes of room";
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(hits, 0);
}

// The journal takes its room as it grows: with a few kilobytes free, the
// first change of a run (an entry whose record, header and growth fill fit
// in them) is made, and its journal gives the room back at the clean end.
TEST_F(FaultTest, FirstChangeOfARunNeedsOnlyTheRoomItTakes) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  int64_t used = 0;
  for (const auto& [name, bytes] : start) used += static_cast<int64_t>(bytes.size());
  MemFs fs;
  fs.Load(start);
  isam::SetFileSystem(&fs);
  DataStore_ResetForTests();
  FaultPlan plan;
  plan.disk_budget = used + 6 * 1024;  // the data file grows by 4096 bytes at most
  fs.Arm(plan);
  ASSERT_EQ(OpenStore(), 0);
  std::memset(&uc0[0], 0, sizeof(UC0));
  std::strcpy(uc0[0].last, "Roomy");
  std::strcpy(uc0[0].first, "Ann");
  std::strcpy(uc0[0].birthdate, "mm-dd-yy");
  EXPECT_EQ(DT_ADREC(DB_ADDRESS), 0) << "refused for want of room";
  EXPECT_FALSE(fs.fault_hit());
  EXPECT_EQ(CLISAM(), 0);
  DataStore_ResetForTests();
  EXPECT_EQ(fs.Current().count("kdb001.jnl"), 0u);
  isam::SetFileSystem(nullptr);
}

// Power cuts at every point of the run: before each write, during each
// sync, and just after the clean close at its end. Each state is judged
// ok, lost-ack, torn or corrupt.
struct CutTally {
  int states = 0;
  std::map<Verdict, int> verdicts;
  std::string first;  // the first state that was not ok

  int bad() const { return states - (verdicts.count(Verdict::kOk) ? verdicts.at(Verdict::kOk) : 0); }
  std::string Summary() const {
    std::string s = std::to_string(states) + " power-cut states:";
    for (Verdict v : {Verdict::kOk, Verdict::kLostAck, Verdict::kTorn, Verdict::kCorrupt})
      s += std::string(" ") + VerdictName(v) + " " +
           std::to_string(verdicts.count(v) ? verdicts.at(v) : 0);
    return s;
  }
};

CutTally PowerCuts(const std::map<std::string, Bytes>& start, const Workload& w, const Model& m,
                   uint64_t keep_seed = 0, bool truncate_fails = false) {
  CutTally tally;
  auto judge = [&](FaultPlan plan, const std::string& where) {
    plan.truncate_fails = truncate_fails;
    FaultRun run = RunPlan(start, w, m, plan, /*power_cut=*/true);
    ClearCurrentDir();
    WriteDir(".", run.image);
    std::string why;
    Verdict v = Judge(run.acknowledged, run.in_flight ? &run.with_in_flight : nullptr, &why);
    ++tally.states;
    ++tally.verdicts[v];
    if (v != Verdict::kOk && tally.first.empty())
      tally.first = where + " (seed " + std::to_string(plan.cut_keeps_some_seed) + "): " +
                    VerdictName(v) + ": " + why;
    return run.hit;
  };
  for (int n = 1; n < 10000; ++n) {
    FaultPlan plan;
    plan.cut_at_write = n;
    plan.cut_keeps_some_seed = keep_seed ? keep_seed * 100003 + static_cast<uint64_t>(n) : 0;
    if (!judge(plan, "cut before write " + std::to_string(n))) break;
  }
  for (int n = 1; n < 10000; ++n) {
    FaultPlan plan;
    plan.cut_at_sync = n;
    plan.cut_keeps_some_seed = keep_seed ? keep_seed * 200003 + static_cast<uint64_t>(n) : 0;
    if (!judge(plan, "cut during sync " + std::to_string(n))) break;
  }
  FaultPlan after;
  after.cut_keeps_some_seed = keep_seed ? keep_seed * 300007 : 0;
  judge(after, "cut just after the clean close");
  return tally;
}

TEST_F(FaultTest, PowerCutLosesNothingAcknowledged) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  CutTally t = PowerCuts(start, w, m);
  std::printf("%s\n", t.Summary().c_str());
  EXPECT_EQ(t.bad(), 0) << t.Summary() << "\n" << t.first;
}

// A disk may keep any of the sectors that were not synced, in any order: a
// record that straddles a sector boundary may land in part. The journal must
// still make every outcome the state before or after the change in flight,
// and a cut during or just after the clean close must leave key files that
// agree with their data files or are refused with 14. With a small journal,
// cuts fall around checkpoints too.
TEST_F(FaultTest, PowerCutThatKeepsSomeUnsyncedSectorsLosesNothingAcknowledged) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  struct {
    uint64_t seed;
    uint64_t checkpoint_bytes;  // 0: the default, no checkpoint in the script
  } runs[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1500}, {5, 1}};
  for (const auto& r : runs) {
    isam::SetCheckpointBytes(r.checkpoint_bytes);
    CutTally t = PowerCuts(start, w, m, r.seed);
    std::printf("seed %llu, checkpoint after %llu bytes: %s\n", static_cast<unsigned long long>(r.seed),
                static_cast<unsigned long long>(isam::CheckpointBytes()), t.Summary().c_str());
    EXPECT_EQ(t.bad(), 0) << "seed " << r.seed << ": " << t.Summary() << "\n" << t.first;
  }
}

// Checkpoints inside the script, every third change, and every change the
// same size (rewrites of one entry). Where the journal cannot be cut back
// at a checkpoint, the new round's entries overwrite the old round's in
// place, so a cut leaves an old-round entry exactly where the new round
// ends, whole, next in sequence, and older than what was acknowledged.
TEST_F(FaultTest, PowerCutAcrossCheckpointsBetweenEntriesOfOneSize) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  Workload rewrites = Workload::RewritesOfOneEntry(kSeed);
  const uint64_t entry = 26 + 9 + 415 + 4;  // one range: the record
  isam::SetCheckpointBytes(entry * 5 / 2);
  for (bool truncate_fails : {false, true}) {
    for (uint64_t seed = 0; seed <= 3; ++seed) {
      CutTally t = PowerCuts(start, rewrites, m, seed, truncate_fails);
      EXPECT_EQ(t.bad(), 0) << "seed " << seed << (truncate_fails ? ", journal never cut back" : "") << ": "
                            << t.Summary() << "\n" << t.first;
    }
  }
}

// The power-cut simulation is not vacuous: without the sync of each change's
// journal entry it finds acknowledged changes lost, and without the data
// file's sync at a checkpoint or before its mark is cleared, torn records.
struct SkipCase {
  const char* name;
  isam::SyncPoint point;
  uint64_t checkpoint_bytes;  // 1: a checkpoint after every change; 0: none
};
class PowerCutSkip : public FaultTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(PowerCutSkip, NoticesTheSkippedSync) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  isam::DebugSkipSync(GetParam().point);
  isam::SetCheckpointBytes(GetParam().checkpoint_bytes);
  int bad = 0;
  for (uint64_t seed = 1; seed <= 3 && bad == 0; ++seed) bad += PowerCuts(start, w, m, seed).bad();
  EXPECT_GT(bad, 0);
}

const SkipCase kSkipCases[] = {
    {"ChangeJournal", isam::SyncPoint::kRecord, 0},
    {"DataFileAtCheckpoint", isam::SyncPoint::kCheckpoint, 1},
    {"DataFileBeforeMarkCleared", isam::SyncPoint::kCloseBeforeMark, 0},
};
INSTANTIATE_TEST_SUITE_P(Faults, PowerCutSkip, ::testing::ValuesIn(kSkipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key file on its own, cut at every moment of a run that ends in a clean
// close (the headers written and synced with the nodes, then the mark
// cleared): it opens holding every entry (or none, when the cut came before
// the first change), or it is refused with 14. Skipping the sync between the
// headers and the mark must be noticed.
int KeyFileCutsThatOpenStale(uint64_t seed) {
  constexpr int kEntries = 100;  // two levels of 512-byte nodes
  const std::vector<int> lengths = {20, 8};
  auto key = [](int k, int i) {
    char b[32];
    std::snprintf(b, sizeof b, k == 0 ? "name%016d" : "%08d", k == 0 ? i * 7919 % 100000 : i);
    return Bytes(b, b + (k == 0 ? 20 : 8));
  };
  MemFs base;
  isam::SetFileSystem(&base);
  EXPECT_EQ(isam::KeyFile::Create(&base, "k.idx", lengths), 0);
  base.SyncDir("k.idx");
  auto start = base.AfterPowerCut();
  int stale = 0;
  for (int kind = 0; kind < 3; ++kind) {
    for (int n = 1; n < 100000; ++n) {
      MemFs fs;
      fs.Load(start);
      FaultPlan plan;
      if (kind == 0) plan.cut_at_write = n;
      if (kind == 1) plan.cut_at_sync = n;
      plan.cut_keeps_some_seed = seed * 1000003 + static_cast<uint64_t>(kind * 100000 + n);
      fs.Arm(plan);
      {
        isam::KeyFile kf;
        if (kf.Open(&fs, "k.idx", lengths, false) == 0) {
          for (int i = 0; i < kEntries; ++i)
            for (int k = 0; k < 2; ++k) kf.Insert(k, key(k, i).data(), static_cast<uint32_t>(1000 + i));
          kf.Close(true);
        }
      }
      const bool cut_in_run = fs.cut();
      if (!cut_in_run) fs.CutNow();  // just after the clean close
      MemFs after;
      after.Load(fs.AfterPowerCut());
      isam::KeyFile kf;
      int st = kf.Open(&after, "k.idx", lengths, false);
      if (st != 0 && st != isam::kNotClosed) ++stale;
      if (st == 0) {
        const bool none = kf.entries(0) == 0 && kf.entries(1) == 0;
        bool whole = kf.entries(0) == kEntries && kf.entries(1) == kEntries;
        for (int i = 0; i < kEntries && whole; ++i)
          for (int k = 0; k < 2 && whole; ++k) {
            uint32_t pos = 0;
            whole = kf.Seek(k, isam::SeekMode::kEqual, key(k, i).data(), nullptr, &pos) == 0 &&
                    pos == static_cast<uint32_t>(1000 + i);
          }
        if (!whole && !none) ++stale;
        kf.Close(false);
      }
      if (kind == 2 || !cut_in_run) break;
    }
  }
  isam::SetFileSystem(nullptr);
  return stale;
}

TEST_F(FaultTest, KeyFileCutDuringOrJustAfterCleanCloseOpensWholeOrIsRefused) {
  for (uint64_t seed = 1; seed <= 3; ++seed) EXPECT_EQ(KeyFileCutsThatOpenStale(seed), 0) << "seed " << seed;
}

TEST_F(FaultTest, KeyFileCutNoticesASkippedSyncBeforeTheMarkIsCleared) {
  isam::DebugSkipSync(isam::SyncPoint::kKeyHeaders);
  int stale = 0;
  for (uint64_t seed = 1; seed <= 3; ++seed) stale += KeyFileCutsThatOpenStale(seed);
  EXPECT_GT(stale, 0);
}

}  // namespace
}  // namespace faults
