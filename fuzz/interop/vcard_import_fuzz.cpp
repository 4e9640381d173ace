// vCard import on arbitrary bytes, for both kinds it takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/interop/fuzz_check.h"

// Parses the same bytes as both kinds and holds each result to its own list of names: a "fax"
// field passes for clients but aborts for address.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The view carries its length and no terminating zero, so the parser must stop at `size`.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParsed(interop::ParseVCards(text, "address"),
              {"last", "first", "street1", "street2", "city", "state", "zip", "country", "telephone",
               "birthdate", "comment"});
  CheckParsed(interop::ParseVCards(text, "clients"),
              {"client", "street1", "street2", "city", "state", "zip", "telephone", "fax", "person1",
               "position1", "birthdate1", "person2", "position2", "birthdate2", "home1", "personnal"});
  return 0;
}
