// cRenderer: device set-up, the state caches, device loss and the frame.
#include "render/cRenderer.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/cConsole.h"
#include "platform/FrameCapture.h"
#include "platform/MessageBox.h"
#include "platform/Thread.h"
#include "render/cBody.h"
#include "render/cLayer.h"
#include "render/cLight.h"
#include "render/cMaterial.h"
#include "render/cModel.h"
#include "render/cResourceManager.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

// Drives a Direct3D 9 device: creates it, caches its states, recovers it after loss and draws
// frames. Init opens the adapter, InitDevice then makes the screen, the device and the resource
// manager, and the shutdown methods undo this in reverse. RenderFrame first passes CheckDevice,
// then walks the sorted layers; DrawLayer picks a target and draws either a tree of bodies or the
// groups queued on the materials, and both routes end in DrawModel. The current blocks mirror what
// the device was last sent, so a state sent past them would be compared wrongly later. A group's
// queued flag is what lets it be drawn, and drawing clears it.
cRenderer* gRenderer = nullptr;
// Filled by Init from the adapter's caps. The stage loops and the sphere map choice in
// SetStageState read it, so Init has to run before a device is set up.
cDeviceInfo gDeviceInfo;

namespace {

// Optional. While it is null the configured width reads as 0, which SetMaterialColors takes as no
// limit on specular light.
int (*gConfiguredWidthQuery)() = nullptr;

constexpr int LOSS_SLEEP_MS = 500;

// The result is not capped at 1: a byte of 0x0A gives 0.5, 0x14 gives 1.0 and 0xFF gives 12.75.
float Channel(uint32_t color, int shift) {
    return float((color >> shift) & 0xFF) * 0.05f;  // 20 is full intensity
}

// Takes the channels out of the packed ARGB word in red, green, blue, alpha order: 0x14140A00
// becomes red 1.0, green 0.5, blue 0 and alpha 1.0.
plat::GfxColorValue MaterialColor(uint32_t argb) {
    return plat::GfxColorValue{Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24)};
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A light's colour: each channel byte x (intensity x 0.5) / 255.
plat::GfxColorValue LightColor(uint32_t argb, float intensity) {
    // An intensity of 2 maps a byte of 255 to 1.0; an intensity of 1 maps it to 0.5. Higher
    // intensities go past 1.0 without a cap.
    float scale = intensity * 0.5f / 255.0f;
    return plat::GfxColorValue{float((argb >> 16) & 0xFF) * scale, float((argb >> 8) & 0xFF) * scale,
                               float(argb & 0xFF) * scale, float((argb >> 24) & 0xFF) * scale};
}

// A texture is made on the device at its first use in a draw.
plat::GfxTexture* DeviceTexture(cTexture* texture) {
    // A temporary texture is not prepared here; whatever device texture it holds at this moment is
    // returned, so DrawLayer tests the result for null before using it.
    if (!texture->IsPrepared() && texture->GetType() != cTexture::TYPE_TEMPORARY) {
        texture->Prepare();
    }
    return texture->GetD3DTexture();
}

}  // namespace

// Creates nothing on the device; it puts the members in their empty state and publishes this
// object through gRenderer. Init and InitDevice do the real work.
cRenderer::cRenderer()
    : initialized(false), shutDown(false), deviceReady(false), screen(nullptr),
      direct3D(nullptr), stageTextures{}, resourceManager(nullptr), currentTarget(nullptr),
      backBuffer(nullptr), scissorEnabled(false), wireframe(false), inFrame(false), ambientColor(0x20202020),
      billboardValid(false), statistics{}, frameTimeSum(0), frameCount(0), framesPerSecond(0) {
    type = "RENDERER";
    SetName("Renderer");
    disabledStage.colorOp = plat::GFX_TOP_DISABLE;
    disabledStage.alphaOp = plat::GFX_TOP_DISABLE;
    gDevice = nullptr;
    gRenderer = this;
}

cRenderer::~cRenderer() {
    if (initialized) {
        Shutdown();
    }
    layers.Free();  // the layers belong to their owners
    // A renderer constructed later has replaced the pointer with itself, and that one must stay
    // reachable.
    if (gRenderer == this) {
        gRenderer = nullptr;
    }
}

cRenderer* cRenderer::GetRenderer() {
    return gRenderer;
}

void cRenderer::SetConfiguredWidthQuery(int (*query)()) {
    gConfiguredWidthQuery = query;
}

// Goes through the screen, so it gives null before InitDevice and again once DeleteScreen has run.
plat::GfxDevice* cRenderer::GetDevice() const {
    return screen != nullptr ? screen->GetDevice() : nullptr;
}

// Opens the adapter and reads its caps; no device exists afterwards. If the adapter cannot be
// created, initialized stays false, so Init may be tried again, and InitDevice refuses to run
// because direct3D is null.
void cRenderer::Init() {
    if (initialized) {
        return;
    }
    Log("Creating DirectX 9 renderer...", LOG_PROGRESS);
    direct3D = plat::CreateGfxAdapter();
    if (direct3D == nullptr) {
        plat::ShowMessageBox("DirectX 9 cannot be initialized.", "Fatal Error!");
        return;
    }
    gDeviceInfo.SetFormatTable();
    plat::GfxCaps caps;
    direct3D->GetDeviceCaps(caps);
    // Textures have to fit in both directions, so the smaller limit counts: 4096 by 2048 gives
    // 2048.
    gDeviceInfo.maxTextureSize =
        int32_t(caps.maxTextureWidth < caps.maxTextureHeight ? caps.maxTextureWidth : caps.maxTextureHeight);
    gDeviceInfo.maxSimultaneousTextures = int32_t(caps.maxSimultaneousTextures);
    gDeviceInfo.maxTextureBlendStages = int32_t(caps.maxTextureBlendStages);
    gDeviceInfo.sphereMap = (caps.vertexProcessingCaps & plat::GFX_VTXPCAPS_TEXGEN_SPHEREMAP) != 0;
    Log("MaxTextureSize: " + cString(gDeviceInfo.maxTextureSize, 0), LOG_PROGRESS);
    Log("MaxTextureBlendStages: " + cString(gDeviceInfo.maxTextureBlendStages, 0), LOG_PROGRESS);
    if (gDeviceInfo.maxTextureSize < 512) {
        plat::ShowMessageBox("GPU cannot support large textures!", "Fatal Error!");
    }
    frameTimeSum = 0;
    frameCount = 0;
    framesPerSecond = 0;
    Log("Initialized.", LOG_PROGRESS);
    LogMessage(" ", LOG_PROGRESS, "", "");
    initialized = true;
}

// Replaces a device that is already up. On false, deviceReady is still false and nothing below the
// failing step exists, so RenderFrame draws nothing. The order matters: the screen yields gDevice,
// the states go to it, and the manager starts on a working device.
bool cRenderer::InitDevice(const cString& title, int width, int height, bool windowed) {
    if (deviceReady) {
        ShutdownDevice();
    }
    if (direct3D == nullptr) {
        return false;
    }
    DeleteScreen();  // one left by a failed creation
    screen = NEW cScreen();
    screen->SetDirect3D(direct3D);
    AddChild(screen);
    // Create fills gDevice, which the rest of this method uses. A screen that fails here stays a
    // child until the next InitDevice or Shutdown deletes it.
    if (!screen->Create(title, width, height, 32, windowed, &gDevice)) {
        return false;
    }
    defaultStates = cRenderStates();
    defaultStage = cStageState();
    disabledStage = cStageState();
    disabledStage.colorOp = plat::GFX_TOP_DISABLE;
    disabledStage.alphaOp = plat::GFX_TOP_DISABLE;
    defaultColors = cMaterialColors();
    // Forced, because the caches may still describe an earlier device and a comparison with them
    // would hold back states the new one lacks.
    SendDeviceStates(true);

    cModel::InstallResourceHooks();  // no model may keep a texture or material the manager destroys
    resourceManager = NEW cResourceManager();
    resourceManager->SetConfiguredScreenWidth(gConfiguredWidthQuery != nullptr ? gConfiguredWidthQuery() : 0);
    resourceManager->Init();
    AddChild(resourceManager);

    // GetRenderTarget hands over one reference, kept by backBuffer. currentTarget merely aliases
    // it here, which is why the release code compares the two first: releasing both would give the
    // same reference back twice.
    gDevice->GetRenderTarget(0, &backBuffer);
    currentTarget = backBuffer;
    Log("Device initialized.", LOG_PROGRESS);
    LogMessage(" ", LOG_PROGRESS, "", "");
    // Set last, so CheckDevice lets no frame through to a half-built device.
    deviceReady = true;
    return true;
}

// Sends without looking at a cache. It serves states that cRenderStates does not hold, such as
// fog, culling, fill mode and scissor; sending one of the cached states this way would leave
// currentStates out of step with the device.
void cRenderer::SetRenderState(plat::GfxRenderState state, uint32_t value) {
    gDevice->SetRenderState(state, value);
}

// Brings a new or reset device to the known starting point that the caches describe. Render states
// and stages are sent by force whatever the argument; force decides only for the material colours.
void cRenderer::SendDeviceStates(bool force) {
    // States sent once per device; nothing else changes them.
    gDevice->SetTextureStageState(0, plat::GFX_TSS_TEXCOORDINDEX, 0);
    gDevice->SetTextureStageState(1, plat::GFX_TSS_TEXCOORDINDEX, 0);
    SetRenderState(plat::GFX_RS_ZFUNC, plat::GFX_CMP_LESSEQUAL);
    // A starting value: SendFog sets it again for a visible layer as that layer is drawn.
    SetRenderState(plat::GFX_RS_FOGENABLE, 0);
    SetRenderState(plat::GFX_RS_FOGTABLEMODE, plat::GFX_FOG_LINEAR);
    SetRenderState(plat::GFX_RS_COLORVERTEX, 1);
    SetRenderState(plat::GFX_RS_SPECULARMATERIALSOURCE, plat::GFX_MCS_MATERIAL);
    SetRenderState(plat::GFX_RS_DIFFUSEMATERIALSOURCE, plat::GFX_MCS_MATERIAL);
    SetRenderState(plat::GFX_RS_MULTISAMPLEANTIALIAS, 0);
    SetRenderState(plat::GFX_RS_LOCALVIEWER, 1);

    SetRenderStates(defaultStates, true);
    int stages =
        gDeviceInfo.maxSimultaneousTextures < STAGE_LIMIT ? gDeviceInfo.maxSimultaneousTextures : STAGE_LIMIT;
    // Stage 0 is disabled here along with the others, so its default has to follow the loop.
    // Clearing stageTextures beside the device keeps the next SetStageTexture comparison right.
    for (int stage = 0; stage < stages; ++stage) {
        SetStageState(stage, disabledStage, true);
        gDevice->SetTexture(uint32_t(stage), nullptr);
        stageTextures[stage] = nullptr;
    }
    SetStageState(0, defaultStage, true);
    SetMaterialColors(defaultColors, force);
}

// Sends the fields that differ, or the whole block with force. If a material changes nothing but
// alphaBlend, a single device call goes out. c refers to currentStates itself, so the new block
// may be stored only after the last comparison.
void cRenderer::SetRenderStates(const cRenderStates& states, bool force) {
    const cRenderStates& c = currentStates;
    auto send = [&](int32_t wanted, int32_t current, plat::GfxRenderState state) {
        if (force || wanted != current) {
            gDevice->SetRenderState(state, uint32_t(wanted));
        }
    };
    // last is the highest sampler index, inclusive: 1 sends to samplers 0 and 1, 0 to the first
    // alone. One cached value stands for both filter samplers, so they must be changed together.
    auto sampler = [&](int32_t wanted, int32_t current, plat::GfxSamplerState state, int last) {
        if (force || wanted != current) {
            for (int i = 0; i <= last; ++i) {
                gDevice->SetSamplerState(uint32_t(i), state, uint32_t(wanted));
            }
        }
    };
    send(states.alphaBlend, c.alphaBlend, plat::GFX_RS_ALPHABLENDENABLE);
    send(states.sourceBlend, c.sourceBlend, plat::GFX_RS_SRCBLEND);
    send(states.destinationBlend, c.destinationBlend, plat::GFX_RS_DESTBLEND);
    send(states.alphaFunction, c.alphaFunction, plat::GFX_RS_ALPHAFUNC);
    send(states.alphaReference, c.alphaReference, plat::GFX_RS_ALPHAREF);
    send(states.alphaTest, c.alphaTest, plat::GFX_RS_ALPHATESTENABLE);
    send(states.lighting, c.lighting, plat::GFX_RS_LIGHTING);
    send(states.zEnable, c.zEnable, plat::GFX_RS_ZENABLE);
    send(states.zWrite, c.zWrite, plat::GFX_RS_ZWRITEENABLE);
    sampler(states.magFilter, c.magFilter, plat::GFX_SAMP_MAGFILTER, 1);
    sampler(states.minFilter, c.minFilter, plat::GFX_SAMP_MINFILTER, 1);
    sampler(states.mipFilter, c.mipFilter, plat::GFX_SAMP_MIPFILTER, 1);
    sampler(states.addressU, c.addressU, plat::GFX_SAMP_ADDRESSU, 0);
    sampler(states.addressV, c.addressV, plat::GFX_SAMP_ADDRESSV, 0);
    send(states.textureFactor, c.textureFactor, plat::GFX_RS_TEXTUREFACTOR);
    currentStates = states;
}

// Does for one texture stage what SetRenderStates does for the block; a stage outside 0 to
// STAGE_COUNT - 1 is ignored.
void cRenderer::SetStageState(int stage, const cStageState& state, bool force) {
    if (stage < 0 || stage >= STAGE_COUNT) {
        return;
    }
    cStageState& c = stageStates[stage];
    uint32_t s = uint32_t(stage);
    auto send = [&](int32_t wanted, int32_t current, plat::GfxStageState which) {
        if (force || wanted != current) {
            gDevice->SetTextureStageState(s, which, uint32_t(wanted));
        }
    };
    send(state.colorOp, c.colorOp, plat::GFX_TSS_COLOROP);
    send(state.colorArg1, c.colorArg1, plat::GFX_TSS_COLORARG1);
    send(state.colorArg2, c.colorArg2, plat::GFX_TSS_COLORARG2);
    send(state.alphaOp, c.alphaOp, plat::GFX_TSS_ALPHAOP);
    send(state.alphaArg1, c.alphaArg1, plat::GFX_TSS_ALPHAARG1);
    send(state.alphaArg2, c.alphaArg2, plat::GFX_TSS_ALPHAARG2);
    if (force || state.texCoordIndex != c.texCoordIndex) {
        uint32_t index = uint32_t(state.texCoordIndex);
        // The high half of the index selects generated coordinates and the low half the coordinate
        // set. Without sphere map support the camera-space normal takes its place and the low half
        // is kept. The cache stores the index asked for, not the replacement, so asking again
        // sends nothing.
        if ((index & 0xFFFF0000u) == plat::GFX_TCI_SPHEREMAP && !gDeviceInfo.sphereMap) {
            index = (index & 0xFFFFu) | plat::GFX_TCI_CAMERASPACENORMAL;
        }
        gDevice->SetTextureStageState(s, plat::GFX_TSS_TEXCOORDINDEX, index);
    }
    send(state.transformFlags, c.transformFlags, plat::GFX_TSS_TEXTURETRANSFORMFLAGS);
    // Compares bytes, not numbers: 0.0 and -0.0 count as different, which costs one extra call and
    // no wrong result.
    if (force || std::memcmp(state.matrix, c.matrix, sizeof state.matrix) != 0) {
        // The texture transforms are numbered consecutively, so stage 1 uses GFX_TS_TEXTURE0 + 1.
        gDevice->SetTransform(plat::GfxTransform(plat::GFX_TS_TEXTURE0 + s), state.matrix);
    }
    c = state;
}

// Null unbinds the stage. The comparison is by pointer, so the cache has to be emptied when the
// device loses its bindings, as SendDeviceStates does.
void cRenderer::SetStageTexture(int stage, plat::GfxTexture* texture, bool force) {
    if (stage < 0 || stage >= STAGE_COUNT) {
        return;
    }
    if (force || stageTextures[stage] != texture) {
        gDevice->SetTexture(uint32_t(stage), texture);
        stageTextures[stage] = texture;
    }
}

// Sends the five values as a unit, since they share one SetMaterial call. The scene's ambient
// colour is read after the early return, so a change to it reaches the device with the next block
// that differs or is forced.
void cRenderer::SetMaterialColors(const cMaterialColors& colors, bool force) {
    const cMaterialColors& c = currentColors;
    if (!force && colors.diffuse == c.diffuse && colors.ambient == c.ambient &&
        colors.emissive == c.emissive && colors.specular == c.specular && colors.power == c.power) {
        return;
    }
    material.diffuse = MaterialColor(colors.diffuse);
    material.specular = MaterialColor(colors.specular);
    material.emissive = MaterialColor(colors.emissive);
    material.power = colors.power;
    int configuredWidth = gConfiguredWidthQuery != nullptr ? gConfiguredWidthQuery() : 0;
    // Specular light costs extra and is left out for small configured widths: 960 turns it off,
    // 1024 keeps it, and 0, meaning unknown, keeps it too.
    bool specular = colors.specular != 0 && (configuredWidth == 0 || configuredWidth > 960);
    SetRenderState(plat::GFX_RS_SPECULARENABLE, specular ? 1 : 0);
    // Opaque white stands for "use the vertex colours"; with another diffuse value the material's
    // colour replaces them.
    SetRenderState(plat::GFX_RS_DIFFUSEMATERIALSOURCE,
                   colors.diffuse == 0xFFFFFFFF ? plat::GFX_MCS_COLOR1 : plat::GFX_MCS_MATERIAL);
    gDevice->SetMaterial(material);
    // The ambient term takes its colour from the vertices, so colors.ambient is not put in the
    // material but multiplied into the scene's ambient state below.
    SetRenderState(plat::GFX_RS_AMBIENTMATERIALSOURCE, plat::GFX_MCS_COLOR1);
    const uint32_t scene = ambientColor.load(std::memory_order_relaxed);
    uint32_t ambient = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // A material byte of 64 leaves the scene's value as it is: 32 x 64 / 64 = 32. With 255 it
        // becomes 32 x 255 / 64 = 127, and 255 x 255 / 64 = 1016 is capped at 255 so that it
        // cannot spill into the next channel.
        uint32_t product = ((scene >> shift) & 0xFF) * ((colors.ambient >> shift) & 0xFF) / 64;
        ambient |= (product < 255 ? product : 255) << shift;
    }
    SetRenderState(plat::GFX_RS_AMBIENT, ambient);
    currentColors = colors;
}

// Gives up what would make Reset fail: surfaces and device textures still held. backBuffer must
// not be null on entry; both callers in CheckDevice test it. The null left behind is the sign that
// the release has been done, and RenderFrame draws nothing while it lasts.
void cRenderer::ReleaseBackBuffer() {
    if (currentTarget != nullptr && currentTarget != backBuffer) {
        currentTarget->Release();
    }
    currentTarget = nullptr;
    backBuffer->Release();
    backBuffer = nullptr;
    resourceManager->ReleaseDeviceTextures();
}

// Moves one step through device loss per frame. The first lost frame releases the surfaces;
// further lost frames return true and RenderFrame stops at the null back buffer; once the device
// reports it can be reset, a call does so. True therefore does not promise a back buffer, and the
// caller tests both.
bool cRenderer::CheckDevice() {
    if (!deviceReady) {
        return false;
    }
    plat::GfxResult result = gDevice->TestCooperativeLevel();
    if (result == plat::GFX_ERR_DEVICE_LOST) {
        if (backBuffer == nullptr) {
            return true;  // the frame finds no back buffer and draws nothing
        }
        ReleaseBackBuffer();
        Log("Device lost.", LOG_PROGRESS);
        plat::Sleep(LOSS_SLEEP_MS);
        return false;
    }
    if (result != plat::GFX_ERR_DEVICE_NOT_RESET) {
        return true;
    }
    // The device can go straight to "not reset" between two frames. The surfaces are then released
    // in this call and the reset waits for the next one.
    if (backBuffer != nullptr) {
        ReleaseBackBuffer();
        Log("Device lost (and tries to reset).", LOG_PROGRESS);
        plat::Sleep(LOSS_SLEEP_MS);
        return false;
    }
    plat::Sleep(LOSS_SLEEP_MS);
    Log("Device tries to reset...", LOG_PROGRESS);
    plat::GfxPresentParameters parameters;
    screen->GetPresentParameters(parameters);
    result = gDevice->Reset(parameters);
    switch (result) {
        case plat::GFX_ERR_DEVICE_LOST:
            Log("... device lost.", LOG_PROGRESS);
            return false;
        case plat::GFX_ERR_DEVICE_NOT_RESET:
            Log("... not reset.", LOG_PROGRESS);
            return false;
        case plat::GFX_ERR_OUT_OF_VIDEO_MEMORY:
            Log("... out of video memory.", LOG_PROGRESS);
            return false;
        case plat::GFX_ERR_DRIVER_INTERNAL_ERROR:
            Log("... driver error.", LOG_PROGRESS);
            return false;
        // Results below zero are failures and the rest successes, so a result of 0 or more leaves
        // the switch and the recovery goes on.
        default:
            Log(cString(int(result), 0), LOG_PROGRESS);
            if (result < 0) {
                return false;
            }
    }
    plat::Sleep(LOSS_SLEEP_MS);
    // The old reference was released before the reset, so a new one is fetched, with currentTarget
    // again as an alias of it.
    gDevice->GetRenderTarget(0, &backBuffer);
    currentTarget = backBuffer;
    resourceManager->RecreateDeviceTextures();
    Log("Device reset.", LOG_PROGRESS);
    // A reset puts the device's states back to its own defaults while the caches still hold the
    // last values sent, so they are forced out again.
    SendDeviceStates(true);
    return false;  // the frame after a reset is skipped
}

// Statistics and timing are updated even for a frame that is not drawn. The rate comes from this
// one frame: 0.02 seconds gives 50, and a time of 0 or less gives 0 instead of a division by zero.
void cRenderer::RenderFrame(float frameTime) {
    ResetStatistics();
    frameTimeSum += frameTime;
    ++frameCount;
    framesPerSecond = frameTime > 0 ? 1.0f / frameTime : 0.0f;
    if (!CheckDevice() || backBuffer == nullptr) {
        return;
    }
    // The surface the last frame left current (a layer drawing into its texture) gives its
    // reference back as the back buffer replaces it.
    if (currentTarget != nullptr && currentTarget != backBuffer) {
        currentTarget->Release();
    }
    currentTarget = backBuffer;
    // Marks the span up to the end of Present for readers of the atomic flag. The early return
    // above leaves it false.
    inFrame.store(true, std::memory_order_release);
    gDevice->SetFrameReuse(frameReuse);
    gDevice->SetRenderTarget(0, backBuffer);
    gDevice->Clear(plat::GFX_CLEAR_TARGET | plat::GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    gDevice->BeginScene();
    // Runs ahead of the layers so that they draw with this frame's materials.
    resourceManager->UpdateMaterials(frameTime);
    // The list is read afresh each step: an update may add or remove layers.
    for (int i = 0; i < layers.GetCount(); ++i) {
        DrawLayer(layers[i], frameTime);
    }
    gDevice->EndScene();
    gDevice->Present();
    plat::GetFrameCapture().Presented(*gDevice);
    inFrame.store(false, std::memory_order_release);
}

// Takes over the caller's reference to surface, unless it is the back buffer, whose reference
// stays with backBuffer. The scene is closed around the change because the target is not to be
// switched inside one. The caller makes sure the surface is not already current.
void cRenderer::SwitchTarget(plat::GfxSurface* surface, uint32_t clearColor) {
    gDevice->EndScene();
    if (currentTarget != nullptr && currentTarget != backBuffer) {
        currentTarget->Release();
    }
    currentTarget = surface;
    gDevice->SetRenderTarget(0, surface);
    gDevice->Clear(plat::GFX_CLEAR_TARGET | plat::GFX_CLEAR_ZBUFFER, clearColor, 1.0f, 0);
    gDevice->BeginScene();
}

// Draws one layer: chooses the target, clears it, sends view, fog and lights, then draws by tree
// or by material, and last copies the picture if the target asks for a copy. On every path it ends
// in a Mark, so the layer keeps its place in the sequence even when it draws nothing.
void cRenderer::DrawLayer(cLayer* layer, float frameTime) {
    // The bound is exclusive: a layer whose key equals coveredBelow is drawn.
    if (layer->GetKey() < coveredBelow) {
        // Nothing of it shows: its queued groups count as drawn (no later layer takes them up), its
        // states are not sent (they would make the frame differ from one alike) and its target
        // keeps the picture it has.
        if (layer->IsVisible() && !layer->IsTreeOrder()) {
            DropQueuedGroups();
        }
        gDevice->Mark();  // the layer's place in the frame, drawn empty
        return;
    }
    cTexture* target = layer->GetTarget();
    plat::GfxSurface* surface = nullptr;  // a reference of our own until it becomes current
    // With a copied target the layer draws to the back buffer and the texture is filled afterwards
    // by StretchRect.
    if (target != nullptr && !layer->IsTargetCopied()) {
        if (plat::GfxTexture* texture = DeviceTexture(target)) {
            texture->GetSurfaceLevel(0, &surface);
        }
    }
    // The billboard matrix is the inverse of one layer's view, so it must not carry over to the
    // next layer.
    billboardValid = false;
    if (layer->IsVisible()) {
        plat::GfxSurface* wanted = surface != nullptr ? surface : backBuffer;
        if (wanted != currentTarget) {
            // The switch clears colour as well as depth: a texture starts fully transparent, and
            // the back buffer takes the layer's clear colour even if that is 0, so what was drawn
            // there before is gone.
            SwitchTarget(wanted, surface != nullptr ? 0x00000000u : layer->GetClearColor());
            surface = nullptr;  // its reference is the current target's now
        } else {
            // On an unchanged target the depth is cleared so that this layer lies over the earlier
            // ones whatever their depths. A clear colour of 0 means their picture is kept.
            gDevice->Clear(plat::GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
            if (layer->GetClearColor() != 0) {
                gDevice->Clear(plat::GFX_CLEAR_TARGET, layer->GetClearColor(), 1.0f, 0);
            }
        }
        // Layers start from the defaults, so what the previous one set last does not leak in. Not
        // forced: states already at their default cost no call.
        SetRenderStates(defaultStates, false);
        SetMaterialColors(defaultColors, false);
        SendFog(layer);
        gDevice->SetTransform(plat::GFX_TS_PROJECTION, layer->GetProjection().m);
        gDevice->SetTransform(plat::GFX_TS_VIEW, layer->GetView().m);
        viewCull.SetView(layer->GetView(), layer->GetProjection());
        // The view and projection have been sent by now, so a change that Update makes to them
        // does not alter the matrices on the device for this draw. The lights are read afterwards
        // and do show its changes.
        layer->Update(frameTime);
        SendLights(layer);
        if (layer->IsTreeOrder()) {
            // Interface widgets are drawn whichever way they face, in body order.
            SetRenderState(plat::GFX_RS_CULLMODE, plat::GFX_CULL_NONE);
            for (int i = 0; i < layer->GetBodyCount(); ++i) {
                // A widget of the interface and each of its children: what comes after one may
                // change alone (a page's blinking button over its still picture).
                DrawTree(layer->GetBody(i), true);
                gDevice->Mark();
            }
        } else {
            DrawByMaterial(layer);
        }
    }
    // Still set when the layer is hidden or when the texture was already the current target, as
    // with two layers in a row drawing into it. SwitchTarget then did not take the reference, so
    // it is returned here.
    if (surface != nullptr) {
        surface->Release();
    }
    // Runs for a hidden layer too, which then copies what the current target shows. The scene is
    // closed first because StretchRect may not run inside one.
    if (target != nullptr && layer->IsTargetCopied()) {
        plat::GfxTexture* texture = DeviceTexture(target);
        plat::GfxSurface* destination = nullptr;
        if (texture != nullptr && texture->GetSurfaceLevel(0, &destination) == plat::GFX_OK) {
            gDevice->EndScene();
            // Only the reference fetched here is given back: the current target keeps its own.
            gDevice->StretchRect(currentTarget, nullptr, destination, nullptr, plat::GFX_TEXF_LINEAR);
            destination->Release();
            gDevice->BeginScene();
        }
    }
    gDevice->Mark();
}

// Sent uncached for a layer being drawn. Float parameters go as bit patterns through FloatBits.
// With fog off, the other fog states keep their old values, which have no effect until a layer
// turns it on and sends its own.
void cRenderer::SendFog(const cLayer* layer) {
    switch (layer->GetFogMode()) {
        case cLayer::FOG_LINEAR:
            SetRenderState(plat::GFX_RS_FOGENABLE, 1);
            SetRenderState(plat::GFX_RS_FOGSTART, FloatBits(layer->GetFogStart()));
            SetRenderState(plat::GFX_RS_FOGEND, FloatBits(layer->GetFogEnd()));
            SetRenderState(plat::GFX_RS_FOGCOLOR, layer->GetFogColor());
            SetRenderState(plat::GFX_RS_FOGTABLEMODE, plat::GFX_FOG_LINEAR);
            break;
        case cLayer::FOG_EXP:
            SetRenderState(plat::GFX_RS_FOGENABLE, 1);
            SetRenderState(plat::GFX_RS_FOGDENSITY, FloatBits(layer->GetFogDensity()));
            SetRenderState(plat::GFX_RS_FOGCOLOR, layer->GetFogColor());
            SetRenderState(plat::GFX_RS_FOGTABLEMODE, plat::GFX_FOG_EXP);
            break;
        default:
            SetRenderState(plat::GFX_RS_FOGENABLE, 0);
    }
}

// A null list and an empty one differ: null leaves the lights untouched, empty switches off every
// slot. Lights beyond GFX_MAX_LIGHTS are not sent.
void cRenderer::SendLights(const cLayer* layer) {
    const cArray<cLight*>* list = layer->GetLights();
    if (list == nullptr) {
        return;  // the previous layer's lights stay
    }
    for (int slot = 0; slot < int(plat::GFX_MAX_LIGHTS); ++slot) {
        const cLight* record = slot < list->GetCount() ? (*list)[slot] : nullptr;
        // Slots past the end of the list and lights of another type are disabled, so none of the
        // previous layer's lights remain in them.
        if (record == nullptr || (record->type != cLight::POINT && record->type != cLight::DIRECTIONAL)) {
            gDevice->LightEnable(uint32_t(slot), false);
            continue;
        }
        plat::GfxLight light;
        light.diffuse = LightColor(record->colour, record->intensity);
        light.specular = light.diffuse;
        if (record->type == cLight::POINT) {
            light.type = plat::GFX_LIGHT_POINT;
            light.position = plat::GfxVector3{record->x, record->y, record->z};
            light.range = 300.0f;
            light.attenuation0 = 1.0f;
            // The quadratic factor falls as the range grows. A range of 10 gives 0.01, so at a
            // distance of 10 the quadratic term 0.01 x 100 equals the constant 1. A range of 0 or
            // less avoids the division and gets a factor so large that the light is practically
            // dark.
            light.attenuation2 = record->range > 0.0f ? 0.1f / record->range : 50000.0f;
        } else {
            light.type = plat::GFX_LIGHT_DIRECTIONAL;
            light.direction = plat::GfxVector3{record->dx, record->dy, record->dz};
            light.range = 1000.0f;
        }
        gDevice->SetLight(uint32_t(slot), light);
        gDevice->LightEnable(uint32_t(slot), true);
    }
}

// Draws a body's models before its children, so children lie on top when depth does not decide.
// Counts what it visits, even models that have no queued group.
void cRenderer::DrawTree(cBody* body, bool markChildren) {
    if (body == nullptr || !body->IsActive()) {
        return;  // the whole subtree is skipped
    }
    ++statistics.bodies;
    for (int i = 0; i < body->GetModelCount(); ++i) {
        ++statistics.models;
        DrawModel(body->GetModel(i), -1);
    }
    for (int i = 0; i < body->GetChildCount(); ++i) {
        // Passing false limits the marks to direct children of the top body. An inactive child
        // returns at once but is still marked, so hiding one does not shift the marks after it.
        DrawTree(cBody::FromModule(body->GetChild(i)), false);
        if (markChildren) {
            gDevice->Mark();
        }
    }
}

// Both calls compare with the caches, so DrawModel can repeat this for a group whose material is
// already set at the cost of the comparisons.
void cRenderer::SetMaterialStates(cMaterial* material) {
    SetRenderStates(material->GetRenderStates(), false);
    SetMaterialColors(material->GetColors(), false);
}

// Draws the queued groups material by material to keep state changes few. Groups outside the view
// are dropped first, then come two passes, opaque and blended, so that blended surfaces mix with a
// finished background.
void cRenderer::DrawByMaterial(cLayer* layer) {
    // The job thread adds and removes a material's users (and materials) under the manager's lock
    // while it builds a world; the walk over them holds the same lock, so it never reads a list
    // that is being changed.
    std::lock_guard<std::recursive_mutex> guard(resourceManager->GetLock());
    // What lies wholly outside the view is consumed before any of its states reaches the device. A
    // layer drawing into a texture keeps all of it.
    if (layer->GetTarget() == nullptr || layer->IsTargetCopied()) {
        // Billboards are turned towards the camera further down, after culling, so the cull test
        // needs the view to allow for it.
        viewCull.SetBillboardView(layer->GetView());
        DropQueuedGroups(&viewCull);
    }
    SetRenderState(plat::GFX_RS_CULLMODE, plat::GFX_CULL_CCW);
    for (int pass = 0; pass < 2; ++pass) {
        for (int m = 0; m < resourceManager->GetMaterialCount(); ++m) {
            cMaterial* material = resourceManager->GetMaterial(m);
            cArray<cMaterial::cUser>& users = material->GetUsers();
            // The pass number doubles as the wanted alphaBlend value: 0 is drawn first, 1 second.
            // Interface materials are left to the layers in tree order.
            if (material->IsInterface() || material->GetRenderStates().alphaBlend != pass ||
                users.GetCount() == 0) {
                continue;
            }
            bool setUp = false;
            // Delays the states until a group really needs them, so a material with nothing queued
            // sends nothing and is not counted.
            auto setUpOnce = [&]() {
                if (!setUp) {
                    setUp = true;
                    ++statistics.materials;
                    SetMaterialStates(material);
                }
            };
            if (material->IsTwoSided()) {
                // The back faces first; the groups stay queued for the front faces.
                SetRenderState(plat::GFX_RS_CULLMODE, plat::GFX_CULL_CW);
                for (int u = 0; u < users.GetCount(); ++u) {
                    cModel::cIndexGroup* group = users[u].model->GetGroup(users[u].group);
                    if (group != nullptr && group->queued &&
                        !FrontHidesBack(*material, *users[u].model, users[u].group)) {
                        setUpOnce();
                        DrawModel(users[u].model, users[u].group);
                        // DrawModel cleared the flag; without setting it again the loop below
                        // would skip the front faces.
                        group->queued = true;
                    }
                }
                SetRenderState(plat::GFX_RS_CULLMODE, plat::GFX_CULL_CCW);
            }
            for (int u = 0; u < users.GetCount(); ++u) {
                cModel* model = users[u].model;
                cModel::cIndexGroup* group = model->GetGroup(users[u].group);
                if (group == nullptr || !group->queued) {
                    continue;
                }
                setUpOnce();
                if (model->IsBillboard()) {
                    // Inverted at the first billboard of the layer and shared by the rest, since
                    // the view is the same for them.
                    if (!billboardValid) {
                        billboard.Invert(layer->GetView());
                        billboardValid = true;
                    }
                    cMatrix rotation = billboard;
                    if (model->GetBillboardRoll() != 0.0f) {
                        float c = std::cos(model->GetBillboardRoll());
                        float s = std::sin(model->GetBillboardRoll());
                        cMatrix roll;
                        // Turns about the z axis before the camera's rotation is applied. A roll
                        // of a quarter turn gives c = 0 and s = 1, so the x axis (1, 0, 0) becomes
                        // (0, 1, 0).
                        roll.m[0] = c;
                        roll.m[1] = s;
                        roll.m[4] = -s;
                        roll.m[5] = c;
                        rotation.Multiply(roll, billboard);
                    }
                    cMatrix world = model->GetWorldMatrix();
                    // Elements 0 to 11 are the three axis rows and 12 to 15 hold the position.
                    // Overwriting the rows also replaces a scale that the model's matrix had, and
                    // the result is stored in the model.
                    std::memcpy(world.m, rotation.m, 12 * sizeof(float));  // the translation stays
                    model->SetWorldMatrix(world);
                }
                DrawModel(model, users[u].group);
            }
        }
    }
}

// True when the front faces cover the back faces completely, so drawing those can be saved. Doubt
// gives false, which costs a draw but loses no picture. The group must exist; the caller has
// checked it.
bool cRenderer::FrontHidesBack(cMaterial& material, cModel& model, int groupIndex) const {
    const cModel::cIndexGroup& group = *model.GetGroup(groupIndex);
    if (!group.closed) {
        return false;
    }
    // A mirroring world matrix turns the surface inside out on the screen.
    const float* m = model.GetWorldMatrix().m;
    const float determinant = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                              m[2] * (m[4] * m[9] - m[5] * m[8]);
    // Scaling x by -1 gives a determinant of -1. Written as a negated test so that zero and NaN
    // are refused as well.
    if (!(determinant > 0.0f)) {
        return false;
    }
    cMaterial::eStageTexels texels[cModel::TEXTURE_STAGES] = {};
    const int stages = StageLimit() < cModel::TEXTURE_STAGES ? StageLimit() : cModel::TEXTURE_STAGES;
    for (int stage = 0; stage < stages; ++stage) {
        // The same choice as in DrawModel, the group's own texture before the material's; the two
        // have to agree or the answer would be about another picture.
        const cTexture* texture =
            group.textures[stage] != nullptr ? group.textures[stage] : material.GetStageTexture(stage);
        if (texture == nullptr) {
            // DrawModel disables a stage without a texture, and a disabled stage ends the blending
            // chain, so later stages cannot affect the result.
            break;
        }
        // The model knows where its own coordinates sample; generated or moved ones may read anywhere.
        const cStageState& state = *material.GetStageState(stage);
        const bool ownCoordinates = state.texCoordIndex == 0 && state.transformFlags == 0;
        // Coordinates that come unchanged from set 0 are judged by the part of the texture they
        // reach. Otherwise the whole texture has to be opaque.
        const bool opaque = ownCoordinates ? model.SamplesOpaque(groupIndex, *texture) : texture->IsOpaque();
        texels[stage] = opaque ? cMaterial::TEXELS_OPAQUE : cMaterial::TEXELS_TRANSLUCENT;
    }
    // A vertex alpha of 0xFE lets a thousandth of the back faces through, under a level of any channel.
    return material.DrawsOpaque(texels, stages, model.HasNearlyOpaqueVertices());
}

// Clears queued flags without drawing: with null, those of all groups on non-interface materials;
// with a cull object, those of models it finds outside. A dropped group stays undrawn until it is
// queued again.
void cRenderer::DropQueuedGroups(const cViewCull* outside) {
    std::lock_guard<std::recursive_mutex> guard(resourceManager->GetLock());
    for (int m = 0; m < resourceManager->GetMaterialCount(); ++m) {
        cMaterial* material = resourceManager->GetMaterial(m);
        if (material->IsInterface()) {
            continue;
        }
        cArray<cMaterial::cUser>& users = material->GetUsers();
        for (int u = 0; u < users.GetCount(); ++u) {
            cModel::cIndexGroup* group = users[u].model->GetGroup(users[u].group);
            if (group != nullptr && group->queued &&
                (outside == nullptr || outside->IsOutside(*users[u].model))) {
                group->queued = false;
            }
        }
    }
}

// Draws one body without its children, unlike DrawTree.
void cRenderer::DrawBody(cBody* body) {
    if (body == nullptr || !body->IsActive()) {
        return;
    }
    ++statistics.bodies;
    for (int i = 0; i < body->GetModelCount(); ++i) {
        ++statistics.models;
        DrawModel(body->GetModel(i), -1);
    }
}

// The smaller of the adapter's limit and STAGE_LIMIT, so stage loops exceed neither the device nor
// the renderer's own bound.
int cRenderer::StageLimit() const {
    return gDeviceInfo.maxSimultaneousTextures < STAGE_LIMIT ? gDeviceInfo.maxSimultaneousTextures
                                                             : STAGE_LIMIT;
}

// Clips to a box given in interface units, where the screen is 1200 high and GetGuiWidth wide. A
// clip height of 0 means no clipping. scissorEnabled remembers the device's setting so that
// unclipped models in a row send nothing.
void cRenderer::SetScissor(const cModel* model) {
    int guiWidth = GetGuiWidth();
    if (model->GetClipHeight() == 0.0f || guiWidth == 0) {
        if (scissorEnabled) {
            SetRenderState(plat::GFX_RS_SCISSORTESTENABLE, 0);
            scissorEnabled = false;
        }
        return;
    }
    if (!scissorEnabled) {
        SetRenderState(plat::GFX_RS_SCISSORTESTENABLE, 1);
        scissorEnabled = true;
    }
    plat::GfxPresentParameters parameters;
    screen->GetPresentParameters(parameters);
    float width = float(parameters.backBufferWidth);
    float height = float(parameters.backBufferHeight);
    const cMatrix& world = model->GetWorldMatrix();
    plat::GfxRect rect;
    // Elements 12 and 13 of the world matrix are the box's left and top. At 1920 x 1080, a top of
    // 600 gives 600 / 1200 x 1080 = 540, and a clip height of 300 adds 270, so the bottom is 810.
    rect.left = int32_t(world.m[12] / float(guiWidth) * width);
    rect.top = int32_t(world.m[13] / 1200.0f * height);
    // Built on the already truncated left edge, so the width in pixels does not flicker by one as
    // a box on the screen moves by fractions.
    rect.right = int32_t(float(rect.left) + model->GetClipWidth() / float(guiWidth) * width);
    rect.bottom = int32_t(float(rect.top) + model->GetClipHeight() / 1200.0f * height);
    gDevice->SetScissorRect(rect);
}

// Draws one group, or the whole model if group is negative. Only queued groups are drawn and the
// flag is consumed, so a second call in the same frame draws nothing unless the group is queued
// again.
void cRenderer::DrawModel(cModel* model, int group) {
    if (model == nullptr) {
        return;
    }
    int first = group < 0 ? 0 : group;
    int last = group < 0 ? model->GetGroupCount() - 1 : group;
    int stride = model->GetStride();
    if (stride == 0) {
        // Nothing to draw from: the groups are consumed so they are not queued forever.
        if (model->TakeFirstRefusal()) {
            Log("A model of vertex format " + cString(model->GetVertexFormat(), 0) +
                    " has no vertex stride and is not drawn.",
                LOG_REFUSED);
        }
        for (int g = first; g <= last; ++g) {
            if (cModel::cIndexGroup* record = model->GetGroup(g)) {
                record->queued = false;
            }
        }
        return;
    }
    // Sent per model because the owner may ask to stay solid, and the next model must not inherit
    // that choice.
    if (wireframe) {
        const cBody* owner = model->GetOwner();
        SetRenderState(plat::GFX_RS_FILLMODE, owner != nullptr && owner->IsSolidInWireframe()
                                                  ? plat::GFX_FILL_SOLID
                                                  : plat::GFX_FILL_WIREFRAME);
    }
    SetScissor(model);
    gDevice->SetTransform(plat::GFX_TS_WORLD, model->GetWorldMatrix().m);
    const int stages = StageLimit();
    for (int g = first; g <= last; ++g) {
        cModel::cIndexGroup* record = model->GetGroup(g);
        if (record == nullptr || !record->queued) {
            continue;
        }
        // Cleared before the checks below, so a group with no indices or no material does not stay
        // queued either.
        record->queued = false;
        cMaterial* material = record->material;
        if (record->indexBytesUsed <= 0 || record->indexData == nullptr || material == nullptr) {
            continue;
        }
        SetMaterialStates(material);
        for (int stage = 0; stage < stages; ++stage) {
            // A group's texture replaces the material's for that stage, while the way the stage
            // blends still comes from the material.
            cTexture* texture = record->textures[stage] != nullptr ? record->textures[stage]
                                                                   : material->GetStageTexture(stage);
            if (texture != nullptr) {
                SetStageState(stage, *material->GetStageState(stage), false);
                SetStageTexture(stage, DeviceTexture(texture), false);
            } else {
                // The operations are switched off and the texture stays bound, which saves a call
                // if the next group uses it again.
                SetStageState(stage, disabledStage, false);
            }
        }
        // The sizes are bytes: 600 bytes of 2-byte indices are 300 indices, drawn as 100 triangles
        // or 150 lines; 3200 bytes at a stride of 32 are 100 vertices.
        int indices = record->indexBytesUsed / model->GetIndexSize();
        int vertices = model->GetVertexBytesUsed() / stride;
        ++statistics.drawCalls;
        statistics.indices += indices;
        statistics.triangles += indices / 3;
        statistics.vertices += vertices;
        gDevice->SetFVF(cModel::VertexFormatCode(model->GetVertexFormat()));
        bool lines = model->IsDrawnAsLines();
        // Vertices and indices are passed from the model's own memory at each call, so there are
        // no device buffers here to restore after a loss.
        gDevice->DrawIndexedPrimitiveUP(lines ? plat::GFX_PT_LINELIST : plat::GFX_PT_TRIANGLELIST, 0,
                                        uint32_t(vertices), uint32_t(lines ? indices / 2 : indices / 3),
                                        record->indexData,
                                        plat::GfxFormat(cModel::IndexFormatCode(model->GetIndexFormat())),
                                        model->ReadVertexData(), uint32_t(stride));
    }
}

// Sorts at once, since RenderFrame draws in list order and later layers go over earlier ones. The
// list holds the pointer without owning the layer.
void cRenderer::AddLayer(cLayer* layer) {
    layers.Add(layer);
    layers.SortAscending();
}

void cRenderer::RemoveLayer(cLayer* layer) {
    layers.RemoveValue(layer);
}

// Needed when the order of a layer already in the list changes, because nothing in the frame sorts
// again.
void cRenderer::SortLayers() {
    layers.SortAscending();
}

// Before a device exists only the flag is kept, and DrawModel sends the fill mode while it is on.
// Turning it off must send solid here, because DrawModel then leaves the mode alone.
void cRenderer::SetWireframe(bool on) {
    wireframe = on;
    if (gDevice != nullptr) {
        SetRenderState(plat::GFX_RS_FILLMODE, on ? plat::GFX_FILL_WIREFRAME : plat::GFX_FILL_SOLID);
    }
}

void cRenderer::ResetStatistics() {
    statistics = cStatistics{};
}

// Takes things down in reverse of InitDevice: the manager goes while the device can still release
// its textures, then the surfaces, then the screen with the device. Does nothing if no device is
// ready.
void cRenderer::ShutdownDevice() {
    if (!deviceReady) {
        return;
    }
    RemoveChild(resourceManager);
    resourceManager->Shutdown();  // every material by force, then every texture
    delete resourceManager;
    resourceManager = nullptr;
    // Has to come before backBuffer is cleared, as the comparison tells a reference of its own
    // from the alias. After a device loss both are already null.
    if (currentTarget != nullptr && currentTarget != backBuffer) {
        currentTarget->Release();
    }
    currentTarget = nullptr;
    if (backBuffer != nullptr) {
        backBuffer->Release();
        backBuffer = nullptr;
    }
    screen->Destroy();
    gDevice = nullptr;
    DeleteScreen();
    deviceReady = false;
}

// Releases the adapter last, since the screen was given it. Calling this again is harmless:
// initialized is false by then.
void cRenderer::Shutdown() {
    if (!initialized) {
        return;
    }
    if (deviceReady) {
        ShutdownDevice();
    }
    DeleteScreen();  // one left by a failed creation
    if (direct3D != nullptr) {
        direct3D->Release();
        direct3D = nullptr;
    }
    initialized = false;
    shutDown = true;
}

// Unlinks the screen from the children before deleting it, so the tree keeps no dangling pointer.
// With no screen it does nothing, so callers need not check.
void cRenderer::DeleteScreen() {
    if (screen == nullptr) {
        return;
    }
    RemoveChild(screen);
    screen->Release();
    delete screen;
    screen = nullptr;
}

int cRenderer::GetScreenWidth() const {
    return screen != nullptr ? screen->GetWidth() : 0;
}

int cRenderer::GetScreenHeight() const {
    return screen != nullptr ? screen->GetHeight() : 0;
}

// Width of the interface in units where the height is 1200: 1920 x 1080 gives 2133 and 1280 x 1024
// gives 1500. Returns 0 without a screen or with a height of 0, which SetScissor tests before
// dividing by it.
int cRenderer::GetGuiWidth() const {
    if (screen == nullptr || screen->GetHeight() == 0) {
        return 0;
    }
    return int(1200.0 * double(screen->GetWidth()) / double(screen->GetHeight()));
}

// Ignored in full screen and before a screen exists.
void cRenderer::SetWindowSize(int width, int height) {
    if (screen != nullptr && screen->IsWindowed()) {
        screen->SetWindowSize(width, height);
    }
}

// Without a device the answer is false.
bool cRenderer::IsFrameStale() const {
    plat::GfxDevice* device = GetDevice();
    return device != nullptr && device->IsFrameStale();
}

bool cRenderer::IsPresentSynchronized() const {
    plat::GfxDevice* device = GetDevice();
    return device != nullptr && device->IsPresentSynchronized();
}

// Asks the adapter for the desktop's mode, so no device is needed; 0 means the rate could not be
// found out.
int cRenderer::GetRefreshRate() const {
    plat::GfxDisplayMode mode;
    if (direct3D == nullptr || direct3D->GetAdapterDisplayMode(mode) != plat::GFX_OK) {
        return 0;
    }
    return int(mode.refreshRate);
}

bool cRenderer::IsWideDesktop() const {
    plat::GfxDisplayMode mode;
    if (direct3D == nullptr || direct3D->GetAdapterDisplayMode(mode) != plat::GFX_OK || mode.height == 0) {
        return false;
    }
    return double(mode.width) / double(mode.height) >= 1.5;
}
