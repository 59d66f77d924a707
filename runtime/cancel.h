// Cancellation points for computations whose length the user controls (a power multiplies once
// per unit of its exponent). Such a loop counts its steps and, every kStepsPerCancellationPoint
// steps of its thread, passes a cancellation point. A point looks at the Interruption that the
// thread's current InterruptionScope names: while that one is requested (from any thread), its
// handler runs on the computing thread; by default the handler raises Cancelled. Each thread has
// its own scope, so parallel drawings are stopped one by one. Without a request a point costs
// two loads.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

namespace axo {

// Steps of long loops between two cancellation points: a few milliseconds of products.
inline constexpr uint32_t kStepsPerCancellationPoint = uint32_t{1} << 20;

// Raised by the default handler: the computation was stopped from outside.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override;
};

// A request to stop, or to pause for something else, that any thread may raise.
class Interruption {
 public:
  // What the computing thread does at a point while the request stands; empty: raise Cancelled.
  explicit Interruption(std::function<void()> handler = {}) : handler_(std::move(handler)) {}

  void Request() noexcept { requested_.store(true, std::memory_order_relaxed); }
  void Withdraw() noexcept { requested_.store(false, std::memory_order_relaxed); }
  bool Requested() const noexcept { return requested_.load(std::memory_order_relaxed); }
  // True when a request raises Cancelled; false when it runs a handler of its own (which may, for
  // instance, handle window events and so must run on the thread that made the scope).
  bool RaisesCancelled() const noexcept { return !handler_; }

  // Runs the handler; called at a cancellation point of a thread whose scope names this.
  void Handle() const;

 private:
  std::atomic<bool> requested_{false};
  std::function<void()> handler_;
};

// Names the interruption that the cancellation points of this thread look at, for as long as
// the scope lives; the one named before comes back after it.
class InterruptionScope {
 public:
  explicit InterruptionScope(const Interruption& interruption) noexcept;
  ~InterruptionScope();
  InterruptionScope(const InterruptionScope&) = delete;
  InterruptionScope& operator=(const InterruptionScope&) = delete;

 private:
  const Interruption* outer_;
};

// The interruption that this thread's cancellation points look at; null when none.
const Interruption* CurrentInterruption() noexcept;

// The steps of this thread count afresh from here: the next point comes after a whole interval.
void RestartStepCount() noexcept;

namespace detail {
// constinit: no guard on access, which also keeps the sanitizers' optimised builds from
// misreading a store made while an exception unwinds.
extern thread_local constinit const Interruption* currentInterruption;
extern thread_local constinit uint32_t stepsUntilPoint;
}  // namespace detail

// A place where a computation may be stopped.
inline void CancellationPoint() {
  const Interruption* interruption = detail::currentInterruption;
  if (interruption != nullptr && interruption->Requested()) [[unlikely]]
    interruption->Handle();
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
