// The watchdog that keeps Exit reachable: it interrupts a drawing that has not reached a curve
// end for a while, and never one that has just reached one.
#include "desktop/drawing_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace axo::desktop {
namespace {

using namespace std::chrono_literals;
using Clock = DrawingWatchdog::Clock;

// A clock the test sets. Once armed, the watch thread's next reading of it stops until the
// test says go, or for a while when the test cannot say it: the watchdog is then between its
// look at the last progress and what it does about it.
class HeldClock {
 public:
  Clock::time_point Now() {
    std::unique_lock lock(mutex_);
    if (armed_ && std::this_thread::get_id() != test_) {
      armed_ = false;
      holding_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, 300ms, [this] { return released_; });
      holding_ = false;
    }
    return now_;
  }
  void Set(Clock::duration since) {
    const std::lock_guard lock(mutex_);
    now_ = Clock::time_point(since);
  }
  void Arm() {
    const std::lock_guard lock(mutex_);
    armed_ = true;
    released_ = false;
  }
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::thread::id test_ = std::this_thread::get_id();
  Clock::time_point now_{};
  bool armed_ = false, holding_ = false, released_ = false;
};

TEST(DrawingWatchdog, InterruptsADrawingThatMakesNoProgressUntilItDoes) {
  HeldClock clock;
  DrawingWatchdog watchdog([] {}, 10ms, [&] { return clock.Now(); });
  watchdog.Progress();
  clock.Set(5ms);
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(watchdog.Signal().Requested());
  clock.Set(20ms);
  for (int look = 0; look < 1000 && !watchdog.Signal().Requested(); ++look) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(watchdog.Signal().Requested());
  watchdog.Progress();
  EXPECT_FALSE(watchdog.Signal().Requested());
  watchdog.Idle();
  clock.Set(1h);
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(watchdog.Signal().Requested());
}

// The curve end comes after the watchdog has seen the stale progress and before it asks for the
// interruption: no interruption may stand after it.
TEST(DrawingWatchdog, ProgressWhileTheWatchdogLooksLeavesNoInterruption) {
  HeldClock clock;
  DrawingWatchdog watchdog([] {}, 10ms, [&] { return clock.Now(); });
  watchdog.Progress();
  clock.Arm();
  clock.Set(20ms);
  clock.WaitUntilHeld();
  // Either this waits for the watchdog to finish its look, or it slips in between.
  std::thread release([&] {
    std::this_thread::sleep_for(50ms);
    clock.Release();
  });
  watchdog.Progress();
  release.join();
  std::this_thread::sleep_for(30ms);  // further looks see the fresh progress
  EXPECT_FALSE(watchdog.Signal().Requested());
}

TEST(DrawingWatchdog, RunningComputationsNestAndTheLastOneEndsTheWatch) {
  HeldClock clock;
  DrawingWatchdog watchdog([] {}, 10ms, [&] { return clock.Now(); });
  {
    const DrawingWatchdog::Running outer(watchdog);
    EXPECT_EQ(CurrentInterruption(), &watchdog.Signal());
    { const DrawingWatchdog::Running inner(watchdog); }
    clock.Set(20ms);
    for (int look = 0; look < 1000 && !watchdog.Signal().Requested(); ++look)
      std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watchdog.Signal().Requested());
  }
  EXPECT_FALSE(watchdog.Signal().Requested());
  EXPECT_EQ(CurrentInterruption(), nullptr);
  clock.Set(1h);
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(watchdog.Signal().Requested());
}

}  // namespace
}  // namespace axo::desktop
