// The hidden-line pass on the default torus at 50, 200 and 800 curves per family (the grid
// evaluated beforehand), the whole picture with and without hidden lines, what --fit adds,
// and pictures drawn from kept samples, as during a drag.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "scene/hidden_lines.h"
#include "scene/render_scene.h"

namespace axo {
namespace {

class QuietHost : public SweepHost {
 public:
  void ShowMessage(const std::string&) override {}
};

SceneOptions WithCurves(int curves) {
  SceneOptions options;
  options.CurvesR = curves;
  options.CurvesS = curves;
  return options;
}

// Only the removal: the cells rasterised into the buffers and every segment walked.
void BM_HiddenLinePass(benchmark::State& state) {
  auto draw = std::make_unique<TDraw3D>();
  FieldTexts fields;
  QuietHost host;
  SurfaceGrid grid;
  if (EvaluateSurface(*draw, fields, false, WithCurves(static_cast<int>(state.range(0))), host, grid) !=
      SweepOutcome::Completed) {
    state.SkipWithError("grid incomplete");
    return;
  }
  for (auto _ : state) {
    DrawHiddenLines(*draw, grid, Rgb{255, 0, 0}, std::nullopt, nullptr);
    benchmark::DoNotOptimize(draw->Bits());
  }
  state.counters["cells"] = static_cast<double>(grid.CountR - 1) * (grid.CountS - 1);
}
BENCHMARK(BM_HiddenLinePass)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// The whole picture: both sweeps evaluated as Start evaluates them, then drawn.
// quiet: as the renderer draws without points or summary, nobody hearing of every sample.
void BM_Scene(benchmark::State& state, bool hidden, bool fit, bool quiet) {
  auto draw = std::make_unique<TDraw3D>();
  QuietHost host;
  SceneOptions options = WithCurves(static_cast<int>(state.range(0)));
  options.Hidden = hidden;
  options.Fit = fit;
  for (auto _ : state) {
    FieldTexts fields;
    SampleCache samples;
    if (RenderScene(*draw, fields, false, options, host, nullptr, quiet ? &samples : nullptr).Sweep !=
        SweepOutcome::Completed) {
      state.SkipWithError("drawing incomplete");
    }
    benchmark::DoNotOptimize(draw->Bits());
  }
}
BENCHMARK_CAPTURE(BM_Scene, plain, false, false, false)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, hidden, true, false, false)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, hidden_quiet, true, false, true)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, fit, false, true, false)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// A drag: the view turns by ten degrees and back, every picture drawn from the samples kept
// from the one before.
void BM_SceneFromKeptSamples(benchmark::State& state) {
  auto draw = std::make_unique<TDraw3D>();
  QuietHost host;
  SceneOptions options = WithCurves(static_cast<int>(state.range(0)));
  options.Hidden = true;
  SampleCache samples;
  FieldTexts first;
  RenderScene(*draw, first, false, options, host, nullptr, &samples);  // the samples, kept
  int frame = 0;
  for (auto _ : state) {
    FieldTexts fields;
    fields.Alfa = ++frame % 2 == 0 ? "30" : "40";
    if (RenderScene(*draw, fields, false, options, host, nullptr, &samples).Sweep !=
        SweepOutcome::Completed) {
      state.SkipWithError("drawing incomplete");
    }
    benchmark::DoNotOptimize(draw->Bits());
  }
}
BENCHMARK(BM_SceneFromKeptSamples)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace axo
