// The toolkit on a real terminal: the demo program in tmux, worked from the
// keyboard and the mouse. Skipped when tmux is not installed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Runs argv (no shell) and returns its standard output. With `capture`
// false the output goes to /dev/null: a tmux server started by the command
// keeps its standard output open, so nothing could wait for its end.
std::string Exec(const std::vector<std::string>& args, int* status = nullptr, bool capture = true) {
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[1]);
  }
  posix_spawn_file_actions_addclose(&actions, out[0]);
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
  while (capture && rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int st = -1;
  if (rc == 0) waitpid(pid, &st, 0);
  if (status) *status = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

class ToolkitE2E : public testing::Test {
 protected:
  void SetUp() override {
    int st = -1;
    Exec({"tmux", "-V"}, &st);
    if (st != 0) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("tk_e2e_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    sock_ = (dir_ / "tmux.sock").string();
    std::string cmd = "cd '" + dir_.string() + "' && LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color '" +
                      std::string(DEMO_BINARY) + "'; echo \"exit=$?\" > status.txt; sleep 30";
    Exec({"tmux", "-S", sock_, "-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30",
          "sh", "-c", cmd},
         nullptr, false);
  }
  void TearDown() override {
    if (sock_.empty()) return;
    Exec({"tmux", "-S", sock_, "kill-server"});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Screen() { return Exec({"tmux", "-S", sock_, "capture-pane", "-p"}); }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      Exec({"tmux", "-S", sock_, "send-keys", k});
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  }
  // Waits until the screen shows `text`.
  bool WaitFor(const std::string& text, int ms = 5000) {
    for (int t = 0; t < ms; t += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Read(const char* name) {
    std::ifstream in(dir_ / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::string sock_;
};

TEST_F(ToolkitE2E, DialogOfEveryKindFromTheKeyboard) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10"});
  ASSERT_TRUE(WaitFor("Every Kind")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitFor("Line two")) << Screen();
  std::string s = Screen();
  EXPECT_NE(s.find("Married"), std::string::npos) << s;
  EXPECT_NE(s.find("adams"), std::string::npos) << s;
  // Type into the field, press the button, pick a row, check the box.
  Keys({"H", "e", "l", "l", "o", "Tab", "Space"});
  ASSERT_TRUE(WaitFor("Hello")) << Screen();
  Keys({"Tab", "Space", "Tab", "Tab", "Down", "Down"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string log = Read("demo.log");
  EXPECT_NE(log.find("item 3 value 1 field \"Hello\""), std::string::npos) << log;
  EXPECT_NE(log.find("item 4 value 1"), std::string::npos) << log;
  EXPECT_NE(log.find("row 3"), std::string::npos) << log;
  // Leave through the menu and the OK box: the terminal comes back.
  Keys({"F10", "Up", "Enter"});
  ASSERT_TRUE(WaitFor("Leave the demo?")) << Screen();
  Keys({"Enter"});
  for (int t = 0; t < 5000 && Read("status.txt").empty(); t += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Read("status.txt"), "exit=0\n");
  EXPECT_EQ(Screen().find("Every Kind"), std::string::npos) << Screen();
}

TEST_F(ToolkitE2E, MouseClicksReachTheItems) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10", "Enter"});
  ASSERT_TRUE(WaitFor("Line two")) << Screen();
  // Find the "Close" button on the screen and click it through tmux.
  std::string s = Screen();
  std::istringstream lines(s);
  std::string line;
  int row = 0, col = -1, y = -1;
  while (std::getline(lines, line)) {
    size_t p = line.find("Close");
    if (p != std::string::npos) {
      y = row;
      col = 0;
      for (size_t i = 0; i < p; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    }
    ++row;
  }
  ASSERT_GE(y, 0) << s;
  // An SGR mouse press and release at (col, y), 1-based.
  std::string press = "\033[<0;" + std::to_string(col + 1) + ";" + std::to_string(y + 1) + "M";
  std::string release = "\033[<0;" + std::to_string(col + 1) + ";" + std::to_string(y + 1) + "m";
  Exec({"tmux", "-S", sock_, "send-keys", "-l", press + release});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string log = Read("demo.log");
  EXPECT_NE(log.find("item 14"), std::string::npos) << log << Screen();
}

TEST_F(ToolkitE2E, TerminalIsRestoredOnSigterm) {
  ASSERT_TRUE(WaitFor("Demo")) << Screen();
  Keys({"F10", "Enter"});
  ASSERT_TRUE(WaitFor("Every Kind")) << Screen();
  int pid = std::atoi(Read("demo.pid").c_str());
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  for (int t = 0; t < 5000 && Read("status.txt").empty(); t += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Read("status.txt"), "exit=143\n");  // ended by the signal
  // The alternate screen is gone: the window system's screen is not shown.
  EXPECT_EQ(Screen().find("Every Kind"), std::string::npos) << Screen();
}

}  // namespace
