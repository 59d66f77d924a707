#include "runtime/parallel.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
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

// Threads kept for the next ParallelFor once their work is done: starting a thread costs tens of
// microseconds and the zeroing of its thread-local tables, and a picture runs many short loops.
// A call takes idle threads and starts new ones only when none is idle, so calls from several
// threads at once each get their helpers. The pool lives as long as the process; its idle
// threads wait, and end with it.
class ThreadPool {
 public:
  static ThreadPool& Get() {
    static std::once_flag once;
    std::call_once(once, [] {
      current_ = new ThreadPool;  // never destroyed: threads may still wait on it
      // A child of fork has none of the parent's threads (a script's multiprocessing forks after
      // a picture): it starts a pool of its own rather than wait for threads that are not there.
      pthread_atfork(nullptr, nullptr, [] { current_ = new ThreadPool; });
    });
    return *current_;
  }

  // Runs task on another thread; false when no thread could be started for it.
  bool Run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (idle_.empty()) {
      lock.unlock();
      auto worker = std::make_unique<Worker>();
      worker->Task = std::move(task);
      try {
        std::thread([this, w = worker.get()] { Serve(*w); }).detach();
      } catch (const std::system_error&) {
        return false;
      }
      worker.release();  // the thread's for good
      return true;
    }
    Worker* worker = idle_.back();
    idle_.pop_back();
    worker->Task = std::move(task);
    worker->Wake.notify_one();
    return true;
  }

 private:
  struct Worker {
    std::function<void()> Task;  // empty while idle
    std::condition_variable Wake;
  };

  [[noreturn]] void Serve(Worker& worker) {
    for (;;) {
      worker.Task();
      std::unique_lock lock(mutex_);
      worker.Task = nullptr;
      idle_.push_back(&worker);
      worker.Wake.wait(lock, [&] { return static_cast<bool>(worker.Task); });
    }
  }

  static inline ThreadPool* current_ = nullptr;
  std::mutex mutex_;
  std::vector<Worker*> idle_;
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
  for (int t = 1; t < threads; ++t) {
    // After WorkerDone the helper touches nothing of shared's: the caller may be gone.
    const bool started = ThreadPool::Get().Run([&shared] {
      {
        const InterruptionScope scope(shared.Stop());
        shared.RunItems();
      }
      shared.WorkerDone();
    });
    if (!started) shared.WorkerDone();  // the others and the caller take its items
  }
  // The caller's own items look at its interruption as they would without the workers.
  shared.RunItems();
  shared.AwaitWorkers(outer);
  shared.RethrowFirst();
}

}  // namespace axo
