// CSV import on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/interop/fuzz_check.h"

// Runs the CSV parser on the input with a fixed list of seven field names, then has CheckParsed
// abort if the result breaks the parser's promises.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> kFields = {"comname", "comdate1", "comampm", "comtime1",
                                                   "commode", "comdesc", "comdetail"};
  CheckParsed(interop::ParseCsv(std::string_view(reinterpret_cast<const char*>(data), size), kFields),
              kFields);
  return 0;
}
