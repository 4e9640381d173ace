// The one interface through which the engine touches files.
//
// Every call returns 0 or an errno value. The POSIX implementation is the
// default; tests install their own FileSystem (failing the Nth write, short
// writes, a full disk, dropping unsynced writes, files in memory) with
// SetFileSystem before the files are opened.
//
// Reads may also go through a file's view: its bytes in memory as the file
// holds them now (the POSIX files map the page cache read-only), so a read
// costs no system call. Writes always go through WriteAt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace isam {

class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at off; *got receives the count (short only at end
  // of file).
  virtual int ReadAt(uint64_t off, void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes at off, or fails (a write that makes no progress is
  // reported as ENOSPC).
  virtual int WriteAt(uint64_t off, const void* buf, size_t n) = 0;
  // Makes every write so far durable (fdatasync).
  virtual int Sync() = 0;
  // Writes all n bytes at off and makes them durable before returning, as
  // WriteAt then Sync do; a file may do it in one step (for the one sync of
  // each change, where earlier writes are durable already).
  virtual int WriteDurably(uint64_t off, const void* buf, size_t n) {
    int err = WriteAt(off, buf, n);
    return err ? err : Sync();
  }
  virtual int Size(uint64_t* size) = 0;
  virtual int Truncate(uint64_t size) = 0;
  // Takes an exclusive advisory lock on the whole file without waiting;
  // EAGAIN (or EACCES) when another process holds it. Released by Close.
  virtual int Lock() = 0;
  virtual int Close() = 0;
  // The file's bytes [0, *size), showing every write made through this File
  // so far, or nullptr where there is no view (the caller then uses ReadAt).
  // *size never exceeds what the writes and the size at open prove is there.
  // The pointer is good until the next WriteAt, Truncate or Close.
  virtual const uint8_t* View(uint64_t* size) {
    (void)size;
    return nullptr;
  }
};

enum class OpenMode {
  kReadWrite,  // an existing file; ENOENT when missing
  kReadOnly,   // an existing file, for checks
  kCreateNew,  // a new file, mode 0600; EEXIST when it exists (never overwrites)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a regular file only: anything else (a FIFO, a device, a
  // directory) gives EINVAL, at once.
  virtual int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) = 0;
  virtual int Remove(const std::string& path) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Makes the directory entry of a created, removed or renamed file durable.
  virtual int SyncDir(const std::string& path_in_dir) = 0;
  // 0 when the path exists, ENOENT when not, another errno when unknown.
  virtual int Exists(const std::string& path) = 0;
};

// The POSIX file system (pread, pwrite, fdatasync, fcntl locks).
FileSystem* PosixFileSystem();

// The file system used by every open and create from now on; nullptr
// restores the POSIX one. Returns the previous one.
FileSystem* SetFileSystem(FileSystem* fs);
FileSystem* CurrentFileSystem();

}  // namespace isam
