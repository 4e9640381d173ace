// The terminal display on ncursesw: alternate screen, 16 or 8 colours with a
// monochrome fallback (toolkit/display/palette.h), UTF-8 or ASCII, mouse
// press, release, drag and wheel, resize, suspend (Ctrl-Z or SIGTSTP) and
// resume (SIGCONT, everything redrawn), and the terminal restored on close,
// exit and fatal signals, with the cursor below the text screen's last line.
//
// Keys come back with PC character and scan codes; mouse reports in cells.
// Present writes only the cells that changed since the last frame.
// The toolkit's names first: curses then redefines KEY_ENTER and
// KEY_BACKSPACE as its own key codes, so the PC character codes are named
// locally below.
#include "toolkit/display/display.h"
#include "toolkit/display/palette.h"

#include <curses.h>
#include <term.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace wx {
namespace {

// PC character codes of the keys that curses also names.
constexpr int kChBackspace = 8, kChTab = 9, kChLineFeed = 10, kChEnter = 13, kChEscape = 27,
              kChSpace = 32;

// Saved before curses starts, restored by the signal handlers.
struct termios g_saved_tty;
bool g_have_saved = false;
volatile sig_atomic_t g_open = 0;

// Mouse reports off, attributes off, the cursor shown, the alternate screen
// left, and the cursor on a line of its own below the text screen's last.
const char kResetSeq[] = "\033[?1002l\033[?1000l\033[?1006l\033[0m\033[?25h\033[?1049l\r\n";

void RestoreRaw() {
  if (!g_open) return;
  g_open = 0;
  ssize_t r = write(STDOUT_FILENO, kResetSeq, sizeof(kResetSeq) - 1);
  (void)r;
  if (g_have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
}

void OnFatalSignal(int sig) {
  RestoreRaw();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

volatile sig_atomic_t g_defer_stop = 0;   // SIGTERM/SIGHUP handed to the loop
volatile sig_atomic_t g_stop_signal = 0;  // the one received, until taken

void OnStopSignal(int sig) {
  if (g_defer_stop && g_open) {
    if (!g_stop_signal) g_stop_signal = sig;
    return;
  }
  OnFatalSignal(sig);
}

void OnExit() { RestoreRaw(); }

// Job control: a stop request (SIGTSTP from outside; Ctrl-Z arrives as a
// key in raw mode) and a continue are handled between two inputs, where
// curses may be called.
volatile sig_atomic_t g_stop_request = 0;
volatile sig_atomic_t g_continued = 0;
void OnTerminalStop(int) { g_stop_request = 1; }
void OnContinue(int) { g_continued = 1; }

constexpr int kChCtrlZ = 26;

int ScanFor(int ch) {
  static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const int base[] = {2, 16, 30, 44};
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  for (int r = 0; r < 4; ++r) {
    const char* p = std::strchr(rows[r], ch);
    if (p && ch) return base[r] + int(p - rows[r]);
  }
  if (ch == ' ') return SCAN_SPACE;
  return 0;
}

// The xterm modifier number of a key name's suffix (kEND5: 5) as modifiers.
int XtermModifiers(int m) {
  int bits = m - 1, mods = 0;
  if (bits & 1) mods |= MOD_SHIFT;
  if (bits & 2) mods |= MOD_ALT;
  if (bits & 4) mods |= MOD_CTRL;
  return mods;
}

}  // namespace

bool CheckTerminal(std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *why = "The window system needs a terminal.";
    return false;
  }
  const char* type = getenv("TERM");
  if (!type || !*type) {
    *why = "The window system needs to know the terminal type: TERM is not set.";
    return false;
  }
  // The description only, read without writing anything to the terminal.
  const std::string named = std::string("The terminal type \"") + type + "\" (TERM)";
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(type, STDOUT_FILENO, &err) != OK) {
    set_curterm(before);
    *why = named + " is not known here: the window system cannot use it.";
    return false;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool moves = cup && cup != reinterpret_cast<const char*>(-1);
  TERMINAL* read = set_curterm(before);
  del_curterm(read);
  if (!moves) {
    *why = named + " cannot move the cursor: the window system cannot use it.";
    return false;
  }
  return true;
}

namespace {

class TerminalDisplay final : public Display {
 public:
  bool Open(std::string* why) override {
    if (!CheckTerminal(why)) return false;
    // Started without job control (SIGTSTP ignored): nothing could continue
    // a stopped program, so Ctrl-Z stays a key. Asked before curses puts
    // its own handler there.
    struct sigaction tstp {};
    stops_ = !(sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler == SIG_IGN);
    std::setlocale(LC_ALL, "");
    const char* cs = nl_langinfo(CODESET);
    unicode_ = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    if (tcgetattr(STDIN_FILENO, &g_saved_tty) == 0) g_have_saved = true;
    if (!getenv("ESCDELAY")) set_escdelay(25);
    // newterm, not initscr: initscr ends the process itself, with its own
    // message, on a terminal type it does not know.
    const char* type = getenv("TERM");
    std::string named = std::string("The terminal type \"") + (type ? type : "") + "\" (TERM)";
    if (!type || !*type) {
      *why = "The window system needs to know the terminal type: TERM is not set.";
      return false;
    }
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
      *why = named + " is not known here: the window system cannot use it.";
      return false;
    }
    set_term(screen_);
    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (!cup || cup == reinterpret_cast<const char*>(-1)) {
      endwin();
      delscreen(screen_);
      screen_ = nullptr;
      if (g_have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
      *why = named + " cannot move the cursor: the window system cannot use it.";
      return false;
    }
    g_open = 1;
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      std::atexit(OnExit);
      // A signal someone chose to ignore (the break keys) stays ignored.
      // SIGINT only comes from outside (raw mode makes Ctrl-C a key).
      for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        std::signal(sig, sig == SIGTERM || sig == SIGHUP ? OnStopSignal : OnFatalSignal);
      }
    }
    // Curses' own stop handler would leave the mouse reports on in the
    // shell: ours hands the stop to Poll.
    if (stops_) {
      std::signal(SIGTSTP, OnTerminalStop);
      std::signal(SIGCONT, OnContinue);
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    curs_set(0);
    // start_color before COLORS and COLOR_PAIRS are known; not at all
    // under NO_COLOR, so the terminal keeps its own colours.
    const char* no_color = getenv("NO_COLOR");
    if (has_colors() && !(no_color && *no_color)) {
      start_color();
      // Every colour explicit: curses would otherwise draw light grey as
      // the terminal's default foreground, dark on a light-themed one.
      use_default_colors();
    }
    colors_ = ChooseColors(has_colors(), COLORS, COLOR_PAIRS, no_color);
    pairs_ = PairTable(colors_, COLOR_PAIRS);
    LearnModifiedKeys();
    mouseinterval(0);
    StartMouse();
    const char* term = getenv("TERM");
    pointer_ok_ = term && std::strncmp(term, "xterm", 5) == 0 && !getenv("TMUX");
    shown_.Resize(COLS, LINES);
    Cell bad;
    bad.ch = 0;
    shown_.Fill(bad);  // everything is written on the first frame
    start_ = std::chrono::steady_clock::now();
    return true;
  }

  void Close() override {
    if (!g_open) return;
    LeaveScreen();
    g_open = 0;
    if (g_have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
    if (stops_) {
      std::signal(SIGTSTP, SIG_DFL);
      std::signal(SIGCONT, SIG_DFL);
    }
    // The shell's prompt comes below the text screen's last line.
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }

  ~TerminalDisplay() override { Close(); }

  int Width() const override { return COLS; }
  int Height() const override { return LINES; }

  void Present(const Canvas& cv) override {
    if (shown_.width() != cv.width() || shown_.height() != cv.height()) {
      shown_.Resize(cv.width(), cv.height());
      Cell bad;
      bad.ch = 0;
      shown_.Fill(bad);
      clearok(stdscr, TRUE);
    }
    bool any = false;
    for (int y = 0; y < cv.height(); ++y) {
      for (int x = 0; x < cv.width(); ++x) {
        const Cell* c = cv.at(x, y);
        Cell* s = shown_.at(x, y);
        if (*c == *s) continue;
        *s = *c;
        any = true;
        // The bottom right cell scrolls some terminals; curses knows how.
        cchar_t cc;
        wchar_t wch[2] = {static_cast<wchar_t>(c->ch ? c->ch : U' '), 0};
        attr_t a = A_NORMAL;
        short pair = 0;
        Attrs(*c, &a, &pair);
        setcchar(&cc, wch, a, pair, nullptr);
        mvwadd_wch(stdscr, y, x, &cc);
      }
    }
    if (caret_x_ >= 0) {
      wmove(stdscr, caret_y_, caret_x_);
      curs_set(1);
    } else {
      curs_set(0);
    }
    if (any || caret_moved_) {
      wnoutrefresh(stdscr);
      doupdate();
    }
    caret_moved_ = false;
  }

  void SetCaret(int x, int y) override {
    if (x != caret_x_ || y != caret_y_) caret_moved_ = true;
    caret_x_ = x;
    caret_y_ = y;
  }

  bool Poll(Input* in, int timeout_ms) override {
    if (g_stop_request) {
      g_stop_request = 0;
      Suspend();
    }
    if (g_continued) {
      // Back in the foreground: the screen is drawn anew, at its size now.
      g_continued = 0;
      Resume();
      in->kind = Input::kResize;
      return true;
    }
    if (pending_up_) {
      // A click reported as one report: its release.
      pending_up_ = false;
      held_ = false;
      in->kind = Input::kEvent;
      in->event = last_down_;
      in->event.what = EV_MOUSE_UP;
      return true;
    }
    // Wait in poll(2) itself: cheaper than curses' own timed read, and an
    // idle program wakes once a tick. A signal (a resize) ends the wait too.
    // Without a wait (draining what came in one go) curses is asked
    // directly: it may hold bytes it read already.
    if (timeout_ms > 0) {
      struct pollfd pfd{STDIN_FILENO, POLLIN, 0};
      int ready = poll(&pfd, 1, timeout_ms);
      if (ready == 0) return false;
      if (ready < 0) {
        // A signal: a stop or a continue is handled by the next Poll; a
        // resize curses turns into a key now.
        if (g_stop_request || g_continued) return false;
        wtimeout(stdscr, 0);
      } else {
        // Input is there; the short wait only lets curses complete an
        // escape sequence that arrives in pieces.
        wtimeout(stdscr, 30);
      }
    } else {
      wtimeout(stdscr, 0);
    }
    wint_t wch = 0;
    int r = wget_wch(stdscr, &wch);
    if (r == ERR) return false;
    in->kind = Input::kEvent;
    EVNT_Record& ev = in->event;
    ev = EVNT_Record{};
    ev.what = EV_KEY_DOWN;
    ev.when = Ticks();
    if (r == KEY_CODE_YES) return TranslateKey(static_cast<int>(wch), in);
    int ch = static_cast<int>(wch);
    if (ch == 27) {
      // Alt-key: ESC directly followed by a key.
      wtimeout(stdscr, 10);
      wint_t next = 0;
      int r2 = wget_wch(stdscr, &next);
      if (r2 == OK && (next == '[' || next == 'O')) {
        // A control sequence that curses did not make a key of (or that came
        // in pieces too slow for it): a key or nothing, never typed as text.
        int got = ReadSequence(static_cast<int>(next), in);
        if (got != 0) return got > 0;
        ev.message = EVNT_KeyMessage(ScanFor(static_cast<int>(next)), static_cast<int>(next));
        ev.modifiers = MOD_ALT;  // Alt-[ or Alt-O, with nothing after it
        return true;
      }
      if (r2 == OK) {
        int n = static_cast<int>(next);
        if (n == '\r' || n == '\n') {
          // Alt-Enter activates the row of a select box (a Space with bit 8).
          ev.message = EVNT_KeyMessage(SCAN_SPACE, kChSpace);
          ev.modifiers = MOD_ALT | MOD_DOUBLE_CLICK;
          return true;
        }
        ev.message = EVNT_KeyMessage(ScanFor(n), n < 256 ? n : 0);
        ev.modifiers = MOD_ALT;
        return true;
      }
      if (r2 == KEY_CODE_YES) {
        TranslateKey(static_cast<int>(next), in);
        in->event.modifiers |= MOD_ALT;
        return true;
      }
      ev.message = EVNT_KeyMessage(SCAN_ESC, kChEscape);
      return true;
    }
    switch (ch) {
      case '\r': ev.message = EVNT_KeyMessage(SCAN_ENTER, kChEnter); return true;
      case '\n': ev.message = EVNT_KeyMessage(36, kChLineFeed); return true;
      case '\t': ev.message = EVNT_KeyMessage(SCAN_TAB, kChTab); return true;
      case 127:
      case 8: ev.message = EVNT_KeyMessage(SCAN_BACKSPACE, kChBackspace); return true;
      default: break;
    }
    if (ch == kChCtrlZ && stops_) {
      // Ctrl-Z stops the program as in any other; Poll redraws on return.
      Suspend();
      return false;
    }
    if (ch < 32) {
      ev.message = EVNT_KeyMessage(ScanFor('a' + ch - 1), ch);
      ev.modifiers = MOD_CTRL;
      return true;
    }
    if (ch > 255) return false;  // beyond the character set of the texts
    ev.message = EVNT_KeyMessage(ScanFor(ch), ch);
    return true;
  }

  void Beep() override { beep(); }

  void SetPointerShape(int shape) override {
    if (!pointer_ok_) return;
    std::fputs(shape == 5 ? "\033]22;watch\007" : "\033]22;left_ptr\007", stdout);
    std::fflush(stdout);
  }

  bool Unicode() const override { return unicode_; }
  int Colors() const override { return colors_; }

  int32_t Ticks() override {
    auto d = std::chrono::steady_clock::now() - start_;
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(d).count() * 60 / 1000);
  }
  void WaitTicks(int n) override {
    if (n <= 0) return;
    int32_t until = Ticks() + n;
    while (Ticks() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  // Mouse reports on: presses through curses; drag reports (button-event
  // tracking), which curses itself does not ask for; and the SGR form
  // (1006) whatever the terminal description says (tmux's and screen's
  // name only the X10 form): it reaches past column and row 223, and a
  // terminal without it keeps sending X10 reports, which curses reads.
  void StartMouse() {
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    std::fputs("\033[?1002h\033[?1006h", stdout);
    std::fflush(stdout);
  }

  // The shell's screen back, the terminal as it was.
  void LeaveScreen() {
    std::fputs("\033[?1006l\033[?1002l", stdout);
    std::fflush(stdout);
    mousemask(0, nullptr);
    curs_set(1);
    endwin();
  }

  // Ctrl-Z or SIGTSTP: the terminal given back and the program stopped
  // (with its process group, as a shell's job) until it is continued.
  void Suspend() {
    LeaveScreen();
    if (g_have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_tty);
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    kill(0, SIGTSTP);
    // Continued: SIGCONT has set g_continued, and Poll resumes.
    std::signal(SIGTSTP, OnTerminalStop);
    g_continued = 1;
  }

  // After a stop: curses' modes, the mouse, and every cell written again,
  // at the terminal's size now.
  void Resume() {
    struct winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
      resizeterm(ws.ws_row, ws.ws_col);
    reset_prog_mode();
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    curs_set(caret_x_ >= 0 ? 1 : 0);
    keypad(stdscr, TRUE);
    StartMouse();
    Cell bad;
    bad.ch = 0;
    shown_.Fill(bad);
    held_ = pending_up_ = false;
  }

  // The modified cursor and editing keys (Ctrl-End is kEND5 under xterm
  // and tmux) have no fixed curses codes: each is looked up by its name
  // in the terminal description, once.
  void LearnModifiedKeys() {
    static const struct {
      const char* name;
      int scan;
    } keys[] = {{"kUP", SCAN_UP},    {"kDN", SCAN_DOWN},  {"kLFT", SCAN_LEFT}, {"kRIT", SCAN_RIGHT},
                {"kHOM", SCAN_HOME}, {"kEND", SCAN_END},  {"kPRV", SCAN_PGUP}, {"kNXT", SCAN_PGDN},
                {"kIC", SCAN_INSERT}, {"kDC", SCAN_DELETE}};
    modified_keys_.clear();
    for (const auto& key : keys) {
      for (int m = 2; m <= 8; ++m) {
        const std::string name = key.name + std::to_string(m);
        const char* seq = tigetstr(const_cast<char*>(name.c_str()));
        if (!seq || seq == reinterpret_cast<const char*>(-1)) continue;
        const int code = key_defined(seq);
        if (code > 0) modified_keys_[code] = {key.scan, XtermModifiers(m)};
      }
    }
  }

  // After ESC and `intro` ('[' or 'O'): reads the rest of the sequence.
  // Returns 0 when nothing follows (the keys were Alt-[ or Alt-O), 1 when
  // it is a key of another terminal's dialect (in `in`: tmux, rxvt, the
  // Linux console send Home, End and the function keys otherwise than the
  // terminal description says), -1 when it was read and dropped (never
  // typed as text; a mouse report curses missed is half a click, since
  // curses follows the buttons itself).
  int ReadSequence(int intro, Input* in) {
    std::string body;
    // The bytes of one sequence come together; a pause this long ends it.
    wtimeout(stdscr, 50);
    for (;;) {
      wint_t c = 0;
      if (wget_wch(stdscr, &c) != OK) return body.empty() ? 0 : -1;
      if (intro == '[' && c == '[' && body.empty()) {
        body.push_back('[');  // the Linux console's function keys
        continue;
      }
      if (c >= 0x20 && c <= 0x3F && body.size() < 32) {
        body.push_back(static_cast<char>(c));  // parameters and intermediates
        continue;
      }
      if (c < 0x40 || c > 0x7E) return -1;  // not a control sequence after all
      if (intro == '[' && !body.empty() && body[0] == '<' && (c == 'M' || c == 'm'))
        return SgrMouse(body, c == 'M', &in->event) ? 1 : -1;
      return SequenceKey(intro, body, static_cast<int>(c), &in->event) ? 1 : -1;
    }
  }

  // An SGR mouse report "ESC [ < b ; x ; y M" (press or motion) or "... m"
  // (release), that curses did not read itself: x and y count from 1.
  bool SgrMouse(const std::string& body, bool press, EVNT_Record* ev) {
    int v[3] = {0, 0, 0};
    size_t field = 0;
    for (size_t i = 1; i < body.size(); ++i) {
      char c = body[i];
      if (c == ';') {
        if (++field > 2) return false;
      } else if (c >= '0' && c <= '9' && v[field] < 100000) {
        v[field] = v[field] * 10 + (c - '0');
      } else {
        return false;
      }
    }
    if (field != 2 || v[1] < 1 || v[2] < 1) return false;
    const int b = v[0];
    ev->where.h = static_cast<int16_t>(std::min(v[1] - 1, 32767));
    ev->where.v = static_cast<int16_t>(std::min(v[2] - 1, 32767));
    int mods = 0;
    if (b & 4) mods |= MOD_SHIFT;
    if (b & 8) mods |= MOD_ALT;
    if (b & 16) mods |= MOD_CTRL;
    const int button = b & 3;
    if (b & 64) {  // the wheel: a press only
      if (!press || button > 1) return false;
      ev->what = EV_MOUSE_DOWN;
      mods |= button == 0 ? MOD_WHEEL_UP : MOD_WHEEL_DOWN;
    } else if (b & 32) {  // motion with a button held
      if (!held_ || button != 0) return false;
      ev->what = EV_MOUSE_DRAG;
    } else if (button == 0) {
      ev->what = press ? EV_MOUSE_DOWN : EV_MOUSE_UP;
      held_ = press;
    } else if (button == 2) {
      ev->what = press ? EV_MOUSE_DOWN : EV_MOUSE_UP;
      mods |= MOD_BUTTON_RIGHT;
    } else {
      return false;  // the middle button does nothing here
    }
    ev->modifiers = static_cast<int16_t>(mods);
    return true;
  }

  // The key of "ESC intro body final" when it is one: "[n~" and "[1;mX"
  // (m the xterm modifier number), "OX", "[[A".."[[E" (console F1-F5).
  static bool SequenceKey(int intro, const std::string& body, int final, EVNT_Record* ev) {
    std::string params = body;
    bool console = intro == '[' && !params.empty() && params[0] == '[';
    if (console) params.erase(0, 1);
    // Up to three digits each; "" is the default.
    auto number = [](const std::string& t, int* out) {
      if (t.size() > 3) return false;
      for (char c : t)
        if (c < '0' || c > '9') return false;
      if (!t.empty()) *out = std::stoi(t);
      return true;
    };
    size_t semi = params.find(';');
    int n = 0, m = 1;  // the key's number, the modifier number
    if (!number(params.substr(0, semi), &n)) return false;
    if (semi != std::string::npos && !number(params.substr(semi + 1), &m)) return false;
    int scan = 0;
    if (console) {
      if (final < 'A' || final > 'E' || !params.empty()) return false;
      scan = SCAN_F1 + (final - 'A');
    } else if (final == '~' && intro == '[') {
      static const int tilde[25] = {0,        SCAN_HOME, SCAN_INSERT, SCAN_DELETE, SCAN_END,
                                    SCAN_PGUP, SCAN_PGDN, SCAN_HOME, SCAN_END,    0,
                                    0,        SCAN_F1,   SCAN_F2,     SCAN_F3,     SCAN_F4,
                                    SCAN_F5,  0,         SCAN_F6,     SCAN_F7,     SCAN_F8,
                                    SCAN_F9,  SCAN_F10,  0,           SCAN_F11,    SCAN_F12};
      if (n < 1 || n > 24 || !tilde[n]) return false;
      scan = tilde[n];
    } else {
      if (n > 1) return false;
      switch (final) {
        case 'A': scan = SCAN_UP; break;
        case 'B': scan = SCAN_DOWN; break;
        case 'C': scan = SCAN_RIGHT; break;
        case 'D': scan = SCAN_LEFT; break;
        case 'H': scan = SCAN_HOME; break;
        case 'F': scan = SCAN_END; break;
        case 'P': scan = SCAN_F1; break;
        case 'Q': scan = SCAN_F2; break;
        case 'R': scan = SCAN_F3; break;
        case 'S': scan = SCAN_F4; break;
        default: return false;
      }
    }
    const int mods = m > 1 ? XtermModifiers(m) : 0;
    ev->message = EVNT_KeyMessage(scan, 0);
    ev->modifiers = static_cast<int16_t>(mods);
    return true;
  }

  bool TranslateKey(int k, Input* in) {
    EVNT_Record& ev = in->event;
    int scan = 0, mods = 0, ch = 0;
    switch (k) {
      case KEY_UP: scan = SCAN_UP; break;
      case KEY_DOWN: scan = SCAN_DOWN; break;
      case KEY_LEFT: scan = SCAN_LEFT; break;
      case KEY_RIGHT: scan = SCAN_RIGHT; break;
      case KEY_SR: scan = SCAN_UP; mods = MOD_SHIFT; break;
      case KEY_SF: scan = SCAN_DOWN; mods = MOD_SHIFT; break;
      case KEY_SLEFT: scan = SCAN_LEFT; mods = MOD_SHIFT; break;
      case KEY_SRIGHT: scan = SCAN_RIGHT; mods = MOD_SHIFT; break;
      case KEY_HOME: scan = SCAN_HOME; break;
      case KEY_SHOME: scan = SCAN_HOME; mods = MOD_SHIFT; break;
      case KEY_END: case KEY_LL: scan = SCAN_END; break;
      case KEY_SEND: scan = SCAN_END; mods = MOD_SHIFT; break;
      case KEY_PPAGE: scan = SCAN_PGUP; break;
      case KEY_NPAGE: scan = SCAN_PGDN; break;
      case KEY_IC: scan = SCAN_INSERT; break;
      case KEY_SIC: scan = SCAN_INSERT; mods = MOD_SHIFT; break;
      case KEY_DC: scan = SCAN_DELETE; break;
      case KEY_SDC: scan = SCAN_DELETE; mods = MOD_SHIFT; break;
      case KEY_BACKSPACE: scan = SCAN_BACKSPACE; ch = kChBackspace; break;
      case KEY_ENTER: scan = SCAN_ENTER; ch = kChEnter; break;
      case KEY_BTAB: scan = SCAN_TAB; ch = kChTab; mods = MOD_SHIFT; break;
      case KEY_RESIZE: in->kind = Input::kResize; return true;
      case KEY_MOUSE: return TranslateMouse(in);
      default:
        if (auto known = modified_keys_.find(k); known != modified_keys_.end()) {
          scan = known->second.first;
          mods = known->second.second;
          break;
        }
        if (k >= KEY_F(1) && k <= KEY_F(48)) {
          int f = k - KEY_F(0);
          int group = (f - 1) / 12;
          f = (f - 1) % 12 + 1;
          mods = group == 1 ? MOD_SHIFT : group == 2 ? MOD_CTRL : group == 3 ? (MOD_CTRL | MOD_SHIFT) : 0;
          scan = f <= 10 ? SCAN_F1 + f - 1 : (f == 11 ? SCAN_F11 : SCAN_F12);
          break;
        }
        return false;
    }
    ev.message = EVNT_KeyMessage(scan, ch);
    ev.modifiers = static_cast<int16_t>(mods);
    return true;
  }

  bool TranslateMouse(Input* in) {
    MEVENT me;
    if (getmouse(&me) != OK) return false;
    EVNT_Record& ev = in->event;
    ev.where.h = static_cast<int16_t>(me.x);
    ev.where.v = static_cast<int16_t>(me.y);
    int mods = 0;
    if (me.bstate & BUTTON_SHIFT) mods |= MOD_SHIFT;
    if (me.bstate & BUTTON_CTRL) mods |= MOD_CTRL;
    if (me.bstate & BUTTON_ALT) mods |= MOD_ALT;
    ev.modifiers = static_cast<int16_t>(mods);
    if (me.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED)) {
      ev.what = EV_MOUSE_DOWN;
      held_ = true;
      if (me.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED)) {
        pending_up_ = true;
        last_down_ = ev;
      }
    } else if (me.bstate & BUTTON1_RELEASED) {
      ev.what = EV_MOUSE_UP;
      held_ = false;
    } else if (me.bstate & BUTTON3_PRESSED) {
      ev.what = EV_MOUSE_DOWN;
      ev.modifiers |= MOD_BUTTON_RIGHT;
    } else if (me.bstate & BUTTON3_RELEASED) {
      ev.what = EV_MOUSE_UP;
      ev.modifiers |= MOD_BUTTON_RIGHT;
    } else if (me.bstate & BUTTON4_PRESSED) {
      ev.what = EV_MOUSE_DOWN;
      ev.modifiers |= MOD_WHEEL_UP;
#ifdef BUTTON5_PRESSED
    } else if (me.bstate & BUTTON5_PRESSED) {
      ev.what = EV_MOUSE_DOWN;
      ev.modifiers |= MOD_WHEEL_DOWN;
#endif
    } else if (me.bstate & REPORT_MOUSE_POSITION) {
      if (!held_) return false;
      ev.what = EV_MOUSE_DRAG;
    } else {
      return false;
    }
    return true;
  }

  void Attrs(const Cell& c, attr_t* a, short* pair) {
    *a = A_NORMAL;
    if (c.attr & kAttrBold) *a |= A_BOLD;
    if (c.attr & kAttrUnderline) *a |= A_UNDERLINE;
    if (c.attr & kAttrDim) *a |= A_DIM;
    bool reverse = c.attr & kAttrReverse;
    if (colors_ == 0) {
      if (MonoReversed(c)) *a |= A_REVERSE;
      *pair = 0;
      return;
    }
    if (reverse) *a |= A_REVERSE;
    PairTable::Pair p = pairs_.For(c.fg, c.bg);
    if (p.fresh) init_pair(p.number, p.fg, p.bg);
    if (p.bold) *a |= A_BOLD;
    *pair = p.number;
  }

  SCREEN* screen_ = nullptr;
  bool unicode_ = true;
  int colors_ = 0;
  bool pointer_ok_ = false;
  bool held_ = false;
  bool pending_up_ = false;
  EVNT_Record last_down_{};
  PairTable pairs_;
  bool stops_ = true;  // Ctrl-Z and SIGTSTP stop the program
  std::map<int, std::pair<int, int>> modified_keys_;  // curses code -> scan, modifiers
  int caret_x_ = -1, caret_y_ = 0;
  bool caret_moved_ = false;
  Canvas shown_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

void SetDeferStopSignals(bool on) { g_defer_stop = on ? 1 : 0; }

int TakeStopSignal() {
  int sig = g_stop_signal;
  g_stop_signal = 0;
  return sig;
}

std::unique_ptr<Display> MakeTerminalDisplay() { return std::make_unique<TerminalDisplay>(); }

}  // namespace wx
