#include "scene/render_scene.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "runtime/fp_fault.h"
#include "runtime/number_text.h"
#include "scene/evaluate_surface.h"
#include "scene/fit.h"
#include "scene/grid_drawing.h"
#include "scene/hidden_lines.h"
#include "scene/shaded_surfaces.h"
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

// Hears nothing: the set-up for sampling only.
class SilentHost final : public SweepHost {
 public:
  void ShowMessage(const std::string&) override {}
};

std::array<std::string, 3> FormulasOf(const FieldTexts& fields) {
  return {fields.RovX, fields.RovY, fields.RovZ};
}

// The grid of a run that SetUp prepared in draw: the one kept for its key, or evaluated (and
// kept) now.
std::shared_ptr<const SurfaceGrid> GridFor(const TDraw3D& draw, const SweepRun& run, const FieldTexts& fields,
                                           SampleCache* cache, int threads) {
  std::optional<SampleCache::Key> key;
  if (cache != nullptr) {
    key = SampleCache::KeyOf(draw, FormulasOf(fields), run.Params());
    if (auto kept = cache->Find(*key)) return kept;
  }
  auto grid = std::make_shared<const SurfaceGrid>(EvaluateGrid(draw, run.Programs(), run.Params(), threads));
  if (key) cache->Keep(*key, grid);
  return grid;
}

// Sets the window fields to the window that fits the box, or to the default window when there is
// nothing to fit.
void SetWindowAround(TDraw3D& draw, FieldTexts& fields, const ProjectedBox& box, const SceneOptions& options,
                     const std::optional<PictureMargins>& margins = std::nullopt) {
  if (box.Empty) {
    const FieldTexts defaults;
    fields.X1 = defaults.X1, fields.X2 = defaults.X2, fields.Y1 = defaults.Y1;
    fields.Y2 = SetY2(draw, fields.X1, fields.X2, fields.Y1, options.Width, options.Height);
    return;
  }
  SetFittedWindow(fields, margins ? FitWindow(box, options.Width, options.Height, *margins)
                                  : FitWindow(box, options.Width, options.Height));
}

// Sets the window fields to the window that fits the first sweep's samples (all of them, or
// those taken before a message or fault: the drawing then stops at the same sample). Returns the
// grid it sampled, if it got so far.
std::shared_ptr<const SurfaceGrid> FitFields(TDraw3D& draw, FieldTexts& fields, const SceneOptions& options,
                                             const RenderRequest& request) {
  std::shared_ptr<const SurfaceGrid> grid;
  ProjectedBox box;
  try {
    grid = SampleSurface(draw, fields, options, request.Cache, request.Threads);
    if (grid != nullptr) box = GridBox(draw, *grid);
  } catch (const FpFault&) {
    // The drawing meets the same fault at the same step.
  }
  SetWindowAround(draw, fields, box, options);
  return grid;
}

// Derives the upper edge for the picture's size unless it was given.
void DeriveY2(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options) {
  // Until the upper edge is derived it keeps the field's text.
  if (!y2Given) fields.Y2 = SetY2(draw, fields.X1, fields.X2, fields.Y1, options.Width, options.Height);
}

// Each curve's segments drawn as the polyline is, and told to the sink; a segment follows on
// from the one before unless that one was left out.
class DrawAndTell final : public CurveAction {
 public:
  DrawAndTell(LineSink& sink, const Rgb& color) : sink_(sink), color_(color) {}
  void CurveTaken(TDraw3D& draw, int, int, int n) override {
    bool joined = false;
    draw.VisitPolyline(draw.CurvePoints.data(), n, [&](const TPixelPoint& p, const TPixelPoint& q) {
      if (!InRaster(draw, p) || !InRaster(draw, q)) {
        joined = false;
        return;
      }
      draw.DrawLine2D(p, q, color_.R, color_.G, color_.B);
      sink_.Piece(p, q, color_, joined);
      joined = true;
    });
  }

 private:
  static bool InRaster(const TDraw3D& draw, const TPixelPoint& p) {
    return p.X >= 0 && p.X < draw.ImageWidth() && p.Y >= 0 && p.Y < draw.ImageHeight();
  }
  LineSink& sink_;
  Rgb color_;
};

// Projects each curve as its drawing would, for the faults it meets, and draws nothing. The
// curves of constant s through a grid whose rows were drawn hold points already projected.
class CheckOnly final : public CurveAction {
 public:
  explicit CheckOnly(const SurfaceGrid* grid) : grid_(grid) {}
  void CurveTaken(TDraw3D& draw, int sweep, int curve, int n) override {
    if (grid_ != nullptr && sweep == 2 && curve < grid_->CountS && grid_->CountS >= 2) return;
    draw.VisitPolyline(draw.CurvePoints.data(), n, [](const TPixelPoint&, const TPixelPoint&) {});
  }

 private:
  const SurfaceGrid* grid_;
};

bool ExactStart(const SceneOptions& options) {
  return options.IsDefault();
}

// The grid path of RenderScene and EvaluateSurface; draws the hidden-line picture when asked.
SceneOutcome DrawFromGrid(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                          SweepHost& host, const RenderRequest& request, bool picture) {
  PrepareRaster(draw, options);
  std::shared_ptr<const SurfaceGrid> sampled;
  if (options.Fit) {
    sampled = FitFields(draw, fields, options, request);
  } else {
    DeriveY2(draw, fields, y2Given, options);
  }
  SceneOutcome outcome;
  SweepRun run(draw, host, ParamsFor(options));
  outcome.Sweep = run.SetUp(fields);
  if (outcome.Sweep != SweepOutcome::Completed) return outcome;
  // The sampling for the fit read the same formulas and limits.
  outcome.Grid = sampled != nullptr ? sampled : GridFor(draw, run, fields, request.Cache, request.Threads);
  const SurfaceGrid& grid = *outcome.Grid;
  const bool hidden = options.Hidden || !picture;
  CheckOnly check(&grid);
  std::optional<DrawAndTell> tell;
  GridDrawing how;
  how.ReportSamples = request.ReportSamples;
  if (hidden) {
    how.Action = &check;
  } else if (request.Lines != nullptr) {
    how.Action = &tell.emplace(*request.Lines, options.Color);
  }
  outcome.Sweep = DrawGrid(draw, grid, host, how);
  outcome.EndSweep = grid.Stop.Stopped() ? 1 : 2;
  if (picture && options.Hidden && outcome.Sweep == SweepOutcome::Completed) {
    DrawHiddenLines(draw, grid, options.Color, options.HiddenColor, request.Lines);
    outcome.HiddenDrawn = true;
    host.RepaintImage();  // the curves' repaints showed the background: now the picture
  }
  return outcome;
}

// Keeps the rows of the first sweep as they are taken, and checks each curve for the faults its
// drawing would meet: Start with hidden lines.
class RecordRows final : public CurveAction {
 public:
  explicit RecordRows(int expectedRows) : expectedRows_(expectedRows) {}

  void CurveTaken(TDraw3D& draw, int sweep, int, int n) override {
    if (sweep == 1) Record(draw, n);
    draw.VisitPolyline(draw.CurvePoints.data(), n, [](const TPixelPoint&, const TPixelPoint&) {});
  }

  // The grid of the first sweep, when every row had the same number of samples.
  bool TakeGrid(SurfaceGrid& grid) {
    if (broken_ || rows_ == 0) return false;
    grid.CountR = rows_;
    grid.CountS = columns_;
    grid.Points = std::move(points_);
    return true;
  }

 private:
  void Record(const TDraw3D& draw, int n) {
    if (broken_) return;
    // A course of r without a stall has at most about 1.5 N + 2 values: more rows come only from
    // an endless drawing that goes on, whose grid is never drawn.
    if (rows_ > 2 * kMaxSweepSteps + 2) {
      broken_ = true;
      points_ = {};
      return;
    }
    if (rows_ == 0) {
      columns_ = n;
      // Growing by copies would touch every page about twice.
      points_.reserve(static_cast<size_t>(columns_) * std::max(expectedRows_, 1));
    }
    if (n != columns_) {  // only a nested run can change the limits between rows
      broken_ = true;
      points_.clear();
      return;
    }
    points_.insert(points_.end(), draw.CurvePoints.begin(), draw.CurvePoints.begin() + n);
    ++rows_;
  }

  int expectedRows_;
  std::vector<TPoint3D> points_;
  int rows_ = 0, columns_ = 0;
  bool broken_ = false;
};

// The window fields of a picture of several surfaces: fitted to the first sweeps' samples of all
// of them (up to the first message or fault, where the drawing ends too), or the upper edge
// derived.
void PrepareSurfacesWindow(TDraw3D& draw, Settings& picture, const RenderRequest& request, const Font* font) {
  const SceneOptions& options = picture.Options;
  if (!options.Fit) {
    DeriveY2(draw, picture.Fields, picture.Y2Given, options);
    return;
  }
  ProjectedBox box;
  std::vector<std::shared_ptr<const SurfaceGrid>> grids;
  for (size_t k = 0; k < SurfaceCount(picture); ++k) {
    const Settings surface = SurfaceSettings(picture, k);
    std::shared_ptr<const SurfaceGrid> grid;
    try {
      grid = SampleSurface(draw, surface.Fields, surface.Options, request.Cache, request.Threads);
    } catch (const FpFault&) {
      break;  // the drawing meets the same fault at the same step
    }
    if (grid == nullptr) break;
    const ProjectedBox part = GridBox(draw, *grid);
    if (!part.Empty) {
      box.Add(part.MinU, part.MinV);
      box.Add(part.MaxU, part.MaxV);
    }
    grids.push_back(grid);
    if (grid->Stop.Stopped()) break;
  }
  if (font == nullptr) {
    SetWindowAround(draw, picture.Fields, box, options);
    return;
  }
  // A figure fits its box, which holds every sample, and keeps room around it for the texts.
  const FigureInput input = FigureInputOf(picture, grids);
  AddFigureBox(draw, options, input, box);
  SetWindowAround(draw, picture.Fields, box, options, FigureRoom(options, *font, input));
}

SurfaceLook LookOf(const SceneOptions& options, const SurfaceGrid& grid) {
  SurfaceLook look;
  look.Grid = &grid;
  look.Fill = options.Fill;
  look.Map = static_cast<Colormap>(options.Colormap);
  look.Back = options.Back;
  look.Lines = options.Lines;
  look.Color = options.Color;
  return look;
}

}  // namespace

bool DrawsSurfaces(const Settings& picture) {
  return SurfaceCount(picture) > 1 || AnyFill(picture) || HasFigure(picture.Options);
}

SceneOutcome RenderPicture(TDraw3D& draw, Settings& picture, SweepHost& host, const RenderRequest& request) {
  if (!DrawsSurfaces(picture)) {
    SceneOutcome outcome = RenderScene(draw, picture.Fields, picture.Y2Given, picture.Options, host, request);
    if (outcome.Sweep == SweepOutcome::Completed && outcome.Grid != nullptr) outcome.Grids = {outcome.Grid};
    return outcome;
  }
  const SceneOptions& options = picture.Options;
  std::shared_ptr<const Font> font;
  if (HasFigure(options)) {
    FontLoad load = FigureFont(options);
    if (load.Loaded == nullptr) throw FigureFontError(load.Error);
    font = std::move(load.Loaded);
  }
  PrepareRaster(draw, options);
  // The fit's samples serve the drawing too, kept for this picture when the caller keeps none.
  SampleCache ownCache;
  RenderRequest sampled = request;
  if (sampled.Cache == nullptr) sampled.Cache = &ownCache;
  PrepareSurfacesWindow(draw, picture, sampled, font.get());
  // Surface after surface, as listed: the first message or fault ends the picture there.
  SceneOutcome outcome;
  std::vector<std::shared_ptr<const SurfaceGrid>> grids;
  for (size_t k = 0; k < SurfaceCount(picture); ++k) {
    const Settings surface = SurfaceSettings(picture, k);
    outcome.Surface = static_cast<int>(k);
    host.SurfaceStarted(outcome.Surface);
    try {
      SweepRun run(draw, host, ParamsFor(surface.Options));
      outcome.Sweep = run.SetUp(surface.Fields);
      if (outcome.Sweep != SweepOutcome::Completed) return outcome;
      auto grid = GridFor(draw, run, surface.Fields, sampled.Cache, request.Threads);
      CheckOnly check(grid.get());
      GridDrawing how;
      how.ReportSamples = request.ReportSamples;
      how.Action = &check;
      outcome.Sweep = DrawGrid(draw, *grid, host, how);
      outcome.EndSweep = grid->Stop.Stopped() ? 1 : 2;
      if (outcome.Sweep != SweepOutcome::Completed) return outcome;
      grids.push_back(std::move(grid));
    } catch (const FpFault& fault) {
      throw SurfaceFault(fault.Kind(), outcome.Surface);
    }
  }
  std::vector<SurfaceLook> looks;
  for (size_t k = 0; k < grids.size(); ++k)
    looks.push_back(LookOf(SurfaceSettings(picture, k).Options, *grids[k]));
  PictureLook look;
  look.Light = options.Light;
  look.Smooth = options.Shading == 1;
  look.Hidden = options.Hidden;
  look.HiddenColor = options.HiddenColor;
  look.Background = options.Background;
  const Rgb& b = options.Background;
  draw.ClearImage(b.R, b.G, b.B);
  FigureFrame frame;
  if (font != nullptr) {
    frame = LayOutFigure(draw, options, *font, FigureInputOf(picture, grids));
    DrawFigureBack(draw, frame);
  }
  DrawShadedSurfaces(draw, looks, look, request.Lines, request.Polygons);
  if (font != nullptr) {
    DrawFigureFront(draw, frame);
    if (request.Figure != nullptr) request.Figure->emplace(std::move(frame));
  }
  outcome.HiddenDrawn = true;
  outcome.Grid = grids.front();
  outcome.Grids = std::move(grids);
  host.RepaintImage();
  return outcome;
}

void SetFittedWindow(FieldTexts& fields, const DrawingWindow& window) {
  fields.X1 = ExactNumberText(window.X1, kFittedDigits);
  fields.X2 = ExactNumberText(window.X2, kFittedDigits);
  fields.Y1 = ExactNumberText(window.Y1, kFittedDigits);
  fields.Y2 = ExactNumberText(window.Y2, kFittedDigits);
}

std::shared_ptr<const SurfaceGrid> SampleSurface(TDraw3D& draw, const FieldTexts& fields,
                                                 const SceneOptions& options, SampleCache* cache,
                                                 int threads) {
  FieldTexts sampled = fields;
  const FieldTexts defaults;
  sampled.X1 = defaults.X1, sampled.X2 = defaults.X2, sampled.Y1 = defaults.Y1, sampled.Y2 = defaults.Y2;
  SilentHost silent;
  SweepRun run(draw, silent, ParamsFor(options));
  if (run.SetUp(sampled) != SweepOutcome::Completed) return nullptr;
  return GridFor(draw, run, fields, cache, threads);
}

SceneOutcome RenderScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                         SweepHost& host, const RenderRequest& request) {
  // Start's own drawing tells its host of every sample anyway, and is the quickest to a first
  // curve: the host of a quiet drawing ignores the samples.
  if (ExactStart(options) && request.Lines == nullptr && request.Cache == nullptr) {
    return StartScene(draw, fields, y2Given, options, host);
  }
  return DrawFromGrid(draw, fields, y2Given, options, host, request, true);
}

SceneOutcome StartScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                        SweepHost& host) {
  PrepareRaster(draw, options);
  if (options.Fit) {
    FitFields(draw, fields, options, {});
  } else {
    DeriveY2(draw, fields, y2Given, options);
  }
  SceneOutcome outcome;
  SweepRun run(draw, host, ParamsFor(options));
  outcome.Sweep = run.SetUp(fields);
  if (outcome.Sweep != SweepOutcome::Completed) return outcome;
  // Without hidden lines each curve is drawn as it is taken, exactly as by Plocha.
  RecordRows rows(options.CurvesR + 1);
  CurveAction* action = options.Hidden ? &rows : nullptr;
  outcome.EndSweep = 1;
  outcome.Sweep = run.SweepR(action);
  if (outcome.Sweep != SweepOutcome::Completed) return outcome;
  outcome.EndSweep = 2;
  outcome.Sweep = run.SweepS(action);
  if (!options.Hidden) return outcome;
  auto grid = std::make_shared<SurfaceGrid>();
  if (outcome.Sweep == SweepOutcome::Completed && rows.TakeGrid(*grid)) {
    DrawHiddenLines(draw, *grid, options.Color, options.HiddenColor, nullptr);
    outcome.HiddenDrawn = true;
    outcome.Grid = std::move(grid);
    host.RepaintImage();
  }
  return outcome;
}

SceneOutcome EvaluateSurface(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                             SweepHost& host, const RenderRequest& request) {
  return DrawFromGrid(draw, fields, y2Given, options, host, request, false);
}

}  // namespace axo
