// GlDevice: the OpenGL 3.3 core device. The back buffer is an offscreen framebuffer (RGBA8, depth 24
// + stencil 8) of the present size, stored top row first like render-target textures: draws flip
// y, so on-screen winding and scissor rectangles mean what they mean on the fixed-function device.
// Present blits the back buffer flipped and scaled to the window (full screen: letterboxed) and
// swaps. Textures upload their CPU copy on this thread when the texture queue runs or before the
// next draw that binds them, whichever comes first. The device is never lost.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/GfxDevice.h"

namespace plat {

class GlDevice : public GfxDevice {
public:
    // Null when the window cannot have a 3.3 core context. A spare context (made for the same
    // attributes) is taken over when it can be made current on the window, and deleted otherwise.
    static GlDevice* Create(void* sdlWindow, GfxPresentParameters& parameters, const GfxCaps& caps,
                            void* spareContext = nullptr);

    GfxResult TestCooperativeLevel() override { return GFX_OK; }
    GfxResult Reset(GfxPresentParameters& parameters) override;
    GfxResult Present() override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    GfxResult SetRenderState(GfxRenderState state, uint32_t value) override;
    GfxResult SetSamplerState(uint32_t sampler, GfxSamplerState state, uint32_t value) override;
    GfxResult SetTextureStageState(uint32_t stage, GfxStageState state, uint32_t value) override;
    GfxResult SetTexture(uint32_t stage, GfxTexture* texture) override;
    GfxResult SetTransform(GfxTransform transform, const float matrix[16]) override;
    GfxResult SetMaterial(const GfxMaterial& material) override;
    GfxResult SetLight(uint32_t index, const GfxLight& light) override;
    GfxResult LightEnable(uint32_t index, bool enable) override;
    GfxResult SetScissorRect(const GfxRect& rect) override;
    GfxResult SetFVF(uint32_t fvf) override;
    GfxResult DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                     uint32_t primitiveCount, const void* indices, GfxFormat indexFormat,
                                     const void* vertices, uint32_t stride) override;
    GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            GfxFormat format, GfxPool pool, GfxTexture** texture) override;
    GfxResult GetRenderTarget(uint32_t index, GfxSurface** surface) override;
    GfxResult SetRenderTarget(uint32_t index, GfxSurface* surface) override;
    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                          const GfxRect* destinationRect, GfxTextureFilter filter) override;
    GfxResult GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* destination) override;
    // Through a pixel buffer of the render target's: the read started at the call before is copied
    // out, and the next one is started.
    GfxResult GetRenderTargetDataLate(GfxSurface* renderTarget, GfxSurface* destination) override;
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) override;
    bool IsPresentSynchronized() const override;
    void SetFrameReuse(bool allowed) override;
    void Mark() override;
    bool IsFrameStale() const override;
    uint64_t GetReusedFrameCount() const override;

    // Fixed-function programs generated, compiled and linked so far (each state key once).
    int GetProgramCompileCount() const;
    // Storage of released textures kept for the next texture of their kind (bytes).
    size_t GetSpareBytes() const;

    class Impl;  // the GL objects and caches

protected:
    ~GlDevice() override;
    void TextureDestroyed(GfxTexture* texture) override;
    void UploadTexture(GfxTexture* texture) override;

private:
    GlDevice();

    std::unique_ptr<Impl> impl;
};

}  // namespace plat
