// Lines and polylines written straight into the raster.
#include <algorithm>

#include "view/draw3d.h"
#include "view/line_raster.h"

namespace axo {
namespace {

// Writes blue, green, red at column x of the current row.
class RowPlotter {
 public:
  RowPlotter(uint8_t* bits, int32_t stride, uint8_t r, uint8_t g, uint8_t b)
      : bits_(bits), stride_(stride), r_(r), g_(g), b_(b) {}
  void Row(int32_t y) { row_ = bits_ + static_cast<size_t>(y) * static_cast<size_t>(stride_); }
  void Pixel(int32_t x) {
    uint8_t* p = row_ + static_cast<size_t>(x) * 3;
    p[0] = b_;
    p[1] = g_;
    p[2] = r_;
  }

 private:
  uint8_t* bits_;
  uint8_t* row_ = nullptr;
  int32_t stride_;
  uint8_t r_, g_, b_;
};

}  // namespace

void TDraw3D::DrawPolyline3D(const TPointArray& points, uint16_t n, uint8_t r, uint8_t g, uint8_t b) {
  // Never read past the array, whatever count is passed.
  const size_t count = std::min<size_t>(n, points.size());
  VisitPolyline(points.data(), count,
                [&](const TPixelPoint& p, const TPixelPoint& q) { DrawLine2D(p, q, r, g, b); });
}

void TDraw3D::DrawSegment3D(const TPoint3D& p1, const TPoint3D& p2, uint8_t r, uint8_t g, uint8_t b) {
  // Every projection mode draws the parallel projection.
  const TPoint3D ends[] = {p1, p2};
  VisitPolyline(ends, 2, [&](const TPixelPoint& p, const TPixelPoint& q) { DrawLine2D(p, q, r, g, b); });
}

void TDraw3D::DrawLine2D(const TPixelPoint& p1, const TPixelPoint& p2, uint8_t r, uint8_t g, uint8_t b) {
  // All or nothing: a segment is never cut at the raster's edge.
  if (p1.X < 0 || p1.X >= width_ || p2.X < 0 || p2.X >= width_ || p1.Y < 0 || p1.Y >= height_ || p2.Y < 0 ||
      p2.Y >= height_) {
    return;
  }
  RowPlotter plot(raster_.data(), stride_, r, g, b);
  WalkLine(p1.X, p1.Y, p2.X, p2.Y, plot);
}

}  // namespace axo
