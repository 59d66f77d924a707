// Hidden-line removal for the curves of a surface grid: only what a viewer sees of the opaque
// surface goes into the raster. Every pixel drawn is a pixel the plain drawing of the same
// curves draws: removal takes pixels away, it never moves or adds one.
#pragma once

#include <optional>

#include "scene/line_sink.h"
#include "scene/scene_options.h"
#include "scene/surface_grid.h"
#include "view/draw3d.h"

namespace axo {

// Draws the curves of the grid with the projection and window mapping that draw holds: the
// rows (curves of constant r), then the columns (curves of constant s, at most 801 samples
// each, as the second sweep caps them). A curve pixel is drawn in color when no cell of the
// grid lies in front of it; with hiddenColor the other pixels are drawn first in that colour.
// lines, when given, receives each run of pixels drawn within a segment. Every cell is an
// opaque quadrilateral, seen from both sides. Memory: 8 bytes per pixel of a band of rows
// (about 256 KB; the whole picture when the grid is denser than the picture's pixels; a
// thread keeps the buffer for its next picture), a few numbers per grid point, cell and
// segment, and with lines one bit per line pixel.
// The bands of rows are drawn on up to threads threads (0: one per core); the picture and the
// lines are the same on any number. A cancellation point (runtime/cancel.h) may stop the pass,
// leaving the picture partly drawn.
void DrawHiddenLines(TDraw3D& draw, const SurfaceGrid& grid, const Rgb& color,
                     const std::optional<Rgb>& hiddenColor, LineSink* lines, int threads = 0);

}  // namespace axo
