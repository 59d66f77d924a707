/*
 * Faults in the pages of one heap block with a single madvise and frees it, so the next
 * allocations reuse those pages.
 */
#include "cli/warm_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace axo::cli {

void WarmHeap(size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  if (bytes == 0) return;
  bytes = std::min(bytes, kWarmBlockLimit);
  KeepFreedMemory();
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  constexpr uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<uintptr_t>(block);
  // Whole pages only: start 5000 and 10000 bytes give 8192 to 12288.
  const uintptr_t from = (start + kPage - 1) & ~(kPage - 1), to = (start + bytes) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  std::free(block);
#else
  (void)bytes;
#endif
}

}  // namespace axo::cli
