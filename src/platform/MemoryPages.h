// MemoryPages: handing the pages of a large free block back to the system while the block itself
// stays where it is, so a heap that keeps its blocks does not keep their memory.
#pragma once

#include <cstddef>

namespace plat {

// The whole pages inside [data, data + bytes) go back to the system; they read as zeros when next
// touched. The bytes of partial pages at either end are kept.
void ReleasePages(void* data, size_t bytes);
// Zeroes [data, data + bytes): its whole pages go back to the system (reading as zeros) instead of
// being written, the bytes of partial pages at either end are cleared.
void ZeroPages(void* data, size_t bytes);

// From now on the C library's heap serves every block of 1 MiB or more with pages of its own that
// go back to the system when the block is freed, and keeps up to 8 MiB free at its top. Left to
// itself the heap raises that bound to the size of the largest such block freed so far, after which
// a driver's texture storage or a picture's copy freed later stays resident in the heap for the rest
// of the run. Smaller blocks stay in the heap: the driver takes and frees blocks of a few hundred
// KiB for every frame, which as fresh pages of their own cost hundreds of page faults a frame, each
// page zeroed anew. Call it first.
void ReturnLargeBlocksToSystem();
// The free pages inside the C library's heaps (every thread's arena) go back to the system now. A
// load's passing blocks (file reads, decoded pictures, the driver's shader builds) leave free space
// below blocks still in use, which the heap by itself only ever returns from its top.
void ReturnFreeHeapPages();

}  // namespace plat
