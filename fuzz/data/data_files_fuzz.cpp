// Opening and scanning a directory whose data and key files are fuzzed
// images: the record layer's open, its reads in both directions, one change,
// the close, the engine's integrity check and the maintenance tool's walk
// must never crash, hang or touch a file other than the store's own.
//
// Input: one byte choosing the pair (bit 0 clear: kdb001, one key; set:
// kdb003, three keys), whether to rebuild (bit 1) and whether the files
// offer no view, so that the engine reads them with ReadAt (bit 2), four bytes
// (little-endian) of data-file length, the data file's image, then the key
// file's image. The files live in memory; every path the engine asks for is
// checked against the store's file names. With bit 1 the images are also
// written into a directory below the current one and `orvalis-data rebuild`
// runs there: when it reports success, `check` must find the files sound.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/db.h"
#include "data/isam/check.h"
#include "data/isam/file_io.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/schema.h"
#include "tools/data_tool.h"
#include "tools/pairs.h"
#include "tools/walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MemFile : public isam::File {
 public:
  MemFile(std::shared_ptr<Bytes> b, bool view) : b_(std::move(b)), view_(view) {}
  int ReadAt(uint64_t off, void* buf, size_t n, size_t* got) override {
    *got = 0;
    if (n == 0 || off >= b_->size()) return 0;  // a read of nothing may come with no buffer
    *got = std::min<size_t>(n, b_->size() - off);
    std::memcpy(buf, b_->data() + off, *got);
    return 0;
  }
  int WriteAt(uint64_t off, const void* buf, size_t n) override {
    if (n == 0) return 0;
    if (off + n > (64u << 20)) return ENOSPC;  // a bounded disk
    if (b_->size() < off + n) b_->resize(off + n);
    std::memcpy(b_->data() + off, buf, n);
    return 0;
  }
  int Sync() override { return 0; }
  int Size(uint64_t* s) override {
    *s = b_->size();
    return 0;
  }
  int Truncate(uint64_t s) override {
    if (s > (64u << 20)) return EFBIG;
    b_->resize(s);
    return 0;
  }
  int Lock() override { return 0; }
  int Close() override { return 0; }
  const uint8_t* View(uint64_t* size) override {
    if (!view_ || b_->empty()) return nullptr;
    *size = b_->size();
    return b_->data();
  }

 private:
  std::shared_ptr<Bytes> b_;
  bool view_;
};

class MemFs : public isam::FileSystem {
 public:
  std::map<std::string, std::shared_ptr<Bytes>> files;
  bool views = true;

  static void Allowed(const std::string& path) {
    static const std::set<std::string> names = [] {
      std::set<std::string> n;
      for (int i = 0; i < DTSIFILS_COUNT; ++i) {
        n.insert(std::string(DTSIFILS[i].pfilnam) + ".dat");
        n.insert(std::string(DTSIFILS[i].pfilnam) + ".idx");
      }
      return n;
    }();
    if (!names.count(path)) std::abort();  // a path outside the store's own files
  }
  int Open(const std::string& path, isam::OpenMode mode, std::unique_ptr<isam::File>* out) override {
    Allowed(path);
    auto it = files.find(path);
    if (mode == isam::OpenMode::kCreateNew) {
      if (it != files.end()) return EEXIST;
      it = files.emplace(path, std::make_shared<Bytes>()).first;
    } else if (it == files.end()) {
      return ENOENT;
    }
    out->reset(new MemFile(it->second, views));
    return 0;
  }
  int Remove(const std::string& path) override {
    Allowed(path);
    return files.erase(path) ? 0 : ENOENT;
  }
  int Rename(const std::string& from, const std::string& to) override {
    Allowed(from);
    Allowed(to);
    return EPERM;
  }
  int SyncDir(const std::string& path) override {
    Allowed(path);
    return 0;
  }
  int Exists(const std::string& path) override {
    Allowed(path);
    return files.count(path) ? 0 : ENOENT;
  }
};

void Scan(int key) {
  int steps = 0;
  for (int st = DT_FSREC(key); st == 0 && steps < 5000; st = DT_NXREC(key)) ++steps;
  for (int st = DT_PVREC(key); st == 0 && steps < 10000; st = DT_PVREC(key)) ++steps;
  char target[200];
  std::memset(target, 'A', sizeof target);
  if (DT_FSSET(key, target, 1) == 0)
    for (int st = 0; st == 0 && steps < 15000; st = DT_NXSET(key)) ++steps;
  DT_EQREC(key, target);
}

void WriteAll(const std::string& path, const uint8_t* p, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (n && std::fwrite(p, 1, n, f) != n) std::abort();
  std::fclose(f);
}

// The rebuild on real files in a directory of this process's own.
void RebuildThenCheck(const char* base, const uint8_t* data, uint32_t dat_len, size_t size) {
  static const std::string dir = [] {
    char t[] = "./rebuild-fuzz-XXXXXX";
    if (!mkdtemp(t)) std::abort();
    return std::string(t);
  }();
  std::system(("rm -f " + dir + "/*").c_str());
  WriteAll(dir + "/" + base + ".dat", data, dat_len);
  WriteAll(dir + "/" + base + ".idx", data + dat_len, size - dat_len);
  std::ostringstream rebuilt, checked;
  int rb = datatool::Rebuild(dir, rebuilt);
  int ck = datatool::Check(dir, checked);
  if (rb == 0 && ck != 0) {
    std::fprintf(stderr, "rebuild reported success, check did not:\n%s%s", rebuilt.str().c_str(),
                 checked.str().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  bool schedule = data[0] & 1;
  uint32_t dat_len = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16 |
                                           static_cast<uint32_t>(data[4]) << 24);
  data += 5;
  size -= 5;
  if (dat_len > size) dat_len = static_cast<uint32_t>(size);
  const char* base = schedule ? "kdb003" : "kdb001";

  MemFs fs;
  fs.views = !(data[-5] & 4);
  fs.files[std::string(base) + ".dat"] = std::make_shared<Bytes>(data, data + dat_len);
  fs.files[std::string(base) + ".idx"] = std::make_shared<Bytes>(data + dat_len, data + size);
  isam::FileSystem* old = isam::SetFileSystem(&fs);
  DataStore_SetSyncing(false);

  // The integrity check and the tool's walk on the images as given.
  int index = schedule ? 2 : 1;
  const DT_FileDef& def = DTSIFILS[index];
  isam::CheckTarget target;
  target.data_path = std::string(base) + ".dat";
  target.key_path = std::string(base) + ".idx";
  target.record_length = def.dreclen;
  for (int k = 0; k < def.dnumidx; ++k) target.key_lengths.push_back(def.ix[k].ikeylen);
  datatool::Pair pair;
  pair.def = &def;
  target.key_of = [&pair](int k, const uint8_t* rec, uint8_t* out) { pair.KeyValue(k, rec, out); };
  isam::CheckFiles(target, &fs);
  {
    std::unique_ptr<isam::File> f;
    if (fs.Open(target.data_path, isam::OpenMode::kReadOnly, &f) == 0) {
      datatool::WalkResult walk;
      datatool::WalkDataFile(f.get(), static_cast<uint32_t>(def.dreclen), &walk,
                             [](const datatool::Block&) { return true; });
    }
  }

  // The program's open, reads and one change.
  DataStore_ResetForTests();
  if (DT_SETTY(1) == 0 && DT_IFILS(10, 0, 4) == 0 && DT_ALIGN(0) == 0) {
    int key = schedule ? DB_DATE1_IDX : DB_LAST_IDX;
    Scan(key);
    if (schedule) {
      Scan(DB_NAME1_IDX);
      Scan(DB_DANA1_IDX);
    }
    int file = schedule ? DB_SCHEDULE : DB_ADDRESS;
    if (DT_FSREC(key) == 0) DT_DLREC(file);
    std::memset(&uc0[0], 0, sizeof(UC0));
    std::memset(&uc1[0], 0, sizeof(UC1));
    std::strcpy(uc0[0].last, "Fuzz");
    std::strcpy(uc1[0].name, "Fuzz");
    DT_ADREC(file);
    CLISAM();
  }
  DataStore_ResetForTests();
  isam::SetFileSystem(old);

  if (data[-5] & 2) RebuildThenCheck(base, data, dat_len, size);
  return 0;
}
