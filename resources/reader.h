// The resource-script reader: a script's text into the resource store.
//
// A script is outside input. Whatever it holds, reading never crashes, never
// reads out of bounds and always ends: a resource that does not parse is not
// entered, reading goes on from the token where its parser stopped, and a bad
// token among a dialog's values is reported with ALRT_Alert
// ("line %d: Bad token '%s' in DLOG resource.").
//
// Types read: "DLOG", "MENU", "STRN", "CRSR", "PTRN", "ICON", "PALT", "FONT",
// "EVNT", "ESEQ" (the first four characters of an identifier or a string
// token). Everything else between resources is passed over.
//
// Kept forms (ints are 16-bit little-endian words; see resources/layout.h for
// "DLOG" and "MENU"):
//   STRN  the text and its NUL.
//   CRSR  68 bytes: hot-spot x, hot-spot y, 16 rows of 2 bytes (first mask),
//         16 rows of 2 bytes (second mask); rows not given are 0.
//   PTRN  16 bytes: 8, 8, 1, 1 (four ints), then 8 row bytes.
//   ICON  see RSRC_IconHeader in resources/kept.h.
//   PALT  the count (int), then c3, c2, c1, c4 (bytes: the low 8 bits of
//         each number; c4 0 when missing) per entry.
//   FONT  the bytes of its file, read when first asked for.
//   EVNT  see resources/kept.h.
// A hexadecimal or binary number gives bytes from its digits, the first digit
// in the most significant place, an incomplete last byte filled with zero
// bits; a row of a cursor, pattern or icon takes the first bytes it needs.
#pragma once

#include <cstddef>

// Reads the script `text` of `size` bytes into the store. Returns the number
// of resources entered.
int RSRC_ReadScript(const char* text, size_t size);
