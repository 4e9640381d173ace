// The item kinds' table, what the toolkit asks of an item through it, and
// the drawing helpers the kinds share.
#include "toolkit/item_kind.h"

namespace wx {

// The tables are constants, so the reference stays good for the whole run. A kind number without a
// case gets kInertKind, so callers need no check for a missing table.
const ItemKind& KindOf(const WX_Control* c) {
  switch (c->kind) {
    case CTRL_BUTTON: return kButtonKind;
    case CTRL_CHECK_BOX: return kCheckBoxKind;
    case CTRL_RADIO_BUTTON: return kRadioButtonKind;
    case CTRL_EDIT_BOX: return kEditBoxKind;
    case CTRL_TEXT_BOX: return kTextBoxKind;
    case CTRL_SELECT_BOX: return kSelectBoxKind;
    case CTRL_SCROLL_BAR: return kScrollBarKind;
    case CTRL_STATIC_TEXT: return kStaticTextKind;
    case CTRL_ICON:
    case CTRL_BITMAP:
    case CTRL_PATTERN:
    case CTRL_FILL_BOX:
    case CTRL_COLOR_ITEM:
    case CTRL_USER_ITEM: return kPictureKind;  // a user item draws nothing
    default: return kInertKind;                // unknown kinds
  }
}

// The pointer is tested before the call, so a kind without a key operation answers false: the item
// did not act.
bool ItemKey(WX_Window* w, WX_Control* c, EVNT_Record* ev) {
  const ItemKind& k = KindOf(c);
  return k.key && k.key(w, c, ev);
}

bool ItemMouse(WX_Window* w, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  const ItemKind& k = KindOf(c);
  return k.mouse && k.mouse(w, c, ev, lx, ly);
}

void DrawItem(Canvas& cv, WX_Window* w, WX_Control* c, bool focused) {
  const ItemKind& k = KindOf(c);
  if (k.draw) k.draw(cv, w, c, focused);
}

// Cells beyond the end of `s` become blanks, so old contents are overwritten: "abc" from 1 with n
// 4 puts b, c and two blanks. `from` must not be negative, as it indexes the string.
void PutLatin1(Canvas& cv, int x, int y, const std::string& s, int from, int n, uint8_t fg,
               uint8_t bg, uint8_t attr) {
  for (int i = 0; i < n; ++i) {
    int k = from + i;
    unsigned char ch = k < static_cast<int>(s.size()) ? static_cast<unsigned char>(s[size_t(k)]) : ' ';
    char32_t cp = ch < 32 ? U' ' : static_cast<char32_t>(ch);
    cv.Put(x + i, y, cp, fg, bg, attr);
  }
}

// Decodes sequences of one to three bytes; any other lead byte gives '?'. E2 88 9A becomes 0x2000
// | 0x200 | 0x1A = 0x221A.
char32_t Cp(const char* utf8) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  if (p[0] < 0x80) return p[0];
  if ((p[0] >> 5) == 6) return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  if ((p[0] >> 4) == 14) return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  return U'?';
}

}  // namespace wx
