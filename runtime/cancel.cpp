#include "runtime/cancel.h"

#include <mutex>
#include <utility>

namespace axo {
namespace detail {

std::atomic<bool> interruptionRequested{false};
thread_local uint32_t stepsUntilPoint = kStepsPerCancellationPoint;

}  // namespace detail

namespace {

std::mutex handlerMutex;
std::function<void()> interruptionHandler;

}  // namespace

const char* Cancelled::what() const noexcept {
  return "the computation was cancelled";
}

void RequestInterruption() noexcept {
  detail::interruptionRequested.store(true, std::memory_order_relaxed);
}

void WithdrawInterruption() noexcept {
  detail::interruptionRequested.store(false, std::memory_order_relaxed);
}

bool InterruptionRequested() noexcept {
  return detail::interruptionRequested.load(std::memory_order_relaxed);
}

void SetInterruptionHandler(std::function<void()> handler) {
  const std::lock_guard lock(handlerMutex);
  interruptionHandler = std::move(handler);
}

void RestartStepCount() noexcept {
  detail::stepsUntilPoint = kStepsPerCancellationPoint;
}

namespace detail {

void RunInterruptionHandler() {
  std::function<void()> handler;
  {
    const std::lock_guard lock(handlerMutex);
    handler = interruptionHandler;
  }
  if (!handler) throw Cancelled();
  handler();
}

}  // namespace detail
}  // namespace axo
