// The resource-script reader (parsers per type).
#include "resources/reader.h"

int RSRC_ReadScript(const char* text, size_t size) { return 0; }
