// A whole picture with the scene's options: picture size, fitted window, number of curves,
// both limits sampled, colours and hidden-line removal, drawn by the one sweep behind Start.
// With SceneOptions{} it is exactly Start's drawing (SetY2 for the view's size, then Plocha).
// Safe to run on several TDraw3D at once from several threads: it keeps no state of its own.
#pragma once

#include "scene/line_sink.h"
#include "scene/scene_options.h"
#include "scene/surface_grid.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

struct SceneOutcome {
  SweepOutcome Sweep = SweepOutcome::Completed;
  bool HiddenDrawn = false;  // with Hidden: the hidden-line picture was drawn (the run completed)
};

// Draws the picture into draw, in this order:
// - a raster of another size than options.Width x options.Height is made anew, in the
//   background colour;
// - with options.Fit: the first sweep is sampled once (quietly, nothing reported to the
//   host) and fields X1, X2, Y1, Y2 become the fitted window ("%.17g" texts; any given are
//   ignored); a message or fault there leaves the window fitted to the samples taken before
//   it, and the drawing below ends at the same sample in the same way;
//   otherwise, unless y2Given, fields.Y2 is derived by SetY2 for the picture's size;
// - Plocha with the options' steps, counted values (BothEnds) and colours, talking to host
//   as Start does: the same samples, curves, messages, repaints and endless-drawing questions
//   whatever the options;
// - with options.Hidden: the lines are put into the raster only when the run completed,
//   with hidden lines removed (or drawn first in HiddenColor), and the host is asked once more
//   to repaint; otherwise the raster keeps the background.
// lines, when given, receives every piece of line that goes into the raster, in order.
// Floating-point faults leave as axo::FpFault, as from Plocha.
SceneOutcome RenderScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                         SweepHost& host, LineSink* lines = nullptr);

// The surface alone, for writers of meshes: the same preparation as RenderScene (size, fit or
// derived upper edge), then the first sweep only, reported to host as in the drawing, nothing
// put into the raster. grid holds the samples when the result is Completed; otherwise it is
// empty and the result (and the host's message) is that of the drawing at the same sample.
SweepOutcome EvaluateSurface(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                             SweepHost& host, SurfaceGrid& grid);

}  // namespace axo
