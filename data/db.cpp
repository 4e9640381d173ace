// startme and closeme: the data store's open and close for the program.
#include "data/db.h"

#include <sys/stat.h>
#include <termios.h>
#include <cerrno>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/backups.h"

#include "data/changes.h"
#include "data/definition.h"
#include "data/isam/format.h"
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
  // Without ICANON a read returns at the first key instead of waiting for Enter; without ECHO that
  // key is not shown.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // VMIN 1 with VTIME 0 makes read block, with no timeout, until one byte is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c;
  ssize_t r;
  do {
    // Only a read interrupted by a signal is repeated. End of input (0) or another error ends the
    // loop, so it cannot spin.
    r = read(STDIN_FILENO, &c, 1);
  } while (r < 0 && errno == EINTR);
  // Terminal settings outlive the process, so the saved ones must be put back before the program
  // ends.
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  std::fputc('\n', stdout);
}

// The file behind a failing number: "kdb003.dat" for a data file,
// "kdb003.idx" for one of its keys, "" when none is known. Numbers are
// handed out as at open: fixed ones, else the next free run.
std::string FileOfNumber(int number) {
  const DT_Schema& s = DT_CurrentSchema();
  int next = 0;
  for (int i = 0; i < s.nfiles; ++i) {
    const DT_FileDef& def = s.files[i];
    // A data file takes one number and its keys the numbers right after it. With no = 3 and two
    // keys the run is 3 to 5 and next becomes 6: number 3 gives the ".dat" name, 4 and 5 the
    // ".idx" name. A negative dfilno means the file takes the next free number.
    int no = def.dfilno >= 0 ? def.dfilno : next;
    next = no + 1 + def.dnumidx;
    if (number < no || number > no + def.dnumidx) continue;
    std::string base = def.pfilnam;
    if (size_t dot = base.find('.'); dot != std::string::npos) base.resize(dot);
    return base + (number == no ? ".dat" : ".idx");
  }
  return "";
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The target of a symbolic link that leads nowhere; "" for anything else.
std::string DanglingTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || stat(path.c_str(), &st) == 0) return "";
  char target[4096];
  ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?");
}

// A data file whose header is whole but gives another record length than
// the schema, with no definition of this file where this file keeps one:
// another kind of data file (a copy of another), not a damaged one.
bool OtherKind(const std::string& name) {
  const DT_Schema& s = DT_CurrentSchema();
  std::string base = name.substr(0, name.size() - 4);
  for (int i = 0; i < s.nfiles; ++i) {
    std::string def_base = s.files[i].pfilnam;
    if (size_t dot = def_base.find('.'); dot != std::string::npos) def_base.resize(dot);
    if (def_base != base) continue;
    const uint32_t reclen = static_cast<uint32_t>(s.files[i].dreclen);
    const uint32_t area = isam::HeaderArea(reclen);
    std::vector<uint8_t> head(area + 4096, 0);
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    if (got < isam::kHeaderSize) return false;
    isam::Header h = isam::DecodeHeader(head.data());
    if (h.version != isam::kFormatVersion || h.file_type != isam::kTypeData || h.node_size != 0 ||
        h.record_length == 0 || h.record_length == reclen)
      return false;
    uint32_t len = got >= area + 6 ? isam::Get32(&head[area + 2]) : 0;
    std::string first, last;
    bool ours = got >= area + 6 && head[area] == isam::kResourceMark && len >= 6 && area + len <= got &&
                DT_ParseDefinition(std::vector<uint8_t>(head.begin() + area + 6, head.begin() + area + len), &first, &last);
    return !ours;
  }
  return false;
}

// The loss line of the start-up check for data file `name`, or "".
std::string LossLineFor(const std::string& name) {
  for (const BACKUP_Loss& loss : BACKUP_FindLosses("."))
    if (loss.name == name) return BACKUP_LossLine(loss) + ".";
  return "";
}

bool PermissionDenied(const std::string& path, int mode) {
  // errno is looked at only after access has failed, since it means nothing otherwise. A missing
  // file gives ENOENT and so false, which keeps the permission hints for real refusals; a
  // read-only file system counts as one.
  return access(path.c_str(), mode) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

// One line after every refused start: what is wrong and what to run.
std::string OpenFailureHint(int status, int number) {
  std::string name = FileOfNumber(number);
  std::string file = name.empty() ? "A data file" : name;
  std::string base = name.empty() ? "" : name.substr(0, name.size() - 4);
  const bool is_key = name.size() > 4 && name.compare(name.size() - 4, 4, ".idx") == 0;
  const std::string rebuild = "run \"orvalis-data rebuild\" in this directory, then start again.";
  const std::string restore =
      "put a backup back with \"orvalis-data restore\" (\"orvalis-data backups\" lists them).";
  switch (status) {
    case isam::kNotClosed:
      return "The data files were not closed at the end of the last session: " + rebuild;
    case isam::kLocked:
      return "The data files of this directory are in use by another Personal Orvalis: "
             "end that one first.";
    case isam::kExists:
      for (const std::string& path : {base + ".dat", base + ".idx"})
        if (std::string target = base.empty() ? "" : DanglingTarget(path); !target.empty())
          return path + " is a symbolic link to " + target + ", which does not exist (a disk that is "
                 "not mounted?): mount it or mend the link, then start again.";
      if (!base.empty() && Exists(base + ".dat") && !Exists(base + ".idx"))
        return base + ".idx, the key file of " + base + ".dat, is missing: " + rebuild;
      if (!base.empty() && !Exists(base + ".dat")) {
        if (std::string line = LossLineFor(base + ".dat"); !line.empty()) return line;
        return base + ".dat is missing but its key file " + base + ".idx is there: " + restore;
      }
      return file + " is in the way of a file the program must create: " + rebuild;
    case isam::kTruncated:
      if (is_key)
        return file + " is damaged (shorter than its header says): " + rebuild;
      if (struct stat st; stat(name.c_str(), &st) == 0 && st.st_size < 128) {
        // Emptied: no record is left to rebuild from.
        if (std::string line = LossLineFor(name); !line.empty()) return line;
        return file + " has been emptied: " + restore;
      }
      return file + " is shorter than its header says: run \"orvalis-data rebuild\" in this "
             "directory (it keeps every whole record), then start again.";
    case isam::kBadHeader:
    case isam::kBadNode:
    case isam::kBadPosition:
    case isam::kBadChain:
      return file + " is damaged: \"orvalis-data check\" shows where; " + rebuild;
    case isam::kBadVersion:
    case isam::kHeaderMismatch:
      // A key file is made anew from its data file, losing nothing; a data
      // file of another kind holds none of this file's records.
      if (is_key)
        return file + " is damaged or belongs to another data file: " + rebuild;
      if (name.empty() || OtherKind(name))
        return file + " is not a data file of this program, or its header is damaged: " + restore;
      return file + " has a damaged header: run \"orvalis-data rebuild\" in this directory (it makes a "
             "new header from the file's layout and keeps every whole record), then start again.";
    case isam::kOpenFailed:
      if (!name.empty() && PermissionDenied(name, R_OK | W_OK))
        return file + " cannot be opened: permission denied. The data files must be readable "
               "and writable by you: run \"chmod u+rw " + name + "\" (ls -l shows who may).";
      return file + " cannot be opened (not a regular file, or a disk error): \"orvalis-data "
             "check\" says more.";
    case isam::kCannotCreate:
      if (PermissionDenied(".", W_OK))
        return file + " cannot be created: permission denied. This directory must be writable "
               "by you.";
      return file + " cannot be created in this directory: check that the disk has room.";
    case isam::kReadFailed:
      return file + " cannot be read (a disk error): copy the directory elsewhere, then " + restore;
    case isam::kDiskFull:
    case isam::kWriteFailed:
    case isam::kSyncFailed:
      return "The data files cannot be written (the disk is full or failing): make room, then "
             "start again.";
    default:
      return "Run \"orvalis-data check\" in this directory to see what is wrong.";
  }
}

}  // namespace

void startme() {
  // The order matters: the set is chosen, then the files are opened, and only open files can be
  // checked by DT_ALIGN. Each failure drops the open files with DT_Abandon before leaving, so
  // closeme is not used on these paths.
  if (DT_SETTY(1) != 0) std::exit(1);
  int st = DT_IFILS(10, 0, 4);
  if (st != 0) {
    std::printf("\nError occurred During Open IFIL = %d %xhex\n", st, static_cast<unsigned>(st));
    // The hint is found through isam_fil, which must still hold the number left by the failed
    // open; put no other store call in between.
    std::printf("%s\n", OpenFailureHint(st, isam_fil).c_str());
    std::fflush(stdout);
    DT_Abandon();
    std::exit(1);
  }
  st = DT_ALIGN(0);
  if (st != 0) {
    ALRT_Alert("Record buffer alignment error = %x\n", static_cast<unsigned>(st));
    std::string name = FileOfNumber(isam_fil);
    std::printf("%s was written under another record layout: put a backup back with "
                "\"orvalis-data restore\" (\"orvalis-data backups\" lists them), or move it away.\n",
                name.empty() ? "A data file" : name.c_str());
    WaitForKey();
    DT_Abandon();
    std::exit(252);
  }
}

void closeme() {
  // error is overwritten on success too, so it is 0 after a clean close.
  error = CLISAM();
  if (error != 0)
    ALRT_Alert("\nUnable to close record error=%d file number=%d", error, isam_fil);
}

void DataStore_SetSyncing(bool on) { isam::SetSyncing(on); }

void DataStore_ResetForTests() {
  DT_Abandon();
  // Takes back the DT_SETTY(1) of startme, so that a later startme begins as in a new process.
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
