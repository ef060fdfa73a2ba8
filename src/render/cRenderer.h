// cRenderer: the renderer module that owns the screen, the device and the resource manager and
// draws the layers every frame. So far only the part the engine root drives: without a device,
// RenderFrame draws nothing and HasDevice is false.
#pragma once

#include "base/cString.h"
#include "engine/cModule.h"

class cResourceManager;

class cRenderer : public cModule {
public:
    cRenderer();
    ~cRenderer() override;

    void Init();
    bool InitDevice(const cString& title, int width, int height, bool windowed);
    void ShutdownDevice();
    void Shutdown();
    void RenderFrame(float frameTime);
    void SetWindowSize(int width, int height);

    bool HasDevice() const { return deviceReady; }
    bool IsInFrame() const { return inFrame; }
    int GetScreenWidth() const { return screenWidth; }
    int GetScreenHeight() const { return screenHeight; }
    // The resource manager made with the device; null without one. Tests hand over their own.
    cResourceManager* GetResourceManager() const { return resourceManager; }
    void SetResourceManager(cResourceManager* manager) { resourceManager = manager; }

private:
    bool initialized;
    bool shutDown;
    bool deviceReady;  // a device exists and holds its back buffer
    bool inFrame;      // between the start and the end of RenderFrame
    int screenWidth;   // pixels, as requested (0: the screen chooses)
    int screenHeight;
    cResourceManager* resourceManager = nullptr;  // not owned yet
};

extern cRenderer* gRenderer;
