// startme, closeme and the files they leave: creation in an empty directory,
// reopening, and every way an open can be refused.
#include <sys/stat.h>

#include "data/changes.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/store_check.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

// dummy.dat has no partner in kKeyFiles: it is a data file without keys, so the two lists differ
// in length and cannot be walked in step.
const char* const kDataFiles[] = {"dummy.dat", "kdb001.dat", "kdb003.dat",
                                  "kdb004.dat", "kdb005.dat", "kdb006.dat"};
const char* const kKeyFiles[] = {"kdb001.idx", "kdb003.idx", "kdb004.idx", "kdb005.idx",
                                 "kdb006.idx"};

using DataOpenClose = StoreTest;

// Nothing is written beforehand, so startme has to make every pair itself. closeme must then leave
// error at 0 even though no record was ever added.
TEST_F(DataOpenClose, FirstStartCreatesSixDataFilesAndFiveKeyFilesOwnerOnly) {
  startme();
  for (const char* f : kDataFiles) {
    struct stat st;
    ASSERT_EQ(stat(f, &st), 0) << f;
    // stat returns the file type along with the permissions. The mask drops it, so 0100600
    // compares as 0600: read and write for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  for (const char* f : kKeyFiles) {
    struct stat st;
    ASSERT_EQ(stat(f, &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  EXPECT_FALSE(Exists("dummy.idx"));
  // DATENT gives the number of entries, which has to be 0 for each file that was just made.
  for (int file : {DB_ADDRESS, DB_SCHEDULE, DB_CLIENTS, DB_COMMENTS, DB_XREF})
    EXPECT_EQ(DATENT(file), 0);
  closeme();
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace datatest

namespace datatest {
namespace {

// Fills the store with a few records in three files, closes it cleanly.
void MakeStore() {
  // The helper returns void because the ASSERT macros leave a function with a plain return. It
  // works in the current directory and expects no store to be open yet.
  startme();
  // The names are deliberately out of order, so a walk by key that gives them sorted cannot be
  // mistaken for one in the order of adding.
  const char* names[] = {"Miller", "Adams", "Zhang", "Brown", "Clark"};
  for (const char* n : names) {
    // The record buffers are shared globals. Without clearing, fields of the record before would
    // be carried into this one.
    std::memset(&uc0[0], 0, sizeof(UC0));
    Set(uc0[0].last, n);
    Set(uc0[0].first, "Jo");
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
    std::memset(&uc1[0], 0, sizeof(UC1));
    Set(uc1[0].date1, "01-01-92");
    Set(uc1[0].name, n);
    Set(uc1[0].desc, "Birthday !!!");
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  }
  // One entry here, five in each of the two files above, none in the clients and cross-reference
  // files: the reopen test counts on these numbers.
  std::memset(&uc3[0], 0, sizeof(UC3));
  Set(uc3[0].comname, "Adams");
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  closeme();
  ASSERT_EQ(error, 0);
  // The store is dropped from memory after the clean close, so what follows sees only the bytes on
  // disk. Callers may therefore change the files directly before the next start.
  DataStore_ResetForTests();
  DataStore_SetSyncing(false);
}

// A refused start ends the process, which would take the test program with it, so it runs in a
// child. Exit code 0 can only come from the exit after startme, that is, when the start was let
// through; the caller compares the code and the output.
ChildResult StartInChild() {
  return RunChild([] {
    startme();
    std::exit(0);
  });
}

// Reads the store back through one key of each of two files, then closes it again and lets the
// store check confirm that reopening and reading did no harm.
TEST_F(DataOpenClose, ReopenKeepsEveryRecordAndEveryKeyOrder) {
  MakeStore();
  startme();
  std::vector<std::string> by_name, by_sched;
  // DT_FSREC and DT_NXREC put each record into the shared buffer and return 0 until the walk
  // stops. End of key and failure both end the loop, so only the comparison with the full list
  // below shows that it did not stop early.
  for (int st = DT_FSREC(DB_LAST_IDX); st == 0; st = DT_NXREC(DB_LAST_IDX)) by_name.push_back(uc0[0].last);
  for (int st = DT_FSREC(DB_NAME1_IDX); st == 0; st = DT_NXREC(DB_NAME1_IDX))
    by_sched.push_back(uc1[0].name);
  // One list serves both walks: every name went into both files, and the schedule records differ
  // in nothing but the name.
  std::vector<std::string> want = {"Adams", "Brown", "Clark", "Miller", "Zhang"};
  EXPECT_EQ(by_name, want);
  EXPECT_EQ(by_sched, want);
  EXPECT_EQ(DATENT(DB_COMMENTS), 1);
  EXPECT_EQ(DATENT(DB_XREF), 0);
  closeme();
  EXPECT_TRUE(DT_CheckStore(".").empty());
}

// MakeStore and its kin turn syncing off; here it stays on for the whole run. Add, delete and add
// again take a record place, free it and take it once more, so both ways of finding room are
// covered.
TEST_F(DataOpenClose, WithSyncingOnChangesAndCloseSucceed) {
  DataStore_SetSyncing(true);
  startme();
  std::memset(&uc3[0], 0, sizeof(UC3));
  Set(uc3[0].comname, "Adams");
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  // No search comes before the delete: it acts on the record that the add has just made current.
  // The buffer still holds that record for the second add.
  ASSERT_EQ(DT_DLREC(DB_COMMENTS), 0);
  ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  closeme();
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(DT_CheckStore(".").empty());
}

TEST_F(DataOpenClose, UpdateMarkOfAnInterruptedRunRefusesTheNextStartWith14) {
  MakeStore();
  startme();
  std::memset(&uc2[0], 0, sizeof(UC2));
  Set(uc2[0].client, "Acme");
  // One successful change is enough to set the mark at byte 56 in both files of the pair.
  ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0);
  EXPECT_EQ(ReadFile("kdb004.dat")[56], 0xFF);  // set on disk before the change returned
  EXPECT_EQ(ReadFile("kdb004.idx")[56], 0xFF);
  EXPECT_EQ(ReadFile("kdb001.dat")[56], 0x00);  // untouched files stay clear
  DataStore_ResetForTests();  // the process dies without closing
  ChildResult r = StartInChild();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\nError occurred During Open IFIL = 14 ehex\n"
            "The data files were not closed at the end of the last session: run \"orvalis-data rebuild\" in this directory, then start again.\n");
}

// Each case damages a cleanly closed store and expects start-up to refuse.
struct Refusal {
  const char* what;
  // Runs in the test's own process after MakeStore has closed the store, and names files relative
  // to the current directory.
  std::function<void()> damage;
  // 1 when opening the files is refused, 252 when the files open but the stored record layout does
  // not match.
  int exit_code;
  // Compared as a whole, so any additional line or changed word in the output fails the case.
  std::string output;
};

// Each case gets its own StoreTest set-up and a new store, so damage does not carry over from one
// to the next.
class DataRefused : public StoreTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DataRefused, StartupEndsWithTheStatusAndLeavesTheDataFile) {
  const Refusal& c = GetParam();
  MakeStore();
  c.damage();
  // Taken after the damage, so a difference can only come from the refused start. kdb003.dat is
  // watched in every case, including those that damage another file.
  std::vector<uint8_t> before = ReadFile("kdb003.dat");
  ChildResult r = StartInChild();
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.output);
  // Nothing to compare where the case itself took kdb003.dat away or left a link leading nowhere.
  if (!before.empty()) {
    EXPECT_EQ(ReadFile("kdb003.dat"), before);
  }
}

// The tail shared by the two cases that end with 252.
const std::string kOtherLayout =
    "kdb001.dat was written under another record layout: put a backup back with \"orvalis-data "
    "restore\" (\"orvalis-data backups\" lists them), or move it away.\n";

// Low byte first, as the headers store numbers: 1024 becomes 00 04, and 272 becomes 10 01.
std::vector<uint8_t> U16Bytes(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
// The status appears twice, in decimal and in hexadecimal with "hex" joined on: 608 gives "608
// 260hex".
std::string IfilsMessage(int st) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "\nError occurred During Open IFIL = %d %xhex\n", st, st);
  return buf;
}

// The stored definition's text starts after the 6-byte block header, the
// "FC!DEF" mark, the version byte and the record length.
void PatchStoredName(const char* file, size_t area, const std::string& from, const std::string& to) {
  // area is the offset of the definition block, which follows the header area: 415 for kdb001.dat.
  // The file must reach at least 64 bytes beyond it, and the name must lie within those 64 bytes.
  std::vector<uint8_t> f = ReadFile(file);
  std::string s(f.begin() + static_cast<long>(area), f.begin() + static_cast<long>(area) + 64);
  // The closing zero byte is part of the search, so a longer name that merely begins with the same
  // letters does not match.
  size_t at = s.find(from + '\0');
  ASSERT_NE(at, std::string::npos);
  // Equal lengths keep the zero byte, the names after it and the block's length where they are;
  // only the spelling changes.
  ASSERT_EQ(from.size(), to.size());
  PatchFile(file, area + at, std::vector<uint8_t>(to.begin(), to.end()));
}

// Offsets follow the header layout: in a data file 4 is the chain head, 8 the logical end, 24 the
// record count, 40 the version, 44 the record length, 64 the file type. Key files hold one
// 128-byte header per key, so 128 + 66 is the second key's length, changed from 49 to 48. Nodes
// start at 512. Truncating to 100 cuts into the 128-byte header and counts as emptied, while 1000
// leaves it whole and counts as too short. Tests are named by position, so a case put in the
// middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Damage, DataRefused,
    ::testing::Values(
        Refusal{"key file of kdb003 deleted: 19, the data file untouched",
                [] { std::remove("kdb003.idx"); }, 1,
                IfilsMessage(19) + "kdb003.idx, the key file of kdb003.dat, is missing: run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"data file of kdb003 deleted, key file kept: 19, no data file left",
                [] {
                  std::remove("kdb003.dat");
                  // The case depends on the key file staying behind: a key file without its data
                  // file is what the expected message reports.
                  ASSERT_TRUE(Exists("kdb003.idx"));
                },
                1,
                IfilsMessage(19) + "kdb003.dat is missing but its key file kdb003.idx is there: put a backup back with \"orvalis-data restore\" (\"orvalis-data backups\" lists them).\n"},
        Refusal{"format version 130", [] { PatchFile("kdb004.dat", 40, U16Bytes(130)); }, 1,
                IfilsMessage(43) + "kdb004.dat has a damaged header: run \"orvalis-data rebuild\" in this directory (it makes a new header from the file's layout and keeps every whole record), then start again.\n"},
        Refusal{"record length in the header differs from the definition",
                [] { PatchFile("kdb005.dat", 44, U16Bytes(272)); }, 1,
                IfilsMessage(608) + "kdb005.dat has a damaged header: run \"orvalis-data rebuild\" in this directory (it makes a new header from the file's layout and keeps every whole record), then start again.\n"},
        Refusal{"not a data file (file type 1)", [] { PatchFile("kdb005.dat", 64, U16Bytes(1)); }, 1,
                IfilsMessage(608) + "kdb005.dat has a damaged header: run \"orvalis-data rebuild\" in this directory (it makes a new header from the file's layout and keeps every whole record), then start again.\n"},
        Refusal{"key node size 1024", [] { PatchFile("kdb001.idx", 42, U16Bytes(1024)); }, 1,
                IfilsMessage(608) + "kdb001.idx is damaged or belongs to another data file: run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"key length in the key file differs",
                [] { PatchFile("kdb003.idx", 128 + 66, U16Bytes(48)); }, 1,
                IfilsMessage(608) + "kdb003.idx is damaged or belongs to another data file: run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"data file truncated inside its header: no record left to rebuild from",
                [] { truncate("kdb001.dat", 100); }, 1,
                IfilsMessage(605) + "kdb001.dat has been emptied: put a backup back with " + "\"orvalis-data restore\" (\"orvalis-data backups\" lists them).\n"},
        Refusal{"data file emptied", [] { truncate("kdb004.dat", 0); }, 1,
                IfilsMessage(605) + "kdb004.dat has been emptied: put a backup back with " + "\"orvalis-data restore\" (\"orvalis-data backups\" lists them).\n"},
        Refusal{"another kind of data file copied over this one: restore",
                [] { WriteFile("kdb001.dat", ReadFile("kdb003.dat")); }, 1,
                IfilsMessage(608) + "kdb001.dat is not a data file of this program, or its header is damaged: " + "put a backup back with \"orvalis-data restore\" (\"orvalis-data backups\" lists them).\n"},
        Refusal{"another file's key file copied over this one's: rebuild, not restore",
                [] { WriteFile("kdb001.idx", ReadFile("kdb003.idx")); }, 1,
                IfilsMessage(608) + "kdb001.idx is damaged or belongs to another data file: run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"data file a symbolic link to a disk that is not mounted",
                [] {
                  // symlink fails when the name is already taken, so the real file goes first.
                  std::remove("kdb003.dat");
                  ASSERT_EQ(symlink("/nonexistent-disk/kdb003.dat", "kdb003.dat"), 0);
                },
                1,
                IfilsMessage(19) + "kdb003.dat is a symbolic link to /nonexistent-disk/kdb003.dat, which does not exist (a disk that is not mounted?): mount it or mend the link, then start again.\n"},
        Refusal{"data file shorter than its logical end",
                [] { truncate("kdb001.dat", 1000); }, 1,
                IfilsMessage(605) + "kdb001.dat is shorter than its header says: run \"orvalis-data rebuild\" in this directory (it keeps every whole record), then start again.\n"},
        Refusal{"deleted chain points outside the record area",
                [] { PatchFile("kdb001.dat", 4, {0x10, 0, 0, 0x7F}); }, 1,
                IfilsMessage(606) + "kdb001.dat is damaged: \"orvalis-data check\" shows where; run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"record count of the header below the records the keys hold",
                [] { PatchFile("kdb001.dat", 24, {4, 0, 0, 0}); }, 1,
                IfilsMessage(606) + "kdb001.dat is damaged: \"orvalis-data check\" shows where; run "
                                    "\"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"logical end moved back over the last record",
                [] {
                  std::vector<uint8_t> f = ReadFile("kdb001.dat");
                  // Three bytes are enough for so small a file. Taking off 415, one record length,
                  // leaves the fifth record outside the record area.
                  uint32_t end = static_cast<uint32_t>(f[8] | f[9] << 8 | f[10] << 16) - 415;
                  PatchFile("kdb001.dat", 8, {static_cast<uint8_t>(end), static_cast<uint8_t>(end >> 8),
                                              static_cast<uint8_t>(end >> 16), 0});
                  // The count goes from 5 to 4 to match the new end. The header now agrees with
                  // itself, and the key file, still holding five entries, is what gives the damage
                  // away.
                  PatchFile("kdb001.dat", 24, {4, 0, 0, 0});
                },
                1,
                IfilsMessage(606) + "kdb001.dat is damaged: \"orvalis-data check\" shows where; run "
                                    "\"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"one key node damaged: the start checks every node, no walk ends early at it",
                [] { PatchFile("kdb001.idx", 512 + 40, {0x5A}); }, 1,
                IfilsMessage(607) + "kdb001.idx is damaged: \"orvalis-data check\" shows where; run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"key root points outside the key file",
                [] { PatchFile("kdb001.idx", 72, {0, 0x20, 0, 0}); }, 1,
                IfilsMessage(606) + "kdb001.idx is damaged: \"orvalis-data check\" shows where; run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"empty key file", [] { truncate("kdb005.idx", 0); }, 1,
                IfilsMessage(605) + "kdb005.idx is damaged (shorter than its header says): run \"orvalis-data rebuild\" in this directory, then start again.\n"},
        Refusal{"garbage data file",
                [] { WriteFile("kdb006.dat", std::vector<uint8_t>(300, 0x5A)); }, 1,
                IfilsMessage(43) + "kdb006.dat has a damaged header: run \"orvalis-data rebuild\" in this directory (it makes a new header from the file's layout and keeps every whole record), then start again.\n"},
        Refusal{"stored first field unknown: 0x6802 after the open",
                [] { PatchStoredName("kdb001.dat", 415, "last", "lost"); }, 252,
                "Record buffer alignment error = 6802\n\n" + kOtherLayout},
        Refusal{"stored last field gives another length: 0x6803",
                [] { PatchStoredName("kdb001.dat", 415, "comment", "country"); }, 252,
                "\nDT_ALIGN: File 1 rcd len=415 Calc Len=230Record buffer alignment error = 6803\n\n" +
                    kOtherLayout}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return "case" + std::to_string(info.index); });

// Looks only at which files are left after a refused start, so the children's results are not
// kept. Neither half of a pair may be made anew beside the other.
TEST_F(DataOpenClose, KeyFileDeletedLeavesNoNewKeyFileAndDataFileWithoutKeysLeavesNone) {
  MakeStore();
  std::remove("kdb003.idx");
  StartInChild();
  EXPECT_FALSE(Exists("kdb003.idx"));
  std::remove("kdb003.dat");
  // A key file has to be present again, or both halves would be missing and the case would be
  // another one. Its contents come from a different file, but only its presence matters to what is
  // checked here.
  WriteFile("kdb003.idx", ReadFile("kdb001.idx"));
  StartInChild();
  EXPECT_FALSE(Exists("kdb003.dat"));
}

TEST_F(DataOpenClose, SecondInstanceIsRefusedByTheLock) {
  MakeStore();
  // The parent keeps the store open until the child has been refused; closing earlier would leave
  // nothing for the child to run into.
  startme();
  ChildResult r = RunChild([] {
    DataStore_ResetForTests();  // a fresh process: nothing of the parent's open
    startme();
    std::exit(0);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, IfilsMessage(609) +
                       "The data files of this directory are in use by another Personal Orvalis: "
                       "end that one first.\n");
  closeme();
}

// A file system that refuses to create files.
class NoCreateFs : public isam::FileSystem {
 public:
  // Forwards to the POSIX file system except for one combination: creating kdb005.idx. Opening an
  // existing file of that name still works, and so does creating kdb005.dat, so the failure hits
  // one half of a pair. The path is compared literally, so it must arrive as the bare file name.
  int Open(const std::string& p, isam::OpenMode m, std::unique_ptr<isam::File>* out) override {
    if (m == isam::OpenMode::kCreateNew && p == "kdb005.idx") return EACCES;
    return isam::PosixFileSystem()->Open(p, m, out);
  }
  // Removal really happens, so a data file already made for the failed pair can be taken away
  // again.
  int Remove(const std::string& p) override { return isam::PosixFileSystem()->Remove(p); }
  int Rename(const std::string& a, const std::string& b) override {
    return isam::PosixFileSystem()->Rename(a, b);
  }
  int SyncDir(const std::string& p) override { return isam::PosixFileSystem()->SyncDir(p); }
  int Exists(const std::string& p) override { return isam::PosixFileSystem()->Exists(p); }
};

TEST_F(DataOpenClose, FileThatCannotBeCreatedGives17AndNoHalfPair) {
  ChildResult r = RunChild([] {
    static NoCreateFs fs;
    // Set in the child only, so the parent and the tests after this one keep their own file
    // system.
    isam::SetFileSystem(&fs);
    startme();
    std::exit(0);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, IfilsMessage(17) +
                       "kdb005.idx cannot be created in this directory: check that the disk has room.\n");
  // Pairs finished before the failure stay; only the pair that could not be completed must leave
  // nothing behind.
  EXPECT_TRUE(Exists("kdb004.dat"));
  EXPECT_FALSE(Exists("kdb005.dat"));
  EXPECT_FALSE(Exists("kdb005.idx"));
}

// The same damage as the 0x6802 case, but the point here is that the child ends at all: one
// waiting for a key press would never give its exit code.
TEST_F(DataOpenClose, AlignmentRequestForAKeyDoesNotWaitWithoutATerminal) {
  MakeStore();
  PatchStoredName("kdb001.dat", 415, "last", "lost");
  ChildResult r = StartInChild();  // stdin is /dev/null: returns at once
  EXPECT_EQ(r.exit_code, 252);
}

}  // namespace
}  // namespace datatest
