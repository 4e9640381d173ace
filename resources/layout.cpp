// Decoding the kept form of dialogs and menus (format in layout.h).
#include "resources/layout.h"

#include <algorithm>
#include <cstring>

namespace {

// Decodes dialog and menu byte images into structures, keeping what was read when the data ends
// early. A dialog is a sequential stream: Cursor takes a tag, the shape tables say which values
// follow, and the result goes to the window until the first item appears, then to the latest item.
// A menu is read by position instead, with fixed header offsets, 7-byte items and texts looked up
// in a pool behind them.
RSRC_TagShape Shape(int count, RSRC_ValueKind a = RSRC_NUMBER,
                    RSRC_ValueKind b = RSRC_NUMBER) {
  RSRC_TagShape s;
  s.count = count;
  s.kinds[0] = a;
  s.kinds[1] = b;
  return s;
}

// Bounded reading of little-endian words and blocks.
struct Cursor {
  const uint8_t* p;
  size_t size;
  size_t pos = 0;

  bool Word(int* out) {
    if (size - pos < 2) return false;
    *out = static_cast<int16_t>(static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8)));
    pos += 2;
    return true;
  }
  // The count word is signed here, so a block holds at most 32767 bytes and a larger count word
  // reads as negative and fails. An odd count skips one pad byte, which may be missing at the end
  // of the image.
  bool Value(RSRC_ValueKind kind, RSRC_Value* out) {
    out->kind = kind;
    int n;
    if (!Word(&n)) return false;
    if (kind == RSRC_NUMBER) {
      out->number = n;
      return true;
    }
    if (n < 0) return false;
    size_t padded = static_cast<size_t>(n) + (n & 1);
    if (size - pos < static_cast<size_t>(n)) return false;
    out->bytes.assign(p + pos, p + pos + n);
    pos += padded <= size - pos ? padded : size - pos;
    return true;
  }
  bool Attr(int tag, const RSRC_TagShape& shape, RSRC_Attr* out) {
    out->tag = tag;
    out->values.resize(static_cast<size_t>(shape.count));
    for (int i = 0; i < shape.count; ++i)
      if (!Value(shape.kinds[i], &out->values[static_cast<size_t>(i)])) return false;
    return true;
  }
};

unsigned U16(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

// The shape decides how many bytes a tag consumes, so a wrong entry misreads everything after it.
// Window and item tables differ for the same tag: 7 takes two numbers here but one in an item.
RSRC_TagShape RSRC_WindowTagShape(int tag) {
  switch (tag) {
    case 1: case 27: case 28: case 106:
    case 8: case 9: case 10: case 11: case 12: case 104: case 114:
      return Shape(1, RSRC_BLOCK);
    case 7: case 18: case 23: case 53: case 54: case 55:
      return Shape(2);
    case 21: case 22: case 112: case 113:
    case 47: case 48: case 49: case 50: case 51: case 52:
      return Shape(4);
    case 111:
      return Shape(2, RSRC_NUMBER, RSRC_BLOCK);
    default:
      return Shape(1);
  }
}

RSRC_TagShape RSRC_ItemTagShape(int tag) {
  switch (tag) {
    case 1: case 2: case 110: case 122: case 127:
      return Shape(1, RSRC_BLOCK);
    case 100: case 201: case 202: case 203:
      return Shape(2);
    case 47: case 112: case 113: case 114: case 115: case 116: case 117:
      return Shape(4);
    case 121:
      return Shape(0);
    case 207:
      return Shape(2, RSRC_NUMBER, RSRC_BLOCK);
    default:
      return Shape(1);
  }
}

bool RSRC_IsItemKind(int word) { return word >= 900 && word <= 1999; }

std::string RSRC_Value::text() const {
  // The early return keeps a null data() away from strnlen.
  if (bytes.empty()) return std::string();  // an empty vector may hold no storage at all
  const char* s = reinterpret_cast<const char*>(bytes.data());
  return std::string(s, strnlen(s, bytes.size()));
}

// Returns false at the first short read. Attributes and items are stored only once fully read, so
// the kept part holds no half-filled entries.
bool RSRC_DecodeDialog(const void* data, int32_t size, RSRC_Dialog* out) {
  *out = RSRC_Dialog{};
  out->complete = false;
  if (!data || size < 0) return false;
  Cursor c{static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
  RSRC_DialogItem* item = nullptr;
  for (;;) {
    int tag;
    if (!c.Word(&tag)) return false;
    // Zero ends the list only in the place of a tag; zeros among values are consumed by Attr and
    // never reach this test.
    if (tag == 0) break;
    if (RSRC_IsItemKind(tag)) {
      RSRC_DialogItem next;
      next.kind = tag;
      RSRC_Value text;
      if (!c.Value(RSRC_BLOCK, &text)) return false;
      next.text = text.text();
      out->items.push_back(std::move(next));
      // Taken anew after each push_back, since growing the vector may move the items and leave the
      // old pointer dangling.
      item = &out->items.back();
      continue;
    }
    RSRC_Attr attr;
    if (!c.Attr(tag, item ? RSRC_ItemTagShape(tag) : RSRC_WindowTagShape(tag), &attr))
      return false;
    (item ? item->attrs : out->window).push_back(std::move(attr));
  }
  out->complete = true;
  return true;
}

bool RSRC_DecodeMenu(const void* data, int32_t size, RSRC_Menu* out) {
  *out = RSRC_Menu{};
  out->complete = false;
  if (!data || size < 16) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t total = static_cast<size_t>(size);
  size_t itemsEnd = U16(p);
  size_t poolSize = U16(p + 2);
  size_t count = U16(p + 14);
  // The header must agree with itself and with the data: 3 items need itemsEnd = 16 + 7 * 3 = 37.
  // A mismatch only clears complete, and decoding goes on with clamped bounds.
  bool complete = itemsEnd >= 16 && itemsEnd <= total &&
                  poolSize <= total - itemsEnd && 16 + 7 * count == itemsEnd;
  const uint8_t* pool = itemsEnd <= total ? p + itemsEnd : p + total;
  // When the items claim to pass the end of the data, the pool counts as empty, so each nonzero
  // text offset fails while the items present are still read.
  size_t poolAvail = itemsEnd <= total ? std::min(poolSize, total - itemsEnd) : 0;

  auto text = [&](unsigned offset, std::string* s) {
    s->clear();
    if (offset == 0) return true;
    if (offset >= poolAvail) return false;
    const char* t = reinterpret_cast<const char*>(pool + offset);
    size_t len = strnlen(t, poolAvail - offset);
    if (len == poolAvail - offset) return false;  // no NUL inside the pool
    s->assign(t, len);
    return true;
  };
  // The &= evaluates text() even after an earlier failure, so one bad offset does not keep the
  // other fields from being filled.
  complete &= text(U16(p + 4), &out->title);
  complete &= text(U16(p + 6), &out->frame);
  complete &= text(U16(p + 8), &out->proc);
  complete &= text(U16(p + 10), &out->itemProc);
  complete &= text(U16(p + 12), &out->protocol);

  size_t limit = std::min(itemsEnd, total);
  for (size_t i = 0; i < count; ++i) {
    size_t at = 16 + 7 * i;
    if (at + 7 > limit) {
      complete = false;
      break;
    }
    RSRC_MenuItem item;
    unsigned arg = U16(p + at + 2);
    complete &= text(U16(p + at), &item.text);
    complete &= text(arg, &item.argument);
    // Follows the offset alone: an argument whose text cannot be read still counts as present,
    // with "" as its text.
    item.hasArgument = arg != 0;
    item.state = static_cast<char>(p[at + 4]);
    item.kind = static_cast<char>(p[at + 6]);
    out->items.push_back(std::move(item));
  }
  out->complete = complete;
  return complete;
}
