// POSIX implementation of the engine's file interface.
#include "data/isam/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace isam {
namespace {

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    Unmap();
    if (fd_ >= 0) ::close(fd_);
  }

  int ReadAt(uint64_t off, void* buf, size_t n, size_t* got) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = done;
        return errno;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    *got = done;
    return 0;
  }

  int WriteAt(uint64_t off, const void* buf, size_t n) override { return WriteAll(off, buf, n, 0); }

  int Sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

  // One pwritev2 with RWF_DSYNC: the kernel writes and flushes the range in
  // one call (a write to blocks the file already has needs no journal
  // commit), saving the separate fdatasync of each change. Where the kernel
  // or the file system lacks it, a write and a sync.
  int WriteDurably(uint64_t off, const void* buf, size_t n) override {
#if defined(RWF_DSYNC)
    if (!no_dsync_write_) {
      int err = WriteAll(off, buf, n, RWF_DSYNC);
      if (err != EOPNOTSUPP && err != ENOSYS && err != EINVAL) return err;
      no_dsync_write_ = true;
    }
#endif
    return File::WriteDurably(off, buf, n);
  }

  int Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int Truncate(uint64_t size) override {
    size_known_ = false;  // a failed truncate may still have cut the file
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }

  int Lock() override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // An open-file-description lock belongs to this descriptor, so a check
    // that opens and closes the same file does not release it; plain
    // process locks where the kernel lacks them.
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINVAL) return errno;
    if (::fcntl(fd_, F_SETLK, &fl) == 0) return 0;
    return errno;
  }

  int Close() override {
    Unmap();
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
  }

  // A shared read-only mapping reaches past the end of the file, with room
  // to grow, so most growth needs no new mapping; only bytes below size_
  // (what fstat at the first view and the successful writes since prove
  // the file holds) are ever handed out, so no access can fault.
  const uint8_t* View(uint64_t* size) override {
    if (fd_ < 0 || no_map_) return nullptr;
    if (!size_known_) {
      struct stat st;
      if (::fstat(fd_, &st) != 0) return nullptr;
      size_ = static_cast<uint64_t>(st.st_size);
      size_known_ = true;
    }
    if (size_ == 0) return nullptr;
    if (size_ > map_len_) {
      Unmap();
      uint64_t want = size_ + size_ / 2;
      if (want < kMinMap) want = kMinMap;
      want = (want + kMinMap - 1) / kMinMap * kMinMap;
      void* p = ::mmap(nullptr, static_cast<size_t>(want), PROT_READ, MAP_SHARED, fd_, 0);
      if (p == MAP_FAILED) {
        no_map_ = true;  // reads go through pread from now on
        return nullptr;
      }
      map_ = static_cast<const uint8_t*>(p);
      map_len_ = want;
    }
    *size = size_;
    return map_;
  }

 private:
  static constexpr uint64_t kMinMap = 1u << 20;

  void Unmap() {
    if (map_) ::munmap(const_cast<uint8_t*>(map_), static_cast<size_t>(map_len_));
    map_ = nullptr;
    map_len_ = 0;
  }

  // Writes all n bytes at off (pwritev2 with `flags`, plain pwrite for 0).
  int WriteAll(uint64_t off, const void* buf, size_t n, int flags) {
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      const off_t at = static_cast<off_t>(off + done);
      ssize_t r;
#if defined(RWF_DSYNC)
      struct iovec iov = {const_cast<char*>(p + done), n - done};
      r = flags ? ::pwritev2(fd_, &iov, 1, at, flags) : ::pwrite(fd_, p + done, n - done, at);
#else
      r = ::pwrite(fd_, p + done, n - done, at);
#endif
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (r == 0) return ENOSPC;
      done += static_cast<size_t>(r);
    }
    if (size_known_ && off + n > size_) size_ = off + n;
    return 0;
  }

  int fd_;
  const uint8_t* map_ = nullptr;
  uint64_t map_len_ = 0;
  uint64_t size_ = 0;        // bytes the file is known to hold
  bool no_dsync_write_ = false;
  bool size_known_ = false;
  bool no_map_ = false;
};

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class PosixFs final : public FileSystem {
 public:
  int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kReadOnly: flags |= O_RDONLY; break;
      case OpenMode::kCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    // Without waiting: a FIFO or a device under a data file's name must not
    // hang the program or a tool. Only regular files are opened.
    flags |= O_NONBLOCK;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENXIO ? EINVAL : errno;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return EINVAL;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    out->reset(new PosixFile(fd));
    return 0;
  }

  int Remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int SyncDir(const std::string& path_in_dir) override {
    int fd = ::open(DirOf(path_in_dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
  }

  int Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
  }
};

FileSystem* g_fs = nullptr;

}  // namespace

FileSystem* PosixFileSystem() {
  static PosixFs fs;
  return &fs;
}

FileSystem* SetFileSystem(FileSystem* fs) {
  FileSystem* old = CurrentFileSystem();
  g_fs = fs;
  return old;
}

FileSystem* CurrentFileSystem() { return g_fs ? g_fs : PosixFileSystem(); }

}  // namespace isam
