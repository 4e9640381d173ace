// The address book in the real program, in an 80 x 24 tmux pane, typed as a
// user would: add an entry, find it, edit it, delete it. Skipped when tmux
// is not installed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
// status. With `capture` false the output goes to /dev/null: a command that
// leaves a process behind (the tmux server) must not hold the pipe open.
std::string RunCommand(const std::vector<std::string>& args, int* status = nullptr,
                       bool capture = true) {
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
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

class AddressBookE2E : public testing::Test {
 protected:
  void SetUp() override {
    int status = -1;
    RunCommand({"tmux", "-V"}, &status);
    if (status != 0) GTEST_SKIP() << "tmux is not installed: end-to-end test skipped";
    dir_ = fs::temp_directory_path() / ("orvalis_addr_e2e_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = "orvalis-addr-e2e-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) {
      std::string path = Tmux({"display-message", "-p", "#{socket_path}"});
      while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
      Tmux({"kill-server"});
      std::error_code ignored;
      if (!path.empty()) fs::remove(path, ignored);  // the server leaves its socket behind
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string Tmux(std::vector<std::string> args, int* status = nullptr) {
    const bool capture = args.front() != "new-session";
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return RunCommand(args, status, capture);
  }
  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "orv"}); }
  // Sends keys one at a time, as typed, with a short pause between them.
  void Keys(std::vector<std::string> keys) {
    for (const std::string& k : keys) {
      Tmux({"send-keys", "-t", "orv", k});
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
  void Type(const std::string& text) {
    Tmux({"send-keys", "-t", "orv", "-l", text});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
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

TEST_F(AddressBookE2E, AddFindEditAndDeleteAnEntry) {
  // The shell only runs the program and writes its exit status; every path
  // is a fixed test path, quoted.
  const std::string command =
      "cd '" + dir_.string() + "' && env WNDXPATH='" ORVALIS_SOURCE_DIR
      "/resources/scripts;" ORVALIS_SOURCE_DIR "/resources/docs' ASAN_OPTIONS=detect_leaks=0 '"
      ORVALIS_BINARY "'; echo $? > status; sleep 30";
  int status = -1;
  Tmux({"new-session", "-d", "-s", "orv", "-x", "80", "-y", "24", command}, &status);
  ASSERT_EQ(status, 0) << "tmux new-session failed";
  ASSERT_TRUE(WaitFor("Version 1.1")) << Screen();
  // The about box counts down once acknowledged; a key sent while the
  // program is still starting may be lost, so acknowledge until it goes.
  bool gone = false;
  for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
    Keys({"Enter"});
    gone = WaitGone("Version 1.1", 12);
  }
  ASSERT_TRUE(gone) << Screen();

  // Records > Address Book.
  Keys({"F10", "Right"});
  ASSERT_TRUE(WaitFor("Address Book")) << Screen();
  Keys({"A", "Enter"});
  ASSERT_TRUE(WaitFor("Last name:")) << Screen();

  // Add: from the last name, Tab twice reaches Add; Space presses it.
  Keys({"Tab", "Tab", "Space"});
  ASSERT_TRUE(WaitFor("Telephone:")) << Screen();
  // Enter moves from field to field.
  Type("Smith");
  Keys({"Enter"});
  Type("John");
  Keys({"Enter"});
  Type("1 Main St");
  Keys({"Enter", "Enter"});
  Type("Springfield");
  Keys({"Enter"});
  Type("IL");
  Keys({"Enter"});
  Type("62701");
  Keys({"Enter", "Enter", "Enter"});  // country, telephone left empty
  Type("12/25/60");
  Keys({"Enter", "Enter"});  // past the comment to the Add button
  Keys({"Space"});
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  // Find: type the name in the search window and press Search.
  Keys({"BTab", "BTab"});
  Type("Smith");
  Keys({"Tab"});
  Type("John");
  Keys({"BTab", "BTab", "BTab", "Space"});
  ASSERT_TRUE(WaitFor("Record Found... No need to search")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Record Found")) << Screen();

  // Edit: the form shows the entry; add a telephone number.
  Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Space"});  // Search -> Edit
  ASSERT_TRUE(WaitFor("Springfield")) << Screen();
  EXPECT_TRUE(WaitFor("12-25-60")) << Screen();
  for (int i = 0; i < 8; ++i) Keys({"Tab"});  // last name -> telephone
  Type("555-0100");
  Keys({"Tab", "Tab", "Tab", "Space"});  // birthday, comment, Edit
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  // Edit again to see the change, then Cancel (Escape).
  Keys({"Space"});  // the Edit button still has the focus
  ASSERT_TRUE(WaitFor("555-0100")) << Screen();
  Keys({"BTab", "Space"});  // Cancel
  ASSERT_TRUE(WaitGone("Telephone:")) << Screen();

  // Delete: the form shows the entry with its Delete button.
  Keys({"Tab", "Space"});  // Edit -> Delete
  ASSERT_TRUE(WaitFor("Springfield")) << Screen();
  Keys({"BTab", "BTab", "Space"});  // last name -> Cancel -> Delete
  ASSERT_TRUE(WaitGone("Springfield")) << Screen();

  // The entry is gone.
  Keys({"BTab", "Space"});  // Delete -> Edit
  ASSERT_TRUE(WaitFor("Last Name Not Found")) << Screen();
  Keys({"Enter"});
  ASSERT_TRUE(WaitGone("Last Name Not Found")) << Screen();

  // End the session.
  Keys({"F10", "Home"});
  ASSERT_TRUE(WaitFor("End Session")) << Screen();
  Keys({"E", "Enter"});
  Keys({"Enter"});
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Status().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Status(), "0") << Screen();
}

}  // namespace
