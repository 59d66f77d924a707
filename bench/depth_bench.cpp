// The exact back-to-front order of filled triangles: the default torus at 200 x 200 cells (and
// at 400 x 400), and at 60 x 60 cells the surfaces that cut each other or themselves, on every
// core and on one thread. The surfaces are evaluated beforehand; the counters tell how many
// polygons and corners a vector file of the order would hold.
#include <benchmark/benchmark.h>

#include <string>

#include "scene/depth_order.h"
#include "tests/depth_scenes.h"

namespace axo {
namespace {

// Arguments: cells across each parameter, threads (0: every core).
void BM_PaintersOrder(benchmark::State& state, const test::DepthScene& scene) {
  const std::vector<DepthTriangle> triangles =
      test::SceneTriangles(scene, static_cast<int>(state.range(0)), kViewImageWidth, kViewImageHeight);
  if (triangles.empty()) {
    state.SkipWithError("surface not evaluated");
    return;
  }
  DepthOrderOptions options;
  options.Clip = PictureBox{0, 0, kViewImageWidth, kViewImageHeight};
  options.Threads = static_cast<int>(state.range(1));
  size_t polygons = 0, corners = 0;
  for (auto _ : state) {
    const std::vector<DepthPolygon> order = PaintersOrder(triangles, options);
    polygons = order.size();
    corners = 0;
    for (const DepthPolygon& p : order) corners += p.Corners.size();
    benchmark::DoNotOptimize(order.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles.size());
  state.counters["polygons"] = static_cast<double>(polygons);
  state.counters["corners"] = static_cast<double>(corners);
}

[[maybe_unused]] const bool registered = [] {
  for (const test::DepthScene& scene : test::DepthScenes()) {
    auto* bench =
        benchmark::RegisterBenchmark(("BM_PaintersOrder/" + scene.Name).c_str(), BM_PaintersOrder, scene);
    bench->Unit(benchmark::kMillisecond);
    if (scene.Name == "Torus") {
      bench->Args({200, 0})->Args({200, 1})->Args({400, 0});
    } else {
      bench->Args({60, 0})->Args({60, 1});
    }
  }
  return true;
}();

}  // namespace
}  // namespace axo
