// The memory of the frames of a drag or zoom: each frame of a shaded picture takes the same large
// buffers (depth, cells, colours) and frees them again.
#pragma once

namespace axo::desktop {

// Keeps freed large blocks in the process, so that the next frame takes them back with their
// pages in place: returned to the system, every frame would fault its buffers in anew, page by
// page, which costs about as much as drawing them. Call once, before the first drawing.
void KeepFrameMemory();

}  // namespace axo::desktop
