// Text filled into a 24-bit raster (blue, green, red bytes; rows of a given stride, row 0 at
// the top): each pixel takes the colour in the proportion of its area that the outline covers
// (non-zero rule), blended over what is there. The same bytes on every machine.
#pragma once

#include <cstdint>

#include "text/text_layout.h"
#include "view/draw3d.h"

namespace axo {

struct RasterTarget {
  uint8_t* Bits = nullptr;
  int32_t Width = 0, Height = 0;
  int32_t Stride = 0;  // bytes from a row to the next
};

inline RasterTarget RasterOf(TDraw3D& view) {
  return {view.ScanLine(0), view.ImageWidth(), view.ImageHeight(), view.BytesPerLine()};
}

void FillPath(const RasterTarget& target, const TextPath& path, uint8_t r, uint8_t g, uint8_t b);
inline void FillText(const RasterTarget& target, const LaidOutText& text, uint8_t r, uint8_t g, uint8_t b) {
  FillPath(target, text.Path, r, g, b);
}

}  // namespace axo
