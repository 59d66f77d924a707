// The samples of the first sweep as a grid: row i holds the samples of the curve at the i-th
// value of r, column j the j-th value of s. The curves of constant s cross the rows at them.
#pragma once

#include <vector>

#include "view/draw3d.h"

namespace axo {

struct SurfaceGrid {
  int CountR = 0;                // rows: values of r
  int CountS = 0;                // columns: values of s in every row
  std::vector<TPoint3D> Points;  // row by row: Points[i * CountS + j]

  const TPoint3D& At(int i, int j) const { return Points[static_cast<size_t>(i) * CountS + j]; }
};

}  // namespace axo
