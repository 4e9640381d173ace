// The display backend: the one adapter that talks to a terminal (or keeps
// the screen in memory for tests).
//
// The window manager composes every visible thing into a Canvas of cells;
// Present hands the whole canvas to the backend, which writes only the cells
// that differ from what it showed last. Input comes back as EVNT_Records
// (keys with PC character and scan codes, mouse presses, releases, drags and
// wheel turns in screen cells) plus resize notices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/types.h"

namespace wx {

// Colours: the 16 of the PC palette.
constexpr uint8_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                  kBrown = 6, kLightGray = 7, kDarkGray = 8, kLightBlue = 9, kLightGreen = 10,
                  kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

// Cell attributes, or-ed.
constexpr uint8_t kAttrNone = 0, kAttrBold = 1, kAttrReverse = 2, kAttrUnderline = 4,
                  kAttrDim = 8;

struct Cell {
  char32_t ch = U' ';
  uint8_t fg = kLightGray;
  uint8_t bg = kBlack;
  uint8_t attr = kAttrNone;
  bool operator==(const Cell& o) const {
    return ch == o.ch && fg == o.fg && bg == o.bg && attr == o.attr;
  }
  bool operator!=(const Cell& o) const { return !(*this == o); }
};

// Whether a monochrome terminal shows a cell in reverse video: fields,
// buttons and highlights, drawn on the brighter backgrounds, show reversed;
// a reverse attribute turns that round again.
inline bool MonoReversed(const Cell& c) {
  bool reverse = (c.attr & kAttrReverse) != 0;
  switch (c.bg) {
    case kCyan: case kGreen: case kBlue: case kWhite: case kLightCyan: case kLightGreen:
      return !reverse;
    default: return reverse;
  }
}

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h) { Resize(w, h); }
  void Resize(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  Cell* at(int x, int y) {
    return (x < 0 || y < 0 || x >= w_ || y >= h_) ? nullptr : &cells_[size_t(y) * w_ + x];
  }
  const Cell* at(int x, int y) const {
    return (x < 0 || y < 0 || x >= w_ || y >= h_) ? nullptr : &cells_[size_t(y) * w_ + x];
  }
  void Fill(const Cell& c);
  // Clip rectangle for Put/Text (cells outside are left alone).
  void SetClip(int left, int top, int right, int bottom);
  void ResetClip() { SetClip(0, 0, w_, h_); }
  void Put(int x, int y, char32_t ch, uint8_t fg, uint8_t bg, uint8_t attr = 0);
  // Writes UTF-8 text from (x, y), at most `max` cells; returns cells written.
  int Text(int x, int y, const std::string& utf8, uint8_t fg, uint8_t bg,
           uint8_t attr = 0, int max = 1 << 30);
  void FillRect(int left, int top, int right, int bottom, char32_t ch, uint8_t fg, uint8_t bg,
                uint8_t attr = 0);
  // The canvas as text, rows joined by '\n'.
  std::string ToText() const;
  std::string RowText(int y) const;

 private:
  int w_ = 0, h_ = 0;
  int cl_ = 0, ct_ = 0, cr_ = 0, cb_ = 0;
  std::vector<Cell> cells_;
};

// Raw input from a backend.
struct Input {
  enum Kind { kNone, kEvent, kResize } kind = kNone;
  EVNT_Record event{};
};

class Display {
 public:
  virtual ~Display() = default;
  // Takes over the terminal. Returns false with a reason when it cannot.
  virtual bool Open(std::string* why) = 0;
  // Gives the terminal back; harmless when not open.
  virtual void Close() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Shows the canvas, writing only the cells that changed.
  virtual void Present(const Canvas& canvas) = 0;
  // Places the text caret (x < 0 hides it).
  virtual void SetCaret(int x, int y) = 0;
  // Waits up to timeout_ms for one input (0: do not wait).
  virtual bool Poll(Input* in, int timeout_ms) = 0;
  virtual void Beep() = 0;
  virtual void SetPointerShape(int shape) = 0;
  // Whether box-drawing and block characters can be shown (UTF-8 locale).
  virtual bool Unicode() const = 0;
  // Number of colours (0 or 2: monochrome).
  virtual int Colors() const = 0;
  // Ticks of 1/60 s since Open (virtual for the headless display).
  virtual int32_t Ticks() = 0;
  // Waits n ticks (the headless display advances its clock at once).
  virtual void WaitTicks(int n) = 0;
  // Bytes written to the terminal so far (benchmarks).
  virtual int64_t BytesWritten() const { return 0; }
  virtual bool Headless() const { return false; }
  // The headless display takes a new size (tests of resizing); terminals
  // report theirs as an Input::kResize.
  virtual void Resize(int, int) {}
};

// A request to stop (SIGTERM, SIGHUP) while the terminal is open. With
// deferring on, the signal only records itself and ends the current wait;
// TakeStopSignal then returns it once (0 when none). With deferring off (the
// default) the terminal is given back and the signal does what it does.
void SetDeferStopSignals(bool on);
int TakeStopSignal();

// Whether the terminal display could be opened (a terminal on both ends, a
// known type that can place the cursor); false with the reason. Reads the
// terminal's description only: nothing is written to it.
bool CheckTerminal(std::string* why);

std::unique_ptr<Display> MakeTerminalDisplay();
std::unique_ptr<Display> MakeHeadlessDisplay(int cols, int rows);

}  // namespace wx
