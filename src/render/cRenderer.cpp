// The renderer as the engine root drives it. The device, the screen and the layers come with the
// display subsystem; until then there is no device and a frame draws nothing.
#include "render/cRenderer.h"

#include "render/cResourceManager.h"

cRenderer* gRenderer = nullptr;

cRenderer::cRenderer()
    : initialized(false), shutDown(false), deviceReady(false), inFrame(false), screenWidth(0),
      screenHeight(0), resourceManager(nullptr) {
    type = "RENDERER";
    SetName("Renderer");
    gRenderer = this;
}

cRenderer::~cRenderer() {
    ShutdownDevice();
    if (gRenderer == this)
        gRenderer = nullptr;
}

void cRenderer::Init() {
    initialized = true;
}

bool cRenderer::InitDevice(const cString& title, int width, int height, bool windowed) {
    (void)title;
    (void)windowed;
    screenWidth = width;
    screenHeight = height;
    ShutdownDevice();
    resourceManager = NEW cResourceManager();
    resourceManager->SetConfiguredScreenWidth(width);
    resourceManager->Init();
    AddChild(resourceManager);
    return deviceReady;
}

void cRenderer::ShutdownDevice() {
    if (resourceManager) {
        RemoveChild(resourceManager);
        resourceManager->Shutdown();
        delete resourceManager;
        resourceManager = nullptr;
    }
    deviceReady = false;
}

void cRenderer::Shutdown() {
    shutDown = true;
}

void cRenderer::RenderFrame(float frameTime) {
    (void)frameTime;
    if (!deviceReady)
        return;
    inFrame = true;
    inFrame = false;
}

void cRenderer::SetWindowSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}
