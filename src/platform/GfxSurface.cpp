// GfxSurface: reference counting shared with the container texture, and the surface description.
#include "platform/GfxSurface.h"

#include "platform/GfxTexture.h"

namespace plat {

// Gives a texture level and a back buffer one interface, chosen by whether texture is null. A
// level forwards counting and description to its texture, so its own count stays 0 unused; a back
// buffer uses its own members.
GfxSurface::GfxSurface(GfxTexture* texture, uint32_t level) : texture(texture), level(level), references(0) {}

GfxSurface::GfxSurface(const GfxSurfaceDesc& desc)
    : texture(nullptr), level(0), backBufferDesc(desc), references(1) {}

uint32_t GfxSurface::AddRef() {
    if (texture != nullptr) {
        return texture->AddRef();
    }
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t GfxSurface::Release() {
    if (texture != nullptr) {
        return texture->Release();
    }
    uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        // Only a back buffer gets here; a level's surface returned above.
        delete this;
    }
    return left;
}

GfxResult GfxSurface::GetDesc(GfxSurfaceDesc& desc) const {
    if (texture != nullptr) {
        return texture->GetLevelDesc(level, desc);
    }
    desc = backBufferDesc;
    return GFX_OK;
}

}  // namespace plat
