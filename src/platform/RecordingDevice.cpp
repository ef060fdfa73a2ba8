// RecordingDevice: the logged calls and their checks.
#include "platform/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/GfxNames.h"

namespace plat {

namespace {

// The number the log gives a texture, kept with it.
class RecordingTextureData : public GfxTexture::BackendData {
public:
    // Given once at creation from the state's object counter, so the name in the log stays the
    // same for the texture's life.
    explicit RecordingTextureData(int id) : id(id) {}
    int id;
};

// Padded to eight digits so that log lines compare exactly: 255 becomes 0x000000FF.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// %g drops trailing zeros, so 1.0 is logged as "1" and 0.5 as "0.5". It keeps six significant
// digits, so values that differ beyond these look alike in the log.
std::string Float(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Bits without a name here are dropped, so "0" means that none of the three named bits was set.
std::string ClearFlagsName(uint32_t flags) {
    std::string name;
    auto add = [&](uint32_t bit, const char* text) {
        if (flags & bit) {
            name += name.empty() ? text : std::string("|") + text;
        }
    };
    add(GFX_CLEAR_TARGET, "TARGET");
    add(GFX_CLEAR_ZBUFFER, "ZBUFFER");
    add(GFX_CLEAR_STENCIL, "STENCIL");
    return name.empty() ? "0" : name;
}

// One text formatted at once: gcc 12's -O3 inliner misreads a short literal put before a temporary
// string ("(" + Float(r)) as an overlapping copy and warns.
std::string ColorName(const GfxColorValue& color) {
    // A float takes at most 12 characters in %g, so four with brackets and spaces need 53 and fit.
    char text[96];
    std::snprintf(text, sizeof text, "(%g %g %g %g)", double(color.r), double(color.g), double(color.b),
                  double(color.a));
    return text;
}

// Fills width x height texels of the given size with the colour's bytes (B, G, R, A, or A alone).
void Fill(uint8_t* texels, size_t count, uint32_t bytesPerTexel, uint32_t color) {
    // count is in texels, not bytes. The colour has alpha in its top byte: 0x80FF0000 is stored on
    // a little-endian machine as 00 00 FF 80, and a one-byte texel gets 80. Sizes other than 1 are
    // written as four bytes.
    for (size_t i = 0; i < count; ++i) {
        if (bytesPerTexel == 1) {
            texels[i] = uint8_t(color >> 24);
        } else {
            std::memcpy(texels + i * 4, &color, 4);
        }
    }
}

}  // namespace

RecordingDevice::RecordingDevice(std::shared_ptr<RecordingState> state,
                                 const GfxPresentParameters& parameters)
    : state(std::move(state)), parameters(parameters), backBuffer(nullptr),
      renderTarget(nullptr), stageTextures{}, inScene(false) {
    // The back buffer and the render target are null until this call, which sets both from the
    // parameters copied above.
    MakeBackBuffer();
}

// The texture queue runs first, while the back buffer still exists for TextureDestroyed to fall
// back on, and so that its log lines come before ReleaseDevice().
RecordingDevice::~RecordingDevice() {
    RunTextureQueue();
    state->Log("ReleaseDevice()");
    if (backBuffer != nullptr) {
        backBuffer->Release();
    }
}

// Makes a fresh back buffer and points the render target at it. It does not release an earlier
// one, so Reset does that first. The texels take four bytes each whatever the format and start at
// zero: 640 x 480 needs 1228800 bytes.
void RecordingDevice::MakeBackBuffer() {
    backBuffer = NewBackBuffer(parameters);
    backTexels.assign(size_t(parameters.backBufferWidth) * parameters.backBufferHeight * 4, 0);
    renderTarget = backBuffer;
}

// The cast is unchecked, so backend data on a texture given to this device must be the kind
// CreateTexture attaches. A texture without any is named "tex0".
std::string RecordingDevice::TextureName(const GfxTexture* texture) {
    if (texture == nullptr) {
        return "null";
    }
    auto* data = static_cast<RecordingTextureData*>(texture->GetBackendData());
    return "tex" + std::to_string(data != nullptr ? data->id : 0);
}

std::string RecordingDevice::SurfaceName(const GfxSurface* surface) const {
    if (surface == nullptr) {
        return "null";
    }
    if (surface->IsBackBuffer()) {
        // A back buffer surface other than the current one is one that a caller kept across a
        // Reset.
        return surface == backBuffer ? "backbuffer" : "oldbackbuffer";
    }
    // Level 0 of texture 3 is logged as "tex3.0".
    return TextureName(surface->GetTexture()) + "." + std::to_string(surface->GetLevel());
}

// Returns the result unchanged, so a method can log and return in one statement. Failures get the
// result's name after the call, which lets a test tell a refused call from an accepted one by the
// log alone.
GfxResult RecordingDevice::Logged(const std::string& call, GfxResult result) {
    state->Log(result == GFX_OK ? call : call + " failed: " + GfxResultName(result));
    return result;
}

// The answer comes from the script, and GFX_OK is the default; a test plays a lost device through
// this and the results for Reset.
GfxResult RecordingDevice::TestCooperativeLevel() {
    return Logged("TestCooperativeLevel()", state->Next(state->cooperativeLevelResults, GFX_OK));
}

// On failure nothing of the device's state is replaced: parameters, back buffer, render target and
// bound textures stay.
GfxResult RecordingDevice::Reset(GfxPresentParameters& newParameters) {
    RunTextureQueue();  // textures released elsewhere go before the live ones are counted
    GfxResult result = CheckReset(backBuffer);
    // The scripted result is fetched only after the device's own check has passed, so a Reset
    // refused by CheckReset leaves the script where it was.
    if (result == GFX_OK) {
        result = state->Next(state->resetResults, GFX_OK);
    }
    // Logged with the size the caller asked for, before zeros are replaced below.
    Logged("Reset(" + std::to_string(newParameters.backBufferWidth) + "x" +
               std::to_string(newParameters.backBufferHeight) + ")",
           result);
    if (result != GFX_OK) {
        return result;
    }
    // One zero is enough to replace both sizes: a windowed 0 x 600 on a 640 x 480 device becomes
    // 640 x 480. The values go back to the caller through the reference.
    if (newParameters.windowed &&
        (newParameters.backBufferWidth == 0 || newParameters.backBufferHeight == 0)) {
        newParameters.backBufferWidth = parameters.backBufferWidth;
        newParameters.backBufferHeight = parameters.backBufferHeight;
    }
    // Must be stored before MakeBackBuffer, which takes its size from the member.
    parameters = newParameters;
    // Drops only the device's own reference. The pointer is replaced at once by MakeBackBuffer,
    // which also moves the render target off the old surface.
    backBuffer->Release();
    MakeBackBuffer();
    // A successful Reset unbinds the textures of all stages, so a caller has to set them again.
    std::fill(std::begin(stageTextures), std::end(stageTextures), nullptr);
    return GFX_OK;
}

// Refused between BeginScene and EndScene. It shows nothing and leaves the back buffer's texels as
// they are, so they can still be read afterwards.
GfxResult RecordingDevice::Present() {
    RunTextureQueue();
    return Logged("Present()", inScene ? GFX_ERR_INVALID_CALL : GFX_OK);
}

// A second BeginScene fails but the scene stays open, so a single EndScene closes it.
GfxResult RecordingDevice::BeginScene() {
    RunTextureQueue();
    GfxResult result = inScene ? GFX_ERR_INVALID_CALL : GFX_OK;
    inScene = true;
    return Logged("BeginScene()", result);
}

// Without an open scene this fails, and the device is outside a scene either way.
GfxResult RecordingDevice::EndScene() {
    GfxResult result = inScene ? GFX_OK : GFX_ERR_INVALID_CALL;
    inScene = false;
    return Logged("EndScene()", result);
}

// Only the colour target has texels here; z and stencil are logged and otherwise ignored. The fill
// covers the whole target, whatever scissor rectangle was set before.
GfxResult RecordingDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    std::string call = "Clear(" + ClearFlagsName(flags) + ", " + Hex(color) + ", " + Float(z) + ", " +
                       std::to_string(stencil) + ")";
    if ((flags & GFX_CLEAR_TARGET) != 0 && renderTarget != nullptr) {
        if (renderTarget->IsBackBuffer()) {
            // The byte count is divided by 4 because Fill counts texels.
            Fill(backTexels.data(), backTexels.size() / 4, 4, color);
        } else {
            GfxTexture* texture = renderTarget->GetTexture();
            // Held while the texels are written, as the other writes to texture memory in this
            // class do.
            std::lock_guard<std::mutex> lock(texture->GetMutex());
            const GfxSurfaceDesc& desc = texture->GetDesc();
            Fill(texture->GetTexels(), size_t(desc.width) * desc.height, texture->GetBytesPerTexel(), color);
        }
    }
    return Logged(call, GFX_OK);
}

// Only logged: the value is not kept, and has no effect on later calls.
GfxResult RecordingDevice::SetRenderState(GfxRenderState renderState, uint32_t value) {
    return Logged("SetRenderState(" + GfxRenderStateName(renderState) + ", " + std::to_string(value) + ")",
                  GFX_OK);
}

// The log line is written for a sampler out of range too, marked as failed.
GfxResult RecordingDevice::SetSamplerState(uint32_t sampler, GfxSamplerState samplerState, uint32_t value) {
    return Logged("SetSamplerState(" + std::to_string(sampler) + ", " + GfxSamplerStateName(samplerState) +
                      ", " + std::to_string(value) + ")",
                  sampler < 16 ? GFX_OK : GFX_ERR_INVALID_CALL);
}

// Valid stages run from 0 to GFX_MAX_STAGES - 1; as with samplers, the value itself is not
// checked.
GfxResult RecordingDevice::SetTextureStageState(uint32_t stage, GfxStageState stageState, uint32_t value) {
    return Logged("SetTextureStageState(" + std::to_string(stage) + ", " + GfxStageStateName(stageState) +
                      ", " + std::to_string(value) + ")",
                  stage < GFX_MAX_STAGES ? GFX_OK : GFX_ERR_INVALID_CALL);
}

// The queue runs before the check, so that textures released elsewhere are dealt with before the
// binding changes.
GfxResult RecordingDevice::SetTexture(uint32_t stage, GfxTexture* texture) {
    RunTextureQueue();
    GfxResult result = CheckSetTexture(stage, texture);
    // stageTextures is indexed only once CheckSetTexture has passed the stage; a refused call
    // keeps the earlier binding. No reference is taken, which is why TextureDestroyed has to clear
    // the entry.
    if (result == GFX_OK) {
        stageTextures[stage] = texture;
    }
    return Logged("SetTexture(" + std::to_string(stage) + ", " + TextureName(texture) + ")", result);
}

// Writes the sixteen values in array order with a space before each, so two matrices that differ
// only in their layout give different log lines.
GfxResult RecordingDevice::SetTransform(GfxTransform transform, const float matrix[16]) {
    std::string call = "SetTransform(" + GfxTransformName(transform) + ",";
    for (int i = 0; i < 16; ++i) {
        call += ' ';
        call += Float(matrix[i]);
    }
    return Logged(call + ")", GFX_OK);
}

// Only logged, with each colour as four numbers in the order r, g, b, a.
GfxResult RecordingDevice::SetMaterial(const GfxMaterial& material) {
    return Logged("SetMaterial(diffuse " + ColorName(material.diffuse) + ", ambient " +
                      ColorName(material.ambient) + ", specular " + ColorName(material.specular) +
                      ", emissive " + ColorName(material.emissive) + ", power " + Float(material.power) + ")",
                  GFX_OK);
}

GfxResult RecordingDevice::SetLight(uint32_t index, const GfxLight& light) {
    // A type outside the three known ones is logged as its number and does not make the call fail;
    // only the index decides the result.
    std::string type = light.type == GFX_LIGHT_POINT         ? "POINT"
                       : light.type == GFX_LIGHT_DIRECTIONAL ? "DIRECTIONAL"
                       : light.type == GFX_LIGHT_SPOT        ? "SPOT"
                                                             : std::to_string(light.type);
    return Logged("SetLight(" + std::to_string(index) + ", " + type + ", diffuse " +
                      ColorName(light.diffuse) + ", specular " + ColorName(light.specular) + ", ambient " +
                      ColorName(light.ambient) + ", position (" + Float(light.position.x) + " " +
                      Float(light.position.y) + " " + Float(light.position.z) + "), direction (" +
                      Float(light.direction.x) + " " + Float(light.direction.y) + " " +
                      Float(light.direction.z) + "), range " + Float(light.range) + ", attenuation (" +
                      Float(light.attenuation0) + " " + Float(light.attenuation1) + " " +
                      Float(light.attenuation2) + "))",
                  index < GFX_MAX_LIGHTS ? GFX_OK : GFX_ERR_INVALID_CALL);
}

// Does not ask whether SetLight was called for this index before; only the range counts.
GfxResult RecordingDevice::LightEnable(uint32_t index, bool enable) {
    return Logged("LightEnable(" + std::to_string(index) + ", " + (enable ? "1" : "0") + ")",
                  index < GFX_MAX_LIGHTS ? GFX_OK : GFX_ERR_INVALID_CALL);
}

// Logged as left, top, right, bottom, and not applied to Clear or StretchRect.
GfxResult RecordingDevice::SetScissorRect(const GfxRect& rect) {
    return Logged("SetScissorRect(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
                      std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")",
                  GFX_OK);
}

// Hexadecimal without padding, unlike Hex: 0x112 is logged as SetFVF(0x112).
GfxResult RecordingDevice::SetFVF(uint32_t fvf) {
    char call[32];
    std::snprintf(call, sizeof call, "SetFVF(0x%X)", fvf);
    return Logged(call, GFX_OK);
}

// Checks the arguments and logs them but draws no pixels, so a readback after a draw still shows
// the last clear. The contents of indices and vertices are not in the log; only their format and
// stride are.
GfxResult RecordingDevice::DrawIndexedPrimitiveUP(GfxPrimitiveType type, uint32_t minIndex,
                                                  uint32_t vertexCount, uint32_t primitiveCount,
                                                  const void* indices, GfxFormat indexFormat,
                                                  const void* vertices, uint32_t stride) {
    GfxResult result =
        CheckIndexedDraw(type, minIndex, vertexCount, primitiveCount, indices, indexFormat, vertices, stride);
    return Logged("DrawIndexedPrimitiveUP(" + GfxPrimitiveName(type) + ", " + std::to_string(minIndex) +
                      ", " + std::to_string(vertexCount) + ", " + std::to_string(primitiveCount) + ", " +
                      GfxFormatName(indexFormat) + ", " + std::to_string(stride) + ")",
                  result);
}

// The texture itself comes from NewTexture; this adds the log's number to it.
GfxResult RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         GfxFormat format, GfxPool pool, GfxTexture** texture) {
    GfxResult result = NewTexture(width, height, levels, usage, format, pool, texture);
    std::string call = "CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                       std::to_string(levels) + ", " + Hex(usage) + ", " + GfxFormatName(format) + ", " +
                       GfxPoolName(pool) + ")";
    // The number is taken only on success, so failed calls leave no gaps. The backend data must be
    // attached before TextureName reads it for the end of the line.
    if (result == GFX_OK) {
        (*texture)->SetBackendData(std::make_unique<RecordingTextureData>(state->NextObjectId()));
        call += " = " + TextureName(*texture);
    }
    return Logged(call, result);
}

// Removes the device's plain pointers to a texture that is going away. The loop does not stop at
// the first match, because one texture can be bound to several stages.
void RecordingDevice::TextureDestroyed(GfxTexture* texture) {
    for (GfxTexture*& bound : stageTextures) {
        if (bound == texture) {
            bound = nullptr;
        }
    }
    // Without this the render target would point at a surface of the destroyed texture; drawing
    // goes back to the back buffer instead.
    if (renderTarget != nullptr && renderTarget->GetTexture() == texture) {
        renderTarget = backBuffer;
    }
    // Reads the number from the texture's backend data, so this must run while that data is still
    // attached.
    state->Log("ReleaseTexture(" + TextureName(texture) + ")");
}

// Only index 0 exists. On failure the caller's pointer is left untouched.
GfxResult RecordingDevice::GetRenderTarget(uint32_t index, GfxSurface** surface) {
    if (index != 0 || surface == nullptr) {
        return Logged("GetRenderTarget(" + std::to_string(index) + ")", GFX_ERR_INVALID_CALL);
    }
    *surface = renderTarget;
    // The caller gets a reference of its own and must release it.
    renderTarget->AddRef();
    return Logged("GetRenderTarget(0) = " + SurfaceName(renderTarget), GFX_OK);
}

// A refused surface leaves the current target in place. The device takes no reference to the new
// one and relies on TextureDestroyed to drop it in time.
GfxResult RecordingDevice::SetRenderTarget(uint32_t index, GfxSurface* surface) {
    GfxResult result = CheckSetRenderTarget(index, surface, backBuffer);
    if (result == GFX_OK) {
        renderTarget = surface;
    }
    return Logged("SetRenderTarget(" + std::to_string(index) + ", " + SurfaceName(surface) + ")", result);
}

// Accepts whole surfaces only: a rectangle on either side makes the call fail. The filter is
// logged but does not change the copy.
GfxResult RecordingDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                                       const GfxRect* destinationRect, GfxTextureFilter filter) {
    std::string call = "StretchRect(" + SurfaceName(source) + ", " + SurfaceName(destination) + ", " +
                       std::to_string(filter) + ")";
    GfxSurfaceDesc from, to;
    if (CheckStretchRect(source, destination, from, to) != GFX_OK || sourceRect != nullptr ||
        destinationRect != nullptr) {
        return Logged(call, GFX_ERR_INVALID_CALL);
    }
    // Point-sampled copy of whole surfaces, enough for readbacks to show where pixels went.
    GfxTexture* target = destination->GetTexture();
    std::lock_guard<std::mutex> lock(target->GetMutex());
    for (uint32_t y = 0; y < to.height; ++y) {
        for (uint32_t x = 0; x < to.width; ++x) {
            // Integer division picks the source texel and stays below the source size. Going from
            // 4 texels to 2, column 1 reads column 2; going from 2 to 4, column 3 reads column 3 *
            // 2 / 4 = 1.
            uint32_t sx = x * from.width / to.width, sy = y * from.height / to.height;
            uint32_t texel = 0;
            if (source->IsBackBuffer()) {
                // The back buffer's rows are tightly packed, so its width serves as the pitch in
                // texels; textures below use their own pitch in bytes.
                std::memcpy(&texel, &backTexels[(size_t(sy) * from.width + sx) * 4], 4);
            } else {
                GfxTexture* texture = source->GetTexture();
                std::memcpy(&texel, texture->GetTexels() + size_t(sy) * texture->GetPitch() + sx * 4, 4);
            }
            std::memcpy(target->GetTexels() + size_t(y) * target->GetPitch() + x * 4, &texel, 4);
        }
    }
    return Logged(call, GFX_OK);
}

// Copies the bytes unscaled and unconverted, so it depends on CheckGetRenderTargetData having
// accepted the pair.
GfxResult RecordingDevice::GetRenderTargetData(GfxSurface* source, GfxSurface* destination) {
    std::string call = "GetRenderTargetData(" + SurfaceName(source) + ", " + SurfaceName(destination) + ")";
    GfxSurfaceDesc from, to;
    if (CheckGetRenderTargetData(source, destination, from, to) != GFX_OK) {
        return Logged(call, GFX_ERR_INVALID_CALL);
    }
    GfxTexture* target = destination->GetTexture();
    std::lock_guard<std::mutex> lock(target->GetMutex());
    if (source->IsBackBuffer()) {
        // Copies the whole back buffer in one piece. The target must therefore have the same size
        // and four bytes per texel, with no padding between its rows.
        std::memcpy(target->GetTexels(), backTexels.data(), backTexels.size());
    } else {
        // The source's texels are read here, so its mutex is held as well as the target's until
        // the copy is done.
        std::lock_guard<std::mutex> sourceLock(source->GetTexture()->GetMutex());
        std::memcpy(target->GetTexels(), source->GetTexture()->GetTexels(),
                    size_t(target->GetPitch()) * to.height);
    }
    // Comes after the copy and while the target's mutex is still held.
    target->MarkWritten();
    return Logged(call, GFX_OK);
}

// Swaps the first and third byte of each texel, from the stored B, G, R, A to R, G, B, A: 10 20 30
// FF becomes 30 20 10 FF. It can be called at any time, is not logged, and resizes rgba to width *
// height * 4 bytes.
bool RecordingDevice::ReadBackBuffer(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    width = parameters.backBufferWidth;
    height = parameters.backBufferHeight;
    rgba.resize(backTexels.size());
    for (size_t i = 0; i < backTexels.size(); i += 4) {
        rgba[i] = backTexels[i + 2];
        rgba[i + 1] = backTexels[i + 1];
        rgba[i + 2] = backTexels[i];
        rgba[i + 3] = backTexels[i + 3];
    }
    return true;
}

}  // namespace plat
