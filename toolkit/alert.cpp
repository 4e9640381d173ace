// Alerts before the window system starts: plain text on standard output.
#include "toolkit/alert.h"

#include <cstdio>
#include <string>

namespace {
AlertHandler g_handler = nullptr;  // the window system's alert box, when running
}

AlertHandler ALRT_SetHandler(AlertHandler handler) {
  AlertHandler old = g_handler;
  g_handler = handler;
  return old;
}

int ALRT_Alert(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  if (g_handler) return g_handler(text.c_str());
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 1;
}
