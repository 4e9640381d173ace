// The search order for the program's files.
#include "resources/path.h"

#include <sys/stat.h>

#include <cstdlib>

#ifndef ORVALIS_RESOURCE_DIR
#define ORVALIS_RESOURCE_DIR ""
#endif

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
  g_overridden = dir != nullptr;
  g_installed = dir ? dir : "";
}

std::string RSRC_FindFile(const char* name) {
  if (!name || !*name) return "";
  if (name[0] == '/' || name[0] == '\\' || name[1] == ':')
    return IsRegularFile(name) ? name : "";
  if (const char* env = std::getenv("WNDXPATH")) {
    std::string paths = env;
    size_t start = 0;
    while (start <= paths.size()) {
      size_t end = paths.find(';', start);
      if (end == std::string::npos) end = paths.size();
      std::string dir = paths.substr(start, end - start);
      if (!dir.empty()) {
        std::string candidate = Join(dir, name);
        if (IsRegularFile(candidate)) return candidate;
      }
      start = end + 1;
    }
  }
  if (IsRegularFile(name)) return name;
  std::string installed = RSRC_InstalledDir();
  if (!installed.empty()) {
    std::string candidate = Join(installed, name);
    if (IsRegularFile(candidate)) return candidate;
  }
  return "";
}
