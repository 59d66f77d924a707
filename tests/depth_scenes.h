// Scenes whose depth order is hard to get right (surfaces that cut each other or themselves),
// evaluated by the core and made into the filled triangles of a picture. Shared by the depth
// order's tests and its benchmark.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scene/depth_order.h"
#include "scene/render_scene.h"

namespace axo::test {

struct DepthScene {
  std::string Name;
  std::vector<FieldTexts> Surfaces;  // formulas and limits; every one has the default angles
};

inline FieldTexts SurfaceOf(const char* x, const char* y, const char* z, const char* r1, const char* r2,
                            const char* s1, const char* s2) {
  FieldTexts f;
  f.RovX = x, f.RovY = y, f.RovZ = z;
  f.R1 = r1, f.R2 = r2, f.S1 = s1, f.S2 = s2;
  return f;
}

inline std::vector<DepthScene> DepthScenes() {
  return {
      {"Torus", {FieldTexts{}}},
      {"ParaboloidAndPlane",
       {SurfaceOf("r*cos(s)", "r*sin(s)", "r*r-2", "0", "2", "0", "6.2832"),
        SurfaceOf("r", "s", "0.3*r+0.4", "-2.2", "2.2", "-2.2", "2.2")}},
      {"LinkedTori",
       {SurfaceOf("(2+0.7*cos(s))*cos(r)", "(2+0.7*cos(s))*sin(r)", "0.7*sin(s)", "0", "6.2832", "0",
                  "6.2832"),
        SurfaceOf("2+(2+0.7*cos(s))*cos(r)", "0.7*sin(s)", "(2+0.7*cos(s))*sin(r)", "0", "6.2832", "0",
                  "6.2832")}},
      {"SphereAndCylinder",
       {SurfaceOf("2*cos(r)*cos(s)", "2*sin(r)*cos(s)", "2*sin(s)", "0", "6.2832", "-1.5708", "1.5708"),
        SurfaceOf("s", "cos(r)", "sin(r)", "0", "6.2832", "-3.5", "3.5")}},
      {"KleinBottle",
       {SurfaceOf("(2+cos(r/2)*sin(s)-sin(r/2)*sin(2*s))*cos(r)",
                  "(2+cos(r/2)*sin(s)-sin(r/2)*sin(2*s))*sin(r)", "sin(r/2)*sin(s)+cos(r/2)*sin(2*s)", "0",
                  "6.2832", "0", "6.2832")}},
  };
}

// The triangles of every surface of the scene at cells x cells, in a width x height picture
// whose window fits them all. Surface k fills with 2k (front side) and 2k + 1 (back side);
// Sources count on across the surfaces. Empty when a surface cannot be evaluated.
inline std::vector<DepthTriangle> SceneTriangles(const DepthScene& scene, int cells, int width, int height) {
  SceneOptions options;
  options.CurvesR = options.CurvesS = cells;
  options.BothEnds = true;
  auto draw = std::make_unique<TDraw3D>();
  std::vector<std::shared_ptr<const SurfaceGrid>> grids;
  for (const FieldTexts& fields : scene.Surfaces) {
    auto grid = SampleSurface(*draw, fields, options, nullptr, 1);
    if (grid == nullptr || !grid->Complete()) return {};
    grids.push_back(std::move(grid));
  }
  // The window: the projected samples with a margin, in the picture's proportions.
  double u1 = 1e300, u2 = -1e300, v1 = 1e300, v2 = -1e300;
  for (const auto& grid : grids) {
    for (const TPoint3D& p : grid->Points) {
      const TPlanePoint q = draw->Project(p);
      u1 = std::min(u1, q.U), u2 = std::max(u2, q.U), v1 = std::min(v1, q.V), v2 = std::max(v2, q.V);
    }
  }
  const double perPixel = 1.1 * std::max((u2 - u1) / width, (v2 - v1) / height);
  const double cu = (u1 + u2) / 2, cv = (v1 + v2) / 2;
  draw->InitImage(width, height);
  draw->SetWindow(cu - perPixel * width / 2, cu + perPixel * width / 2, cv - perPixel * height / 2,
                  cv + perPixel * height / 2);
  std::vector<DepthTriangle> triangles;
  for (size_t k = 0; k < grids.size(); ++k) {
    std::vector<DepthTriangle> more =
        GridTriangles(*draw, *grids[k], static_cast<uint32_t>(triangles.size()));
    for (DepthTriangle& t : more) t.Fill += 2 * static_cast<uint32_t>(k);
    triangles.insert(triangles.end(), more.begin(), more.end());
  }
  return triangles;
}

}  // namespace axo::test
