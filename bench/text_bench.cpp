// The text of a figure: a title, three axis names and the tick labels of three axes (about 30
// labels) laid out and filled into a 750 x 450 picture, or written as SVG and PDF paths; with
// the font already read, and with the font read anew as the first picture of a process must.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/figure_frame.h"
#include "scene/render_scene.h"
#include "scene/settings.h"
#include "scene/ticks.h"
#include "text/font.h"
#include "text/text_layout.h"
#include "text/text_raster.h"
#include "text/text_vector.h"
#include "view/draw3d.h"

namespace axo {
namespace {

// The figure's texts, placed roughly where a box's axes put them.
std::vector<LaidOutText> FigureTexts(const Font& font) {
  std::vector<LaidOutText> texts;
  texts.push_back(LayOutText(font, "Torus: x = cos(r)·(4 + 2·cos(s))",
                             {16, HorizontalAnchor::Centre, VerticalAnchor::Top}, {375, 6}));
  // Eleven ticks an axis, 33 labels in all.
  const double ranges[3][2] = {{0, 10}, {-10, 0}, {-1, 1}};
  const char* names[3] = {"x", "y", "z"};
  for (int axis = 0; axis < 3; ++axis) {
    const AxisTicks ticks = NiceTicks(ranges[axis][0], ranges[axis][1], 10);
    for (size_t k = 0; k < ticks.Labels.size(); ++k) {
      const double along = ticks.Labels.size() > 1 ? static_cast<double>(k) / (ticks.Labels.size() - 1) : 0;
      const PathPoint at = axis == 0   ? PathPoint{80 + 300 * along, 420 - 30 * along}
                           : axis == 1 ? PathPoint{400 + 250 * along, 390 + 20 * along}
                                       : PathPoint{60, 350 - 250 * along};
      texts.push_back(
          LayOutText(font, ticks.Labels[k], {11, HorizontalAnchor::Centre, VerticalAnchor::Middle}, at));
    }
    const TextStyle nameStyle{14, HorizontalAnchor::Centre, VerticalAnchor::Middle, axis == 2 ? 90.0 : 0.0};
    texts.push_back(LayOutText(font, names[axis], nameStyle,
                               axis == 0   ? PathPoint{230, 440}
                               : axis == 1 ? PathPoint{530, 425}
                                           : PathPoint{25, 225}));
  }
  return texts;
}

std::unique_ptr<TDraw3D> Picture() {
  auto view = std::make_unique<TDraw3D>();
  view->InitImage(kViewImageWidth, kViewImageHeight);
  view->ClearImage(255, 255, 255);
  return view;
}

void FillFigure(const Font& font, TDraw3D& view) {
  for (const LaidOutText& t : FigureTexts(font)) FillText(RasterOf(view), t, 0, 0, 0);
}

void BM_FigureTextRaster(benchmark::State& state) {
  const FontLoad load = SharedFont();
  if (load.Loaded == nullptr) return state.SkipWithError(load.Error.c_str());
  auto view = Picture();
  state.counters["labels"] = static_cast<double>(FigureTexts(*load.Loaded).size());
  for (auto _ : state) {
    FillFigure(*load.Loaded, *view);
    benchmark::DoNotOptimize(view->Bits());
  }
}
BENCHMARK(BM_FigureTextRaster)->Unit(benchmark::kMillisecond);

// A process's first picture with text reads the font first.
void BM_FigureTextRasterWithFontLoad(benchmark::State& state) {
  auto view = Picture();
  for (auto _ : state) {
    const FontLoad load = LoadFont(kDefaultFontPath);
    if (load.Loaded == nullptr) return state.SkipWithError(load.Error.c_str());
    FillFigure(*load.Loaded, *view);
    benchmark::DoNotOptimize(view->Bits());
  }
}
BENCHMARK(BM_FigureTextRasterWithFontLoad)->Unit(benchmark::kMillisecond);

void BM_FigureTextSvgAndPdf(benchmark::State& state) {
  const FontLoad load = SharedFont();
  if (load.Loaded == nullptr) return state.SkipWithError(load.Error.c_str());
  std::string svg, pdf;
  for (auto _ : state) {
    svg.clear();
    pdf.clear();
    for (const LaidOutText& t : FigureTexts(*load.Loaded)) {
      AppendSvgText(svg, t, 0, 0, 0);
      AppendPdfText(pdf, t, 0, 0, 0);
    }
    benchmark::DoNotOptimize(svg.data());
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(svg.size());
  state.counters["pdf_bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_FigureTextSvgAndPdf)->Unit(benchmark::kMillisecond);

class QuietHost final : public SweepHost {
 public:
  void ShowMessage(const std::string&) override {}
};

// What the frame adds to a PNG of a fitted 50 x 50 shaded torus: its box, ticks, labels, names,
// title and colour bar laid out for the view and drawn into the raster, the font already read.
void BM_FigureFrameRaster(benchmark::State& state) {
  Settings picture;
  for (const auto& [name, value] : {std::pair<const char*, const char*>{"r2", "6.2831853"},
                                    {"s1", "0"},
                                    {"s2", "6.2831853"},
                                    {"both-ends", "true"},
                                    {"fit", "true"},
                                    {"fill", "z"},
                                    {"axes", "box"},
                                    {"title", "Průběh žluté plochy"},
                                    {"colorbar", "true"}}) {
    if (!SetSetting(picture, name, value).empty()) return state.SkipWithError(name);
  }
  const FontLoad load = FigureFont(picture.Options);
  if (load.Loaded == nullptr) return state.SkipWithError(load.Error.c_str());
  auto view = std::make_unique<TDraw3D>();
  QuietHost host;
  const SceneOutcome drawn = RenderPicture(*view, picture, host);
  if (drawn.Sweep != SweepOutcome::Completed) return state.SkipWithError("the torus was not drawn");
  const FigureInput input = FigureInputOf(picture, drawn.Grids);
  for (auto _ : state) {
    const FigureFrame frame = LayOutFigure(*view, picture.Options, *load.Loaded, input);
    DrawFigureBack(*view, frame);
    DrawFigureFront(*view, frame);
    benchmark::DoNotOptimize(view->Bits());
  }
}
BENCHMARK(BM_FigureFrameRaster)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace axo
