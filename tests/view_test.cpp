/*
 * Exercises TDraw3D and WalkLine. The raster is stored as blue-green-red with rows padded to 4
 * bytes. Window coordinates map to pixels with ties rounded to even, and bad windows or
 * coordinates beyond int32 raise floating-point faults that leave later fields unstored. The
 * axonometry coefficients and viewing direction, and the extended-precision vector helpers, are
 * also checked. The line walk is compared with an explicit rounding rule, in plotting order and
 * through DrawLine2D, and DrawPolyline3D's clipping, faults and projection are tested along with
 * the formula variable slots. ViewTest supplies a cleared 750 x 450 view that most tests share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/fp_fault.h"
#include "tests/fault_expect.h"
#include "tests/test_support.h"
#include "view/draw3d.h"
#include "view/line_raster.h"

namespace axo {
namespace {

using Pixel = std::pair<int32_t, int32_t>;  // column, row
using PixelList = std::vector<Pixel>;

// A view as the program sets it up: 750 x 450, cleared to white.
class ViewTest : public testing::Test {
 protected:
  ViewTest() : view_(std::make_unique<TDraw3D>()) {
    view_->InitImage(750, 450);
    view_->ClearImage(255, 255, 255);
  }

  // Every pixel that is no longer white, row by row.
  PixelList Painted() const { return test::PaintedPixels(*view_); }

  std::unique_ptr<TDraw3D> view_;
};

// ---------------------------------------------------------------- raster

TEST_F(ViewTest, StartsWhiteWithPaddedRows) {
  EXPECT_EQ(view_->ImageWidth(), 750);
  EXPECT_EQ(view_->ImageHeight(), 450);
  // 750 × 3 = 2250 bytes, rounded up to a multiple of 4, gives 2252.
  EXPECT_EQ(view_->BytesPerLine(), 2252);
  EXPECT_TRUE(Painted().empty());
}

// ClearImage takes red, green, blue but stores them as blue, green, red.
TEST_F(ViewTest, ClearImageStoresBlueGreenRed) {
  view_->ClearImage(1, 2, 3);
  for (int32_t y : {0, 1, 449}) {
    for (int32_t x : {0, 1, 749}) {
      const uint8_t* p = view_->ScanLine(y) + 3 * x;
      EXPECT_EQ(p[0], 3);
      EXPECT_EQ(p[1], 2);
      EXPECT_EQ(p[2], 1);
    }
  }
  // Checks the very last pixel, so row padding does not shift where pixels start.
  view_->ClearImage(255, 0, 0);
  const uint8_t* last = view_->ScanLine(449) + 3 * 749;
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[1], 0);
  EXPECT_EQ(last[2], 255);
}

struct SizeCase {
  int32_t width, height;
  int32_t expectedWidth, expectedHeight, expectedStride;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
  return os << c.width << "x" << c.height;
}

class ImageSizeTest : public testing::TestWithParam<SizeCase> {};

// Rows padded to whole 32-bit words (the desktop window wraps the buffer as it is);
// empty and negative sizes give an empty raster that clearing leaves alone.
TEST_P(ImageSizeTest, SizeAndStride) {
  const SizeCase& c = GetParam();
  TDraw3D view;
  view.InitImage(c.width, c.height);
  EXPECT_EQ(view.ImageWidth(), c.expectedWidth);
  EXPECT_EQ(view.ImageHeight(), c.expectedHeight);
  EXPECT_EQ(view.BytesPerLine(), c.expectedStride);
  view.ClearImage(9, 9, 9);
  // Only the 3 × width pixel bytes of each row are read; padding bytes are not checked.
  for (int32_t y = 0; y < view.ImageHeight(); ++y) {
    for (int32_t i = 0; i < 3 * view.ImageWidth(); ++i) ASSERT_EQ(view.ScanLine(y)[i], 9);
  }
}

// The stride is 3 × width rounded up to 4 bytes: widths 1, 2, 3, 4 and 5 give 4, 8, 12, 12 and 16.
// A width or height below zero is stored as 0, and a zero width gives stride 0 while the height
// stays.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageSizeTest,
                         testing::Values(SizeCase{1, 1, 1, 1, 4}, SizeCase{2, 3, 2, 3, 8},
                                         SizeCase{3, 2, 3, 2, 12}, SizeCase{4, 1, 4, 1, 12},
                                         SizeCase{0, 5, 0, 5, 0}, SizeCase{5, 0, 5, 0, 16},
                                         SizeCase{-3, 4, 0, 4, 0}, SizeCase{4, -3, 4, 0, 12}));

// ---------------------------------------------------------------- window mapping

struct MapCase {
  double x1, x2, y1, y2;
  double coordinate;
  // Selects PixelY rather than PixelX for the coordinate.
  bool vertical;  // PixelY rather than PixelX
  int32_t pixel;
};

std::ostream& operator<<(std::ostream& os, const MapCase& c) {
  return os << "window(" << c.x1 << "," << c.x2 << "," << c.y1 << "," << c.y2 << ") "
            << (c.vertical ? "v=" : "u=") << c.coordinate;
}

class PixelMapTest : public ViewTest, public testing::WithParamInterface<MapCase> {};

TEST_P(PixelMapTest, MapsToPixel) {
  const MapCase& c = GetParam();
  view_->SetWindow(c.x1, c.x2, c.y1, c.y2);
  EXPECT_EQ(c.vertical ? view_->PixelY(c.coordinate) : view_->PixelX(c.coordinate), c.pixel);
}

// The window that the expected ScaleX, ScaleY, OffsetX and OffsetY of
// DefaultWindowScalesAndOffsets belong to.
MapCase Default(double coordinate, bool vertical, int32_t pixel) {
  return {-7, 7, -4.2, 4.2, coordinate, vertical, pixel};
}
MapCase Unit(double coordinate, bool vertical, int32_t pixel) {
  return {0, 750, 0, 450, coordinate, vertical, pixel};
}

// One unit is 750 / 14 ≈ 53.57 columns, so u = 1 gives 375 + 53.57 = 428.57, which rounds to 429.
// Rows grow downward: v = 1 gives 225 − 53.57 = 171.43, which rounds to 171. The right edge maps
// to 750, one past the last column, and slightly beyond -7 gives -1.
INSTANTIATE_TEST_SUITE_P(DefaultWindow, PixelMapTest,
                         testing::Values(Default(-7, false, 0), Default(0, false, 375),
                                         Default(1, false, 429), Default(6.99, false, 749),
                                         Default(7, false, 750), Default(-7.01, false, -1),
                                         Default(4.2, true, 0), Default(0, true, 225), Default(1, true, 171),
                                         Default(-4.19, true, 449), Default(-4.2, true, 450),
                                         Default(4.21, true, -1)));

// One pixel per unit, so exact halves show ties to even: 0.5 → 0, 1.5 → 2, 2.5 → 2, 749.5 → 750.
// Vertically, v = 0.5 is 449.5 from the top and rounds to 450.
INSTANTIATE_TEST_SUITE_P(TiesToEven, PixelMapTest,
                         testing::Values(Unit(-0.5, false, 0), Unit(0.5, false, 0), Unit(1.5, false, 2),
                                         Unit(2.5, false, 2), Unit(749.5, false, 750), Unit(449.5, true, 0),
                                         Unit(0.5, true, 450), Unit(1.5, true, 448)));

// Mirrored windows are no error: the edges still land on columns 0 and W, rows 0 and H.
INSTANTIATE_TEST_SUITE_P(Mirrored, PixelMapTest,
                         testing::Values(MapCase{7, -7, -4.2, 4.2, 7, false, 0},
                                         MapCase{7, -7, -4.2, 4.2, -7, false, 750},
                                         MapCase{-7, 7, 4.2, -4.2, -4.2, true, 0},
                                         MapCase{-7, 7, 4.2, -4.2, 4.2, true, 450}));

// 7 × 750 / 14 = 375 and 4.2 × 450 / 8.4 = 225.
TEST_F(ViewTest, DefaultWindowScalesAndOffsets) {
  view_->SetWindow(-7, 7, -4.2, 4.2);
  EXPECT_DOUBLE_EQ(view_->ScaleX, 750.0 / 14);
  EXPECT_DOUBLE_EQ(view_->ScaleY, 450.0 / 8.4);
  EXPECT_EQ(view_->OffsetX, 375);
  EXPECT_EQ(view_->OffsetY, 225);
}

// 1e10 columns lie far outside int32. 1e6 × 53.5714… + 375 = 53571803.57, which rounds to
// 53571804.
TEST_F(ViewTest, PixelOutsideInt32IsInvalidOperation) {
  view_->SetWindow(-7, 7, -4.2, 4.2);
  ExpectFault([&] { view_->PixelX(1e10); }, FpFaultKind::InvalidOperation);
  ExpectFault([&] { view_->PixelY(-1e10); }, FpFaultKind::InvalidOperation);
  // Far outside the raster but inside the range is a plain number.
  EXPECT_EQ(view_->PixelX(1e6), 53571804);
}

struct WindowFaultCase {
  const char* name;
  double x1, x2, y1, y2;
  FpFaultKind kind;
  // X is scaled first, so only a fault in the Y step leaves ScaleX stored.
  bool scaleXStored;  // the first step succeeded before the fault
};

std::ostream& operator<<(std::ostream& os, const WindowFaultCase& c) {
  return os << c.name;
}

class WindowFaultTest : public ViewTest, public testing::WithParamInterface<WindowFaultCase> {};

// A fault leaves the steps after it unstored.
TEST_P(WindowFaultTest, FaultsAndKeepsLaterFields) {
  const WindowFaultCase& c = GetParam();
  view_->ScaleX = view_->ScaleY = view_->OffsetX = view_->OffsetY = 7;
  ExpectFault([&] { view_->SetWindow(c.x1, c.x2, c.y1, c.y2); }, c.kind);
  if (c.scaleXStored) {
    EXPECT_EQ(view_->ScaleX, 750 / (c.x2 - c.x1));
  } else {
    EXPECT_EQ(view_->ScaleX, 7);
  }
  EXPECT_EQ(view_->ScaleY, 7);
  EXPECT_EQ(view_->OffsetX, 7);
  EXPECT_EQ(view_->OffsetY, 7);
}

// Equal x or equal y ends divide by zero. 750 / 5e-324 overflows. 450 / (−1e-320) overflows in the
// Y step, after ScaleX is already stored.
INSTANTIATE_TEST_SUITE_P(
    Faults, WindowFaultTest,
    testing::Values(WindowFaultCase{"EqualX", 3, 3, 0, 1, FpFaultKind::DivisionByZero, false},
                    WindowFaultCase{"EqualY", 0, 2, -1, -1, FpFaultKind::DivisionByZero, true},
                    WindowFaultCase{"ScaleXOverflow", 0, 5e-324, 0, 1, FpFaultKind::Overflow, false},
                    WindowFaultCase{"ScaleYOverflow", 0, 2, 1e-320, 0, FpFaultKind::Overflow, true}));

// ---------------------------------------------------------------- projection

struct AxisCase {
  double alfa, beta;
  // Coefficients of x, y and z in the plane's u and v; zu is expected to be 0 in every case.
  double xu, xv, yu, yv, zv;
};

std::ostream& operator<<(std::ostream& os, const AxisCase& c) {
  return os << "alfa" << c.alfa << "_beta" << c.beta;
}

class AxonometryTest : public testing::TestWithParam<AxisCase> {};

TEST_P(AxonometryTest, Coefficients) {
  const AxisCase& c = GetParam();
  TDraw3D view;
  view.SetAxonometry(c.alfa, c.beta);
  EXPECT_EQ(view.ProjectionMode, 1);
  EXPECT_NEAR(view.AxisXu, c.xu, 1e-6);
  EXPECT_NEAR(view.AxisXv, c.xv, 1e-6);
  EXPECT_NEAR(view.AxisYu, c.yu, 1e-6);
  EXPECT_NEAR(view.AxisYv, c.yv, 1e-6);
  EXPECT_EQ(view.AxisZu, 0);
  EXPECT_NEAR(view.AxisZv, c.zv, 1e-6);
  // The viewing direction always comes from the angles as given, reduced or not.
  const double a = c.alfa * M_PI / 180, b = c.beta * M_PI / 180;
  EXPECT_NEAR(view.ViewDir.X, std::cos(a) * std::cos(b), 1e-6);
  EXPECT_NEAR(view.ViewDir.Y, std::sin(a) * std::cos(b), 1e-6);
  EXPECT_NEAR(view.ViewDir.Z, std::sin(b), 1e-6);
}

// In the first row, xu = −sin 30 = −0.5, yu = cos 30, zv = cos 20 = 0.939693, xv = −cos 30 × sin
// 20 = −0.296198 and yv = −sin 30 × sin 20 = −0.171010.
INSTANTIATE_TEST_SUITE_P(
    Table, AxonometryTest,
    testing::Values(AxisCase{30, 20, -0.500000, -0.296198, 0.866025, -0.171010, 0.939693},
                    AxisCase{120, 20, -0.866025, 0.171010, -0.500000, -0.296198, 0.939693},
                    AxisCase{180, 20, 0, 0.342020, -1.000000, 0, 0.939693},
                    AxisCase{200, 20, 0.342020, 0.321394, -0.939693, 0.116978, 0.939693},
                    AxisCase{300, 20, 0.866025, -0.171010, 0.500000, 0.296198, 0.939693},
                    AxisCase{150, 30, -0.500000, 0.433013, -0.866025, -0.250000, 0.866025},
                    AxisCase{60, 45, -0.866025, -0.353553, 0.500000, -0.612372, 0.707107}));

// Angles outside (0, 360] are neither limited nor taken modulo 360; beta above 90 turns z down,
// and a view straight down does not fail.
INSTANTIATE_TEST_SUITE_P(
    UnusualAngles, AxonometryTest,
    testing::Values(AxisCase{-120, 20, -0.866025, -0.171010, 0.500000, -0.296198, 0.939693},
                    AxisCase{400, 20, 0.642788, -0.262003, 0.766044, 0.219846, 0.939693},
                    AxisCase{40, 20, -0.642788, -0.262003, 0.766044, -0.219846, 0.939693},
                    AxisCase{30, 120, -0.500000, -0.750000, 0.866025, -0.433013, -0.500000},
                    AxisCase{30, 90, -0.500000, -0.866025, 0.866025, -0.500000, 0},
                    AxisCase{360, 20, 0, -0.342020, 1.000000, 0, 0.939693}));

struct Coefficients {
  double xu, xv, yu, yv, zu, zv;
};

// Sets the axonometry on a fresh view and returns its six coefficients.
Coefficients Axonometry(double alfa, double beta) {
  TDraw3D view;
  view.SetAxonometry(alfa, beta);
  return {view.AxisXu, view.AxisXv, view.AxisYu, view.AxisYv, view.AxisZu, view.AxisZv};
}

void ExpectNear(const Coefficients& got, const Coefficients& want, double tolerance) {
  EXPECT_NEAR(got.xu, want.xu, tolerance);
  EXPECT_NEAR(got.xv, want.xv, tolerance);
  EXPECT_NEAR(got.yu, want.yu, tolerance);
  EXPECT_NEAR(got.yv, want.yv, tolerance);
  EXPECT_NEAR(got.zu, want.zu, tolerance);
  EXPECT_NEAR(got.zv, want.zv, tolerance);
}

// Where the reduced angle is 90, a square root sees a value that rounding may push below zero:
// it counts as zero, so the quadrant boundaries are continuous.
TEST(Axonometry, QuarterAnglesAreExact) {
  // At 90 and 270 the coefficients must be ±1 and 0 to within 1e-15; just either side of 180 they
  // must match 180 to within 2e-5.
  const double sinB = std::sin(20 * M_PI / 180), cosB = std::cos(20 * M_PI / 180);
  ExpectNear(Axonometry(90, 20), {-1, 0, 0, -sinB, 0, cosB}, 1e-15);
  ExpectNear(Axonometry(270, 20), {1, 0, 0, sinB, 0, cosB}, 1e-15);
  const Coefficients at180 = Axonometry(180, 20);
  ExpectNear(Axonometry(179.999, 20), at180, 2e-5);
  ExpectNear(Axonometry(180.001, 20), at180, 2e-5);
}

// A negative angle gives the coefficients of its absolute value: beta everywhere, alfa because it is
// never reduced; only the viewing direction keeps the sign.
TEST(Axonometry, NegativeAnglesMirrorPositive) {
  // A tolerance of 0 requires bit-for-bit equal coefficients.
  const Coefficients base = Axonometry(30, 20);
  for (const auto& [alfa, beta] : {std::pair{30.0, -20.0}, std::pair{-30.0, 20.0}}) {
    SCOPED_TRACE(testing::Message() << alfa << ", " << beta);
    ExpectNear(Axonometry(alfa, beta), base, 0);
  }
}

TEST(Axonometry, DefaultIntermediateDirection) {
  TDraw3D view;
  view.SetAxonometry(30, 20);
  EXPECT_NEAR(view.ViewDir.X, 0.813798, 1e-6);
  EXPECT_NEAR(view.ViewDir.Y, 0.469846, 1e-6);
  EXPECT_NEAR(view.ViewDir.Z, 0.342020, 1e-6);
  // W is set to a sentinel so the test can see that SetAxonometry writes only X, Y and Z.
  view.ViewDir.W = 5;  // never touched
  view.SetAxonometry(120, 20);
  EXPECT_NEAR(view.ViewDir.X, -0.469846, 1e-6);
  EXPECT_NEAR(view.ViewDir.Y, 0.813798, 1e-6);
  EXPECT_NEAR(view.ViewDir.Z, 0.342020, 1e-6);
  EXPECT_EQ(view.ViewDir.W, 5);
}

struct ZeroAngleCase {
  double alfa, beta;
  double dirX, dirY, dirZ;
};

std::ostream& operator<<(std::ostream& os, const ZeroAngleCase& c) {
  return os << "alfa" << c.alfa << "_beta" << c.beta;
}

class ZeroAngleTest : public testing::TestWithParam<ZeroAngleCase> {};

// A zero component of the direction has no axis intercept: the fault comes after the mode and
// the direction are stored, and the projection of the previous call stays.
TEST_P(ZeroAngleTest, DivisionByZeroKeepsCoefficients) {
  // ProjectionMode is reset to 0 so that seeing 1 afterwards proves the mode was stored before the
  // fault. alfa = 0 makes the direction's Y zero, and beta = 0 makes its Z zero.
  const ZeroAngleCase& c = GetParam();
  TDraw3D view;
  view.SetAxonometry(30, 20);
  const Coefficients before{view.AxisXu, view.AxisXv, view.AxisYu, view.AxisYv, view.AxisZu, view.AxisZv};
  view.ProjectionMode = 0;
  ExpectFault([&] { view.SetAxonometry(c.alfa, c.beta); }, FpFaultKind::DivisionByZero);
  EXPECT_EQ(view.ProjectionMode, 1);
  EXPECT_NEAR(view.ViewDir.X, c.dirX, 1e-15);
  EXPECT_NEAR(view.ViewDir.Y, c.dirY, 1e-15);
  EXPECT_NEAR(view.ViewDir.Z, c.dirZ, 1e-15);
  ExpectNear({view.AxisXu, view.AxisXv, view.AxisYu, view.AxisYv, view.AxisZu, view.AxisZv}, before, 0);
}

INSTANTIATE_TEST_SUITE_P(Zero, ZeroAngleTest,
                         testing::Values(ZeroAngleCase{0, 20, 0.93969262078590843, 0, 0.34202014332566871},
                                         ZeroAngleCase{30, 0, 0.86602540378443860, 0.5, 0},
                                         ZeroAngleCase{0, 0, 1, 0, 0}));

// The angle is expected to fault with a division by zero and leave the direction's X and Z at
// exactly 0.
TEST(Axonometry, HugeAngleHasZeroSineAndCosine) {
  TDraw3D view;
  ExpectFault([&] { view.SetAxonometry(30, 6e20); }, FpFaultKind::DivisionByZero);
  EXPECT_EQ(view.ViewDir.X, 0);
  EXPECT_EQ(view.ViewDir.Z, 0);
}

TEST_F(ViewTest, ProjectDefaultUnitVectors) {
  // Each unit vector lands on its own coefficient pair from the (30, 20) row of the table, and the
  // origin lands on (0, 0); W = 9 shows W takes no part.
  view_->SetAxonometry(30, 20);
  const struct {
    TPoint3D p;
    double u, v;
  } cases[] = {{{1, 0, 0, 9}, -0.5, -0.296198},
               {{0, 1, 0, 9}, 0.866025, -0.171010},
               {{0, 0, 1, 9}, 0, 0.939693},
               {{0, 0, 0, 9}, 0, 0}};
  for (const auto& c : cases) {
    const TPlanePoint q = view_->Project(c.p);
    EXPECT_NEAR(q.U, c.u, 1e-6);
    EXPECT_NEAR(q.V, c.v, 1e-6);
  }
}

// Sums and squares run in extended precision, so intermediate values beyond the double range
// and cancellations come out right.
TEST(VectorOps, ExtendedIntermediates) {
  // p·q is 1e600 − 1e600 + 0, which overflows in double, yet the result must be exactly 0. The
  // length of p is √2 × 1e300. {3, 4, 12} gives 13 regardless of W.
  const TPoint3D p{1e300, 1e300, 0, 0}, q{1e300, -1e300, 5, 0};
  EXPECT_EQ(TDraw3D::VecDot(p, q), 0);
  EXPECT_DOUBLE_EQ(TDraw3D::VecLen(p), std::sqrt(2.0) * 1e300);
  EXPECT_EQ(TDraw3D::VecLen({3, 4, 12, 100}), 13);

  TDraw3D view;
  view.AxisXu = view.AxisYu = view.AxisZv = 1;
  view.AxisZu = -1;
  // u is 1e308 + 1e308 − 1e308, whose partial sum 2e308 is beyond double but must still yield
  // 1e308. The subtraction below gives 2e308 as its result, which does overflow.
  const TPlanePoint r = view.Project({1e308, 1e308, 1e308, 0});
  EXPECT_EQ(r.U, 1e308);
  EXPECT_EQ(r.V, 1e308);
  ExpectFault([] { TDraw3D::VecSub({-1e308, 0, 0, 0}, {1e308, 0, 0, 0}); }, FpFaultKind::Overflow);
}

TEST(VectorOps, SubtractsFirstFromSecond) {
  const TPoint3D d = TDraw3D::VecSub({1, 2, 3, 7}, {10, 20, 30, 7});
  EXPECT_EQ(d.X, 9);
  EXPECT_EQ(d.Y, 18);
  EXPECT_EQ(d.Z, 27);
}

// ---------------------------------------------------------------- line drawing

// Records the walk: the pixels in plotting order, and whether a row was announced twice in a row.
struct RecordingPlotter {
  void Row(int32_t y) {
    if (haveRow && y == row) repeatedRow = true;
    haveRow = true;
    row = y;
  }
  void Pixel(int32_t x) { pixels.emplace_back(x, row); }

  PixelList pixels;
  int32_t row = 0;
  bool haveRow = false;
  bool repeatedRow = false;
};

// Runs WalkLine and returns the pixels in the order plotted, optionally reporting a repeated row.
PixelList Walk(Pixel p1, Pixel p2, bool* repeatedRow = nullptr) {
  RecordingPlotter plot;
  WalkLine(p1.first, p1.second, p2.first, p2.second, plot);
  if (repeatedRow) *repeatedRow = plot.repeatedRow;
  return plot.pixels;
}

// Row-major order, the order in which Painted lists pixels.
PixelList Sorted(PixelList pixels) {
  std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) {
    return std::pair(a.second, a.first) < std::pair(b.second, b.first);
  });
  return pixels;
}

struct LineCase {
  Pixel p1, p2;
  PixelList pixels;  // in plotting order; empty when the segment is left out
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) {
  return os << "(" << c.p1.first << "," << c.p1.second << ")-(" << c.p2.first << "," << c.p2.second << ")";
}

class LineTableTest : public ViewTest, public testing::WithParamInterface<LineCase> {};

// The painted raster must hold exactly the listed pixels, and the walk must plot them in the
// listed order; the walk is compared only for segments that are drawn.
TEST_P(LineTableTest, PixelsInPlottingOrder) {
  const LineCase& c = GetParam();
  view_->DrawLine2D({c.p1.first, c.p1.second}, {c.p2.first, c.p2.second}, 255, 0, 0);
  EXPECT_EQ(Painted(), Sorted(c.pixels));
  if (!c.pixels.empty()) {
    EXPECT_EQ(Walk(c.p1, c.p2), c.pixels);
  }
}

// (0,0)–(5,2) steps along x, taking minor offsets 0, 0, 1, 1, 2, 2. (0,0)–(4,2) puts the exact
// half at step 1 down to 0. Reversed ends plot from the left end, and a vertical segment plots
// from P1. Ends at column 750 or −1 draw nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, LineTableTest,
    testing::Values(LineCase{{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
                    LineCase{{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
                    LineCase{{5, 2}, {0, 0}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
                    LineCase{{0, 5}, {2, 0}, {{0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},
                    LineCase{{3, 3}, {3, 0}, {{3, 3}, {3, 2}, {3, 1}, {3, 0}}},
                    LineCase{{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
                    LineCase{{0, 2}, {4, 0}, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},
                    LineCase{{0, 4}, {2, 0}, {{0, 4}, {0, 3}, {1, 2}, {1, 1}, {2, 0}}},
                    LineCase{{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
                    LineCase{{2, 2}, {2, 2}, {{2, 2}}}, LineCase{{0, 0}, {750, 0}, {}},
                    LineCase{{-1, 0}, {3, 3}, {}}));

// The cases of the nine that the table above leaves out, and the last row and column.
INSTANTIATE_TEST_SUITE_P(
    MoreCases, LineTableTest,
    testing::Values(LineCase{{3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
                    LineCase{{7, 1}, {4, 1}, {{4, 1}, {5, 1}, {6, 1}, {7, 1}}},
                    LineCase{{0, 3}, {3, 0}, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
                    LineCase{{746, 449}, {749, 448}, {{746, 449}, {747, 449}, {748, 448}, {749, 448}}},
                    LineCase{{749, 446}, {748, 449}, {{748, 449}, {748, 448}, {749, 447}, {749, 446}}}));

// Any end point outside the raster leaves the whole segment out.
INSTANTIATE_TEST_SUITE_P(Outside, LineTableTest,
                         testing::Values(LineCase{{0, 0}, {749, 450}, {}}, LineCase{{0, 0}, {750, 449}, {}},
                                         LineCase{{5, -1}, {5, 5}, {}},
                                         LineCase{{5, 5}, {-2147483647 - 1, 5}, {}},
                                         LineCase{{5, 5}, {5, 2147483647}, {}},
                                         LineCase{{2147483647, 0}, {0, 0}, {}}));

// The single rounding rule: walking the major axis from the start point (the left end, or P1 of
// a vertical segment), the minor offset at step k is k*m/M rounded, a half towards the start.
PixelList ByRoundingRule(Pixel p1, Pixel p2) {
  // Swapping only when P2 is strictly left keeps P1 as the start of a vertical segment.
  if (p2.first < p1.first) std::swap(p1, p2);
  const int64_t dx = p2.first - p1.first, dy = p2.second - p1.second;
  const int64_t major = std::max(dx, std::abs(dy)), minor = std::min(dx, std::abs(dy));
  const int64_t signY = dy < 0 ? -1 : 1;
  PixelList out;
  for (int64_t k = 0; k <= major; ++k) {
    const int64_t offset = major == 0 ? 0 : (2 * k * minor + major - 1) / (2 * major);
    if (dx >= std::abs(dy)) {
      out.emplace_back(p1.first + k, p1.second + signY * offset);
    } else {
      out.emplace_back(p1.first + offset, p1.second + signY * k);
    }
  }
  return out;
}

class RandomLineTest : public ViewTest, public testing::WithParamInterface<int32_t> {};

// Many segments no longer than the parameter: the walk follows the rounding rule pixel for pixel,
// takes each row once, paints exactly its pixels, and does not depend on the order of the ends.
TEST_P(RandomLineTest, FollowsRoundingRuleBothWays) {
  const int32_t reach = GetParam();
  // A fixed seed per reach makes every run draw the same segments.
  std::mt19937 random(12345 + reach);
  std::uniform_int_distribution<int32_t> xs(0, 749), ys(0, 449), delta(-reach, reach);
  for (int i = 0; i < 400; ++i) {
    const Pixel p1{xs(random), ys(random)};
    const Pixel p2{std::clamp(p1.first + delta(random), 0, 749),
                   std::clamp(p1.second + delta(random), 0, 449)};
    SCOPED_TRACE((testing::Message() << LineCase{p1, p2, {}}));
    // Starts true, so the check below passes only if Walk reports no repeated row.
    bool repeatedRow = true;
    const PixelList walk = Walk(p1, p2, &repeatedRow);
    ASSERT_EQ(walk, ByRoundingRule(p1, p2));
    ASSERT_FALSE(repeatedRow);
    // Reversing the ends may change the plotting order but not the set of pixels.
    ASSERT_EQ(Sorted(Walk(p2, p1)), Sorted(walk));

    // Cleared each time, so Painted sees only this segment.
    view_->ClearImage(255, 255, 255);
    view_->DrawLine2D({p1.first, p1.second}, {p2.first, p2.second}, 0, 0, 0);
    ASSERT_EQ(Painted(), Sorted(walk));
  }
}

// A reach of 800 is wider than the raster, so clamping yields segments running to the edges.
INSTANTIATE_TEST_SUITE_P(Reach, RandomLineTest, testing::Values(3, 12, 800));

// The major axis spans 749 steps, which gives 750 pixels.
TEST_F(ViewTest, CornerToCornerHas750Pixels) {
  view_->DrawLine2D({0, 0}, {749, 449}, 0, 0, 0);
  const PixelList painted = Painted();
  EXPECT_EQ(painted.size(), 750u);
  EXPECT_EQ(painted.front(), Pixel(0, 0));
  EXPECT_EQ(painted.back(), Pixel(749, 449));
}

TEST_F(ViewTest, LineColourLandsBlueGreenRed) {
  view_->DrawLine2D({10, 20}, {13, 20}, 1, 2, 3);
  const uint8_t* row = view_->ScanLine(20);
  for (int32_t x = 10; x <= 13; ++x) {
    EXPECT_EQ(row[3 * x], 3);
    EXPECT_EQ(row[3 * x + 1], 2);
    EXPECT_EQ(row[3 * x + 2], 1);
  }
}

// Points map straight to pixels: u = x, v = y, one pixel per unit, so (x, y) lands on
// column x and row 450 - y.
class PolylineTest : public ViewTest {
 protected:
  // One pixel per unit with x feeding u and y feeding v, so (x, y) lands on column x and row 450 −
  // y.
  PolylineTest() {
    view_->SetWindow(0, 750, 0, 450);
    view_->AxisXu = 1;
    view_->AxisYv = 1;
  }

  // The points go into a fixed-size array with z and W set to 0, and the count tells
  // DrawPolyline3D how many to use.
  void Draw(std::initializer_list<std::pair<double, double>> points) {
    TPointArray array{};
    size_t i = 0;
    for (const auto& [x, y] : points) array[i++] = {x, y, 0, 0};
    view_->DrawPolyline3D(array, static_cast<uint16_t>(points.size()), 255, 0, 0);
  }
};

TEST_F(PolylineTest, FewerThanTwoPointsDrawNothing) {
  Draw({});
  Draw({{10, 10}});
  EXPECT_TRUE(Painted().empty());
}

TEST_F(PolylineTest, TwoPointsDrawOneSegment) {
  Draw({{10, 440}, {13, 440}});
  EXPECT_EQ(Painted(), (PixelList{{10, 10}, {11, 10}, {12, 10}, {13, 10}}));
}

TEST_F(PolylineTest, EqualPointsPlotOnePixel) {
  Draw({{5, 445}, {5, 445}, {5, 445}, {5, 445}});
  EXPECT_EQ(Painted(), (PixelList{{5, 5}}));
}

// Both segments touching x = 1000 leave the raster and are dropped whole; only (20,430)–(22,430)
// is drawn, on row 20.
TEST_F(PolylineTest, SegmentsLeavingTheRasterAreLeftOutWhole) {
  Draw({{10, 440}, {1000, 440}, {20, 430}, {22, 430}});
  EXPECT_EQ(Painted(), (PixelList{{20, 20}, {21, 20}, {22, 20}}));
}

// The fault at the 1e10 point stops the drawing: the first segment stays and nothing after the
// fault is drawn.
TEST_F(PolylineTest, PointBeyondInt32EndsTheDrawing) {
  ExpectFault(
      [&] {
        Draw({{10, 440}, {12, 440}, {1e10, 440}, {30, 420}, {31, 420}});
      },
      FpFaultKind::InvalidOperation);
  EXPECT_EQ(Painted(), (PixelList{{10, 10}, {11, 10}, {12, 10}}));
}

TEST_F(PolylineTest, ProjectsThroughTheAxonometry) {
  view_->SetWindow(-7, 7, -4.2, 4.2);
  view_->SetAxonometry(30, 20);
  TPointArray array{};
  array[1] = {1, 0, 0, 0};
  view_->DrawPolyline3D(array, 2, 255, 0, 0);
  // (0, 0, 0) -> (375, 225); (1, 0, 0) -> (-0.5, -0.296198) -> (348, 241).
  const PixelList painted = Painted();
  ASSERT_FALSE(painted.empty());
  // The ends differ by 27 columns and 16 rows, so the x-major walk plots 27 + 1 = 28 pixels.
  EXPECT_EQ(painted.size(), 28u);
  EXPECT_NE(std::find(painted.begin(), painted.end(), Pixel(375, 225)), painted.end());
  EXPECT_NE(std::find(painted.begin(), painted.end(), Pixel(348, 241)), painted.end());
}

// The formula methods read the view state's slots at evaluation time, each letter its own.
TEST(ViewFormula, ReadsTheVariableSlots) {
  // 1 + 2 × 3 − 8 / 4 + 5 × 6 × 7 = 215. After VarR changes to 10 the same program gives 224, so
  // the slots are read at each evaluation, not at compilation.
  TDraw3D view;
  std::string message;
  TPostfixProgram program{};
  view.CompilePostfix("r+s*k-n/t+x*y*z", message, program);
  ASSERT_EQ(message, "");
  view.VarR = 1;
  view.VarS = 2;
  view.VarK = 3;
  view.VarN = 8;
  view.VarT = 4;
  view.VarX = 5;
  view.VarY = 6;
  view.VarZ = 7;
  EXPECT_EQ(view.EvaluatePostfix(program, message), 1 + 2 * 3 - 8.0 / 4 + 5 * 6 * 7);
  EXPECT_EQ(message, "");
  view.VarR = 10;
  EXPECT_EQ(view.EvaluatePostfix(program, message), 10 + 2 * 3 - 8.0 / 4 + 5 * 6 * 7);
}

}  // namespace
}  // namespace axo
