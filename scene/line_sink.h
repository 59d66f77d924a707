// The drawn lines as vector pieces, for writers that keep lines rather than pixels: every
// piece is a straight run of drawn pixels from one pixel centre to another, in drawing order.
#pragma once

#include "scene/scene_options.h"
#include "view/draw3d.h"

namespace axo {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // A straight run of drawn pixels from a to b (both drawn; a == b for a single pixel) in the
  // given colour. joined: it goes on from the end of the previous piece, with no gap.
  virtual void Piece(const TPixelPoint& a, const TPixelPoint& b, const Rgb& color, bool joined) = 0;
};

}  // namespace axo
