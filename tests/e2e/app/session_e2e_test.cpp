// One whole session of the real program in tmux, in a fresh directory:
// the text-screen start, the about box, a menu opened by keyboard, the
// notepad and the calculator, and the end of the session with status 0.
// Skipped when tmux is not installed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs argv (no shell) and returns its standard output; *status its exit
// status. Standard input and error are /dev/null: a tmux server started by
// the command must not hold this process's pipes open.
std::string Exec(const std::vector<std::string>& args, int* status = nullptr) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while (rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int st = -1;
  if (rc == 0) waitpid(pid, &st, 0);
  if (status) *status = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

bool HaveTmux() {
  int status = -1;
  Exec({"tmux", "-V"}, &status);
  return status == 0;
}

class SessionE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("orvalis_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = "orvalis-e2e-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) {
      Tmux({"kill-server"});
      fs::remove(fs::path("/tmp") / ("tmux-" + std::to_string(getuid())) / socket_);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string Tmux(std::vector<std::string> args, int* status = nullptr) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return Exec(args, status);
  }
  // Starts the session; its server gets no pipe of ours.
  int StartSession(const std::string& command) {
    std::vector<std::string> args = {"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d",
                                     "-s", "orv", "-x", "100", "-y", "30", command};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int st = -1;
    if (rc == 0) waitpid(pid, &st, 0);
    return rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "orv"}); }
  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"send-keys", "-t", "orv"});
    Tmux(keys);
  }
  // Waits up to `seconds` for `text` on the screen.
  bool WaitFor(const std::string& text, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool WaitGone(const std::string& text, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string Status() {
    std::ifstream in(dir_ / "status");
    std::string s;
    std::getline(in, s);
    return s;
  }

  fs::path dir_;
  std::string socket_;
};

TEST_F(SessionE2E, StartUseNotepadAndCalculatorThenEndSession) {
  // The shell only runs the program and writes its exit status; every path
  // is a fixed test path, quoted.
  const std::string command =
      "cd '" + dir_.string() + "' && env WNDXPATH='" ORVALIS_SOURCE_DIR "/resources/scripts;" ORVALIS_SOURCE_DIR
      "/resources/docs' ASAN_OPTIONS=detect_leaks=0 '" ORVALIS_BINARY "'; echo $? > status; sleep 30";
  ASSERT_EQ(StartSession(command), 0) << "tmux new-session failed";

  ASSERT_TRUE(WaitFor("Version 1.1")) << Screen();
  EXPECT_TRUE(fs::exists(dir_ / "kdb001.dat"));
  EXPECT_TRUE(fs::exists(dir_ / "temp1" / "kdb001.dat"));
  EXPECT_NE(Screen().find(" 05 "), std::string::npos) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Version 1.1", 15)) << Screen();

  // A menu by keyboard: F10 opens the bar, the Desk menu holds the notepad.
  Keys({"F10"});
  ASSERT_TRUE(WaitFor("Print Report")) << Screen();
  Keys({"Escape"});
  ASSERT_TRUE(WaitGone("Print Report")) << Screen();

  Keys({"F10", "Right", "Right", "Right"});
  ASSERT_TRUE(WaitFor("Calculator")) << Screen();
  Keys({"N"});
  Keys({"Enter"});
  ASSERT_TRUE(WaitFor("Notepad")) << Screen();
  Keys({"-l", "hello from tmux"});
  ASSERT_TRUE(WaitFor("hello from tmux")) << Screen();

  // The calculator from the menu too.
  Keys({"F10", "Right", "Right", "Right"});
  ASSERT_TRUE(WaitFor("Calculator")) << Screen();
  Keys({"C", "Enter"});
  ASSERT_TRUE(WaitFor("+/-")) << Screen();
  Keys({"-l", "12+7="});
  ASSERT_TRUE(WaitFor(" 19")) << Screen();

  // End Session: the notepad's unsaved text is offered for saving first.
  Keys({"F10", "Home"});
  ASSERT_TRUE(WaitFor("End Session")) << Screen();
  Keys({"E", "Enter"});
  ASSERT_TRUE(WaitFor("This will end your Kestrune session")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitFor("Don't Save")) << Screen();
  Keys({"Tab", "Space"});  // "Don't Save"
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Status().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Status(), "0") << Screen();
}

}  // namespace
