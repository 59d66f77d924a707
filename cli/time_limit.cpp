#include "cli/time_limit.h"

#include <algorithm>
#include <chrono>

namespace axo::cli {

TimeLimit::TimeLimit(std::optional<double> seconds) {
  if (!seconds) return;
  // Beyond some thirty years the limit is as good as none, and the clock's sum cannot overflow.
  const std::chrono::duration<double> limit(std::min(*seconds, 1e9));
  const auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
  watch_ = std::jthread([this, wait](std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, stop, wait, [] { return false; }) || stop.stop_requested()) return;
    interruption_.Request();
  });
}

}  // namespace axo::cli
