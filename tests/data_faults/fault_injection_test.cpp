// The engine under file-system faults. For each kind of fault the loop fails
// the 1st, 2nd, ... operation of that kind until a run hits no fault; after
// each fault the change in progress must have reported a failure, and after
// reopening (and `rebuild` where the files are refused as not closed)
// `orvalis-data check` passes, every change acknowledged before the fault is
// on disk, and the failed change is wholly there or wholly absent.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "data/db.h"
#include "data/isam/isam.h"
#include "data/record_layer.h"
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
  Model with_in_flight;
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
        run.in_flight = true;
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
    EXPECT_FALSE(run.silent_success) << "room " << room << ": " << run.silent_what;
    EXPECT_TRUE(Recovered(run)) << "disk full with " << room << " bytes of room";
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(hits, 0);
}

// A power cut before each write in turn: whatever was not synced is gone.
int PowerCutLosses(FaultTest* t, const std::map<std::string, Bytes>& start, const Workload& w,
                   const Model& m, std::string* first_loss, uint64_t keep_seed = 0) {
  int losses = 0;
  for (int n = 1; n < 10000; ++n) {
    FaultPlan plan;
    plan.cut_at_write = n;
    plan.cut_keeps_some_seed = keep_seed ? keep_seed * 100003 + static_cast<uint64_t>(n) : 0;
    FaultRun run = RunPlan(start, w, m, plan, /*power_cut=*/true);
    if (!run.hit) break;
    ::testing::AssertionResult ok = Recovered(run);
    if (!ok) {
      if (losses++ == 0)
        *first_loss = "cut before write " + std::to_string(n) + " (seed " +
                      std::to_string(plan.cut_keeps_some_seed) + "): " + ok.message();
    }
  }
  return losses;
}

TEST_F(FaultTest, PowerCutLosesNothingAcknowledged) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  std::string first;
  EXPECT_EQ(PowerCutLosses(this, start, w, m, &first), 0) << first;
}

// A disk may keep any of the writes that were not synced, in any order, and
// tear a write at a sector boundary: the update mark and the data file's
// sync must still make every outcome recoverable.
TEST_F(FaultTest, PowerCutThatKeepsSomeUnsyncedWritesLosesNothingAcknowledged) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    std::string first;
    EXPECT_EQ(PowerCutLosses(this, start, w, m, &first, seed), 0) << first;
  }
}

// The power-cut simulation is not vacuous: without the sync at the end of
// each record change it finds acknowledged changes lost.
TEST_F(FaultTest, PowerCutNoticesASkippedSync) {
  Workload w(kSeed);
  Model m;
  auto start = Prepared(&w, &m);
  isam::DebugSkipSync(isam::SyncPoint::kRecord);
  std::string first;
  EXPECT_GT(PowerCutLosses(this, start, w, m, &first), 0);
}

}  // namespace
}  // namespace faults
