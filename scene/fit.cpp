#include "scene/fit.h"

#include <algorithm>
#include <cmath>

#include "runtime/cancel.h"
#include "runtime/numbers.h"

namespace axo {

void ProjectingHost::ProcessMessages() {
  CancellationPoint();
}

void ProjectingHost::SampleTaken(const SampleInfo& s) {
  TPoint3D p{};
  p.X = s.X, p.Y = s.Y, p.Z = s.Z;
  const TExtendedPlanePoint e = draw_.ProjectExtended(p);
  Box.Add(e.U, e.V);
}

ProjectedBox GridBox(const TDraw3D& draw, const SurfaceGrid& grid) {
  ProjectedBox box;
  for (size_t k = 0; k < grid.Points.size(); ++k) {
    if (k % 4096 == 0) CancellationPoint();  // a turntable fits many views of a large grid
    const TExtendedPlanePoint e = draw.ProjectExtended(grid.Points[k]);
    box.Add(e.U, e.V);
  }
  return box;
}

void ProjectedBox::Add(long double u, long double v) {
  if (Empty) {
    MinU = MaxU = u;
    MinV = MaxV = v;
    Empty = false;
    return;
  }
  MinU = std::min(MinU, u);
  MaxU = std::max(MaxU, u);
  MinV = std::min(MinV, v);
  MaxV = std::max(MaxV, v);
}

namespace {

// As SetY2 forms the height of a window from its width: difference, product, quotient.
long double Rise(const DrawingWindow& window, int32_t width, int32_t height) {
  return CheckedDivide(static_cast<long double>(height) * (static_cast<long double>(window.X2) - window.X1),
                       static_cast<long double>(width));
}

}  // namespace

DrawingWindow FitWindow(const ProjectedBox& box, int32_t width, int32_t height) {
  const long double w = box.MaxU - box.MinU;
  const long double h = box.MaxV - box.MinV;
  const long double centreU = box.MinU + w / 2;
  const long double centreV = box.MinV + h / 2;
  // The box and its margins, widened to the picture's proportions where it is the taller.
  long double span = std::max(w + w / 10, (h + h / 10) * width / height);
  const long double magnitude = std::max(std::fabs(centreU), std::fabs(centreV));
  if (span == 0) span = std::max(1.0L, std::ldexp(magnitude, -20));  // a single point
  // Edges closer than a few thousand units in the last place would map every sample to the
  // same pixel or fall together; and a window below 1e-290 would need a scale beyond doubles.
  span = std::max({span, std::ldexp(magnitude, -32), 1e-290L});

  DrawingWindow window;
  window.X1 = StoreDouble(centreU - span / 2);
  window.X2 = StoreDouble(centreU + span / 2);
  window.Y1 = StoreDouble(centreV - Rise(window, width, height) / 2);
  window.Y2 = StoreDouble(Rise(window, width, height) + window.Y1);
  return window;
}

DrawingWindow FitWindow(const ProjectedBox& box, int32_t width, int32_t height,
                        const PictureMargins& margins) {
  // The inner part keeps a few pixels even when the margins would take the whole picture.
  const long double innerWidth =
      std::max(16.0L, width - static_cast<long double>(margins.Left) - margins.Right);
  const long double innerHeight =
      std::max(16.0L, height - static_cast<long double>(margins.Top) - margins.Bottom);
  const DrawingWindow inner = FitWindow(box, static_cast<int32_t>(std::lround(innerWidth)),
                                        static_cast<int32_t>(std::lround(innerHeight)));
  const long double unit = (static_cast<long double>(inner.X2) - inner.X1) / std::lround(innerWidth);
  DrawingWindow window;
  window.X1 = StoreDouble(inner.X1 - margins.Left * unit);
  window.X2 = StoreDouble(window.X1 + width * unit);
  window.Y1 = StoreDouble(inner.Y1 - margins.Bottom * unit);
  window.Y2 = StoreDouble(Rise(window, width, height) + window.Y1);
  return window;
}

}  // namespace axo
