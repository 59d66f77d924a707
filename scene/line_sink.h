// The drawn lines as vector pieces, for writers that keep lines rather than pixels: every
// piece is a straight run of drawn pixels from one pixel centre to another, in drawing order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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

// The pixels that a pass draws along one segment of a curve, put into the raster as the walk of
// the plain drawing meets them and gathered as runs for a line sink. The walk goes left to right;
// the sink hears the runs from the segment's first end to its second.
class SegmentRuns {
 public:
  SegmentRuns(TDraw3D& draw, const Rgb& color) : draw_(draw), color_(color) {}

  // A segment begins.
  void Start() {
    runs_.clear();
    inRun_ = false;
  }
  void Row(int32_t y) {
    y_ = y;
    row_ = draw_.ScanLine(y);
  }
  // The walk's next pixel is drawn, or passed over.
  void Draw(int32_t x) {
    uint8_t* p = row_ + static_cast<size_t>(x) * 3;
    p[0] = color_.B;
    p[1] = color_.G;
    p[2] = color_.R;
    if (inRun_) {
      runs_.back().second = {x, y_};
    } else {
      runs_.push_back({{x, y_}, {x, y_}});
      inRun_ = true;
    }
  }
  void Pass() { inRun_ = false; }

  // Tells the sink the segment's runs from a to b. joined: the curve's previous piece ended where
  // this segment begins; afterwards, whether this segment's last run ends at b.
  void Tell(LineSink& sink, const TPixelPoint& a, const TPixelPoint& b, bool& joined) {
    if (b.X < a.X) {  // the walk went from b to a
      std::reverse(runs_.begin(), runs_.end());
      for (auto& run : runs_) std::swap(run.first, run.second);
    }
    for (const auto& run : runs_) {
      const bool fromStart = run.first.X == a.X && run.first.Y == a.Y;
      sink.Piece(run.first, run.second, color_, joined && fromStart);
      joined = false;
    }
    joined = !runs_.empty() && runs_.back().second.X == b.X && runs_.back().second.Y == b.Y;
  }

 private:
  TDraw3D& draw_;
  Rgb color_;
  std::vector<std::pair<TPixelPoint, TPixelPoint>> runs_;
  int32_t y_ = 0;
  uint8_t* row_ = nullptr;
  bool inRun_ = false;
};

}  // namespace axo
