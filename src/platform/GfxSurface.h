// GfxSurface: one image a device draws into or copies between: a level of a texture, or the device's
// back buffer. A texture's surface shares the texture's reference count (holding the surface keeps
// the texture alive); the back buffer counts on its own and outlives its device while referenced.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/GfxTypes.h"

namespace plat {

class GfxTexture;
class GfxDevice;

class GfxSurface {
public:
    GfxSurface(const GfxSurface&) = delete;
    GfxSurface& operator=(const GfxSurface&) = delete;

    uint32_t AddRef();
    uint32_t Release();  // the references left (of the texture, for a texture's surface)

    GfxResult GetDesc(GfxSurfaceDesc& desc) const;
    GfxTexture* GetTexture() const { return texture; }  // null for the back buffer
    uint32_t GetLevel() const { return level; }
    bool IsBackBuffer() const { return texture == nullptr; }

private:
    friend class GfxTexture;
    friend class GfxDevice;

    GfxSurface(GfxTexture* texture, uint32_t level);  // a texture's level
    explicit GfxSurface(const GfxSurfaceDesc& desc);  // a back buffer, one reference
    ~GfxSurface() = default;

    GfxTexture* texture;  // container, not counted here (the count is the texture's)
    uint32_t level;
    GfxSurfaceDesc backBufferDesc;     // back buffer only
    std::atomic<uint32_t> references;  // back buffer only
};

}  // namespace plat
