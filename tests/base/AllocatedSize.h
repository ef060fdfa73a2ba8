// AllocatedSize: the byte count the tracked heap was last asked for at a pointer. On the pools the
// block header records it; in address-sanitizer builds that route the tracked heap to malloc, the
// sanitizer records every request exactly. Elsewhere the size is not observable and the result is -1.
#pragma once

#include <cstddef>

#include "base/cMemoryBlock.h"
#include "base/cMemoryManager.h"

#if defined(__SANITIZE_ADDRESS__) && defined(QUILLIMET_HEAP_MALLOC)
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

inline long AllocatedSize(const void* pointer) {
    if (!pointer)
        return 0;
#if defined(QUILLIMET_HEAP_MALLOC)
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_allocated_size(pointer));
#else
    return -1;
#endif
#else
    return cMemoryManager::GetBlock(pointer)->size;
#endif
}
