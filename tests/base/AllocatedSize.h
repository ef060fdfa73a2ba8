// AllocatedSize: the byte count the tracked heap was last asked for at a pointer, where a test can
// see it: in address-sanitizer builds that route the tracked heap to malloc, the sanitizer records
// every request exactly. Elsewhere the size is not observable and the result is -1.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) && defined(QUILLIMET_HEAP_MALLOC)
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

inline long AllocatedSize(const void* pointer) {
#if defined(__SANITIZE_ADDRESS__) && defined(QUILLIMET_HEAP_MALLOC)
    return pointer ? static_cast<long>(__sanitizer_get_allocated_size(pointer)) : 0;
#else
    (void)pointer;
    return -1;
#endif
}
