// The POSIX files behind a test's hand: each write goes through Write (a
// test fails it as it likes) and the files' views can be taken away, so
// that every read is a pread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/isam/file_io.h"

namespace datatest {

class PosixWrapFs : public isam::FileSystem {
 public:
  bool views = true;

  // Writes through to the file, unless a test says otherwise.
  virtual int Write(isam::File* file, uint64_t off, const void* buf, size_t n) {
    return file->WriteAt(off, buf, n);
  }

  int Open(const std::string& p, isam::OpenMode m, std::unique_ptr<isam::File>* out) override {
    std::unique_ptr<isam::File> f;
    int err = isam::PosixFileSystem()->Open(p, m, &f);
    if (!err) out->reset(new Wrapped(std::move(f), this));
    return err;
  }
  int Remove(const std::string& p) override { return isam::PosixFileSystem()->Remove(p); }
  int Rename(const std::string& a, const std::string& b) override {
    return isam::PosixFileSystem()->Rename(a, b);
  }
  int SyncDir(const std::string& p) override { return isam::PosixFileSystem()->SyncDir(p); }
  int Exists(const std::string& p) override { return isam::PosixFileSystem()->Exists(p); }

 private:
  class Wrapped : public isam::File {
   public:
    Wrapped(std::unique_ptr<isam::File> f, PosixWrapFs* fs) : f_(std::move(f)), fs_(fs) {}
    int ReadAt(uint64_t o, void* b, size_t n, size_t* g) override { return f_->ReadAt(o, b, n, g); }
    int WriteAt(uint64_t o, const void* b, size_t n) override { return fs_->Write(f_.get(), o, b, n); }
    int Sync() override { return f_->Sync(); }
    int Size(uint64_t* s) override { return f_->Size(s); }
    int Truncate(uint64_t s) override { return f_->Truncate(s); }
    int Lock() override { return f_->Lock(); }
    int Close() override { return f_->Close(); }
    const uint8_t* View(uint64_t* size) override { return fs_->views ? f_->View(size) : nullptr; }

   private:
    std::unique_ptr<isam::File> f_;
    PosixWrapFs* fs_;
  };
};

}  // namespace datatest
