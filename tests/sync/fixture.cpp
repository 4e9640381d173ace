/*
 * Puts records into a test's data directory through the store's own calls and runs the sync inside
 * the test process. Each helper that writes goes through WithStore, which moves into the
 * directory, opens the store, lets a callback fill the shared record buffers and add, rewrite or
 * delete records, then closes the store and moves back. The store is therefore closed again before
 * a sync or a dump opens the directory. NewDir has to come first, since it makes the directory,
 * its password file and its sync.conf, and notes the path for TearDown to remove.
 */
#include "tests/sync/fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "clients/contacts.h"
#include "kit/record_helpers.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "tools/data_tool.h"
#include "tools/sync/sync.h"

namespace sync_test {
namespace {

// Opens the store of `dir` in this process, runs `fill`, closes it.
template <typename F>
void WithStore(const std::string& dir, F fill) {
  // The store calls take no path, so the process changes into the directory for the time of the
  // callback; the old directory is kept to return to at the end.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Each step runs only if the one before it returned 0, so st holds the first failure.
  int st = DT_SETTY(1);
  if (st == 0) st = DT_IFILS(10, 0, 4);
  if (st == 0) st = DT_ALIGN(0);
  ASSERT_EQ(st, 0);
  // An ASSERT inside a callback returns from the callback alone, so the close and the way back
  // below still run.
  fill();
  // EXPECT, not ASSERT: a failed close must not skip the reset and the return to the old
  // directory.
  EXPECT_EQ(CLISAM(), 0);
  DataStore_ResetForTests();
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace

void SyncTest::SetUp() { DataStore_SetSyncing(false); }

// The store is reset before the directories it worked in are removed.
void SyncTest::TearDown() {
  DataStore_ResetForTests();
  for (const std::string& d : dirs_) RemoveTree(d);
}

std::string SyncTest::NewDir(const DavServer& server, const std::string& password) {
  std::string dir = MakeTempDir("sync");
  dirs_.push_back(dir);
  WriteFile(dir + "/password", password + "\n");
  WriteFile(dir + "/sync.conf", "# a test's sync\nurl = " + server.base() + "/\nuser = alice\npassword_file = " +
                                    dir + "/password\naddressbook = " + server.book() +
                                    "\ncalendar = " + server.calendar() + "\n");
  // An empty callback opens and closes the store once, so a directory that cannot hold one fails
  // here and not in a later helper.
  WithStore(dir, [] {});
  return dir;
}

void SyncTest::AddEntry(const std::string& dir, const std::string& last, const std::string& first,
                        const std::string& phone, const std::string& birthdate) {
  WithStore(dir, [&] {
    // The record buffer is shared by all helpers; without the clearing, fields of an earlier
    // record could end up in this one.
    clear_UC0();
    REC_COPY(uc0[0].last, last.c_str());
    REC_COPY(uc0[0].first, first.c_str());
    REC_COPY(uc0[0].telephone, phone.c_str());
    REC_COPY(uc0[0].birthdate, birthdate.c_str());
    ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
    // The address keeps the birth date as it was typed, legal or not, while the birthday entry
    // gets null for a date that is not legal.
    const bool legal = REC_DateLegal(birthdate.c_str());
    REC_FillBirthdayEntry(last.c_str(), legal ? birthdate.c_str() : nullptr);
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  });
}

// One opening of the store serves the whole batch. The number is padded to four digits, so 7 gives
// "Name0007".
void SyncTest::AddEntries(const std::string& dir, int count, const std::string& first) {
  WithStore(dir, [&] {
    for (int i = 1; i <= count; ++i) {
      char last[16];
      std::snprintf(last, sizeof last, "Name%04d", i);
      clear_UC0();
      REC_COPY(uc0[0].last, last);
      REC_COPY(uc0[0].first, first.c_str());
      REC_COPY(uc0[0].telephone, "555-0000");
      REC_COPY(uc0[0].birthdate, NO_BIRTHDATE);
      ASSERT_EQ(DT_ADREC(DB_ADDRESS), 0);
      REC_FillBirthdayEntry(last, nullptr);
      ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
    }
  });
}

void SyncTest::ChangePhone(const std::string& dir, const std::string& last, const std::string& first,
                           const std::string& phone) {
  WithStore(dir, [&] {
    char key[KEYBUF_SIZE];
    REC_NameKey(key, last.c_str(), first.c_str());
    // The lookup by key also brings the record into uc0[0], where it is changed and from where it
    // is written back.
    ASSERT_EQ(DT_EQREC(DB_LAST_IDX, key), 0);
    // Zeroed first so that nothing of a longer old number stays behind a shorter new one.
    std::memset(uc0[0].telephone, 0, sizeof uc0[0].telephone);
    REC_COPY(uc0[0].telephone, phone.c_str());
    ASSERT_EQ(DT_RWREC(DB_ADDRESS), 0);
  });
}

void SyncTest::DeleteEntry(const std::string& dir, const std::string& last, const std::string& first) {
  WithStore(dir, [&] {
    char key[KEYBUF_SIZE];
    REC_NameKey(key, last.c_str(), first.c_str());
    ASSERT_EQ(DT_EQREC(DB_LAST_IDX, key), 0);
    char bkey[KEYBUF_SIZE];
    // The birthday entry's key is made from the address record just read, so it has to be built
    // before the deletes and lookups that follow.
    REC_BirthdayKey(bkey, uc0[0].birthdate, uc0[0].last);
    ASSERT_EQ(DT_DLREC(DB_ADDRESS), 0);
    ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, bkey), 0);
    ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  });
}

void SyncTest::AddClient(const std::string& dir, const std::string& client, const std::string& person1,
                         const std::string& birthdate1, const std::string& person2, const std::string& phone) {
  WithStore(dir, [&] {
    // A contact without a person is stored under the client's own name, in the schedule entry and
    // in the client record alike.
    const std::string p2 = person2.empty() ? client : person2;
    const bool legal = REC_DateLegal(birthdate1.c_str());
    for (int n = 1; n <= 2; ++n) {
      CLIE_FillContactEntry(n, client.c_str(), n == 1 ? person1.c_str() : p2.c_str(),
                            n == 1 && legal ? birthdate1.c_str() : nullptr);
      ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
    }
    std::memset(&uc2[0], 0, sizeof uc2[0]);
    REC_COPY(uc2[0].client, client.c_str());
    REC_COPY(uc2[0].city, "Malmo");
    REC_COPY(uc2[0].telephone, phone.c_str());
    REC_COPY(uc2[0].person1, person1.c_str());
    REC_COPY(uc2[0].position1, "Buyer");
    REC_COPY(uc2[0].birthdate1, legal ? birthdate1.c_str() : NO_BIRTHDATE);
    REC_COPY(uc2[0].person2, p2.c_str());
    REC_COPY(uc2[0].birthdate2, NO_BIRTHDATE);
    REC_COPY(uc2[0].personnal, "wholesale");
    ASSERT_EQ(DT_ADREC(DB_CLIENTS), 0);
  });
}

void SyncTest::AddScheduleEntry(const std::string& dir, const std::string& date, const std::string& time,
                                const std::string& ampm, const std::string& name, const std::string& detail) {
  WithStore(dir, [&] {
    clear_UC1();
    REC_COPY(uc1[0].date1, date.c_str());
    REC_COPY(uc1[0].time1, time.c_str());
    REC_COPY(uc1[0].ampm, ampm.c_str());
    REC_COPY(uc1[0].mode, "Meeting");
    REC_COPY(uc1[0].name, name.c_str());
    REC_COPY(uc1[0].detail, detail.c_str());
    REC_COPY(uc1[0].other, "1");
    REC_COPY(uc1[0].done, "1");
    ASSERT_EQ(DT_ADREC(DB_SCHEDULE), 0);
  });
}

void SyncTest::AddComment(const std::string& dir, const std::string& name, const std::string& date,
                          const std::string& detail) {
  WithStore(dir, [&] {
    std::memset(&uc3[0], 0, sizeof uc3[0]);
    REC_COPY(uc3[0].comname, name.c_str());
    REC_COPY(uc3[0].comdate1, date.c_str());
    REC_COPY(uc3[0].comampm, "am");
    REC_COPY(uc3[0].comtime1, "0930");
    REC_COPY(uc3[0].commode, "Call");
    REC_COPY(uc3[0].comdetail, detail.c_str());
    ASSERT_EQ(DT_ADREC(DB_COMMENTS), 0);
  });
}

std::vector<std::string> SyncTest::Dump(const std::string& dir, const char* kind) {
  std::ostringstream out;
  datatool::Dump(dir, kind, out);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  std::string line;
  // Dropped even when no records follow, so a kind without records gives an empty vector.
  std::getline(in, line);  // the field names
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Main runs in this process, so LastRequestCount can be asked afterwards. Each call replaces out_
// and err_, which therefore describe the latest sync alone.
int SyncTest::Sync(std::vector<std::string> args) {
  std::ostringstream out, err;
  int st = orvsync::Main(args, out, err);
  out_ = out.str();
  err_ = err.str();
  return st;
}

}  // namespace sync_test
