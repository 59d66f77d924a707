// The integer line walk behind TDraw3D::DrawLine2D, kept apart so that the order in which it
// plots can be observed. A plotter is told the row (Row) and then the columns (Pixel) on it;
// Row is called again only when the line moves to another row.
#pragma once

#include <cstdint>
#include <utility>

namespace axo {

template <typename Plotter>
inline void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plotter& plot) {
  // Left to right; a vertical segment keeps the order it was given in.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // 64-bit decision terms: the doubled distances must not overflow on any raster size.
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  plot.Row(y1);
  plot.Pixel(x1);

  if (dx == 0) {
    if (dy > 0) {  // vertical, down
      for (int32_t y = y1 + 1; y <= y2; ++y) {
        plot.Row(y);
        plot.Pixel(x1);
      }
    } else {  // vertical, up, or a single point
      for (int32_t y = y1 - 1; y >= y2; --y) {
        plot.Row(y);
        plot.Pixel(x1);
      }
    }
    return;
  }
  if (dy == 0) {  // horizontal
    for (int32_t x = x1 + 1; x <= x2; ++x) plot.Pixel(x);
    return;
  }
  if (dy == dx) {  // diagonal, down
    for (int32_t x = x1 + 1, y = y1 + 1; x <= x2; ++x, ++y) {
      plot.Row(y);
      plot.Pixel(x);
    }
    return;
  }
  if (dy == -dx) {  // diagonal, up
    for (int32_t x = x1 + 1, y = y1 - 1; x <= x2; ++x, --y) {
      plot.Row(y);
      plot.Pixel(x);
    }
    return;
  }
  if (dy > 0) {
    if (dy > dx) {  // steep, down
      int64_t e = 2 * dx - dy;
      int32_t x = x1;
      for (int32_t y = y1 + 1; y <= y2; ++y) {
        if (e > 0) {
          ++x;
          e += 2 * (dx - dy);
        } else {
          e += 2 * dx;
        }
        plot.Row(y);
        plot.Pixel(x);
      }
    } else {  // shallow, down
      int64_t e = 2 * dy - dx;
      int32_t y = y1;
      for (int32_t x = x1 + 1; x <= x2; ++x) {
        if (e > 0) {
          ++y;
          e += 2 * (dy - dx);
          plot.Row(y);
        } else {
          e += 2 * dy;
        }
        plot.Pixel(x);
      }
    }
  } else {
    if (-dy > dx) {  // steep, up
      int64_t e = -dy - 2 * dx;
      int32_t x = x1;
      for (int32_t y = y1 - 1; y >= y2; --y) {
        if (e < 0) {
          ++x;
          e += 2 * (-dy - dx);
        } else {
          e -= 2 * dx;
        }
        plot.Row(y);
        plot.Pixel(x);
      }
    } else {  // shallow, up
      int64_t e = -2 * dy - dx;
      int32_t y = y1;
      for (int32_t x = x1 + 1; x <= x2; ++x) {
        if (e > 0) {
          --y;
          e += 2 * (-dy - dx);
          plot.Row(y);
        } else {
          e -= 2 * dy;
        }
        plot.Pixel(x);
      }
    }
  }
}

}  // namespace axo
