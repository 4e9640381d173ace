// orvalis-data restore: the files a restore replaces are kept as a pinned
// generation of their own (so restores in a row lose nothing), restore with
// no number puts back the newest start's generation and nothing else, and a
// power cut at any moment of a restore leaves every file whole, old or new.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/backups.h"
#include "data/db.h"
#include "data/isam/file_io.h"
#include "data/isam/journal.h"
#include "data/record_layer.h"
#include "tests/data_faults/fault_fs.h"
#include "tests/data_faults/store_model.h"
#include "tools/data_tool.h"

namespace faults {
namespace {

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = EnterFreshDir("restore");
    ASSERT_FALSE(dir_.empty());
    DataStore_SetSyncing(false);
  }
  void TearDown() override {
    isam::SetFileSystem(nullptr);
    DataStore_ResetForTests();
    if (chdir("/") == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // `n` more changes of the workload; closed cleanly unless `close` is false
  // (then the files are left as a killed program leaves them).
  void Change(int n, bool close = true) {
    DataStore_ResetForTests();
    ASSERT_EQ(OpenStore(), 0);
    for (int i = 0; i < n; ++i) {
      faults::Change c = workload_.Next(model_);
      ASSERT_EQ(Perform(c), 0) << c.Describe();
      model_.Apply(c);
    }
    if (close) {
      ASSERT_EQ(CLISAM(), 0);
    }
    DataStore_ResetForTests();
  }
  std::string Restore(int generation, int want_status = 0) {
    std::ostringstream out;
    EXPECT_EQ(datatool::Restore(".", generation, out), want_status) << out.str();
    return out.str();
  }
  std::string Backups() {
    std::ostringstream out;
    EXPECT_EQ(datatool::Backups(".", out), 0);
    return out.str();
  }

  std::string dir_;
  Model model_;
  Workload workload_{7};
};

// Restore 1, then restore 2: the changes made since the last start are in
// the generation the first restore saved, and the second restore's save
// holds what the first put back; both are listed, pinned, outlive later
// starts, and restoring the first save brings the latest records back.
TEST_F(RestoreTest, TwoRestoresInARowLoseNothing) {
  Change(40);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1
  auto at_1 = RecordsIn(".");
  Change(40);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 2
  Change(40);  // since the last start: in no backup yet
  auto latest = RecordsIn(".");
  ASSERT_NE(latest, at_1);

  std::string first = Restore(1);
  EXPECT_NE(first.find("kept as generation 3"), std::string::npos) << first;
  EXPECT_EQ(RecordsIn("."), at_1);
  std::string second = Restore(2);
  EXPECT_NE(second.find("kept as generation 4"), std::string::npos) << second;

  for (int i = 0; i < BACKUP_KEEP + 1; ++i) ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
  std::vector<BACKUP_Generation> gens = BACKUP_List(".");
  std::map<int, int> restore_of;
  for (const BACKUP_Generation& g : gens)
    if (g.restore_of > 0) restore_of[g.number] = g.restore_of;
  EXPECT_EQ(restore_of, (std::map<int, int>{{3, 1}, {4, 2}}));
  std::string list = Backups();
  EXPECT_NE(list.find("(kept: the files that the restore of generation 1 replaced)"), std::string::npos)
      << list;
  EXPECT_NE(list.find("(kept: the files that the restore of generation 2 replaced)"), std::string::npos)
      << list;

  Restore(4);
  EXPECT_EQ(RecordsIn("."), at_1);
  Restore(3);
  EXPECT_EQ(RecordsIn("."), latest);
  std::ostringstream check;
  EXPECT_EQ(datatool::Check(".", check), 0) << check.str();
}

// A restore over files a killed program left: the journals go with the
// files they belong to into the saved generation, none is left beside the
// restored files, and putting the save back brings them back, so that
// rebuild still recovers every change.
TEST_F(RestoreTest, JournalsOfTheReplacedFilesAreSavedWithThem) {
  DataStore_SetSyncing(true);  // the journal is kept only when syncing
  Change(20);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1
  Change(30, /*close=*/false);
  const std::string jnl = isam::JournalPath("./kdb001.dat");
  ASSERT_TRUE(Exists(jnl));
  Bytes journal = ReadFile(jnl);

  Restore(1);
  EXPECT_FALSE(Exists(jnl));
  const BACKUP_Generation saved = BACKUP_List(".").back();
  ASSERT_EQ(saved.restore_of, 1);
  ASSERT_NE(saved.Find("kdb001.jnl"), nullptr);
  EXPECT_EQ(ReadFile((saved.path / "kdb001.jnl").string()), journal);

  Restore(saved.number);
  EXPECT_EQ(ReadFile(jnl), journal);
  std::ostringstream rebuild;
  EXPECT_EQ(datatool::Rebuild(".", rebuild), 0) << rebuild.str();
  EXPECT_EQ(RecordsIn("."), model_.Expected());
}

// A restore that cannot save the files it would replace (here: a file size
// limit, as a full disk) replaces nothing and says so.
TEST_F(RestoreTest, WhenTheReplacedFilesCannotBeSavedNothingIsChanged) {
  Change(40);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1
  Change(40);
  auto before = ReadDir(".");
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::ostringstream out;
    int st = datatool::Restore(".", 1, out);
    std::fprintf(stderr, "%s", out.str().c_str());
    _exit(st == 1 && out.str().find("Nothing was changed") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ReadDir(".") == before);
  EXPECT_EQ(BACKUP_List(".").size(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("temp1"), {}), 1);
}

// Without a number: the newest generation a start made, however many
// restores saved generations after it, and none of the files that only an
// older generation holds.
TEST_F(RestoreTest, WithoutANumberPutsBackTheNewestStartsGenerationAndNothingElse) {
  Change(30);
  std::ofstream("old.dat") << "only in generation 1";
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1
  ASSERT_EQ(unlink("old.dat"), 0);
  Change(30);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 2
  auto at_2 = RecordsIn(".");
  Change(30);

  for (int round = 0; round < 2; ++round) {  // the second after a restore saved generation 3
    std::string out = Restore(-1);
    EXPECT_NE(out.find("generation 2"), std::string::npos) << out;
    EXPECT_EQ(RecordsIn("."), at_2);
    EXPECT_FALSE(Exists("old.dat"));
    for (const char* name : {"kdb001.dat", "kdb001.idx", "kdb003.dat", "kdb003.idx"}) {
      EXPECT_EQ(ReadFile(name), ReadFile(std::string("temp1/gen-000002/") + name)) << name;
      EXPECT_FALSE(Exists(std::string(name) + ".restore")) << name;
    }
  }
}

// A generation whose copies it shares with older ones, some of them pruned
// since: restore puts back exactly what that start found.
TEST_F(RestoreTest, AGenerationOfSharedCopiesPutsBackExactlyItsStart) {
  auto start = [] {
    ::usleep(20000);  // past the file system's clock tick, so that copies may be shared
    ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
  };
  Change(40);
  start();  // 1
  Change(40);
  start();  // 2
  auto at_2 = RecordsIn(".");
  start();  // 3: nothing changed
  struct stat two, three;
  ASSERT_EQ(stat("temp1/gen-000002/kdb001.dat", &two), 0);
  ASSERT_EQ(stat("temp1/gen-000003/kdb001.dat", &three), 0);
  EXPECT_EQ(two.st_ino, three.st_ino);
  for (int i = 0; i < BACKUP_KEEP - 1; ++i) start();  // 4 to 7; 1 and 2 go
  ASSERT_EQ(BACKUP_List(".").front().number, 3);
  Change(40);

  std::string list = Backups();
  EXPECT_NE(list.find("  3  "), std::string::npos) << list;
  EXPECT_NE(list.find("All of them take "), std::string::npos) << list;
  Restore(3);
  EXPECT_EQ(RecordsIn("."), at_2);
  const BACKUP_Generation three_now = BACKUP_List(".").front();
  for (const BACKUP_File& f : three_now.files) {
    struct stat live, copy;
    ASSERT_EQ(stat(f.name.c_str(), &live), 0);
    ASSERT_EQ(stat(("temp1/gen-000003/" + f.name).c_str(), &copy), 0);
    EXPECT_NE(live.st_ino, copy.st_ino) << f.name << ": a link to a backup copy";
  }
  std::ostringstream check;
  EXPECT_EQ(datatool::Check(".", check), 0) << check.str();
}

// TZ for one test: set it, and the one before comes back at the end.
class Zone {
 public:
  Zone() {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
  }
  ~Zone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  void Set(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

std::string ManifestDateLine(int generation) {
  std::ifstream in("temp1/" + BACKUP_GenerationName(generation) + "/" + BACKUP_MANIFEST);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("date ", 0) == 0) return line;
  return "";
}

// Starts under different TZ values store their instants in UTC; the tool
// lists and names every generation in its own zone, with the offset, so
// the dates follow the numbers.
TEST_F(RestoreTest, StartsUnderDifferentZonesAreListedInTheToolsZone) {
  Zone zone;
  zone.Set("America/Chicago");
  EXPECT_EQ(BACKUP_ShowDate(1798899090), "2027-01-02 08:11:30 -0600");
  EXPECT_EQ(BACKUP_ShowDate(1814537490), "2027-07-02 09:11:30 -0500");
  EXPECT_EQ(BACKUP_ManifestDate(1798899090), "2027-01-02T14:11:30Z");

  Change(10);
  const int64_t before = std::time(nullptr);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1, under Chicago
  zone.Set("UTC");
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 2
  const int64_t after = std::time(nullptr);
  for (int n : {1, 2}) {
    std::string line = ManifestDateLine(n);
    EXPECT_TRUE(!line.empty() && line.back() == 'Z') << n << ": " << line;
  }

  zone.Set("Asia/Tokyo");
  std::vector<BACKUP_Generation> gens = BACKUP_List(".");
  ASSERT_EQ(gens.size(), 2u);
  EXPECT_LE(gens[0].made_at, gens[1].made_at);
  std::string list = Backups();
  for (const BACKUP_Generation& g : gens) {
    EXPECT_TRUE(g.dated) << g.number;
    EXPECT_GE(g.made_at, before);
    EXPECT_LE(g.made_at, after);
    EXPECT_EQ(g.date, BACKUP_ShowDate(g.made_at));
    EXPECT_EQ(g.date.substr(g.date.size() - 6), " +0900") << g.date;
    EXPECT_NE(list.find("  " + std::to_string(g.number) + "  " + g.date + "  own "), std::string::npos)
        << list;
  }
  std::string out = Restore(1);
  EXPECT_NE(out.find("generation 1 of " + gens[0].date + " put back"), std::string::npos) << out;
}

// A generation an earlier version made, its date the start's local time
// without a zone: listed with the date as written and marked, put back,
// and followed by the next start's backup.
TEST_F(RestoreTest, AGenerationOfAnEarlierVersionIsListedAndPutBack) {
  Change(20);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1
  auto at_1 = RecordsIn(".");
  const std::string manifest = std::string("temp1/gen-000001/") + BACKUP_MANIFEST;
  std::ifstream in(manifest);
  std::string text, line;
  while (std::getline(in, line))
    text += (line.rfind("date ", 0) == 0 ? std::string("date 2026-12-22 10:50:21") : line) + "\n";
  in.close();
  std::ofstream(manifest, std::ios::trunc) << text;
  Change(20);

  std::string list = Backups();
  EXPECT_NE(list.find("  1  2026-12-22 10:50:21 (zone not recorded)  own "), std::string::npos) << list;
  std::string out = Restore(1);
  EXPECT_NE(out.find("generation 1 of 2026-12-22 10:50:21 (zone not recorded) put back"), std::string::npos)
      << out;
  EXPECT_EQ(RecordsIn("."), at_1);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
  EXPECT_EQ(BACKUP_List(".").back().number, 3);  // 2 is the restore's save
}

// Restore through the fault file system, of a generation whose copies it
// shares with the one before: after a power cut at any write or sync of a
// restore, every file is its old self or the generation's copy,
// whole; after a power cut once the restore has ended, every file is the
// generation's copy (each was synced before its rename, and the directory
// after).
TEST_F(RestoreTest, PowerCutAtAnyMomentLeavesEveryFileWhole) {
  Change(40);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 1
  ::usleep(20000);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);  // 2: copies shared with 1
  Change(40);
  std::map<std::string, Bytes> before, restored;
  for (const auto& [name, bytes] : ReadDir(".")) before["./" + name] = bytes;
  const BACKUP_Generation second = BACKUP_List(".")[1];
  ASSERT_EQ(second.number, 2);
  for (const BACKUP_File& f : second.files) restored["./" + f.name] = ReadFile("temp1/gen-000002/" + f.name);
  ASSERT_NE(before["./kdb001.dat"], restored["./kdb001.dat"]);

  MemFs fs;
  for (int cut = 1;; ++cut) {
    SCOPED_TRACE("power cut at sync " + std::to_string(cut));
    fs.Load(before);
    FaultPlan plan;
    plan.cut_at_sync = cut;
    fs.Arm(plan);
    isam::SetFileSystem(&fs);
    std::ostringstream out;
    datatool::Restore(".", 2, out);
    isam::SetFileSystem(nullptr);
    bool cut_came = fs.cut();
    fs.CutNow();
    std::map<std::string, Bytes> after = fs.AfterPowerCut();
    for (const auto& [name, bytes] : restored) {
      ASSERT_TRUE(after.count(name)) << name << " is gone\n" << out.str();
      if (cut_came)
        EXPECT_TRUE(after[name] == before[name] || after[name] == bytes) << name << " is torn";
      else
        EXPECT_EQ(after[name], bytes) << name << " is not the generation's copy\n" << out.str();
    }
    if (!cut_came) break;
  }
}

}  // namespace
}  // namespace faults
