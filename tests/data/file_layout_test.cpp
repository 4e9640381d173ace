// The bytes on disk: headers of new data and key files, the record area
// after adds and deletes, growth, the deleted chain, the update mark, and
// damage found while running (chain, nodes) reported as statuses.
#include "data/changes.h"
#include "data/db.h"
#include "data/isam/isam.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/store_check.h"
#include "data/store_internal.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

using DataLayout = StoreTest;

// Starting and closing an empty store leaves files with nothing but header area and definition, so
// both ends, the counters and the length of the block can be worked out from the file size alone.
TEST_F(DataLayout, NewDataFilesHoldTheirHeaderAreaAndDefinitionBlock) {
  startme();
  closeme();
  struct Case {
    const char* file;
    // The header takes 128 bytes but fills whole records: one of 415 is enough, while a length of
    // 110 needs two, hence an area of 220.
    int reclen, area;
    uint16_t growth, mode;
    bool definition;
    const char* first;
    const char* last;
  } cases[] = {
      {"dummy.dat", 128, 128, 0, 0x0802, false, "", ""},
      {"kdb001.dat", 415, 415, 4096, 0x0001, true, "last", "comment"},
      {"kdb003.dat", 284, 284, 4096, 0x0001, true, "date1", "desc"},
      {"kdb004.dat", 454, 454, 4096, 0x0001, true, "client", "personnal"},
      {"kdb005.dat", 271, 271, 4096, 0x0001, true, "comname", "comdetail"},
      {"kdb006.dat", 110, 220, 4096, 0x0001, true, "namex", "descx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> f = ReadFile(c.file);
    ASSERT_GE(f.size(), static_cast<size_t>(c.area));
    // Both ends are the offset of the last byte and not a size. A new file has no spare room, so
    // they are equal.
    EXPECT_EQ(U32(f, 0), f.size() - 1);  // physical end: last byte
    EXPECT_EQ(U32(f, 8), f.size() - 1);  // logical end
    EXPECT_EQ(U32(f, 4), 0u);            // no deleted record
    EXPECT_EQ(U32(f, 20), 0u);           // serial counter
    EXPECT_EQ(U32(f, 24), 0u);           // record count
    EXPECT_EQ(U16(f, 40), 129);
    EXPECT_EQ(U16(f, 42), 0);
    EXPECT_EQ(U16(f, 44), c.reclen);
    EXPECT_EQ(U16(f, 46), c.growth);
    EXPECT_EQ(U16(f, 48), c.mode);       // the open wrote the mode in use (not for dummy)
    EXPECT_EQ(f[56], 0);                 // closed cleanly
    EXPECT_EQ(U16(f, 64), 0);
    for (int i = 128; i < c.area; ++i) ASSERT_EQ(f[static_cast<size_t>(i)], 0) << i;
    // dummy.dat carries no definition, so it ends with its header area and the block checks below
    // do not apply.
    if (!c.definition) {
      EXPECT_EQ(f.size(), static_cast<size_t>(c.area));
      continue;
    }
    size_t a = static_cast<size_t>(c.area);
    // The block opens with two 0xFE bytes and a 4-byte length that counts from the first 0xFE. The
    // mark follows at offset 6.
    EXPECT_EQ(f[a], 0xFE);
    EXPECT_EQ(f[a + 1], 0xFE);
    EXPECT_EQ(U32(f, a + 2), f.size() - a);  // the block runs to the end
    EXPECT_EQ(std::string(f.begin() + static_cast<long>(a) + 6, f.begin() + static_cast<long>(a) + 12), "FC!DEF");
    std::string text(f.begin() + static_cast<long>(a), f.end());
    // The closing zero byte is part of the search, so a longer name that merely begins with the
    // wanted one does not match.
    EXPECT_NE(text.find(std::string(c.first) + '\0'), std::string::npos);
    EXPECT_NE(text.find(std::string(c.last) + '\0'), std::string::npos);
  }
}

// Works with an engine of its own and a file outside the store, so that the mode can be read
// between Create and Open.
TEST_F(DataLayout, CreationWritesModeWithoutSharedBitAndOpenWritesTheModeInUse) {
  isam::Engine e;
  ASSERT_EQ(e.Start(10, 4, 512), 0);
  isam::FileDesc d;
  d.data_path = "x.dat";
  d.key_path = "x.idx";
  d.record_length = 50;
  d.growth = 4096;
  // Two bits are set, 1 and 8. Creation is expected to store neither, and the open to store 9 as
  // given.
  d.mode = 0x0009;
  d.key_lengths = {10};
  ASSERT_EQ(e.Create(d), 0);
  EXPECT_EQ(U16(ReadFile("x.dat"), 48), 0x0000);
  EXPECT_EQ(ReadFile("x.dat").size(), 150u);  // 3 x 50 holds 128 bytes; no definition
  int no;
  ASSERT_EQ(e.Open(d, -1, false, &no), 0);
  EXPECT_EQ(U16(ReadFile("x.dat"), 48), 0x0009);
  EXPECT_EQ(e.Create(d), isam::kExists);  // never overwrites
  ASSERT_EQ(e.CloseAll(), 0);
}

TEST_F(DataLayout, NewKeyFilesHoldOneHeaderPerKey) {
  startme();
  closeme();
  struct Case {
    const char* file;
    std::vector<int> lengths;
  } cases[] = {
      {"kdb001.idx", {70}},      {"kdb003.idx", {69, 49, 67}}, {"kdb004.idx", {35, 115}},
      {"kdb005.idx", {49, 49}},  {"kdb006.idx", {69, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> f = ReadFile(c.file);
    // The size is 512 whatever the number of keys: a header takes 128 bytes, so up to four fit
    // before the first node at 512.
    ASSERT_EQ(f.size(), 512u);
    for (size_t k = 0; k < c.lengths.size(); ++k) {
      // Key k has its header at 128 * k. The third key of kdb003.idx starts at 256, so its length
      // of 67 stands at 256 + 66 = 322.
      size_t h = 128 * k;
      EXPECT_EQ(U16(f, h + 40), 129);
      EXPECT_EQ(U16(f, h + 42), 512);
      EXPECT_EQ(U16(f, h + 46), 0);
      EXPECT_EQ(U16(f, h + 48), 0);
      EXPECT_EQ(f[h + 56], 0);
      // The file type: 1 in a key file, 0 at the same offset of a data file.
      EXPECT_EQ(U16(f, h + 64), 1);
      EXPECT_EQ(U16(f, h + 66), c.lengths[k]);
      // Only the first header tells how many more keys follow: 2, 0, 0 for the three keys of
      // kdb003.idx.
      EXPECT_EQ(U16(f, h + 68), k == 0 ? c.lengths.size() - 1 : 0);
      EXPECT_EQ(U16(f, h + 70), k);
    }
  }
}

class DataLayoutOpen : public StoreTest {
 protected:
  void SetUp() override {
    // This override hides the base's SetUp, so it has to be called, and before startme opens the
    // store.
    StoreTest::SetUp();
    startme();
  }
  static int AddXref(const char* name) {
    // The buffer is shared and still holds the previous record. Clearing it keeps old field
    // contents out of the new one.
    std::memset(&uc4[0], 0, sizeof(UC4));
    Set(uc4[0].namex, name);
    return DT_ADREC(DB_XREF);
  }
  // The five parts add up to 69 bytes, the length of the first key of kdb006.idx. A hit also makes
  // the record current, and that is the one DT_DLREC then deletes.
  static int Find(const char* name) {
    std::string k = KeyImage({{name, 35}, {"", 8}, {"", 2}, {"", 4}, {"", 20}});
    return DT_EQREC(DB_CLIENTX_IDX, k.c_str());
  }
};

// Two records of 110 bytes move the logical end by 220, but the file grows once by the whole step
// of 4096. The second add lands in the space the first one made.
TEST_F(DataLayoutOpen, RecordsFollowTheDefinitionAndTheFileGrowsByTheStepFilledWith0xFF) {
  std::vector<uint8_t> f0 = ReadFile("kdb006.dat");
  const uint32_t end0 = U32(f0, 8);
  ASSERT_EQ(AddXref("Alpha"), 0);
  ASSERT_EQ(AddXref("Beta"), 0);
  std::vector<uint8_t> f = ReadFile("kdb006.dat");
  EXPECT_EQ(f[56], 0xFF);  // marked while the run changes it
  EXPECT_EQ(U32(f, 8), end0 + 220);
  EXPECT_EQ(U32(f, 0), end0 + 4096);
  // The end is the offset of the last byte, so the size is one more than end0 + 4096.
  EXPECT_EQ(f.size(), end0 + 4097u);
  EXPECT_EQ(U32(f, 20), 2u);
  EXPECT_EQ(U32(f, 24), 2u);
  // The first record starts on the byte after the old logical end, which is where the definition
  // block stops.
  size_t a = end0 + 1, b = a + 110;
  // A text field of 35 is stored padded with blanks and closed by a zero byte, 36 bytes in all: 5
  // letters, 30 blanks and the zero.
  EXPECT_EQ(std::string(f.begin() + static_cast<long>(a), f.begin() + static_cast<long>(a) + 36),
            std::string("Alpha") + std::string(30, ' ') + '\0');
  EXPECT_EQ(std::string(f.begin() + static_cast<long>(b), f.begin() + static_cast<long>(b) + 4), "Beta");
  // The unused part of the step, 4096 - 220 = 3876 bytes, must hold the fill value throughout.
  for (size_t i = b + 110; i < f.size(); ++i) ASSERT_EQ(f[i], 0xFF) << i;
  closeme();
  EXPECT_EQ(ReadFile("kdb006.dat")[56], 0);
  EXPECT_EQ(ReadFile("kdb006.idx")[56], 0);
}

TEST_F(DataLayoutOpen, DeletedRecordsChainLastFirstAndAreReusedInThatOrder) {
  ASSERT_EQ(AddXref("A"), 0);
  ASSERT_EQ(AddXref("B"), 0);
  ASSERT_EQ(AddXref("C"), 0);
  std::vector<uint8_t> f = ReadFile("kdb006.dat");
  // The logical end is the last byte of C, so going back three records and forward one byte gives
  // the start of A.
  const uint32_t pa = U32(f, 8) - 3 * 110 + 1, pb = pa + 110;
  ASSERT_EQ(Find("A"), 0);
  ASSERT_EQ(DT_DLREC(DB_XREF), 0);
  ASSERT_EQ(Find("B"), 0);
  ASSERT_EQ(DT_DLREC(DB_XREF), 0);
  f = ReadFile("kdb006.dat");
  EXPECT_EQ(U32(f, 4), pb);  // head: the last deleted
  // A deleted record gives up its first five bytes: the mark 0xFF and the 4-byte position of the
  // next deleted one. Here the chain runs from pb to pa and ends with 0, which cannot be a record
  // since the header stands there.
  EXPECT_EQ(f[pb], 0xFF);
  EXPECT_EQ(U32(f, pb + 1), pa);
  EXPECT_EQ(f[pa], 0xFF);
  EXPECT_EQ(U32(f, pa + 1), 0u);
  EXPECT_EQ(f[pb + 5], ' ');  // the rest keeps the old contents
  // The count at 24 follows deletes down to 1. The counter at 20 goes up with adds and does not
  // come back: 3 now, 5 after D and E.
  EXPECT_EQ(U32(f, 24), 1u);
  EXPECT_EQ(U32(f, 20), 3u);
  // The current record has just been deleted, so there is nothing to rewrite and the answer is
  // 100.
  EXPECT_EQ(DT_RWREC(DB_XREF), 100);

  ASSERT_EQ(AddXref("D"), 0);  // takes B's place
  ASSERT_EQ(AddXref("E"), 0);  // then A's
  f = ReadFile("kdb006.dat");
  EXPECT_EQ(f[pb], 'D');
  EXPECT_EQ(f[pa], 'E');
  EXPECT_EQ(U32(f, 4), 0u);
  EXPECT_EQ(U32(f, 20), 5u);
  EXPECT_EQ(U32(f, 24), 3u);
  closeme();
  EXPECT_TRUE(DT_CheckStore(".").empty());
}

// Goes to the engine directly, because a second delete has to name the position itself and not
// rely on a current record. B was deleted last, so it is the chain head.
TEST_F(DataLayoutOpen, DeletingTheChainHeadIsRefusedWith32) {
  ASSERT_EQ(AddXref("A"), 0);
  ASSERT_EQ(AddXref("B"), 0);
  ASSERT_EQ(Find("B"), 0);
  ASSERT_EQ(DT_DLREC(DB_XREF), 0);
  isam::Engine& e = DataStore_Engine();
  std::vector<uint8_t> f = ReadFile("kdb006.dat");
  uint32_t head = U32(f, 4);
  std::string k = KeyImage({{"B", 35}, {"", 8}, {"", 2}, {"", 4}, {"", 20}});
  // The second key holds the same fields in another order, with the name last: 8 + 2 + 4 + 35 = 49
  // bytes.
  std::string k2 = KeyImage({{"", 8}, {"", 2}, {"", 4}, {"B", 35}});
  const uint8_t* keys[2] = {reinterpret_cast<const uint8_t*>(k.data()),
                            reinterpret_cast<const uint8_t*>(k2.data())};
  EXPECT_EQ(e.Delete(DB_XREF, head, keys), 32);
  // The number reported is that of the data file, as the refusal does not come from a key.
  EXPECT_EQ(e.failed_number(), DB_XREF);
}

// Damage found while running gives a status, never a crash or a hang.
TEST_F(DataLayout, DeletedRecordPointingAtItselfGives31OnTheNextAdd) {
  startme();
  for (const char* n : {"A", "B", "C"}) {
    std::memset(&uc4[0], 0, sizeof(UC4));
    Set(uc4[0].namex, n);
    ASSERT_EQ(DT_ADREC(DB_XREF), 0);
  }
  // The first record in key order is A. Once deleted, it is the whole chain, with 0 as its next
  // position.
  ASSERT_EQ(DT_FSREC(DB_CLIENTX_IDX), 0);
  ASSERT_EQ(DT_DLREC(DB_XREF), 0);
  closeme();
  DataStore_ResetForTests();
  DataStore_SetSyncing(false);
  // The deleted record points at itself.
  std::vector<uint8_t> f = ReadFile("kdb006.dat");
  uint32_t head = U32(f, 4);
  // The position is written low byte first and only its low two bytes are kept, which holds while
  // the file is smaller than 64 KB.
  std::vector<uint8_t> self = {static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8), 0, 0};
  PatchFile("kdb006.dat", head + 1, self);
  startme();
  std::memset(&uc4[0], 0, sizeof(UC4));
  Set(uc4[0].namex, "D");
  // The start itself goes through with this damage. The add is the first to follow the chain, gets
  // 31 and leaves the count at 2.
  EXPECT_EQ(DT_ADREC(DB_XREF), 31);
  EXPECT_EQ(isam_fil, DB_XREF);
  EXPECT_EQ(DATENT(DB_XREF), 2);
  std::vector<isam::Problem> problems = DT_CheckStore(".");
  ASSERT_FALSE(problems.empty());  // the check names the cycle
}

TEST_F(DataLayout, NodeDamageFoundByTheStartAndByTheCheck) {
  startme();
  for (int i = 0; i < 40; ++i) {
    std::memset(&uc0[0], 0, sizeof(UC0));
    Set(uc0[0].last, ("N" + std::to_string(100 + i)).c_str());
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  }
  closeme();
  DataStore_ResetForTests();
  DataStore_SetSyncing(false);
  ASSERT_TRUE(DT_CheckStore(".").empty());
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a flipped key byte", 512 + 16 + 3, {0x01}},
      {"a child pointing outside the file", 512 + 4, {0xF0, 0xFF, 0xFF, 0x00}},
  };
  std::vector<uint8_t> good = ReadFile("kdb001.idx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("kdb001.idx", good);
    // Damage every node at that offset: whichever one a walk meets.
    for (size_t n = 512; n + 512 <= good.size(); n += 512) PatchFile("kdb001.idx", n - 512 + c.offset, c.bytes);
    // The start checks every node: the damage stops it there, before any
    // walk could end early at it as if at the end of the key.
    ASSERT_EQ(DT_SETTY(1), 0);
    EXPECT_EQ(DT_IFILS(10, 0, 4), isam::kBadNode);
    EXPECT_EQ(isam_fil, DB_LAST_IDX);
    DataStore_ResetForTests();
    DataStore_SetSyncing(false);
    EXPECT_FALSE(DT_CheckStore(".").empty());
  }
}

TEST_F(DataLayout, CheckFindsAKeyPointingAtADeletedRecordAndAMissingEntry) {
  startme();
  for (const char* n : {"A", "B"}) {
    std::memset(&uc0[0], 0, sizeof(UC0));
    Set(uc0[0].last, n);
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  }
  closeme();
  DataStore_ResetForTests();
  // Mark record A deleted in the data file behind the key file's back.
  std::vector<uint8_t> f = ReadFile("kdb001.dat");
  // Two records of 415 bytes end at the logical end, so A starts 830 bytes before it, plus one.
  uint32_t a = U32(f, 8) - 2 * 415 + 1;
  // Mark, next position 0 and chain head are all set as a real delete would set them. The data
  // file is sound in itself, and only the key entry for A contradicts it.
  PatchFile("kdb001.dat", a, {0xFF, 0, 0, 0, 0});
  PatchFile("kdb001.dat", 4, {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), 0, 0});
  // The record count is left at 2, as the key file says: the open takes it.
  std::vector<isam::Problem> problems = DT_CheckStore(".");
  ASSERT_FALSE(problems.empty());
  bool found = false;
  // The damage may be reported in more than one way, so it is enough that one of the problems has
  // this text.
  for (const auto& p : problems) found |= p.what.find("not an active record") != std::string::npos;
  EXPECT_TRUE(found);
  // Reading it through the key gives a status, not the deleted bytes.
  startme();
  EXPECT_EQ(DT_FSREC(DB_LAST_IDX), isam::kBadPosition);
}

}  // namespace
}  // namespace datatest
