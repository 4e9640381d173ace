// Reading back the kept form of "DLOG" and "MENU" resources.
//
// The store keeps a dialog and a menu as byte images; DLOG_New and
// MENU_SetBar use these decoders instead of taking bytes apart by hand.
// Decoding never reads past `size` and never fails hard: it returns what it
// could decode and says whether the data was complete.
//
// DIALOG ("DLOG"): a list of 16-bit little-endian words. A value is either a
// number (one word) or a data block (one word with its byte count n, then n
// bytes, padded with one byte to an even count; a string's block holds its
// text and the terminating NUL). The list is
//
//     window attributes...  items...  0
//
// A window attribute is a tag followed by the values of RSRC_WindowTagShape.
// An item is its kind (a word RSRC_IsItemKind accepts: the "CTRL" resource
// number), one data block with the item's text, then its item attributes,
// each a tag followed by the values of RSRC_ItemTagShape. A word 0 in the
// place of a tag ends the list; an item kind in the place of a tag starts the
// next item. Values are taken by the tag tables alone, so a tag written with
// too few values shifts every following tag, exactly as the dialog was read.
//
// MENU ("MENU"): a 16-byte header of eight words, the items of 7 bytes each,
// then the text pool (NUL-terminated texts, referred to by their byte offset
// in the pool; offset 0 means none):
//
//     OFFSET  SIZE  DESCRIPTION
//     0       2     byte size of header and items (16 + 7 * number of items)
//     2       2     byte size of the text pool
//     4       2     title (text offset)
//     6       2     window frame definition, name or number as text ("WDEF", default 3)
//     8       2     menu procedure, name or number as text ("MPRC", default 1)
//     10      2     default item procedure, name or number as text ("IPRC")
//     12      2     protocol procedure, name or number as text ("MPRO", default 1)
//     14      2     number of items
//     16      7*n   items: text (word), argument (word), state, 0, kind
//
// Header fields given as numbers in the script are kept as their decimal
// text, so every reference resolves with RSRC_GetAlpha(type, text, default).
// Both sizes are unsigned 16-bit words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- dialogs ---------------------------------------------------------------

enum RSRC_ValueKind : uint8_t {
  RSRC_NUMBER,  // one word
  RSRC_BLOCK,   // byte count word, bytes, pad byte to an even count
};

// The values a tag takes, in order (count 0 to 4).
struct RSRC_TagShape {
  int count = 0;
  RSRC_ValueKind kinds[4] = {RSRC_NUMBER, RSRC_NUMBER, RSRC_NUMBER, RSRC_NUMBER};
};

// Window tags: 1, 27, 28, 106, 8 to 12, 104, 114 a block (text);
// 7, 18, 23, 53 to 55 two numbers; 21, 22, 47 to 52, 112, 113 four numbers;
// 111 a number and a block; every other tag one number.
RSRC_TagShape RSRC_WindowTagShape(int tag);

// Item tags: 1, 2, 110, 122, 127 a block; 100, 201 to 203 two numbers;
// 47, 112 to 117 four numbers; 121 none; 207 a number and a block; every
// other tag one number.
RSRC_TagShape RSRC_ItemTagShape(int tag);

// Whether a word in the place of a tag is an item kind (900 to 1999).
bool RSRC_IsItemKind(int word);

struct RSRC_Value {
  RSRC_ValueKind kind = RSRC_NUMBER;
  int number = 0;              // RSRC_NUMBER: the word, sign-extended
  std::vector<uint8_t> bytes;  // RSRC_BLOCK: the block's bytes (pad byte excluded)
  // A block's bytes up to its first NUL (the text of a string block).
  std::string text() const;
};

struct RSRC_Attr {
  int tag = 0;
  std::vector<RSRC_Value> values;  // as RSRC_WindowTagShape / RSRC_ItemTagShape
};

struct RSRC_DialogItem {
  int kind = 0;                  // the "CTRL" resource number
  std::string text;              // the item's text (its caption by default)
  std::vector<RSRC_Attr> attrs;  // in list order
};

struct RSRC_Dialog {
  std::vector<RSRC_Attr> window;       // in list order
  std::vector<RSRC_DialogItem> items;  // numbered from 1 in this order
  // False when the words ran out before the closing 0 or in the middle of a
  // value (or a block's byte count was negative); everything decoded before
  // that point is kept, a partly read attribute or item is not.
  bool complete = true;
};

// Decodes a "DLOG" byte image. Returns out->complete.
bool RSRC_DecodeDialog(const void* data, int32_t size, RSRC_Dialog* out);

// ---- menus -----------------------------------------------------------------

struct RSRC_MenuItem {
  std::string text;
  std::string argument;      // "" when the item has none
  bool hasArgument = false;
  char state = '+';          // '+' enabled, '-' disabled, '!' inactive, '*' checked
  char kind = 'P';           // first character of the kind identifier
  bool selectable() const { return state == '+' || state == '*'; }
  bool checked() const { return state == '*'; }
};

struct RSRC_Menu {
  std::string title;     // "" when none
  std::string frame;     // header word 3, "" when none ("WDEF" default 3)
  std::string proc;      // header word 4, "" when none ("MPRC" default 1)
  std::string itemProc;  // header word 5, "" when none
  std::string protocol;  // header word 6, "" when none ("MPRO" default 1)
  std::vector<RSRC_MenuItem> items;  // numbered from 1 in this order
  // False when the image is shorter than its header says or a text offset
  // lies outside the pool; the items that could be read are kept.
  bool complete = true;
};

// Decodes a "MENU" byte image. Returns out->complete.
bool RSRC_DecodeMenu(const void* data, int32_t size, RSRC_Menu* out);
