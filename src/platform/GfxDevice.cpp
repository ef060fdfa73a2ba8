// GfxDevice: reference counting, the texture list and the checks every backend shares.
#include "platform/GfxDevice.h"

#include <algorithm>

namespace plat {

// Does the part of a drawing device that does not depend on the backend: counts references, lists
// the live textures and refuses bad arguments before a backend acts on them. NewTexture puts a
// texture on the list and DestroyTexture takes it off. Work left by other threads goes into two
// lists under queueMutex; RunTextureQueue takes both together, uploads the written textures first
// and destroys the released ones after. The Check functions change no device state and answer
// GFX_OK or GFX_ERR_INVALID_CALL.
GfxDevice::GfxDevice() : deviceThread(std::this_thread::get_id()), references(1) {}

GfxDevice::~GfxDevice() {
    std::lock_guard<std::mutex> lock(textureMutex);
    // The textures are not owned, so they are not deleted here; clearing the pointer keeps a
    // survivor from reaching a device that is gone.
    for (GfxTexture* texture : textures) {
        texture->device = nullptr;
    }
}

uint32_t GfxDevice::AddRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t GfxDevice::Release() {
    // The acquire and release order makes what other threads wrote before dropping their
    // references visible to the thread that deletes. The result is kept in a local because no
    // member may be read after the delete.
    uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

GfxResult GfxDevice::NewTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                GfxFormat format, GfxPool pool, GfxTexture** texture) {
    if (texture == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *texture = nullptr;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || GfxBytesPerTexel(format) == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    bool renderTarget = (usage & GFX_USAGE_RENDERTARGET) != 0;
    bool dynamic = (usage & GFX_USAGE_DYNAMIC) != 0;
    // Render targets and dynamic textures live only in the default pool, so CheckReset sees them
    // in its count.
    if ((renderTarget || dynamic) && pool != GFX_POOL_DEFAULT) {
        return GFX_ERR_INVALID_CALL;
    }
    if (renderTarget && dynamic) {
        return GFX_ERR_INVALID_CALL;
    }
    if (pool == GFX_POOL_SYSTEMMEM && (usage & GFX_USAGE_AUTOGENMIPMAP) != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    // A full chain for 0 levels; an automatic chain shows only its top level.
    uint32_t fullChain = 1;
    // One level for each halving of the longer side down to 1, plus the top: 256 x 64 takes 8
    // halvings and gives 9 levels.
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) {
        ++fullChain;
    }
    if ((usage & GFX_USAGE_AUTOGENMIPMAP) != 0) {
        // The caller's level count is ignored here, even when it is valid.
        levels = 1;
    } else if (levels == 0 || levels > fullChain) {
        levels = fullChain;
    }
    GfxTexture* made = new GfxTexture(this, width, height, levels, usage, format, pool);
    {
        std::lock_guard<std::mutex> lock(textureMutex);
        textures.push_back(made);
    }
    *texture = made;
    return GFX_OK;
}

// Off the device's thread the texture is only queued. It stays allocated and on the live list
// until RunTextureQueue destroys it.
void GfxDevice::ReleaseTexture(GfxTexture* texture) {
    if (OnDeviceThread()) {
        DestroyTexture(texture);
        return;
    }
    std::lock_guard<std::mutex> lock(queueMutex);
    queuedReleases.push_back(texture);
    queued.store(true, std::memory_order_release);
}

void GfxDevice::DestroyTexture(GfxTexture* texture) {
    {
        // A pending write must go before the delete, or a later queue run would upload a deleted
        // texture. The lock ends with this block, so the backend's TextureDestroyed runs without
        // it.
        std::lock_guard<std::mutex> lock(queueMutex);
        queuedWrites.erase(std::remove(queuedWrites.begin(), queuedWrites.end(), texture),
                           queuedWrites.end());
    }
    TextureDestroyed(texture);
    Forget(texture);
    texture->device = nullptr;
    delete texture;
}

void GfxDevice::QueueWrite(GfxTexture* texture) {
    std::lock_guard<std::mutex> lock(queueMutex);
    // Several writes between two runs of the queue leave one entry, so the texture is uploaded
    // once.
    if (std::find(queuedWrites.begin(), queuedWrites.end(), texture) == queuedWrites.end()) {
        queuedWrites.push_back(texture);
    }
    queued.store(true, std::memory_order_release);
}

void GfxDevice::RunTextureQueue() {
    // The flag is cleared before the lists are taken. A texture queued after the swap sets it
    // again and waits for the next run; one queued just before the swap is taken now and costs at
    // most an empty run later.
    if (!queued.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    std::vector<GfxTexture*> writes;
    std::vector<GfxTexture*> releases;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Swapping empties the shared lists in a short lock. The lock must be free again below,
        // since DestroyTexture takes queueMutex itself and the mutex is not recursive.
        writes.swap(queuedWrites);
        releases.swap(queuedReleases);
    }
    for (GfxTexture* texture : writes) {
        // A texture that was also released is destroyed in the next loop, so its upload would be
        // wasted.
        if (std::find(releases.begin(), releases.end(), texture) == releases.end()) {
            UploadTexture(texture);
        }
    }
    for (GfxTexture* texture : releases) {
        DestroyTexture(texture);
    }
}

void GfxDevice::Forget(GfxTexture* texture) {
    std::lock_guard<std::mutex> lock(textureMutex);
    auto found = std::find(textures.begin(), textures.end(), texture);
    if (found != textures.end()) {
        textures.erase(found);
    }
}

// Textures waiting in queuedReleases still count, so the queue has to run before CheckReset can
// see them gone.
int GfxDevice::GetDefaultPoolTextureCount() const {
    std::lock_guard<std::mutex> lock(textureMutex);
    return int(std::count_if(textures.begin(), textures.end(), [](const GfxTexture* texture) {
        return texture->GetDesc().pool == GFX_POOL_DEFAULT;
    }));
}

std::vector<GfxTexture*> GfxDevice::GetLiveTextures() const {
    std::lock_guard<std::mutex> lock(textureMutex);
    // A copy of the pointers, made under the lock; it takes no references, so it does not keep the
    // textures alive.
    return textures;
}

GfxSurface* GfxDevice::NewBackBuffer(const GfxSurfaceDesc& desc) {
    return new GfxSurface(desc);
}

GfxSurface* GfxDevice::NewBackBuffer(const GfxPresentParameters& parameters) {
    GfxSurfaceDesc desc;
    desc.format = parameters.backBufferFormat;
    desc.usage = GFX_USAGE_RENDERTARGET;
    desc.pool = GFX_POOL_DEFAULT;
    desc.width = parameters.backBufferWidth;
    desc.height = parameters.backBufferHeight;
    return NewBackBuffer(desc);
}

GfxResult GfxDevice::CheckReset(const GfxSurface* backBuffer) const {
    // Everything in the default pool must be gone; the device's own back-buffer reference is the last.
    if (GetDefaultPoolTextureCount() > 0 || backBuffer->references.load() > 1) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult GfxDevice::CheckSetTexture(uint32_t stage, const GfxTexture* texture) {
    // A null texture passes, which is how a stage is unbound.
    if (stage >= GFX_MAX_STAGES || (texture != nullptr && texture->GetDesc().pool == GFX_POOL_SYSTEMMEM)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult GfxDevice::CheckSetRenderTarget(uint32_t index, GfxSurface* surface, const GfxSurface* backBuffer) {
    GfxSurfaceDesc desc;
    // Index 0 is the only target. A back buffer is accepted only if it is the one passed in as
    // current, so one kept from elsewhere is refused.
    if (index != 0 || surface == nullptr || surface->GetDesc(desc) != GFX_OK ||
        (desc.usage & GFX_USAGE_RENDERTARGET) == 0 || (surface->IsBackBuffer() && surface != backBuffer)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult GfxDevice::CheckStretchRect(GfxSurface* source, GfxSurface* destination, GfxSurfaceDesc& from,
                                      GfxSurfaceDesc& to) {
    if (source == nullptr || destination == nullptr || source == destination ||
        source->GetDesc(from) != GFX_OK || destination->GetDesc(to) != GFX_OK ||
        (to.usage & GFX_USAGE_RENDERTARGET) == 0 || destination->IsBackBuffer() ||
        from.pool == GFX_POOL_SYSTEMMEM) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult GfxDevice::CheckGetRenderTargetData(GfxSurface* source, GfxSurface* destination,
                                              GfxSurfaceDesc& from, GfxSurfaceDesc& to) {
    if (source == nullptr || destination == nullptr || source->GetDesc(from) != GFX_OK ||
        destination->GetDesc(to) != GFX_OK || (from.usage & GFX_USAGE_RENDERTARGET) == 0 ||
        to.pool != GFX_POOL_SYSTEMMEM || from.width != to.width || from.height != to.height ||
        from.format != to.format || GfxBytesPerTexel(to.format) != 4) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

// Lists use separate indices for each primitive, strips and fans share them: 4 triangles take 12
// indices as a list but 6 as a strip.
uint32_t GfxDevice::IndexCount(GfxPrimitiveType type, uint32_t primitiveCount) {
    switch (type) {
        case GFX_PT_POINTLIST:
            return primitiveCount;
        case GFX_PT_LINELIST:
            return primitiveCount * 2;
        case GFX_PT_LINESTRIP:
            return primitiveCount + 1;
        case GFX_PT_TRIANGLELIST:
            return primitiveCount * 3;
        case GFX_PT_TRIANGLESTRIP:
        case GFX_PT_TRIANGLEFAN:
            return primitiveCount + 2;
    }
    return 0;
}

namespace {

template <typename Index>
void LowestAndHighest(const Index* index, uint32_t count, uint32_t& lowest, uint32_t& highest) {
    // The complement is computed as int for 16-bit indices, so the cast brings it back to 65535.
    // Starting at the two extremes lets the first index replace both.
    Index low = Index(~Index(0)), high = 0;
    for (uint32_t i = 0; i < count; ++i) {
        low = index[i] < low ? index[i] : low;
        high = index[i] > high ? index[i] : high;
    }
    lowest = low;
    highest = high;
}

}  // namespace

GfxResult GfxDevice::CheckIndexedDraw(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                      const void* vertices, uint32_t stride) {
    uint32_t count = IndexCount(type, primitiveCount);
    if (count == 0 || indices == nullptr || vertices == nullptr || stride == 0 || vertexCount == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    if (indexFormat != GFX_FMT_INDEX16 && indexFormat != GFX_FMT_INDEX32) {
        return GFX_ERR_INVALID_CALL;
    }
    // An index outside [minIndex, minIndex + vertexCount) would read past the caller's vertices.
    // The lowest and highest index are found in one pass without an early exit, which the
    // compiler turns into wide compares: a draw's indices are checked on every call.
    const uint64_t end = uint64_t(minIndex) + vertexCount;
    uint32_t lowest = ~0u, highest = 0;
    if (indexFormat == GFX_FMT_INDEX16) {
        LowestAndHighest(static_cast<const uint16_t*>(indices), count, lowest, highest);
    } else {
        LowestAndHighest(static_cast<const uint32_t*>(indices), count, lowest, highest);
    }
    // With minIndex 100 and vertexCount 50 the indices 100 to 149 pass and 150 is refused. The end
    // is a 64-bit sum, so a large minIndex cannot wrap it round to a small value.
    if (lowest < minIndex || highest >= end) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

}  // namespace plat
