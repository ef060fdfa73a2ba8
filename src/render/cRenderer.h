// cRenderer: the renderer module. It owns the adapter, the screen and the resource manager, keeps
// a cache of every state it sends so that only changes reach the device, recovers from a lost
// device, and draws one frame per tick: clear, the materials' update, the layers, present.
#pragma once

#include <atomic>

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cString.h"
#include "engine/cModule.h"
#include "platform/GfxAdapter.h"
#include "platform/Thread.h"
#include "render/cDeviceInfo.h"
#include "render/cMaterialColors.h"
#include "render/cModel.h"
#include "render/cRenderStates.h"
#include "render/cStageState.h"
#include "render/cViewCull.h"

class cBody;
class cLayer;
class cMaterial;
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
    // Whether the device's Present waits for the display's refresh (false without a device).
    bool IsPresentSynchronized() const;
    // The desktop's refresh rate in Hz, 0 when the display does not say.
    int GetRefreshRate() const;
    // While set, a frame that asks the device for the picture it shows already is not drawn again
    // (GfxDevice::SetFrameReuse); IsFrameStale: the last frame differed and showed the one before.
    void SetFrameReuse(bool allowed) { frameReuse = allowed; }
    bool IsFrameStale() const;
    // Layers of a lower key draw nothing while an opaque picture drawn after them hides the whole
    // window (a menu page over the world); 0, the default, none.
    void SetCoveredBelow(int key) { coveredBelow = key; }

    bool HasDevice() const { return backBuffer != nullptr; }
    // Read by the job thread while the main thread draws.
    bool IsInFrame() const { return inFrame.load(std::memory_order_acquire); }
    cResourceManager* GetResourceManager() const { return resourceManager; }
    static cRenderer* GetRenderer();
    const cDeviceInfo& GetDeviceInfo() const { return gDeviceInfo; }
    plat::GfxDevice* GetDevice() const;
    cScreen* GetScreen() const { return screen; }

    // The frame's counters, zeroed at the start of every frame: read after a frame, they hold it.
    struct cStatistics {
        int32_t drawCalls;
        int32_t indices;
        int32_t triangles;
        int32_t vertices;
        int32_t bufferDrawCalls;  // draws from device buffers: none so far
        int32_t bufferIndices;
        int32_t bufferTriangles;
        int32_t bufferVertices;
        int32_t bodies;
        int32_t models;
        int32_t materials;
        int32_t updates[6];  // counted by model and entity updates elsewhere
    };
    static_assert(sizeof(cStatistics) == 17 * sizeof(int32_t));
    // The slots of updates[] that the scene's models and the game's entities count in.
    enum UpdateStatistic { STAT_SKINNED_MESHES = 0, STAT_DEFORMED_SKINS = 1, STAT_ENTITY_UPDATES = 2 };
    // The frame's counts are the main thread's: a model posed while it loads on the job thread is
    // not counted.
    void CountUpdate(int slot) {
        if (slot >= 0 && slot < 6 && plat::GetCurrentThreadId() == ownerThread) {
            ++statistics.updates[slot];
        }
    }

    // Layers: kept in ascending key order; they belong to their owners.
    void AddLayer(cLayer* layer);
    void RemoveLayer(cLayer* layer);  // every entry of it
    void SortLayers();                // after a key changed
    int GetLayerCount() const { return layers.GetCount(); }
    cLayer* GetLayer(int i) const { return i >= 0 && i < layers.GetCount() ? layers[i] : nullptr; }

    void DrawModel(cModel* model, int group);  // group -1: every queued group
    void DrawBody(cBody* body);                // its models, when it is visible and not busy

    void SetAmbientColor(uint32_t argb) { ambientColor.store(argb, std::memory_order_relaxed); }
    uint32_t GetAmbientColor() const { return ambientColor.load(std::memory_order_relaxed); }
    void SetWireframe(bool on);
    bool IsWireframe() const { return wireframe; }
    void ResetStatistics();
    const cStatistics& GetStatistics() const { return statistics; }
    float GetFrameTimeSum() const { return frameTimeSum; }
    int32_t GetFrameCount() const { return frameCount; }
    float GetFramesPerSecond() const { return framesPerSecond; }
    const cRenderStates& GetDefaultRenderStates() const { return defaultStates; }
    const cMaterialColors& GetDefaultMaterialColors() const { return defaultColors; }

    // The engine root's configured screen width (0: the screen chooses); the root sets the query.
    static void SetConfiguredWidthQuery(int (*query)());

private:
    void SendDeviceStates(bool force);  // the once-only states, defaults, stages and colours
    void ReleaseBackBuffer();
    void DeleteScreen();  // removes it from the children, forgets the adapter, deletes it
    void SetRenderState(plat::GfxRenderState state, uint32_t value);
    void DrawLayer(cLayer* layer, float frameTime);
    void SwitchTarget(plat::GfxSurface* surface, uint32_t clearColor);
    void SendFog(const cLayer* layer);
    void SendLights(const cLayer* layer);
    void DrawTree(cBody* body, bool markChildren = false);  // a mark after each child with markChildren
    void DrawByMaterial(cLayer* layer);
    // The queued groups of every non-interface material, as if drawn; with a cull, only those of the
    // models wholly outside its view.
    void DropQueuedGroups(const cViewCull* outside = nullptr);
    void SetMaterialStates(cMaterial* material);
    void SetScissor(const cModel* model);
    int StageLimit() const;
    // The group's back faces lie behind its front faces and none shows: a closed surface or a
    // doubled sheet, not mirrored, whose material draws it opaque (a vertex alpha of 0xFE counts).
    // Its back-face pass is left out.
    bool FrontHidesBack(cMaterial& material, cModel& model, int group) const;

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
    std::atomic<bool> inFrame;           // polled by the job thread
    std::atomic<uint32_t> ambientColor;  // ARGB; a level's light may set it from the job thread
    cMatrix billboard;                   // the inverse of the layer's view, made at its first billboard
    bool billboardValid;
    cViewCull viewCull;  // the layer's view and projection as sent to the device
    cStatistics statistics;
    uint64_t ownerThread = plat::GetCurrentThreadId();  // the thread that made the renderer
    float frameTimeSum;                                 // seconds
    int32_t frameCount;
    float framesPerSecond;    // of the last frame
    bool frameReuse = false;  // SetFrameReuse
    int coveredBelow = 0;     // SetCoveredBelow
};

extern cRenderer* gRenderer;
