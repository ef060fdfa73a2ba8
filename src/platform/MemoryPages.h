// MemoryPages: handing the pages of a large free block back to the system while the block itself
// stays where it is, so a heap that keeps its blocks does not keep their memory.
#pragma once

#include <cstddef>

namespace plat {

// The whole pages inside [data, data + bytes) go back to the system; they read as zeros when next
// touched. The bytes of partial pages at either end are kept.
void ReleasePages(void* data, size_t bytes);

}  // namespace plat
