// The redo journal on its own, in memory: what a replay takes, and what it
// refuses. Each entry here writes the same 8 bytes at position 0 with a
// value of its own, so the bytes after a replay show which entries it took.
#include "data/isam/journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "data/isam/format.h"
#include "data/isam/isam.h"
#include "tests/data_faults/fault_fs.h"

namespace {

constexpr uint64_t kSession = 77;

isam::JournalOwner Owner() { return {"kdb001.dat", 415, 0x1234, 900}; }

class JournalTest : public ::testing::Test {
 protected:
  void TearDown() override { isam::SetCheckpointBytes(0); }

  // Appends the entry whose bytes at 0 are `value` (all entries one size).
  void Append(isam::Journal* j, uint64_t value, uint64_t change) {
    uint8_t b[8];
    std::memcpy(b, &value, 8);
    bool kept = false;
    ASSERT_EQ(j->Append({{0, 8, b, 0}}, change, &kept), 0);
  }
  // The value a replay into an empty file leaves at 0 (0: nothing replayed).
  uint64_t Replayed(uint64_t cut = 0, int* entries = nullptr) {
    std::unique_ptr<isam::File> data;
    fs_.Remove("out.dat");
    EXPECT_EQ(fs_.Open("out.dat", isam::OpenMode::kCreateNew, &data), 0);
    int n = 0;
    EXPECT_EQ(isam::ReplayJournal(&fs_, "kdb001.jnl", data.get(), cut, &n), 0);
    if (entries) *entries = n;
    uint64_t v = 0;
    size_t got = 0;
    data->ReadAt(0, &v, 8, &got);
    return v;
  }
  isam::JournalScan Scan(const isam::JournalOwner& owner = Owner()) {
    isam::JournalScan s;
    EXPECT_EQ(isam::ScanJournal(&fs_, "kdb001.jnl", owner, &s), 0);
    return s;
  }

  faults::MemFs fs_;
};

// Five entries of the first round, a checkpoint, two of the next.
TEST_F(JournalTest, ReplayTakesOnlyTheCurrentRoundAcrossACheckpoint) {
  isam::Journal j;
  ASSERT_EQ(j.Begin(&fs_, "kdb001.jnl", Owner(), kSession), 0);
  for (uint64_t v = 1; v <= 5; ++v) Append(&j, 100 + v, v);
  ASSERT_EQ(j.Restart(), 0);
  std::unique_ptr<isam::File> f;
  ASSERT_EQ(fs_.Open("kdb001.jnl", isam::OpenMode::kReadWrite, &f), 0);
  uint64_t size = 0;
  f->Size(&size);
  EXPECT_EQ(size, isam::Journal::kFirstEntry) << "a checkpoint gives the journal's space back";
  Append(&j, 201, 6);
  Append(&j, 202, 7);
  j.Close(false);
  int n = 0;
  EXPECT_EQ(Replayed(0, &n), 202u);
  EXPECT_EQ(n, 2);
  isam::JournalScan s = Scan();
  EXPECT_TRUE(s.foreign.empty()) << s.foreign;
  EXPECT_EQ(s.whole, 2);
  EXPECT_EQ(s.last_change, 7u);
  EXPECT_EQ(s.after, 0) << "entries of an older round are no damage";
}

TEST_F(JournalTest, EntryOfAnOlderRoundAtTheEndOfTheNewOneIsNotReplayed) {
  // The checkpoint's cut back to the head was lost (a power cut): the old
  // round's entries stay behind the new round's two, and the third of them
  // lies exactly where the new round ends, whole, with the sequence number
  // that would come next.
  isam::Journal j;
  ASSERT_EQ(j.Begin(&fs_, "kdb001.jnl", Owner(), kSession), 0);
  for (uint64_t v = 1; v <= 5; ++v) Append(&j, 100 + v, v);
  auto old_round = fs_.Current();
  ASSERT_EQ(j.Restart(), 0);
  Append(&j, 201, 6);
  Append(&j, 202, 7);
  j.Close(false);
  std::vector<uint8_t> now = fs_.Current()["kdb001.jnl"];
  std::vector<uint8_t> old = old_round["kdb001.jnl"];
  const size_t end = Scan().stop_offset;  // where the new round ends
  ASSERT_GT(old.size(), end);
  now.resize(end);
  now.insert(now.end(), old.begin() + static_cast<long>(end), old.end());
  fs_.Load({{"kdb001.jnl", now}});
  EXPECT_EQ(Replayed(), 202u) << "the old round's third entry was replayed over the new round";
}

TEST_F(JournalTest, ScanNamesAForeignJournalAndCountsWholeEntriesAfterDamage) {
  isam::Journal j;
  ASSERT_EQ(j.Begin(&fs_, "kdb001.jnl", Owner(), kSession), 0);
  for (uint64_t v = 1; v <= 6; ++v) Append(&j, 100 + v, v * 10);
  j.Close(false);
  struct {
    const char* what;
    isam::JournalOwner data;
    const char* says;
  } foreign[] = {
      {"another file", {"kdb003.dat", 284, 0x1234, 900}, "belongs to kdb001.dat (records of 415 bytes)"},
      {"another record length", {"kdb001.dat", 284, 0x1234, 900}, "records of 415 bytes"},
      {"another directory", {"kdb001.dat", 415, 0x9999, 900}, "another kdb001.dat"},
      {"another run", {"kdb001.dat", 415, 0x1234, 901}, "another run"},
  };
  for (const auto& c : foreign) {
    isam::JournalScan s = Scan(c.data);
    EXPECT_NE(s.foreign.find(c.says), std::string::npos) << c.what << ": " << s.foreign;
  }
  // One byte of the third entry spoiled: two replayed, three whole after it.
  std::vector<uint8_t> b = fs_.Current()["kdb001.jnl"];
  isam::JournalScan whole = Scan();
  ASSERT_EQ(whole.whole, 6);
  size_t entry = (whole.stop_offset - isam::Journal::kFirstEntry) / 6;
  b[isam::Journal::kFirstEntry + 2 * entry + entry / 2] ^= 0x40;
  fs_.Load({{"kdb001.jnl", b}});
  isam::JournalScan s = Scan();
  EXPECT_EQ(s.whole, 2);
  EXPECT_EQ(s.last_change, 20u);
  EXPECT_EQ(s.after, 3);
  EXPECT_EQ(Replayed(), 102u);
  // A cut given by another file's damage stops the replay before change 20.
  int n = 0;
  EXPECT_EQ(Replayed(20, &n), 101u);
  EXPECT_EQ(n, 1);
}

// A crash under the previous version leaves a journal that names no file:
// rebuild still replays it.
TEST_F(JournalTest, JournalOfThePreviousVersionIsReplayed) {
  std::vector<uint8_t> j(512, 0);
  std::memcpy(j.data(), "ORVJNL1", 8);
  isam::Put32(&j[8], 5);
  isam::Put32(&j[12], isam::Crc32(j.data(), 12));
  for (uint32_t seq = 0; seq < 2; ++seq) {
    std::vector<uint8_t> e(18 + 9 + 8 + 4, 0);
    std::memcpy(e.data(), "JENT", 4);
    isam::Put32(&e[4], 5);
    isam::Put32(&e[8], seq);
    isam::Put32(&e[12], static_cast<uint32_t>(e.size()));
    isam::Put16(&e[16], 1);
    isam::Put32(&e[18], 0);  // position 0, 8 bytes
    isam::Put32(&e[22], 8);
    uint64_t v = 300 + seq;
    std::memcpy(&e[27], &v, 8);
    isam::Put32(&e[35], isam::Crc32(e.data(), 35));
    j.insert(j.end(), e.begin(), e.end());
  }
  fs_.Load({{"kdb001.jnl", j}});
  isam::JournalScan s = Scan();
  EXPECT_TRUE(s.old_format);
  EXPECT_TRUE(s.foreign.empty()) << s.foreign;
  EXPECT_EQ(s.whole, 2);
  EXPECT_EQ(Replayed(), 301u);
}

}  // namespace
