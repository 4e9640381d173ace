// Seeded random record changes on the address book (one key) and the
// schedule (three keys), a model of what the files must hold, and the
// recovery check that the fault and crash tests share: reopen, rebuild where
// the files are refused as not closed, `orvalis-data check`, and compare the
// records on disk with the model.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace faults {

using Bytes = std::vector<uint8_t>;

struct Change {
  enum Kind { kAdd, kRewrite, kDelete } kind = kAdd;
  int file = 0;   // DB_ADDRESS or DB_SCHEDULE
  Bytes record;   // the new record, padded (add, rewrite)
  Bytes target;   // the first key's value of the record changed (rewrite, delete)
  std::string Describe() const;
};

// What the data files must hold: per data file, first key value -> record.
class Model {
 public:
  void Apply(const Change& c);
  const std::map<Bytes, Bytes>& Records(int file) const;
  size_t size() const;
  std::map<int, std::multiset<Bytes>> Expected() const;

 private:
  std::map<int, std::map<Bytes, Bytes>> files_;
};

// Changes that the store accepts (every key value stays unique).
class Workload {
 public:
  explicit Workload(uint64_t seed) : rng_(seed) {}
  // Only rewrites of one address-book entry, its keys kept: journal entries
  // all of one size, each undoing the bytes of the ones before.
  static Workload RewritesOfOneEntry(uint64_t seed) {
    Workload w(seed);
    w.one_entry_ = true;
    return w;
  }
  Change Next(const Model& m);

 private:
  Bytes Address(uint32_t id);
  Bytes Schedule(uint32_t id);
  std::mt19937_64 rng_;
  uint32_t serial_ = 0;
  bool one_entry_ = false;
};

// The first key's value of a record of `file`.
Bytes PrimaryKey(int file, const Bytes& record);

// Through the record layer, as the windows do: 0 or the first failing status.
int Perform(const Change& c);

// DT_SETTY, DT_IFILS and DT_ALIGN in the current directory: 0 or a status.
int OpenStore();

// Active records of every data file in `dir`, by data file number, read with
// the maintenance tool's walk.
std::map<int, std::multiset<Bytes>> RecordsIn(const std::string& dir);

// What a directory holds after a fault, judged by the shared recovery check.
enum class Verdict {
  kOk,       // the records are those before the failed change or after it
  kLostAck,  // a change acknowledged before the fault is missing
  kTorn,     // a record on disk that was never written whole (part new, part old)
  kCorrupt,  // the start refuses for another reason than 14, or check fails
};
const char* VerdictName(Verdict v);

// The shared recovery check, in the current directory (the engine on the
// POSIX files): open, rebuild when refused with 14, `check`, reopen, and the
// records equal `before` or (when given) `after`. `why` receives the details
// of any verdict but kOk.
Verdict Judge(const Model& before, const Model* after, std::string* why);
::testing::AssertionResult Recovers(const Model& before, const Model* after);

// Removes every regular file of the current directory.
void ClearCurrentDir();

// A fresh directory under the test's temporary directory, made current.
std::string EnterFreshDir(const std::string& name);

}  // namespace faults
