// The engine alone, with a layout of the test's own: a seeded random run of
// adds, rewrites, deletes and seeks compared with a std::map per key, on
// keys long enough that nodes hold only four entries (deep trees, many
// splits and frees), then the integrity check and a reopen.
#include "data/isam/isam.h"

#include <map>
#include <random>

#include "data/isam/check.h"
#include "tests/data/test_util.h"

namespace datatest {
namespace {

// The last 27 bytes belong to neither key: 115 + 8 = 123, and 123 up to 149 is filler. A record
// can therefore change while both its keys stay the same.
constexpr int kRecLen = 150;
constexpr int kKeyA = 115;  // capacity 4 entries per node
constexpr int kKeyB = 8;

// Record: [0..115) key A text, [115..123) key B text, the rest filler.
std::string MakeRecord(std::mt19937& rng) {
  // Key A is a short text padded with 'a', which sorts above the digits. K1 padded this way comes
  // after K10 and K1999, so the order of the numbers is not the order of the keys.
  std::string r(kRecLen, '.');
  for (int i = 0; i < kKeyA; ++i) r[static_cast<size_t>(i)] = 'a';
  // The small ranges, 4000 values for key A and 3000 for key B, make duplicates turn up while the
  // store fills, so the refusals get tested too.
  int n = static_cast<int>(rng() % 4000);
  std::string a = "K" + std::to_string(n);
  std::memcpy(&r[0], a.data(), a.size());
  std::string b = std::to_string(rng() % 3000);
  // At most four digits come in, so the resize to 8 pads with blanks and cuts nothing off.
  b.resize(kKeyB, ' ');
  std::memcpy(&r[kKeyA], b.data(), kKeyB);
  // A random last byte lets the final read notice a rewrite that moved the keys but left the old
  // record bytes.
  r[kRecLen - 1] = static_cast<char>('A' + rng() % 26);
  return r;
}

isam::FileDesc Desc() {
  isam::FileDesc d;
  d.data_path = "t.dat";
  d.key_path = "t.idx";
  d.record_length = kRecLen;
  d.growth = 4096;
  d.mode = 1;
  // The order here numbers the keys: with the data file as 0, key A is sought as 1 and key B as 2.
  // Target() must name the same paths, record length and key lengths.
  d.key_lengths = {kKeyA, kKeyB};
  d.definition = {'F', 'C', '!', 'D', 'E', 'F'};
  return d;
}

isam::CheckTarget Target() {
  isam::CheckTarget s;
  s.data_path = "t.dat";
  s.key_path = "t.idx";
  s.record_length = kRecLen;
  s.key_lengths = {kKeyA, kKeyB};
  // Cuts the keys out of a stored record at the same places as the lambda `key` in the test, so
  // check and run agree on what a record's keys are.
  s.key_of = [](int k, const uint8_t* rec, uint8_t* out) {
    if (k == 0)
      std::memcpy(out, rec, kKeyA);
    else
      std::memcpy(out, rec + kKeyA, kKeyB);
  };
  return s;
}

using DataEngine = StoreTest;

// Half the steps add, two in ten delete, one in ten rewrites and two in ten seek. The model
// changes only after the engine has given the expected status, so a refused change that left
// something behind shows up in a later seek, in the check or in the reopened walk. The fixed seed
// makes a failing step repeatable.
TEST_F(DataEngine, RandomChangesMatchAModelOfEachKey) {
  const unsigned seed = 20261222;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  isam::Engine e;
  ASSERT_EQ(e.Start(10, 4, 512), 0);
  ASSERT_EQ(e.Create(Desc()), 0);
  int no = -1;
  ASSERT_EQ(e.Open(Desc(), -1, true, &no), 0);
  ASSERT_EQ(no, 0);

  // recs and both maps in model describe one state: an add, delete or rewrite that succeeds has to
  // update all three.
  std::map<uint32_t, std::string> recs;          // position -> record
  std::map<std::string, uint32_t> model[2];      // key value -> position
  auto key = [](const std::string& r, int k) {
    return k == 0 ? r.substr(0, kKeyA) : r.substr(kKeyA, kKeyB);
  };
  // The pointer is good only as long as its string, which is why the callers keep the keys in
  // named locals until the engine call is over.
  auto u8 = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };

  for (int step = 0; step < 6000; ++step) {
    int op = static_cast<int>(rng() % 10);
    // An empty store forces an add, whatever was drawn. Without that, the delete and rewrite
    // branches would take a remainder by zero.
    if (op < 5 || recs.empty()) {  // add
      std::string r = MakeRecord(rng);
      std::string ka = key(r, 0), kb = key(r, 1);
      const uint8_t* keys[2] = {u8(ka), u8(kb)};
      uint32_t pos = 0;
      int st = e.Add(0, u8(r), keys, &pos);
      // Status 2 means a duplicate. When both keys are taken, key A is expected to be the one
      // reported, so failed_number() must be 1 and not 2.
      int want = model[0].count(ka) ? 2 : model[1].count(kb) ? 2 : 0;
      ASSERT_EQ(st, want) << "add at step " << step;
      if (st == 2) {
        EXPECT_EQ(e.failed_number(), model[0].count(ka) ? 1 : 2);
        continue;
      }
      // The place of a deleted record may come back here, but not that of a record still in the
      // model.
      ASSERT_EQ(recs.count(pos), 0u);
      recs[pos] = r;
      model[0][ka] = pos;
      model[1][kb] = pos;
    } else if (op < 7) {  // delete a random record
      auto it = recs.begin();
      std::advance(it, static_cast<long>(rng() % recs.size()));
      std::string ka = key(it->second, 0), kb = key(it->second, 1);
      const uint8_t* keys[2] = {u8(ka), u8(kb)};
      ASSERT_EQ(e.Delete(0, it->first, keys), 0) << "delete at step " << step;
      model[0].erase(ka);
      model[1].erase(kb);
      recs.erase(it);
    } else if (op < 8) {  // rewrite a random record
      auto it = recs.begin();
      std::advance(it, static_cast<long>(rng() % recs.size()));
      std::string nr = MakeRecord(rng);
      if (rng() % 2) std::memcpy(&nr[0], it->second.data(), kKeyA);  // keep key A
      std::string oa = key(it->second, 0), ob = key(it->second, 1);
      std::string na = key(nr, 0), nb = key(nr, 1);
      const uint8_t* oldk[2] = {u8(oa), u8(ob)};
      const uint8_t* newk[2] = {u8(na), u8(nb)};
      // A key that the rewrite leaves alone is found in the model too, under this very record, so
      // it counts as a duplicate only when it differs from the old one.
      bool dup = (na != oa && model[0].count(na)) || (nb != ob && model[1].count(nb));
      int st = e.Rewrite(0, it->first, u8(nr), oldk, newk);
      ASSERT_EQ(st, dup ? 2 : 0) << "rewrite at step " << step;
      if (dup) continue;
      // Both old keys go before the new ones come in. In the other order, a key that did not
      // change would be erased right after it was stored.
      model[0].erase(oa);
      model[1].erase(ob);
      model[0][na] = it->first;
      model[1][nb] = it->first;
      it->second = nr;
    } else {  // seeks around a random value
      int k = static_cast<int>(rng() % 2);
      std::string probe = key(MakeRecord(rng), k);
      auto& m = model[k];
      std::vector<uint8_t> found(probe.size());
      uint32_t pos = 0;
      struct Case {
        isam::SeekMode mode;
        std::map<std::string, uint32_t>::iterator want;
      };
      // With keys 10, 20, 30 and probe 20, lower is 20 and upper is 30, so less-or-equal wants 20
      // and less wants 10. With probe 25 both are 30, and both backward modes want 20.
      auto lower = m.lower_bound(probe), upper = m.upper_bound(probe);
      // There is nothing before the first entry, so m.end() is returned, which the loop below
      // reads as "expect 101". An empty map takes the same way.
      auto before = [&](std::map<std::string, uint32_t>::iterator i) {
        return i == m.begin() ? m.end() : std::prev(i);
      };
      Case cases[] = {
          {isam::SeekMode::kGreaterEq, lower},
          {isam::SeekMode::kGreater, upper},
          {isam::SeekMode::kLessEq, before(upper)},
          {isam::SeekMode::kLess, before(lower)},
          {isam::SeekMode::kEqual, m.find(probe)},
          {isam::SeekMode::kFirst, m.begin()},
          {isam::SeekMode::kLast, m.empty() ? m.end() : std::prev(m.end())},
      };
      for (const Case& c : cases) {
        int st = e.Seek(1 + k, c.mode, u8(probe), found.data(), &pos);
        if (c.want == m.end()) {
          ASSERT_EQ(st, 101) << "seek mode " << static_cast<int>(c.mode) << " step " << step;
        } else {
          ASSERT_EQ(st, 0) << "seek mode " << static_cast<int>(c.mode) << " step " << step;
          EXPECT_EQ(std::string(found.begin(), found.end()), c.want->first);
          EXPECT_EQ(pos, c.want->second);
        }
      }
    }
  }
  EXPECT_EQ(e.Count(0), recs.size());
  for (auto& [pos, r] : recs) {
    std::string got(kRecLen, '\0');
    ASSERT_EQ(e.Read(0, pos, reinterpret_cast<uint8_t*>(got.data())), 0);
    EXPECT_EQ(got, r);
  }
  ASSERT_EQ(e.CloseAll(), 0);

  isam::CheckReport report = isam::CheckFiles(Target());
  for (const auto& p : report.problems) ADD_FAILURE() << p.file << "@" << p.offset << ": " << p.what;
  EXPECT_EQ(report.active, recs.size());

  // Reopened, each key still walks the model's order.
  ASSERT_EQ(e.Start(10, 4, 512), 0);
  ASSERT_EQ(e.Open(Desc(), -1, true, &no), 0);
  for (int k = 0; k < 2; ++k) {
    std::string cur;
    size_t n = 0;
    uint32_t pos;
    std::vector<uint8_t> found(static_cast<size_t>(k == 0 ? kKeyA : kKeyB));
    // First needs no probe, so null is passed. The later seeks start from the key found last.
    int st = e.Seek(1 + k, isam::SeekMode::kFirst, nullptr, found.data(), &pos);
    for (auto it = model[k].begin(); it != model[k].end(); ++it, ++n) {
      ASSERT_EQ(st, 0);
      ASSERT_EQ(std::string(found.begin(), found.end()), it->first);
      EXPECT_EQ(pos, it->second);
      // The probe is copied because found is also the output buffer of the next seek.
      cur.assign(found.begin(), found.end());
      st = e.Seek(1 + k, isam::SeekMode::kGreater, u8(cur), found.data(), &pos);
    }
    // A surplus key in the file would give 0 here; a lost one would have failed inside the loop.
    EXPECT_EQ(st, 101);
    EXPECT_EQ(n, model[k].size());
  }
  ASSERT_EQ(e.CloseAll(), 0);
}

}  // namespace
}  // namespace datatest
