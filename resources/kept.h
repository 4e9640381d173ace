// The kept form of the resource types that have more than a fixed layout:
// icons and event mappings. Dialogs and menus: resources/layout.h; the rest
// in resources/reader.h. All ints are 16-bit little-endian words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- "ICON" ----------------------------------------------------------------
//
//     OFFSET  SIZE  DESCRIPTION
//     0       2     depth as written
//     2       2     width in pixels
//     4       2     height in pixels
//     6       2     planes: 1, or the depth when written with "-"
//     8       2     bits per pixel: the depth, or 1 when written with "-"
//     10      2     bytes per row: planes * ceil(width * bits per pixel / 8)
//     12      r*h   the rows from the top; in a row, plane 0's bytes first
//
// Pixels are packed from the most significant bit; rows are not padded.
// Accepted sizes: depth 1 to 32, width and height 0 or more, at most
// kIconMaxBytes bytes of rows; other sizes are reported and not entered.
constexpr int kIconHeaderBytes = 12;
constexpr int32_t kIconMaxBytes = 1 << 20;

// ---- "EVNT" ----------------------------------------------------------------
//
//     description    block: byte count word (length + 1), text, NUL, pad byte to even
//     count          word: number of entries
//     entries        each:
//       command      word
//       keys         word k, then k times: key code, modifiers on, modifiers off
//       procedure    block (byte count 0: none)
//       argument     block (byte count 0: none)
//
// A key code is a character code (1 to 255) or one of RSRC_KEY_*; a
// modifier set is an or of RSRC_MOD_*. A key matches when every modifier of
// "on" is down and every modifier of "off" is up.
enum : int {
  RSRC_KEY_F1 = 0x101,  // F1 to F12 are 0x101 to 0x10C
  RSRC_KEY_HOME = 0x110,
  RSRC_KEY_UP,
  RSRC_KEY_PGUP,
  RSRC_KEY_LEFT,
  RSRC_KEY_CENTER,
  RSRC_KEY_RIGHT,
  RSRC_KEY_END,
  RSRC_KEY_DOWN,
  RSRC_KEY_PGDN,
  RSRC_KEY_INSERT,
  RSRC_KEY_DELETE,
  RSRC_KEY_PRTSCRN,
  RSRC_KEY_ASCII = 0x120,  // any character key
  RSRC_KEY_CLICK,
  RSRC_KEY_DOUBLECLICK,
};
// Keys with a character of their own use it: "sp"/"space" 32, "tab" 9,
// "nl" 10, "enter"/"return" 13, "bs"/"backspace" 8, "esc" 27.

enum : int {
  RSRC_MOD_RSHIFT = 0x0001,
  RSRC_MOD_LSHIFT = 0x0002,
  RSRC_MOD_CTRL = 0x0004,
  RSRC_MOD_ALT = 0x0008,
  RSRC_MOD_SCROLLLOCK = 0x0010,
  RSRC_MOD_NUMLOCK = 0x0020,
  RSRC_MOD_CAPSLOCK = 0x0040,
  RSRC_MOD_INSERT = 0x0080,
  RSRC_MOD_RBUTTON = 0x0100,
  RSRC_MOD_MBUTTON = 0x0200,
  RSRC_MOD_LBUTTON = 0x0400,
  RSRC_MOD_ANYBUTTON = 0x0800,
  RSRC_MOD_SHIFT = 0x1000,  // either shift key
};

struct RSRC_EventKey {
  int code = 0;
  int on = 0;   // modifiers that must be down
  int off = 0;  // modifiers that must be up
};

struct RSRC_EventEntry {
  std::vector<RSRC_EventKey> keys;  // the key sequence
  int command = 0;
  std::string procedure;  // "" when none
  std::string argument;   // "" when none
  bool hasArgument = false;
};

struct RSRC_EventMap {
  std::string description;
  std::vector<RSRC_EventEntry> entries;
  bool complete = true;  // false when the image ends early
};

// Decodes an "EVNT" byte image. Returns out->complete.
bool RSRC_DecodeEventMap(const void* data, int32_t size, RSRC_EventMap* out);

// Encodes `map` in the kept form (the inverse of RSRC_DecodeEventMap).
std::vector<uint8_t> RSRC_EncodeEventMap(const RSRC_EventMap& map);

// Reads an event string ("<ctrl>x", "<alt/up>F1 Home") into keys; false
// when a modifier or key name is unknown or the string holds no key.
bool RSRC_ParseEventString(const std::string& text, std::vector<RSRC_EventKey>* keys);
