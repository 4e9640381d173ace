// The sync command: arguments, configuration, password, store, collections
// and the summary.
#include "tools/sync/sync.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "tools/data_tool.h"
#include "tools/sync/config.h"
#include "tools/sync/discover.h"
#include "tools/sync/engine.h"
#include "tools/sync/http.h"
#include "tools/sync/local.h"
#include "tools/sync/state.h"

namespace orvsync {
namespace {

// Main sets this to zero first, and it gets a new value only once a sync loop or a discovery has
// ended. A run that stops earlier, on a usage error or an unreadable configuration, therefore
// leaves 0.
int g_last_requests = 0;  // the requests of the last run, for tests and the benchmark

// Returns the exit status of a usage error, so that a caller can print and leave in one statement.
int Usage(std::ostream& err, const std::string& why) {
  err << "orvalis-data sync: " << why << "\nTry 'orvalis-data --help'.\n";
  return 2;
}

// Goes to a directory for the run and back after it.
class InDirectory {
 public:
  // The old directory has to be read before the change. If it cannot be read, back_ stays empty
  // and the destructor does not move.
  explicit InDirectory(const std::string& dir) {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) != nullptr) back_ = buf;
    ok_ = ::chdir(dir.c_str()) == 0;
  }
  ~InDirectory() {
    if (!back_.empty() && ::chdir(back_.c_str()) != 0) {
    }
  }
  bool ok() const { return ok_; }

 private:
  std::string back_;
  bool ok_ = false;
};

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The same three counts in two wordings: 2, 0 and 1 give "2 to add, 0 to change, 1 to delete" in a
// dry run and "2 added, 0 changed, 1 deleted" otherwise.
std::string CountsText(const Counts& c, bool dry) {
  return std::to_string(c.added) + (dry ? " to add, " : " added, ") + std::to_string(c.changed) +
         (dry ? " to change, " : " changed, ") + std::to_string(c.deleted) + (dry ? " to delete" : " deleted");
}

// One sync of every configured collection. Configuration, password, directory, store and state
// must all succeed first, and each failure there returns 1 before the first SyncCollection. `dir`
// must be absolute, because the paths built from it are still used after the change of directory.
int RunSync(const std::string& dir, bool dry_run, std::ostream& out, std::ostream& err, bool terminal) {
  SyncConfig config;
  std::string why;
  if (!ReadConfig(dir + "/sync.conf", &config, &why)) {
    err << "orvalis-data sync: " << why << '\n';
    return 1;
  }
  std::string password;
  if (!ReadPassword(config, &password, &why)) {
    err << "orvalis-data sync: " << why << '\n';
    return 1;
  }
  // Built before the fill below, which overwrites each character with NUL; the other way round
  // Http would be given a password of zeros.
  Http http(config.user, password);
  std::fill(password.begin(), password.end(), '\0');

  InDirectory here(dir);
  if (!here.ok()) {
    err << "orvalis-data sync: " << dir << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  LocalStore store;
  if (!store.Open(&why)) {
    err << "orvalis-data sync: " << dir << ": " << why << '\n';
    return 1;
  }
  const std::string state_path = dir + "/sync.state";
  SyncState state;
  if (!LoadState(state_path, &state, &why)) {
    err << "orvalis-data sync: " << why << '\n';
    return 1;
  }
  std::vector<std::pair<std::string, Collection>> collections;
  // Gives a URL one spelling, since it is both compared and used as the key into the state: "/cal"
  // and "/cal/" become the same collection. An empty URL stays empty and means not configured.
  auto slash = [](std::string u) { return u.empty() || u.back() == '/' ? u : u + "/"; };
  const std::string book = slash(config.addressbook), cal = slash(config.calendar), jou = slash(config.journal);
  if (!book.empty()) collections.push_back({"address book", {book, true, false, false}});
  // The last flag goes to one collection at most: to the calendar when no journal is named or both
  // are the same URL, else to the journal's own entry below.
  if (!cal.empty()) collections.push_back({"calendar", {cal, false, true, jou.empty() || jou == cal}});
  if (!jou.empty() && jou != cal) collections.push_back({"journal", {jou, false, false, true}});

  SyncOptions opt;
  opt.dry_run = dry_run;
  opt.tzid = datatool::LocalZoneName();
  opt.conflicts_dir = dir + "/sync-conflicts";
  opt.progress = terminal ? &out : nullptr;

  out << "orvalis-data sync: " << dir << (dry_run ? ", a dry run: nothing is changed here or on the server" : "")
      << '\n';
  int status = 0, conflicts = 0;
  for (const auto& [what, c] : collections) {
    // The index makes an empty entry for a URL the state does not hold, so a new collection starts
    // without a token or records.
    CollectionResult r = SyncCollection(http, store, state.collections[c.url], c, opt);
    out << "  " << what << " " << c.url << ": to the server " << CountsText(r.sent, dry_run) << "; from the server "
        << CountsText(r.received, dry_run);
    if (r.conflicts > 0) out << "; " << Plural(r.conflicts, "conflict", "conflicts");
    if (r.kept_out > 0) out << "; " << r.kept_out << " kept on the server only";
    out << '\n';
    for (const std::string& l : r.lines) out << l << '\n';
    conflicts += r.conflicts;
    // A failure sets the exit status for the whole run but does not by itself end the loop; the
    // remaining collections are still tried unless a check below breaks out.
    if (r.failed) {
      err << "orvalis-data sync: " << r.failure << '\n';
      status = 1;
    }
    // Saved after each collection, failed ones included, so a later failure does not cost the
    // state of those before it. A dry run never writes the file.
    if (!dry_run && !SaveState(state_path, state, &why)) {
      err << "orvalis-data sync: " << why << '\n';
      status = 1;
      break;
    }
    // The same server and password for the next collections: no use.
    if (r.failed && (r.failure.find("cannot reach") != std::string::npos || r.failure.find("(401") != std::string::npos))
      break;
  }
  store.Close();
  g_last_requests = http.requests();
  out << Plural(http.requests(), "request", "requests");
  if (conflicts > 0) out << "; the local versions of conflicts are in " << opt.conflicts_dir;
  out << (status == 0 ? "" : "; the sync did not finish: run it again") << '\n';
  return status;
}

}  // namespace

int LastRequestCount() { return g_last_requests; }

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  g_last_requests = 0;
  std::string dir = ".", discover, user, password_file, password_command;
  bool dry_run = false, dir_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it again as an option or directory. Returns false at the end of the list.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) return false;
      *into = args[++i];
      return true;
    };
    if (a == "--dry-run" || a == "-n") {
      dry_run = true;
    } else if (a == "--discover" || a == "--user" || a == "--password-file" || a == "--password-command") {
      std::string* into = a == "--discover" ? &discover : a == "--user" ? &user
                          : a == "--password-file"       ? &password_file
                                                         : &password_command;
      if (!value(into)) return Usage(err, a + " needs a value");
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here; the length test lets it through as a directory name.
      return Usage(err, "unknown option '" + a + "'");
    } else if (!dir_given) {
      dir = a;
      dir_given = true;
    } else {
      return Usage(err, "sync takes one directory");
    }
  }
  char real[PATH_MAX];
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::realpath(dir.c_str(), real) == nullptr) {
    err << "orvalis-data sync: " << dir << ": no such directory\n";
    return 1;
  }
  // RunSync changes into the directory, so a relative "data" would afterwards make
  // "data/sync.state" mean "data/data/sync.state".
  dir = real;
  // Progress is wanted only when `out` is std::cout itself and standard output is a terminal; a
  // caller's own stream gets none.
  const bool terminal = &out == &std::cout && isatty(STDOUT_FILENO);
  if (discover.empty()) {
    if (!user.empty() || !password_file.empty() || !password_command.empty())
      return Usage(err, "--user, --password-file and --password-command are for --discover");
    return RunSync(dir, dry_run, out, err, terminal);
  }
  if (dry_run) return Usage(err, "--dry-run is for the sync, not for --discover");
  // Discovery: the user and the password from the options, else from sync.conf.
  SyncConfig config;
  std::string why;
  struct stat conf;
  // Any one of the three options skips sync.conf entirely, so its settings are not mixed with the
  // given ones. A missing file is no error here: stat fails and `config` keeps its defaults.
  if (user.empty() && password_file.empty() && password_command.empty() &&
      ::stat((dir + "/sync.conf").c_str(), &conf) == 0 &&
      !ReadConfig(dir + "/sync.conf", &config, &why, false)) {
    err << "orvalis-data sync: " << why << '\n';
    return 1;
  }
  if (!user.empty()) config.user = user;
  if (!password_file.empty()) config.password_file = password_file;
  if (!password_command.empty() && !SplitCommand(password_command, &config.password_command))
    return Usage(err, "--password-command: a quote is not closed");
  std::string password;
  if (!ReadPassword(config, &password, &why)) {
    err << "orvalis-data sync: " << why << '\n';
    return 1;
  }
  Http http(config.user, password);
  std::fill(password.begin(), password.end(), '\0');
  bool ok = Discover(http, discover, config.user, out, &why);
  // Taken before the result is tested, so a failed discovery reports its requests too.
  g_last_requests = http.requests();
  if (!ok) {
    err << "orvalis-data sync --discover: " << why << '\n';
    return 1;
  }
  return 0;
}

}  // namespace orvsync
