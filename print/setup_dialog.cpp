// The printer set-up dialog (5210): a CUPS destination from the list that
// libcups gives (the default marked "*"), a file or a device. OK checks
// the choice and keeps it in printer.conf; Cancel changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "print/port.h"
#include "print/setup.h"
#include "toolkit/toolkit.h"

namespace {

enum : int {
  ITEM_OK = 2,
  ITEM_CANCEL = 3,
  ITEM_CUPS = 4,
  ITEM_FILE = 5,
  ITEM_DEVICE = 6,
  ITEM_LIST = 7,
  ITEM_PATH = 9,
  ITEM_NOTE = 10,
};

constexpr const char* kMissing = "Error 5210 ... Cannot find co11.rsc file or file is corrupted";
// Must begin with a blank: queue_of cuts a list line at its first blank to get the queue name
// back.
constexpr const char* kDefaultMark = " *";

enum class Kind { kCups, kFile, kDevice };

// Writes all three buttons each time, so exactly one is on whatever was clicked before.
void show_kind(WindowPtr d, Kind kind) {
  DLG_SetIItem(d, ITEM_CUPS, IA_VALUE, kind == Kind::kCups);
  DLG_SetIItem(d, ITEM_FILE, IA_VALUE, kind == Kind::kFile);
  DLG_SetIItem(d, ITEM_DEVICE, IA_VALUE, kind == Kind::kDevice);
}

void set_text(WindowPtr d, int item, const std::string& text) {
  DLG_SetItem(d, item, IA_TEXT, static_cast<int>(text.size()), text.c_str());
}

std::string text_of(WindowPtr d, int item) {
  int length = 0;
  char* text = nullptr;
  DLG_GetItem(d, item, IA_TEXT, &length, &text);
  return text ? std::string(text) : std::string();
}

// The queue of a list line ("office *" is office, the default).
std::string queue_of(std::string line) {
  size_t end = line.find(' ');
  if (end != std::string::npos) line.resize(end);
  return line;
}

// `rest` is written only on a match; PrinterSetup relies on this to keep its queue empty for a
// setting of another kind.
bool starts_with(const std::string& s, const char* prefix, std::string* rest) {
  const size_t n = std::strlen(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  *rest = s.substr(n);
  return true;
}

// The file a report would be written to: refused as the file back end
// would refuse it, without creating or emptying anything now.
bool file_usable(const std::string& path, std::string* why) {
  struct stat st;
  // lstat looks at the name itself, so a symbolic link is seen as a link and refused below instead
  // of being followed.
  if (::lstat(path.c_str(), &st) != 0) {
    // A file that does not exist yet is acceptable; what counts then is whether its directory lets
    // one be created.
    if (errno != ENOENT) {
      *why = path + " cannot be used: " + std::strerror(errno) + ".";
      return false;
    }
    // The directory part is what stands before the last slash: "/tmp/a.txt" gives "/tmp". Both
    // "a.txt" and "/a.txt" give an empty string, which the next line turns into "." for the first
    // and "/" for the second. The path must not be empty; chosen sees to that.
    std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    if (dir.empty()) dir = path[0] == '/' ? "/" : ".";
    // Making a new entry in a directory takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
      *why = errno == ENOENT ? "The directory of " + path + " does not exist."
                             : path + " cannot be created: " + std::strerror(errno) + ".";
      return false;
    }
    return true;
  }
  if (S_ISLNK(st.st_mode))
    *why = path + " is a symbolic link: nothing is written through it.";
  else if (!S_ISREG(st.st_mode))
    *why = path + " is not a regular file.";
  else if (st.st_uid != ::geteuid())
    *why = path + " belongs to another user.";
  else if (st.st_nlink != 1)
    *why = path + " has other names (hard links): nothing is written to it.";
  else
    return true;
  return false;
}

bool device_usable(const std::string& path, std::string* why) {
  struct stat st;
  // Unlike file_usable, this follows symbolic links, so a link that leads to a character device or
  // a FIFO is accepted.
  if (::stat(path.c_str(), &st) != 0) {
    *why = errno == ENOENT ? "There is no device " + path + "."
                           : path + " cannot be used: " + std::strerror(errno) + ".";
    return false;
  }
  if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    *why = path + " is not a printer device (for a file, choose File).";
    return false;
  }
  return true;
}

// Fills the list; the line of `current` (or the default) is selected.
void fill_list(WindowPtr d, const std::string& current, std::string* note) {
  std::string why;
  std::vector<PRN_Destination> dests = PRN_CupsDestinations(&why);
  SLCT_Update(d, ITEM_LIST, 0);
  SLCT_Clear(d, ITEM_LIST);
  int pick = 0;
  for (const PRN_Destination& dest : dests) {
    int row = SLCT_Append(d, ITEM_LIST, (dest.name + (dest.is_default ? kDefaultMark : "")).c_str());
    // A saved queue is matched by name; without one, the first destination marked as default is
    // taken. `pick` stays 0 while nothing has matched, and the first line is then selected, as
    // when the saved queue is no longer listed.
    if (dest.name == current || (current.empty() && dest.is_default && pick == 0)) pick = row;
  }
  if (pick == 0 && !dests.empty()) pick = 1;
  if (pick) SLCT_SetSelected(d, ITEM_LIST, pick);
  SLCT_Update(d, ITEM_LIST, 1);
  if (dests.empty()) *note = why;
}

// The setting the dialog's state describes, or "" with the reason.
std::string typed_path(WindowPtr d) {
  std::string path = text_of(d, ITEM_PATH);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  return path;
}

// A path typed while "CUPS destination" is on means that path: a printer
// device where it names one, else a file.
Kind kind_of_typed(const std::string& path) {
  struct stat st;
  // A path that cannot be examined, such as a file not made yet, counts as a file; file_usable
  // then decides whether it will do.
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return Kind::kDevice;
  return Kind::kFile;
}

// An empty result means refusal, with the reason in `why`. The CUPS case has no refusal: with no
// line selected it gives plain "cups", which names no queue.
std::string chosen(WindowPtr d, Kind kind, std::string* why) {
  const std::string path = typed_path(d);
  switch (kind) {
    case Kind::kCups: {
      std::string queue = queue_of(SLCT_GetSelected(d, ITEM_LIST));
      return queue.empty() ? "cups" : "cups:" + queue;
    }
    case Kind::kFile:
      if (path.empty()) {
        *why = "Type the path of the file the reports are to be written to.";
        return "";
      }
      return file_usable(path, why) ? "file:" + path : "";
    case Kind::kDevice:
      if (path.empty()) {
        *why = "Type the path of the printer device, such as /dev/usb/lp0.";
        return "";
      }
      return device_usable(path, why) ? "device:" + path : "";
  }
  return "";
}

}  // namespace

void PrinterSetupOn() {
  MENU_BindItemProc(PrinterSetup, "PrinterSetup", 0);
  PRN_LoadSetup();
}

void PrinterSetup() {
  // Busy while the dialog is built and CUPS is asked for its destinations; the early return below
  // has to restore the cursor as well.
  WX_SetCursor(CURSOR_BUSY);
  WindowPtr d = DLOG_New(5210);
  if (!d) {
    WX_SetCursor(CURSOR_NORMAL);
    ALRT_Alert("%s", kMissing);
    return;
  }
  DLG_SetIItem(d, ITEM_PATH, IA_SINGLE_LINE, 1);
  DLG_SetIItem(d, ITEM_PATH, IA_FOLLOW_CARET_H, 1);

  const std::string current = PRN_SavedSetting();
  Kind kind = Kind::kCups;
  std::string rest, note;
  if (starts_with(current, "file:", &rest)) {
    kind = Kind::kFile;
    set_text(d, ITEM_PATH, rest);
  } else if (starts_with(current, "device:", &rest)) {
    kind = Kind::kDevice;
    set_text(d, ITEM_PATH, rest);
  }
  std::string queue;
  // "cups:office" gives "office"; plain "cups", a file, a device or no setting leaves the queue
  // empty, so fill_list goes for the default.
  starts_with(current, "cups:", &queue);
  fill_list(d, queue, &note);
  const char* env = std::getenv("ORVALIS_PRINTER");
  // Comes after fill_list, so this warning replaces any note about an empty list.
  if (env && *env) note = std::string("ORVALIS_PRINTER=") + env + " is set: it wins over this choice.";
  set_text(d, ITEM_NOTE, note);
  show_kind(d, kind);
  WND_SetI(d, WA_CURRENT_ITEM, kind == Kind::kCups ? ITEM_LIST : ITEM_PATH);
  WX_SetCursor(CURSOR_NORMAL);
  // The path as first shown, taken after the field is filled. With "file:/tmp/a" saved, switching
  // to CUPS and pressing OK finds the path unchanged and keeps CUPS; only a path edited since then
  // overrides that button.
  const std::string shown_path = typed_path(d);

  for (bool done = false; !done;) {
    const int item = DLG_SimpleModal(d);
    switch (item) {
      case 0:
      case ITEM_CANCEL: done = true; break;
      case ITEM_CUPS: kind = Kind::kCups; break;
      case ITEM_FILE: kind = Kind::kFile; break;
      case ITEM_DEVICE: kind = Kind::kDevice; break;
      case ITEM_LIST:
        kind = Kind::kCups;
        // A single click only turns the CUPS button on; the dialog stays open.
        if (!DLG_GetIItem(d, ITEM_LIST, IA_DOUBLE_CLICKED)) break;
        [[fallthrough]];  // a double-click picks the line as OK does
      case ITEM_OK: {
        const std::string path = typed_path(d);
        // The new kind outlasts a refusal: the dialog stays open and show_kind then turns on the
        // button that matches the typed path.
        if (kind == Kind::kCups && !path.empty() && path != shown_path) kind = kind_of_typed(path);
        std::string why;
        const std::string setting = chosen(d, kind, &why);
        // Either step can refuse, and both leave their reason in `why`; the dialog closes only
        // once the choice has been written to disk.
        if (!setting.empty() && PRN_SaveSetup(setting, &why)) {
          done = true;
        } else {
          ALRT_Alert("%s", why.c_str());
        }
        DLG_SetIItem(d, ITEM_OK, IA_VALUE, 0);
        break;
      }
      default: break;
    }
    if (!done) show_kind(d, kind);
  }
  DLG_Dispose(d);
}
