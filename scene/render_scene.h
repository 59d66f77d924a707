// A whole picture with the scene's options: picture size, fitted window, number of curves,
// both limits sampled, colours and hidden-line removal, drawn by the one sweep behind Start.
// With SceneOptions{} it is exactly Start's drawing (SetY2 for the view's size, then Plocha).
// Safe to run on several TDraw3D at once from several threads: it keeps no state of its own.
#pragma once

#include <string>
#include <utility>

#include "scene/line_sink.h"
#include "scene/scene_options.h"
#include "scene/surface_grid.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

// The samples of the last complete drawing with hidden lines, kept for the next drawing that
// samples the same: the same formulas, limits, curves and both-ends choice. A drag or a zoom
// changes only the view of the samples, and evaluating them is most of a dense picture's cost.
// Owned by the caller; one drawing at a time may use it.
class SampleCache {
 public:
  struct Key {
    std::string X, Y, Z, R1, R2, S1, S2;
    int CurvesR = 0, CurvesS = 0;
    bool BothEnds = false;
    bool operator==(const Key&) const = default;
  };

  // The samples kept for key, or nullptr.
  const SurfaceGrid* Find(const Key& key) const { return held_ && key == key_ ? &grid_ : nullptr; }
  void Keep(Key key, SurfaceGrid grid) {
    key_ = std::move(key);
    grid_ = std::move(grid);
    held_ = true;
  }
  void Clear() {
    held_ = false;
    grid_ = SurfaceGrid{};
  }

 private:
  bool held_ = false;
  Key key_;
  SurfaceGrid grid_;
};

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
// cache, when given, keeps the samples of a completed drawing with hidden lines, and tells
// that the host need not hear of every sample. A drawing with hidden lines (and without
// lines) then leaves out the second sweep, which takes the first sweep's points again, unless
// s has more values than a curve can hold. A later drawing that finds its samples there reads
// the fields, clears the raster and sets the view as Plocha does, checks every sample's
// projection for the faults the drawing's curves would meet, and draws: the same picture,
// outcome and faults, but the host hears of no sample or curve.
// Floating-point faults leave as axo::FpFault, as from Plocha.
SceneOutcome RenderScene(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                         SweepHost& host, LineSink* lines = nullptr, SampleCache* cache = nullptr);

// The surface alone, for writers of meshes: the same preparation as RenderScene (size, fit or
// derived upper edge), then the first sweep only, reported to host as in the drawing, nothing
// put into the raster. grid holds the samples when the result is Completed; otherwise it is
// empty and the result (and the host's message) is that of the drawing at the same sample.
// With one value of s the points are also projected as the second sweep projects them, so a
// fault that the drawing meets there leaves as from the drawing.
SweepOutcome EvaluateSurface(TDraw3D& draw, FieldTexts& fields, bool y2Given, const SceneOptions& options,
                             SweepHost& host, SurfaceGrid& grid);

}  // namespace axo
