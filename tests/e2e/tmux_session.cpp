/*
 * Drives a terminal program by running one short tmux process per operation. Start creates the
 * detached session named e2e on the private socket; the later operations hand their arguments to
 * Tmux, which puts the socket options in front and calls Exec to spawn, read and reap the process.
 * WaitFor, WaitGone and Find poll or search the text that Screen captures, so Start has to succeed
 * before they can see anything. The started_ flag tells Stop whether there is a server to kill.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace e2e {

std::string Exec(const std::vector<std::string>& args, int* status, bool capture) {
  if (status) *status = -1;
  if (args.empty()) return "";
  int out[2];
  // Both pipe ends close on exec, so the child keeps just the copy dup2 puts on its standard
  // output: a duplicated descriptor does not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (capture)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go before the read loop; while it stays open, read never reports
  // end of file and the loop would hang.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while (rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int st = -1;
  if (rc == 0) waitpid(pid, &st, 0);
  // A process ended by a signal has no exit code and gives -1, as a failed spawn does.
  if (status) *status = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

void RemoveTestDir(const std::string& dir) {
  // At most 100 tries, 20 ms apart, so about two seconds of waiting; then it returns without
  // reporting that files are left.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool HaveTmux() {
  int status = -1;
  Exec({"tmux", "-V"}, &status);
  return status == 0;
}

long long NowMs() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

namespace {
void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace

TmuxSession::TmuxSession(std::string socket_path) : socket_(std::move(socket_path)) {}

TmuxSession::~TmuxSession() { Stop(); }

bool TmuxSession::Start(const std::string& shell_command, int cols, int rows) {
  int status = -1;
  // new-session leaves the server running: it must hold no pipe of ours.
  Exec({"tmux", "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "e2e", "-x",
        std::to_string(cols), "-y", std::to_string(rows), "sh", "-c", shell_command},
       &status, false);
  started_ = status == 0;
  return started_;
}

void TmuxSession::Stop() {
  if (started_) Tmux({"kill-server"});
  started_ = false;
  std::error_code ignored;
  std::filesystem::remove(socket_, ignored);
}

std::string TmuxSession::Tmux(std::vector<std::string> args, int* status) {
  args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  return Exec(args, status);
}

std::string TmuxSession::Screen(bool attributes) {
  if (attributes) return Tmux({"capture-pane", "-p", "-e", "-t", "e2e"});
  return Tmux({"capture-pane", "-p", "-t", "e2e"});
}

void TmuxSession::Keys(const std::vector<std::string>& keys, int pause_ms) {
  for (const std::string& k : keys) {
    Tmux({"send-keys", "-t", "e2e", k});
    Pause(pause_ms);
  }
}

void TmuxSession::Type(const std::string& text, int pause_ms) {
  Tmux({"send-keys", "-t", "e2e", "-l", text});
  Pause(pause_ms);
}

void TmuxSession::Click(int col, int row) {
  // SGR mouse reports count cells from 1, so cell (0, 0) is sent as "1;1". The final M is the
  // press and the final m the release.
  std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  Type("\033[<0;" + at + "M", 30);
  Type("\033[<0;" + at + "m", 30);
}

void TmuxSession::Resize(int cols, int rows) {
  Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

bool TmuxSession::WaitFor(const std::string& text, int ms) {
  // The deadline is tested before each capture, so with `ms` of 0 the screen is not looked at and
  // the result is false.
  for (long long end = NowMs() + ms; NowMs() < end; Pause(50))
    if (Screen().find(text) != std::string::npos) return true;
  return false;
}

bool TmuxSession::WaitGone(const std::string& text, int ms) {
  for (long long end = NowMs() + ms; NowMs() < end; Pause(50))
    if (Screen().find(text) == std::string::npos) return true;
  return false;
}

bool TmuxSession::Find(const std::string& text, int* col, int* row) {
  std::istringstream lines(Screen());
  std::string line;
  for (int y = 0; std::getline(lines, line); ++y) {
    size_t p = line.find(text);
    if (p == std::string::npos) continue;
    int x = 0;
    // UTF-8 continuation bytes (10xxxxxx) are skipped. With a three-byte line-drawing character
    // and a space before the text, p is 4 but the column is 2.
    for (size_t i = 0; i < p; ++i)
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++x;  // cells, not bytes
    *col = x;
    *row = y;
    return true;
  }
  return false;
}

}  // namespace e2e
