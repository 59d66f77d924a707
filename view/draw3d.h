// TDraw3D: the whole drawing state of the view window (colour, projection, window mapping,
// formula variables, parameter ranges, point arrays) and its 24-bit raster, with the
// operations that map, project and raster. Qt-free: the desktop window only shows the raster.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "expr/postfix.h"

namespace axo {

struct TPoint3D {
  double X;
  double Y;
  double Z;
  double W;  // carried along with the point, never set or read
};

using TPointArray = std::array<TPoint3D, 801>;

// The most samples a curve can hold.
inline constexpr int kMaxCurveSamples = static_cast<int>(std::tuple_size_v<TPointArray>);

// The picture of the view window as designed: every drawing without another size has it.
inline constexpr int32_t kViewImageWidth = 750;
inline constexpr int32_t kViewImageHeight = 450;

struct TPixelPoint {
  int32_t X;  // column from the left
  int32_t Y;  // row from the top
};

struct TPlanePoint {
  double U;  // to the right
  double V;  // upward
};

// A projected point before it is stored as doubles.
struct TExtendedPlanePoint {
  long double U, V;
};

class TDraw3D {
 public:
  TDraw3D();

  // The view state, in declaration order; everything starts at zero.
  uint8_t ColorR = 0;
  uint8_t ColorG = 0;
  uint8_t ColorB = 0;
  uint8_t ProjectionMode = 0;
  TPoint3D EyePoint{};
  TPoint3D ViewDir{};
  double ScaleX = 0, ScaleY = 0, OffsetX = 0, OffsetY = 0;
  double AxisXu = 0, AxisXv = 0, AxisYu = 0, AxisYv = 0, AxisZu = 0, AxisZv = 0;
  double WinX1 = 0, WinX2 = 0, WinY1 = 0, WinY2 = 0;
  double VarX = 0, VarY = 0, VarZ = 0, VarK = 0, VarT = 0;
  double VarR = 0, R1 = 0, R2 = 0, DR = 0;
  double VarS = 0, S1 = 0, S2 = 0, DS = 0;
  double VarN = 0;
  TPointArray WorkPoints{};
  TPointArray CurvePoints{};

  // The raster: W x H pixels, 3 bytes per pixel (blue, green, red), row 0 at the top.
  // Rows are padded to a multiple of 4 bytes. A negative size counts as 0.
  void InitImage(int32_t width, int32_t height);
  void ClearImage(uint8_t r, uint8_t g, uint8_t b);
  int32_t ImageWidth() const { return width_; }
  int32_t ImageHeight() const { return height_; }
  int32_t BytesPerLine() const { return stride_; }
  uint8_t* ScanLine(int32_t y) { return raster_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* ScanLine(int32_t y) const { return raster_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* Bits() const { return raster_.data(); }

  // Window mapping from the drawing plane to pixels.
  void SetWindow(double x1, double x2, double y1, double y2);
  int32_t PixelX(double u) const;
  int32_t PixelY(double v) const;
  // The pixel coordinates before PixelX and PixelY round them (and fault beyond 32 bits).
  long double ExactPixelX(double u) const;
  long double ExactPixelY(double v) const;

  // Axonometric projection.
  void SetAxonometry(double alfa, double beta);
  TPlanePoint Project(const TPoint3D& p) const;
  // The projection before Project stores it (and faults beyond the double range).
  TExtendedPlanePoint ProjectExtended(const TPoint3D& p) const;
  static TPoint3D VecSub(const TPoint3D& p, const TPoint3D& q);  // q - p
  static double VecDot(const TPoint3D& p, const TPoint3D& q);
  static double VecLen(const TPoint3D& p);

  // The segments of a polyline of count points as DrawPolyline3D meets them: the first
  // segment's two projections, then its four pixel coordinates; after that each further point's
  // projection and pixel coordinates. visit(p, q) receives each segment's pixel ends as soon as
  // both are known. A fault leaves at the first step that meets it, after the segments before it
  // were visited. Every drawing and every check of a drawing's faults walks curves through here.
  template <typename Visit>
  void VisitPolyline(const TPoint3D* points, size_t count, Visit&& visit) const;

  // Line and polyline drawing straight into the raster.
  void DrawPolyline3D(const TPointArray& points, uint16_t n, uint8_t r, uint8_t g, uint8_t b);
  void DrawSegment3D(const TPoint3D& p1, const TPoint3D& p2, uint8_t r, uint8_t g, uint8_t b);
  void DrawLine2D(const TPixelPoint& p1, const TPixelPoint& p2, uint8_t r, uint8_t g, uint8_t b);

  // The expression language over this state's eight variable slots.
  void CompilePostfix(std::string_view text, std::string& message, TPostfixProgram& program) const;
  double EvaluatePostfix(const TPostfixProgram& program, std::string& message) const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  std::vector<uint8_t> raster_;
};

template <typename Visit>
void TDraw3D::VisitPolyline(const TPoint3D* points, size_t count, Visit&& visit) const {
  if (count < 2) return;
  // Repeating a point's projection or rounding gives the same result and cannot fault, so each
  // point is projected once: the first segment projects both ends before it rounds either.
  const TPlanePoint first = Project(points[0]);
  const TPlanePoint second = Project(points[1]);
  TPixelPoint p{PixelX(first.U), PixelY(first.V)};
  TPixelPoint q{PixelX(second.U), PixelY(second.V)};
  visit(p, q);
  for (size_t k = 2; k < count; ++k) {
    const TPlanePoint next = Project(points[k]);
    p = q;
    q = {PixelX(next.U), PixelY(next.V)};
    visit(p, q);
  }
}

}  // namespace axo
