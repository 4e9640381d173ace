// Drawing a window: its frame, title, close control, shadow and items.
#include <algorithm>

#include "toolkit/frame.h"
#include "toolkit/internal.h"

namespace wx {

// Entries are positional: they follow the field order of Glyphs, so a field added or moved there
// must be matched in both tables.
const Glyphs kUnicodeGlyphs = {
    "─", "│", "┌", "┐", "└", "┘", "═", "║", "╔", "╗", "╚", "╝",
    "▲", "▼", "◄", "►", "░", "█", "X", "•", "▒", "█", "▓", "░",
    "■", "►", "•", "◷"};
const Glyphs kAsciiGlyphs = {
    "-", "|", "+", "+", "+", "+", "=", "|", "+", "+", "+", "+",
    "^", "v", "<", ">", ":", "#", "X", "*", "%", "#", "%", ":",
    "x", ">", "*", "*"};

// Strips blanks at both ends, then turns each inner line break into one space so the result fits a
// single row; "A\r\nB" becomes "A  B" with two spaces.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\n' || s[a] == '\r' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\n' || s[b - 1] == '\r' || s[b - 1] == '\t')) --b;
  std::string t = s.substr(a, b - a);
  std::replace(t.begin(), t.end(), '\n', ' ');
  std::replace(t.begin(), t.end(), '\r', ' ');
  return t;
}

// Takes each byte as one code point. Bytes from 0x80 up become two: 0xE9 gives 0xC3 0xA9. Control
// characters become spaces, so the output has as many characters as the input has bytes.
std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c < 32 ? ' ' : c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Paints back to front: shadow, background, frame, title bar controls, title, then items. Later
// steps overwrite cells of earlier ones, so the order matters.
void DrawWindow(Canvas& cv, WX_Window* w, bool front) {
  State& s = S();
  const Glyphs& g = *s.g;
  bool color = s.colors != 0;
  const FrameGeometry frame = FrameOf(w);
  const int l = frame.left, t = frame.top, r = frame.right, b = frame.bottom;
  // Iconized: only the title bar, the close control, the title, the icon control.
  if (w->iconized) front = false;
  uint8_t bg = kLightGray;
  uint8_t frame_fg = front ? kWhite : kDarkGray;
  if (!color) frame_fg = kLightGray;
  // Shadow.
  if (s.motif) {
    // The shadow only recolours cells and leaves their characters, so what lies beneath still
    // shows. A null cell is skipped.
    for (int y = t + 1; y <= b + 1; ++y) {
      for (int x = r + 1; x <= r + 2; ++x) {
        Cell* c = cv.at(x, y);
        if (c) { c->fg = kDarkGray; c->bg = kBlack; c->attr = 0; }
      }
    }
    for (int x = l + 2; x <= r + 2; ++x) {
      Cell* c = cv.at(x, b + 1);
      if (c) { c->fg = kDarkGray; c->bg = kBlack; c->attr = 0; }
    }
  }
  // The frame's bounds are inclusive, hence the added one on each far side.
  cv.FillRect(l, t, r + 1, b + 1, U' ', kBlack, bg);
  bool dbl = front;
  auto G = [&](const char* single, const char* double_) { return dbl ? double_ : single; };
  std::string hz = G(g.h, g.dh), vt = G(g.v, g.dv);
  uint8_t edge_dark = s.motif && color ? kDarkGray : frame_fg;
  uint8_t edge_light = frame_fg;
  cv.Text(l, t, G(g.tl, g.dtl), edge_light, bg);
  cv.Text(r, t, G(g.tr, g.dtr), edge_light, bg);
  cv.Text(l, b, G(g.bl, g.dbl), edge_light, bg);
  cv.Text(r, b, G(g.br, g.dbr), edge_dark, bg);
  for (int x = l + 1; x < r; ++x) {
    cv.Text(x, t, hz, edge_light, bg);
    cv.Text(x, b, hz, edge_dark, bg);
  }
  for (int y = t + 1; y < b; ++y) {
    cv.Text(l, y, vt, edge_light, bg);
    cv.Text(r, y, vt, edge_dark, bg);
  }
  // Here the top and bottom rows are the same, so the bottom corners have just been drawn over the
  // top ones; the brackets replace them.
  if (w->iconized) {
    cv.Text(l, t, "[", edge_light, bg);
    cv.Text(r, t, "]", edge_light, bg);
  }
  const bool icon = frame.icon;
  if (icon) {
    cv.Put(r - 3, t, U'[', edge_light, bg);
    cv.Text(r - 2, t, w->iconized ? g.up : g.down, front ? kBlack : kDarkGray, bg);
    cv.Put(r - 1, t, U']', edge_light, bg);
  }
  // Close control at the left of the title bar.
  if (frame.close) {
    cv.Put(l + 1, t, U'[', edge_light, bg);
    cv.Text(l + 2, t, g.close, front ? (color ? kLightGreen : kWhite) : kDarkGray, bg, kAttrBold);
    cv.Put(l + 3, t, U']', edge_light, bg);
  }
  // Title, centred between the close control and the right corner.
  std::string title = Trimmed(w->title);
  // Leaves room for the controls, corners and the title's padding. With cw 20 and an icon control,
  // 10 characters remain; padded to 12 they fill l + 6 to l + 17, just short of the control at l +
  // 18.
  int room = std::max(0, w->cw - (icon ? 10 : 6));
  // Cut while one byte is still one cell; after the conversion to UTF-8 a cut could split a
  // character.
  if (static_cast<int>(title.size()) > room) title.resize(size_t(room));
  if (!title.empty()) {
    std::string shown = " " + title + " ";
    int tx = l + 1 + std::max(4, (w->cw + 2 - static_cast<int>(shown.size())) / 2);
    cv.Text(tx, t, Latin1ToUtf8(shown), front ? kBlack : kDarkGray, front && color ? kWhite : bg,
            front ? kAttrBold : 0);
  }
  if (front && s.capture.move_mode) cv.Text(l + 1, b, " Move: arrows, Enter ", kYellow, kBlue, kAttrBold, w->cw);
  if (w->iconized) return;
  // Items, clipped to the content area.
  cv.SetClip(w->x, w->y, w->x + w->cw, w->y + w->ch);
  // Items count from 1 and current is 0 without focus, so then no item is drawn focused.
  for (auto& c : w->items) {
    if (c->dead) continue;
    DrawItem(cv, w, c.get(), front && w->current == c->index);
  }
  // Later drawing on the same canvas must not stay confined to this window's content.
  cv.ResetClip();
}

}  // namespace wx
