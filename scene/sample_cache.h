// The samples of a recent drawing, kept for the next drawing that samples the same: a drag, a
// zoom or a turntable frame changes only the view of the samples, and evaluating them is most
// of a dense picture's cost. Shared by the threads of one caller.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scene/surface_grid.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

namespace axo {

class SampleCache {
 public:
  // Everything a sample depends on: the formulas, the limits and steps of r and s, and whether
  // the values are counted. The formula variables other than r and s read 0 whenever a grid is
  // evaluated (EvaluateGrid asserts it), so they are no part of the key.
  struct Key {
    std::array<std::string, 3> Formulas;
    std::array<uint64_t, 4> Limits{};  // R1, R2, S1, S2, bit for bit (-0 is not +0)
    int StepsR = 0, StepsS = 0;
    bool BothEnds = false;
    bool operator==(const Key&) const = default;
  };
  // The key of a run whose SetUp read formulas and limits into draw.
  static Key KeyOf(const TDraw3D& draw, const std::array<std::string, 3>& formulas,
                   const SweepParams& params);

  // The grids kept hold at most this many bytes of samples together; a larger grid is not kept.
  static constexpr size_t kMaxBytes = size_t{96} << 20;
  // The most grids kept: a picture of several surfaces keeps one for each.
  static constexpr size_t kMaxGrids = 8;

  std::shared_ptr<const SurfaceGrid> Find(const Key& key) const;
  // Keeps grid for key, the latest first; the grids kept longest go when there are more than
  // kMaxGrids or kMaxBytes. A grid larger than kMaxBytes is not kept.
  void Keep(const Key& key, std::shared_ptr<const SurfaceGrid> grid);
  void Clear();

 private:
  struct Entry {
    Key Of;
    std::shared_ptr<const SurfaceGrid> Grid;
    size_t Bytes = 0;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // the latest first
};

}  // namespace axo
