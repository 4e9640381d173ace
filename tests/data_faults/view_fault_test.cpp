// Reads through the files' views (the page cache, mapped) around changes
// that fail part-way, on real files: after the failure every read returns
// the store as the model has it, never bytes that the failed write or its
// undo left behind; a file set aside answers with a status instead.
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/db.h"
#include "data/isam/file_io.h"
#include "data/isam/status.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tests/data/posix_wrap_fs.h"
#include "tests/data_faults/store_model.h"

namespace faults {
namespace {

// The POSIX files, whose nth write (counted from Arm) lands only its first
// half and fails; with `persistent`, every later write fails too.
class FailingPosixFs : public datatest::PosixWrapFs {
 public:
  void Arm(int nth, bool persistent) {
    nth_ = nth;
    persistent_ = persistent;
    writes_ = 0;
    hit_ = false;
  }
  void Disarm() { nth_ = 0; }
  bool hit() const { return hit_; }

  int Write(isam::File* f, uint64_t off, const void* buf, size_t n) override {
    ++writes_;
    if (nth_ == 0 || !(writes_ == nth_ || (persistent_ && writes_ > nth_))) return f->WriteAt(off, buf, n);
    hit_ = true;
    if (n / 2 > 0) f->WriteAt(off, buf, n / 2);
    return ENOSPC;
  }

 private:
  int nth_ = 0, writes_ = 0;
  bool persistent_ = false, hit_ = false;
};

int KeyOf(int file) { return file == DB_ADDRESS ? DB_LAST_IDX : DB_DATE1_IDX; }
const uint8_t* Buffer1(int file) {
  return file == DB_ADDRESS ? reinterpret_cast<const uint8_t*>(&uc0[1])
                            : reinterpret_cast<const uint8_t*>(&uc1[1]);
}

// Every read of `file` agrees with the model: each stored key found with its
// record, the failed change's new key absent, the walk in key order whole.
// A file set aside may refuse the reads instead (`set_aside` then says so).
::testing::AssertionResult ReadsShow(const Model& m, int file, const Change& failed, bool* set_aside) {
  const int key = KeyOf(file);
  const auto& recs = m.Records(file);
  *set_aside = false;
  auto refused = [&](int st) {
    if (st == isam::kFileFailed) *set_aside = true;
    return st == isam::kFileFailed;
  };
  for (const auto& [k, rec] : recs) {
    int st = DT_EQREC(key, reinterpret_cast<const char*>(k.data()));
    if (refused(st)) return ::testing::AssertionSuccess();
    if (st != 0) return ::testing::AssertionFailure() << "stored key not found, status " << st;
    if (!std::equal(rec.begin(), rec.end(), Buffer1(file)))
      return ::testing::AssertionFailure() << "a lookup returned other bytes than the model's record";
  }
  if (failed.kind != Change::kDelete && failed.file == file && !failed.record.empty()) {
    Bytes k = PrimaryKey(file, failed.record);
    if (!recs.count(k) && DT_EQREC(key, reinterpret_cast<const char*>(k.data())) != DT_NOT_FOUND)
      return ::testing::AssertionFailure() << "the failed change's new key is found";
  }
  auto it = recs.begin();
  int st = DT_FSREC(key);
  for (; st == 0 && it != recs.end(); ++it, st = DT_NXREC(key))
    if (!std::equal(it->second.begin(), it->second.end(), Buffer1(file)))
      return ::testing::AssertionFailure() << "the walk in key order returned other bytes";
  if (refused(st)) return ::testing::AssertionSuccess();
  if (it != recs.end() || st != DT_NOT_FOUND)
    return ::testing::AssertionFailure() << "the walk in key order ended early or late, status " << st;
  return ::testing::AssertionSuccess();
}

struct ViewCase {
  const char* name;
  bool persistent;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ViewReadsAfterFailure : public ::testing::TestWithParam<ViewCase> {
 protected:
  void TearDown() override {
    DataStore_ResetForTests();
    isam::SetFileSystem(nullptr);
  }
};

TEST_P(ViewReadsAfterFailure, ShowTheStoreWithoutTheFailedChange) {
  int undone = 0;
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of the change fails");
    std::string dir = EnterFreshDir("views");
    ASSERT_FALSE(dir.empty());
    FailingPosixFs fs;
    isam::SetFileSystem(&fs);
    DataStore_ResetForTests();
    DataStore_SetSyncing(false);
    ASSERT_EQ(OpenStore(), 0);
    Workload w(16);
    Model m;
    for (int i = 0; i < 80; ++i) {
      Change c = w.Next(m);
      ASSERT_EQ(Perform(c), 0) << c.Describe();
      m.Apply(c);
    }
    // Warm every view and leave cursors inside the trees.
    bool aside = false;
    for (int file : {DB_ADDRESS, DB_SCHEDULE}) ASSERT_TRUE(ReadsShow(m, file, Change(), &aside));
    ASSERT_EQ(DT_FSREC(DB_LAST_IDX), 0);
    ASSERT_EQ(DT_NXREC(DB_LAST_IDX), 0);

    Change c = w.Next(m);
    fs.Arm(n, GetParam().persistent);
    int st = Perform(c);
    fs.Disarm();
    if (!fs.hit()) {
      DataStore_ResetForTests();
      isam::SetFileSystem(nullptr);
      ClearCurrentDir();
      rmdir(dir.c_str());
      break;
    }
    EXPECT_NE(st, 0) << c.Describe() << " returned 0 although a write failed";
    bool aside_file = false;
    for (int file : {DB_ADDRESS, DB_SCHEDULE}) {
      EXPECT_TRUE(ReadsShow(m, file, c, &aside)) << c.Describe();
      if (file == c.file) aside_file = aside;
    }
    if (!aside_file) ++undone;
    DataStore_ResetForTests();
    isam::SetFileSystem(nullptr);
    ClearCurrentDir();
    rmdir(dir.c_str());
    if (::testing::Test::HasFailure()) break;
  }
  // Some failures hit the data file and were undone in place, which is what
  // a stale cache would get wrong.
  if (!GetParam().persistent) {
    EXPECT_GT(undone, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ViewReadsAfterFailure,
                         ::testing::Values(ViewCase{"WriteOnce", false}, ViewCase{"WriteFromThenOn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults
