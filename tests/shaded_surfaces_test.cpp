// Filled surfaces, alone and several in one picture: which one hides which, the colours of
// their sides, curves over and behind fills, and how a picture of several ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "scene/depth_order.h"
#include "scene/render_scene.h"
#include "scene/settings.h"
#include "tests/test_support.h"

namespace axo {
namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

// The picture of surfaces, each given by its settings; the first one's also set the picture.
Settings Scene(const std::vector<Names>& surfaces) {
  Settings picture;
  for (size_t k = 0; k < surfaces.size(); ++k) {
    Settings& target = k == 0 ? picture : picture.More.emplace_back();
    for (const auto& [name, value] : surfaces[k]) EXPECT_EQ(SetSetting(target, name, value), "") << name;
  }
  return picture;
}

class MessageHost final : public SweepHost {
 public:
  void ShowMessage(const std::string& message) override { Message = message; }
  void SurfaceStarted(int surface) override { Started.push_back(surface); }
  std::string Message;
  std::vector<int> Started;
};

struct Rendered {
  std::unique_ptr<TDraw3D> Draw = std::make_unique<TDraw3D>();
  SceneOutcome Outcome;
  MessageHost Host;
};

Rendered Render(Settings picture) {
  Rendered r;
  r.Outcome = RenderPicture(*r.Draw, picture, r.Host);
  return r;
}

test::Rgb PixelAt(const TDraw3D& draw, int32_t x, int32_t y) {
  const uint8_t* p = draw.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

int Count(const TDraw3D& draw, const test::Rgb& colour) {
  int n = 0;
  test::ForEachPixel(draw, [&](int32_t, int32_t, test::Rgb c) { n += c == colour; });
  return n;
}

const test::Rgb kGreen{0, 160, 0}, kBlue{0, 0, 200};

// A view from straight above over the square [-2, 2] x [-2, 2].
Names FromAbove(Names names) {
  for (auto [name, value] : Names{{"alfa", "90"},
                                  {"beta", "90"},
                                  {"x1", "-2"},
                                  {"x2", "2"},
                                  {"y1", "-2"},
                                  {"y2", "2"},
                                  {"size", "200x200"},
                                  {"light", "none"}}) {
    names.emplace_back(name, value);
  }
  return names;
}

// ---------------------------------------------------------------- who hides whom

// Two tori, each through the other's hole.
const Names kFirstTorus = {
    {"x", "cos(r)*(3+cos(s))"}, {"y", "sin(r)*(3+cos(s))"}, {"z", "sin(s)"}, {"r2", "6.2832"}, {"s1", "0"},
    {"s2", "6.2832"},           {"both-ends", "true"}};
const Names kSecondTorus = {{"x", "3+cos(r)*(3+cos(s))"},
                            {"y", "sin(s)"},
                            {"z", "sin(r)*(3+cos(s))"},
                            {"r1", "0"},
                            {"r2", "6.2832"},
                            {"s1", "0"},
                            {"s2", "6.2832"},
                            {"both-ends", "true"}};

struct CrossingCase {
  const char* name;
  Names first, second;  // two surfaces that cut through each other
};
std::ostream& operator<<(std::ostream& os, const CrossingCase& c) {
  return os << c.name;
}

class CrossingTest : public testing::TestWithParam<CrossingCase> {};

// Each point of the picture shows the nearer surface, whichever is listed first: a painter that
// orders whole surfaces would paint one over the other entirely in one of the two orders.
TEST_P(CrossingTest, NearerSurfaceShowsWhicheverIsListedFirst) {
  const CrossingCase& c = GetParam();
  Names first = c.first, second = c.second;
  first.insert(first.end(), {{"fill", "00a000"}, {"lines", "false"}, {"light", "none"}});
  second.insert(second.end(), {{"fill", "0000c8"}, {"lines", "false"}});
  Names firstAsSecond = c.first, secondAsFirst = c.second;
  firstAsSecond.insert(firstAsSecond.end(), {{"fill", "00a000"}, {"lines", "false"}});
  secondAsFirst.insert(secondAsFirst.end(), {{"fill", "0000c8"}, {"lines", "false"}, {"light", "none"}});
  const Rendered ab = Render(Scene({first, second}));
  const Rendered ba = Render(Scene({secondAsFirst, firstAsSecond}));
  ASSERT_EQ(ab.Outcome.Sweep, SweepOutcome::Completed);
  ASSERT_EQ(ba.Outcome.Sweep, SweepOutcome::Completed);
  // Both are seen, each in front somewhere.
  EXPECT_GT(Count(*ab.Draw, kGreen), 2000);
  EXPECT_GT(Count(*ab.Draw, kBlue), 2000);
  // Only pixels where both lie at the same depth may go either way: no more than the line where
  // the surfaces meet.
  int differ = 0;
  test::ForEachPixel(
      *ab.Draw, [&](int32_t x, int32_t y, test::Rgb colour) { differ += colour != PixelAt(*ba.Draw, x, y); });
  EXPECT_LE(differ, 2 * kViewImageWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CrossingTest,
    testing::Values(
        CrossingCase{
            "ParaboloidAndPlane",
            {{"x", "r"}, {"y", "s"}, {"z", "r*r+s*s"}, {"r1", "-2"}, {"r2", "2"}, {"s1", "-2"}, {"s2", "2"}},
            {{"x", "r"},
             {"y", "s"},
             {"z", "2"},
             {"r1", "-2.5"},
             {"r2", "2.5"},
             {"s1", "-2.5"},
             {"s2", "2.5"}}},
        CrossingCase{"LinkedTori", kFirstTorus, kSecondTorus},
        CrossingCase{"SphereThroughCylinder",
                     {{"x", "2*cos(r)*cos(s)"},
                      {"y", "2*sin(r)*cos(s)"},
                      {"z", "2*sin(s)"},
                      {"r1", "0"},
                      {"r2", "6.2832"},
                      {"s1", "-1.5708"},
                      {"s2", "1.5708"},
                      {"both-ends", "true"}},
                     {{"x", "cos(r)"},
                      {"y", "sin(r)"},
                      {"z", "s"},
                      {"r1", "0"},
                      {"r2", "6.2832"},
                      {"s1", "-4"},
                      {"s2", "4"},
                      {"both-ends", "true"}}}),
    [](const testing::TestParamInfo<CrossingCase>& info) { return std::string(info.param.name); });

// An independent check of the depth buffer: a ray through each pixel centre finds the nearest of
// the triangles of two coarse linked tori, whose surface's colour the pixel must show. Pixels
// near a triangle's edge are left out: there either neighbour may be met.
TEST(ShadedTest, RayCastOverTheTrianglesAgreesWithThePicture) {
  Names first = kFirstTorus, second = kSecondTorus;
  first.insert(
      first.end(),
      {{"curves", "12,6"}, {"fill", "00a000"}, {"lines", "false"}, {"light", "none"}, {"fit", "true"}});
  second.insert(second.end(), {{"curves", "12,6"}, {"fill", "0000c8"}, {"lines", "false"}});
  const Settings scene = Scene({first, second});
  const Rendered r = Render(scene);
  ASSERT_EQ(r.Outcome.Sweep, SweepOutcome::Completed);
  struct Triangle {
    DepthTriangle Corners;
    test::Rgb Colour;
  };
  std::vector<Triangle> triangles;
  for (size_t k = 0; k < SurfaceCount(scene); ++k) {
    const Settings surface = SurfaceSettings(scene, k);
    TDraw3D sampler;
    const auto grid = SampleSurface(sampler, surface.Fields, surface.Options);
    ASSERT_NE(grid, nullptr);
    for (const DepthTriangle& t : GridTriangles(*r.Draw, *grid))
      triangles.push_back({t, k == 0 ? kGreen : kBlue});
  }
  int checked = 0;
  for (int32_t y = 0; y < r.Draw->ImageHeight(); y += 3) {
    for (int32_t x = 0; x < r.Draw->ImageWidth(); x += 3) {
      const double px = x + 0.5, py = y + 0.5;
      double nearest = 0;
      const Triangle* front = nullptr;
      bool nearEdge = false;
      for (const Triangle& t : triangles) {
        const auto& c = t.Corners.Corners;
        double w[3], area = 0;
        for (int e = 0; e < 3; ++e) {
          const auto &p = c[(e + 1) % 3], &q = c[(e + 2) % 3];
          w[e] = (q[0] - p[0]) * (py - p[1]) - (q[1] - p[1]) * (px - p[0]);
          area += w[e];
        }
        if (area == 0) continue;
        bool inside = true;
        for (int e = 0; e < 3; ++e) {
          const auto &p = c[(e + 1) % 3], &q = c[(e + 2) % 3];
          const double distance = w[e] / area * std::fabs(area) / std::hypot(q[0] - p[0], q[1] - p[1]);
          if (std::fabs(distance) < 1) nearEdge = true;
          inside = inside && w[e] / area >= 0;
        }
        if (!inside) continue;
        const double depth = (w[0] * c[0][2] + w[1] * c[1][2] + w[2] * c[2][2]) / area;
        if (front == nullptr || depth < nearest) nearest = depth, front = &t;
      }
      if (nearEdge) continue;
      ++checked;
      const test::Rgb expected = front != nullptr ? front->Colour : test::Rgb{255, 255, 255};
      EXPECT_EQ(PixelAt(*r.Draw, x, y), expected) << x << ", " << y;
    }
  }
  EXPECT_GT(checked, 2500);
}

// From above, a filled square over a larger plane hides the plane's curves inside it, whether
// the plane is filled, unfilled or listed first; unfilled and without hidden lines the square
// hides nothing.
TEST(ShadedTest, FilledSquareHidesTheCurvesBehindIt) {
  const Names plane = FromAbove({{"x", "r"},
                                 {"y", "s"},
                                 {"z", "0"},
                                 {"r1", "-1.9"},
                                 {"r2", "1.9"},
                                 {"s1", "-1.9"},
                                 {"s2", "1.9"},
                                 {"curves", "19"},
                                 {"both-ends", "true"}});
  const Names square = {{"x", "r"},   {"y", "s"},  {"z", "1"},      {"r1", "-1"},       {"r2", "1"},
                        {"s1", "-1"}, {"s2", "1"}, {"curves", "1"}, {"fill", "00a000"}, {"color", "0000c8"}};
  Names unfilled = square;
  unfilled.pop_back(), unfilled.pop_back();
  unfilled.emplace_back("color", "0000c8");
  // Red pixels (the plane's curves) well inside the square's picture, 100 +- 50 on both axes.
  const auto redInside = [](const TDraw3D& draw) {
    int n = 0;
    for (int y = 60; y < 140; ++y) {
      for (int x = 60; x < 140; ++x) n += test::IsRed(PixelAt(draw, x, y));
    }
    return n;
  };
  const Rendered over = Render(Scene({plane, square}));
  ASSERT_EQ(over.Outcome.Sweep, SweepOutcome::Completed);
  EXPECT_EQ(redInside(*over.Draw), 0);
  EXPECT_EQ(PixelAt(*over.Draw, 100, 100), kGreen);
  EXPECT_GT(Count(*over.Draw, {255, 0, 0}), 1000);  // outside, the plane's curves are seen

  Names squareFirst = FromAbove(square);
  Names planeAfter(plane.begin(), plane.begin() + 9);  // the plane's own settings only
  const Rendered listedFirst = Render(Scene({squareFirst, planeAfter}));
  EXPECT_EQ(redInside(*listedFirst.Draw), 0);

  const Rendered through = Render(Scene({plane, unfilled}));
  EXPECT_GT(redInside(*through.Draw), 100);
}

// The side that dP/dr x dP/ds points to shows the front colour, the other side the back colour,
// or the front's when none is given: a plane with r and s swapped shows its other side.
TEST(ShadedTest, SidesShowTheirColours) {
  struct Case {
    const char* x;
    const char* y;
    const char* back;
    test::Rgb shown;
  };
  for (const Case& c :
       {Case{"r", "s", "0000c8", kGreen}, Case{"s", "r", "0000c8", kBlue}, Case{"s", "r", "", kGreen}}) {
    Names plane = FromAbove({{"x", c.x},
                             {"y", c.y},
                             {"z", "0"},
                             {"r1", "-1"},
                             {"r2", "1"},
                             {"s1", "-1"},
                             {"s2", "1"},
                             {"fill", "00a000"},
                             {"lines", "false"}});
    plane.emplace_back("light", "headlight");  // straight on: the colour as it is
    if (*c.back != '\0') plane.emplace_back("back", c.back);
    const Rendered r = Render(Scene({plane}));
    ASSERT_EQ(r.Outcome.Sweep, SweepOutcome::Completed);
    EXPECT_EQ(PixelAt(*r.Draw, 100, 100), c.shown) << c.x << " " << c.back;
  }
}

// A colour map over the height spans the map from the lowest to the highest part.
TEST(ShadedTest, ColourMapOverTheHeight) {
  const Rendered r = Render(Scene({FromAbove({{"x", "r"},
                                              {"y", "s"},
                                              {"z", "r"},
                                              {"r1", "-1.9"},
                                              {"r2", "1.9"},
                                              {"s1", "-1.9"},
                                              {"s2", "1.9"},
                                              {"fill", "z"},
                                              {"colormap", "gray"},
                                              {"lines", "false"}})}));
  ASSERT_EQ(r.Outcome.Sweep, SweepOutcome::Completed);
  const int one = PixelAt(*r.Draw, 10, 100).R, other = PixelAt(*r.Draw, 190, 100).R;
  EXPECT_LT(std::min(one, other), 20);
  EXPECT_GT(std::max(one, other), 235);
}

// ---------------------------------------------------------------- how a picture of several ends

TEST(ShadedTest, FirstFailingSurfaceEndsThePicture) {
  const Names good = {{"fill", "z"}};
  const Rendered message = Render(Scene({good, {{"z", "ln(r-10)"}}, {{"z", "1/0"}}}));
  EXPECT_EQ(message.Outcome.Sweep, SweepOutcome::EvalMessage);
  EXPECT_EQ(message.Outcome.Surface, 1);
  EXPECT_FALSE(message.Host.Message.empty());
  EXPECT_EQ(message.Host.Started, (std::vector<int>{0, 1}));

  Settings faulting = Scene({good, {{"z", "s"}}, {{"x", "r*10000000000000"}}});
  TDraw3D draw;
  MessageHost host;
  try {
    RenderPicture(draw, faulting, host);
    ADD_FAILURE() << "no fault";
  } catch (const SurfaceFault& fault) {
    EXPECT_EQ(fault.Surface(), 2);
  }
}

// Without fills and with one surface, the picture is the one-surface drawing's, byte for byte.
TEST(ShadedTest, OneUnfilledSurfaceIsTheDrawingOfOne) {
  Settings picture = Scene({{{"hidden", "true"}, {"curves", "30"}}});
  EXPECT_FALSE(DrawsSurfaces(picture));
  const Rendered viaPicture = Render(picture);
  TDraw3D draw;
  MessageHost host;
  FieldTexts fields = picture.Fields;
  RenderScene(draw, fields, picture.Y2Given, picture.Options, host);
  ASSERT_EQ(draw.ImageHeight(), viaPicture.Draw->ImageHeight());
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) {
    ASSERT_EQ(std::memcmp(draw.ScanLine(y), viaPicture.Draw->ScanLine(y), 3 * draw.ImageWidth()), 0) << y;
  }
}

}  // namespace
}  // namespace axo
