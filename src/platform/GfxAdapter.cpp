// GfxAdapter: reference counting and the choice of backend.
#include "platform/GfxAdapter.h"

#include <mutex>

namespace plat {

GfxAdapter* CreateGlAdapter();  // GlAdapter.cpp; null without video

namespace {

std::mutex gFactoryMutex;
GfxAdapterFactory gFactory;  // tests' backend, empty for the GL one

}  // namespace

GfxAdapter::GfxAdapter() : references(1) {}

GfxAdapter::~GfxAdapter() = default;

uint32_t GfxAdapter::AddRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t GfxAdapter::Release() {
    uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

GfxAdapter* CreateGfxAdapter() {
    GfxAdapterFactory factory;
    {
        std::lock_guard<std::mutex> lock(gFactoryMutex);
        factory = gFactory;
    }
    return factory ? factory() : CreateGlAdapter();
}

void SetGfxAdapterFactory(GfxAdapterFactory factory) {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    gFactory = std::move(factory);
}

}  // namespace plat
