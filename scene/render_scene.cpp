#include "scene/render_scene.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/fp_fault.h"
#include "scene/fit.h"
#include "scene/hidden_lines.h"
#include "sweep/set_y2.h"

namespace axo {
namespace {

SweepParams ParamsFor(const SceneOptions& options) {
  SweepParams params;
  params.StepsR = options.CurvesR;
  params.StepsS = options.CurvesS;
  params.BothEnds = options.BothEnds;
  params.Line = {options.Color.R, options.Color.G, options.Color.B};
  params.Background = {options.Background.R, options.Background.G, options.Background.B};
  return params;
}

// A raster of the asked size, in the background colour; one of that size is left as it is,
// as Start leaves the view window's until it clears it.
void PrepareRaster(TDraw3D& draw, const SceneOptions& options) {
  if (draw.ImageWidth() == options.Width && draw.ImageHeight() == options.Height) return;
  draw.InitImage(options.Width, options.Height);
  const Rgb& b = options.Background;
  draw.ClearImage(b.R, b.G, b.B);
}

std::string RealText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Sets the window fields to the window that fits the first sweep's samples (all of them, or
// those taken before a message or fault: the drawing then stops at the same sample).
void FitFields(TDraw3D& draw, FieldTexts& fields, const SceneOptions& options) {
  FieldTexts sampled = fields;
  const FieldTexts defaults;
  // Any window will do for sampling; the given one may be one that cannot be drawn.
  sampled.X1 = defaults.X1, sampled.X2 = defaults.X2, sampled.Y1 = defaults.Y1, sampled.Y2 = defaults.Y2;
  SweepParams params = ParamsFor(options);
  params.RasterCurves = false;
  params.FirstSweepOnly = true;
  ProjectingHost host(draw);
  try {
    Plocha(draw, sampled, host, params);
  } catch (const FpFault&) {
    // The drawing meets the same fault at the same sample.
  }
  if (host.Box.Empty) {  // nothing to fit: the default window
    fields.X1 = defaults.X1, fields.X2 = defaults.X2, fields.Y1 = defaults.Y1;
    fields.Y2 = SetY2(draw, fields.X1, fields.X2, fields.Y1, options.Width, options.Height);
    return;
  }
  const DrawingWindow window = FitWindow(host.Box, options.Width, options.Height);
  fields.X1 = RealText(window.X1);
  fields.X2 = RealText(window.X2);
  fields.Y1 = RealText(window.Y1);
  fields.Y2 = RealText(window.Y2);
}

void PrepareWindow(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options) {
  if (options.Fit) {
    FitFields(draw, fields, options);
  } else if (!y2Given) {
    // Until the upper edge is derived it keeps the field's text.
    fields.Y2 = SetY2(draw, fields.X1, fields.X2, fields.Y1, options.Width, options.Height);
  }
}

bool InRaster(const TDraw3D& draw, const TPixelPoint& p) {
  return p.X >= 0 && p.X < draw.ImageWidth() && p.Y >= 0 && p.Y < draw.ImageHeight();
}

// The projections and roundings that DrawPolyline3D makes for a curve, for their faults: the
// first to fault is the first in its order. It makes each point's twice, in the order first
// point, second point, then their roundings, segment after segment; a repeat cannot fault.
void ProjectCurve(const TDraw3D& draw, const TPoint3D* points, int count) {
  if (count < 2) return;  // no segment
  const TPlanePoint first = draw.Project(points[0]);
  const TPlanePoint second = draw.Project(points[1]);
  draw.PixelX(first.U);
  draw.PixelY(first.V);
  draw.PixelX(second.U);
  draw.PixelY(second.V);
  for (int k = 2; k < count; ++k) {
    const TPlanePoint next = draw.Project(points[k]);
    draw.PixelX(next.U);
    draw.PixelY(next.V);
  }
}

// What the second sweep projects that the first did not, for its faults: with one value of s
// the first sweep's curves hold one sample each and project nothing, and the second sweep's
// one curve, the grid's column, projects the points.
void ProjectLeftToTheSecondSweep(const TDraw3D& draw, const SurfaceGrid& grid) {
  if (grid.CountS == 1) ProjectCurve(draw, grid.Points.data(), std::min(grid.CountR, kMaxCurveSamples));
}

SampleCache::Key CacheKey(const FieldTexts& fields, const SceneOptions& options) {
  return {fields.RovX, fields.RovY, fields.RovZ,     fields.R1,       fields.R2,
          fields.S1,   fields.S2,   options.CurvesR, options.CurvesS, options.BothEnds};
}

// Stands between the sweep and the caller's host: passes everything on, and at each curve
// does what the scene needs of it before the host hears of it.
class SceneHost final : public SweepHost {
 public:
  struct Tasks {
    LineSink* Lines = nullptr;     // draw each curve here, telling these lines
    bool Project = false;          // project each curve as the drawing would, raising its faults
    bool Record = false;           // keep the first sweep's samples as the grid
    int ExpectedRows = 0;          // rows the grid will most likely have, to reserve room for
    bool QuietFirstSweep = false;  // the host heard of the first sweep already
    bool CountedValues = false;    // the run counts its values (both ends)
  };

  SceneHost(TDraw3D& draw, SweepHost& host, const Tasks& tasks, const Rgb& color)
      : draw_(draw), host_(host), tasks_(tasks), color_(color) {}

  void ShowView() override { host_.ShowView(); }
  void RepaintImage() override { host_.RepaintImage(); }
  void ProcessMessages() override { host_.ProcessMessages(); }
  void ShowMessage(const std::string& message) override { host_.ShowMessage(message); }
  void SampleTaken(const SampleInfo& sample) override {
    samples_ = sample.Index + 1;
    if (!Quiet(sample.Sweep)) host_.SampleTaken(sample);
  }
  void CurveDrawn(int sweep, int curve) override {
    if (tasks_.Lines != nullptr) DrawCurve();
    if (tasks_.Project) ProjectCurve(draw_, draw_.CurvePoints.data(), samples_);
    if (tasks_.Record && sweep == 1) RecordRow();
    if (!Quiet(sweep)) host_.CurveDrawn(sweep, curve);
  }
  bool ContinueEndless() override {
    const bool goOn = host_.ContinueEndless();
    if (goOn) gridBroken_ = true;  // the same row again and again: no grid to keep
    return goOn;
  }

  // The first sweep's curves held every value of s: the second sweep takes exactly the
  // grid's points.
  bool RowsWhole() const { return !rowsCut_; }

  // The grid of the first sweep, when every row had the same number of samples.
  bool TakeGrid(SurfaceGrid& grid) {
    if (gridBroken_ || rows_ == 0) return false;
    grid.CountR = rows_;
    grid.CountS = columns_;
    grid.Points = std::move(points_);
    return true;
  }

 private:
  bool Quiet(int sweep) const { return tasks_.QuietFirstSweep && sweep == 1; }

  // The segments of the curve as DrawPolyline3D puts them into the raster, each also told
  // to the sink; a segment follows on from the one before unless that one was left out.
  void DrawCurve() {
    const uint8_t r = color_.R, g = color_.G, b = color_.B;
    bool joined = false;
    for (int k = 0; k + 1 < samples_; ++k) {
      const TPlanePoint a = draw_.Project(draw_.CurvePoints[k]);
      const TPlanePoint c = draw_.Project(draw_.CurvePoints[k + 1]);
      const TPixelPoint p{draw_.PixelX(a.U), draw_.PixelY(a.V)};
      const TPixelPoint q{draw_.PixelX(c.U), draw_.PixelY(c.V)};
      if (!InRaster(draw_, p) || !InRaster(draw_, q)) {
        joined = false;
        continue;
      }
      draw_.DrawLine2D(p, q, r, g, b);
      tasks_.Lines->Piece(p, q, color_, joined);
      joined = true;
    }
  }

  void RecordRow() {
    if (gridBroken_) return;
    // A full curve whose next value of s is still within the limit was cut short: the
    // second sweep then reaches values of s beyond the grid.
    if (samples_ == kMaxCurveSamples && !tasks_.CountedValues && draw_.VarS <= draw_.S2) rowsCut_ = true;
    if (rows_ == 0) {
      columns_ = samples_;
      // Growing by copies would touch every page about twice.
      points_.reserve(static_cast<size_t>(columns_) * std::max(tasks_.ExpectedRows, 1));
    }
    if (samples_ != columns_) {  // only a nested run can change the limits between rows
      gridBroken_ = true;
      points_.clear();
      return;
    }
    points_.insert(points_.end(), draw_.CurvePoints.begin(), draw_.CurvePoints.begin() + samples_);
    ++rows_;
  }

  TDraw3D& draw_;
  SweepHost& host_;
  Tasks tasks_;
  Rgb color_;
  int samples_ = 0;  // of the curve being taken
  std::vector<TPoint3D> points_;
  int rows_ = 0, columns_ = 0;
  bool gridBroken_ = false;
  bool rowsCut_ = false;
};

}  // namespace

SceneOutcome RenderScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                         SweepHost& host, LineSink* lines, SampleCache* cache) {
  PrepareRaster(draw, options);
  PrepareWindow(draw, fields, y2Given, options);
  SweepParams params = ParamsFor(options);
  SceneOutcome outcome;
  if (!options.Hidden && lines == nullptr) {
    outcome.Sweep = Plocha(draw, fields, host, params);
    return outcome;
  }
  if (cache != nullptr && lines != nullptr) cache = nullptr;  // the sink hears of every curve
  const SampleCache::Key key = cache != nullptr ? CacheKey(fields, options) : SampleCache::Key{};
  if (const SurfaceGrid* kept = cache != nullptr ? cache->Find(key) : nullptr) {
    params.SetUpOnly = true;
    outcome.Sweep = Plocha(draw, fields, host, params);
    if (outcome.Sweep != SweepOutcome::Completed) return outcome;
    // The run sampled these points before without a message; only the view is new. The
    // second sweep projects the same points.
    for (int i = 0; i < kept->CountR; ++i) ProjectCurve(draw, &kept->At(i, 0), kept->CountS);
    ProjectLeftToTheSecondSweep(draw, *kept);
    DrawHiddenLines(draw, *kept, options.Color, options.HiddenColor, nullptr);
    outcome.HiddenDrawn = true;
    host.RepaintImage();
    return outcome;
  }
  // The scene puts the lines into the raster itself.
  params.RasterCurves = false;
  SceneHost::Tasks tasks;
  if (options.Hidden) {
    tasks.Project = true;
    tasks.Record = true;
    tasks.ExpectedRows = options.CurvesR + 1;
  } else {
    tasks.Lines = lines;
  }
  tasks.CountedValues = options.BothEnds;
  // The host of a cache need not hear of every sample: the second sweep, which only takes the
  // grid's points again, is left out.
  params.FirstSweepOnly = cache != nullptr;
  SurfaceGrid grid;
  bool rowsWhole = false;
  const auto run = [&] {
    SceneHost scene(draw, host, tasks, options.Color);
    outcome.Sweep = Plocha(draw, fields, scene, params);
    rowsWhole = scene.RowsWhole();
    return options.Hidden && outcome.Sweep == SweepOutcome::Completed && scene.TakeGrid(grid);
  };
  bool whole = run();
  // Unless the first sweep cut its curves short: then the second reaches points beyond the
  // grid, and the whole drawing is made after all, the host hearing only of its second sweep.
  if (whole && params.FirstSweepOnly && !rowsWhole) {
    params.FirstSweepOnly = false;
    tasks.QuietFirstSweep = true;
    whole = run();
  }
  if (whole) {
    if (params.FirstSweepOnly) ProjectLeftToTheSecondSweep(draw, grid);
    DrawHiddenLines(draw, grid, options.Color, options.HiddenColor, lines);
    outcome.HiddenDrawn = true;
    host.RepaintImage();  // the curves' repaints showed the background: now the picture
    // Any drawing of the same samples completes as this one did.
    if (cache != nullptr && rowsWhole) cache->Keep(key, std::move(grid));
  }
  return outcome;
}

SweepOutcome EvaluateSurface(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                             SweepHost& host, SurfaceGrid& grid) {
  grid = SurfaceGrid{};
  PrepareRaster(draw, options);
  PrepareWindow(draw, fields, y2Given, options);
  SweepParams params = ParamsFor(options);
  params.RasterCurves = false;
  params.FirstSweepOnly = true;
  SceneHost::Tasks tasks;
  tasks.Project = true;
  tasks.Record = true;
  tasks.ExpectedRows = options.CurvesR + 1;
  SceneHost scene(draw, host, tasks, options.Color);
  const SweepOutcome outcome = Plocha(draw, fields, scene, params);
  if (outcome != SweepOutcome::Completed || !scene.TakeGrid(grid)) {
    grid = SurfaceGrid{};
    return outcome;
  }
  ProjectLeftToTheSecondSweep(draw, grid);
  return outcome;
}

}  // namespace axo
