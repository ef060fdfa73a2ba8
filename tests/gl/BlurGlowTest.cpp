// The blur material on the GL device: the frame's picture copied into its "rt" (by hand, and by a
// copy-flag layer in the renderer's frame, after the materials' update) comes out of "output" one
// frame later, blended frame by frame, and the top rows stay the top rows through the read-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "OneProcessor.h"
#include "platform/GlAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cScreen.h"
#include "render/cTexture.h"
#include "render/cmatBlur.h"

using namespace plat;

namespace {

constexpr int SIZE = 64;  // back buffer, pixels
constexpr int N = cmatBlur::SIZE;

TEST(BlurGlow, OutputFollowsTheTargetOneFrameBehind) {
    GfxAdapter* adapter = GlAdapter::Create();
    ASSERT_NE(adapter, nullptr) << "no OpenGL 3.3 core context";
    void* window = adapter->CreateWindow("test", 0, 0, SIZE, SIZE, false);
    GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
    parameters.deviceWindow = window;
    GfxDevice* device = nullptr;
    ASSERT_EQ(adapter->CreateDevice(window, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device),
              GFX_OK);
    gDevice = device;
    gDeviceInfo = cDeviceInfo();
    gDeviceInfo.SetFormatTable();
    gDeviceInfo.maxTextureSize = 4096;

    cResourceManager* manager = NEW cResourceManager();
    cmatBlur* blur = NEW cmatBlur();
    manager->AddMaterial(blur, "GAME/Blur");
    blur->CreateTextures();
    cTexture* rt = manager->FindTexture("GAME/Blur/rt", false);
    cTexture* input = manager->FindTexture("GAME/Blur/input", false);
    cTexture* output = manager->FindTexture("GAME/Blur/output", false);
    GfxSurface* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), GFX_OK);
    GfxSurface* target = rt->GetSurface();
    ASSERT_NE(target, nullptr);
    device->SetRenderTarget(0, target);
    device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderTarget(0, backBuffer);

    auto texel = [](cTexture* texture, int x, int y, int byte) {
        const cTexture::cImage& image = texture->Lock(true);
        const int value = image.bits ? image.bits[y * image.pitch + x * 4 + byte] : -1;
        texture->Unlock();
        return value;
    };
    int red = 0;
    for (int frame = 0; frame < 40; ++frame) {
        device->BeginScene();
        blur->Update(0.016f);
        // What this frame shows of the last one.
        if (frame > 0) {
            red = (31 * red + 255) / 32;
        }
        for (int y : {60, 100, 127}) {  // beyond what the marker reaches in 40 frames of feedback
            ASSERT_EQ(texel(output, 5, y, 2), red) << frame << " " << y;
            ASSERT_EQ(texel(output, 5, y, 1), 0);
            ASSERT_EQ(texel(output, 5, y, 0), 0);
            ASSERT_EQ(texel(output, 5, y, 3), 255);
        }
        if (frame == 1) {
            // The marker drawn in the top rows lies in the top rows of the copy.
            EXPECT_EQ(texel(input, 10, 0, 0), 255);
            EXPECT_EQ(texel(input, 10, 5, 2), 0);
            EXPECT_EQ(texel(input, 10, 20, 2), 255);
            EXPECT_EQ(texel(input, 10, 20, 0), 0);
            EXPECT_EQ(texel(input, N - 1, N - 1, 2), 255);
        }
        // The layer: red, a blue marker over the top four rows, copied into "rt".
        device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
        device->Clear(GFX_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
        device->SetScissorRect(GfxRect{0, 0, SIZE, 4});
        device->Clear(GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
        ASSERT_EQ(device->StretchRect(backBuffer, nullptr, target, nullptr, GFX_TEXF_LINEAR), GFX_OK);
        device->EndScene();
        device->Present();
    }
    EXPECT_EQ(red, 169);  // 40 frames: (31 x 168 + 255) / 32

    target->Release();
    backBuffer->Release();
    manager->DestroyAllMaterials(true);
    manager->DestroyAllTextures();
    delete manager;
    gDevice = nullptr;
    EXPECT_EQ(device->Release(), 0u);
    adapter->DestroyWindow(window);
    adapter->Release();
}

// Through the renderer: a copy-flag layer cleared to red, targeting "rt". The materials update
// before the layers draw, so "output" shows the red of the frame before, blended frame by frame.
TEST(BlurGlow, CopyFlagLayerGlowsOneFrameBehind) {
    cRenderer* renderer = NEW cRenderer();
    renderer->Init();
    ASSERT_TRUE(renderer->InitDevice(cString("Quillimet"), SIZE, SIZE, true)) << "no OpenGL device";
    cmatBlur* blur = NEW cmatBlur();
    gResourceManager->AddMaterial(blur, "GAME/Blur");
    blur->CreateTextures();
    cTexture* rt = gResourceManager->FindTexture("GAME/Blur/rt", false);
    cTexture* output = gResourceManager->FindTexture("GAME/Blur/output", false);
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(output, nullptr);
    {
        // A known start: "rt" black before the first frame reads it.
        GfxSurface* backBuffer = nullptr;
        ASSERT_EQ(gDevice->GetRenderTarget(0, &backBuffer), GFX_OK);
        GfxSurface* target = rt->GetSurface();
        ASSERT_NE(target, nullptr);
        gDevice->SetRenderTarget(0, target);
        gDevice->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        gDevice->SetRenderTarget(0, backBuffer);
        target->Release();
        backBuffer->Release();
    }
    cLayer layer;
    layer.SetClearColor(0xFFFF0000);
    layer.SetTarget(rt);
    renderer->AddLayer(&layer);
    int red = 0;
    for (int frame = 0; frame < 20; ++frame) {
        renderer->RenderFrame(0.016f);
        if (frame > 0) {
            red = (31 * red + 255) / 32;
        }
        const cTexture::cImage& image = output->Lock(true);
        ASSERT_NE(image.bits, nullptr);
        for (int y : {0, N / 2, N - 1}) {
            for (int x : {0, N / 2, N - 1}) {
                const uint8_t* texel = image.bits + y * image.pitch + x * 4;
                EXPECT_EQ(texel[2], red) << frame << " " << x << "," << y;
                EXPECT_EQ(texel[1], 0);
                EXPECT_EQ(texel[0], 0);
            }
        }
        output->Unlock();
    }
    EXPECT_EQ(red, 108);  // 20 frames, the first one black
    renderer->RemoveLayer(&layer);
    delete renderer;
}

// The glow's pass at a screen's size: its weighted texture, sampled linearly and clamped, added as it
// is over a whole 1024 x 768 target, adds each of its texels' channels to the one under it (the plain
// blend by source alpha has given red the blue channel's value on the software rasteriser's path for
// such rectangles, on one or two processors at this size, whatever the alpha's factors).
TEST(BlurGlow, TheGlowsPassAtAScreensSizeAddsEachChannelOnOneProcessor) {
    ASSERT_TRUE(RunOnOneProcessor());
    constexpr int W = 1024, H = 768;
    GfxAdapter* adapter = GlAdapter::Create();
    ASSERT_NE(adapter, nullptr) << "no OpenGL 3.3 core context";
    void* window = adapter->CreateWindow("test", 0, 0, W, H, false);
    GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
    parameters.deviceWindow = window;
    GfxDevice* device = nullptr;
    ASSERT_EQ(adapter->CreateDevice(window, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device),
              GFX_OK);
    GfxTexture* glow = nullptr;
    ASSERT_EQ(device->CreateTexture(N, N, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &glow), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(glow->LockRect(0, locked, nullptr, 0), GFX_OK);
    for (int y = 0; y < N; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
        std::fill(row, row + N, 0xCFA05010u);  // 0xCF of 0xC86414
    }
    ASSERT_EQ(glow->UnlockRect(0), GFX_OK);
    const float projection[16] = {2.0f / W, 0, 0, 0, 0, -2.0f / H, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    struct Vertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    const Vertex quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                            {W, 0, 0, 0xFFFFFFFF, 1, 0},
                            {0, H, 0, 0xFFFFFFFF, 0, 1},
                            {W, H, 0, 0xFFFFFFFF, 1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
    device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    device->BeginScene();
    device->SetTransform(GFX_TS_PROJECTION, projection);
    device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    for (GfxSamplerState filter : {GFX_SAMP_MAGFILTER, GFX_SAMP_MINFILTER}) {
        device->SetSamplerState(0, filter, GFX_TEXF_LINEAR);
    }
    device->SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    device->SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    device->SetTexture(0, glow);
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4, 2, indices, GFX_FMT_INDEX16, quad,
                                             sizeof(Vertex)),
              GFX_OK);
    device->SetTexture(0, nullptr);
    device->EndScene();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->ReadBackBuffer(rgba, w, h));
    ASSERT_EQ(w, uint32_t(W));
    for (const auto& [x, y] : {std::pair{0, 0}, {500, 400}, {W - 1, H - 1}, {W / 2, 3}}) {
        const uint8_t* pixel = &rgba[(size_t(y) * W + size_t(x)) * 4];
        EXPECT_EQ(pixel[0], 0x10 + 0xA0) << x << "," << y;  // red
        EXPECT_EQ(pixel[1], 0x20 + 0x50) << x << "," << y;
        EXPECT_EQ(pixel[2], 0x30 + 0x10) << x << "," << y;
    }
    glow->Release();
    EXPECT_EQ(device->Release(), 0u);
    adapter->DestroyWindow(window);
    adapter->Release();
}

}  // namespace
