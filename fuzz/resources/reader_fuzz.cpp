// libFuzzer target: any bytes as a resource script. The reader must not
// crash, read out of bounds or hang, and what it keeps must decode.
#include <cstddef>
#include <cstdint>

#include "resources/kept.h"
#include "resources/layout.h"
#include "resources/reader.h"
#include "resources/store.h"
#include "resources/store_internal.h"
#include "toolkit/alert.h"

namespace {
int Quiet(const char*) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ALRT_SetHandler(Quiet);
  RSRC_ResetForTests();
  RSRC_ReadScript(reinterpret_cast<const char*>(data), size);
  for (int n : rsrc::Numbers("DLOG")) {
    RSRC_Dialog d;
    RSRC_DecodeDialog(RSRC_Get("DLOG", n), RSRC_GetSize("DLOG", n), &d);
  }
  for (int n : rsrc::Numbers("MENU")) {
    RSRC_Menu m;
    // The reader only keeps menus whose words hold their sizes.
    if (!RSRC_DecodeMenu(RSRC_Get("MENU", n), RSRC_GetSize("MENU", n), &m)) __builtin_trap();
  }
  for (int n : rsrc::Numbers("EVNT")) {
    RSRC_EventMap e;
    if (!RSRC_DecodeEventMap(RSRC_Get("EVNT", n), RSRC_GetSize("EVNT", n), &e)) __builtin_trap();
  }
  return 0;
}
