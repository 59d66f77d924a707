/*
 * Holds each thread's current interruption and step count, and implements the default cancel, the
 * scope that names an interruption and the restart of the count.
 */
#include "runtime/cancel.h"

namespace axo {
namespace detail {

thread_local constinit const Interruption* currentInterruption = nullptr;
// A new thread starts a whole interval from its first cancellation point.
thread_local constinit uint32_t stepsUntilPoint = kStepsPerCancellationPoint;

}  // namespace detail

const char* Cancelled::what() const noexcept {
  return "the computation was cancelled";
}

void Interruption::Handle() const {
  // An empty handler means the default: stop by raising Cancelled.
  if (!handler_) throw Cancelled();
  handler_();
}

InterruptionScope::InterruptionScope(const Interruption& interruption) noexcept
    : outer_(detail::currentInterruption) {
  detail::currentInterruption = &interruption;
}

InterruptionScope::~InterruptionScope() {
  // Restores the outer interruption, so nested scopes on one thread must end in reverse order.
  detail::currentInterruption = outer_;
}

const Interruption* CurrentInterruption() noexcept {
  return detail::currentInterruption;
}

void RestartStepCount() noexcept {
  detail::stepsUntilPoint = kStepsPerCancellationPoint;
}

}  // namespace axo
