// Pictures of one or several surfaces with filled, lit sides: every surface's cells are split
// into triangles as the hidden-line pass splits them, all surfaces share one depth buffer, so
// each hides the others where it is in front, and the curves are drawn over the fills where
// they are seen. Vector pictures get the same triangles as polygons in an exact back-to-front
// order, so a file shows what the raster shows.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "scene/line_sink.h"
#include "scene/scene_options.h"
#include "scene/shading.h"
#include "scene/surface_grid.h"
#include "view/draw3d.h"

namespace axo {

// How one surface of a picture is drawn.
struct SurfaceLook {
  const SurfaceGrid* Grid = nullptr;
  SurfaceFill Fill;
  Colormap Map = Colormap::Viridis;
  std::optional<Rgb> Back;  // the back side's colour; the front's when unset
  bool Lines = true;        // a filled surface's curves over its fill (an unfilled one's always)
  Rgb Color{255, 0, 0};     // of the curves
};

// What the surfaces of a picture share.
struct PictureLook {
  Lighting Light;
  bool Smooth = false;  // colours blended from the normals at the samples, not one per triangle
  // Unfilled surfaces hide what lies behind them too, as if filled with the background; the
  // parts of curves behind a surface are drawn first in HiddenColor when it is given.
  bool Hidden = false;
  std::optional<Rgb> HiddenColor;
  Rgb Background{255, 255, 255};
};

// A filled polygon of a vector picture, convex, in picture coordinates: pixel (k, l) covers
// [k, k + 1] x [l, l + 1].
struct FilledPolygon {
  std::vector<std::array<double, 2>> Corners;
  Rgb Color;
};

// Draws the surfaces into draw's raster (already cleared to the background) with its view and
// window: the fills of every surface, nearest in front, then the curves of each surface in the
// drawing's order (rows, then columns) wherever no surface lies in front of them. lines, when
// given, receives the drawn runs of the curves; polygons, when given, receives the fills back to
// front. Cancellation points are passed on the way.
void DrawShadedSurfaces(TDraw3D& draw, std::span<const SurfaceLook> surfaces, const PictureLook& picture,
                        LineSink* lines = nullptr, std::vector<FilledPolygon>* polygons = nullptr);

}  // namespace axo
