// The headless display: the screen kept in memory, a virtual clock, no
// input of its own (tests post events into the toolkit's queue).
#include "toolkit/display/display.h"

namespace wx {
namespace {

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(int cols, int rows) : cols_(cols), rows_(rows) {}
  bool Open(std::string*) override { return true; }
  void Close() override {}
  int Width() const override { return cols_; }
  int Height() const override { return rows_; }
  void Present(const Canvas& canvas) override { shown_ = canvas; }
  void SetCaret(int, int) override {}
  bool Poll(Input*, int) override { return false; }
  void Beep() override {}
  void SetPointerShape(int) override {}
  bool Unicode() const override { return true; }
  int Colors() const override { return 16; }
  int32_t Ticks() override { return ticks_; }
  void WaitTicks(int n) override {
    if (n > 0) ticks_ += n;
  }
  bool Headless() const override { return true; }
  void Resize(int cols, int rows) override {
    cols_ = cols < 20 ? 20 : cols;
    rows_ = rows < 5 ? 5 : rows;
  }

 private:
  int cols_, rows_;
  int32_t ticks_ = 0;
  Canvas shown_;
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay(int cols, int rows) {
  return std::make_unique<HeadlessDisplay>(cols < 80 ? 80 : cols, rows < 24 ? 24 : rows);
}

}  // namespace wx
