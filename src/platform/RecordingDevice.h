// RecordingDevice: the test device. It draws nothing: every call is logged with its arguments (as
// "Name(arguments)", with " failed: RESULT" when it fails) and checked as a real device checks it.
// Textures keep their storage; Clear fills the current target's storage with the colour,
// StretchRect and GetRenderTargetData copy storage, so readbacks show what was cleared.
// TestCooperativeLevel and Reset answer from the state's scripts; Reset is refused while a
// default-pool texture or another reference to the back buffer lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/GfxDevice.h"
#include "platform/RecordingState.h"

namespace plat {

class RecordingDevice : public GfxDevice {
public:
    RecordingDevice(std::shared_ptr<RecordingState> state, const GfxPresentParameters& parameters);

    GfxResult TestCooperativeLevel() override;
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
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) override;
    // As a driver that can wait for the display: whatever the presentation interval asks.
    bool IsPresentSynchronized() const override {
        return parameters.presentationInterval != GFX_PRESENT_INTERVAL_IMMEDIATE;
    }

    // The log names: "tex3" for the third object the state numbered, "tex3.0" for its level 0,
    // "backbuffer", "null".
    static std::string TextureName(const GfxTexture* texture);
    std::string SurfaceName(const GfxSurface* surface) const;

protected:
    ~RecordingDevice() override;
    void TextureDestroyed(GfxTexture* texture) override;

private:
    GfxResult Logged(const std::string& call, GfxResult result);
    void MakeBackBuffer();

    std::shared_ptr<RecordingState> state;
    GfxPresentParameters parameters;
    GfxSurface* backBuffer;                     // the device's own reference
    std::vector<uint8_t> backTexels;            // B, G, R, A, top row first
    GfxSurface* renderTarget;                   // not counted
    GfxTexture* stageTextures[GFX_MAX_STAGES];  // not counted
    bool inScene;
};

}  // namespace plat
