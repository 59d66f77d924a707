// Large blocks kept in the process once freed. A picture takes the same large buffers (depths,
// triangle numbers, colours, the raster) for every frame of a drag, every redraw of a slider and
// every render of a session, and frees them again; returned to the system, each would be faulted
// in anew, page by page, which on a virtual machine costs about as much as drawing them.
#pragma once

#include <cstddef>

namespace axo {

// Blocks up to this size come from the heap once KeepFreedMemory has run; glibc allows no more.
inline constexpr size_t kLargestHeapBlock = size_t{32} << 20;

// Makes blocks up to kLargestHeapBlock come from the heap and keeps up to twice that in it when
// they are freed. Does nothing where the C library is not glibc. Call before the first drawing.
void KeepFreedMemory();

}  // namespace axo
