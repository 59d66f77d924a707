// The view core: clearing the raster, line drawing in pixels per second, one curve of the
// sweep, and building the projection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "view/draw3d.h"

namespace axo {
namespace {

std::unique_ptr<TDraw3D> MakeView() {
  auto view = std::make_unique<TDraw3D>();
  view->InitImage(kViewImageWidth, kViewImageHeight);
  view->ClearImage(255, 255, 255);
  return view;
}

void BM_ClearImage(benchmark::State& state) {
  auto view = MakeView();
  for (auto _ : state) {
    view->ClearImage(255, 255, 255);
    benchmark::DoNotOptimize(view->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kViewImageWidth * kViewImageHeight);
}
BENCHMARK(BM_ClearImage);

// One line of each of the nine cases, short (length 8) or long (length range(1)).
struct LineShape {
  int32_t dx, dy;  // from the start point; x never decreases except for the vertical cases
};
constexpr LineShape kShapes[] = {
    {0, 1},   // vertical, down
    {0, -1},  // vertical, up
    {1, 0},   // horizontal
    {1, 1},   // diagonal, down
    {1, -1},  // diagonal, up
    {1, 3},   // steep, down
    {3, 1},   // shallow, down
    {1, -3},  // steep, up
    {3, -1},  // shallow, up
};
constexpr const char* kShapeNames[] = {"VerticalDown", "VerticalUp", "Horizontal",
                                       "DiagonalDown", "DiagonalUp", "SteepDown",
                                       "ShallowDown",  "SteepUp",    "ShallowUp"};

void BM_DrawLine2D(benchmark::State& state) {
  const LineShape shape = kShapes[state.range(0)];
  const int32_t length = static_cast<int32_t>(state.range(1));  // pixels along the major axis, less one
  const int32_t major = std::max(std::abs(shape.dx), std::abs(shape.dy));
  const TPixelPoint p1{10, 220};
  const TPixelPoint p2{p1.X + shape.dx * length / major, p1.Y + shape.dy * length / major};
  auto view = MakeView();
  for (auto _ : state) {
    view->DrawLine2D(p1, p2, 255, 0, 0);
    benchmark::DoNotOptimize(view->Bits());
  }
  state.SetItemsProcessed(state.iterations() * (length + 1));
  state.SetLabel(kShapeNames[state.range(0)]);
}
BENCHMARK(BM_DrawLine2D)->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {8, 198}});

// One curve of the default surface: 51 points on the default window and projection.
void BM_DrawPolyline3D(benchmark::State& state) {
  auto view = MakeView();
  view->SetWindow(-7, 7, -4.2, 4.2);
  view->SetAxonometry(30, 20);
  TPointArray points{};
  for (int k = 0; k <= 50; ++k) {
    const double s = -3 + 6.0 * k / 50;
    points[k] = {1.5, s, std::sin(1.5 * s) * std::cos(s), 0};
  }
  for (auto _ : state) {
    view->DrawPolyline3D(points, 51, 255, 0, 0);
    benchmark::DoNotOptimize(view->Bits());
  }
  state.SetItemsProcessed(state.iterations() * 50);  // segments
}
BENCHMARK(BM_DrawPolyline3D);

void BM_SetAxonometry(benchmark::State& state) {
  auto view = MakeView();
  for (auto _ : state) {
    view->SetAxonometry(30, 20);
    benchmark::DoNotOptimize(view->AxisXu);
  }
}
BENCHMARK(BM_SetAxonometry);

}  // namespace
}  // namespace axo
