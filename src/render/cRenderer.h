// cRenderer: the renderer module. It owns the adapter, the screen and the resource manager, keeps
// a cache of every state it sends so that only changes reach the device, recovers from a lost
// device, and draws one frame per tick: clear, the materials' update, the layers, present.
#pragma once

#include <atomic>

#include "base/cArray.h"
#include "base/cString.h"
#include "engine/cModule.h"
#include "platform/GfxAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cMaterialColors.h"
#include "render/cRenderStates.h"
#include "render/cStageState.h"

class cLayer;
class cResourceManager;
class cScreen;

class cRenderer : public cModule {
public:
    static constexpr int STAGE_COUNT = 16;  // cached stage records and textures
    static constexpr int STAGE_LIMIT = 8;   // stages the renderer uses at most

    cRenderer();
    ~cRenderer() override;

    void Init();
    bool InitDevice(const cString& title, int width, int height, bool windowed);
    bool CheckDevice();
    void RenderFrame(float frameTime);
    void ShutdownDevice();
    void Shutdown();

    // The cached setters: only values that differ from the cache are sent, all of them when forced.
    void SetRenderStates(const cRenderStates& states, bool force);
    void SetStageState(int stage, const cStageState& state, bool force);
    void SetStageTexture(int stage, plat::GfxTexture* texture, bool force);
    void SetMaterialColors(const cMaterialColors& colors, bool force);

    int GetScreenWidth() const;
    int GetScreenHeight() const;
    int GetGuiWidth() const;  // interface units across: 1200 x width / height
    void SetWindowSize(int width, int height);
    bool IsWideDesktop() const;

    bool HasDevice() const { return backBuffer != nullptr; }
    // Read by the job thread while the main thread draws.
    bool IsInFrame() const { return inFrame.load(std::memory_order_acquire); }
    cResourceManager* GetResourceManager() const { return resourceManager; }
    static cRenderer* GetRenderer();
    const cDeviceInfo& GetDeviceInfo() const { return gDeviceInfo; }
    plat::GfxDevice* GetDevice() const;
    cScreen* GetScreen() const { return screen; }

    void SetAmbientColor(uint32_t argb) { ambientColor = argb; }
    const cRenderStates& GetDefaultRenderStates() const { return defaultStates; }
    const cMaterialColors& GetDefaultMaterialColors() const { return defaultColors; }

    // The engine root's configured screen width (0: the screen chooses); the root sets the query.
    static void SetConfiguredWidthQuery(int (*query)());

private:
    void SendDeviceStates(bool force);  // the once-only states, defaults, stages and colours
    void ReleaseBackBuffer();
    void DeleteScreen();  // removes it from the children, forgets the adapter, deletes it
    void SetRenderState(plat::GfxRenderState state, uint32_t value);

    bool initialized;
    bool shutDown;
    bool deviceReady;
    cScreen* screen;             // owned
    plat::GfxAdapter* direct3D;  // owned (one reference)
    cRenderStates currentStates;
    cRenderStates defaultStates;
    cMaterialColors currentColors;
    cMaterialColors defaultColors;
    plat::GfxMaterial material;  // as sent last
    cStageState stageStates[STAGE_COUNT];
    plat::GfxTexture* stageTextures[STAGE_COUNT];  // not counted
    cStageState defaultStage;
    cStageState disabledStage;
    cArray<cLayer*> layers;             // sorted by key; the layers belong to their owners
    cResourceManager* resourceManager;  // owned
    plat::GfxSurface* currentTarget;    // the back buffer or a layer's target (then its reference)
    plat::GfxSurface* backBuffer;       // the reference GetRenderTarget(0) returned; null while lost
    bool scissorEnabled;
    bool wireframe;
    std::atomic<bool> inFrame;  // polled by the job thread
    uint32_t ambientColor;      // ARGB
    float frameTimeSum;         // seconds
    int32_t frameCount;
    float framesPerSecond;  // of the last frame
};

extern cRenderer* gRenderer;
