// The cell canvas the window manager composes into.
#include <algorithm>

#include "toolkit/display/display.h"

namespace wx {

// Keeps the screen as one vector of cells, row after row, so cell (x, y) sits at y * width + x.
// Text and FillRect draw through Put, which drops whatever lies outside the clip rectangle; Fill
// ignores the clip. UTF-8 is decoded to one code point per cell on the way in and encoded again by
// RowText and ToText. Resizing blanks the contents and resets the clip.
void Canvas::Resize(int w, int h) {
  w_ = std::max(w, 1);
  h_ = std::max(h, 1);
  cells_.assign(size_t(w_) * h_, Cell{});
  ResetClip();
}

void Canvas::Fill(const Cell& c) { std::fill(cells_.begin(), cells_.end(), c); }

// Right and bottom are exclusive. Clamping to the canvas is what keeps Put's index in range, since
// Put tests only the clip.
void Canvas::SetClip(int left, int top, int right, int bottom) {
  cl_ = std::max(left, 0);
  ct_ = std::max(top, 0);
  cr_ = std::min(right, w_);
  cb_ = std::min(bottom, h_);
}

void Canvas::Put(int x, int y, char32_t ch, uint8_t fg, uint8_t bg, uint8_t attr) {
  if (x < cl_ || y < ct_ || x >= cr_ || y >= cb_) return;
  Cell& c = cells_[size_t(y) * w_ + x];
  c.ch = ch;
  c.fg = fg;
  c.bg = bg;
  c.attr = attr;
}

static char32_t NextUtf8(const std::string& s, size_t* i) {
  unsigned char c = static_cast<unsigned char>(s[*i]);
  int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the string is taken as a single byte, which becomes '?'
  // below.
  if (*i + n > s.size()) n = 1;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  // Each further byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += n;
  return (n == 1 && c >= 0x80) ? U'?' : cp;
}

int Canvas::Text(int x, int y, const std::string& utf8, uint8_t fg, uint8_t bg, uint8_t attr,
                 int max) {
  int n = 0;
  for (size_t i = 0; i < utf8.size() && n < max;) {
    char32_t cp = NextUtf8(utf8, &i);
    Put(x + n, y, cp, fg, bg, attr);
    // Clipped cells count too, so the text keeps its columns.
    ++n;
  }
  return n;
}

void Canvas::FillRect(int left, int top, int right, int bottom, char32_t ch, uint8_t fg,
                      uint8_t bg, uint8_t attr) {
  left = std::max(left, cl_);
  top = std::max(top, ct_);
  right = std::min(right, cr_);
  bottom = std::min(bottom, cb_);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) Put(x, y, ch, fg, bg, attr);
}

static void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+2500, for example, becomes E2 94 80.
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Canvas::RowText(int y) const {
  std::string s;
  if (y < 0 || y >= h_) return s;
  for (int x = 0; x < w_; ++x) AppendUtf8(&s, cells_[size_t(y) * w_ + x].ch);
  return s;
}

std::string Canvas::ToText() const {
  std::string s;
  for (int y = 0; y < h_; ++y) {
    // Separates rows only; the last one gets no newline.
    if (y) s.push_back('\n');
    s += RowText(y);
  }
  return s;
}

}  // namespace wx
