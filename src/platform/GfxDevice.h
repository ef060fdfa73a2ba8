// GfxDevice: the drawing device, shaped after the fixed-function device the engine was designed for.
// Every call returns a GfxResult. Conventions every backend keeps: clip depth 0..1; the half-pixel
// offset (pixel centres at integer coordinates); culling by on-screen winding; Clear ignores the
// depth and colour write masks but honours the scissor; SetRenderTarget resets viewport and scissor
// to the whole target; surfaces are stored top row first. States that are never set keep the
// initial values of that device (blend op add, all colour channels written, lighting on, cull CCW,
// sampler wrapping, emissive from the material, z test on with LESSEQUAL, alpha test off, ...).
//
// Bindings (textures, the render target) hold no references: a texture released while bound is
// unbound. Texture creation, locking and release are safe on any thread; every other call belongs
// to the thread that created the device. What another thread leaves for the device (a texture
// whose last reference it released, texels it wrote) waits in one queue that the device's thread
// runs at BeginScene, SetTexture, Present, Reset and when the device goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/GfxSurface.h"
#include "platform/GfxTexture.h"
#include "platform/GfxTypes.h"

namespace plat {

class GfxDevice {
public:
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    uint32_t AddRef();
    uint32_t Release();  // the references left; at 0 the device is gone

    // Lost-device protocol: OK, or lost (wait), or not reset (Reset may succeed now).
    virtual GfxResult TestCooperativeLevel() = 0;
    // Fails with INVALID_CALL while a default-pool texture or a back-buffer reference other than
    // the device's own lives.
    virtual GfxResult Reset(GfxPresentParameters& parameters) = 0;
    virtual GfxResult Present() = 0;

    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;
    virtual GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;

    virtual GfxResult SetRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value) = 0;
    virtual GfxResult SetTextureStageState(uint32_t stage, GfxStageState state, uint32_t value) = 0;
    virtual GfxResult SetTexture(uint32_t stage, GfxTexture* texture) = 0;
    virtual GfxResult SetTransform(GfxTransform transform, const float matrix[16]) = 0;  // row-major
    virtual GfxResult SetMaterial(const GfxMaterial& material) = 0;
    virtual GfxResult SetLight(uint32_t index, const GfxLight& light) = 0;
    virtual GfxResult LightEnable(uint32_t index, bool enable) = 0;
    virtual GfxResult SetScissorRect(const GfxRect& rect) = 0;
    virtual GfxResult SetFVF(uint32_t fvf) = 0;
    // Vertices and indices from the caller's memory. Refused (INVALID_CALL, nothing drawn) when an
    // index is not below minIndex + vertexCount.
    virtual GfxResult DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                             uint32_t primitiveCount, const void* indices,
                                             GfxFormat indexFormat, const void* vertices,
                                             uint32_t stride) = 0;

    // Textures: usage RENDERTARGET needs the default pool; a system-memory texture is CPU only.
    virtual GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    GfxFormat format, GfxPool pool, GfxTexture** texture) = 0;
    virtual GfxResult GetRenderTarget(uint32_t index, GfxSurface** surface) = 0;  // a new reference
    virtual GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface) = 0;
    // Whole surfaces when the rectangles are null; scissor off.
    virtual GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                                  const GfxRect* destinationRect, GfxTextureFilter filter) = 0;
    // A render target's contents into a system-memory surface of the same size and format.
    virtual GfxResult GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* destination) = 0;
    // The same for a caller that can take the contents a call late: a device may hand back what the
    // target held at the call before and start the read of its contents now, so that the read never
    // waits for the draws still going into the target. The first call reads the contents at once.
    virtual GfxResult GetRenderTargetDataLate(GfxSurface* renderTarget, GfxSurface* destination) {
        return GetRenderTargetData(renderTarget, destination);
    }

    // Capture: the back buffer as R, G, B, A bytes, top row first.
    virtual bool ReadBackBuffer(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) = 0;

    // Whether Present waits for the display's refresh: asked for by the presentation interval and
    // granted by the driver. A device that cannot wait answers false, and the engine paces frames.
    virtual bool IsPresentSynchronized() const { return false; }

    // Frames alike. While allowed, a device may note each frame's calls and, once two drawn frames
    // in a row asked for the same picture, leave out the clears, draws and copies of the next ones
    // while they ask for it too: Present shows the picture that is there. A frame that then differs
    // is stale: what it presented is the picture before it, and the frame after it is drawn whole.
    // A copy into a render target left out keeps what the frame alike put there.
    virtual void SetFrameReuse(bool allowed) { (void)allowed; }
    // A point of the frame where the picture so far may be kept: when the calls up to it were alike
    // in the last two drawn frames, the device may keep the back buffer there and let the next
    // frames that are alike up to it start from that picture.
    virtual void Mark() {}
    // Whether the frame presented last was left out and differed: the caller draws the next at once.
    virtual bool IsFrameStale() const { return false; }
    virtual uint64_t GetReusedFrameCount() const { return 0; }  // frames left out that matched

protected:
    friend class GfxTexture;

    GfxDevice();
    virtual ~GfxDevice();  // detaches the textures that outlive the device

    // Called by a texture after a write was unlocked (on the writing thread), and when its last
    // reference went, before it is deleted (on the device's thread); the texture's mutex not held.
    virtual void TextureWritten(GfxTexture* texture) { (void)texture; }
    virtual void TextureDestroyed(GfxTexture* texture) { (void)texture; }

    // Runs the queue on the device's thread: written textures are uploaded (UploadTexture), then
    // the textures released elsewhere are destroyed. Cheap when nothing waits.
    void RunTextureQueue();
    // Brings the texture's texels to the GPU; on the device's thread.
    virtual void UploadTexture(GfxTexture* texture) { (void)texture; }
    bool OnDeviceThread() const { return std::this_thread::get_id() == deviceThread; }

    // The checks and the bookkeeping every backend shares.
    GfxResult NewTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                         GfxPool pool, GfxTexture** texture);
    static GfxResult CheckIndexedDraw(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                      const void* vertices, uint32_t stride);
    static uint32_t IndexCount(GfxPrimitiveType type, uint32_t primitiveCount);  // 0 for unknown types
    GfxSurface* NewBackBuffer(const GfxSurfaceDesc& desc);              // one reference, the caller's
    GfxSurface* NewBackBuffer(const GfxPresentParameters& parameters);  // of the parameters' size and format
    // The checks of the calls of the same names; the descriptions are filled for the caller.
    GfxResult CheckReset(const GfxSurface* backBuffer) const;
    static GfxResult CheckSetTexture(uint32_t stage, const GfxTexture* texture);
    static GfxResult CheckSetRenderTarget(uint32_t index, GfxSurface* surface, const GfxSurface* backBuffer);
    static GfxResult CheckStretchRect(GfxSurface* source, GfxSurface* destination, GfxSurfaceDesc& from,
                                      GfxSurfaceDesc& to);
    static GfxResult CheckGetRenderTargetData(GfxSurface* source, GfxSurface* destination,
                                              GfxSurfaceDesc& from, GfxSurfaceDesc& to);
    static uint32_t GetBackBufferReferences(const GfxSurface* backBuffer) {
        return backBuffer->references.load();
    }
    int GetDefaultPoolTextureCount() const;
    std::vector<GfxTexture*> GetLiveTextures() const;

private:
    void Forget(GfxTexture* texture);
    // A texture's last reference went: destroyed now on the device's thread, else queued.
    void ReleaseTexture(GfxTexture* texture);
    void DestroyTexture(GfxTexture* texture);  // on the device's thread
    void QueueWrite(GfxTexture* texture);

    std::thread::id deviceThread;             // the thread that created the device
    std::mutex queueMutex;                    // guards the two lists below
    std::vector<GfxTexture*> queuedReleases;  // released elsewhere, alive until the queue runs
    std::vector<GfxTexture*> queuedWrites;    // written since the queue last ran
    std::atomic<bool> queued{false};          // a list above is not empty

    std::atomic<uint32_t> references;
    mutable std::mutex textureMutex;    // guards the list below
    std::vector<GfxTexture*> textures;  // live textures made by this device, not owned
};

}  // namespace plat
