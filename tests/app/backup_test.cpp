// The start-up backup into temp1: what is copied, that temp1 is made when
// missing, and that a failed copy keeps the previous backup.
#include "app/backup.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class BackupTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvalis_backup_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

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

  fs::path dir_;
};

TEST_F(BackupTest, CopiesDataAndKeyFilesIntoNewTemp1) {
  Write("kdb001.dat", std::string("rec\0ord", 7));
  Write("kdb001.idx", "keys");
  Write("dummy.dat", "");
  Write("notes.txt", "not data");
  Write("kdb001.dat.bak", "not data either");
  fs::create_directory(dir_ / "dir.dat");  // not a file: passed over

  int failures = -1;
  EXPECT_EQ(Run(&failures), "");
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(fs::is_directory(dir_ / "temp1"));
  EXPECT_EQ(Read("temp1/kdb001.dat"), std::string("rec\0ord", 7));
  EXPECT_EQ(Read("temp1/kdb001.idx"), "keys");
  EXPECT_TRUE(fs::exists(dir_ / "temp1/dummy.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "temp1/notes.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "temp1/kdb001.dat.bak"));
  EXPECT_FALSE(fs::exists(dir_ / "temp1/dir.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "temp1/kdb001.dat.part"));

  struct stat st;
  ASSERT_EQ(::stat((dir_ / "temp1/kdb001.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "temp1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(BackupTest, ReplacesThePreviousCopyAndAStalePart) {
  fs::create_directory(dir_ / "temp1");
  Write("temp1/kdb003.dat", "old backup, much longer than the new file");
  Write("temp1/kdb003.dat.part", "left by a crash");
  Write("kdb003.dat", "new");
  int failures = -1;
  EXPECT_EQ(Run(&failures), "");
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Read("temp1/kdb003.dat"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "temp1/kdb003.dat.part"));
}

// A copy that cannot be put in place keeps what was there, reports one
// line, and the other files are still copied.
TEST_F(BackupTest, FailedCopyKeepsThePreviousBackupAndGoesOn) {
  fs::create_directories(dir_ / "temp1/kdb004.dat");  // rename over it fails
  Write("temp1/kdb004.dat/keep", "previous");
  Write("kdb004.dat", "new data");
  Write("kdb005.dat", "other");
  int failures = -1;
  std::string report = Run(&failures);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(report.rfind("\nBackup of kdb004.dat failed: ", 0), 0u) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_EQ(Read("temp1/kdb004.dat/keep"), "previous");
  EXPECT_EQ(Read("temp1/kdb005.dat"), "other");
  EXPECT_FALSE(fs::exists(dir_ / "temp1/kdb004.dat.part"));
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

}  // namespace
