// The start-up backup into generations below temp1: what is copied, that
// temp1 is made when missing, that a failed or cut-short generation leaves
// the earlier ones as they were, which generations are kept, and the check
// that finds data files that lost their records since the newest one.
#include "data/backups.h"

#include "data/isam/format.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class BackupTest : public testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvalis_backup_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const fs::path& p) { return dir_ / p; }
  void Write(const fs::path& p, const std::string& text) {
    std::ofstream(dir_ / p, std::ios::binary) << text;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(dir_ / p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the backup and returns what it reported on the text screen.
  std::string Run(int* failures) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    *failures = BACKUP_Run(dir_, out);
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    return text;
  }

  // A data file header of `records` active records, and filler bytes.
  void WriteDat(const fs::path& p, uint32_t records, size_t size = 256) {
    std::string bytes(size, 'x');
    isam::Header h;
    h.count = records;
    h.record_length = 100;
    h.file_type = isam::kTypeData;
    EncodeHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
    Write(p, bytes);
  }
  std::vector<int> Numbers() {
    std::vector<int> out;
    for (const BACKUP_Generation& g : BACKUP_List(dir_)) out.push_back(g.number);
    return out;
  }
  fs::path Gen(int n) { return fs::path("temp1") / BACKUP_GenerationName(n); }

  struct stat Stat(const fs::path& p) {
    struct stat st = {};
    EXPECT_EQ(::stat((dir_ / p).c_str(), &st), 0) << p;
    return st;
  }
  // Waits until the file system's clock has passed the last change of
  // every file here, so that a backup taken now may share them.
  void Settle() {
    int64_t last = 0;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.is_regular_file()) last = std::max(last, Nanos(Stat(e.path().filename()).st_ctim));
    for (int i = 0; i < 1000; ++i) {
      Write("probe", "");
      if (Nanos(Stat("probe").st_mtim) > last) break;
      ::usleep(1000);
    }
    fs::remove(dir_ / "probe");
  }
  static int64_t Nanos(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
  // Whether the copies of `name` in generations `a` and `b` are one file.
  bool Shared(const std::string& name, int a, int b) {
    struct stat x = Stat(Gen(a) / name), y = Stat(Gen(b) / name);
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  }

  fs::path dir_;
};

TEST_F(BackupTest, CopiesDataAndKeyFilesIntoANewGeneration) {
  WriteDat("kdb001.dat", 7);
  Write("kdb001.idx", "keys");
  Write("dummy.dat", "");
  Write("notes.txt", "not data");
  Write("kdb001.dat.bak", "not data either");
  fs::create_directory(dir_ / "dir.dat");  // not a file: passed over

  int failures = -1;
  EXPECT_EQ(Run(&failures), "");
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(Numbers(), std::vector<int>{1});
  BACKUP_Generation g = BACKUP_List(dir_)[0];
  EXPECT_EQ(g.path, dir_ / Gen(1));
  EXPECT_FALSE(g.date.empty());
  std::vector<std::string> names;
  for (const BACKUP_File& f : g.files) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"dummy.dat", "kdb001.dat", "kdb001.idx"}));
  ASSERT_NE(g.Find("kdb001.dat"), nullptr);
  EXPECT_EQ(g.Find("kdb001.dat")->records, 7);
  EXPECT_EQ(g.Find("kdb001.dat")->bytes, 256u);
  EXPECT_EQ(g.Find("kdb001.idx")->records, -1);
  EXPECT_EQ(Read(Gen(1) / "kdb001.dat"), Read("kdb001.dat"));
  EXPECT_EQ(Read(Gen(1) / "kdb001.idx"), "keys");

  struct stat st;
  ASSERT_EQ(::stat((dir_ / Gen(1) / "kdb001.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);  // never written once made
  for (const char* d : {"temp1", "temp1/gen-000001"}) {
    ASSERT_EQ(::stat((dir_ / d).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << d;
  }
}

// The newest generations are kept, and a pinned one however old; an
// unfinished generation left by a start that stopped half way is removed and
// never listed; copies of an earlier version straight in temp1 stay, as
// generation 0.
TEST_F(BackupTest, KeepsTheNewestGenerationsAndPinnedOnes) {
  fs::create_directories(dir_ / "temp1");
  WriteDat("temp1/kdb003.dat", 3);  // an earlier version's copy
  WriteDat("kdb003.dat", 5);
  int failures = -1;
  for (int i = 0; i < 2; ++i) Run(&failures);
  Write(Gen(1) / BACKUP_PINNED, "kept\n");
  fs::create_directories(dir_ / "temp1/gen-000003.part");
  Write("temp1/gen-000003.part/kdb003.dat", "cut short");
  for (int i = 0; i < BACKUP_KEEP + 1; ++i) Run(&failures);
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(fs::exists(dir_ / "temp1/gen-000003.part"));
  // 1 pinned; 2 and 3 pushed out; 4..9 with 4 beyond the newest five.
  EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 5, 6, 7, 8, 9}));
  EXPECT_EQ(BACKUP_List(dir_)[0].Find("kdb003.dat")->records, 3);
}

// A full disk (here: a file size limit) during the backup: one line says
// so, the unfinished generation goes, the earlier ones stay whole.
TEST_F(BackupTest, FullDiskLeavesTheEarlierGenerationsWhole) {
  WriteDat("kdb001.dat", 12, 4096);
  WriteDat("kdb003.dat", 4, 300000);
  int failures = -1;
  Run(&failures);
  ASSERT_EQ(Numbers(), std::vector<int>{1});
  const std::string backed_up = Read("kdb003.dat");
  WriteDat("kdb003.dat", 5, 300000);  // changed: to be copied
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {100000, 100000};
    std::FILE* report = std::fopen((dir_ / "report.txt").c_str(), "w");
    setrlimit(RLIMIT_FSIZE, &lim);
    int failures = BACKUP_Run(dir_, report);
    std::fclose(report);
    _exit(failures);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string report = Read("report.txt");
  EXPECT_EQ(report.rfind("\nBackup of kdb003.dat failed: File too large !!!", 0), 0u) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_EQ(Numbers(), std::vector<int>{1});
  EXPECT_FALSE(fs::exists(dir_ / "temp1/gen-000002.part"));
  EXPECT_FALSE(fs::exists(dir_ / "temp1/gen-000002"));
  EXPECT_EQ(Read(Gen(1) / "kdb003.dat"), backed_up);
}

TEST_F(BackupTest, Temp1ThatIsAFileIsReportedNotFatal) {
  Write("temp1", "a file in the way");
  Write("kdb006.dat", "data");
  int failures = -1;
  std::string report = Run(&failures);
  EXPECT_EQ(failures, 1);
  EXPECT_NE(report.find("temp1"), std::string::npos) << report;
  EXPECT_EQ(Read("temp1"), "a file in the way");
}

// A file unchanged since the newest generation is shared with it, never
// linked to the live file; any change that the identity can see, in the
// bytes, the header, the inode or the times, gets a copy of its own, and so
// does a file whose times are not older than the generation's manifest.
struct ShareCase {
  const char* name;
  std::function<void(BackupTest*)> change;  // to kdb001.dat, after generation 1
  bool shared;
};
class BackupShare : public BackupTest, public testing::WithParamInterface<ShareCase> {};

void Poke(const fs::path& p, off_t at, char byte) {
  int fd = ::open(p.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
  ::close(fd);
}
void SetTimes(const fs::path& p, const struct stat& st) {
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST_P(BackupShare, OnlyAnUnchangedFileSharesTheOlderCopy) {
  Write("kdb001.idx", std::string(1024, 'k'));
  Settle();  // the key file's times older than the data file's
  WriteDat("kdb001.dat", 12, 4096);
  Settle();
  int failures = -1;
  Run(&failures);
  // As if the clock was set back after the backup: no time is newer than
  // the generation, and only the identity can tell a change.
  struct stat later = Stat(Gen(1) / "MANIFEST");
  later.st_mtim.tv_sec += 86400;
  SetTimes(Path(Gen(1) / "MANIFEST"), later);
  GetParam().change(this);
  Settle();
  Run(&failures);
  ASSERT_EQ(Numbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Shared("kdb001.dat", 1, 2), GetParam().shared);
  EXPECT_TRUE(Shared("kdb001.idx", 1, 2));
  EXPECT_TRUE(Read(Gen(2) / "kdb001.dat") == Read("kdb001.dat"));
  struct stat live = Stat("kdb001.dat"), copy = Stat(Gen(2) / "kdb001.dat");
  EXPECT_NE(live.st_ino, copy.st_ino);
  EXPECT_EQ(BACKUP_List(dir_)[1].Find("kdb001.dat")->records, BACKUP_RecordCount(Path("kdb001.dat")));
}

const ShareCase kShareCases[] = {
    {"Unchanged", [](BackupTest*) {}, true},
    {"RecordRewrittenInPlace", [](BackupTest* t) { Poke(t->Path("kdb001.dat"), 3000, 'y'); }, false},
    {"RecordCountInTheHeader", [](BackupTest* t) { t->WriteDat("kdb001.dat", 13, 4096); }, false},
    {"WrittenWithItsTimesSetBack",
     [](BackupTest* t) {
       struct stat before = t->Stat("kdb001.dat");
       Poke(t->Path("kdb001.dat"), 3000, 'y');
       SetTimes(t->Path("kdb001.dat"), before);
     },
     false},
    {"SameBytesPutInPlaceByARename",
     [](BackupTest* t) {
       struct stat before = t->Stat("kdb001.dat");
       fs::copy_file(t->Path("kdb001.dat"), t->Path("new.tmp"));
       SetTimes(t->Path("new.tmp"), before);
       fs::rename(t->Path("new.tmp"), t->Path("kdb001.dat"));
     },
     false},
    {"ManifestNoNewerThanTheFile",
     [](BackupTest* t) {
       // As when the file was written in the clock tick the manifest was.
       SetTimes(t->Path("temp1/gen-000001/MANIFEST"), t->Stat("kdb001.dat"));
     },
     false},
};
INSTANTIATE_TEST_SUITE_P(Backup, BackupShare, testing::ValuesIn(kShareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts with nothing changed add only their manifests; pruning removes a
// generation's own names, and a copy stays while any generation holds it.
// A start cut short after linking leaves its part removed at the next
// start, and the copies it linked whole.
TEST_F(BackupTest, SharedCopiesCostNothingAndOutliveTheGenerationThatMadeThem) {
  WriteDat("kdb001.dat", 12, 40000);
  WriteDat("kdb003.dat", 3, 8000);
  const std::string kept = Read("kdb001.dat");
  Settle();
  int failures = -1;
  Run(&failures);
  BACKUP_Space first = BACKUP_Measure(BACKUP_List(dir_));
  ASSERT_EQ(first.own, std::vector<uint64_t>{first.total});
  fs::create_directories(dir_ / "temp1/gen-000002.part");
  fs::create_hard_link(dir_ / Gen(1) / "kdb001.dat", dir_ / "temp1/gen-000002.part/kdb001.dat");
  for (int i = 0; i < 4; ++i) Run(&failures);
  EXPECT_FALSE(fs::exists(dir_ / "temp1/gen-000002.part"));
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 3, 4, 5, 6}));
  BACKUP_Space five = BACKUP_Measure(BACKUP_List(dir_));
  EXPECT_LT(five.total - first.total, 4 * 1024u) << "four more starts with nothing changed";
  EXPECT_EQ(five.own.size(), 5u);
  for (uint64_t own : five.own) EXPECT_LT(own, 1024u) << "a manifest each";

  WriteDat("kdb003.dat", 4, 8000);
  Settle();
  Run(&failures);  // 7: its own kdb003.dat; generation 1 goes
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_TRUE(Read(Gen(3) / "kdb001.dat") == kept);
  EXPECT_EQ(Stat(Gen(7) / "kdb001.dat").st_nlink, 5u);
  BACKUP_Space now = BACKUP_Measure(BACKUP_List(dir_));
  EXPECT_GE(now.own.back(), 8000u);
  EXPECT_LT(now.own.back(), 8000u + 1024u);
  // Pruning generation 1 freed its manifest only: its copies are still held.
  EXPECT_EQ(now.total - now.own.back(), five.total - five.own[0]);
}

TEST(BackupBytes, SaysSizesInPlainUnits) {
  EXPECT_EQ(BACKUP_Bytes(1), "1 byte");
  EXPECT_EQ(BACKUP_Bytes(415), "415 bytes");
  EXPECT_EQ(BACKUP_Bytes(12345), "12.3 kB");
  EXPECT_EQ(BACKUP_Bytes(999999), "1.0 MB");
  EXPECT_EQ(BACKUP_Bytes(1900000000), "1.9 GB");
}

// The check before the backup: a data file emptied, deleted or shrunk far
// below its newest backup is named with the generation that holds its
// records and the command that puts it back, and that generation is pinned.
struct LossCase {
  const char* name;
  uint32_t then;  // records in the newest generation
  int64_t now;    // records now; -1: the file is gone
  bool reported;
  const char* says;
};
class BackupLoss : public BackupTest, public testing::WithParamInterface<LossCase> {};

TEST_P(BackupLoss, IsNamedWithTheBackupThatHoldsTheRecords) {
  const LossCase& c = GetParam();
  WriteDat("kdb001.dat", c.then);
  WriteDat("kdb003.dat", 40);
  int failures = -1;
  Run(&failures);
  Run(&failures);
  if (c.now < 0)
    fs::remove(dir_ / "kdb001.dat");
  else
    WriteDat("kdb001.dat", static_cast<uint32_t>(c.now));
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* out = open_memstream(&buf, &len);
  EXPECT_TRUE(BACKUP_CheckLosses(dir_, out, nullptr));  // no terminal: goes on
  std::fclose(out);
  std::string text(buf, len);
  std::free(buf);
  if (!c.reported) {
    EXPECT_EQ(text, "");
    EXPECT_FALSE(fs::exists(dir_ / Gen(2) / BACKUP_PINNED));
    return;
  }
  EXPECT_EQ(text, std::string("\nkdb001.dat ") + c.says + "; the backup of " +
                      BACKUP_List(dir_).back().date +
                      " in temp1/gen-000002 holds " + std::to_string(c.then) +
                      " records: to put it back, end here and run "
                      "\"orvalis-data restore . 2\"");
  EXPECT_TRUE(fs::exists(dir_ / Gen(2) / BACKUP_PINNED));
}

const LossCase kLossCases[] = {
    {"Deleted", 120, -1, true, "is missing"},
    {"Emptied", 120, 0, true, "holds 0 records"},
    {"FarFewer", 120, 59, true, "holds 59 records"},
    {"HalfIsNotFarFewer", 120, 60, false, ""},
    {"More", 120, 130, false, ""},
    // The smallest file judged by the half rule.
    {"TwentyToNine", 20, 9, true, "holds 9 records"},
    {"TwentyToTen", 20, 10, false, ""},
    {"NineteenToNine", 19, 9, false, ""},
};
INSTANTIATE_TEST_SUITE_P(Backup, BackupLoss, testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After a restore the data files are what the user chose: they are judged
// against the generation the restore put back, not against the files it
// replaced (which its own generation keeps).
TEST_F(BackupTest, AfterARestoreTheRestoredGenerationIsTheMeasure) {
  WriteDat("kdb001.dat", 30);
  int failures = -1;
  Run(&failures);  // 1: 30 records
  WriteDat("kdb001.dat", 300);
  Run(&failures);  // 2: 300 records
  BACKUP_Request save;
  save.restore_of = 1;
  save.pin = "replaced";
  ASSERT_EQ(BACKUP_Make(dir_, save, nullptr).number, 3);
  WriteDat("kdb001.dat", 30);  // generation 1 put back
  EXPECT_TRUE(BACKUP_FindLosses(dir_).empty());
  WriteDat("kdb001.dat", 0);  // and lost after all
  std::vector<BACKUP_Loss> losses = BACKUP_FindLosses(dir_);
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_EQ(losses[0].generation.number, 1);
  // A pinned save never counts among the generations kept.
  for (int i = 0; i < BACKUP_KEEP + 1; ++i) Run(&failures);
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 5, 6, 7, 8, 9}));
}

// A manifest's date as a generation shows it: this version's UTC instant in
// local time, an earlier version's zoneless local time as written and
// marked, anything else unknown. None of them keeps the generation from
// being listed, named in a loss line, or the next start from its backup.
struct DateCase {
  const char* name;
  const char* line;  // the manifest's date line; "" for none
  bool dated;
  int64_t made_at;
  const char* shown;  // nullptr: BACKUP_ShowDate(made_at)
};
class BackupDate : public BackupTest, public testing::WithParamInterface<DateCase> {};

TEST_P(BackupDate, IsShownInOneZoneOrMarked) {
  const DateCase& c = GetParam();
  WriteDat("kdb001.dat", 7);
  fs::create_directories(Path(Gen(1)));
  fs::copy_file(Path("kdb001.dat"), Path(Gen(1) / "kdb001.dat"));
  Write(Gen(1) / BACKUP_MANIFEST, std::string("orvalis backup 1\n") + c.line + "file kdb001.dat 256 7\n");
  WriteDat("kdb001.dat", 0);

  std::vector<BACKUP_Generation> gens = BACKUP_List(dir_);
  ASSERT_EQ(gens.size(), 1u);
  EXPECT_EQ(gens[0].dated, c.dated);
  EXPECT_EQ(gens[0].made_at, c.made_at);
  std::string shown = c.shown ? c.shown : BACKUP_ShowDate(c.made_at);
  EXPECT_EQ(gens[0].date, shown);
  std::vector<BACKUP_Loss> losses = BACKUP_FindLosses(dir_);
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_EQ(BACKUP_LossLine(losses[0]),
            "kdb001.dat holds 0 records; the backup" + (shown.empty() ? "" : " of " + shown) +
                " in temp1/gen-000001 holds 7 records: to put it back, end here and run "
                "\"orvalis-data restore . 1\"");

  int failures = -1;
  EXPECT_EQ(Run(&failures), "");
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(BACKUP_List(dir_).back().dated);
}

const DateCase kDateCases[] = {
    {"ThisVersion", "date 2027-01-02T14:11:30Z\n", true, 1798899090, nullptr},
    {"EarlierVersion", "date 2026-12-22 10:50:21\n", false, 0, "2026-12-22 10:50:21 (zone not recorded)"},
    {"NoSuchDay", "date 2027-02-31T14:11:30Z\n", false, 0, ""},
    {"ControlBytes", "date \x1b[2J\n", false, 0, ""},
    {"NoDateLine", "", false, 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Backup, BackupDate, testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
