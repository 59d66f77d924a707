/*
 * Tracks on the drawing's thread whether a drawing runs and when it last reached a curve end,
 * while a background thread polls that state under the mutex and requests the interruption once
 * the last progress is older than the patience.
 */
#include "desktop/drawing_watchdog.h"

#include <algorithm>

namespace axo::desktop {

DrawingWatchdog::DrawingWatchdog(std::function<void()> whileStuck, std::chrono::milliseconds patience,
                                 std::function<Clock::time_point()> clock)
    : interruption_(std::move(whileStuck)),
      patience_(patience),
      clock_(std::move(clock)),
      thread_([this](std::stop_token stop) { Watch(stop); }) {}

DrawingWatchdog::~DrawingWatchdog() = default;

void DrawingWatchdog::EndInterruption() {
  if (!interrupted_) return;
  interrupted_ = false;
  interruption_.Withdraw();
}

void DrawingWatchdog::Progress() {
  const std::lock_guard lock(mutex_);
  lastProgress_ = clock_();
  busy_ = true;
  EndInterruption();
}

void DrawingWatchdog::Idle() {
  const std::lock_guard lock(mutex_);
  busy_ = false;
  EndInterruption();
}

void DrawingWatchdog::Watch(std::stop_token stop) {
  // A tenth of the patience between looks: the interruption comes at most that much late.
  const Clock::duration look = std::max<Clock::duration>(patience_ / 10, std::chrono::milliseconds(1));
  std::unique_lock lock(mutex_);
  // The predicate never holds, so each wait lasts one look unless stop is requested, which the
  // jthread does when the watchdog is destroyed.
  while (!wake_.wait_for(lock, stop, look, [] { return false; }) && !stop.stop_requested()) {
    // With a patience of 2000 ms the looks are 200 ms apart, so the request comes between 2000 and
    // 2200 ms after the last progress.
    if (!busy_ || interrupted_ || clock_() - lastProgress_ < patience_) continue;
    interrupted_ = true;
    interruption_.Request();
  }
}

DrawingWatchdog::Running::Running(DrawingWatchdog& watchdog)
    : watchdog_(watchdog), scope_(watchdog.Signal()) {
  ++watchdog_.running_;
  watchdog_.Progress();
}

DrawingWatchdog::Running::~Running() {
  if (--watchdog_.running_ == 0) {
    watchdog_.Idle();
  } else {
    watchdog_.Progress();
  }
}

}  // namespace axo::desktop
