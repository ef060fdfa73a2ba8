// GfxTexture: level 0 on the CPU, locking, surfaces and reference counting.
#include "platform/GfxTexture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/GfxDevice.h"
#include "platform/GfxSurface.h"

namespace plat {

// Keeps a texture's level 0 in one zeroed block and hands out pointers into it. LockRect checks
// the request and marks the lock, the caller writes through the pointer, and UnlockRect turns a
// writing lock into a new version and tells the device. The mutex guards the block, the lock flags
// and the surface list, while the reference count and version are atomic. A refillable copy can be
// dropped and restored by Refill; in between, LockRect fails.
GfxTexture::GfxTexture(GfxDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       GfxFormat format, GfxPool pool)
    : device(device), levels(levels), bytesPerTexel(GfxBytesPerTexel(format)), pitch(width * bytesPerTexel),
      texels(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(pitch) * height, 1), 1))),
      references(1), version(0), locked(false), lockWrites(false) {
    if (!texels) {
        throw std::bad_alloc();  // as the vector it stands for would
    }
    desc.format = format;
    desc.usage = usage;
    desc.pool = pool;
    desc.width = width;
    desc.height = height;
}

GfxTexture::~GfxTexture() {
    for (GfxSurface* surface : surfaces) {
        delete surface;
    }
}

uint32_t GfxTexture::AddRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t GfxTexture::Release() {
    // The count left is kept in a local because the object may be destroyed before the return
    // reads it.
    uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        if (device != nullptr) {
            device->ReleaseTexture(this);  // destroyed now or by the device's thread
        } else {
            delete this;
        }
    }
    return left;
}

GfxResult GfxTexture::GetLevelDesc(uint32_t level, GfxSurfaceDesc& levelDesc) const {
    if (level >= levels) {
        return GFX_ERR_INVALID_CALL;
    }
    levelDesc = desc;
    // Each level halves the size but never goes below one texel: 256 x 4 at level 3 is 32 x 1.
    levelDesc.width = std::max(1u, desc.width >> level);
    levelDesc.height = std::max(1u, desc.height >> level);
    return GFX_OK;
}

GfxResult GfxTexture::GetSurfaceLevel(uint32_t level, GfxSurface** surface) {
    if (surface == nullptr || level >= levels) {
        return GFX_ERR_INVALID_CALL;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (surfaces.size() < levels) {
            surfaces.resize(levels, nullptr);
        }
        if (surfaces[level] == nullptr) {
            surfaces[level] = new GfxSurface(this, level);
        }
        *surface = surfaces[level];
    }
    // The reference is counted on the texture, which owns the surface and deletes it in its
    // destructor.
    AddRef();
    return GFX_OK;
}

GfxResult GfxTexture::LockRect(uint32_t level, GfxLockedRect& lockedRect, const GfxRect* rect,
                               uint32_t flags) {
    if (level != 0 || (desc.usage & GFX_USAGE_RENDERTARGET) != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    // Right and bottom are exclusive, so they may equal the size, and an empty rectangle is
    // refused. The sign tests on left and top come first, so the casts to unsigned see positive
    // values.
    if (rect != nullptr &&
        (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
         uint32_t(rect->right) > desc.width || uint32_t(rect->bottom) > desc.height)) {
        return GFX_ERR_INVALID_CALL;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (locked || !texels) {
        return GFX_ERR_INVALID_CALL;  // a dropped copy is given back by its owner first
    }
    locked = true;
    lockWrites = (flags & GFX_LOCK_READONLY) == 0;
    if (lockWrites) {
        refillable = false;
    }
    size_t offset = 0;
    if (rect != nullptr) {
        // With 64 texels of 4 bytes the pitch is 256, so left 3, top 2 starts at 2 * 256 + 3 * 4 =
        // 524.
        offset = size_t(rect->top) * pitch + size_t(rect->left) * bytesPerTexel;
    }
    lockedRect.pitch = int32_t(pitch);
    lockedRect.bits = texels.get() + offset;
    return GFX_OK;
}

GfxResult GfxTexture::UnlockRect(uint32_t level) {
    bool wrote;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (level != 0 || !locked) {
            return GFX_ERR_INVALID_CALL;
        }
        locked = false;
        wrote = lockWrites;
    }
    if (wrote) {
        // The version must rise before the device hears of the write, since a backend compares
        // versions to decide on an upload. The mutex is free by now because an upload locks it
        // again.
        MarkWritten();
        if (device != nullptr) {
            device->QueueWrite(this);
            device->TextureWritten(this);
        }
    }
    return GFX_OK;
}

bool GfxTexture::IsLocked() const {
    return locked;
}

void GfxTexture::SetRefillable(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    refillable = value && texels != nullptr;
}

void GfxTexture::DropTexels() {
    if (refillable && !locked) {
        texels.reset();
    }
}

bool GfxTexture::HasTexels() const {
    std::lock_guard<std::mutex> lock(mutex);
    return texels != nullptr;
}

void GfxTexture::Refill(const uint8_t* rows) {
    const size_t bytes = std::max<size_t>(size_t(pitch) * desc.height, 1);
    std::lock_guard<std::mutex> lock(mutex);
    // Texels still present win, so a late refill cannot overwrite newer writes.
    if (texels || rows == nullptr) {
        return;
    }
    texels.reset(static_cast<uint8_t*>(std::malloc(bytes)));
    if (!texels) {
        throw std::bad_alloc();
    }
    std::memcpy(texels.get(), rows, size_t(pitch) * desc.height);
}

}  // namespace plat
