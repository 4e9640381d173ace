// The command line: --help and --version, answered before anything else;
// -d DIR (--data DIR), the data directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "resources/path.h"

#ifndef ORVALIS_VERSION
// Used only when the build has not defined ORVALIS_VERSION itself.
#define ORVALIS_VERSION "1.1"
#endif

const char* MAIN_Version() { return ORVALIS_VERSION; }

namespace {

// The text is a printf format whose one %s takes the installed directory, so a literal percent
// sign added to it must be doubled.
void Usage(std::FILE* out) {
  std::string installed = RSRC_InstalledDir();
  if (installed.empty()) installed = "(none compiled in)";
  std::fprintf(out,
               "Usage: orvalis [-d DIR | --data DIR]\n"
               "       orvalis [--help | --version]\n"
               "Personal Orvalis: address book, clients, schedule, comments, month calendar,\n"
               "clock, reminders, time zones, reports, help, notepad and calculator, full\n"
               "screen in the terminal.\n"
               "\n"
               "It works in the data directory: the current directory, or DIR. Its data files\n"
               "(kdb001.dat ... dummy.dat) are created there, empty, the first time, and copied\n"
               "into temp1/ below it at every start. The session ends through File > End\n"
               "Session (Alt-X). F10 opens the menu bar, F1 the help of the window in front.\n"
               "\n"
               "  -d, --data DIR  Work in DIR, created (readable by you only) when missing.\n"
               "  -h, --help      Show this text and exit.\n"
               "  -V, --version   Show the version and exit.\n"
               "\n"
               "Environment:\n"
               "  WNDXPATH         Directories, separated by ';', searched for the resource\n"
               "                   scripts (co11.txt, co11.rsc) and the help documents\n"
               "                   before the data directory and %s.\n"
               "  ORVALIS_PRINTER  Where reports go (cups, cups:QUEUE, file:PATH,\n"
               "                   device:PATH), over File > Printer Setup's choice.\n"
               "  NO_COLOR         When set and not empty: no colours.\n"
               "\n"
               "Exit status: 0 after End Session; 1 when the data files cannot be opened or\n"
               "created, or no terminal can be used; 2 for a wrong argument; 252 when a data\n"
               "file does not match this program; 128+N when stopped by signal N.\n"
               "\n"
               "See orvalis(1) and orvalis-data(1).\n",
               installed.c_str());
}

}  // namespace

// Two passes: the first looks only for help and version, so "--bogus --help" prints the usage and
// returns 0 instead of refusing "--bogus". The second reads the directory. *data_dir is written
// only on the way to -1; after 0 or 2 it keeps its old value.
int MAIN_Options(int argc, char** argv, std::FILE* out, std::FILE* err, std::string* data_dir) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      Usage(out);
      return 0;
    }
    if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
      std::fprintf(out, "orvalis (Personal Orvalis) %s\n", MAIN_Version());
      return 0;
    }
  }
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    if (std::strcmp(arg, "-d") == 0 || std::strcmp(arg, "--data") == 0) {
      // An empty directory is refused here because main takes an empty string to mean that none
      // was given.
      if (i + 1 >= argc || !*argv[i + 1]) {
        std::fprintf(err, "orvalis: option '%s' needs a directory\nTry 'orvalis --help'.\n", arg);
        return 2;
      }
      // Stepping i past the value keeps the loop from judging the directory as an argument of its
      // own.
      value = argv[++i];
    } else if (std::strncmp(arg, "--data=", 7) == 0 && arg[7]) {
      // "--data=" is 7 characters long, so "--data=/x" yields "/x". A bare "--data=" fails the
      // arg[7] test and is refused as an unknown option.
      value = arg + 7;
    } else {
      std::fprintf(err, "orvalis: %s '%s'\nTry 'orvalis --help'.\n",
                   arg[0] == '-' ? "unknown option" : "unexpected argument", arg);
      return 2;
    }
    // Empty values never get this far, so a non-empty dir means an earlier option set it; naming
    // the same directory twice is refused too.
    if (!dir.empty()) {
      std::fprintf(err, "orvalis: one data directory only\nTry 'orvalis --help'.\n");
      return 2;
    }
    dir = value;
  }
  // The four-argument overload passes null, for callers that want only the status.
  if (data_dir) *data_dir = dir;
  return -1;
}

int MAIN_Options(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return MAIN_Options(argc, argv, out, err, nullptr);
}

int MAIN_EnterDataDir(const std::string& dir, std::FILE* err) {
  // Each missing directory on the way is created owner-only: the data is
  // personal.
  for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
    // For "a/b/c" the prefixes are "a", "a/b" and "a/b/c". Searching from index 1 skips the
    // leading slash of an absolute path.
    const std::string part = dir.substr(0, at);
    // EEXIST also comes back when a plain file has that name; the next mkdir or the chdir below
    // then fails and reports it.
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      std::fprintf(err, "orvalis: the data directory %s cannot be created: %s\n", dir.c_str(),
                   std::strerror(errno));
      return 0;
    }
    // The last prefix is the whole path. Going on would wrap npos + 1 to 0 and start the search
    // again.
    if (at == std::string::npos) break;
  }
  // This moves the whole process, so main calls it before MAIN_Start, which works on ".".
  if (::chdir(dir.c_str()) != 0) {
    std::fprintf(err, "orvalis: the data directory %s cannot be used: %s\n", dir.c_str(),
                 std::strerror(errno));
    return 0;
  }
  return 1;
}
