#include "cli/huge_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace axo::cli {

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// The stretch of the heap below its first huge page: taken and never touched.
void* belowHugePages = nullptr;

}  // namespace
#endif

void UseHugePagesForTheHeap() {
#if !defined(__SANITIZE_ADDRESS__)
  constexpr size_t kHeap = 8u << 20;  // what a render needs, with room to spare
  constexpr uintptr_t kHuge = 2u << 20;
  // Large blocks from the heap rather than from mappings of their own, and kept there.
  if (mallopt(M_MMAP_THRESHOLD, 16 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 16 << 20) == 0) return;
  void* block = std::malloc(kHeap);  // grows the heap without touching it
  if (block == nullptr) return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  const uintptr_t start = (at + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (at + kHeap) & ~(kHuge - 1);
  std::free(block);
  if (end <= start || madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) return;
  // The stretch below the first huge page stays taken and untouched, so that the blocks
  // that follow (the raster first) lie in huge pages.
  if (start - at > 64) belowHugePages = std::malloc(start - at - 64);
#endif
}

}  // namespace axo::cli
