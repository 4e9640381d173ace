// The command line: --help and --version, answered before anything else.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "resources/path.h"

#ifndef ORVALIS_VERSION
// Used only when the build does not define the version itself.
#define ORVALIS_VERSION "1.1"
#endif

const char* MAIN_Version() { return ORVALIS_VERSION; }

namespace {

// The whole text is one printf format whose single %s takes the resource directory; a literal
// percent sign added here would have to be doubled.
void Usage(std::FILE* out) {
  std::string installed = RSRC_InstalledDir();
  if (installed.empty()) installed = "(none compiled in)";
  std::fprintf(out,
               "Usage: orvalis [--help | --version]\n"
               "Personal Orvalis: address book, clients, schedule, comments, month calendar,\n"
               "clock, reminders, time zones, reports, help, notepad and calculator, full\n"
               "screen in the terminal.\n"
               "\n"
               "Start it in the directory that holds its data files (kdb001.dat ... dummy.dat);\n"
               "they are created there, empty, the first time, and copied into temp1/ below it\n"
               "at every start. The session ends through File > End Session. F10 opens the\n"
               "menu bar, F1 the help of the window in front.\n"
               "\n"
               "  -h, --help     Show this text and exit.\n"
               "  -V, --version  Show the version and exit.\n"
               "\n"
               "Environment:\n"
               "  WNDXPATH       Directories, separated by ';', searched for the resource\n"
               "                 scripts (co11.txt, co11.rsc) and the help documents before\n"
               "                 the current directory and %s.\n"
               "\n"
               "Exit status: 0 after End Session; 1 when the data files cannot be opened or\n"
               "created, or no terminal can be used; 2 for a wrong argument; 252 when a data\n"
               "file does not match this program; 128+N when stopped by signal N.\n"
               "\n"
               "See orvalis(1) and orvalis-data(1).\n",
               installed.c_str());
}

}  // namespace

// The first pass looks at every argument, so help or version wins over a wrong one before it:
// "orvalis foo --version" prints the version and returns 0. If both are given, the first one is
// answered.
int MAIN_Options(int argc, char** argv, std::FILE* out, std::FILE* err) {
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
  // Reached only when no argument was recognised. Just the first is named: "-x foo" gives "unknown
  // option '-x'", while "foo -x" gives "unexpected argument 'foo'".
  if (argc > 1) {
    std::fprintf(err, "orvalis: %s '%s'\nTry 'orvalis --help'.\n",
                 argv[1][0] == '-' ? "unknown option" : "unexpected argument", argv[1]);
    return 2;
  }
  // Negative, so that main can tell it from an exit status: it ends the program on 0 or more.
  return -1;
}
