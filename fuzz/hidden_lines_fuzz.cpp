// The hidden-line pass on an arbitrary grid of finite points, seen through an arbitrary window
// from arbitrary angles on a picture of arbitrary size: it must neither crash nor read or
// write outside its buffers, whatever the cells look like (folded, degenerate, far beyond the
// picture, spread over many bands), and every piece it tells a sink lies in the picture.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "runtime/fp_fault.h"
#include "scene/hidden_lines.h"

namespace {

// Reads the input front to back; past its end every byte is 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Int16() {
    const int low = Byte();
    return static_cast<int16_t>(low | Byte() << 8);
  }
  // A finite number from about 2^-40 to 2^55 in size, or 0.
  double Real() {
    const int mantissa = Int16();
    return std::ldexp(static_cast<double>(mantissa), Byte() % 80 - 55);
  }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

class CheckingSink : public axo::LineSink {
 public:
  explicit CheckingSink(const axo::TDraw3D& draw) : draw_(draw) {}
  void Piece(const axo::TPixelPoint& a, const axo::TPixelPoint& b, const axo::Rgb&, bool) override {
    for (const axo::TPixelPoint& p : {a, b}) {
      if (p.X < 0 || p.Y < 0 || p.X >= draw_.ImageWidth() || p.Y >= draw_.ImageHeight()) std::abort();
    }
  }

 private:
  const axo::TDraw3D& draw_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int width = 1 + (in.Int16() & 255);   // 1 .. 256
  const int height = 1 + (in.Int16() & 511);  // 1 .. 512
  const uint8_t flags = in.Byte();
  axo::SurfaceGrid grid;
  grid.CountR = 1 + in.Byte() % 16;
  grid.CountS = 1 + in.Byte() % 16;

  axo::TDraw3D draw;
  draw.InitImage(width, height);
  draw.ClearImage(255, 255, 255);
  try {
    const double x1 = in.Real(), y1 = in.Real(), w = in.Real(), h = in.Real();
    draw.SetWindow(x1, x1 + w, y1, y1 + h);
    const int alfa = in.Int16() % 720, beta = in.Int16() % 720;
    draw.SetAxonometry(alfa, beta);
  } catch (const axo::FpFault&) {
    return 0;  // a window or view the drawing refuses
  }
  grid.Points.resize(static_cast<size_t>(grid.CountR) * grid.CountS);
  for (axo::TPoint3D& p : grid.Points) {
    p.X = in.Real();
    p.Y = in.Real();
    p.Z = in.Real();
  }

  const std::optional<axo::Rgb> hiddenColor =
      flags & 1 ? std::optional<axo::Rgb>(axo::Rgb{200, 200, 200}) : std::nullopt;
  CheckingSink sink(draw);
  axo::DrawHiddenLines(draw, grid, axo::Rgb{255, 0, 0}, hiddenColor, flags & 2 ? &sink : nullptr);
  return 0;
}
