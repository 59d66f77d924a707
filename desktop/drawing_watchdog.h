// Keeps Exit reachable while a drawing is stuck in one long evaluation. The event loop is
// entered once per curve; a power with a huge exponent can keep a single evaluation busy for
// minutes. A watch thread sees when a drawing has not reached a curve end for a while and asks
// for an interruption; the computation then passes control, every few milliseconds, to the
// interruption handler on the drawing's own thread, which handles the windows' events with
// Exit as the only input that answers (platform::ProcessMessagesOnlyFor).
#pragma once

#include <atomic>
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
  // whileStuck runs on the drawing's thread at each cancellation point once the drawing has
  // gone longer than patience without reaching a curve end, until it reaches one.
  explicit DrawingWatchdog(std::function<void()> whileStuck,
                           std::chrono::milliseconds patience = kUnresponsiveAfter);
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

 private:
  void Watch(std::stop_token stop);

  Interruption interruption_;
  const std::chrono::steady_clock::duration patience_;
  std::atomic<bool> busy_{false};
  std::atomic<std::chrono::steady_clock::rep> lastProgress_{0};
  std::atomic<bool> interrupted_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace axo::desktop
