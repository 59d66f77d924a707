#include "runtime/parallel.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/cancel.h"

namespace axo {
namespace {

// A loop that passes cancellation points until it is stopped.
void SpinUntilStopped() {
  for (;;) {
    CancellationPoint();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// A forked child has none of the threads the parent's loops left waiting: its loops run all the
// same, rather than hand items to threads that are not there and wait for ever.
TEST(ParallelFor, RunsInAChildOfFork) {
  std::atomic<int> sum{0};
  ParallelFor(64, [&](int i) { sum += i; });
  ASSERT_EQ(sum.load(), 2016);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> childSum{0};
    ParallelFor(64, [&](int i) { childSum += i; });
    _exit(childSum.load() == 2016 ? 0 : 1);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the child's loop did not finish";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ParallelFor, RunsEveryItemOnce) {
  std::vector<std::atomic<int>> runs(1000);
  ParallelFor(
      1000, [&](int i) { ++runs[i]; }, 3);
  for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
}

// The cores are taken by the outer items: an inner ParallelFor runs on its item's thread, and
// once the outer one is done a ParallelFor spreads again.
TEST(ParallelFor, WithinAnItemRunsOnItsThread) {
  std::atomic<int> elsewhere{0};
  ParallelFor(
      4,
      [&](int) {
        const std::thread::id outer = std::this_thread::get_id();
        ParallelFor(
            8, [&](int) { elsewhere += std::this_thread::get_id() != outer; }, 4);
      },
      2);
  EXPECT_EQ(elsewhere, 0);
  std::vector<std::thread::id> ids(64);
  ParallelFor(
      64,
      [&](int i) {
        ids[i] = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      2);
  EXPECT_NE(std::count(ids.begin(), ids.end(), ids[0]), 64);
}

TEST(ParallelFor, RaisesTheLowestFailedItemsException) {
  // Item 5 fails on one thread while item 2 fails later on another: item 2's error comes back.
  std::atomic<bool> fiveFailed{false};
  const auto work = [&](int i) {
    if (i == 2) {
      while (!fiveFailed) std::this_thread::yield();
      throw std::runtime_error("two");
    }
    if (i == 5) {
      fiveFailed = true;
      throw std::runtime_error("five");
    }
    if (i > 5) SpinUntilStopped();
  };
  try {
    ParallelFor(40, work, 2);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "two");
  }
}

TEST(ParallelFor, CallersCancelStopsEveryThread) {
  Interruption stop;
  const InterruptionScope scope(stop);
  std::jthread requester([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.Request();
  });
  EXPECT_THROW(ParallelFor(
                   4, [](int) { SpinUntilStopped(); }, 4),
               Cancelled);
}

TEST(ParallelFor, AHandlerRunsOnTheCallersThreadAlone) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> elsewhere{false};
  std::atomic<int> handled{0};
  Interruption pause([&] {
    if (std::this_thread::get_id() != caller) elsewhere = true;
    ++handled;
  });
  const InterruptionScope scope(pause);
  pause.Request();
  std::atomic<bool> release{false};
  ParallelFor(
      2,
      [&](int i) {
        // Item 0 is the caller's and ends at once; item 1 waits until the caller has handled the
        // interruption a few times while waiting for it.
        if (i == 1) {
          while (handled < 3) {
            CancellationPoint();
            std::this_thread::yield();
          }
          release = true;
        }
      },
      2);
  EXPECT_TRUE(release);
  EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace axo
