// The side-effect-free reads and the change notices: the same answers as
// the record layer's set reads, with a browse in progress left exactly as
// it was.
#include <algorithm>
#include <string>
#include <vector>

#include "data/changes.h"
#include "data/db.h"
#include "data/read_only.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/watch.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

// Reads one schedule store in two ways: the DT_ calls work through the shared buffers uc1 and a
// remembered position, the RO_ calls fill a record and a cursor that the caller owns. SetUp stores
// seven records, and the tests compare both ways as text lines, then step on with DT_ to show that
// its place survived. The counts and lists expected below rest on those seven, so another record
// changes several tests.
class ReadOnly : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    startme();
    // Distinct names: the done/month-day key refuses two alike.
    for (const char* d : {"05-17-55", "05-17-62", "05-17-93", "05-18-93", "12-05-60", "12-05-93"})
      ASSERT_EQ(Add(d, "am", "0900", "Call", (std::string("Jones ") + d).c_str()), 0);
    ASSERT_EQ(Add("05-17-93", "pm", "0100", "Meeting", "Adams", "Birthday !!!"), 0);
  }
  // Goes through uc1[0], so it overwrites whatever a browse had shown there. The zeroing comes
  // first because a field not set here would otherwise be stored with the text of an earlier
  // record.
  static int Add(const char* date, const char* ampm, const char* time, const char* mode,
                 const char* name, const char* desc = "") {
    std::memset(&uc1[0], 0, sizeof(UC1));
    Set(uc1[0].date1, date);
    Set(uc1[0].ampm, ampm);
    Set(uc1[0].time1, time);
    Set(uc1[0].mode, mode);
    Set(uc1[0].name, name);
    Set(uc1[0].desc, desc);
    Set(uc1[0].done, "1");
    Set(uc1[0].other, "1");
    return DT_ADREC(DB_SCHEDULE);
  }
  static std::string Line(const UC1& r) {
    return std::string(r.date1) + "|" + r.ampm + r.time1 + "|" + r.name + "|" + r.desc;
  }
  // The set of a prefix as the record layer walks it, and as RO_ does.
  static std::vector<std::string> LayerSet(const std::string& prefix) {
    // A nonzero status ends the loop, an error as much as the end of the set. The walk replaces
    // the active set and uc1[0], so it can't be used while a browse is to be protected.
    std::vector<std::string> out;
    for (int st = DT_FSSET(DB_DATE1_IDX, prefix.c_str(), int(prefix.size())); st == 0;
         st = DT_NXSET(DB_DATE1_IDX))
      out.push_back(Line(uc1[0]));
    return out;
  }
  static std::vector<std::string> QuietSet(const std::string& prefix) {
    std::vector<std::string> out;
    UC1 r;
    RO_Cursor c;
    for (int st = RO_First(DB_DATE1_IDX, prefix.c_str(), int(prefix.size()), &r, sizeof r, &c);
         st == 0; st = RO_Next(&c, &r, sizeof r))
      out.push_back(Line(r));
    return out;
  }
};

TEST_F(ReadOnly, SetsMatchTheRecordLayersSetReads) {
  // Of the seven records these prefixes match 7, 4, 2, 5, 1, 0 and 0.
  for (const char* prefix : {"", "05-17", "05-17-93", "05-1", "12-05-60", "12-05-61", "13"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(QuietSet(prefix), LayerSet(prefix));
    EXPECT_EQ(RO_Exists(DB_DATE1_IDX, prefix, int(std::strlen(prefix))),
              LayerSet(prefix).empty() ? 0 : 1);
  }
  EXPECT_EQ(QuietSet("05-17-93"),
            (std::vector<std::string>{"05-17-93|am0900|Jones 05-17-93|", "05-17-93|pm0100|Adams|Birthday !!!"}));
  // Exact lookup by the whole key image.
  UC1 r;
  std::string key = KeyImage({{"12-05-60", 8}, {"am", 2}, {"0900", 4}, {"Call", 20}, {"Jones 12-05-60", 35}});
  ASSERT_EQ(RO_Equal(DB_DATE1_IDX, key.c_str(), &r, sizeof r), 0);
  EXPECT_EQ(Line(r), "12-05-60|am0900|Jones 12-05-60|");
  // Byte 7 is the last digit of the date, so the key now asks for 12-05-61. The call takes no
  // length: all 69 bytes (8+2+4+20+35) have to match.
  key[7] = '1';
  EXPECT_EQ(RO_Equal(DB_DATE1_IDX, key.c_str(), &r, sizeof r), DT_NOT_FOUND);
}

TEST_F(ReadOnly, ABrowseInProgressKeepsItsSetItsCurrentRecordAndItsBuffers) {
  ASSERT_EQ(DT_FSSET(DB_DATE1_IDX, "05-17", 5), 0);  // 05-17-55
  ASSERT_EQ(DT_NXSET(DB_DATE1_IDX), 0);              // 05-17-62
  UC1 shown[3];
  std::memcpy(shown, uc1, sizeof uc1);
  // Markers: the RO_ calls below succeed, run out, miss and are refused, and a write to either
  // variable on one of those paths would show.
  isam_fil = 77;
  isam_err = 88;

  UC1 r;
  RO_Cursor c;
  ASSERT_EQ(RO_First(DB_DATE1_IDX, "12-05", 5, &r, sizeof r, &c), 0);
  while (RO_Next(&c, &r, sizeof r) == 0) {}
  EXPECT_EQ(RO_First(DB_DATE1_IDX, "99", 2, &r, sizeof r, &c), DT_NOT_FOUND);
  EXPECT_EQ(RO_Exists(DB_NAME1_IDX, "Adams", 5), 1);
  EXPECT_EQ(RO_First(DB_DATE1_IDX, "", 0, &r, 10, &c), DT_WRONG_KIND);  // buffer too small

  EXPECT_EQ(std::memcmp(shown, uc1, sizeof uc1), 0);
  EXPECT_EQ(isam_fil, 77);
  EXPECT_EQ(isam_err, 88);
  ASSERT_EQ(DT_NXSET(DB_DATE1_IDX), 0);  // the set goes on where it was
  EXPECT_EQ(Line(uc1[0]), "05-17-93|am0900|Jones 05-17-93|");
  // The names are Jones plus the date, so Jones 05-18-93 follows Jones 05-17-93 in name order. The
  // step starts from the record just read by the set, not from those read quietly.
  ASSERT_EQ(DT_NXREC(DB_NAME1_IDX), 0);  // and so does the current record
  EXPECT_EQ(Line(uc1[0]), "05-18-93|am0900|Jones 05-18-93|");
  // A rewrite still acts on the record the browse reached.
  std::strcpy(uc1[0].desc, "moved");
  ASSERT_EQ(DT_RWREC(DB_SCHEDULE), 0);
  EXPECT_EQ(QuietSet("05-18"), (std::vector<std::string>{"05-18-93|am0900|Jones 05-18-93|moved"}));
}

int Collect(const void* rec, void* data) {
  auto* out = static_cast<std::vector<std::string>*>(data);
  const UC1& r = *static_cast<const UC1*>(rec);
  out->push_back(std::string(r.date1) + "|" + r.ampm + r.time1 + "|" + r.name + "|" + r.desc);
  // Nonzero lets RO_Scan go on, zero stops it. With 99 strings already in the vector, the first
  // record makes 100 and ends the pass.
  return out->size() < 100;
}

TEST_F(ReadOnly, AScanVisitsEveryActiveRecordOnce) {
  ASSERT_EQ(DT_EQREC(DB_NAME1_IDX, KeyImage({{"Jones 05-18-93", 35}, {"05-18-93", 8}, {"am", 2},
                                             {"0900", 4}}).c_str()), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);  // a deleted place in the file
  std::vector<std::string> scanned;
  ASSERT_EQ(RO_Scan(DB_SCHEDULE, Collect, &scanned), 0);
  std::vector<std::string> all = QuietSet("");
  // The scan follows no key, so its lines are sorted before the comparison. QuietSet returns date
  // order, which for this data is the sorted order of the lines too.
  std::sort(scanned.begin(), scanned.end());
  EXPECT_EQ(scanned, all);
  EXPECT_EQ(all.size(), 6u);
  // The visitor can stop the pass.
  scanned.assign(99, "");
  ASSERT_EQ(RO_Scan(DB_SCHEDULE, Collect, &scanned), 0);
  EXPECT_EQ(scanned.size(), 100u);
  EXPECT_EQ(RO_Scan(DB_DATE1_IDX, Collect, &scanned), DT_WRONG_KIND);
}

TEST_F(ReadOnly, RefusesWhatIsNotAnOpenKey) {
  UC1 r;
  RO_Cursor c;
  EXPECT_EQ(RO_First(DB_SCHEDULE, "", 0, &r, sizeof r, &c), DT_WRONG_KIND);  // a data file
  EXPECT_EQ(RO_First(999, "", 0, &r, sizeof r, &c), DT_WRONG_KIND);
  EXPECT_EQ(RO_First(-1, "", 0, &r, sizeof r, &c), DT_WRONG_KIND);
  EXPECT_EQ(RO_Next(&c, &r, sizeof r), DT_NOT_FOUND);  // never started
  EXPECT_EQ(RO_RecordLength(DB_SCHEDULE), int(sizeof(UC1)));
  EXPECT_EQ(RO_RecordLength(DB_DATE1_IDX), 0);
  closeme();
  EXPECT_EQ(RO_First(DB_DATE1_IDX, "", 0, &r, sizeof r, &c), DT_WRONG_KIND);
  EXPECT_EQ(RO_RecordLength(DB_SCHEDULE), 0);
}

struct Notice {
  int file;
  std::string before, after;  // desc of each image, "-" for none
};
std::vector<Notice> g_notices;
void Record(void*, int file, const void* before, const void* after) {
  // Cuts trailing blanks, so a padded image and an unpadded one compare alike. For a desc of
  // blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves an empty string.
  auto desc = [](const void* p) {
    if (!p) return std::string("-");
    std::string d(static_cast<const UC1*>(p)->desc);
    return d.substr(0, d.find_last_not_of(' ') + 1);
  };
  g_notices.push_back({file, desc(before), desc(after)});
}

TEST_F(ReadOnly, EveryChangeThatSucceedsIsNoticedWithItsImages) {
  // Six changes are tried and three noticed: the duplicate add and the second delete fail, and the
  // last add comes after DT_Unwatch. The list is global, so it is emptied first.
  g_notices.clear();
  int h = DT_Watch(Record, nullptr);
  ASSERT_GT(h, 0);
  ASSERT_EQ(Add("01-01-99", "am", "0100", "Call", "Baker", "new"), 0);
  EXPECT_EQ(Add("01-01-99", "am", "0100", "Call", "Baker", "again"), DT_DUPLICATE);
  ASSERT_EQ(DT_EQREC(DB_DATE1_IDX, KeyImage({{"01-01-99", 8}, {"am", 2}, {"0100", 4},
                                              {"Call", 20}, {"Baker", 35}}).c_str()), 0);
  std::strcpy(uc1[0].desc, "changed");
  ASSERT_EQ(DT_RWREC(DB_SCHEDULE), 0);
  ASSERT_EQ(DT_DLREC(DB_SCHEDULE), 0);
  EXPECT_EQ(DT_DLREC(DB_SCHEDULE), DT_NO_CURRENT);
  DT_Unwatch(h);
  ASSERT_EQ(Add("01-02-99", "am", "0100", "Call", "Baker"), 0);

  ASSERT_EQ(g_notices.size(), 3u);
  EXPECT_EQ(g_notices[0].file, DB_SCHEDULE);
  EXPECT_EQ(g_notices[0].before + "/" + g_notices[0].after, "-/new");
  EXPECT_EQ(g_notices[1].before + "/" + g_notices[1].after, "new/changed");
  EXPECT_EQ(g_notices[2].before + "/" + g_notices[2].after, "changed/-");
}

}  // namespace
}  // namespace datatest
