#include "desktop/drawing_watchdog.h"

#include <algorithm>

namespace axo::desktop {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

DrawingWatchdog::DrawingWatchdog(std::function<void()> whileStuck, std::chrono::milliseconds patience)
    : interruption_(std::move(whileStuck)),
      patience_(patience),
      thread_([this](std::stop_token stop) { Watch(stop); }) {}

DrawingWatchdog::~DrawingWatchdog() = default;

void DrawingWatchdog::Progress() {
  lastProgress_ = Clock::now().time_since_epoch().count();
  busy_ = true;
  if (interrupted_.exchange(false)) interruption_.Withdraw();
}

void DrawingWatchdog::Idle() {
  busy_ = false;
  if (interrupted_.exchange(false)) interruption_.Withdraw();
}

void DrawingWatchdog::Watch(std::stop_token stop) {
  // A tenth of the patience between looks: the interruption comes at most that much late.
  const Clock::duration look = std::max<Clock::duration>(patience_ / 10, std::chrono::milliseconds(1));
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, stop, look, [] { return false; }) && !stop.stop_requested()) {
    if (!busy_ || interrupted_) continue;
    const Clock::time_point last{Clock::duration(lastProgress_.load())};
    if (Clock::now() - last < patience_) continue;
    interrupted_ = true;
    interruption_.Request();
  }
}

}  // namespace axo::desktop
