// RenderFixture: an interpreter, a file system and a captured console in a fresh working folder
// (InterpreterFixture), plus a recording device as the render device and the default device facts.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "platform/RecordingDevice.h"
#include "render/cDeviceInfo.h"
#include "render/cOtxFile.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

// Gives each test a gDevice that records calls on a fake backend. SetUp resets the global device
// facts, installs the backend and builds adapter, window and device in that order, since each
// needs the one before; TearDown undoes this in reverse. OtxBytes and DeviceTexels use none of
// that state: one builds a texture file in memory, the other reads back the texels a prepared
// texture holds.
class RenderFixture : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        // The device facts are global, so without this reset a test would inherit what the last
        // one changed.
        gDeviceInfo = cDeviceInfo();
        gDeviceInfo.SetFormatTable();
        gDeviceInfo.maxTextureSize = 4096;
        state = std::make_shared<plat::RecordingState>();
        plat::UseRecordingBackend(state);
        adapter = plat::CreateGfxAdapter();
        ASSERT_NE(adapter, nullptr);
        void* window = adapter->CreateWindow("t", 0, 0, 64, 32, false);
        plat::GfxPresentParameters parameters;
        parameters.windowed = true;
        parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
        parameters.deviceWindow = window;
        ASSERT_EQ(adapter->CreateDevice(window, 0, parameters, &device), plat::GFX_OK);
        gDevice = device;
        // Tests then see only the calls they cause, not those of this set-up.
        state->ClearLog();
    }
    void TearDown() override {
        gDevice = nullptr;
        // The device is still null if an assertion ended SetUp early, as TearDown runs even then.
        if (device) {
            device->Release();
        }
        adapter->Release();
        plat::SetGfxAdapterFactory(nullptr);
        InterpreterFixture::TearDown();
    }

    // The texture file's bytes: texels B, G, R, A.
    static std::string OtxBytes(int32_t width, int32_t height, int32_t contentWidth, int32_t contentHeight,
                                const std::vector<uint8_t>& texels) {
        cArray<uint8_t> out;
        std::vector<uint8_t> all(texels);
        // Short texel data is padded with zeros and long data is cut: 2 x 2 gives 16 bytes. A
        // negative side counts as 0, because cast to size_t it would become a huge size.
        all.resize(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4);
        cOtxFile::Write(width, height, contentWidth, contentHeight, all.data(), out);
        return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetCount()));
    }

    // Level 0's bytes of a prepared texture.
    static std::vector<uint8_t> DeviceTexels(const cTexture& texture) {
        const plat::GfxTexture* d3d = texture.GetD3DTexture();
        if (!d3d) {
            return {};
        }
        // The size counts whole rows by pitch, so any padding at the end of a row is part of the
        // result.
        const size_t size = size_t(d3d->GetPitch()) * d3d->GetDesc().height;
        return std::vector<uint8_t>(d3d->GetTexels(), d3d->GetTexels() + size);
    }

    std::shared_ptr<plat::RecordingState> state;
    plat::GfxAdapter* adapter = nullptr;
    plat::GfxDevice* device = nullptr;
};
