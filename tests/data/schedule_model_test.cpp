// A seeded random run of adds, rewrites, deletes and reads on the schedule
// file (three keys) through the record layer, compared after every call with
// an in-memory model of each key: statuses, isam_fil, buffers 0 and 1, the
// current record and the active set. Walks in key order and in the set run
// several steps at a time and go on across changes, so the cursors they
// leave in the trees are met stale. Then a clean close, the integrity check,
// and a reopen that walks every key in the model's order. Run small, large
// (trees of three levels and more) and without the files' views.
#include <map>
#include <optional>
#include <random>

#include "data/changes.h"
#include "data/db.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/store_check.h"
#include "tests/data/posix_wrap_fs.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

using Image = std::string;  // a padded UC1, 284 bytes

constexpr int kKeys[3] = {DB_DATE1_IDX, DB_NAME1_IDX, DB_DANA1_IDX};

Image Pad(const UC1& r) {
  UC1 p = r;
  char* base = reinterpret_cast<char*>(&p);
  const int widths[] = {9, 3, 5, 21, 36, 161, 2, 2, 9, 36};
  int off = 0;
  for (int w : widths) {
    size_t n = strnlen(base + off, static_cast<size_t>(w - 1));
    std::memset(base + off + n, ' ', static_cast<size_t>(w - 1) - n);
    base[off + w - 1] = '\0';
    off += w;
  }
  return Image(base, sizeof(UC1));
}

Image Unpad(const Image& img) {
  Image u = img;
  const int widths[] = {9, 3, 5, 21, 36, 161, 2, 2, 9, 36};
  int off = 0;
  for (int w : widths) {
    for (int j = w - 2; j >= 0 && u[static_cast<size_t>(off + j)] == ' '; --j) u[static_cast<size_t>(off + j)] = '\0';
    off += w;
  }
  return u;
}

std::string KeyOf(const Image& r, int k) {
  auto f = [&](size_t off, size_t len) { return r.substr(off, len); };
  switch (k) {
    case 0: return f(0, 8) + f(9, 2) + f(12, 4) + f(17, 20) + f(38, 35);
    case 1: return f(38, 35) + f(0, 8) + f(9, 2) + f(12, 4);
    default: return f(237, 1) + f(0, 5) + f(9, 2) + f(12, 4) + f(17, 20) + f(38, 35);
  }
}

class Model {
 public:
  std::map<int, Image> recs;               // id -> image
  std::map<std::string, int> keys[3];      // key value -> id
  enum { kNone, kLive, kDeleted } cur = kNone;
  int cur_id = 0;
  Image cur_image;
  int set_k = -1;
  int set_len = 0;
  std::string set_value;
  int next_id = 1;

  std::optional<int> DupKey(const Image& img, const Image* old) const {
    for (int k = 0; k < 3; ++k) {
      std::string v = KeyOf(img, k);
      if (old && KeyOf(*old, k) == v) continue;
      if (keys[k].count(v)) return k;
    }
    return std::nullopt;
  }
  void Put(int id, const Image& img) {
    recs[id] = img;
    for (int k = 0; k < 3; ++k) keys[k][KeyOf(img, k)] = id;
  }
  void Drop(int id) {
    for (int k = 0; k < 3; ++k) keys[k].erase(KeyOf(recs[id], k));
    recs.erase(id);
  }
};

UC1 RandomEntry(std::mt19937& rng, int persons) {
  static const char* dates[] = {"01-05-92", "12-31-91", "03-03-93", "01-05-93", "07-04-92"};
  static const char* ampm[] = {"am", "pm"};
  static const char* times[] = {"0100", "1230", "0915", "1159"};
  static const char* modes[] = {"Call", "Meeting", "Social", "To do"};
  UC1 r;
  std::memset(&r, 0, sizeof r);
  Set(r.date1, dates[rng() % 5]);
  Set(r.ampm, ampm[rng() % 2]);
  Set(r.time1, times[rng() % 4]);
  Set(r.mode, modes[rng() % 4]);
  Set(r.name, ("Person" + std::to_string(rng() % static_cast<unsigned>(persons))).c_str());
  Set(r.detail, rng() % 3 ? "" : "some detail text");
  Set(r.other, "1");
  Set(r.done, rng() % 2 ? "1" : "2");
  Set(r.desc, rng() % 4 ? "" : "Birthday !!!");
  return r;
}

struct ModelCase {
  const char* name;
  unsigned seed;
  int steps;
  int persons;     // distinct names: few give many refused duplicates, many a large file
  int min_height;  // every key's tree reaches at least this height
  bool views;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class DataScheduleModel : public StoreTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    no_views_.views = false;
    if (!GetParam().views) isam::SetFileSystem(&no_views_);
    startme();
  }

  // After a read: the expected status, and on success the buffers and model.
  void ExpectRead(int st, std::optional<int> id, int key, int step) {
    if (!id) {
      ASSERT_EQ(st, 101) << "step " << step;
      ASSERT_EQ(isam_fil, key) << "step " << step;
      return;
    }
    ASSERT_EQ(st, 0) << "step " << step;
    const Image& img = m_.recs.at(*id);
    ASSERT_EQ(Image(reinterpret_cast<char*>(&uc1[1]), sizeof(UC1)), img) << "buffer 1, step " << step;
    ASSERT_EQ(Image(reinterpret_cast<char*>(&uc1[0]), sizeof(UC1)), Unpad(img)) << "buffer 0, step " << step;
    m_.cur = Model::kLive;
    m_.cur_id = *id;
    m_.cur_image = img;
  }

  std::optional<int> Found(int k, std::map<std::string, int>::iterator it) {
    if (it == m_.keys[k].end()) return std::nullopt;
    return it->second;
  }

  Model m_;
  PosixWrapFs no_views_;  // reads by pread only
};

TEST_P(DataScheduleModel, RandomCallsMatchTheModel) {
  const ModelCase& mc = GetParam();
  SCOPED_TRACE("seed " + std::to_string(mc.seed));
  std::mt19937 rng(mc.seed);
  for (int step = 0; step < mc.steps; ++step) {
    if (HasFatalFailure()) return;
    int op = static_cast<int>(rng() % 20);
    int k = static_cast<int>(rng() % 3);
    int key = kKeys[k];
    auto& mk = m_.keys[k];
    if (op < 6) {  // add
      uc1[0] = RandomEntry(rng, mc.persons);
      UC1 filled = uc1[0];
      Image img = Pad(uc1[0]);
      int st = DT_ADREC(DB_SCHEDULE);
      ASSERT_EQ(std::memcmp(&uc1[2], &filled, sizeof(UC1)), 0) << "buffer 2, step " << step;
      ASSERT_EQ(Image(reinterpret_cast<char*>(&uc1[0]), sizeof(UC1)), img) << "padded, step " << step;
      if (auto dup = m_.DupKey(img, nullptr)) {
        ASSERT_EQ(st, 2) << "step " << step;
        ASSERT_EQ(isam_fil, kKeys[*dup]) << "step " << step;
        continue;
      }
      ASSERT_EQ(st, 0) << "step " << step;
      int id = m_.next_id++;
      m_.Put(id, img);
      m_.cur = Model::kLive;
      m_.cur_id = id;
      m_.cur_image = img;
    } else if (op < 8) {  // rewrite the current record with some fields changed
      UC1 r = RandomEntry(rng, mc.persons);
      if (m_.cur == Model::kLive && rng() % 2) {  // keep the name and date: only key 4/6 move
        std::memcpy(r.name, m_.cur_image.data() + 38, 35);
        std::memcpy(r.date1, m_.cur_image.data(), 8);
      }
      uc1[0] = r;
      Image img = Pad(r);
      int st = DT_RWREC(DB_SCHEDULE);
      if (m_.cur != Model::kLive) {
        ASSERT_EQ(st, 100) << "step " << step;
        continue;
      }
      Image old = m_.recs.at(m_.cur_id);
      if (auto dup = m_.DupKey(img, &old)) {
        ASSERT_EQ(st, 2) << "step " << step;
        ASSERT_EQ(isam_fil, kKeys[*dup]) << "step " << step;
        continue;
      }
      ASSERT_EQ(st, 0) << "step " << step;
      m_.Drop(m_.cur_id);
      m_.Put(m_.cur_id, img);
      m_.cur_image = img;
    } else if (op < 10) {  // delete the current record
      int st = DT_DLREC(DB_SCHEDULE);
      if (m_.cur != Model::kLive) {
        ASSERT_EQ(st, 100) << "step " << step;
        continue;
      }
      ASSERT_EQ(st, 0) << "step " << step;
      m_.Drop(m_.cur_id);
      m_.cur = Model::kDeleted;
    } else if (op < 11) {
      ExpectRead(DT_FSREC(key), Found(k, mk.begin()), key, step);
    } else if (op < 14) {  // step on from the current record along key k, a few times
      bool next = op < 13;
      for (int walk = static_cast<int>(rng() % 12); walk >= 0 && !HasFatalFailure(); --walk) {
        int st = next ? DT_NXREC(key) : DT_PVREC(key);
        if (m_.cur == Model::kNone) {
          ASSERT_EQ(st, 100) << "step " << step;
          break;
        }
        std::string v = KeyOf(m_.cur_image, k);
        auto it = next ? mk.upper_bound(v) : mk.lower_bound(v);
        if (!next) it = it == mk.begin() ? mk.end() : std::prev(it);
        ExpectRead(st, Found(k, it), key, step);
      }
    } else if (op < 15) {  // exact read of a stored or a random value
      std::string v = (!m_.recs.empty() && rng() % 2)
                          ? KeyOf(std::next(m_.recs.begin(), static_cast<long>(rng() % m_.recs.size()))->second, k)
                          : KeyOf(Pad(RandomEntry(rng, mc.persons)), k);
      ExpectRead(DT_EQREC(key, v.c_str()), Found(k, mk.find(v)), key, step);
    } else if (op < 17) {  // a new set on a prefix of some value
      std::string v = KeyOf(Pad(RandomEntry(rng, mc.persons)), k);
      int len = static_cast<int>(rng() % 12);
      int st = DT_FSSET(key, v.c_str(), len);
      std::string lo = v.substr(0, static_cast<size_t>(len)) + std::string(v.size() - static_cast<size_t>(len), '\0');
      auto it = mk.lower_bound(lo);
      if (it != mk.end() && it->first.compare(0, static_cast<size_t>(len), v, 0, static_cast<size_t>(len)) != 0)
        it = mk.end();
      m_.set_k = -1;
      ExpectRead(st, Found(k, it), key, step);
      if (it != mk.end()) {
        m_.set_k = k;
        m_.set_len = len;
        m_.set_value = it->first;
      }
    } else {  // step in the set a few times, sometimes on the wrong key
      bool next = op < 19;
      int sk = (m_.set_k >= 0 && rng() % 4) ? m_.set_k : k;
      for (int walk = static_cast<int>(rng() % 12); walk >= 0 && !HasFatalFailure(); --walk) {
        int st = next ? DT_NXSET(kKeys[sk]) : DT_PVSET(kKeys[sk]);
        if (m_.set_k < 0 || sk != m_.set_k) {
          ASSERT_EQ(st, 118) << "step " << step;
          ASSERT_EQ(isam_fil, kKeys[sk]);
          break;
        }
        auto& sm = m_.keys[sk];
        auto it = next ? sm.upper_bound(m_.set_value) : sm.lower_bound(m_.set_value);
        if (!next) it = it == sm.begin() ? sm.end() : std::prev(it);
        if (it != sm.end() &&
            it->first.compare(0, static_cast<size_t>(m_.set_len), m_.set_value, 0, static_cast<size_t>(m_.set_len)) != 0)
          it = sm.end();
        ExpectRead(st, Found(sk, it), kKeys[sk], step);
        if (it != sm.end()) m_.set_value = it->first;
      }
    }
    ASSERT_EQ(DATENT(DB_SCHEDULE), static_cast<int32_t>(m_.recs.size())) << "step " << step;
  }
  ASSERT_GT(m_.recs.size(), 100u);
  closeme();
  ASSERT_EQ(error, 0);
  std::vector<uint8_t> idx = ReadFile("kdb003.idx");
  ASSERT_GE(idx.size(), 512u);
  for (int k = 0; k < 3; ++k)
    EXPECT_GE(U16(idx, static_cast<size_t>(k) * 128 + 76), mc.min_height) << "height of key " << k;
  std::vector<isam::Problem> problems = DT_CheckStore(".");
  for (const auto& p : problems) ADD_FAILURE() << p.file << "@" << p.offset << ": " << p.what;

  DataStore_ResetForTests();
  DataStore_SetSyncing(false);
  startme();
  for (int k = 0; k < 3; ++k) {
    auto it = m_.keys[k].begin();
    int st = DT_FSREC(kKeys[k]);
    for (; it != m_.keys[k].end(); ++it, st = DT_NXREC(kKeys[k])) {
      ASSERT_EQ(st, 0);
      ASSERT_EQ(Image(reinterpret_cast<char*>(&uc1[1]), sizeof(UC1)), m_.recs.at(it->second));
    }
    EXPECT_EQ(st, 101);
  }
  closeme();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DataScheduleModel,
    ::testing::Values(ModelCase{"Small", 1992, 4000, 30, 2, true},
                      ModelCase{"ThreeLevelsAndMore", 2024, 30000, 4000, 3, true},
                      ModelCase{"WithoutViews", 77, 6000, 400, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace datatest
