// Filled triangles of one or several surfaces, already in picture coordinates, put into an
// order that a painter can follow exactly: painted back to front, every point of the picture
// shows the triangle nearest to the viewer there. Triangles that cross each other, or overlap
// in a cycle, are cut along the line where it matters; pieces that nothing of the picture shows
// may be left out. The result depends on the triangles alone (not on their order, the machine
// or the threads), so vector files of it are the same bytes everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scene/surface_grid.h"
#include "view/draw3d.h"

namespace axo {

struct DepthTriangle {
  // x (pixels, to the right), y (pixels, down), depth (larger is farther from the viewer); depth
  // is taken as linear across the triangle, as an orthographic view makes it.
  std::array<std::array<double, 3>, 3> Corners{};
  uint32_t Fill = 0;    // the caller's colour index (front or back side: the caller decides)
  uint32_t Source = 0;  // the caller's id (surface, cell, triangle): the pieces of one share it
};

struct DepthPolygon {
  std::vector<std::array<double, 2>> Corners;  // x, y around a convex polygon
  uint32_t Fill = 0;
  uint32_t Source = 0;
};

struct PictureBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct DepthOrderOptions {
  // What lies beyond the box is left out and polygons are cut at its sides: give the picture's
  // box. Without it, coordinates are cut at +-2^24 pixels, far beyond any picture.
  std::optional<PictureBox> Clip;
  // Leaves out each polygon that the polygons painted after it cover completely.
  bool LeaveOutHidden = true;
  // Threads that share the work: 0 for every core. The result is the same with any number.
  int Threads = 0;
};

// The polygons back to front. A triangle with a corner that is not finite, or one that covers
// no area (seen edge on, or thinner than 2^-36 of its coordinates), is left out. Decisions are
// taken with tolerances of 2^-36 of the coordinates and depths involved, far above their
// rounding and far below anything a viewer can see: a point where the order is wrong lies that
// close to an edge, or its two depths are that close. Cancellation points are passed on the way.
std::vector<DepthPolygon> PaintersOrder(std::span<const DepthTriangle> triangles,
                                        const DepthOrderOptions& options = {});

// Fill of a triangle of GridTriangles: which side of the surface faces the viewer.
inline constexpr uint32_t kFrontSide = 0;  // the side toward which (dP/dr x dP/ds) points
inline constexpr uint32_t kBackSide = 1;

// The triangles of the grid's cells (whole rows only), two per cell as the hidden-line pass
// splits a cell, in the picture coordinates of draw's projection and window: pixel (k, l)
// covers [k, k + 1] x [l, l + 1], so the picture's box is 0, 0, width, height. Fill is the side
// that faces the viewer; the cell (i, j) gives Sources firstSource + 2 * (i * (CountS - 1) + j)
// and the one after it.
std::vector<DepthTriangle> GridTriangles(const TDraw3D& draw, const SurfaceGrid& grid,
                                         uint32_t firstSource = 0);

}  // namespace axo
