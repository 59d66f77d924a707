#include "runtime/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/cancel.h"

namespace axo {

int WorkerCount() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// Set while a thread runs the items of a ParallelFor on several threads: the cores are taken,
// and a ParallelFor within an item (a frame's bands within a turntable's frames) runs on its
// own thread rather than start more threads than there are cores.
thread_local constinit bool runningItems = false;

class RunningItems {
 public:
  RunningItems() noexcept : outer_(runningItems) { runningItems = true; }
  ~RunningItems() { runningItems = outer_; }
  RunningItems(const RunningItems&) = delete;
  RunningItems& operator=(const RunningItems&) = delete;

 private:
  bool outer_;
};

// What the threads of one ParallelFor share.
class SharedWork {
 public:
  SharedWork(int count, const std::function<void(int)>& work) : count_(count), work_(work) {}

  // Takes items until none is left or the work has failed.
  void RunItems() {
    const RunningItems running;
    for (int i; !failed_.load() && (i = next_.fetch_add(1)) < count_;) {
      try {
        work_(i);
      } catch (const Cancelled&) {
        // A worker stopped because the work had already failed, or the caller stops its own item.
        if (!stop_.Requested()) Fail(i, std::current_exception());
      } catch (...) {
        Fail(i, std::current_exception());
      }
    }
  }

  // The failure of item index (-1: the caller's interruption) ends the work.
  void Fail(int index, std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      if (index < firstIndex_) {
        firstIndex_ = index;
        first_ = std::move(error);
      }
    }
    failed_ = true;
    stop_.Request();
  }

  void WorkerDone() {
    const std::lock_guard lock(mutex_);
    --workersRunning_;
    done_.notify_all();
  }

  // The caller, its own items done: waits for the workers, passing on its interruption.
  void AwaitWorkers(const Interruption* outer) {
    std::unique_lock lock(mutex_);
    while (workersRunning_ > 0) {
      done_.wait_for(lock, std::chrono::milliseconds(5));
      if (outer == nullptr || !outer->Requested()) continue;
      lock.unlock();
      if (outer->RaisesCancelled()) {
        Fail(-1, std::make_exception_ptr(Cancelled()));
      } else {
        try {
          CancellationPoint();  // the handler runs here, on the caller's thread
        } catch (...) {
          Fail(-1, std::current_exception());
        }
      }
      lock.lock();
    }
  }

  void SetWorkers(int workers) { workersRunning_ = workers; }
  const Interruption& Stop() const { return stop_; }
  void RethrowFirst() const {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  const int count_;
  const std::function<void(int)>& work_;
  std::atomic<int> next_{0};
  std::atomic<bool> failed_{false};
  Interruption stop_;  // raises Cancelled in the workers
  std::mutex mutex_;
  std::condition_variable done_;
  int workersRunning_ = 0;
  int firstIndex_ = INT_MAX;
  std::exception_ptr first_;
};

}  // namespace

void ParallelFor(int count, const std::function<void(int)>& work, int threads) {
  if (count <= 0) return;
  threads = runningItems ? 1 : std::min(threads > 0 ? threads : WorkerCount(), count);
  if (threads == 1) {
    for (int i = 0; i < count; ++i) work(i);
    return;
  }
  SharedWork shared(count, work);
  const Interruption* outer = CurrentInterruption();
  shared.SetWorkers(threads - 1);
  std::vector<std::jthread> workers;
  workers.reserve(threads - 1);
  for (int t = 1; t < threads; ++t) {
    workers.emplace_back([&shared] {
      const InterruptionScope scope(shared.Stop());
      shared.RunItems();
      shared.WorkerDone();
    });
  }
  // The caller's own items look at its interruption as they would without the workers.
  shared.RunItems();
  shared.AwaitWorkers(outer);
  workers.clear();  // joins
  shared.RethrowFirst();
}

}  // namespace axo
