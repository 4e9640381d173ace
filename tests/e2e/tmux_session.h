// A program run in tmux on a private server, for the end-to-end tests:
// start it in a detached session, send keys, text and mouse clicks, wait for
// text on the screen and capture it.
//
//   e2e::TmuxSession t(dir / "tmux.sock");
//   if (!e2e::HaveTmux()) GTEST_SKIP();
//   ASSERT_TRUE(t.Start("cd '" + dir + "' && '" BINARY "'", 80, 24));
//   ASSERT_TRUE(t.WaitFor("Version 1.1"));
//   t.Keys({"Enter"});
//
// The server gets none of the test's pipes (a server left behind would keep
// them open) and is killed, its socket removed, when the session object goes.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// Runs argv without a shell and returns its standard output; *status is its
// exit status (-1 when it could not run or did not exit). Standard input
// and error are /dev/null. With `capture` false the output goes to /dev/null
// too and nothing is returned.
std::string Exec(const std::vector<std::string>& args, int* status = nullptr, bool capture = true);

// Whether tmux can be run.
bool HaveTmux();

// Removes a test directory, retrying for a moment while a program that is
// ending (its terminal just closed) still removes or writes files in it.
void RemoveTestDir(const std::string& dir);

// Milliseconds since the first call; for deadlines.
long long NowMs();

class TmuxSession {
 public:
  // The server listens on `socket_path` (a file the test owns, e.g. in its
  // own directory): no other tmux server is ever touched.
  explicit TmuxSession(std::string socket_path);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts a detached session of `cols` x `rows` running `shell_command`
  // with sh -c. Returns whether tmux started it.
  bool Start(const std::string& shell_command, int cols = 100, int rows = 30);
  // Kills the server (also done by the destructor); the socket is removed.
  void Stop();

  // Any tmux command against this server; its standard output.
  std::string Tmux(std::vector<std::string> args, int* status = nullptr);
  // The visible screen as text; with `attributes` with the escape
  // sequences of colours and attributes (capture-pane -e).
  std::string Screen(bool attributes = false);
  // Sends tmux key names ("Enter", "F10", "Escape", "a"...) one at a time,
  // `pause_ms` after each, as typed.
  void Keys(const std::vector<std::string>& keys, int pause_ms = 60);
  // Sends text as it is (send-keys -l), also raw escape sequences.
  void Type(const std::string& text, int pause_ms = 30);
  // A press and release of the left button at a cell (0-based), as an SGR
  // mouse report (what xterm-256color terminals send).
  void Click(int col, int row);
  // Resizes the session's window.
  void Resize(int cols, int rows);

  // Waits up to `ms` for `text` to be shown (WaitFor) or gone (WaitGone).
  bool WaitFor(const std::string& text, int ms = 20000);
  bool WaitGone(const std::string& text, int ms = 20000);

  // Where `text` is on the screen, in cells (0-based); false when absent.
  bool Find(const std::string& text, int* col, int* row);

  const std::string& socket() const { return socket_; }

 private:
  std::string socket_;
  bool started_ = false;
};

}  // namespace e2e
