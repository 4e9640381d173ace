// File-system failures during a change: the Nth write of the change fails
// with a full disk, for N = 1, 2, ... until the change gets through. Each
// failure must come back as a status with isam_fil set, and leave the data
// file as it was (apart from its update mark, which is set before the first
// change and stays set so that the next start refuses the run).
#include <cerrno>

#include "data/changes.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tests/data/posix_wrap_fs.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

class FullDiskFs : public PosixWrapFs {
 public:
  int fail_at = 0;  // 0: never; else the number of the write that fails
  bool from_then_on = false;  // every later write fails too, landing nothing
  bool half = false;          // the failing write lands its first half
  int writes = 0;

  int Write(isam::File* f, uint64_t o, const void* b, size_t n) override {
    if (fail_at && ++writes == fail_at) {
      if (half) f->WriteAt(o, b, n / 2);
      return ENOSPC;
    }
    if (fail_at && from_then_on && writes > fail_at) return ENOSPC;
    return f->WriteAt(o, b, n);
  }
};

void AddPerson(const char* last) {
  std::memset(&uc0[0], 0, sizeof(UC0));
  Set(uc0[0].last, last);
  Set(uc0[0].city, "Oslo");
}

std::string Key(const char* last) { return KeyImage({{last, 35}, {"", 35}}); }

struct Change {
  const char* what;
  std::function<void()> prepare;  // brings the open store to the starting point
  std::function<int()> run;       // performs the one change
};

using DataFullDiskForGood = StoreTest;

class DataFullDisk : public StoreTest, public ::testing::WithParamInterface<Change> {};

TEST_P(DataFullDisk, EveryFailingWriteGivesAStatusAndLeavesTheDataFile) {
  FullDiskFs fs;
  isam::SetFileSystem(&fs);
  // A store of 30 entries, then one deleted so that the chain is in play.
  startme();
  for (int i = 0; i < 30; ++i) {
    AddPerson(("P" + std::to_string(100 + i)).c_str());
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  }
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, Key("P105").c_str()), 0);
  ASSERT_EQ(DT_DLREC(DB_ADDRESS), 0);
  GetParam().prepare();
  closeme();
  ASSERT_EQ(error, 0);
  DataStore_ResetForTests();
  DataStore_SetSyncing(false);
  const std::vector<uint8_t> dat = ReadFile("kdb001.dat"), idx = ReadFile("kdb001.idx");

  int n = 1;
  for (; n < 100; ++n) {
    SCOPED_TRACE("failing write " + std::to_string(n));
    WriteFile("kdb001.dat", dat);
    WriteFile("kdb001.idx", idx);
    fs.fail_at = 0;
    startme();
    fs.writes = 0;
    fs.fail_at = n;
    int st = GetParam().run();
    bool hit = fs.writes >= n;
    fs.fail_at = 0;
    if (!hit) {
      EXPECT_EQ(st, 0);
      break;
    }
    EXPECT_EQ(st, isam::kDiskFull);
    EXPECT_TRUE(isam_fil == DB_ADDRESS || isam_fil == DB_LAST_IDX) << isam_fil;
    DataStore_ResetForTests();  // the run ends without a clean close
    DataStore_SetSyncing(false);
    std::vector<uint8_t> now = ReadFile("kdb001.dat");
    ASSERT_GE(now.size(), dat.size());
    now.resize(dat.size());
    now[56] = dat[56];  // the update mark, and the run's journal round beside it
    std::copy(dat.begin() + 104, dat.begin() + 108, now.begin() + 104);
    EXPECT_EQ(now, dat);
  }
  EXPECT_GT(n, 2);  // the change did write, and every write was failed once
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DataFullDisk,
    ::testing::Values(
        Change{"add into the deleted place", [] {},
               [] {
                 AddPerson("New");
                 return DT_ADREC(DB_ADDRESS);
               }},
        Change{"add that grows the file",
               [] {
                 // Fill the deleted place and the space up to the physical end.
                 for (int i = 0;; ++i) {
                   std::vector<uint8_t> f = ReadFile("kdb001.dat");
                   if (U32(f, 4) == 0 && U32(f, 0) - U32(f, 8) < 415) break;
                   AddPerson(("Q" + std::to_string(100 + i)).c_str());
                   ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
                 }
               },
               [] {
                 AddPerson("New");
                 return DT_ADREC(DB_ADDRESS);
               }},
        Change{"rewrite that moves the key", [] {},
               [] {
                 int st = DT_EQREC(DB_LAST_IDX, Key("P110").c_str());
                 if (st) return st;
                 Set(uc0[0].last, "A-moved");
                 return DT_RWREC(DB_ADDRESS);
               }},
        Change{"delete", [] {},
               [] {
                 int st = DT_EQREC(DB_LAST_IDX, Key("P120").c_str());
                 return st ? st : DT_DLREC(DB_ADDRESS);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) { return "change" + std::to_string(info.index); });

// When even writing back fails, the pair is set aside: the change gets 618
// (it may have been made), so do later changes, the close reports it, and
// the marks stay set for the next start. (The record rewritten in place is
// then torn: only a rebuild and the user's eye can settle it.)
TEST_F(DataFullDiskForGood, PairIsSetAsideAndTheNextStartRefuses) {
  FullDiskFs fs;
  isam::SetFileSystem(&fs);
  startme();
  AddPerson("Adams");
  ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  ASSERT_EQ(DT_EQREC(DB_LAST_IDX, Key("Adams").c_str()), 0);
  fs.writes = 0;
  fs.fail_at = 1;  // marks already set, no key moves: the record write fails, and all after it
  fs.from_then_on = true;
  fs.half = true;  // half the new record lands, and nothing can be written back
  Set(uc0[0].city, "Lima");
  EXPECT_EQ(DT_RWREC(DB_ADDRESS), isam::kFileFailed);
  fs.fail_at = 0;
  AddPerson("Brown");
  EXPECT_EQ(DT_ADREC(DB_ADDRESS), isam::kFileFailed);
  EXPECT_EQ(isam_fil, DB_ADDRESS);
  std::memset(&uc1[0], 0, sizeof(UC1));
  Set(uc1[0].name, "Other file");
  EXPECT_EQ(DT_ADREC(DB_SCHEDULE), 0);  // other files go on
  closeme();
  EXPECT_EQ(error, isam::kFileFailed);
  DataStore_ResetForTests();
  EXPECT_EQ(ReadFile("kdb001.dat")[56], 0xFF);
  EXPECT_EQ(ReadFile("kdb003.dat")[56], 0x00);
  ChildResult r = RunChild([] {
    startme();
    std::exit(0);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\nError occurred During Open IFIL = 14 ehex\n"
            "The data files were not closed at the end of the last session: run \"orvalis-data rebuild\" in this directory, then start again.\n");
}

}  // namespace
}  // namespace datatest
