// The window that fits the projected surface: the box around every projected sample, grown
// by 5 % of its size on each side, centred, with the picture's proportions.
#pragma once

#include <cstdint>
#include <string>

#include "scene/surface_grid.h"
#include "sweep/sweep.h"

namespace axo {

struct ProjectedBox {
  bool Empty = true;
  long double MinU = 0, MaxU = 0, MinV = 0, MaxV = 0;

  void Add(long double u, long double v);
};

// A sweep host that collects the projection of every sample into Box (in extended, unstored:
// a box beyond doubles shows as an overflowing edge) and reports nothing. A curve end is a
// cancellation point, and an endless run is stopped.
class ProjectingHost final : public SweepHost {
 public:
  explicit ProjectingHost(const TDraw3D& draw) : draw_(draw) {}
  void ShowMessage(const std::string&) override {}
  void ProcessMessages() override;
  void SampleTaken(const SampleInfo& sample) override;
  bool ContinueEndless() override { return false; }

  ProjectedBox Box;

 private:
  const TDraw3D& draw_;
};

// The box of the projections of the grid's evaluated samples (those of its first sweep, up to a
// message or fault), in extended, unstored. A cancellation point every few thousand samples.
ProjectedBox GridBox(const TDraw3D& draw, const SurfaceGrid& grid);

struct DrawingWindow {
  double X1, X2, Y1, Y2;
};

// The fitted window for a picture of width x height pixels (box not empty). y2 - y1 is
// (x2 - x1) * height / width as SetY2 forms it, from the stored edges. A box of no size (a
// point) gets a window of width 1, or a sliver of its distance from the origin when that is
// more; no window is narrower than its edges can tell apart. Edges beyond the double range
// raise overflow.
DrawingWindow FitWindow(const ProjectedBox& box, int32_t width, int32_t height);

// Room in pixels kept free on each side of a picture for what is drawn around the surface.
struct PictureMargins {
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// The window that fits the box into the picture less the margins as FitWindow fits it into a
// picture of that size, widened by the margins; the upper edge as FitWindow forms it.
DrawingWindow FitWindow(const ProjectedBox& box, int32_t width, int32_t height,
                        const PictureMargins& margins);

}  // namespace axo
