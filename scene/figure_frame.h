// The frame of a figure around the surfaces: their bounding box, three ticked and named axes on
// its outer edges, a title and a colour bar, laid out in picture pixels (pixel (i, j) covers
// [i, i + 1] x [j, j + 1]) from the view, so that the raster, SVG and PDF draw the same items.
// The box's edges behind the surfaces are kept apart from those in front: every surface point
// lies inside the box, so an edge of a face farthest from the viewer is behind any surface on
// its ray and can be drawn first.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/fit.h"
#include "scene/scene_options.h"
#include "scene/settings.h"
#include "scene/shading.h"
#include "scene/surface_grid.h"
#include "text/font.h"
#include "text/text_layout.h"
#include "view/draw3d.h"

namespace axo {

// Whether the options ask for anything around the surfaces.
bool HasFigure(const SceneOptions& options);

// The font of the figure's texts (DejaVu Sans unless the options name a file), loaded once per
// process; an error naming the file when it cannot be used.
FontLoad FigureFont(const SceneOptions& options);

// A drawing whose figure's font cannot be used; what() names the file.
class FigureFontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bounding box of points in the surfaces' coordinates.
struct SpaceBox {
  bool Empty = true;
  std::array<double, 3> Min{}, Max{};
  void Add(const TPoint3D& p);  // points with a coordinate that is not finite are left out
  // Coordinate c of corner k, which has coordinate c at its maximum where bit c of k is set.
  double At(int k, int c) const { return (k >> c) & 1 ? Max[c] : Min[c]; }
};

// The box of every finite sample of the grids.
SpaceBox SurfacesBox(std::span<const SurfaceGrid* const> grids);

// What a colour bar shows: the map and the range of the mapped quantity.
struct ColourBarSource {
  Colormap Map = Colormap::Viridis;
  double Low = 0, High = 0;
  std::string Name;  // over the bar
};

// The bar of a fill that maps a quantity to colours (z, r or s), over the range of the quantity's
// finite values in the grid, as the fill spreads the map; none for other fills.
std::optional<ColourBarSource> ColourBarOf(const SurfaceFill& fill, Colormap map, const SurfaceGrid& grid,
                                           const std::string& name);

struct FigureInput {
  SpaceBox Box;
  std::optional<ColourBarSource> Bar;  // a colour bar is drawn when the options ask and this is set
};

// An axis on a box edge: the edge parallel to axis Axis (0 x, 1 y, 2 z) whose other two
// coordinates are their maximum where AtMax says so, from its lower to its upper end.
struct AxisPlacement {
  int Axis = 0;
  std::array<bool, 3> AtMax{};
  PathPoint From{0, 0}, To{0, 0};
  PathPoint Outward{0, 0};  // unit vector in the picture away from the box
};

// A row of the colour bar: pixels [X0, X1) x [Y0, Y1) in one colour.
struct ColourStrip {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  Rgb Color;
};

struct FigureFrame {
  Rgb Ink, Faint;       // the frame's colour, and the lighter one of the box's front edges
  TextPath Back;        // in Ink, before the surfaces: the box's far edges, or the axes alone
  TextPath FrontEdges;  // in Faint, over the surfaces: the box's near edges, dashed
  std::vector<ColourStrip> Strips;
  TextPath Front;  // in Ink, over the surfaces: tick marks, the colour bar's outline and ticks
  std::vector<LaidOutText> Texts;  // in Ink, last
  // For those who check the layout: the axes drawn, and the box's corners in the picture
  // (corner k has coordinate c at its maximum where bit c of k is set).
  std::vector<AxisPlacement> Axes;
  std::array<PathPoint, 8> Corners{};
};

// What the frame of a picture is drawn around: the box of every sample of the surfaces' grids,
// and the colour map of the first surface filled by one, over the range its fill maps.
FigureInput FigureInputOf(const Settings& picture, std::span<const std::shared_ptr<const SurfaceGrid>> grids);

// Adds the projections of the box's corners to a fit's box, when the options draw axes.
void AddFigureBox(const TDraw3D& draw, const SceneOptions& options, const FigureInput& input,
                  ProjectedBox& box);

// The text size in pixels: the options' points (a pixel is a point), or one from the height.
double FigureTextPixels(const SceneOptions& options);

// The room that a fitted window keeps free for the labels, names, title and colour bar.
PictureMargins FigureRoom(const SceneOptions& options, const Font& font, const FigureInput& input);

// The frame for the view and window set in draw. Tick labels that would overlap another text or
// the box are left out (every other one, then every fourth, ...), and so is any text that could
// not be placed clear of the others.
FigureFrame LayOutFigure(const TDraw3D& draw, const SceneOptions& options, const Font& font,
                         const FigureInput& input);

// Draws the items before the surfaces, and those after them, into the raster.
void DrawFigureBack(TDraw3D& draw, const FigureFrame& frame);
void DrawFigureFront(TDraw3D& draw, const FigureFrame& frame);

}  // namespace axo
