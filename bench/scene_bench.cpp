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

// Only the removal: the cells rasterised into the buffers and every segment walked, the bands
// on one thread or on every core (threads 0).
void BM_HiddenLinePass(benchmark::State& state) {
  auto draw = std::make_unique<TDraw3D>();
  FieldTexts fields;
  QuietHost host;
  const SceneOutcome evaluated =
      EvaluateSurface(*draw, fields, false, WithCurves(static_cast<int>(state.range(0))), host);
  if (evaluated.Sweep != SweepOutcome::Completed) {
    state.SkipWithError("grid incomplete");
    return;
  }
  const SurfaceGrid& grid = *evaluated.Grid;
  for (auto _ : state) {
    DrawHiddenLines(*draw, grid, Rgb{255, 0, 0}, std::nullopt, nullptr, static_cast<int>(state.range(1)));
    benchmark::DoNotOptimize(draw->Bits());
  }
  state.counters["cells"] = static_cast<double>(grid.CountR - 1) * (grid.CountS - 1);
}
BENCHMARK(BM_HiddenLinePass)
    ->ArgNames({"curves", "threads"})
    ->ArgsProduct({{50, 200, 800}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The whole picture: the grid evaluated ahead on every core, then drawn.
// quiet: as the renderer draws without points or summary, nobody hearing of every sample.
void BM_Scene(benchmark::State& state, bool hidden, bool fit, bool quiet) {
  auto draw = std::make_unique<TDraw3D>();
  QuietHost host;
  SceneOptions options = WithCurves(static_cast<int>(state.range(0)));
  options.Hidden = hidden;
  options.Fit = fit;
  RenderRequest request;
  request.ReportSamples = !quiet;
  for (auto _ : state) {
    FieldTexts fields;
    if (RenderScene(*draw, fields, false, options, host, request).Sweep != SweepOutcome::Completed) {
      state.SkipWithError("drawing incomplete");
    }
    benchmark::DoNotOptimize(draw->Bits());
  }
}

// The same picture drawn as Start draws it, evaluating curve after curve on one thread.
void BM_SceneAsStartDraws(benchmark::State& state, bool hidden) {
  auto draw = std::make_unique<TDraw3D>();
  QuietHost host;
  SceneOptions options = WithCurves(static_cast<int>(state.range(0)));
  options.Hidden = hidden;
  for (auto _ : state) {
    FieldTexts fields;
    if (StartScene(*draw, fields, false, options, host).Sweep != SweepOutcome::Completed) {
      state.SkipWithError("drawing incomplete");
    }
    benchmark::DoNotOptimize(draw->Bits());
  }
}
BENCHMARK_CAPTURE(BM_SceneAsStartDraws, plain, false)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneAsStartDraws, hidden, true)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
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
  RenderRequest request;
  request.Cache = &samples;
  request.ReportSamples = false;
  FieldTexts first;
  RenderScene(*draw, first, false, options, host, request);  // the samples, kept
  int frame = 0;
  for (auto _ : state) {
    FieldTexts fields;
    fields.Alfa = ++frame % 2 == 0 ? "30" : "40";
    if (RenderScene(*draw, fields, false, options, host, request).Sweep != SweepOutcome::Completed) {
      state.SkipWithError("drawing incomplete");
    }
    benchmark::DoNotOptimize(draw->Bits());
  }
}
BENCHMARK(BM_SceneFromKeptSamples)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace axo
