// The time limit of a drawing (--timeout): when it is up, the running computation is asked to
// stop at its next cancellation point, and the renderer's host stops at the next curve end.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/cancel.h"

namespace axo::cli {

class TimeLimit {
 public:
  // No limit without seconds; otherwise the time counts from here.
  explicit TimeLimit(std::optional<double> seconds);
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;

  // What the drawing's thread is to look at (InterruptionScope).
  const Interruption& Signal() const { return interruption_; }

 private:
  Interruption interruption_;  // raises Cancelled
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread watch_;
};

}  // namespace axo::cli
