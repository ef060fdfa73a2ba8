// GfxTexture: a device texture. Level 0 is kept on the CPU in the device's layout (32-bit texels as
// the bytes B, G, R, A; one byte for A8), rows exactly width x bytes per texel apart, so locking is
// a pointer into that copy and any backend can read it. Creation, locking and release are safe on
// any thread; a backend learns of writes (unlock) and of the end (last release) through its device
// and does its own GPU work later on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/GfxTypes.h"

namespace plat {

class GfxDevice;
class GfxSurface;

class GfxTexture {
public:
    // What a backend keeps for a texture (GPU objects); destroyed with the texture.
    class BackendData {
    public:
        virtual ~BackendData() = default;
    };

    GfxTexture(const GfxTexture&) = delete;
    GfxTexture& operator=(const GfxTexture&) = delete;

    uint32_t AddRef();
    uint32_t Release();  // the references left; at 0 the texture is gone

    uint32_t GetLevelCount() const { return levels; }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& desc) const;
    // A new reference (on this texture) to the level's surface.
    GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** surface);
    // Level 0 only; a render target cannot be locked. A lock that is not read-only counts as a write
    // when it is unlocked.
    GfxResult LockRect(uint32_t level, GfxLockedRect& locked, const GfxRect* rect, uint32_t flags);
    GfxResult UnlockRect(uint32_t level);

    // Backend side.
    const GfxSurfaceDesc& GetDesc() const { return desc; }
    uint32_t GetPitch() const { return pitch; }
    uint32_t GetBytesPerTexel() const { return bytesPerTexel; }
    uint8_t* GetTexels() { return texels.get(); }  // level 0, top row first; hold GetMutex
    const uint8_t* GetTexels() const { return texels.get(); }
    std::mutex& GetMutex() const { return mutex; }
    uint64_t GetVersion() const { return version.load(std::memory_order_acquire); }  // +1 per write
    void MarkWritten() { version.fetch_add(1, std::memory_order_acq_rel); }
    BackendData* GetBackendData() const { return backendData.get(); }
    void SetBackendData(std::unique_ptr<BackendData> data) { backendData = std::move(data); }
    GfxDevice* GetDevice() const { return device; }
    bool IsLocked() const;  // hold GetMutex; a backend copies no texels of a locked texture

    // The CPU copy of a texture whose owner can give its texels again (a picture read from a file
    // and not written since) may go once the GPU has them: a backend drops it (hold GetMutex), a
    // lock then fails until the owner gives the texels back with Refill, which copies rows of
    // width x bytes per texel without counting as a write. A lock that may write makes the copy
    // the only one again: the texture is no longer refillable.
    void SetRefillable(bool refillable);
    bool IsRefillable() const { return refillable; }  // hold GetMutex
    void DropTexels();                                // hold GetMutex; not while locked
    bool HasTexels() const;
    void Refill(const uint8_t* rows);
    // Whether a backend may keep the GPU storage for a later texture of the same kind once this one
    // is gone; an owner that releases a texture to save memory says no.
    void SetReusable(bool value) { reusable.store(value, std::memory_order_relaxed); }
    bool IsReusable() const { return reusable.load(std::memory_order_relaxed); }

private:
    friend class GfxDevice;

    GfxTexture(GfxDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
               GfxFormat format, GfxPool pool);
    ~GfxTexture();

    GfxDevice* device;  // not owned; cleared when the device goes first
    GfxSurfaceDesc desc;
    uint32_t levels;
    uint32_t bytesPerTexel;
    uint32_t pitch;  // bytes
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    // Zeroed by calloc: a large copy's fresh pages are zero already, so a texture filled at once
    // (a file's texels) is written once, not cleared first.
    std::unique_ptr<uint8_t, Free> texels;
    std::vector<GfxSurface*> surfaces;  // one per level, made on first request, owned
    std::unique_ptr<BackendData> backendData;
    std::atomic<uint32_t> references;
    std::atomic<uint64_t> version;
    bool locked;              // under mutex
    bool lockWrites;          // the current lock may write
    bool refillable = false;  // under mutex: the owner can give the texels again
    std::atomic<bool> reusable{true};
    mutable std::mutex mutex;  // guards the texels, the lock and the surfaces list
};

}  // namespace plat
