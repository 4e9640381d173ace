// startme and closeme: the data store's open and close for the program.
#include "data/db.h"

#include <termios.h>
#include <cerrno>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/changes.h"
#include "data/isam/isam.h"
#include "data/record_layer.h"
#include "data/records.h"
#include "data/schema.h"
#include "data/store_internal.h"
#include "toolkit/alert.h"

namespace {

// Waits for one key when standard input is a terminal; returns at once
// otherwise, so that a run without a terminal never hangs here.
void WaitForKey() {
  if (!isatty(STDIN_FILENO)) return;
  std::fputs("Press a key to end the program.", stdout);
  std::fflush(stdout);
  struct termios old;
  if (tcgetattr(STDIN_FILENO, &old) != 0) return;
  struct termios raw = old;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c;
  ssize_t r;
  do {
    r = read(STDIN_FILENO, &c, 1);
  } while (r < 0 && errno == EINTR);
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  std::fputc('\n', stdout);
}

// One more line after the open failures a user can act on.
const char* OpenFailureHint(int status) {
  switch (status) {
    case isam::kNotClosed:
      return "The data files were not closed at the end of the last session: "
             "run \"orvalis-data rebuild\" in this directory, then start again.";
    case isam::kLocked:
      return "The data files of this directory are in use by another Personal Orvalis: "
             "end that one first.";
    default:
      return nullptr;
  }
}

}  // namespace

void startme() {
  if (DT_SETTY(1) != 0) std::exit(1);
  int st = DT_IFILS(10, 0, 4);
  if (st != 0) {
    std::printf("\nError occurred During Open IFIL = %d %xhex\n", st, static_cast<unsigned>(st));
    if (const char* hint = OpenFailureHint(st)) std::printf("%s\n", hint);
    std::fflush(stdout);
    DT_Abandon();
    std::exit(1);
  }
  st = DT_ALIGN(0);
  if (st != 0) {
    ALRT_Alert("Record buffer alignment error = %x\n", static_cast<unsigned>(st));
    WaitForKey();
    DT_Abandon();
    std::exit(252);
  }
}

void closeme() {
  error = CLISAM();
  if (error != 0)
    ALRT_Alert("\nUnable to close record error=%d file number=%d", error, isam_fil);
}

void DataStore_SetSyncing(bool on) { isam::SetSyncing(on); }

void DataStore_ResetForTests() {
  DT_Abandon();
  DT_SETTY(0);
  DT_UseSchema(nullptr);
  std::memset(uc0, 0, sizeof uc0);
  std::memset(uc1, 0, sizeof uc1);
  std::memset(uc2, 0, sizeof uc2);
  std::memset(uc3, 0, sizeof uc3);
  std::memset(uc4, 0, sizeof uc4);
  isam_fil = 0;
  isam_err = 0;
  error = 0;
  choiceme = 0;
}
