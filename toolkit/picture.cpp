// Items that show something and take no keys: static texts (several lines,
// inverted when their value is 1, on a background pattern), icons and
// bitmaps drawn in block characters from their "ICON" resource, patterns
// and fill boxes in shades, colour items from a "PALT" palette. A click on
// one that is enabled acts. User items and unknown kinds draw nothing and
// never act.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "resources/store.h"
#include "toolkit/item_kind.h"

namespace wx {

namespace {

// Draws the items that only show something, in block characters, and tells how large they are and
// whether a click acts. Each kind is an ItemKind table built by MakeKind: the size routine fills
// in w and h, and the draw routine, where there is one, paints at the window's origin plus the
// item's. Pictures find their resource through ResourceNumber, then turn its bits, density or
// colours into glyphs and the 16 screen colours. An icon or pattern that can't be read still shows
// something, a numbered mark or a fallback shade.
char32_t PatternGlyph(int pattern) {
  const Glyphs& g = *S().g;
  switch (pattern % 4) {
    case 1: return Cp(g.light);
    case 2: return Cp(g.shade);
    case 3: return Cp(g.light);
    default: return Cp(g.half);
  }
}

// Bits set in a "PTRN" resource: 0 to 64.
int PatternDensity(int number) {
  const uint8_t* p = static_cast<const uint8_t*>(RSRC_Get("PTRN", number));
  int32_t n = RSRC_GetSize("PTRN", number);
  // -1 keeps a missing or short resource apart from a pattern with no bits set, which counts 0 and
  // draws blank.
  if (!p || n < 16) return -1;
  int bits = 0;
  // Only bytes 8 to 15 are counted; eight bytes of eight bits give the upper limit of 64.
  for (int i = 8; i < 16; ++i) bits += __builtin_popcount(p[i]);
  return bits;
}

// The steps are uneven: 32 bits gives the medium shade, 50 the half glyph, 59 and more the full
// block. Callers must sort out -1 first, as it would pass for blank here.
char32_t DensityGlyph(int bits) {
  const Glyphs& g = *S().g;
  if (bits <= 4) return U' ';
  if (bits <= 24) return Cp(g.light);
  if (bits <= 44) return Cp(g.shade);
  if (bits <= 58) return Cp(g.half);
  return Cp(g.full);
}

// The text goes before the caption. A leading digit makes it a number, so "12" is 12; other text
// is looked up as a name in the resource type that fits the kind.
int ResourceNumber(const WX_Control* c) {
  const std::string& t = !c->text.empty() ? c->text : c->caption;
  if (!t.empty() && t[0] >= '0' && t[0] <= '9') return std::atoi(t.c_str());
  if (!t.empty()) {
    int n = RSRC_GetIDFromName(c->kind == CTRL_PATTERN ? "PTRN" : c->kind == CTRL_COLOR_ITEM ? "PALT" : "ICON",
                               t.c_str());
    // A lookup result of 0 means the name is not known, and the item's value serves as the number.
    if (n) return n;
  }
  return c->value;
}

// Least squared distance over the palette, whose order is the colour index returned. (128, 0, 0)
// is 1764 from entry 4 and 16384 from entry 0, so it gives 4.
uint8_t Nearest16(int r, int g, int b) {
  static const int pal[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
                                 {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
                                 {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                 {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  int best = 0, bd = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int d = (pal[i][0] - r) * (pal[i][0] - r) + (pal[i][1] - g) * (pal[i][1] - g) +
            (pal[i][2] - b) * (pal[i][2] - b);
    // The strict comparison lets the lower index win a tie.
    if (d < bd) {
      bd = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// An "ICON" drawn in block characters: the bits are sampled per cell.
void DrawIcon(Canvas& cv, int x0, int y0, const WX_Control* c, uint8_t bg) {
  int num = ResourceNumber(c);
  const uint8_t* p = static_cast<const uint8_t*>(RSRC_Get("ICON", num));
  int32_t size = RSRC_GetSize("ICON", num);
  const Glyphs& g = *S().g;
  // Header words: depth, width, height, planes, bits per pixel, bytes per row.
  int16_t hdr[6] = {0, 0, 0, 0, 0, 0};
  // The words are copied out rather than read through a cast, as the data need not be aligned.
  // With fewer than 12 bytes the header stays zero and the mark below is drawn.
  if (p && size >= 12) std::memcpy(hdr, p, 12);
  int width = hdr[1], height = hdr[2], bpp = std::max<int>(1, hdr[4]), row_bytes = hdr[5];
  if (!p || width <= 0 || height <= 0 || row_bytes <= 0) {
    // No picture: a mark with the icon's number.
    cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', kBlack, bg);
    std::string mark(1, '<');
    mark += std::to_string(num);
    mark += '>';
    cv.Text(x0 + std::max(0, (c->w - static_cast<int>(mark.size())) / 2), y0 + c->h / 2, mark, kBlue, bg,
            kAttrBold, c->w);
    return;
  }
  const uint8_t* bits = p + 12;
  int32_t avail = size - 12;
  auto pixel = [&](int px, int py) {
    // The leftmost pixel sits in the highest bits. At 1 bit per pixel, px 10 is bit 10: byte 1,
    // shift 5, mask 0x20.
    int64_t bit = int64_t(px) * bpp;
    int64_t byte = int64_t(py) * row_bytes + bit / 8;
    // Pixels past the end of the data count as clear, so a short resource never causes a read
    // beyond it.
    if (byte >= avail) return false;
    int shift = 8 - int(bit % 8) - std::min(bpp, 8);
    int mask = ((1 << std::min(bpp, 8)) - 1) << std::max(0, shift);
    return (bits[byte] & mask) != 0;
  };
  for (int cy = 0; cy < c->h; ++cy) {
    for (int cx = 0; cx < c->w; ++cx) {
      // Each cell covers a block of pixels: with width 32 in 8 cells, cell 1 takes columns 4 to 7.
      // The max gives at least one pixel when the icon is smaller than the box, so `all` can't be
      // 0.
      int px0 = cx * width / c->w, px1 = std::max(px0 + 1, (cx + 1) * width / c->w);
      int py0 = cy * height / c->h, py1 = std::max(py0 + 1, (cy + 1) * height / c->h);
      int on = 0, all = 0;
      for (int py = py0; py < py1; ++py)
        for (int px = px0; px < px1; ++px) {
          ++all;
          if (pixel(px, py)) ++on;
        }
      // For a block of 16 pixels, 12 or more set give the full block, 8 to 11 the shade, 1 to 7
      // the light one and 0 a blank.
      char32_t ch = on * 4 >= all * 3 ? Cp(g.full) : on * 2 >= all ? Cp(g.shade) : on ? Cp(g.light) : U' ';
      cv.Put(x0 + cx, y0 + cy, ch, kBlue, bg);
    }
  }
}

void DrawStaticText(Canvas& cv, WX_Window* w, WX_Control* c, bool) {
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  const bool active = c->enabled && !c->inert, color = S().colors != 0;
  int pattern = 0;
  auto it = c->ints.find(IA_BACK_PATTERN);
  if (it != c->ints.end()) pattern = it->second;
  bool inv = c->value == 1;
  uint8_t fg = inv ? kWhite : kBlack, bg = inv ? (color ? kBlue : kBlack) : kLightGray;
  uint8_t attr = inv ? (color ? kAttrBold : kAttrReverse) : 0;
  char32_t fill = pattern ? PatternGlyph(pattern) : U' ';
  cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, fill, inv ? fg : kDarkGray, bg, attr);
  int row = 0;
  size_t start = 0;
  const std::string& t = c->caption;
  // `start` may equal the size: after a closing newline one more empty line is taken, which agrees
  // with the height TextSize counts. Lines beyond the box height are dropped.
  while (row < c->h && start <= t.size()) {
    size_t nl = t.find('\n', start);
    std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // Empty lines are skipped and the width is the line's own length, cut to the box, so the
    // background fill stays around the text.
    if (!line.empty())
      PutLatin1(cv, x0, y0 + row, line, 0, std::min<int>(c->w, static_cast<int>(line.size())),
                active || inv ? fg : (color ? kBlack : fg), bg, attr);
    ++row;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void DrawPicture(Canvas& cv, WX_Window* w, WX_Control* c, bool) {
  const Glyphs& g = *S().g;
  const int x0 = w->x + c->x, y0 = w->y + c->y;
  const uint8_t wbg = kLightGray;
  switch (c->kind) {
    case CTRL_ICON:
    case CTRL_BITMAP: DrawIcon(cv, x0, y0, c, wbg); break;
    case CTRL_PATTERN: {
      int bits = PatternDensity(ResourceNumber(c));
      char32_t ch = bits < 0 ? Cp(g.shade) : DensityGlyph(bits);
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, ch, kBlack, wbg);
      break;
    }
    case CTRL_FILL_BOX: {
      // count is asked first because [] would enter a zero for an attribute that was never set.
      int pen = c->ints.count(IA_PEN_COLOR) ? c->ints[IA_PEN_COLOR] : kDarkGray;
      int pat = c->ints.count(IA_BACK_PATTERN) ? c->ints[IA_BACK_PATTERN] : 0;
      int bits = pat ? PatternDensity(pat) : -1;
      // No pattern means a solid box. A pattern number without a usable resource falls back to the
      // glyph chosen by the number alone.
      char32_t ch = pat ? (bits < 0 ? PatternGlyph(pat) : DensityGlyph(bits)) : Cp(g.full);
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, ch, static_cast<uint8_t>(pen & 15), wbg);
      break;
    }
    case CTRL_COLOR_ITEM: {
      int num = ResourceNumber(c);
      const uint8_t* p = static_cast<const uint8_t*>(RSRC_Get("PALT", num));
      int32_t size = RSRC_GetSize("PALT", num);
      cv.FillRect(x0, y0, x0 + c->w, y0 + c->h, U' ', kBlack, wbg);
      if (p && size >= 2) {
        int16_t count;
        std::memcpy(&count, p, 2);
        int k = 0;
        // Stops at the stated count, at the last whole 4-byte entry or when the box is full. A
        // size of 10 has room for two entries, whatever the count says.
        for (int i = 0; i < count && 2 + 4 * (i + 1) <= size && k < c->w * c->h; ++i, ++k) {
          const uint8_t* e = p + 2 + 4 * i;
          // An entry with all three parts at most 63 is taken as 6-bit and scaled, so 63 becomes
          // 252. The bytes are passed on in reverse, the third as red.
          int scale = (e[0] <= 63 && e[1] <= 63 && e[2] <= 63) ? 4 : 1;
          uint8_t col = Nearest16(e[2] * scale, e[1] * scale, e[0] * scale);
          cv.Put(x0 + k % c->w, y0 + k / c->w, Cp(g.full), col, wbg);
        }
      }
      break;
    }
    default: break;
  }
}

// Several lines: as wide as the longest, as high as their count.
void TextSize(WX_Control* c) {
  int best = 0, cur = 0, lines = 1;
  for (char ch : c->caption) {
    if (ch == '\n') {
      best = std::max(best, cur);
      cur = 0;
      ++lines;
    } else {
      ++cur;
    }
  }
  // The last line has no newline to record it, so `cur` is compared once more: "ab\nabcd" gives 4
  // wide and 2 high. An empty caption still takes one cell.
  c->w = std::max(1, std::max(best, cur));
  c->h = lines;
}

void PictureSize(WX_Control* c) {
  c->w = 8;
  c->h = 4;
}

// Acts on the press itself, without waiting for the release. lx and ly count from the item's
// corner, so a press outside its box is refused.
bool Click(WX_Window*, WX_Control* c, EVNT_Record* ev, int lx, int ly) {
  const bool inside = lx >= 0 && ly >= 0 && lx < c->w && ly < c->h;
  return ev->what == EV_MOUSE_DOWN && inside && !c->inert;
}

constexpr ItemKind MakeKind(void (*size)(WX_Control*), void (*draw)(Canvas&, WX_Window*, WX_Control*, bool),
                            bool clickable) {
  ItemKind k;
  k.sized_by_text = true;
  k.natural_size = size;
  k.draw = draw;
  k.mouse = clickable ? Click : nullptr;
  return k;
}

}  // namespace

// constinit makes the compiler build these tables, so they are ready before any start-up code in
// other units runs.
constinit const ItemKind kStaticTextKind = MakeKind(TextSize, DrawStaticText, true);
constinit const ItemKind kPictureKind = MakeKind(PictureSize, DrawPicture, true);
constinit const ItemKind kInertKind = MakeKind(PictureSize, nullptr, false);

}  // namespace wx
