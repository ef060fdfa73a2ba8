// FuzzDevice: one recording device for a whole fuzz run, kept reachable so the leak check is quiet,
// and the largest texture size the run allows (kept small so each input is quick). Each input
// starts with an empty call log: a log kept for the whole run grows without end, and libFuzzer
// takes that growth for memory kept in global state and turns its leak check off.
#pragma once

#include <memory>

#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "platform/RecordingState.h"
#include "render/cDeviceInfo.h"
#include "render/cScreen.h"

inline void SetUpFuzzDevice(int maxTextureSize) {
    static plat::GfxAdapter* adapter = nullptr;
    static std::shared_ptr<plat::RecordingState> state;
    if (adapter) {
        state->ClearLog();
        return;
    }
    gDeviceInfo.SetFormatTable();
    gDeviceInfo.maxTextureSize = maxTextureSize;
    state = std::make_shared<plat::RecordingState>();
    plat::UseRecordingBackend(state);
    adapter = plat::CreateGfxAdapter();
    static void* window = adapter->CreateWindow("fuzz", 0, 0, 16, 16, false);
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
    parameters.deviceWindow = window;
    adapter->CreateDevice(window, 0, parameters, &gDevice);
}
