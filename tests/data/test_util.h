// Helpers shared by the data store tests: a fresh directory per test, a
// child-process runner for calls that end the process, byte access to files,
// and key images built from text.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db.h"
#include "data/isam/isam.h"

namespace datatest {

// Each test runs in a new empty directory (the data files live in the
// current directory), with syncing off and the data store reset.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvalis-data-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    DataStore_ResetForTests();
    DataStore_SetSyncing(false);
  }
  void TearDown() override {
    DataStore_ResetForTests();
    isam::DebugSkipSync(isam::SyncPoint::kNone);
    isam::SetFileSystem(nullptr);
    chdir(old_cwd_);
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  std::string dir_;
  char old_cwd_[4096];
};

struct ChildResult {
  int exit_code = -1;  // -1: killed by a signal
  std::string out;     // standard output
};

// Runs `fn` in a child process with standard input from /dev/null and
// returns its exit code and standard output.
inline ChildResult RunChild(const std::function<void()>& fn) {
  fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    fn();
    fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  ChildResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PatchFile(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> f = ReadFile(path);
  if (f.size() < offset + bytes.size()) f.resize(offset + bytes.size());
  std::memcpy(f.data() + offset, bytes.data(), bytes.size());
  WriteFile(path, f);
}

inline uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}
inline uint16_t U16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Concatenates text segments, each blank-padded (or cut) to its length.
inline std::string KeyImage(std::initializer_list<std::pair<const char*, int>> segs) {
  std::string k;
  for (auto& [text, len] : segs) {
    std::string s(text);
    s.resize(static_cast<size_t>(len), ' ');
    k += s;
  }
  return k;
}

// Copies text into a field, NUL-terminated (the way windows fill buffer 0).
template <size_t N>
void Set(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

}  // namespace datatest
