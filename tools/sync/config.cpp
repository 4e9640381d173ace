// sync.conf, the password file and the password command.
#include "tools/sync/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/sync/http.h"

namespace orvsync {
namespace {

// Reads the sync settings and fetches the password they point to. ReadConfig refuses a file that
// NotOwnerOnly objects to, takes its lines apart, splits the password command into words with
// SplitCommand and turns collection paths into absolute URLs. ReadPassword works later from the
// filled SyncConfig: it reads the password file after the same owner check, or runs the command in
// a child process and takes the first line of its output. Failures come back as false with a
// message in `why`.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") + 1 - a);
}

std::string Octal(mode_t m) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(m & 07777));
  return buf;
}

// The first line of `text`, without its line end.
std::string FirstLine(const std::string& text) {
  // Without a line end find gives npos and the whole text is the line. Blanks are left alone, as
  // they may belong to the password.
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string NotOwnerOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  // 077 covers read, write and execute for group and others: mode 0640 leaves 040 and is refused,
  // 0600 leaves 0.
  if ((st.st_mode & 077) != 0)
    return "others can read or change it (mode " + Octal(st.st_mode) + "); chmod 600 " + path;
  return "";
}

bool SplitCommand(const std::string& text, std::vector<std::string>* words) {
  words->clear();
  std::string word;
  // Kept apart from word.empty() so that '' or "" still yields an empty word.
  bool in_word = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '\'' || c == '"') {
      size_t end = i + 1;
      for (; end < text.size() && text[end] != c; ++end) {
        // Inside double quotes a backslash is dropped only before a quote or another backslash:
        // "a\"b" gives a"b, while "a\n" keeps its backslash.
        if (c == '"' && text[end] == '\\' && end + 1 < text.size() &&
            (text[end + 1] == '"' || text[end + 1] == '\\'))
          ++end;
        word += text[end];
      }
      if (end >= text.size()) return false;
      // The loop's ++i then steps past the closing quote, and text directly after it joins the
      // same word: a'b c'd is the one word ab cd.
      i = end;
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words->push_back(word);
  return true;
}

bool ReadConfig(const std::string& path, SyncConfig* config, std::string* why, bool need_collections) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    *why = path + ": " + std::strerror(errno) +
           "\nWrite it first (url, user, password_file or password_command, addressbook, calendar);"
           " orvalis-data sync --discover URL finds the collections.";
    return false;
  }
  if (std::string bad = NotOwnerOnly(path); !bad.empty()) {
    *why = path + ": refused: " + bad + "\nIt says where the password is, so only its owner may read it.";
    return false;
  }
  std::ifstream in(path);
  std::string line;
  int number = 0;
  std::string addressbook, calendar, journal, command;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' separates, so a value may contain more of them; a '#' after the value is
    // part of it, and a name given twice keeps the last value.
    size_t eq = line.find('=');
    std::string where = path + " line " + std::to_string(number);
    if (eq == std::string::npos) {
      *why = where + ": no '=' (name = value)";
      return false;
    }
    std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (name == "url") config->url = value;
    else if (name == "user") config->user = value;
    else if (name == "password_file") config->password_file = value;
    else if (name == "password_command") command = value;
    else if (name == "addressbook") addressbook = value;
    else if (name == "calendar") calendar = value;
    else if (name == "journal") journal = value;
    else if (name == "password") {
      *why = where + ": the password must not be written in sync.conf; name a password_file (mode 0600) "
             "or a password_command instead";
      return false;
    } else {
      *why = where + ": unknown name '" + name +
             "' (url, user, password_file, password_command, addressbook, calendar, journal)";
      return false;
    }
  }
  if (!command.empty() && !SplitCommand(command, &config->password_command)) {
    *why = path + ": password_command: a quote is not closed";
    return false;
  }
  if (!config->password_file.empty() && !config->password_command.empty()) {
    *why = path + ": name either password_file or password_command, not both";
    return false;
  }
  if (need_collections && addressbook.empty() && calendar.empty() && journal.empty()) {
    *why = path + ": no collection named (addressbook, calendar, journal)";
    return false;
  }
  // Resolves against config->url, which has to be known by now; hence the work waits until the
  // whole file is read, and the lines may come in any order. An unnamed collection passes as it
  // is.
  auto absolute = [&](const std::string& ref, std::string* out) {
    if (ref.empty()) return true;
    UrlParts p;
    *out = SplitUrl(ref, &p) ? ref : config->url.empty() ? "" : ResolveUrl(config->url, ref);
    if (out->empty()) {
      *why = path + ": '" + ref + "' is a path, but no url names the server";
      return false;
    }
    if (std::string bad = UrlRefused(*out); !bad.empty()) {
      *why = path + ": " + bad;
      return false;
    }
    return true;
  };
  return absolute(addressbook, &config->addressbook) && absolute(calendar, &config->calendar) &&
         absolute(journal, &config->journal) && (config->url.empty() || absolute(config->url, &config->url));
}

bool ReadPassword(const SyncConfig& config, std::string* password, std::string* why) {
  password->clear();
  if (!config.password_file.empty()) {
    if (std::string bad = NotOwnerOnly(config.password_file); !bad.empty()) {
      *why = "the password file " + config.password_file + " is refused: " + bad;
      return false;
    }
    std::ifstream in(config.password_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    *password = FirstLine(text.str());
    return true;
  }
  if (config.password_command.empty()) return true;  // a server without a password
  // O_CLOEXEC closes both pipe ends in the program that is started; the copy dup2 makes as
  // standard output does not carry the flag and stays open.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why = std::string("cannot run the password command: ") + std::strerror(errno);
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& w : config.password_command) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    std::fprintf(stderr, "orvalis-data sync: %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    *why = std::string("cannot run the password command: ") + std::strerror(errno);
    return false;
  }
  std::string out;
  char buf[512];
  // The end of input comes only once no process holds the write end, which is why the parent has
  // closed its own copy above.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    // Output beyond 64 KiB is still read but dropped; if reading stopped, the command could block
    // on a full pipe and waitpid would wait for it.
    if (out.size() < (1u << 16)) out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program that could not be started shows up here as exit status 127, from the child's _exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "the password command '" + config.password_command[0] + "' failed (" +
           (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : std::string("killed")) + ")";
    std::fill(out.begin(), out.end(), '\0');
    return false;
  }
  *password = FirstLine(out);
  std::fill(out.begin(), out.end(), '\0');
  return true;
}

}  // namespace orvsync
