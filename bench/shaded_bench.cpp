// Shaded pictures of the default torus, whole, at 50 and 200 curves each way: the raster alone,
// and with the fills put in back-to-front order for a vector file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/render_scene.h"

namespace axo {
namespace {

class QuietHost : public SweepHost {
 public:
  void ShowMessage(const std::string&) override {}
};

Settings ShadedTorus(int curves) {
  Settings settings;
  for (const auto& [name, value] :
       {std::pair{"r2", "6.2832"}, std::pair{"s1", "0"}, std::pair{"s2", "6.2832"},
        std::pair{"both-ends", "true"}, std::pair{"fit", "true"}, std::pair{"fill", "z"}}) {
    SetSetting(settings, name, value);
  }
  SetSetting(settings, "curves", std::to_string(curves));
  return settings;
}

void BM_ShadedPicture(benchmark::State& state, bool vector) {
  auto draw = std::make_unique<TDraw3D>();
  QuietHost host;
  for (auto _ : state) {
    Settings settings = ShadedTorus(static_cast<int>(state.range(0)));
    std::vector<FilledPolygon> polygons;
    RenderRequest request;
    request.ReportSamples = false;
    if (vector) request.Polygons = &polygons;
    if (RenderPicture(*draw, settings, host, request).Sweep != SweepOutcome::Completed) {
      state.SkipWithError("drawing incomplete");
      return;
    }
    benchmark::DoNotOptimize(draw->Bits());
    state.counters["polygons"] = static_cast<double>(polygons.size());
  }
}
BENCHMARK_CAPTURE(BM_ShadedPicture, Raster, false)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShadedPicture, VectorOrder, true)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace axo
