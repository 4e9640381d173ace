// orvalis-data: check, rebuild and dump on real directories, the command
// line, and the lock that keeps rebuild away from a running program.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/backups.h"
#include "data/db.h"
#include "data/isam/file_io.h"
#include "data/isam/status.h"
#include "data/isam/format.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tests/data_faults/fault_fs.h"
#include "tests/data_faults/store_model.h"
#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/progress.h"
#include "tools/walk.h"

namespace faults {
namespace {

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Positions of the blocks of a data file, by kind.
std::vector<uint32_t> Blocks(const std::string& dat, int reclen, datatool::BlockKind kind) {
  std::vector<uint32_t> out;
  std::unique_ptr<isam::File> f;
  if (isam::PosixFileSystem()->Open(dat, isam::OpenMode::kReadOnly, &f) != 0) return out;
  datatool::WalkResult walk;
  datatool::WalkDataFile(f.get(), static_cast<uint32_t>(reclen), &walk, [&](const datatool::Block& b) {
    if (b.kind == kind) out.push_back(b.pos);
    return true;
  });
  return out;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = EnterFreshDir("tool");
    ASSERT_FALSE(dir_.empty());
    DataStore_SetSyncing(false);
  }
  void TearDown() override {
    DataStore_ResetForTests();
    if (chdir("/") == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // A store with `n` random changes; closed cleanly unless `leave_open`.
  void MakeStore(int n, bool close = true) {
    DataStore_ResetForTests();
    ASSERT_EQ(OpenStore(), 0);
    Workload w(11);
    for (int i = 0; i < n; ++i) {
      Change c = w.Next(model_);
      ASSERT_EQ(Perform(c), 0) << c.Describe();
      model_.Apply(c);
    }
    if (close) {
      ASSERT_EQ(CLISAM(), 0);
      DataStore_ResetForTests();
    }
  }

  // The files as a killed program leaves them: every mark that was set stays set.
  void Kill() { DataStore_ResetForTests(); }

  int Check(std::string* out) {
    std::ostringstream s;
    int rc = datatool::Check(".", s);
    *out = s.str();
    return rc;
  }
  int Rebuild(std::string* out) {
    std::ostringstream s;
    int rc = datatool::Rebuild(".", s);
    *out = s.str();
    return rc;
  }

  std::string dir_;
  Model model_;
};

TEST_F(ToolTest, CheckPassesOnASoundStoreAndBesideARunningProgram) {
  MakeStore(60);
  std::string out;
  EXPECT_EQ(Check(&out), 0) << out;
  EXPECT_NE(out.find("all well"), std::string::npos) << out;

  // The program runs and has changed a file: its mark is set, it holds the
  // lock, and its key trees have grown past the ends their headers give.
  ASSERT_EQ(OpenStore(), 0);
  Workload w(99);
  for (int i = 0; i < 80; ++i) {
    Change c = w.Next(model_);
    ASSERT_EQ(Perform(c), 0) << c.Describe();
    model_.Apply(c);
  }
  EXPECT_EQ(Check(&out), 0) << out;
  EXPECT_NE(out.find("in use by a running program"), std::string::npos) << out;
  // Without the program the same mark is a problem.
  Kill();
  EXPECT_EQ(Check(&out), 1) << out;
  EXPECT_NE(out.find("kdb001.dat: offset 56: update mark set"), std::string::npos) << out;
}

struct Damage {
  const char* name;
  std::function<void()> apply;
  const char* expect;  // text of the problem line
};

TEST_F(ToolTest, CheckReportsEachKindOfDamage) {
  MakeStore(80);
  const std::string dat = "kdb001.dat", idx = "kdb001.idx";
  const Bytes clean_dat = ReadFile(dat), clean_idx = ReadFile(idx);
  auto patch = [](const std::string& path, size_t at, const Bytes& bytes) {
    Bytes b = ReadFile(path);
    ASSERT_LE(at + bytes.size(), b.size());
    std::memcpy(b.data() + at, bytes.data(), bytes.size());
    WriteFile(path, b);
  };
  auto u32 = [](uint32_t v) {
    Bytes b(4);
    isam::Put32(b.data(), v);
    return b;
  };
  std::vector<uint32_t> active = Blocks(dat, 415, datatool::BlockKind::kActive);
  std::vector<uint32_t> deleted = Blocks(dat, 415, datatool::BlockKind::kDeleted);
  ASSERT_GE(active.size(), 3u);
  ASSERT_GE(deleted.size(), 1u) << "the workload deletes some records";
  const Damage cases[] = {
      {"record count", [&] { patch(dat, 24, u32(static_cast<uint32_t>(active.size() + 1))); },
       "kdb001.dat"},
      {"deleted chain into an active record", [&] { patch(dat, 4, u32(active[1])); }, "kdb001.dat"},
      {"deleted chain cycle", [&] { patch(dat, deleted[0] + 1, u32(deleted[0])); }, "kdb001.dat"},
      {"active record turned deleted", [&] { patch(dat, active[2], {0xFF, 0, 0, 0, 0}); },
       "kdb001.idx"},
      {"key value changed in the record", [&] { patch(dat, active[0], {'#'}); }, "kdb001.idx"},
      {"logical end beyond the file", [&] { patch(dat, 8, u32(static_cast<uint32_t>(clean_dat.size() + 415))); },
       "kdb001.dat"},
      {"stored definition of another schema",
       [&] {
         // "last" -> "lust": the definition names a field the schema lacks.
         Bytes b = ReadFile(dat);
         std::string text(b.begin(), b.end());
         size_t at = text.find(std::string("last\0", 5));
         ASSERT_NE(at, std::string::npos);
         b[at + 1] = 'u';
         WriteFile(dat, b);
       },
       "stored file definition names the fields lust"},
      {"key node byte", [&] { patch(idx, 512 + 40, {0x5A}); }, "kdb001.idx"},
      {"key file missing", [&] { std::remove(idx.c_str()); }, "kdb001.idx: missing"},
  };
  for (const Damage& d : cases) {
    WriteFile(dat, clean_dat);
    WriteFile(idx, clean_idx);
    d.apply();
    std::string out;
    EXPECT_EQ(Check(&out), 1) << d.name << "\n" << out;
    EXPECT_NE(out.find(d.expect), std::string::npos) << d.name << "\n" << out;
    EXPECT_NE(out.find("found"), std::string::npos) << d.name << ": no summary\n" << out;
  }
}

TEST_F(ToolTest, RebuildAfterAKillRestoresEveryRecordAndKeepsTheOldFiles) {
  MakeStore(120, /*close=*/false);
  Kill();
  Bytes marked = ReadFile("kdb001.dat");
  ASSERT_EQ(OpenStore(), DT_NOT_CLOSED);
  DataStore_ResetForTests();
  std::string out;
  EXPECT_EQ(Rebuild(&out), 0) << out;
  EXPECT_NE(out.find("kdb001: rebuilt"), std::string::npos) << out;
  EXPECT_NE(out.find("sound and left as they were"), std::string::npos) << out;
  EXPECT_EQ(ReadFile("kdb001.dat.bak"), marked);
  EXPECT_TRUE(Exists("kdb001.idx.bak"));
  EXPECT_FALSE(Exists("kdb001.dat.new"));
  EXPECT_FALSE(Exists("kdb006.dat.bak")) << "an untouched file needs no backup";
  EXPECT_EQ(Check(&out), 0) << out;
  EXPECT_EQ(RecordsIn("."), model_.Expected());
  EXPECT_EQ(OpenStore(), 0);
  // The rebuilt store takes changes as before.
  Workload w(5);
  Change c = w.Next(model_);
  EXPECT_EQ(Perform(c), 0);
}

// The journals of a killed run whose in-place writes never reached the
// disk (the data files as at the run's first change, marked): everything
// the run did is in kdb001.jnl and kdb003.jnl, an address-book entry and
// its birthday entry after it, ten times. What rebuild replays, refuses,
// keeps and says, for each state of the journals.
struct JournalCase {
  const char* name;
  std::function<void()> spoil;
  int status;
  int pairs_back;                     // of the ten entries with their birthdays
  std::vector<const char*> says;
  const char* kept;                   // the journal of kdb001 afterwards
  const char* check_says;             // before the rebuild
};

// Positions of the entries of a journal (their magic).
std::vector<size_t> JournalEntries(const Bytes& j) {
  std::vector<size_t> at;
  for (size_t i = 512; i + 4 <= j.size(); ++i)
    if (std::memcmp(&j[i], "JENT", 4) == 0) at.push_back(i);
  return at;
}

TEST_F(ToolTest, RebuildReplaysOnlyJournalsThatBelongAndSaysWhatADamagedOneCost) {
  const JournalCase cases[] = {
      {"whole", [] {}, 0, 10, {"kdb001: 10 changes replayed from kdb001.jnl (kept as kdb001.jnl.bak)"},
       "kdb001.jnl.bak", "note: kdb001.jnl: 10 changes since the last checkpoint, replayed by orvalis-data rebuild"},
      {"another file's journal",
       [] { WriteFile("kdb001.jnl", ReadFile("kdb003.jnl")); }, 1, 0,
       {"kdb001.jnl does not belong to kdb001.dat: it belongs to kdb003.dat", "kept as kdb001.jnl.refused",
        "nothing of it was written into kdb001.dat"},
       "kdb001.jnl.refused", "kdb001.dat: kdb001.jnl does not belong to this file: it belongs to kdb003.dat"},
      {"damaged in its middle",
       [] {
         Bytes j = ReadFile("kdb001.jnl");
         j[JournalEntries(j).at(4) + 40] ^= 0x20;  // the fifth entry's record
         WriteFile("kdb001.jnl", j);
       },
       1, 4,
       {"kdb001: 4 changes replayed from kdb001.jnl (kept as kdb001.jnl.bak); it is damaged at byte",
        "the 5 whole changes after the damage were not replayed",
        "kdb003: 4 changes replayed from kdb003.jnl (kept as kdb003.jnl.bak); 6 later changes were not",
        "run \"orvalis-data restore . 1\" (the backup of ", "kdb001.dat 3 records",
        "or keep what was replayed"},
       "kdb001.jnl.bak", "kdb001.dat: kdb001.jnl is damaged at byte"},
  };
  auto add_pair = [](const std::string& name) {
    std::memset(&uc0[0], 0, sizeof(UC0));
    std::strcpy(uc0[0].last, name.c_str());
    std::strcpy(uc0[0].first, "Ann");
    std::strcpy(uc0[0].birthdate, "mm-dd-yy");
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
    std::memset(&uc1[0], 0, sizeof(UC1));
    std::strcpy(uc1[0].date1, "01-01-92");
    std::strcpy(uc1[0].ampm, "am");
    std::strcpy(uc1[0].time1, "0000");
    std::strcpy(uc1[0].mode, "Social");
    std::strcpy(uc1[0].name, name.c_str());
    std::strcpy(uc1[0].desc, "Birthday !!!");
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  };
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCurrentDir();
    std::system("rm -rf temp1");
    DataStore_SetSyncing(false);
    ASSERT_EQ(OpenStore(), 0);
    for (int i = 0; i < 3; ++i) add_pair("Before" + std::to_string(i));
    ASSERT_EQ(CLISAM(), 0);
    DataStore_ResetForTests();
    ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
    const Bytes clean_address = ReadFile("kdb001.dat"), clean_schedule = ReadFile("kdb003.dat");
    DataStore_SetSyncing(true);
    ASSERT_EQ(OpenStore(), 0);
    for (int i = 0; i < 10; ++i) add_pair("Pair" + std::to_string(i));
    Kill();
    DataStore_SetSyncing(false);
    // None of the run's in-place writes landed; its mark and identity did.
    for (const auto& [name, clean] : {std::pair{"kdb001.dat", clean_address}, std::pair{"kdb003.dat", clean_schedule}}) {
      Bytes now = ReadFile(name), back = clean;
      back[56] = now[56];
      std::copy(now.begin() + 96, now.begin() + 108, back.begin() + 96);
      WriteFile(name, back);
    }
    c.spoil();
    const Bytes journal = ReadFile("kdb001.jnl");
    std::string out;
    EXPECT_EQ(Check(&out), 1) << out;
    EXPECT_NE(out.find(c.check_says), std::string::npos) << out;
    EXPECT_EQ(Rebuild(&out), c.status) << out;
    for (const char* text : c.says) EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(ReadFile(c.kept), journal) << c.kept;
    EXPECT_FALSE(Exists("kdb001.jnl"));
    EXPECT_EQ(Check(&out), 0) << out;
    auto records = RecordsIn(".");
    EXPECT_EQ(records[DB_ADDRESS].size(), 3u + static_cast<size_t>(c.pairs_back));
    if (c.pairs_back > 0 || c.status == 0)
      EXPECT_EQ(records[DB_SCHEDULE].size(), 3u + static_cast<size_t>(c.pairs_back))
          << "an entry and its birthday entry come back together or not at all";
  }
}

TEST_F(ToolTest, RebuildMakesMissingOrDamagedKeyFilesAnew) {
  MakeStore(100);
  std::remove("kdb003.idx");
  Bytes idx = ReadFile("kdb001.idx");
  for (size_t at = 512; at < idx.size(); at += 512) idx[at + 20] ^= 0x55;  // every node
  WriteFile("kdb001.idx", idx);
  std::string out;
  EXPECT_EQ(Rebuild(&out), 0) << out;
  EXPECT_EQ(Check(&out), 0) << out;
  EXPECT_EQ(RecordsIn("."), model_.Expected());
}

TEST_F(ToolTest, RebuildKeepsARecordThatCollidesOnAKeyAndSaysSo) {
  MakeStore(30);
  std::vector<uint32_t> active = Blocks("kdb001.dat", 415, datatool::BlockKind::kActive);
  ASSERT_GE(active.size(), 2u);
  Bytes dat = ReadFile("kdb001.dat");
  // The second record takes the first one's name, its other fields its own.
  Bytes second(dat.begin() + active[1], dat.begin() + active[1] + 415);
  std::memcpy(second.data(), dat.data() + active[0], 72);
  std::memcpy(dat.data() + active[1], second.data(), 415);
  WriteFile("kdb001.dat", dat);
  std::string out;
  EXPECT_EQ(Rebuild(&out), 1) << out;
  EXPECT_NE(out.find("set-aside block"), std::string::npos) << out;
  EXPECT_EQ(Check(&out), 0) << out;
  // Its bytes are all still in the data file.
  Bytes after = ReadFile("kdb001.dat");
  EXPECT_NE(std::search(after.begin(), after.end(), second.begin(), second.end()), after.end());
  EXPECT_EQ(RecordsIn(".")[DB_ADDRESS].size(), model_.Records(DB_ADDRESS).size() - 1);
  // dump shows it after the records.
  std::ostringstream dump;
  datatool::Dump(".", "address", dump);
  std::string text = dump.str();
  size_t at = text.find("# set aside by a rebuild");
  ASSERT_NE(at, std::string::npos) << text;
  std::string street(reinterpret_cast<const char*>(second.data()) + 72);
  while (!street.empty() && street.back() == ' ') street.pop_back();
  EXPECT_NE(text.find(street, at), std::string::npos) << street << "\n" << text;
}

// Damage to the address book's data file, then check and rebuild: check
// names the damage, rebuild loses the damaged records and no others, says
// what became of them, and the program starts on the result.
struct DamageCase {
  const char* name;
  // Damages the file's bytes, given its active records' positions; returns
  // the positions of the records it spoiled or cut off.
  std::function<std::vector<uint32_t>(const std::vector<uint32_t>& active, Bytes* dat)> damage;
  const char* check_says;
  const char* rebuild_says;
};

void Put32At(Bytes* dat, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*dat)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32At(const Bytes& dat, size_t at) {
  return dat[at] | dat[at + 1] << 8 | dat[at + 2] << 16 | static_cast<uint32_t>(dat[at + 3]) << 24;
}

const DamageCase kDamageCases[] = {
    {"BadRecordStart",
     [](const std::vector<uint32_t>& a, Bytes* dat) {
       (*dat)[a[a.size() / 2]] = 0xFE;  // neither a record nor a resource block
       return std::vector<uint32_t>{a[a.size() / 2]};
     },
     "record begins with 0xFE", "are not a record (a damaged start)"},
    {"FillBytesTail",  // an add at the end whose second sector never landed
     [](const std::vector<uint32_t>& a, Bytes* dat) {
       std::fill(dat->begin() + a.back() + 300, dat->begin() + a.back() + 415, 0xFF);
       return std::vector<uint32_t>{a.back()};
     },
     "is torn: its field comment does not end in its NUL", "is torn"},
    {"TruncatedInsideARecord",
     [](const std::vector<uint32_t>& a, Bytes* dat) {
       dat->resize(a[a.size() / 2] + 100);
       return std::vector<uint32_t>(a.begin() + static_cast<long>(a.size() / 2), a.end());
     },
     "shorter than its logical end", "could not recover"},
    {"LogicalEndSetBackOverTheLastRecord",
     [](const std::vector<uint32_t>&, Bytes* dat) {
       Put32At(dat, 8, Get32At(*dat, 8) - 415);
       Put32At(dat, 24, Get32At(*dat, 24) - 1);
       return std::vector<uint32_t>{};
     },
     "not an active record", "rebuilt"},
    {"HeaderZeroed",  // no backup needed: the layout is the program's own
     [](const std::vector<uint32_t>&, Bytes* dat) {
       std::fill(dat->begin(), dat->begin() + 128, 0);
       return std::vector<uint32_t>{};
     },
     "format version 0", "a new one is made from the file's layout"},
    {"DefinitionBlockDamaged",
     [](const std::vector<uint32_t>&, Bytes* dat) {
       std::fill(dat->begin() + 415, dat->begin() + 440, 0x00);
       return std::vector<uint32_t>{};
     },
     "stored file definition", "it is written anew from the file's layout"},
    {"HeaderAndDefinitionDamaged",
     [](const std::vector<uint32_t>&, Bytes* dat) {
       std::fill(dat->begin() + 30, dat->begin() + 460, 0x41);
       return std::vector<uint32_t>{};
     },
     "format version", "a new one is made from the file's layout"},
    {"RecordCountWrong",
     [](const std::vector<uint32_t>&, Bytes* dat) {
       Put32At(dat, 24, 3);
       return std::vector<uint32_t>{};
     },
     "record count", "rebuilt"},
};

class ToolDamage : public ToolTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ToolDamage, RebuildLosesOnlyTheDamagedRecords) {
  MakeStore(60);
  std::vector<uint32_t> active = Blocks("kdb001.dat", 415, datatool::BlockKind::kActive);
  ASSERT_GE(active.size(), 6u);
  std::map<uint32_t, Bytes> before;
  {
    Bytes dat = ReadFile("kdb001.dat");
    for (uint32_t p : active) before[p] = Bytes(dat.begin() + p, dat.begin() + p + 415);
  }
  Bytes dat = ReadFile("kdb001.dat");
  std::vector<uint32_t> spoiled = GetParam().damage(active, &dat);
  WriteFile("kdb001.dat", dat);
  std::string out;
  EXPECT_EQ(Check(&out), 1) << out;
  EXPECT_NE(out.find(GetParam().check_says), std::string::npos) << out;
  Rebuild(&out);
  EXPECT_NE(out.find(GetParam().rebuild_says), std::string::npos) << out;
  EXPECT_EQ(out.find("never completed"), std::string::npos) << out;
  EXPECT_EQ(Check(&out), 0) << out;
  EXPECT_EQ(OpenStore(), 0);
  DataStore_ResetForTests();
  std::multiset<Bytes> want;
  for (const auto& [pos, rec] : before)
    if (std::find(spoiled.begin(), spoiled.end(), pos) == spoiled.end()) want.insert(rec);
  EXPECT_EQ(RecordsIn(".")[DB_ADDRESS], want);
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, RebuildAndRestoreRefuseWhileTheProgramHoldsTheLock) {
  MakeStore(20);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
  ASSERT_EQ(OpenStore(), 0);  // the running program
  Bytes before = ReadFile("kdb001.dat");
  std::string out;
  EXPECT_EQ(Rebuild(&out), 1);
  EXPECT_NE(out.find("is in use"), std::string::npos) << out;
  std::ostringstream restore;
  EXPECT_EQ(datatool::Restore(".", 1, restore), 1);
  EXPECT_NE(restore.str().find("restore: . is in use"), std::string::npos) << restore.str();
  EXPECT_EQ(ReadFile("kdb001.dat"), before);
  EXPECT_FALSE(Exists("kdb001.dat.bak"));
  EXPECT_EQ(BACKUP_List(".").size(), 1u);  // nothing saved either
}

// The way back from a lost data file: whatever the next starts did, the
// records of the start-up backup come back with restore, and the files it
// replaces are kept. The disk-full case: a backup that could not be
// completed leaves the generation before it as the newest.
struct LossCase {
  const char* name;
  std::vector<const char*> removed;  // files deleted
  std::vector<const char*> emptied;  // files cut to 0 bytes
  bool full_disk_backup;             // a later backup fails for want of space
};

class ToolRestore : public ToolTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ToolRestore, PutsTheRecordsBack) {
  const LossCase& c = GetParam();
  MakeStore(60);
  ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
  auto backed_up = RecordsIn(".");
  int generation = 1;
  if (c.full_disk_backup) {
    // Changed since generation 1, so that this backup must copy it.
    struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "kdb001.dat", long_ago, 0), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &lim);
      _exit(BACKUP_Run(".", nullptr));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  }
  for (const char* f : c.removed) ASSERT_EQ(unlink(f), 0) << f;
  for (const char* f : c.emptied) ASSERT_EQ(truncate(f, 0), 0) << f;
  // The next start: it may refuse (status 605 or 19); where it goes on it
  // creates the lost files empty, says so, and makes a backup of them.
  int st = OpenStore();
  DataStore_ResetForTests();
  if (st == 0) {
    EXPECT_EQ(BACKUP_FindLosses(".").size(), 1u);
    EXPECT_TRUE(BACKUP_CheckLosses(".", nullptr, nullptr));
    ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
    EXPECT_NE(RecordsIn("."), backed_up);
  }
  std::ostringstream list;
  EXPECT_EQ(datatool::Backups(".", list), 0);
  EXPECT_NE(list.str().find("  1  "), std::string::npos) << list.str();
  EXPECT_NE(list.str().find("address " + std::to_string(backed_up[DB_ADDRESS].size())), std::string::npos)
      << list.str();
  std::ostringstream out;
  EXPECT_EQ(datatool::Restore(".", generation, out), 0) << out.str();
  EXPECT_NE(out.str().find("generation 1"), std::string::npos) << out.str();
  EXPECT_EQ(OpenStore(), 0);
  DataStore_ResetForTests();
  EXPECT_EQ(RecordsIn("."), backed_up);
  std::string check;
  EXPECT_EQ(Check(&check), 0) << check;
  // The files it replaced are kept: an emptied one as it was.
  const BACKUP_Generation saved = BACKUP_List(".").back();
  EXPECT_EQ(saved.restore_of, generation);
  for (const char* f : c.emptied) {
    ASSERT_NE(saved.Find(f), nullptr) << f;
    EXPECT_EQ(saved.Find(f)->bytes, 0u) << f;
  }
  // A start that goes on keeps the generation that held the records.
  if (st == 0) {
    for (int i = 0; i < BACKUP_KEEP + 1; ++i) ASSERT_EQ(BACKUP_Run(".", nullptr), 0);
    EXPECT_EQ(BACKUP_List(".").front().number, 1);
  }
}

const LossCase kLossCases[] = {
    {"DataFileEmptied", {}, {"kdb001.dat"}, false},
    {"DataFileDeleted", {"kdb001.dat"}, {}, false},
    {"BothFilesDeleted", {"kdb001.dat", "kdb001.idx"}, {}, false},
    {"DiskFullDuringTheBackupThenBothDeleted", {"kdb001.dat", "kdb001.idx"}, {}, true},
};
INSTANTIATE_TEST_SUITE_P(Tool, ToolRestore, ::testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Anything but a regular file under a data file's name is refused at once
// by the program and every command; nothing waits on a FIFO.
TEST_F(ToolTest, FifoInPlaceOfADataFileIsRefusedWithoutWaiting) {
  MakeStore(10);
  ASSERT_EQ(unlink("kdb003.dat"), 0);
  ASSERT_EQ(mkfifo("kdb003.dat", 0600), 0);
  std::string out;
  EXPECT_EQ(Check(&out), 1);
  EXPECT_NE(out.find("kdb003.dat: is a FIFO, not a regular file"), std::string::npos) << out;
  std::ostringstream dump;
  EXPECT_EQ(datatool::Dump(".", "schedule", dump), 1);
  EXPECT_NE(dump.str().find("kdb003.dat is a FIFO"), std::string::npos) << dump.str();
  EXPECT_EQ(Rebuild(&out), 1);
  EXPECT_NE(out.find("is a FIFO, not a regular file"), std::string::npos) << out;
  EXPECT_EQ(OpenStore(), isam::kOpenFailed);
  DataStore_ResetForTests();
}

// A data file reached through a symbolic link is rebuilt where it lies,
// keeping its mode; the link stays a link.
TEST_F(ToolTest, RebuildThroughASymbolicLinkRebuildsTheFileItLeadsTo) {
  MakeStore(30);
  auto before = RecordsIn(".");
  ASSERT_EQ(mkdir("elsewhere", 0700), 0);
  ASSERT_EQ(rename("kdb001.dat", "elsewhere/address.dat"), 0);
  ASSERT_EQ(symlink("elsewhere/address.dat", "kdb001.dat"), 0);
  ASSERT_EQ(chmod("elsewhere/address.dat", 0640), 0);
  Bytes dat = ReadFile("elsewhere/address.dat");
  dat[56] = 0xFF;  // left marked, as after a crash
  WriteFile("elsewhere/address.dat", dat);
  std::string out;
  EXPECT_EQ(Rebuild(&out), 0) << out;
  EXPECT_NE(out.find("is a symbolic link"), std::string::npos) << out;
  struct stat st;
  ASSERT_EQ(lstat("kdb001.dat", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat("elsewhere/address.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(Exists("elsewhere/address.dat.bak"));
  EXPECT_FALSE(Exists("kdb001.dat.bak"));
  EXPECT_EQ(RecordsIn("."), before);
  EXPECT_EQ(Check(&out), 0) << out;
}

// A whole header of another record length, with no definition of this
// file where it keeps one, is another kind of data file: the schema's
// layout would only spoil its records, so rebuild leaves it and says so.
TEST_F(ToolTest, RebuildDoesNotMakeOverADataFileOfAnotherKind) {
  MakeStore(30);
  WriteFile("kdb001.dat", ReadFile("kdb003.dat"));
  const Bytes before = ReadFile("kdb001.dat");
  std::string out;
  EXPECT_EQ(Rebuild(&out), 1) << out;
  EXPECT_NE(out.find("kdb001: not rebuilt: kdb001.dat holds records of another length than 415 bytes: it is "
                     "another kind of data file"),
            std::string::npos) << out;
  EXPECT_EQ(ReadFile("kdb001.dat"), before);
  EXPECT_FALSE(Exists("kdb001.dat.bak"));
}

// A data file reached through a link whose target is gone (its disk not
// mounted) is no missing file: nothing is moved, and both commands say so.
TEST_F(ToolTest, DanglingLinkIsNamedAndNothingIsChanged) {
  MakeStore(10);
  ASSERT_EQ(unlink("kdb001.dat"), 0);
  ASSERT_EQ(symlink("/nonexistent-disk/address.dat", "kdb001.dat"), 0);
  const Bytes idx = ReadFile("kdb001.idx");
  std::string out;
  EXPECT_EQ(Check(&out), 1) << out;
  EXPECT_NE(out.find("kdb001.dat: is a symbolic link to /nonexistent-disk/address.dat, which does not exist"),
            std::string::npos) << out;
  EXPECT_EQ(Rebuild(&out), 1) << out;
  EXPECT_NE(out.find("./kdb001.dat is a symbolic link to /nonexistent-disk/address.dat, which does not "
                     "exist (a disk that is not mounted?): mount it or mend the link"),
            std::string::npos) << out;
  EXPECT_NE(out.find("Nothing was changed"), std::string::npos) << out;
  EXPECT_EQ(ReadFile("kdb001.idx"), idx);
  EXPECT_FALSE(Exists("kdb001.idx.bak"));
}

// Unusable modes, as a user who is not root (root reads everything). The
// child drops to the unprivileged user id and writes what it saw to a file.
struct ModeCase {
  const char* name;
  const char* file;
  mode_t mode;
  int rebuild_status;
  const char* rebuild_says;
  bool starts_after;  // the program opens the files after the rebuild
};

TEST_F(ToolTest, UnusableModesAsAUserWhoIsNotRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user id";
  const uid_t nobody = 65534;
  const ModeCase cases[] = {
      {"key file mode 0000", "kdb003.idx", 0000, 0, "kdb003: rebuilt", true},
      {"key file mode 0200", "kdb001.idx", 0200, 0, "kdb001: rebuilt", true},
      {"data file mode 0000", "kdb001.dat", 0000, 1,
       "cannot open ./kdb001.dat: Permission denied (a permission problem: the files must be readable and "
       "writable by you: chmod u+rw ./kdb001.dat)",
       false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCurrentDir();
    model_ = Model();
    MakeStore(20);
    const auto records = RecordsIn(".");
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + dir_ + "'").c_str()), 0);
    ASSERT_EQ(chmod(c.file, c.mode), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
      std::ostringstream out;
      int rb = datatool::Rebuild(".", out);
      struct stat st;
      int mode = stat(c.file, &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
      std::ostringstream check;
      int ck = datatool::Check(".", check);
      int open = OpenStore();
      DataStore_ResetForTests();
      std::ofstream("result") << rb << ' ' << mode << ' ' << ck << ' ' << open << '\n'
                              << out.str() << check.str();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not drop to uid 65534";
    std::ifstream in("result");
    int rb = -1, mode = -1, ck = -1, open = -1;
    in >> rb >> mode >> ck >> open;
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(rb, c.rebuild_status) << text;
    EXPECT_NE(text.find(c.rebuild_says), std::string::npos) << text;
    if (c.starts_after) {
      EXPECT_EQ(mode & 0600, 0600) << "the new file is readable and writable by its owner";
      EXPECT_EQ(ck, 0) << text;
      EXPECT_EQ(open, 0) << text;
      EXPECT_EQ(RecordsIn("."), records);
    } else {
      EXPECT_EQ(mode, static_cast<int>(c.mode)) << "a file the tool cannot read is left as it is";
      EXPECT_NE(text.find("chmod u+rw ./kdb001.dat"), std::string::npos) << "check names the fix\n" << text;
    }
  }
}

TEST_F(ToolTest, DumpWritesOneTabSeparatedLinePerRecordInKeyOrder) {
  ASSERT_EQ(OpenStore(), 0);
  auto add = [](const char* last, const char* first, const char* city) {
    std::memset(&uc0[0], 0, sizeof(UC0));
    std::strcpy(uc0[0].last, last);
    std::strcpy(uc0[0].first, first);
    std::strcpy(uc0[0].city, city);
    std::strcpy(uc0[0].birthdate, "mm-dd-yy");
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
  };
  add("Smith", "Anna", "Tab\there");
  add("Jones", "Bob", "Oslo");
  add("M\xFCller", "Eve", "Esc\x1b[2J\x9b");  // Latin-1, and control bytes
  ASSERT_EQ(CLISAM(), 0);
  DataStore_ResetForTests();
  const std::string head =
      "last\tfirst\tstreet1\tstreet2\tcity\tstate\tzip\tcountry\ttelephone\tbirthdate\tcomment\n"
      "Jones\tBob\t\t\tOslo\t\t\t\t\tmm-dd-yy\t\n";
  const std::string tail = "\tEve\t\t\tEsc\\x1b[2J\\x9b\t\t\t\t\tmm-dd-yy\t\n"
                           "Smith\tAnna\t\t\tTab\\there\t\t\t\t\tmm-dd-yy\t\n";
  std::ostringstream s;
  EXPECT_EQ(datatool::Dump(".", "address", s), 0);
  EXPECT_EQ(s.str(), head + "M\xFCller" + tail);
  std::ostringstream u;
  EXPECT_EQ(datatool::Dump(".", "address", u, /*utf8=*/true), 0);
  EXPECT_EQ(u.str(), head + "M\xC3\xBCller" + tail);
  std::ostringstream all;
  EXPECT_EQ(datatool::Dump(".", "", all), 0);
  for (const char* heading : {"# address (kdb001)\n", "# schedule (kdb003)\n", "# clients (kdb004)\n",
                              "# comments (kdb005)\n"})
    EXPECT_NE(all.str().find(heading), std::string::npos) << heading;
}

// A file of many records counts up on one line on a terminal, wiped when
// done; a small file, or output that is no terminal, shows nothing.
TEST(ToolProgress, CountsUpInPlaceOnlyOnATerminalForManyRecords) {
  struct {
    bool terminal;
    uint64_t total;
    const char* shows;
  } cases[] = {
      {true, 6000, "\rkdb001.dat: 1 of 6000 records\rkdb001.dat: 1000 of 6000 records"
                   "\rkdb001.dat: 2000 of 6000 records\rkdb001.dat: 3000 of 6000 records"
                   "\rkdb001.dat: 4000 of 6000 records\rkdb001.dat: 5000 of 6000 records"
                   "\rkdb001.dat: 6000 of 6000 records\r\033[K"},
      {true, 4999, ""},
      {false, 6000, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    {
      datatool::Progress p(out, c.terminal);
      for (uint64_t n = 1; n <= c.total; ++n) p.Count("kdb001.dat", n, c.total);
    }
    EXPECT_EQ(out.str(), c.shows) << c.terminal << " " << c.total;
  }
}

struct CommandCase {
  std::vector<const char*> args;
  int status;
  const char* out;  // expected in standard output
  const char* err;  // expected in standard error
};

TEST_F(ToolTest, CommandLine) {
  MakeStore(5);
  const CommandCase cases[] = {
      {{"--help"}, 0, "rebuild [DIR]", ""},
      {{}, 2, "", "no command given"},
      {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
      {{"check", ".", "extra"}, 2, "", "at most one directory"},
      {{"dump", ".", "people"}, 2, "", "unknown kind of record 'people'"},
      {{"check", "/nonexistent/orvalis"}, 1, "", "no such directory"},
      {{"check"}, 0, "all well", ""},
      {{"dump", "schedule"}, 0, "date1\tampm", ""},
      {{"rebuild", "."}, 0, "0 rebuilt", ""},
      {{"backups"}, 0, "no backups in ./temp1 yet", ""},
      {{"restore"}, 1, "no backups in ./temp1", ""},
      {{"restore", ".", "x"}, 2, "", "'x' is not a generation number"},
      {{"restore", "7"}, 1, "no backups", ""},
  };
  for (const CommandCase& c : cases) {
    std::vector<const char*> argv = {"orvalis-data"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    int st = datatool::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(st, c.status) << line << out.str() << err.str();
    EXPECT_NE(out.str().find(c.out), std::string::npos) << line << out.str();
    EXPECT_NE(err.str().find(c.err), std::string::npos) << line << err.str();
  }
}

}  // namespace
}  // namespace faults
