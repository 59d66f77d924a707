#include "scene/depth_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/cancel.h"
#include "tests/depth_scenes.h"

namespace axo {
namespace test {
void PrintTo(const DepthScene& scene, std::ostream* out) {
  *out << scene.Name;
}
}  // namespace test
namespace {

using Corner = std::array<double, 3>;

// ---------------------------------------------------------------- an independent ray caster

// Points this close to an edge (of a triangle or of a polygon of the order) may show either
// side; pixels are the unit.
constexpr double kNearEdge = 1e-6;
// Depths this close are a tie: either triangle may show.
constexpr double kDepthTie = 1e-9;

struct Box2 {
  double X0, Y0, X1, Y1;
};

long double TurnAt(double ax, double ay, double bx, double by, double px, double py) {
  return (static_cast<long double>(bx) - ax) * (static_cast<long double>(py) - ay) -
         (static_cast<long double>(by) - ay) * (static_cast<long double>(px) - ax);
}

// Distance from p to the segment a-b.
double SegmentDistance(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Hit {
  int Index = -1;  // -1: none
  long double Depth = 0;
  bool Ambiguous = false;
};

// The triangle nearest to the viewer at p, by its barycentric depth.
Hit Nearest(const std::vector<DepthTriangle>& triangles, double px, double py) {
  Hit hit;
  for (size_t k = 0; k < triangles.size(); ++k) {
    const auto& [a, b, c] = triangles[k].Corners;
    if (px < std::min({a[0], b[0], c[0]}) - kNearEdge || px > std::max({a[0], b[0], c[0]}) + kNearEdge ||
        py < std::min({a[1], b[1], c[1]}) - kNearEdge || py > std::max({a[1], b[1], c[1]}) + kNearEdge)
      continue;
    if (!std::isfinite(a[0] + a[1] + a[2] + b[0] + b[1] + b[2] + c[0] + c[1] + c[2])) continue;
    const long double area = TurnAt(a[0], a[1], b[0], b[1], c[0], c[1]);
    if (area == 0) continue;
    if (SegmentDistance(a[0], a[1], b[0], b[1], px, py) < kNearEdge ||
        SegmentDistance(b[0], b[1], c[0], c[1], px, py) < kNearEdge ||
        SegmentDistance(c[0], c[1], a[0], a[1], px, py) < kNearEdge) {
      hit.Ambiguous = true;
      continue;
    }
    const long double wa = TurnAt(b[0], b[1], c[0], c[1], px, py) / area;
    const long double wb = TurnAt(c[0], c[1], a[0], a[1], px, py) / area;
    const long double wc = TurnAt(a[0], a[1], b[0], b[1], px, py) / area;
    if (wa < 0 || wb < 0 || wc < 0) continue;
    const long double depth = wa * a[2] + wb * b[2] + wc * c[2];
    if (hit.Index < 0 || depth < hit.Depth) {
      hit.Index = static_cast<int>(k);
      hit.Depth = depth;
    }
  }
  return hit;
}

// The polygon a painter leaves showing at p: the last one painted that holds it.
Hit Shown(const std::vector<DepthPolygon>& order, const std::vector<Box2>& boxes, double px, double py) {
  Hit hit;
  for (size_t k = order.size(); k-- > 0;) {
    const Box2& b = boxes[k];
    if (px < b.X0 - kNearEdge || px > b.X1 + kNearEdge || py < b.Y0 - kNearEdge || py > b.Y1 + kNearEdge)
      continue;
    const auto& c = order[k].Corners;
    bool positive = false, negative = false, near = false;
    for (size_t m = 0; m < c.size(); ++m) {
      const auto& p = c[m];
      const auto& q = c[(m + 1) % c.size()];
      near = near || SegmentDistance(p[0], p[1], q[0], q[1], px, py) < kNearEdge;
      const long double turn = TurnAt(p[0], p[1], q[0], q[1], px, py);
      positive = positive || turn > 0;
      negative = negative || turn < 0;
    }
    if (near) {
      hit.Ambiguous = true;
      continue;
    }
    if (positive && negative) continue;
    hit.Index = static_cast<int>(k);
    return hit;
  }
  return hit;
}

long double DepthOf(const DepthTriangle& t, double px, double py) {
  const auto& [a, b, c] = t.Corners;
  const long double area = TurnAt(a[0], a[1], b[0], b[1], c[0], c[1]);
  return (TurnAt(b[0], b[1], c[0], c[1], px, py) * a[2] + TurnAt(c[0], c[1], a[0], a[1], px, py) * b[2] +
          TurnAt(a[0], a[1], b[0], b[1], px, py) * c[2]) /
         area;
}

// Compares the painter's picture of order with the ray caster's over sample points step apart
// in box; Source of each triangle is its index. Returns the points where they disagree (a few
// described), other than where a point lies on an edge or between two depths that tie.
std::string Disagreements(const std::vector<DepthTriangle>& triangles, const std::vector<DepthPolygon>& order,
                          const Box2& box, double step) {
  std::vector<Box2> boxes;
  for (const DepthPolygon& p : order) {
    Box2 b{1e300, 1e300, -1e300, -1e300};
    for (const auto& c : p.Corners) {
      b.X0 = std::min(b.X0, c[0]), b.X1 = std::max(b.X1, c[0]);
      b.Y0 = std::min(b.Y0, c[1]), b.Y1 = std::max(b.Y1, c[1]);
    }
    boxes.push_back(b);
  }
  std::ostringstream out;
  int count = 0, checked = 0;
  // Off the lattice of the corners, so that few points lie on an edge.
  for (double y = box.Y0 + 0.01 * step + step * 0.2371; y < box.Y1; y += step) {
    for (double x = box.X0 + 0.01 * step + step * 0.6173; x < box.X1; x += step) {
      const Hit nearest = Nearest(triangles, x, y);
      const Hit shown = Shown(order, boxes, x, y);
      if (nearest.Ambiguous || shown.Ambiguous) continue;
      ++checked;
      const int source = shown.Index < 0 ? -1 : static_cast<int>(order[shown.Index].Source);
      if (source == nearest.Index) continue;
      if (source >= 0 && nearest.Index >= 0 &&
          std::fabs(DepthOf(triangles[source], x, y) - nearest.Depth) <=
              kDepthTie * std::max(1.0L, std::fabs(nearest.Depth)))
        continue;
      if (count++ < 5)
        out << "at " << x << ", " << y << ": shows " << source << ", nearest " << nearest.Index << "; ";
    }
  }
  if (count > 0) out << count << " of " << checked << " points differ";
  return out.str();
}

// Every corner of a polygon lies on its triangle.
std::string CornersOffTheirTriangle(const std::vector<DepthTriangle>& triangles,
                                    const std::vector<DepthPolygon>& order) {
  std::ostringstream out;
  for (const DepthPolygon& p : order) {
    const auto& [a, b, c] = triangles.at(p.Source).Corners;
    const long double area = TurnAt(a[0], a[1], b[0], b[1], c[0], c[1]);
    for (const auto& q : p.Corners) {
      const long double wa = TurnAt(b[0], b[1], c[0], c[1], q[0], q[1]) / area;
      const long double wb = TurnAt(c[0], c[1], a[0], a[1], q[0], q[1]) / area;
      const long double wc = TurnAt(a[0], a[1], b[0], b[1], q[0], q[1]) / area;
      if (std::min({wa, wb, wc}) < -1e-9L)
        out << "source " << p.Source << " at " << q[0] << ", " << q[1] << "; ";
    }
  }
  return out.str();
}

double PolygonArea(const std::vector<std::array<double, 2>>& c) {
  long double sum = 0;
  for (size_t k = 0; k < c.size(); ++k) {
    const auto& p = c[k];
    const auto& q = c[(k + 1) % c.size()];
    sum += static_cast<long double>(p[0]) * q[1] - static_cast<long double>(q[0]) * p[1];
  }
  return static_cast<double>(std::fabs(sum) / 2);
}

DepthTriangle Tri(Corner a, Corner b, Corner c, uint32_t fill = 0) {
  DepthTriangle t;
  t.Corners = {a, b, c};
  t.Fill = fill;
  return t;
}

std::vector<DepthTriangle> Numbered(std::vector<DepthTriangle> triangles) {
  for (size_t k = 0; k < triangles.size(); ++k) triangles[k].Source = static_cast<uint32_t>(k);
  return triangles;
}

DepthOrderOptions Keeping(bool leaveOutHidden, std::optional<PictureBox> clip = std::nullopt) {
  DepthOrderOptions options;
  options.LeaveOutHidden = leaveOutHidden;
  options.Clip = clip;
  return options;
}

// ---------------------------------------------------------------- hand-made fixtures

// A quadrilateral as two triangles, depth linear along it from d0 at a-b to d1 at c-d.
void AddQuad(std::vector<DepthTriangle>& out, std::array<double, 2> a, std::array<double, 2> b,
             std::array<double, 2> c, std::array<double, 2> d, double d0, double d1) {
  out.push_back(Tri({a[0], a[1], d0}, {b[0], b[1], d0}, {c[0], c[1], d1}));
  out.push_back(Tri({a[0], a[1], d0}, {c[0], c[1], d1}, {d[0], d[1], d1}));
}

// Three bars around a centre, each lying over the next at one end and under the previous one at
// the other: no two cross, yet no order of the whole bars is right.
std::vector<DepthTriangle> ThreeBarsInACycle() {
  std::vector<DepthTriangle> out;
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < 3; ++k) {
    const double a0 = 2 * pi * k / 3 + 0.3, a1 = 2 * pi * (k + 1) / 3 + 0.3;
    const double x0 = 5 + 4 * std::cos(a0), y0 = 5 + 4 * std::sin(a0);
    const double x1 = 5 + 4 * std::cos(a1), y1 = 5 + 4 * std::sin(a1);
    const double ux = (x1 - x0) / std::hypot(x1 - x0, y1 - y0), uy = (y1 - y0) / std::hypot(x1 - x0, y1 - y0);
    const double nx = -uy * 0.8, ny = ux * 0.8;
    const std::array<double, 2> s{x0 - 1.5 * ux, y0 - 1.5 * uy}, e{x1 + 1.5 * ux, y1 + 1.5 * uy};
    AddQuad(out, {s[0] - nx, s[1] - ny}, {s[0] + nx, s[1] + ny}, {e[0] + nx, e[1] + ny},
            {e[0] - nx, e[1] - ny}, 0, 3);
  }
  return out;
}

// A fan around (5, 5) whose blades turn on past a half turn and back, each folding over the one
// before it: neighbours share edges and overlap.
std::vector<DepthTriangle> FoldingFan() {
  std::vector<DepthTriangle> out;
  const double angles[] = {0, 0.9, 1.8, 2.7, 1.9, 1.1, 0.4, 1.5};
  const double depths[] = {0, 0.5, 1.2, 2.0, 1.0, -0.5, -1.5, -2.5};
  for (size_t k = 0; k + 1 < std::size(angles); ++k) {
    out.push_back(Tri({5, 5, 0}, {5 + 4 * std::cos(angles[k]), 5 + 4 * std::sin(angles[k]), depths[k]},
                      {5 + 4 * std::cos(angles[k + 1]), 5 + 4 * std::sin(angles[k + 1]), depths[k + 1]}));
  }
  return out;
}

std::vector<DepthTriangle> RandomSoup(uint32_t seed, int count) {
  std::mt19937 random(seed);
  const auto next = [&] { return static_cast<double>(random() % 100000) / 10000; };
  std::vector<DepthTriangle> out;
  for (int k = 0; k < count; ++k)
    out.push_back(Tri({next(), next(), next()}, {next(), next(), next()}, {next(), next(), next()}));
  return out;
}

struct FixtureCase {
  const char* name;
  std::vector<DepthTriangle> triangles;
};

std::vector<FixtureCase> Fixtures() {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<FixtureCase> cases = {
      // Depth grows upward on one and downward on the other: they cross at y = 5.
      {"TwoCrossing", {Tri({1, 1, 0}, {9, 1, 0}, {5, 9, 10}), Tri({1, 9, 0}, {9, 9, 0}, {5, 1, 10})}},
      {"ThreeInACycle", ThreeBarsInACycle()},
      // One seen exactly edge on, across the others, and one nearly so.
      {"EdgeOn",
       {Tri({1, 1, 5}, {9, 1, 5}, {5, 9, 5}), Tri({0, 5, 0}, {10, 5, 10}, {5, 5, 2}),
        Tri({0, 4, 3}, {10, 4, 3}, {5, 4 + 1e-14, 9}), Tri({2, 2, 8}, {8, 3, 8}, {4, 8, 8})}},
      {"SharedEdgesFolding", FoldingFan()},
      // A bend of a strip, its two halves sharing an edge, with a triangle through the bend.
      {"SharedEdgeCrossed",
       {Tri({1, 2, 0}, {9, 2, 0}, {5, 8, 6}), Tri({1, 2, 0}, {9, 2, 0}, {5, 6, -6}),
        Tri({0, 4, 0}, {10, 4, 0}, {5, 3, 0})}},
      {"Degenerate",
       {Tri({1, 1, 0}, {1, 1, 0}, {8, 8, 0}), Tri({1, 1, 1}, {5, 5, 1}, {9, 9, 1}),
        Tri({2, 2, 0}, {9, 2, nan}, {5, 8, 0}), Tri({2, 2, 0}, {inf, 2, 0}, {5, 8, 0}),
        Tri({0, 0, 3}, {10, 0, 3}, {5, 10, 3}), Tri({4, 4, 1}, {4, 4, 1}, {4, 4, 1})}},
      // Two in one plane over each other, and a third through both.
      {"Coplanar",
       {Tri({1, 1, 2}, {9, 1, 2}, {5, 9, 2}), Tri({1, 8, 2}, {9, 8, 2}, {5, 0.5, 2}),
        Tri({0, 5, -3}, {10, 5, 7}, {5, 9.5, 2})}},
      {"Duplicates", {Tri({1, 1, 2}, {9, 1, 2}, {5, 9, 2}), Tri({1, 1, 2}, {9, 1, 2}, {5, 9, 2}, 1)}},
      // Corners far beyond any picture, with small triangles through and over them.
      {"FarCorners",
       {Tri({2, 2, 0}, {1e300, 3, 1e300}, {3, 1e300, 0}), Tri({-1e200, 6, 5}, {8, 7, 1}, {8, 8, 1}),
        Tri({4, 3, 1}, {9, 4, -1}, {5, 9, 3}), Tri({1, 5, -2}, {6, 1, -2}, {6, 6, 4})}},
  };
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    cases.push_back({"Soup", RandomSoup(seed, 12 + 6 * static_cast<int>(seed))});
  }
  for (FixtureCase& c : cases) c.triangles = Numbered(std::move(c.triangles));
  return cases;
}

void PrintTo(const FixtureCase& c, std::ostream* out) {
  *out << c.name;
}

class DepthFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(DepthFixtureTest, PainterShowsTheNearestTriangle) {
  const std::vector<DepthTriangle>& triangles = GetParam().triangles;
  for (bool leaveOut : {false, true}) {
    SCOPED_TRACE(leaveOut ? "hidden left out" : "all kept");
    const std::vector<DepthPolygon> order = PaintersOrder(triangles, Keeping(leaveOut));
    EXPECT_EQ(Disagreements(triangles, order, {-0.5, -0.5, 10.5, 10.5}, 0.05), "");
    EXPECT_EQ(CornersOffTheirTriangle(triangles, order), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DepthFixtureTest, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           return std::string(info.param.name) + std::to_string(info.index);
                         });

// ---------------------------------------------------------------- surfaces that cut each other

class DepthSceneTest : public testing::TestWithParam<test::DepthScene> {};

constexpr int kSceneWidth = 160, kSceneHeight = 100;

TEST_P(DepthSceneTest, PainterShowsTheNearestTriangle) {
  const std::vector<DepthTriangle> triangles =
      test::SceneTriangles(GetParam(), 12, kSceneWidth, kSceneHeight);
  ASSERT_FALSE(triangles.empty());
  const PictureBox picture{0, 0, kSceneWidth, kSceneHeight};
  for (bool leaveOut : {false, true}) {
    SCOPED_TRACE(leaveOut ? "hidden left out" : "all kept");
    const std::vector<DepthPolygon> order = PaintersOrder(triangles, Keeping(leaveOut, picture));
    EXPECT_EQ(Disagreements(triangles, order, {0, 0, kSceneWidth, kSceneHeight}, 0.5), "");
    EXPECT_EQ(CornersOffTheirTriangle(triangles, order), "");
    if (leaveOut) {
      EXPECT_LT(order.size(), triangles.size());  // the far sides are left out
    }
  }
}

// Kept whole, every triangle's pieces cover it exactly: cutting loses and adds nothing.
TEST_P(DepthSceneTest, PiecesMakeUpTheirTriangles) {
  const std::vector<DepthTriangle> triangles =
      test::SceneTriangles(GetParam(), 12, kSceneWidth, kSceneHeight);
  ASSERT_FALSE(triangles.empty());
  // A box beyond the picture, so that nothing is cut off.
  const std::vector<DepthPolygon> order =
      PaintersOrder(triangles, Keeping(false, PictureBox{-1000, -1000, 1000, 1000}));
  std::vector<double> area(triangles.size(), 0);
  for (const DepthPolygon& p : order) area.at(p.Source) += PolygonArea(p.Corners);
  int wrong = 0;
  for (size_t k = 0; k < triangles.size(); ++k) {
    const auto& [a, b, c] = triangles[k].Corners;
    const double whole = std::fabs(static_cast<double>(TurnAt(a[0], a[1], b[0], b[1], c[0], c[1]))) / 2;
    if (std::fabs(area[k] - whole) > 1e-6 * std::max(1.0, whole) + 1e-9) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DepthSceneTest, testing::ValuesIn(test::DepthScenes()),
                         [](const testing::TestParamInfo<test::DepthScene>& info) {
                           return info.param.Name;
                         });

// ---------------------------------------------------------------- what is left out

struct LeftOutCase {
  const char* name;
  std::vector<DepthTriangle> triangles;
  std::vector<uint32_t> shown;  // the Sources of the order, in order
};

void PrintTo(const LeftOutCase& c, std::ostream* out) {
  *out << c.name;
}

class DepthLeftOutTest : public testing::TestWithParam<LeftOutCase> {};

TEST_P(DepthLeftOutTest, CoveredTrianglesAreLeftOut) {
  const LeftOutCase& c = GetParam();
  std::vector<uint32_t> sources;
  for (const DepthPolygon& p : PaintersOrder(c.triangles)) sources.push_back(p.Source);
  EXPECT_EQ(sources, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepthLeftOutTest,
    testing::Values(
        LeftOutCase{"BehindALargerOne",
                    Numbered({Tri({3, 3, 5}, {6, 3, 5}, {4, 6, 5}), Tri({0, 0, 1}, {10, 0, 1}, {5, 9, 1})}),
                    {1}},
        // Two in front that share an edge cover the one behind together.
        LeftOutCase{"BehindTwoThatShareAnEdge",
                    Numbered({Tri({2, 2, 5}, {8, 2, 5}, {5, 8, 5}), Tri({0, 0, 1}, {10, 0, 1}, {10, 10, 1}),
                              Tri({0, 0, 1}, {10, 10, 1}, {0, 10, 1})}),
                    {1, 2}},
        // A slit between the two in front shows the one behind.
        LeftOutCase{
            "SeenThroughASlit",
            Numbered({Tri({2, 2, 5}, {8, 2, 5}, {5, 8, 5}), Tri({0, 0, 1}, {10, 0, 1}, {10, 9.999, 1}),
                      Tri({0, 0.001, 1}, {10, 10, 1}, {0, 10, 1})}),
            {0, 1, 2}},
        LeftOutCase{"InFrontIsKept",
                    Numbered({Tri({3, 3, 0}, {6, 3, 0}, {4, 6, 0}), Tri({0, 0, 1}, {10, 0, 1}, {5, 9, 1})}),
                    {1, 0}}),
    [](const testing::TestParamInfo<LeftOutCase>& info) { return info.param.name; });

TEST(DepthOrderTest, ClipBoxCutsAndLeavesOut) {
  const std::vector<DepthTriangle> triangles =
      Numbered({Tri({-5, -5, 0}, {5, -5, 0}, {0, 5, 0}), Tri({20, 20, 0}, {30, 20, 0}, {25, 30, 0})});
  const std::vector<DepthPolygon> order = PaintersOrder(triangles, Keeping(true, PictureBox{0, 0, 10, 10}));
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].Source, 0u);
  for (const auto& c : order[0].Corners) {
    EXPECT_GE(c[0], 0);
    EXPECT_LE(c[0], 10);
    EXPECT_GE(c[1], 0);
    EXPECT_LE(c[1], 10);
  }
  // The part within the box: the corner between x = 0, y = 0 and the triangle's right side.
  EXPECT_NEAR(PolygonArea(order[0].Corners), 6.25, 1e-12);
  EXPECT_TRUE(PaintersOrder(triangles, Keeping(true, PictureBox{0, 0, -1, 10})).empty());
}

// ---------------------------------------------------------------- determinism

bool Same(const std::vector<DepthPolygon>& a, const std::vector<DepthPolygon>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].Fill != b[k].Fill || a[k].Source != b[k].Source || a[k].Corners.size() != b[k].Corners.size())
      return false;
    for (size_t m = 0; m < a[k].Corners.size(); ++m) {
      // Bit for bit.
      if (std::memcmp(a[k].Corners[m].data(), b[k].Corners[m].data(), sizeof(double) * 2) != 0) return false;
    }
  }
  return true;
}

// Enough triangles that the work is shared among threads.
TEST(DepthOrderTest, SameTrianglesInAnyOrderOnAnyThreadsGiveTheSameBytes) {
  for (const char* name : {"KleinBottle", "LinkedTori"}) {
    SCOPED_TRACE(name);
    const auto scenes = test::DepthScenes();
    const auto scene =
        std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return s.Name == name; });
    std::vector<DepthTriangle> triangles = test::SceneTriangles(*scene, 40, kSceneWidth, kSceneHeight);
    DepthOrderOptions options = Keeping(true, PictureBox{0, 0, kSceneWidth, kSceneHeight});
    const std::vector<DepthPolygon> first = PaintersOrder(triangles, options);
    for (int threads : {1, 3}) {
      options.Threads = threads;
      EXPECT_TRUE(Same(first, PaintersOrder(triangles, options))) << threads << " threads";
    }
    options.Threads = 0;
    std::mt19937 random(7);
    std::shuffle(triangles.begin(), triangles.end(), random);
    EXPECT_TRUE(Same(first, PaintersOrder(triangles, options)));
    std::reverse(triangles.begin(), triangles.end());
    EXPECT_TRUE(Same(first, PaintersOrder(triangles, options)));
  }
}

// Triangles made of extreme and nearly equal numbers: the order ends, and every polygon it
// gives has at least three finite corners within the box.
TEST(DepthOrderTest, ExtremeNumbersGiveFinitePolygons) {
  const double values[] = {0, -0.0, 1e-300, 5, 5 + 1e-12, 7, -1e300, 1e300, 1e20, -3e9, 2.5e-7};
  std::mt19937 random(11);
  std::vector<DepthTriangle> triangles;
  for (int k = 0; k < 300; ++k) {
    DepthTriangle t;
    for (auto& corner : t.Corners) {
      for (double& v : corner) v = values[random() % std::size(values)];
    }
    t.Source = static_cast<uint32_t>(k);
    triangles.push_back(t);
  }
  for (const std::optional<PictureBox>& clip :
       {std::optional<PictureBox>{}, std::optional{PictureBox{0, 0, 10, 10}}}) {
    for (const DepthPolygon& p : PaintersOrder(triangles, Keeping(true, clip))) {
      ASSERT_GE(p.Corners.size(), 3u);
      for (const auto& c : p.Corners) {
        ASSERT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]));
        if (clip) {
          EXPECT_TRUE(c[0] >= 0 && c[0] <= 10 && c[1] >= 0 && c[1] <= 10) << c[0] << ", " << c[1];
        }
      }
    }
  }
}

TEST(DepthOrderTest, RequestedInterruptionStopsTheOrder) {
  Interruption stop;
  stop.Request();
  InterruptionScope scope(stop);
  EXPECT_THROW(PaintersOrder(Fixtures()[0].triangles), Cancelled);
}

// ---------------------------------------------------------------- triangles of a grid

struct SideCase {
  const char* name;
  const char* x;
  const char* y;
  bool mirrored;
  uint32_t side;
};

void PrintTo(const SideCase& c, std::ostream* out) {
  *out << c.name;
}

class GridSideTest : public testing::TestWithParam<SideCase> {};

// A flat patch z = 0 seen from above: dP/dr x dP/ds points up for x = r, y = s.
TEST_P(GridSideTest, FillTellsTheSideFacingTheViewer) {
  const SideCase& c = GetParam();
  FieldTexts fields;
  fields.RovX = c.x, fields.RovY = c.y, fields.RovZ = "0";
  fields.R1 = "-1", fields.R2 = "1", fields.S1 = "-1", fields.S2 = "1";
  SceneOptions options;
  options.CurvesR = 3, options.CurvesS = 2;
  TDraw3D draw;
  const auto grid = SampleSurface(draw, fields, options);
  ASSERT_NE(grid, nullptr);
  draw.InitImage(100, 80);
  draw.SetWindow(c.mirrored ? 2 : -2, c.mirrored ? -2 : 2, -2, 2);
  const std::vector<DepthTriangle> triangles = GridTriangles(draw, *grid, 10);
  ASSERT_EQ(triangles.size(), 2u * (grid->CountR - 1) * (grid->CountS - 1));
  for (size_t k = 0; k < triangles.size(); ++k) {
    EXPECT_EQ(triangles[k].Fill, c.side);
    EXPECT_EQ(triangles[k].Source, 10 + k);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, GridSideTest,
                         testing::Values(SideCase{"Up", "r", "s", false, kFrontSide},
                                         SideCase{"Down", "s", "r", false, kBackSide},
                                         SideCase{"UpMirrored", "r", "s", true, kFrontSide},
                                         SideCase{"DownMirrored", "s", "r", true, kBackSide}),
                         [](const testing::TestParamInfo<SideCase>& info) { return info.param.name; });

struct ViewCase {
  const char* name;
  const char* alfa;
  const char* beta;
};

void PrintTo(const ViewCase& c, std::ostream* out) {
  *out << c.name;
}

class GridDepthTest : public testing::TestWithParam<ViewCase> {};

// Two flat patches, z = 0 and z = 1: the views look down from above, so the upper one is
// nearer; the corners lie where the drawing puts the samples.
TEST_P(GridDepthTest, DepthGrowsAwayFromTheViewer) {
  SceneOptions options;
  options.CurvesR = 4, options.CurvesS = 3;
  std::vector<DepthTriangle> patches[2];
  for (int k = 0; k < 2; ++k) {
    FieldTexts fields;
    fields.RovX = "r", fields.RovY = "s", fields.RovZ = k == 0 ? "0" : "1";
    fields.R1 = "-1", fields.R2 = "1", fields.S1 = "-1", fields.S2 = "1";
    fields.Alfa = GetParam().alfa, fields.Beta = GetParam().beta;
    TDraw3D draw;
    const auto grid = SampleSurface(draw, fields, options);
    ASSERT_NE(grid, nullptr);
    draw.InitImage(100, 80);
    draw.SetWindow(-3, 3, -3, 3);
    patches[k] = GridTriangles(draw, *grid);
    ASSERT_EQ(patches[k].size(), 2u * (grid->CountR - 1) * (grid->CountS - 1));
    for (size_t t = 0; t < patches[k].size(); t += 2) {
      const size_t cell = t / 2, columns = static_cast<size_t>(grid->CountS - 1);
      const TPlanePoint plane =
          draw.Project(grid->At(static_cast<int>(cell / columns), static_cast<int>(cell % columns)));
      EXPECT_NEAR(patches[k][t].Corners[0][0], draw.PixelX(plane.U) + 0.5, 0.5);
      EXPECT_NEAR(patches[k][t].Corners[0][1], draw.PixelY(plane.V) + 0.5, 0.5);
    }
  }
  for (size_t t = 0; t < patches[0].size(); ++t) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_LT(patches[1][t].Corners[c][2], patches[0][t].Corners[c][2]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, GridDepthTest,
                         testing::Values(ViewCase{"Default", "30", "20"},
                                         ViewCase{"TurnedSteep", "200", "70"},
                                         ViewCase{"PastTheTop", "30", "150"}),
                         [](const testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

}  // namespace
}  // namespace axo
