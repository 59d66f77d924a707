// The time limit of a drawing (--timeout): when it is up, the running computation is asked to
// stop at its next cancellation point, and the renderer's host stops at the next curve end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace axo::cli {

class TimeLimit {
 public:
  // No limit without seconds; otherwise the time counts from here.
  explicit TimeLimit(std::optional<double> seconds);
  // Ends the watch; a request raised by it is withdrawn.
  ~TimeLimit();
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;

  bool Expired() const { return expired_.load(); }

 private:
  std::atomic<bool> expired_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread watch_;
};

}  // namespace axo::cli
