// The window that fits the projected surface: the box around every projected sample, grown
// by 5 % of its size on each side, centred, with the picture's proportions.
#pragma once

#include <cstdint>

namespace axo {

struct ProjectedBox {
  bool Empty = true;
  long double MinU = 0, MaxU = 0, MinV = 0, MaxV = 0;

  void Add(long double u, long double v);
};

struct DrawingWindow {
  double X1, X2, Y1, Y2;
};

// The fitted window for a picture of width x height pixels (box not empty). y2 - y1 is
// (x2 - x1) * height / width as SetY2 forms it, from the stored edges. A box of no size (a
// point) gets a window of width 1, or a sliver of its distance from the origin when that is
// more; no window is narrower than its edges can tell apart. Edges beyond the double range
// raise overflow.
DrawingWindow FitWindow(const ProjectedBox& box, int32_t width, int32_t height);

}  // namespace axo
