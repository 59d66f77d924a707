// Backs the renderer's heap with huge pages where the system offers them.
#pragma once

namespace axo::cli {

// A render lives for a few milliseconds and touches a few megabytes once (the raster, the
// encoder's buffers). On a virtual machine each 4 KiB page fault costs tens of microseconds,
// a good part of the whole run. Call first thing in main; does nothing where it cannot help.
void UseHugePagesForTheHeap();

}  // namespace axo::cli
