/*
 * Holds sampled grids in a list ordered newest first, each under a key of formulas, exact limit
 * bits, step counts and the both-ends flag. Find and Keep take the same mutex, so threads may
 * share one cache; Keep replaces any entry with an equal key, then trims the oldest.
 */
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
  for (const Entry& entry : entries_) {
    if (entry.Of == key) return entry.Grid;
  }
  return nullptr;
}

void SampleCache::Keep(const Key& key, std::shared_ptr<const SurfaceGrid> grid) {
  const size_t bytes = (grid->Points.size() + grid->MorePoints.size()) * sizeof(TPoint3D);
  if (bytes > kMaxBytes) return;
  const std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) { return entry.Of == key; });
  entries_.insert(entries_.begin(), Entry{key, std::move(grid), bytes});
  size_t total = 0, kept = 0;
  // Counts from the newest; the first entry that would pass the byte cap ends the list, along with
  // every entry after it. The new grid is at most kMaxBytes, so it always stays.
  while (kept < entries_.size() && kept < kMaxGrids && total + entries_[kept].Bytes <= kMaxBytes)
    total += entries_[kept++].Bytes;
  entries_.resize(kept);
}

void SampleCache::Clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace axo
