// Memory for a one-shot render, faulted in at once.
#pragma once

#include <cstddef>

#include "runtime/heap_memory.h"

namespace axo::cli {

// Blocks up to this size come from the heap after WarmHeap; larger ones are mapped on their own.
inline constexpr size_t kWarmBlockLimit = kLargestHeapBlock;

// Makes the next allocations of up to about bytes in all (at most kWarmBlockLimit) come from
// the heap, with its pages already faulted in by one call, and keeps freed memory in the
// process. On a virtual machine a fresh page can cost microseconds to fault in one by one, as
// much as drawing a small picture. Does nothing where the system cannot fault in a range at
// once.
void WarmHeap(size_t bytes);

}  // namespace axo::cli
