// cTracked: common base of the program's classes. Their objects come from the tracked heap, tagged
// with the source file and line of the `NEW` that created them; a plain `new` does not compile.
#pragma once

#include "base/cMemoryManager.h"

class cTracked {
public:
    static void* operator new(size_t size, const char* file, int line) {
        return MemAllocate(size, file, line);
    }
    static void* operator new[](size_t size, const char* file, int line) {
        return MemAllocate(size, file, line);
    }
    // Matching placement deletes: called only when a constructor throws.
    static void operator delete(void* pointer, const char*, int) { MemFree(pointer); }
    static void operator delete[](void* pointer, const char*, int) { MemFree(pointer); }
    static void operator delete(void* pointer) { MemFree(pointer); }
    static void operator delete[](void* pointer) { MemFree(pointer); }

    static void* operator new(size_t) = delete;
    static void* operator new[](size_t) = delete;
};

#define NEW new (__FILE_NAME__, __LINE__)
