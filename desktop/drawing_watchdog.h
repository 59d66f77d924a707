// Keeps Exit reachable while a drawing is stuck in one long evaluation. The event loop is
// entered once per curve; a power with a huge exponent can keep a single evaluation busy for
// minutes. A watch thread sees when a drawing has not reached a curve end for a while and asks
// for an interruption; the computation then passes control, every few milliseconds, to the
// interruption handler on the drawing's own thread, which handles the windows' events with
// Exit as the only input that answers (platform::ProcessMessagesOnlyFor).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/cancel.h"

namespace axo::desktop {

// How long a drawing may go without reaching a curve end before only Exit answers.
inline constexpr std::chrono::milliseconds kUnresponsiveAfter{2000};

class DrawingWatchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // whileStuck runs on the drawing's thread at each cancellation point once the drawing has
  // gone longer than patience without reaching a curve end, until it reaches one. clock: where
  // both threads read the time (tests give their own).
  explicit DrawingWatchdog(std::function<void()> whileStuck,
                           std::chrono::milliseconds patience = kUnresponsiveAfter,
                           std::function<Clock::time_point()> clock = Clock::now);
  ~DrawingWatchdog();
  DrawingWatchdog(const DrawingWatchdog&) = delete;
  DrawingWatchdog& operator=(const DrawingWatchdog&) = delete;

  // From the drawing's thread: a drawing started or reached a curve end; the time counts anew
  // and an interruption this watchdog asked for ends.
  void Progress();
  // From the drawing's thread: no drawing runs any more.
  void Idle();
  // What the drawing's thread is to look at (InterruptionScope).
  const Interruption& Signal() const { return interruption_; }

  // Counts a computation of the drawing's thread as running for as long as it lives, also when
  // an exception leaves it, with the interruption in scope; computations nest. When the last
  // one ends the watchdog is idle, otherwise the outer one moves on.
  class Running {
   public:
    explicit Running(DrawingWatchdog& watchdog);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    DrawingWatchdog& watchdog_;
    InterruptionScope scope_;
  };

 private:
  void Watch(std::stop_token stop);
  void EndInterruption();

  Interruption interruption_;
  const Clock::duration patience_;
  const std::function<Clock::time_point()> clock_;
  // The look at the last progress and the request that follows it are one step under the
  // mutex, so that a curve end arriving between them cannot be interrupted all the same.
  std::mutex mutex_;
  bool busy_ = false;
  Clock::time_point lastProgress_;
  bool interrupted_ = false;
  int running_ = 0;  // Running computations; the drawing's thread only
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace axo::desktop
