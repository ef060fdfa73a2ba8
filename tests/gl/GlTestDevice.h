// GlTestDevice: a GL device with a square back buffer under the offscreen driver, for tests and
// benchmarks that draw through it: textures from ARGB texels, indexed triangle lists, pixels read
// back top row first as R, G, B, A.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/GlAdapter.h"
#include "platform/GlDevice.h"

// Owns an adapter, a window and a device, built in that order by the constructor, so that a test
// can draw and then look at the pixels. If a step fails, the device pointer is null and nothing is
// thrown, so a test has to ask IsReady() before it uses Get(), the arrow operator or a drawing
// method. Textures made here stay on a list until the destructor.
class GlTestDevice {
public:
    GlTestDevice(int width, int height) : width(width), height(height) {
        adapter = plat::GlAdapter::Create();
        if (adapter == nullptr) {
            return;
        }
        window = adapter->CreateWindow("test", 0, 0, width, height, false);
        plat::GfxPresentParameters parameters;
        parameters.windowed = true;
        parameters.backBufferFormat = plat::GFX_FMT_A8R8G8B8;
        parameters.deviceWindow = window;
        if (window == nullptr || adapter->CreateDevice(window, plat::GFX_CREATE_HARDWARE_VERTEXPROCESSING,
                                                       parameters, &device) != plat::GFX_OK) {
            // The reset means that IsReady() and the destructor don't depend on what a failed
            // CreateDevice left in the pointer.
            device = nullptr;
        }
    }
    ~GlTestDevice() {
        // Takedown runs against the order of creation: textures, device, window, and last the
        // adapter that made the window and the device.
        for (plat::GfxTexture* texture : textures) {
            texture->Release();
        }
        if (device != nullptr) {
            device->Release();
        }
        if (adapter != nullptr) {
            adapter->DestroyWindow(window);
            adapter->Release();
        }
    }
    GlTestDevice(const GlTestDevice&) = delete;
    GlTestDevice& operator=(const GlTestDevice&) = delete;

    bool IsReady() const { return device != nullptr; }
    plat::GfxDevice* operator->() { return device; }
    plat::GfxDevice& Get() { return *device; }
    plat::GlDevice* GetGl() { return static_cast<plat::GlDevice*>(device); }

    // A managed texture of ARGB texels, rows top first, kept until the device goes.
    plat::GfxTexture* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        plat::GfxTexture* texture = nullptr;
        if (device->CreateTexture(w, h, 1, 0, plat::GFX_FMT_A8R8G8B8, plat::GFX_POOL_MANAGED, &texture) !=
            plat::GFX_OK) {
            return nullptr;
        }
        plat::GfxLockedRect locked;
        if (texture->LockRect(0, locked, nullptr, 0) == plat::GFX_OK) {
            for (uint32_t y = 0; y < h; ++y) {
                // Rows are copied one at a time because the pitch may be wider than w * 4 bytes;
                // argb must hold at least w * h texels.
                std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                            argb.data() + size_t(y) * w, w * 4);
            }
            texture->UnlockRect(0);
        }
        textures.push_back(texture);
        return texture;
    }

    plat::GfxResult Draw(const void* vertices, uint32_t vertexCount, uint32_t stride,
                         const std::vector<uint16_t>& indices) {
        // Three indices make a triangle, so 3456 indices give 1152 primitives.
        return device->DrawIndexedPrimitiveUP(plat::GFX_PT_TRIANGLELIST, 0, vertexCount,
                                              uint32_t(indices.size() / 3), indices.data(),
                                              plat::GFX_FMT_INDEX16, vertices, stride);
    }

    std::vector<uint8_t> ReadAll() {
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        device->ReadBackBuffer(rgba, w, h);
        return rgba;
    }
    std::vector<uint8_t> Pixel(int x, int y) {
        std::vector<uint8_t> rgba = ReadAll();
        // In a buffer 128 wide, (2, 1) starts at byte (1 * 128 + 2) * 4 = 520. Both coordinates
        // must lie inside the buffer.
        size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return std::vector<uint8_t>(rgba.begin() + long(at), rgba.begin() + long(at) + 4);
    }

private:
    int width, height;
    plat::GlAdapter* adapter = nullptr;
    void* window = nullptr;
    plat::GfxDevice* device = nullptr;
    std::vector<plat::GfxTexture*> textures;
};
