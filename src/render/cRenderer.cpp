// cRenderer: device set-up, the state caches, device loss and the frame.
#include "render/cRenderer.h"

#include <cstring>

#include "engine/cConsole.h"
#include "platform/FrameCapture.h"
#include "platform/MessageBox.h"
#include "platform/Thread.h"
#include "render/cModel.h"
#include "render/cResourceManager.h"
#include "render/cScreen.h"

cRenderer* gRenderer = nullptr;
cDeviceInfo gDeviceInfo;

namespace {

int (*gConfiguredWidthQuery)() = nullptr;

constexpr int LOSS_SLEEP_MS = 500;

float Channel(uint32_t color, int shift) {
    return float((color >> shift) & 0xFF) * 0.05f;  // 20 is full intensity
}

plat::GfxColorValue MaterialColor(uint32_t argb) {
    return plat::GfxColorValue{Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24)};
}

}  // namespace

cRenderer::cRenderer()
    : initialized(false), shutDown(false), deviceReady(false), screen(nullptr),
      direct3D(nullptr), stageTextures{}, resourceManager(nullptr), currentTarget(nullptr),
      backBuffer(nullptr), scissorEnabled(false), wireframe(false), inFrame(false), ambientColor(0x20202020),
      frameTimeSum(0), frameCount(0), framesPerSecond(0) {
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

plat::GfxDevice* cRenderer::GetDevice() const {
    return screen != nullptr ? screen->GetDevice() : nullptr;
}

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
    if (!screen->Create(title, width, height, 32, windowed, &gDevice)) {
        return false;
    }
    defaultStates = cRenderStates();
    defaultStage = cStageState();
    disabledStage = cStageState();
    disabledStage.colorOp = plat::GFX_TOP_DISABLE;
    disabledStage.alphaOp = plat::GFX_TOP_DISABLE;
    defaultColors = cMaterialColors();
    SendDeviceStates(true);

    cModel::InstallResourceHooks();  // no model may keep a texture or material the manager destroys
    resourceManager = NEW cResourceManager();
    resourceManager->SetConfiguredScreenWidth(gConfiguredWidthQuery != nullptr ? gConfiguredWidthQuery() : 0);
    resourceManager->Init();
    AddChild(resourceManager);

    gDevice->GetRenderTarget(0, &backBuffer);
    currentTarget = backBuffer;
    Log("Device initialized.", LOG_PROGRESS);
    LogMessage(" ", LOG_PROGRESS, "", "");
    deviceReady = true;
    return true;
}

void cRenderer::SetRenderState(plat::GfxRenderState state, uint32_t value) {
    gDevice->SetRenderState(state, value);
}

void cRenderer::SendDeviceStates(bool force) {
    // States sent once per device; nothing else changes them.
    gDevice->SetTextureStageState(0, plat::GFX_TSS_TEXCOORDINDEX, 0);
    gDevice->SetTextureStageState(1, plat::GFX_TSS_TEXCOORDINDEX, 0);
    SetRenderState(plat::GFX_RS_ZFUNC, plat::GFX_CMP_LESSEQUAL);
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
    for (int stage = 0; stage < stages; ++stage) {
        SetStageState(stage, disabledStage, true);
        gDevice->SetTexture(uint32_t(stage), nullptr);
        stageTextures[stage] = nullptr;
    }
    SetStageState(0, defaultStage, true);
    SetMaterialColors(defaultColors, force);
}

void cRenderer::SetRenderStates(const cRenderStates& states, bool force) {
    const cRenderStates& c = currentStates;
    auto send = [&](int32_t wanted, int32_t current, plat::GfxRenderState state) {
        if (force || wanted != current) {
            gDevice->SetRenderState(state, uint32_t(wanted));
        }
    };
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
        if ((index & 0xFFFF0000u) == plat::GFX_TCI_SPHEREMAP && !gDeviceInfo.sphereMap) {
            index = (index & 0xFFFFu) | plat::GFX_TCI_CAMERASPACENORMAL;
        }
        gDevice->SetTextureStageState(s, plat::GFX_TSS_TEXCOORDINDEX, index);
    }
    send(state.transformFlags, c.transformFlags, plat::GFX_TSS_TEXTURETRANSFORMFLAGS);
    if (force || std::memcmp(state.matrix, c.matrix, sizeof state.matrix) != 0) {
        gDevice->SetTransform(plat::GfxTransform(plat::GFX_TS_TEXTURE0 + s), state.matrix);
    }
    c = state;
}

void cRenderer::SetStageTexture(int stage, plat::GfxTexture* texture, bool force) {
    if (stage < 0 || stage >= STAGE_COUNT) {
        return;
    }
    if (force || stageTextures[stage] != texture) {
        gDevice->SetTexture(uint32_t(stage), texture);
        stageTextures[stage] = texture;
    }
}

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
    bool specular = colors.specular != 0 && (configuredWidth == 0 || configuredWidth > 960);
    SetRenderState(plat::GFX_RS_SPECULARENABLE, specular ? 1 : 0);
    SetRenderState(plat::GFX_RS_DIFFUSEMATERIALSOURCE,
                   colors.diffuse == 0xFFFFFFFF ? plat::GFX_MCS_COLOR1 : plat::GFX_MCS_MATERIAL);
    gDevice->SetMaterial(material);
    SetRenderState(plat::GFX_RS_AMBIENTMATERIALSOURCE, plat::GFX_MCS_COLOR1);
    uint32_t ambient = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t product = ((ambientColor >> shift) & 0xFF) * ((colors.ambient >> shift) & 0xFF) / 64;
        ambient |= (product < 255 ? product : 255) << shift;
    }
    SetRenderState(plat::GFX_RS_AMBIENT, ambient);
    currentColors = colors;
}

void cRenderer::ReleaseBackBuffer() {
    if (currentTarget != nullptr && currentTarget != backBuffer) {
        currentTarget->Release();
    }
    currentTarget = nullptr;
    backBuffer->Release();
    backBuffer = nullptr;
    resourceManager->ReleaseDeviceTextures();
}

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
        default:
            Log(cString(int(result), 0), LOG_PROGRESS);
            if (result < 0) {
                return false;
            }
    }
    plat::Sleep(LOSS_SLEEP_MS);
    gDevice->GetRenderTarget(0, &backBuffer);
    currentTarget = backBuffer;
    resourceManager->RecreateDeviceTextures();
    Log("Device reset.", LOG_PROGRESS);
    SendDeviceStates(true);
    return false;  // the frame after a reset is skipped
}

void cRenderer::RenderFrame(float frameTime) {
    frameTimeSum += frameTime;
    ++frameCount;
    framesPerSecond = frameTime > 0 ? 1.0f / frameTime : 0.0f;
    if (!CheckDevice() || backBuffer == nullptr) {
        return;
    }
    currentTarget = backBuffer;
    inFrame.store(true, std::memory_order_release);
    gDevice->SetRenderTarget(0, backBuffer);
    gDevice->Clear(plat::GFX_CLEAR_TARGET | plat::GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    gDevice->BeginScene();
    resourceManager->UpdateMaterials(frameTime);
    // The layers draw here once they exist; so far the list stays empty.
    gDevice->EndScene();
    gDevice->Present();
    plat::GetFrameCapture().Presented(*gDevice);
    inFrame.store(false, std::memory_order_release);
}

void cRenderer::ShutdownDevice() {
    if (!deviceReady) {
        return;
    }
    RemoveChild(resourceManager);
    resourceManager->Shutdown();  // every material by force, then every texture
    delete resourceManager;
    resourceManager = nullptr;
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

int cRenderer::GetGuiWidth() const {
    if (screen == nullptr || screen->GetHeight() == 0) {
        return 0;
    }
    return int(1200.0 * double(screen->GetWidth()) / double(screen->GetHeight()));
}

void cRenderer::SetWindowSize(int width, int height) {
    if (screen != nullptr && screen->IsWindowed()) {
        screen->SetWindowSize(width, height);
    }
}

bool cRenderer::IsWideDesktop() const {
    plat::GfxDisplayMode mode;
    if (direct3D == nullptr || direct3D->GetAdapterDisplayMode(mode) != plat::GFX_OK || mode.height == 0) {
        return false;
    }
    return double(mode.width) / double(mode.height) >= 1.5;
}
