// Work spread over the machine's cores, for computations that split into independent items
// (rows of a grid, bands of a picture, frames of an animation), with cancellation carried over.
#pragma once

#include <functional>

namespace axo {

// The threads that ParallelFor uses by default: one per core.
int WorkerCount();

// Runs work(i) for every i from 0 to count - 1 on up to threads threads (0: WorkerCount()), the
// calling thread among them; items are begun in increasing order. Returns when all have run.
// Cancellation: while the caller's interruption (runtime/cancel.h) raises Cancelled, a request
// stops every thread at its next cancellation point; an interruption with a handler of its own
// (the desktop's, which handles window events) runs on the calling thread alone, which passes
// cancellation points while it waits for the others.
// An exception ends the work: items not yet begun are left out, the others are stopped at their
// next cancellation point, and when every thread is done the exception of the lowest item that
// raised one is raised in the caller. Callers that need the first failure in item order catch
// failures inside their items.
// Within an item of a ParallelFor that runs on several threads, a ParallelFor runs on the
// calling thread alone.
void ParallelFor(int count, const std::function<void(int)>& work, int threads = 0);

}  // namespace axo
