// iCalendar import on arbitrary bytes, for both kinds it takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/interop/fuzz_check.h"

// Parses the same bytes as both kinds, one after the other, and checks each result against the
// names that kind may fill.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bounds the work of one run: 65536 bytes are still parsed, 65537 are skipped.
  if (size > 64 * 1024) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParsed(interop::ParseCalendar(text, "schedule", "Europe/Berlin"),
              {"date1", "ampm", "time1", "mode", "name", "detail", "other", "done", "when", "desc"});
  CheckParsed(interop::ParseCalendar(text, "comments", ""),
              {"comname", "comdate1", "comampm", "comtime1", "commode", "comdesc", "comdetail"});
  return 0;
}
