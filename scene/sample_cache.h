// The samples of a recent drawing, kept for the next drawing that samples the same: a drag, a
// zoom or a turntable frame changes only the view of the samples, and evaluating them is most
// of a dense picture's cost. Shared by the threads of one caller.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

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

  // Grids larger than this are not kept.
  static constexpr size_t kMaxBytes = size_t{96} << 20;

  std::shared_ptr<const SurfaceGrid> Find(const Key& key) const;
  // Keeps grid for key in place of what was kept, unless it is larger than kMaxBytes.
  void Keep(const Key& key, std::shared_ptr<const SurfaceGrid> grid);
  void Clear();

 private:
  mutable std::mutex mutex_;
  Key key_;
  std::shared_ptr<const SurfaceGrid> grid_;
};

}  // namespace axo
