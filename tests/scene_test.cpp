#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "runtime/fp_fault.h"
#include "scene/hidden_lines.h"
#include "scene/render_scene.h"
#include "sweep/set_y2.h"
#include "tests/test_support.h"
#include "view/line_raster.h"

namespace axo {
namespace {

using test::Expand;

// Records what the drawing tells its host.
class RecordingHost : public SweepHost {
 public:
  void ShowMessage(const std::string& message) override { messages.push_back(message); }
  void SampleTaken(const SampleInfo& s) override { samples.push_back(s); }
  void CurveDrawn(int sweep, int curve) override {
    std::vector<int>& sizes = sweep == 1 ? sizes1 : sizes2;
    EXPECT_EQ(curve, static_cast<int>(sizes.size()));
    int n = 0;
    for (const SampleInfo& s : samples) n += s.Sweep == sweep && s.Curve == curve;
    sizes.push_back(n);
  }
  bool ContinueEndless() override { return false; }

  std::vector<std::string> messages;
  std::vector<SampleInfo> samples;
  std::vector<int> sizes1, sizes2;  // samples of each curve of each sweep
};

bool SameSamples(const std::vector<SampleInfo>& a, const std::vector<SampleInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const SampleInfo &p = a[k], &q = b[k];
    if (p.Sweep != q.Sweep || p.Curve != q.Curve || p.Index != q.Index || p.R != q.R || p.S != q.S ||
        p.X != q.X || p.Y != q.Y || p.Z != q.Z) {
      return false;
    }
  }
  return true;
}

const Rgb kRed{255, 0, 0}, kWhite{255, 255, 255};

// Rasterises the pieces a sink receives, to compare with the picture they came with; with
// a picture to check against, counts the ends that are not drawn there in the piece's colour
// (or in red, the colour of the seen lines, drawn last).
class PieceRaster : public LineSink {
 public:
  explicit PieceRaster(int32_t w, int32_t h) { draw.InitImage(w, h); }
  void Piece(const TPixelPoint& a, const TPixelPoint& b, const Rgb& color, bool joined) override {
    if (joined) {
      EXPECT_TRUE(last.X == a.X && last.Y == a.Y) << "a joined piece starts where the last one ended";
    }
    last = b;
    pieces.push_back({a, b, color});
    ++count;
    draw.DrawLine2D(a, b, color.R, color.G, color.B);
  }
  void Check(const TDraw3D& picture) {
    for (const auto& [a, b, color] : pieces) {
      for (const TPixelPoint& p : {a, b}) {
        const uint8_t* px = picture.ScanLine(p.Y) + 3 * p.X;
        const Rgb seen{px[2], px[1], px[0]};
        strayEnds += !(seen == color || seen == kRed);  // seen lines are drawn over hidden ones
      }
    }
  }
  TDraw3D draw;
  TPixelPoint last{-1, -1};
  std::vector<std::tuple<TPixelPoint, TPixelPoint, Rgb>> pieces;
  int count = 0, strayEnds = 0;
};

struct Picture {
  std::unique_ptr<TDraw3D> draw = std::make_unique<TDraw3D>();
  FieldTexts fields;
  RecordingHost host;
  SceneOutcome outcome;
};

Picture Render(const FieldTexts& fields, const SceneOptions& options, LineSink* lines = nullptr,
               bool y2Given = false) {
  Picture p;
  p.fields = fields;
  RenderRequest request;
  request.Lines = lines;
  p.outcome = RenderScene(*p.draw, p.fields, y2Given, options, p.host, request);
  return p;
}

// Red, green, blue of every pixel, without row padding.
std::vector<Rgb> Pixels(const TDraw3D& draw) {
  std::vector<Rgb> out;
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < draw.ImageWidth(); ++x)
      out.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  return out;
}

int Count(const std::vector<Rgb>& pixels, const Rgb& color) {
  int n = 0;
  for (const Rgb& p : pixels) n += p == color;
  return n;
}

uint64_t Fnv1a64(const TDraw3D& draw) {
  uint64_t hash = 14695981039346656037ull;
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t k = 0; k < 3 * draw.ImageWidth(); ++k) {
      hash ^= row[k];
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

FieldTexts Sphere() {
  FieldTexts f;
  f.RovX = "cos(r)*cos(s)", f.RovY = "sin(r)*cos(s)", f.RovZ = "sin(s)";
  f.R1 = "0", f.R2 = "6.2832", f.S1 = "-1.5708", f.S2 = "1.5708";
  return f;
}

FieldTexts Torus() {
  FieldTexts f;
  f.R2 = "6.2832", f.S1 = "0", f.S2 = "6.2832";
  return f;
}

FieldTexts KleinBottle() {
  FieldTexts f;
  f.RovX = "(2+cos(r/2)*sin(s)-sin(r/2)*sin(2*s))*cos(r)";
  f.RovY = "(2+cos(r/2)*sin(s)-sin(r/2)*sin(2*s))*sin(r)";
  f.RovZ = "sin(r/2)*sin(s)+cos(r/2)*sin(2*s)";
  f.R2 = "6.2832", f.S1 = "0", f.S2 = "6.2832";
  return f;
}

FieldTexts FlatPatch() {
  FieldTexts f;
  f.RovX = "r", f.RovY = "s", f.RovZ = "0";
  f.R1 = "-3", f.R2 = "3", f.S1 = "-3", f.S2 = "3";
  return f;
}

SceneOptions Hidden(SceneOptions o = {}) {
  o.Hidden = true;
  return o;
}

// ---------------------------------------------------------------- the exact drawing

TEST(SceneTest, DefaultOptionsDrawStartsPicture) {
  Picture p = Render(FieldTexts{}, SceneOptions{});
  EXPECT_EQ(p.outcome.Sweep, SweepOutcome::Completed);
  EXPECT_EQ(Fnv1a64(*p.draw), 0x94907363f0eb3c23ull);  // the pinned default picture
  EXPECT_EQ(p.fields.Y2, "4.20");
  // A sink changes nothing in the picture and receives exactly its lines.
  PieceRaster pieces(kViewImageWidth, kViewImageHeight);
  pieces.draw.ClearImage(255, 255, 255);
  Picture q = Render(FieldTexts{}, SceneOptions{}, &pieces);
  EXPECT_TRUE(Pixels(*q.draw) == Pixels(*p.draw));
  EXPECT_TRUE(Pixels(pieces.draw) == Pixels(*p.draw));
  EXPECT_TRUE(SameSamples(p.host.samples, q.host.samples));
}

TEST(SceneTest, SizeColoursAndCurves) {
  SceneOptions o;
  o.Width = 300, o.Height = 200;
  o.Color = {0, 0, 255}, o.Background = {10, 20, 30};
  o.CurvesR = 10, o.CurvesS = 20;
  Picture p = Render(FieldTexts{}, o);
  EXPECT_EQ(p.draw->ImageWidth(), 300);
  EXPECT_EQ(p.draw->ImageHeight(), 200);
  EXPECT_EQ(p.fields.Y2, "5.13");                      // 200 * 14 / 300 - 4.2, as the panel derives it
  EXPECT_EQ(p.host.sizes1, std::vector<int>(11, 21));  // a tenth of 6.28 reaches the limit
  EXPECT_EQ(p.draw->DR, 0.628);
  const std::vector<Rgb> pixels = Pixels(*p.draw);
  EXPECT_EQ(Count(pixels, o.Color) + Count(pixels, o.Background), 300 * 200);
  EXPECT_GT(Count(pixels, o.Color), 1000);
}

// ---------------------------------------------------------------- counts of curves

struct CountCase {
  const char* name;
  std::function<void(FieldTexts&)> edit;
  int curvesR, curvesS;
  bool bothEnds;
  SweepOutcome outcome;
  std::vector<int> sizes1, sizes2;  // (count, samples) pairs
};
std::ostream& operator<<(std::ostream& os, const CountCase& c) {
  return os << c.name;
}

class SceneCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(SceneCountTest, DrawsTheExpectedCurves) {
  const CountCase& c = GetParam();
  FieldTexts fields;
  c.edit(fields);
  SceneOptions o;
  o.CurvesR = c.curvesR, o.CurvesS = c.curvesS, o.BothEnds = c.bothEnds;
  Picture p = Render(fields, o);
  EXPECT_EQ(p.outcome.Sweep, c.outcome);
  EXPECT_EQ(p.host.sizes1, Expand(c.sizes1));
  EXPECT_EQ(p.host.sizes2, Expand(c.sizes2));
  if (c.bothEnds && c.outcome == SweepOutcome::Completed) {
    // Both limits are sampled exactly, in both sweeps.
    const SampleInfo& first = p.host.samples.front();
    const SampleInfo& lastOfFirstSweep = p.host.samples[p.host.samples.size() / 2 - 1];
    EXPECT_EQ(first.R, p.draw->R1);
    EXPECT_EQ(first.S, p.draw->S1);
    EXPECT_EQ(lastOfFirstSweep.R, p.draw->R2);
    EXPECT_EQ(lastOfFirstSweep.S, p.draw->S2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SceneCountTest,
    testing::Values(
        CountCase{"FiftyIsTheDefault",
                  [](FieldTexts&) {},
                  50,
                  50,
                  false,
                  SweepOutcome::Completed,
                  {50, 50},
                  {50, 50}},
        CountCase{
            "TenAndTwenty", [](FieldTexts&) {}, 10, 20, false, SweepOutcome::Completed, {11, 21}, {21, 11}},
        CountCase{"BothEnds", [](FieldTexts&) {}, 50, 50, true, SweepOutcome::Completed, {51, 51}, {51, 51}},
        CountCase{"BothEndsReversed",
                  [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0"; },
                  4,
                  3,
                  true,
                  SweepOutcome::Completed,
                  {5, 4},
                  {4, 5}},
        CountCase{"BothEndsEqualLimitsEnd",
                  [](FieldTexts& f) { f.R2 = "0", f.S2 = "3.14"; },
                  2,
                  3,
                  true,
                  SweepOutcome::Completed,
                  {3, 4},
                  {4, 3}},
        CountCase{
            "BothEndsMost", [](FieldTexts&) {}, 800, 1, true, SweepOutcome::Completed, {801, 2}, {2, 801}},
        // One step of a reversed range lands on the limit and would then fall for ever.
        CountCase{"OneReversedStepStops",
                  [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0"; },
                  1,
                  50,
                  false,
                  SweepOutcome::StoppedEndless,
                  {1, 50},
                  {}},
        CountCase{"TwoReversedStepsEnd",
                  [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0"; },
                  2,
                  50,
                  false,
                  SweepOutcome::Completed,
                  {1, 50},
                  {50, 1}},
        CountCase{"EqualLimitsStillStop",
                  [](FieldTexts& f) { f.R2 = "0"; },
                  7,
                  50,
                  false,
                  SweepOutcome::StoppedEndless,
                  {1, 50},
                  {}}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- hidden lines

struct HiddenCase {
  const char* name;
  FieldTexts fields;
  SceneOptions options;
};
std::ostream& operator<<(std::ostream& os, const HiddenCase& c) {
  return os << c.name;
}

SceneOptions Options(std::function<void(SceneOptions&)> edit) {
  SceneOptions o;
  edit(o);
  return o;
}

FieldTexts With(FieldTexts f, std::function<void(FieldTexts&)> edit) {
  edit(f);
  return f;
}

class SceneHiddenTest : public testing::TestWithParam<HiddenCase> {};

// Removal only removes: every line pixel of the hidden picture is one of the plain picture,
// the hidden colour takes exactly the rest, and the sink's pieces are the picture's lines.
TEST_P(SceneHiddenTest, RemovesPixelsOnly) {
  const HiddenCase& c = GetParam();
  const Picture plain = Render(c.fields, c.options);
  ASSERT_EQ(plain.outcome.Sweep, SweepOutcome::Completed);
  const Rgb grey{200, 200, 200};
  PieceRaster pieces(c.options.Width, c.options.Height);
  pieces.draw.ClearImage(255, 255, 255);
  SceneOptions withGrey = Hidden(c.options);
  withGrey.HiddenColor = grey;
  const Picture hidden = Render(c.fields, Hidden(c.options));
  const Picture both = Render(c.fields, withGrey, &pieces);
  pieces.Check(*both.draw);
  EXPECT_TRUE(hidden.outcome.HiddenDrawn);
  EXPECT_TRUE(SameSamples(plain.host.samples, hidden.host.samples));
  EXPECT_EQ(plain.host.sizes2, hidden.host.sizes2);

  const std::vector<Rgb> p = Pixels(*plain.draw), h = Pixels(*hidden.draw), b = Pixels(*both.draw);
  int moved = 0, wrongSplit = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    moved += h[k] == kRed && p[k] != kRed;
    // With a hidden colour: seen pixels stay, the other plain pixels are grey, nothing else.
    const Rgb expected = h[k] == kRed ? kRed : p[k] == kRed ? grey : kWhite;
    wrongSplit += b[k] != expected;
  }
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(wrongSplit, 0);
  // Each piece runs between two pixels drawn in its colour; whole seen segments are pieces
  // of their own, so a picture without hidden parts is drawn exactly by its pieces.
  EXPECT_GT(pieces.count, 0);
  EXPECT_EQ(pieces.strayEnds, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, SceneHiddenTest,
    testing::Values(
        HiddenCase{"DefaultTorus", FieldTexts{}, SceneOptions{}},
        HiddenCase{"Sphere", Sphere(), Options([](SceneOptions& o) { o.Fit = true, o.BothEnds = true; })},
        HiddenCase{"KleinBottle", KleinBottle(), Options([](SceneOptions& o) {
                     o.Fit = true, o.BothEnds = true, o.CurvesR = 60, o.CurvesS = 30;
                   })},
        HiddenCase{"FromBelowAndBehind", Torus(), Options([](SceneOptions& o) { o.Fit = true; })},
        HiddenCase{"ManyCurvesSmallPicture", Torus(), Options([](SceneOptions& o) {
                     o.Fit = true, o.CurvesR = 300, o.CurvesS = 200, o.Width = 200, o.Height = 120;
                   })},
        // Cells reaching far beyond the picture are clipped; segments out of it are not drawn.
        HiddenCase{"ZoomedIn", With(Torus(), [](FieldTexts& f) { f.X1 = "-1", f.X2 = "1.5", f.Y1 = "0"; }),
                   SceneOptions{}},
        // Rows far apart: cells across the whole torus, thousands of pixels beyond the picture.
        HiddenCase{"FarBeyondThePicture",
                   With(Torus(), [](FieldTexts& f) { f.X1 = "1.236", f.X2 = "2.236", f.Y1 = "-0.636"; }),
                   Options([](SceneOptions& o) { o.CurvesR = 2; })},
        // Every sample in one point, or on one line: cells of no area hide nothing.
        HiddenCase{"OnePoint",
                   With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "1", f.RovY = "2", f.RovZ = "0"; }),
                   SceneOptions{}},
        HiddenCase{"OneLine",
                   With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "r", f.RovY = "0", f.RovZ = "r"; }),
                   SceneOptions{}}),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// A surface that hides nothing draws its plain picture, however it is turned toward the viewer.
class SceneFlatTest : public testing::TestWithParam<std::tuple<const char*, const char*, int>> {};

TEST_P(SceneFlatTest, FlatPatchDrawsThePlainPicture) {
  const auto [alfa, beta, curves] = GetParam();
  FieldTexts f = FlatPatch();
  f.Alfa = alfa, f.Beta = beta;
  SceneOptions o;
  o.Fit = true, o.CurvesR = curves, o.CurvesS = curves;
  const Picture plain = Render(f, o);
  const Picture hidden = Render(f, Hidden(o));
  ASSERT_TRUE(hidden.outcome.HiddenDrawn);
  EXPECT_TRUE(Pixels(*plain.draw) == Pixels(*hidden.draw));
}

INSTANTIATE_TEST_SUITE_P(Angles, SceneFlatTest,
                         testing::Values(std::make_tuple("30", "20", 50), std::make_tuple("30", "70", 50),
                                         std::make_tuple("135", "45", 50), std::make_tuple("300", "5", 50),
                                         std::make_tuple("30", "20", 400)));

struct PinnedCase {
  const char* name;
  FieldTexts fields;
  SceneOptions options;
  uint64_t hash;
  double low, high;  // the share of the plain picture's line pixels that stays
};
std::ostream& operator<<(std::ostream& os, const PinnedCase& c) {
  return os << c.name;
}

class ScenePinnedTest : public testing::TestWithParam<PinnedCase> {};

// The pictures of the README, pinned; a change anywhere in the hidden-line pass shows here.
TEST_P(ScenePinnedTest, HiddenLinePicture) {
  const PinnedCase& c = GetParam();
  const Picture hidden = Render(c.fields, Hidden(c.options));
  EXPECT_EQ(Fnv1a64(*hidden.draw), c.hash) << std::hex << Fnv1a64(*hidden.draw);
  const double kept = static_cast<double>(Count(Pixels(*hidden.draw), kRed)) /
                      Count(Pixels(*Render(c.fields, c.options).draw), kRed);
  EXPECT_GT(kept, c.low);
  EXPECT_LT(kept, c.high);
}

// The bands are drawn side by side: one thread and several draw the same picture, hidden
// colour included, and tell the sink the same pieces in the same order.
TEST_P(ScenePinnedTest, SameOnAnyNumberOfThreads) {
  const PinnedCase& c = GetParam();
  TDraw3D evaluated;
  FieldTexts fields = c.fields;
  RecordingHost host;
  RenderRequest request;
  request.ReportSamples = false;
  const SceneOutcome grid = EvaluateSurface(evaluated, fields, false, Hidden(c.options), host, request);
  ASSERT_EQ(grid.Sweep, SweepOutcome::Completed);
  const Rgb grey{200, 200, 200};
  for (const bool sink : {false, true}) {
    std::vector<Rgb> first;
    std::vector<std::vector<int>> firstPieces;
    for (const int threads : {1, 3}) {
      TDraw3D draw = evaluated;
      PieceRaster pieces(c.options.Width, c.options.Height);
      DrawHiddenLines(draw, *grid.Grid, kRed, grey, sink ? &pieces : nullptr, threads);
      std::vector<std::vector<int>> told;
      for (const auto& [a, b, color] : pieces.pieces) told.push_back({a.X, a.Y, b.X, b.Y, color.R, color.G});
      if (threads == 1) {
        first = Pixels(draw), firstPieces = told;
        continue;
      }
      EXPECT_TRUE(Pixels(draw) == first) << threads << " threads, sink " << sink;
      EXPECT_EQ(told, firstPieces);
    }
  }
}

SceneOptions Readme(int curvesR, int curvesS) {
  SceneOptions o;
  o.Fit = true, o.BothEnds = true, o.CurvesR = curvesR, o.CurvesS = curvesS;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, ScenePinnedTest,
    testing::Values(PinnedCase{"Sphere", Sphere(), Readme(50, 50), 0x53674b6f74811e4bull, 0.4, 0.6},
                    PinnedCase{"Torus", Torus(), Readme(50, 50), 0xa5d11eb5d8fb8ab1ull, 0.4, 0.75},
                    PinnedCase{"KleinBottle", KleinBottle(), Readme(60, 30), 0x5ee77f3c239d29c5ull, 0.3,
                               0.75},
                    // The surface is rasterised band by band: long segments and cells that reach across
                    // many bands, a wide picture of few rows, and one dense enough to be a single band.
                    PinnedCase{"TallAndNarrow", Torus(), Options([](SceneOptions& o) {
                                 o.Fit = true, o.Width = 120, o.Height = 2400, o.CurvesR = 7, o.CurvesS = 5;
                               }),
                               0x4858e0bcb2411173ull, 0.3, 0.9},
                    PinnedCase{"WideFromBelow", With(Torus(), [](FieldTexts& f) { f.Beta = "-20"; }),
                               Options([](SceneOptions& o) { o.Fit = true, o.Width = 8192, o.Height = 300; }),
                               0xabc0c1f5309b9951ull, 0.3, 0.9},
                    PinnedCase{"DenseSingleBand", Sphere(), Options([](SceneOptions& o) {
                                 o.Fit = true, o.Width = 120, o.Height = 120, o.CurvesR = o.CurvesS = 150;
                               }),
                               0xd19c35851f6b4ad5ull, 0.5, 1.0}),
    [](const testing::TestParamInfo<PinnedCase>& info) { return std::string(info.param.name); });

// Two parallel squares seen from straight above: the back one (z = 0, 2 x 2) and a smaller
// one one unit nearer, joined by rows that are seen edge on (they lie along the line y = 1 of
// the picture) and so hide nothing. What is seen is known exactly: the back square's lines
// are removed within the front square's picture and drawn outside it; the front square's lines
// are all drawn.
TEST(HiddenLinesTest, StackedSquares) {
  constexpr int kSide = 300;
  const std::vector<double> backX{-1, -0.5, 0, 0.5, 1}, backY{-1, -0.5, 0, 0.5, 1};
  const std::vector<double> frontX{-0.55, -0.25, 0.05, 0.35, 0.65}, frontY{1, 0.8, 0.6, 0.4, 0.2};
  const auto point = [](double x, double y, double z) {
    TPoint3D p{};
    p.X = x, p.Y = y, p.Z = z;
    return p;
  };
  SurfaceGrid grid;
  grid.CountS = 5;
  const auto addRow = [&](const std::vector<double>& xs, double y, double z) {
    for (const double x : xs) grid.Points.push_back(point(x, y, z));
    ++grid.CountR;
  };
  for (const double y : backY) addRow(backX, y, 0);
  addRow(std::vector<double>(5, 0.0), 1, 0);  // the back square's edge drawn together to a point
  for (const double y : frontY) addRow(frontX, y, 1);

  TDraw3D draw;
  draw.InitImage(kSide, kSide);
  draw.ClearImage(255, 255, 255);
  draw.SetAxonometry(90, 90);
  draw.SetWindow(-1.5, 1.5, -1.5, 1.5);
  TDraw3D back = draw, front = draw;
  const auto pixel = [&](double x, double y, double z) {
    const TPlanePoint p = draw.Project(point(x, y, z));
    return TPixelPoint{draw.PixelX(p.U), draw.PixelY(p.V)};
  };
  // The plain lines of each square alone.
  const auto drawSquare = [&](TDraw3D& into, const std::vector<double>& xs, const std::vector<double>& ys,
                              double z) {
    for (size_t i = 0; i < ys.size(); ++i) {
      for (size_t j = 0; j < xs.size(); ++j) {
        if (j + 1 < xs.size()) into.DrawLine2D(pixel(xs[j], ys[i], z), pixel(xs[j + 1], ys[i], z), 255, 0, 0);
        if (i + 1 < ys.size()) into.DrawLine2D(pixel(xs[j], ys[i], z), pixel(xs[j], ys[i + 1], z), 255, 0, 0);
      }
    }
  };
  drawSquare(back, backX, backY, 0);
  drawSquare(front, frontX, frontY, 1);
  DrawHiddenLines(draw, grid, kRed, std::nullopt, nullptr);

  // The front square's picture, and a margin of two pixels either way around its edges.
  const TPixelPoint a = pixel(frontX.front(), frontY.front(), 1), b = pixel(frontX.back(), frontY.back(), 1);
  const int left = std::min(a.X, b.X), right = std::max(a.X, b.X);
  const int top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
  const auto red = [](const TDraw3D& d, int x, int y) {
    return d.ScanLine(y)[3 * x + 2] == 255 && d.ScanLine(y)[3 * x] == 0;
  };
  int hiddenDrawn = 0, seenLeftOut = 0, frontLeftOut = 0, removed = 0, kept = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool drawn = red(draw, x, y);
      if (red(front, x, y)) {
        frontLeftOut += !drawn;
        continue;
      }
      if (!red(back, x, y)) continue;
      const bool inside = x > left + 2 && x < right - 2 && y > top + 2 && y < bottom - 2;
      const bool outside = x < left - 2 || x > right + 2 || y < top - 2 || y > bottom + 2;
      if (inside) hiddenDrawn += drawn, removed += !drawn;
      if (outside) seenLeftOut += !drawn, kept += drawn;
    }
  }
  EXPECT_EQ(frontLeftOut, 0);
  EXPECT_EQ(hiddenDrawn, 0);
  EXPECT_EQ(seenLeftOut, 0);
  EXPECT_GT(removed, 200);  // the back square's row y = 0.5 and columns x = 0 and 0.5
  EXPECT_GT(kept, 1000);
}

// Seen from straight above, two cells: the first is a flat triangle at height 1 and a sliver
// (corners nearly in line on the picture, one at height 1.5); the line r = 1 at height 0 runs
// beneath the flat triangle. The sliver's steep slope must not let that line show through the
// flat triangle: row 80 shows exactly what it shows when the sliver is made flat too.
TEST(SceneTest, SliverLeavesItsCellOpaque) {
  FieldTexts f;
  f.RovX = "0.8+(-2.9)*r+2.6*r*r+((-0.8)+0.2*r+(-0.4)*r*r)*s";
  f.RovY = "0.8+0.996*r+(-1.996)*r*r+((-1.6)+4.804*r+(-3.204)*r*r)*s";
  f.R1 = "0", f.R2 = "1", f.S1 = "0", f.S2 = "1";
  f.Alfa = "90", f.Beta = "90";
  f.X1 = "-1", f.X2 = "1", f.Y1 = "-1", f.Y2 = "1";
  SceneOptions o = Hidden();
  o.CurvesR = 2, o.CurvesS = 1, o.BothEnds = true, o.Width = 200, o.Height = 200;
  const auto row80 = [&](const char* z) {
    FieldTexts withZ = f;
    withZ.RovZ = z;
    const Picture p = Render(withZ, o, nullptr, true);
    EXPECT_TRUE(p.outcome.HiddenDrawn);
    std::vector<int> red;
    const uint8_t* row = p.draw->ScanLine(80);
    for (int x = 0; x < 200; ++x) {
      if (row[3 * x + 2] == 255 && row[3 * x + 1] == 0) red.push_back(x);
    }
    return red;
  };
  const std::vector<int> sliver = row80("1.0+3.0*r+(-4.0)*r*r+(0.0+(-2.0)*r+2.0*r*r)*s");
  const std::vector<int> flat = row80("1.0+1.0*r+(-2.0)*r*r");  // the same heights but the sliver's 1.5
  EXPECT_EQ(flat.size(), 42u);  // of the line's 101 pixels, those outside the flat triangle
  EXPECT_EQ(sliver, flat);
}

// A run that fails leaves the background; the host hears the same as without hidden lines.
TEST(SceneTest, HiddenFailureLeavesTheBackground) {
  FieldTexts f;
  f.RovX = "ln(3-r)";
  const Picture plain = Render(f, SceneOptions{});
  const Picture hidden = Render(f, Hidden());
  EXPECT_EQ(hidden.outcome.Sweep, SweepOutcome::EvalMessage);
  EXPECT_FALSE(hidden.outcome.HiddenDrawn);
  EXPECT_EQ(hidden.host.messages, plain.host.messages);
  EXPECT_EQ(hidden.host.sizes1, plain.host.sizes1);
  EXPECT_TRUE(SameSamples(plain.host.samples, hidden.host.samples));
  EXPECT_EQ(Count(Pixels(*hidden.draw), kWhite), kViewImageWidth * kViewImageHeight);
}

// A pixel beyond the 32-bit range faults at the same curve as the plain drawing does.
TEST(SceneTest, HiddenFaultsWhereThePlainDrawingFaults) {
  for (const SceneOptions& o : {SceneOptions{}, Hidden()}) {
    TDraw3D draw;
    FieldTexts fields;
    fields.X1 = "0", fields.X2 = "1e-300";
    RecordingHost host;
    EXPECT_THROW(RenderScene(draw, fields, true, o, host), FpFault);
    EXPECT_EQ(host.sizes1.size(), 0u);
    EXPECT_EQ(host.samples.size(), 50u);
  }
}

// ---------------------------------------------------------------- samples kept across drawings

struct CachedPicture {
  std::unique_ptr<TDraw3D> draw = std::make_unique<TDraw3D>();
  RecordingHost host;
  SceneOutcome outcome;
};

CachedPicture RenderCached(FieldTexts fields, const SceneOptions& options, SampleCache& cache,
                           bool report = false) {
  CachedPicture p;
  RenderRequest request;
  request.Cache = &cache;
  request.ReportSamples = report;
  p.outcome = RenderScene(*p.draw, fields, false, options, p.host, request);
  return p;
}

// Turning, zooming, resizing and recolouring draw from the kept samples exactly the picture
// drawn anew; anything that changes the samples evaluates them again.
// The grids of several surfaces stay side by side, the latest first, within the cache's bounds.
TEST(SceneCacheTest, KeepsAGridForEachSurface) {
  SampleCache cache;
  const auto grid = [](size_t points) {
    auto made = std::make_shared<SurfaceGrid>();
    made->Points.resize(points);
    return made;
  };
  const auto key = [](int k) {
    SampleCache::Key made;
    made.Formulas[0] = "r+" + std::to_string(k);
    return made;
  };
  std::vector<std::shared_ptr<const SurfaceGrid>> kept;
  for (int k = 0; k <= static_cast<int>(SampleCache::kMaxGrids); ++k) {
    kept.push_back(grid(10));
    cache.Keep(key(k), kept.back());
  }
  EXPECT_EQ(cache.Find(key(0)), nullptr);  // the oldest made room
  for (int k = 1; k <= static_cast<int>(SampleCache::kMaxGrids); ++k)
    EXPECT_EQ(cache.Find(key(k)), kept[k]) << k;
  // A grid of most of the bytes leaves room for few others; one larger than all is not kept.
  const size_t most = SampleCache::kMaxBytes / sizeof(TPoint3D);
  cache.Keep(key(100), grid(most - 5));
  EXPECT_NE(cache.Find(key(100)), nullptr);
  EXPECT_EQ(cache.Find(key(1)), nullptr);
  cache.Keep(key(101), grid(most + 1));
  EXPECT_EQ(cache.Find(key(101)), nullptr);
  EXPECT_NE(cache.Find(key(100)), nullptr);
}

TEST(SceneCacheTest, KeptSamplesDrawThePictureDrawnAnew) {
  SampleCache cache;
  const FieldTexts torus = Torus();
  std::shared_ptr<const SurfaceGrid> kept = RenderCached(torus, Hidden(), cache).outcome.Grid;
  ASSERT_NE(kept, nullptr);
  struct Step {
    const char* name;
    FieldTexts fields;
    SceneOptions options;
    bool kept;  // drawn from the kept samples
  };
  const Step steps[] = {
      {"turned", With(torus, [](FieldTexts& f) { f.Alfa = "75", f.Beta = "-40"; }), Hidden(), true},
      {"zoomed", With(torus, [](FieldTexts& f) { f.X1 = "-2", f.X2 = "3", f.Y1 = "-1"; }), Hidden(), true},
      {"resized and recoloured", torus, Hidden(Options([](SceneOptions& o) {
         o.Width = 300, o.Height = 500, o.HiddenColor = Rgb{0, 0, 255}, o.Background = Rgb{0, 0, 0};
       })),
       true},
      {"other formula", With(torus, [](FieldTexts& f) { f.RovZ = "3*sin(s)"; }), Hidden(), false},
      {"other curves", torus, Hidden(Options([](SceneOptions& o) { o.CurvesS = 20; })), false},
      {"both ends", torus, Hidden(Options([](SceneOptions& o) { o.CurvesS = 20, o.BothEnds = true; })),
       false},
      {"other limit", With(torus, [](FieldTexts& f) { f.S2 = "3"; }), Hidden(), false},
  };
  for (const Step& step : steps) {
    const CachedPicture cached = RenderCached(step.fields, step.options, cache);
    const Picture anew = Render(step.fields, step.options);
    ASSERT_TRUE(cached.outcome.HiddenDrawn) << step.name;
    EXPECT_TRUE(Pixels(*cached.draw) == Pixels(*anew.draw)) << step.name;
    EXPECT_EQ(cached.outcome.Grid == kept, step.kept) << step.name;
    EXPECT_TRUE(cached.host.samples.empty()) << step.name;  // a quiet drawing
    kept = cached.outcome.Grid;
  }
}

// A view that cannot be drawn fails on kept samples, and on a drawing that leaves out its
// second sweep, as it fails anew; with one value of s only the second sweep projects.
TEST(SceneCacheTest, KeptSamplesFaultAsTheDrawingDoes) {
  FieldTexts tiny;
  tiny.X1 = "0", tiny.X2 = "1e-300";  // pixels beyond the 32-bit range
  FieldTexts huge;
  huge.Alfa = "1e999";  // beyond the double range as it is read
  const FieldTexts oneS = With(FieldTexts{}, [](FieldTexts& f) { f.S2 = "-1"; });
  for (const FieldTexts& surface : {FieldTexts{}, oneS}) {
    SampleCache cache;
    RenderCached(surface, Hidden(), cache);
    for (const FieldTexts& view : {tiny, huge}) {
      FieldTexts fields = surface;
      fields.X1 = view.X1, fields.X2 = view.X2, fields.Alfa = view.Alfa;
      for (SampleCache* samples : {&cache, static_cast<SampleCache*>(nullptr)}) {
        SampleCache fresh;
        TDraw3D draw;
        RecordingHost host;
        FieldTexts drawn = fields;
        RenderRequest request;
        request.Cache = samples ? samples : &fresh;
        request.ReportSamples = false;
        EXPECT_THROW(RenderScene(draw, drawn, true, Hidden(), host, request), FpFault);
      }
      // The samples are still kept for the next view.
      const std::shared_ptr<const SurfaceGrid> before = RenderCached(surface, Hidden(), cache).outcome.Grid;
      EXPECT_EQ(RenderCached(surface, Hidden(), cache).outcome.Grid, before);
    }
  }
}

// A drawing that fails or stalls draws from kept samples as it draws anew: the host that hears
// every sample hears the same, and the picture is the same.
TEST(SceneCacheTest, KeptFailuresRepeatTheDrawing) {
  FieldTexts failing;
  failing.RovX = "ln(3-r)";
  // The step of s is below the spacing of doubles there: each curve of the first sweep is cut
  // at the most samples a curve holds, and the second sweep stays on one value of s.
  const FieldTexts stalling =
      With(Torus(), [](FieldTexts& f) { f.S1 = "1e16", f.S2 = "1.0000000000000002e16"; });
  const std::pair<FieldTexts, SceneOptions> cases[] = {{failing, Hidden()}, {stalling, Hidden()}};
  for (const auto& [fields, options] : cases) {
    SampleCache cache;
    const Picture anew = Render(fields, options);
    for (int k = 0; k < 2; ++k) {
      const CachedPicture cached = RenderCached(fields, options, cache, true);
      EXPECT_TRUE(SameSamples(cached.host.samples, anew.host.samples));
      EXPECT_EQ(cached.host.messages, anew.host.messages);
      EXPECT_TRUE(Pixels(*cached.draw) == Pixels(*anew.draw));
    }
  }
}

// A quiet drawing tells its host of no sample and draws the picture of one that tells every
// sample, also when s has just as many values as a curve can hold.
TEST(SceneCacheTest, QuietDrawingDrawsTheSamePicture) {
  const SceneOptions cases[] = {
      Hidden(), Hidden(Options([](SceneOptions& o) { o.CurvesR = 20, o.CurvesS = 800; })),
      Hidden(Options([](SceneOptions& o) { o.CurvesR = 20, o.CurvesS = 800, o.BothEnds = true; })),
      Options([](SceneOptions& o) { o.CurvesR = 30, o.CurvesS = 40; })};
  for (const SceneOptions& options : cases) {
    SampleCache cache;
    const CachedPicture cached = RenderCached(Torus(), options, cache);
    const Picture anew = Render(Torus(), options);
    EXPECT_TRUE(cached.host.samples.empty());
    EXPECT_TRUE(cached.host.sizes1.empty());
    EXPECT_TRUE(Pixels(*cached.draw) == Pixels(*anew.draw));
    EXPECT_EQ(RenderCached(Torus(), options, cache).outcome.Grid, cached.outcome.Grid) << "kept";
  }
}

// ---------------------------------------------------------------- fit

class SceneFitTest : public testing::TestWithParam<HiddenCase> {};

// Typing the fitted window draws the fitted picture.
TEST_P(SceneFitTest, TypedWindowDrawsTheSamePicture) {
  const HiddenCase& c = GetParam();
  SceneOptions o = c.options;
  o.Fit = true;
  const Picture fitted = Render(c.fields, o);
  ASSERT_EQ(fitted.outcome.Sweep, SweepOutcome::Completed) << testing::PrintToString(fitted.host.messages);
  const FieldTexts& w = fitted.fields;
  const double x1 = std::stod(w.X1), x2 = std::stod(w.X2), y1 = std::stod(w.Y1), y2 = std::stod(w.Y2);
  EXPECT_LT(x1, x2);
  EXPECT_LT(y1, y2);
  EXPECT_NEAR((y2 - y1) / (x2 - x1), static_cast<double>(o.Height) / o.Width, 1e-6);
  FieldTexts typed = c.fields;
  typed.X1 = w.X1, typed.X2 = w.X2, typed.Y1 = w.Y1, typed.Y2 = w.Y2;
  o.Fit = false;
  const Picture again = Render(typed, o, nullptr, true);
  EXPECT_TRUE(Pixels(*again.draw) == Pixels(*fitted.draw));
  EXPECT_GT(Count(Pixels(*fitted.draw), kRed), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, SceneFitTest,
    testing::Values(
        HiddenCase{"DefaultTorus", FieldTexts{}, SceneOptions{}},
        HiddenCase{"TallPicture", Sphere(), Options([](SceneOptions& o) { o.Width = 100, o.Height = 400; })},
        HiddenCase{"Tiny",
                   With(Sphere(),
                        [](FieldTexts& f) {
                          f.RovX = "cos(r)*cos(s)/1000000000", f.RovY = "sin(r)*cos(s)/1000000000",
                          f.RovZ = "sin(s)/1000000000";
                        }),
                   SceneOptions{}},
        HiddenCase{"FarFromTheOrigin",
                   With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "1000000000000+sin(r)*(4+2*cos(s))"; }),
                   SceneOptions{}},
        HiddenCase{"OnePoint",
                   With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "1", f.RovY = "2", f.RovZ = "3"; }),
                   SceneOptions{}},
        HiddenCase{"VerticalLine",
                   With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "0", f.RovY = "0", f.RovZ = "r"; }),
                   SceneOptions{}},
        HiddenCase{"Hidden", KleinBottle(), Hidden()}),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// The fit samples quietly; a message ends the drawing at the same sample as without it.
TEST(SceneTest, FitOfAFailingSurface) {
  FieldTexts f;
  f.RovX = "ln(3-r)";
  f.X1 = "5", f.X2 = "5";  // ignored: it could not even be drawn
  SceneOptions o;
  o.Fit = true;
  const Picture fitted = Render(f, o);
  const Picture plain = Render(With(f, [](FieldTexts& g) { g.X1 = "-7", g.X2 = "7"; }), SceneOptions{});
  EXPECT_EQ(fitted.outcome.Sweep, SweepOutcome::EvalMessage);
  EXPECT_EQ(fitted.host.messages, plain.host.messages);
  EXPECT_TRUE(SameSamples(plain.host.samples, fitted.host.samples));
}

// ---------------------------------------------------------------- surface grid and threads

TEST(SceneTest, SurfaceGridIsTheFirstSweep) {
  TDraw3D draw;
  FieldTexts fields;
  RecordingHost host;
  SceneOptions o;
  o.CurvesR = 4, o.CurvesS = 6, o.BothEnds = true;
  const SceneOutcome evaluated = EvaluateSurface(draw, fields, false, o, host);
  ASSERT_EQ(evaluated.Sweep, SweepOutcome::Completed);
  const SurfaceGrid& grid = *evaluated.Grid;
  EXPECT_EQ(grid.CountR, 5);
  EXPECT_EQ(grid.CountS, 7);
  EXPECT_EQ(host.sizes1, std::vector<int>(5, 7));
  EXPECT_EQ(host.sizes2, std::vector<int>(7, 5));
  for (const SampleInfo& s : host.samples) {
    EXPECT_EQ(s.Sweep == 1 ? grid.At(s.Curve, s.Index).X : grid.At(s.Index, s.Curve).X, s.X);
  }
  EXPECT_EQ(Count(Pixels(draw), kWhite), kViewImageWidth * kViewImageHeight);  // nothing drawn

  // A message: the rows before it, and the samples of its row taken before it.
  fields.RovX = "ln(3-r*(s-3))";
  RecordingHost failing;
  const SceneOutcome failed = EvaluateSurface(draw, fields, false, SceneOptions{}, failing);
  EXPECT_EQ(failed.Sweep, SweepOutcome::EvalMessage);
  const SweepStop& stop = failed.Grid->Stop;
  EXPECT_EQ(stop.What, SweepStop::Kind::Message);
  EXPECT_EQ(failed.Grid->CountR, stop.Curve);
  EXPECT_GT(stop.Curve, 0);
  EXPECT_GT(stop.Index, 0);
  EXPECT_EQ(failing.samples.size(), failed.Grid->Points.size());
}

TEST(SceneTest, PicturesFromSeveralThreadsAtOnce) {
  std::vector<std::vector<Rgb>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&result] { result = Pixels(*Render(KleinBottle(), Hidden(Readme(60, 30))).draw); });
  }
  for (std::thread& t : threads) t.join();
  const std::vector<Rgb> hidden = Pixels(*Render(KleinBottle(), Hidden(Readme(60, 30))).draw);
  for (const auto& result : results) EXPECT_TRUE(result == hidden);
}

// ---------------------------------------------------------------- drawings from a grid

// What a drawing leaves and tells: the picture, the host's hearing, the outcome or fault, and
// the loop variables.
struct Drawing {
  std::unique_ptr<TDraw3D> draw = std::make_unique<TDraw3D>();
  RecordingHost host;
  SweepOutcome sweep = SweepOutcome::Completed;
  std::string fault;
};

template <typename Draw>
Drawing Make(Draw draw) {
  Drawing d;
  try {
    d.sweep = draw(*d.draw, d.host);
  } catch (const FpFault& fault) {
    d.fault = fault.what();
  }
  return d;
}

struct GridCase {
  const char* name;
  FieldTexts fields;
  SceneOptions options;
};
std::ostream& operator<<(std::ostream& os, const GridCase& c) {
  return os << c.name;
}

class SceneGridTest : public testing::TestWithParam<GridCase> {};

// A drawing from the grid evaluated ahead is the drawing made as it goes: the same picture,
// samples, curves, message or fault, outcome and loop variables.
TEST_P(SceneGridTest, DrawsWhatTheSweepDraws) {
  const GridCase& c = GetParam();
  const Drawing stream = Make([&](TDraw3D& draw, SweepHost& host) {
    FieldTexts fields = c.fields;
    return StartScene(draw, fields, false, c.options, host).Sweep;
  });
  for (const int threads : {1, 3}) {
    const Drawing grid = Make([&](TDraw3D& draw, SweepHost& host) {
      FieldTexts fields = c.fields;
      RenderRequest request;
      request.Cache = nullptr;
      request.Threads = threads;
      SampleCache cache;  // forces the grid even for the default options
      request.Cache = &cache;
      return RenderScene(draw, fields, false, c.options, host, request).Sweep;
    });
    SCOPED_TRACE(threads);
    EXPECT_EQ(grid.sweep, stream.sweep);
    EXPECT_EQ(grid.fault, stream.fault);
    EXPECT_EQ(grid.host.messages, stream.host.messages);
    EXPECT_EQ(grid.host.sizes1, stream.host.sizes1);
    EXPECT_EQ(grid.host.sizes2, stream.host.sizes2);
    EXPECT_TRUE(SameSamples(grid.host.samples, stream.host.samples));
    EXPECT_TRUE(Pixels(*grid.draw) == Pixels(*stream.draw));
    EXPECT_EQ(grid.draw->VarR, stream.draw->VarR);
    EXPECT_EQ(grid.draw->VarS, stream.draw->VarS);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Courses, SceneGridTest,
    testing::Values(
        GridCase{"Default", FieldTexts{}, SceneOptions{}},
        GridCase{"HiddenKleinBottle", KleinBottle(), Hidden(Readme(60, 30))},
        GridCase{"TenAndTwenty", FieldTexts{},
                 Options([](SceneOptions& o) { o.CurvesR = 10, o.CurvesS = 20; })},
        GridCase{"BothEndsReversed", With(FieldTexts{}, [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0"; }),
                 Options([](SceneOptions& o) { o.CurvesR = 4, o.CurvesS = 3, o.BothEnds = true; })},
        GridCase{"OneReversedStepStops", With(FieldTexts{}, [](FieldTexts& f) { f.R1 = "6.28", f.R2 = "0"; }),
                 Options([](SceneOptions& o) { o.CurvesR = 1; })},
        GridCase{"EqualLimitsStop", With(FieldTexts{}, [](FieldTexts& f) { f.R2 = "0"; }), Hidden()},
        GridCase{"MessageAtARowsStart", With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "ln(3-r)"; }),
                 Hidden()},
        GridCase{"MessageWithinARow", With(FieldTexts{}, [](FieldTexts& f) { f.RovY = "ln(3-r*(s-3))"; }),
                 Options([](SceneOptions& o) { o.CurvesR = 200; })},
        GridCase{"FaultWithinARow", With(FieldTexts{}, [](FieldTexts& f) { f.RovZ = "exp(r*s*40)"; }),
                 Options([](SceneOptions& o) { o.CurvesR = 120; })},
        // The second curve's pixels lie beyond 32 bits: the drawing faults there, before the
        // message that the evaluation would meet later.
        GridCase{"PixelFaultBeforeAMessage",
                 With(FieldTexts{}, [](FieldTexts& f) { f.RovX = "r*1e300+ln(3-r)"; }),
                 Options([](SceneOptions& o) { o.CurvesS = 60; })},
        GridCase{"PixelFaultHidden", With(FieldTexts{}, [](FieldTexts& f) { f.X1 = "0", f.X2 = "1e-300"; }),
                 Hidden()},
        // Below the spacing of doubles: the curves of the first sweep are cut at the most samples
        // a curve holds, and the second sweep stays on one value of s.
        GridCase{"StalledS",
                 With(Torus(), [](FieldTexts& f) { f.S1 = "1e16", f.S2 = "1.0000000000000002e16"; }),
                 Hidden()},
        // A step of 1.4 spacings moves s by one: 1121 values of s, so the second sweep takes 320
        // curves beyond the grid, the last ones failing.
        GridCase{"SecondSweepBeyondTheGrid",
                 With(FieldTexts{}, [](FieldTexts& f) { f.S1 = "1e16", f.S2 = "10000000000002240"; }),
                 Options([](SceneOptions& o) { o.CurvesR = 3, o.CurvesS = 800; })},
        GridCase{"MessageBeyondTheGrid",
                 With(FieldTexts{},
                      [](FieldTexts& f) {
                        f.S1 = "1e16", f.S2 = "10000000000002240", f.RovZ = "ln(10000000000002000-s)";
                      }),
                 Options([](SceneOptions& o) { o.CurvesR = 3, o.CurvesS = 800; })},
        GridCase{"BothEndsMost", FieldTexts{},
                 Options([](SceneOptions& o) { o.CurvesR = 800, o.CurvesS = 1, o.BothEnds = true; })},
        GridCase{"FittedSphere", Sphere(), Options([](SceneOptions& o) { o.Fit = true, o.CurvesR = 70; })}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace axo
