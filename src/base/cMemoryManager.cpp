// Temporary stand-in: routes everything to the system heap until the pools land.
#include "base/cMemoryManager.h"

#include <cstdlib>

cMemoryManager::cMemoryManager() {}
cMemoryManager::~cMemoryManager() {}
void* cMemoryManager::Allocate(size_t size, const char*, int) {
    return std::malloc(size ? size : 1);
}
void* cMemoryManager::Reallocate(void* pointer, size_t size, const char*, int) {
    return std::realloc(pointer, size ? size : 1);
}
void cMemoryManager::Free(void* pointer) {
    std::free(pointer);
}
cMemoryManager& cMemoryManager::Get() {
    static cMemoryManager* manager = new cMemoryManager();
    return *manager;
}
void* MemAllocate(size_t size, const char* file, int line) {
    return cMemoryManager::Get().Allocate(size, file, line);
}
void* MemReallocate(void* pointer, size_t size, const char* file, int line) {
    return cMemoryManager::Get().Reallocate(pointer, size, file, line);
}
void MemFree(void* pointer) {
    cMemoryManager::Get().Free(pointer);
}
