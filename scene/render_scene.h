// A whole picture with the scene's options (picture size, fitted window, number of curves, both
// limits sampled, colours, hidden-line removal), composed from the pieces of the drawing behind
// Start. Two ways:
// - RenderScene evaluates the surface ahead into a grid (on every core, or from kept samples)
//   and draws the grid: the same pictures, samples, curves, messages and faults as the sweep.
// - StartScene draws as Start does, curve after curve with the host processing messages in
//   between, so that the desktop's Start with options shows its drawing grow and may nest.
// Without options and outputs beyond the raster, both are exactly Start's drawing (SetY2 for the
// picture's size, then Plocha). Safe to run on several TDraw3D at once from several threads.
#pragma once

#include <memory>
#include <vector>

#include "scene/figure_frame.h"
#include "scene/fit.h"
#include "scene/line_sink.h"
#include "scene/sample_cache.h"
#include "scene/scene_options.h"
#include "scene/settings.h"
#include "scene/shaded_surfaces.h"
#include "scene/surface_grid.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

// The significant digits (at least) of the window texts that a fit writes into the fields.
inline constexpr int kFittedDigits = 17;

// Writes a fitted window into the fields X1, X2, Y1, Y2.
void SetFittedWindow(FieldTexts& fields, const DrawingWindow& window);

struct SceneOutcome {
  SweepOutcome Sweep = SweepOutcome::Completed;
  bool HiddenDrawn = false;  // with Hidden: the hidden-line picture was drawn (the run completed)
  // The sweep in which the drawing ended (1: curves of constant r, 2: of s), 0 before either.
  int EndSweep = 0;
  // The samples the picture was drawn from, when it was drawn from a grid.
  std::shared_ptr<const SurfaceGrid> Grid;
  // In a picture of several surfaces: the one (from 0) at which the drawing ended.
  int Surface = 0;
  // RenderPicture: the grids of every surface, when the picture was drawn whole.
  std::vector<std::shared_ptr<const SurfaceGrid>> Grids;
};

// A floating-point fault met while evaluating one surface of a picture of several surfaces or
// filled ones: the fault, and which surface (from 0) met it.
class SurfaceFault : public FpFault {
 public:
  SurfaceFault(FpFaultKind kind, int surface) noexcept : FpFault(kind), surface_(surface) {}
  int Surface() const noexcept { return surface_; }

 private:
  int surface_;
};

struct RenderRequest {
  // Receives every piece of line that goes into the raster, in order (vector pictures).
  LineSink* Lines = nullptr;
  // Where samples are looked up before they are evaluated, and kept after.
  SampleCache* Cache = nullptr;
  // The host hears of every sample and curve, as from Start (a points file, a summary);
  // otherwise only of messages, and of repaints and message processing once per curve.
  bool ReportSamples = true;
  // Threads that evaluate the grid: 0 for every core.
  int Threads = 0;
  // RenderPicture: receives the filled polygons of the picture back to front (vector pictures).
  std::vector<FilledPolygon>* Polygons = nullptr;
  // RenderPicture: receives the figure's frame drawn around the surfaces (vector pictures).
  std::optional<FigureFrame>* Figure = nullptr;
};

// Draws the picture into draw, in this order:
// - a raster of another size than options.Width x options.Height is made anew, in the
//   background colour;
// - with options.Fit: the fields X1, X2, Y1, Y2 become the window that fits the first sweep's
//   samples (any given are ignored; a message or fault leaves it fitted to the samples before
//   it, and the drawing ends at the same sample in the same way); otherwise, unless y2Given,
//   fields.Y2 is derived by SetY2 for the picture's size;
// - the fields are read and the view set up as Start does (a compilation message ends here);
// - the curves of both sweeps are drawn from the surface's grid in Start's order and colour;
//   with options.Hidden they are only checked for the faults their drawing would meet, and when
//   every curve was taken, the picture is drawn with hidden lines removed (or drawn first in
//   HiddenColor) and the host is asked once more to repaint.
// An endless drawing is stopped after its repeating curve was drawn once. Floating-point faults
// leave as axo::FpFault, as from Plocha; Cancelled as from a cancellation point.
SceneOutcome RenderScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                         SweepHost& host, const RenderRequest& request = {});

// Start's drawing with the scene's options: the size and window prepared as by RenderScene, then
// Plocha with the options' steps, counting and colours, talking to the host as Start does (the
// host is asked whether an endless drawing goes on). With Hidden the curves are sampled and
// checked but not drawn, and the hidden-line picture follows when the run completed.
SceneOutcome StartScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                        SweepHost& host);

// Whether a picture asks for more than the drawing of one surface's curves: several surfaces,
// filled ones, or a figure's frame around them.
bool DrawsSurfaces(const Settings& picture);

// The whole picture of the settings. Without several surfaces and fills, RenderScene of its one
// surface. Otherwise the size and window are prepared as by RenderScene (a fit takes in every
// surface), then each surface is set up, evaluated and checked in turn as RenderScene with Hidden
// does (the host hears that it starts, then of its samples and curves): the first message, fault (as
// SurfaceFault) or endless drawing ends the picture at that surface. When all completed, the picture is drawn
// with DrawShadedSurfaces in the picture's light and shading, and the host asked to repaint.
// A figure's frame (HasFigure) is laid out around them: its far box edges drawn before the
// surfaces, the rest after; with Fit the window takes in the box and keeps room for the texts. A
// figure whose font cannot be used throws FigureFontError before anything is drawn.
SceneOutcome RenderPicture(TDraw3D& draw, Settings& picture, SweepHost& host,
                           const RenderRequest& request = {});

// The grid of the surface that the fields describe, as a drawing with these options samples it:
// the fields are read and the view set up as Start does, with any window (the given one may be
// one that cannot be drawn), then the grid is taken from cache or evaluated (and kept there).
// nullptr when the set-up ends with a compilation message; its faults leave as axo::FpFault.
std::shared_ptr<const SurfaceGrid> SampleSurface(TDraw3D& draw, const FieldTexts& fields,
                                                 const SceneOptions& options, SampleCache* cache = nullptr,
                                                 int threads = 0);

// The surface alone, for meshes: as RenderScene with Hidden, without the picture: the outcome,
// messages and faults are the drawing's, and the grid (complete when the outcome is Completed)
// is returned in the outcome.
SceneOutcome EvaluateSurface(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                             SweepHost& host, const RenderRequest& request = {});

}  // namespace axo
