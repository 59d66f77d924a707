// TDraw3D: the raster and the mapping from the drawing plane to pixels.
#include "view/draw3d.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "runtime/numbers.h"

namespace axo {

TDraw3D::TDraw3D() = default;

void TDraw3D::InitImage(int32_t width, int32_t height) {
  // A negative size makes an empty raster, like a bitmap that cannot hold a pixel.
  const int64_t w = std::max<int32_t>(width, 0);
  const int64_t h = std::max<int32_t>(height, 0);
  const int64_t stride = (w * 3 + 3) / 4 * 4;  // rows padded to whole 32-bit words
  if (stride > INT32_MAX) throw std::length_error("raster row too long");
  // Allocate first, so a failure leaves the old raster whole.
  std::vector<uint8_t> raster(static_cast<size_t>(stride) * static_cast<size_t>(h));
  raster_.swap(raster);
  width_ = static_cast<int32_t>(w);
  height_ = static_cast<int32_t>(h);
  stride_ = static_cast<int32_t>(stride);
}

void TDraw3D::ClearImage(uint8_t r, uint8_t g, uint8_t b) {
  if (width_ <= 0 || height_ <= 0) return;
  // Paint the first row pixel by pixel and copy it into the others: the same bytes, fewer stores.
  uint8_t* first = ScanLine(0);
  for (int32_t x = 0; x < width_; ++x) {
    first[3 * x] = b;
    first[3 * x + 1] = g;
    first[3 * x + 2] = r;
  }
  const size_t rowBytes = static_cast<size_t>(width_) * 3;
  for (int32_t y = 1; y < height_; ++y) std::memcpy(ScanLine(y), first, rowBytes);
}

void TDraw3D::SetWindow(double x1, double x2, double y1, double y2) {
  const long double w = width_;
  const long double h = height_;
  // Each result is stored before the next step reads it.
  ScaleX = StoreDouble(CheckedDivide(w, static_cast<long double>(x2) - x1));
  ScaleY = StoreDouble(CheckedDivide(h, static_cast<long double>(y2) - y1));
  OffsetX = StoreDouble(-static_cast<long double>(x1) * ScaleX);
  OffsetY = StoreDouble(static_cast<long double>(y2) * ScaleY);
}

int32_t TDraw3D::PixelX(double u) const {
  return RoundInt32(ExactPixelX(u));
}

int32_t TDraw3D::PixelY(double v) const {
  return RoundInt32(ExactPixelY(v));
}

long double TDraw3D::ExactPixelX(double u) const {
  return static_cast<long double>(ScaleX) * u + OffsetX;
}

long double TDraw3D::ExactPixelY(double v) const {
  return OffsetY - static_cast<long double>(ScaleY) * v;
}

}  // namespace axo
