#include "desktop/frame_memory.h"

#include <cstdlib>  // says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace axo::desktop {

void KeepFrameMemory() {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB (glibc's largest threshold: a 4000 x 2000 picture's buffers) come from
  // the heap, and the heap keeps up to twice that when they are freed.
  constexpr int kLargestHeapBlock = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
#endif
}

}  // namespace axo::desktop
