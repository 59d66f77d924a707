#include "scene/sample_cache.h"

#include <bit>

namespace axo {

SampleCache::Key SampleCache::KeyOf(const TDraw3D& draw, const std::array<std::string, 3>& formulas,
                                    const SweepParams& params) {
  Key key;
  key.Formulas = formulas;
  key.Limits = {std::bit_cast<uint64_t>(draw.R1), std::bit_cast<uint64_t>(draw.R2),
                std::bit_cast<uint64_t>(draw.S1), std::bit_cast<uint64_t>(draw.S2)};
  key.StepsR = SweepSteps(params.StepsR);
  key.StepsS = SweepSteps(params.StepsS);
  key.BothEnds = params.BothEnds;
  return key;
}

std::shared_ptr<const SurfaceGrid> SampleCache::Find(const Key& key) const {
  const std::lock_guard lock(mutex_);
  return grid_ != nullptr && key == key_ ? grid_ : nullptr;
}

void SampleCache::Keep(const Key& key, std::shared_ptr<const SurfaceGrid> grid) {
  const size_t bytes = (grid->Points.size() + grid->MorePoints.size()) * sizeof(TPoint3D);
  const std::lock_guard lock(mutex_);
  if (bytes > kMaxBytes) return;
  key_ = key;
  grid_ = std::move(grid);
}

void SampleCache::Clear() {
  const std::lock_guard lock(mutex_);
  grid_.reset();
}

}  // namespace axo
