// Pictures with more colours than a GIF palette holds (shaded surfaces) brought down to at most
// 256: the most frequent colours of a reference picture (the background, the curves) are kept
// exactly, the rest of its colours are split by median cut into boxes whose mean colours make
// up the palette, and every pixel takes the nearest colour of the palette. Integer arithmetic
// throughout, so the same pictures give the same palette everywhere.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "view/draw3d.h"

namespace axo {

class ColourReduction {
 public:
  // The palette from the colours of reference.
  explicit ColourReduction(const TDraw3D& reference);

  // Replaces every pixel of the picture with the nearest colour of the palette.
  void Apply(TDraw3D& picture) const;

  // The palette, as 0xRRGGBB.
  const std::vector<uint32_t>& Palette() const { return palette_; }

 private:
  uint32_t Nearest(uint32_t colour) const;

  std::vector<uint32_t> palette_;
};

}  // namespace axo
