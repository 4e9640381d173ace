// The search order for the program's files.
#include "resources/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#ifndef ORVALIS_RESOURCE_DIR
#define ORVALIS_RESOURCE_DIR ""
#endif

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory is refused
// even when it is readable.
bool IsReadableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string Join(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  char last = dir.back();
  return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

bool g_overridden = false;
std::string g_installed;

}  // namespace

std::string RSRC_InstalledDir() { return g_overridden ? g_installed : ORVALIS_RESOURCE_DIR; }

void RSRC_SetInstalledDir(const char* dir) {
  // The flag, not the string, tells whether there is a replacement: an empty `dir` still overrides
  // the compiled-in directory, and RSRC_SearchDirs then leaves the installed directory out.
  g_overridden = dir != nullptr;
  g_installed = dir ? dir : "";
}

std::vector<std::string> RSRC_SearchDirs() {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("WNDXPATH")) {
    std::string paths = env;
    size_t start = 0;
    // With "a;;b" the steps are 0 to 1 (adds "a"), 2 to 2 (empty, skipped) and 3 to 4 (adds "b");
    // `start` then becomes 5, past the size of 4, which ends the loop.
    while (start <= paths.size()) {
      size_t end = paths.find(';', start);
      if (end == std::string::npos) end = paths.size();
      if (end > start) dirs.push_back(paths.substr(start, end - start));
      start = end + 1;
    }
  }
  dirs.push_back(".");
  std::string installed = RSRC_InstalledDir();
  if (!installed.empty()) dirs.push_back(installed);
  return dirs;
}

std::string RSRC_FindFile(const char* name) {
  if (!name || !*name) return "";
  // The name is not empty here, so name[1] is at worst the terminating NUL.
  if (name[0] == '/' || name[0] == '\\' || name[1] == ':')
    return IsReadableFile(name) ? name : "";
  for (const std::string& dir : RSRC_SearchDirs()) {
    // The current directory gives the bare name, as the search always has.
    std::string candidate = dir == "." ? std::string(name) : Join(dir, name);
    if (IsReadableFile(candidate)) return candidate;
  }
  return "";
}
