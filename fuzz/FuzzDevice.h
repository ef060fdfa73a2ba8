// FuzzDevice: one recording device for a whole fuzz run, kept reachable so the leak check is quiet,
// and the largest texture size the run allows (kept small so each input is quick).
#pragma once

#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cScreen.h"

inline void SetUpFuzzDevice(int maxTextureSize) {
    static plat::GfxAdapter* adapter = nullptr;
    if (adapter) {
        return;
    }
    gDeviceInfo.SetFormatTable();
    gDeviceInfo.maxTextureSize = maxTextureSize;
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    adapter = plat::CreateGfxAdapter();
    static void* window = adapter->CreateWindow("fuzz", 0, 0, 16, 16, false);
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
    parameters.deviceWindow = window;
    adapter->CreateDevice(window, 0, parameters, &gDevice);
}
