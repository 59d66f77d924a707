// Cancellation points for computations whose length the user controls (a power multiplies once
// per unit of its exponent). Such a loop counts its steps and, every kStepsPerCancellationPoint
// steps of the thread, passes a cancellation point. There, while an interruption is requested
// (from any thread), the interruption handler runs on the computing thread: by default it
// raises Cancelled. Until a request, a point costs one relaxed load.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

namespace axo {

// Steps of long loops between two cancellation points: a few milliseconds of products.
inline constexpr uint32_t kStepsPerCancellationPoint = uint32_t{1} << 20;

// Raised by the default interruption handler: the computation was stopped from outside.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override;
};

// Asks the computations of every thread to run the handler at their next cancellation point;
// safe from any thread. Withdraw ends the request.
void RequestInterruption() noexcept;
void WithdrawInterruption() noexcept;
bool InterruptionRequested() noexcept;

// What a cancellation point does while an interruption is requested. An empty handler restores
// the default, which raises Cancelled. Set it before the computation starts.
void SetInterruptionHandler(std::function<void()> handler);

// The steps of this thread count afresh from here: the next point comes after a whole interval.
void RestartStepCount() noexcept;

namespace detail {
extern std::atomic<bool> interruptionRequested;
extern thread_local uint32_t stepsUntilPoint;
void RunInterruptionHandler();
}  // namespace detail

// A place where a computation may be stopped.
inline void CancellationPoint() {
  if (detail::interruptionRequested.load(std::memory_order_relaxed)) [[unlikely]]
    detail::RunInterruptionHandler();
}

// Takes n steps at once if they end before the thread's next cancellation point; otherwise
// takes none and returns false, and the loop counts its steps with a StepCountdown.
inline bool TakeStepsAtOnce(uint32_t n) noexcept {
  if (n >= detail::stepsUntilPoint) return false;
  detail::stepsUntilPoint -= n;
  return true;
}

// Counts the steps of one long loop against the thread's interval; kept in a register while
// the loop runs, and handed back to the thread when the loop ends (also by an exception).
class StepCountdown {
 public:
  StepCountdown() noexcept : left_(detail::stepsUntilPoint) {}
  ~StepCountdown() { detail::stepsUntilPoint = left_; }
  StepCountdown(const StepCountdown&) = delete;
  StepCountdown& operator=(const StepCountdown&) = delete;

  // One step; every kStepsPerCancellationPoint-th step of the thread is a cancellation point.
  void Step() {
    if (--left_ == 0) [[unlikely]] {
      left_ = kStepsPerCancellationPoint;
      CancellationPoint();
    }
  }

 private:
  uint32_t left_;
};

}  // namespace axo
