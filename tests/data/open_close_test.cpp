// startme, closeme and the files they leave: creation in an empty directory,
// reopening, and every way an open can be refused.
#include <sys/stat.h>

#include "data/changes.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

const char* const kDataFiles[] = {"dummy.dat", "kdb001.dat", "kdb003.dat",
                                  "kdb004.dat", "kdb005.dat", "kdb006.dat"};
const char* const kKeyFiles[] = {"kdb001.idx", "kdb003.idx", "kdb004.idx", "kdb005.idx",
                                 "kdb006.idx"};

using OpenClose = StoreTest;

TEST_F(OpenClose, FirstStartCreatesSixDataFilesAndFiveKeyFilesOwnerOnly) {
  startme();
  for (const char* f : kDataFiles) {
    struct stat st;
    ASSERT_EQ(stat(f, &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  for (const char* f : kKeyFiles) {
    struct stat st;
    ASSERT_EQ(stat(f, &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  EXPECT_FALSE(Exists("dummy.idx"));
  for (int file : {DB_ADDRESS, DB_SCHEDULE, DB_CLIENTS, DB_COMMENTS, DB_XREF})
    EXPECT_EQ(DATENT(file), 0);
  closeme();
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace datatest
