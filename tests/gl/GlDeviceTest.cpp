// The GL device against exact pixels: clear, a texture drawn 1:1, alpha test, scissor, depth,
// culling, wireframe, copies between targets and the refused draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/GlAdapter.h"
#include "platform/GlDevice.h"

using namespace plat;

namespace {

constexpr int SIZE = 64;  // back buffer, pixels

struct Vertex {  // XYZ | DIFFUSE | TEX1
    float x, y, z;
    uint32_t color;
    float u, v;
};

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        adapter = GlAdapter::Create();
        ASSERT_NE(adapter, nullptr) << "no OpenGL 3.3 core context";
        window = adapter->CreateWindow("test", 0, 0, SIZE, SIZE, false);
        ASSERT_NE(window, nullptr);
        GfxPresentParameters parameters;
        parameters.windowed = true;
        parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
        parameters.deviceWindow = window;
        ASSERT_EQ(adapter->CreateDevice(window, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device),
                  GFX_OK);
        // Pixel coordinates: x right, y down, z as given.
        const float projection[16] = {2.0f / SIZE, 0, 0, 0, 0, -2.0f / SIZE, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        device->SetTransform(GFX_TS_PROJECTION, projection);
        device->SetRenderState(GFX_RS_LIGHTING, 0);
        device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        if (device != nullptr) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (adapter != nullptr) {
            adapter->DestroyWindow(window);
            adapter->Release();
        }
    }

    // A rectangle from (x0, y0) to (x1, y1) in pixel coordinates (pixel centres on integers).
    GfxResult Quad(float x0, float y0, float x1, float y1, float z, uint32_t color, bool clockwise = true) {
        Vertex v[4] = {{x0, y0, z, color, 0, 0},
                       {x1, y0, z, color, 1, 0},
                       {x1, y1, z, color, 1, 1},
                       {x0, y1, z, color, 0, 1}};
        const uint16_t cw[6] = {0, 1, 2, 0, 2, 3};  // clockwise on screen
        const uint16_t ccw[6] = {0, 2, 1, 0, 3, 2};
        return device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4, 2, clockwise ? cw : ccw,
                                              GFX_FMT_INDEX16, v, sizeof(Vertex));
    }

    // A rectangle added over what is there (blend one + one); blending is off again after it.
    void AddedQuad(float x0, float y0, float x1, float y1, uint32_t color) {
        device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
        device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_ONE);
        device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
        Quad(x0, y0, x1, y1, 0.5f, color);
        device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    }

    // The back buffer as 0xAARRGGBB, top row first.
    std::vector<uint32_t> Pixels() {
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->ReadBackBuffer(rgba, w, h));
        EXPECT_EQ(w, uint32_t(SIZE));
        std::vector<uint32_t> argb(size_t(w) * h);
        for (size_t i = 0; i < argb.size(); ++i) {
            argb[i] = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 |
                      uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
        }
        return argb;
    }
    uint32_t At(int x, int y) { return Pixels()[size_t(y) * SIZE + size_t(x)]; }

    GfxAdapter* adapter = nullptr;
    GfxDevice* device = nullptr;
    void* window = nullptr;
};

TEST_F(GlDeviceTest, ClearFillsTheBackBuffer) {
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, 0x80336699, 1.0f, 0), GFX_OK);
    for (uint32_t pixel : Pixels()) {
        ASSERT_EQ(pixel, 0x80336699u);
    }
}

TEST_F(GlDeviceTest, ATextureDrawnOneToOneGivesBackItsTexels) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
    uint32_t texels[16];
    for (uint32_t i = 0; i < 16; ++i) {
        texels[i] =
            0xFF000000u | (i * 16u) << 16 | (255u - i * 16u) << 8 | (i * 5u);  // bytes B, G, R, A in memory
    }
    std::memcpy(locked.bits, texels, sizeof texels);
    ASSERT_EQ(texture->UnlockRect(0), GFX_OK);
    device->SetTexture(0, texture);
    // Texel centres on pixel centres: the quad's edges are half a pixel outside.
    ASSERT_EQ(Quad(9.5f, 19.5f, 13.5f, 23.5f, 0.5f, 0xFFFFFFFF), GFX_OK);
    std::vector<uint32_t> pixels = Pixels();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixels[size_t(20 + y) * SIZE + size_t(10 + x)], texels[y * 4 + x]) << x << "," << y;
        }
    }
    EXPECT_EQ(pixels[size_t(19) * SIZE + 10], 0xFF000000u);
    EXPECT_EQ(pixels[size_t(20) * SIZE + 14], 0xFF000000u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, AlphaTestComparesEightBitsAtTheReference) {
    struct Case {
        GfxCmpFunc function;
        uint32_t alpha;
        bool drawn;
    };
    const Case cases[] = {
        {GFX_CMP_GREATEREQUAL, 0x80, true}, {GFX_CMP_GREATEREQUAL, 0x7F, false},
        {GFX_CMP_GREATER, 0x80, false},     {GFX_CMP_GREATER, 0x81, true},
        {GFX_CMP_EQUAL, 0x80, true},        {GFX_CMP_NOTEQUAL, 0x80, false},
        {GFX_CMP_LESS, 0x7F, true},         {GFX_CMP_LESSEQUAL, 0x81, false},
        {GFX_CMP_NEVER, 0xFF, false},       {GFX_CMP_ALWAYS, 0x00, true},
    };
    device->SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
    device->SetRenderState(GFX_RS_ALPHAREF, 0x80);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(GFX_RS_ALPHAFUNC, cases[i].function);
        Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.5f, cases[i].alpha << 24 | 0x00FF00);
        EXPECT_EQ(At(32, 32), cases[i].drawn ? (cases[i].alpha << 24 | 0x00FF00) : 0xFF000000u);
    }
}

TEST_F(GlDeviceTest, ScissorClipsAClearUntilTheTargetIsSetAgain) {
    device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
    device->SetScissorRect(GfxRect{8, 4, 16, 12});
    device->Clear(GFX_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(At(8, 4), 0xFFFF0000u);  // top left of the rectangle: the first rows are the top ones
    EXPECT_EQ(At(15, 11), 0xFFFF0000u);
    EXPECT_EQ(At(16, 11), 0xFF000000u);
    EXPECT_EQ(At(8, 12), 0xFF000000u);
    EXPECT_EQ(At(8, 3), 0xFF000000u);
    GfxSurface* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), GFX_OK);
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), GFX_OK);  // the scissor becomes the whole target
    backBuffer->Release();
    device->Clear(GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(63, 63), 0xFF00FF00u);
}

TEST_F(GlDeviceTest, DepthOrderAndADepthClearWithWritesOff) {
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.25f, 0xFFFF0000);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.75f, 0xFF0000FF);  // behind
    EXPECT_EQ(At(32, 32), 0xFFFF0000u);
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    device->Clear(GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);  // clears depth whatever the write flag says
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.75f, 0xFF0000FF);
    EXPECT_EQ(At(32, 32), 0xFF0000FFu);
}

// Draws that leave depth alone over a cleared depth go to the colour alone; the depth they leave is the
// one the draws after them test against.
TEST_F(GlDeviceTest, DrawsWithoutDepthBetweenDepthWritesKeepBothPictureAndDepth) {
    Quad(-0.5f, -0.5f, 31.5f, 63.5f, 0.25f, 0xFFFF0000);  // depth written on the left
    device->Clear(GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.0f, 0xFF000040);  // the glow's additive pass
    EXPECT_EQ(At(16, 16), 0xFFFF0040u);
    EXPECT_EQ(At(48, 16), 0xFF000040u);
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 1);
    Quad(-0.5f, 31.5f, 63.5f, 63.5f, 0.25f, 0xFF00FF00);  // depth written on the bottom half
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.5f, 0xFF808080);  // tested: behind the bottom half only
    EXPECT_EQ(At(16, 16), 0xFF808080u);
    EXPECT_EQ(At(48, 16), 0xFF808080u);
    EXPECT_EQ(At(16, 48), 0xFF00FF00u);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.0f, 0xFF000001);  // depth no longer clean: drawn over all
    EXPECT_EQ(At(48, 48), 0xFF000001u);
    device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 1);
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.75f, 0xFF0000FF);
    EXPECT_EQ(At(32, 32), 0xFF0000FFu);
}

// A draw added by its source alpha (the glow's pass) adds its colour times its alpha, and its alpha
// squared, within a level of rounding, over what is there, saturating at full; with vertex colours
// alone and modulated by textures of full and of partial alpha.
TEST_F(GlDeviceTest, AnAdditiveBlendBySourceAlphaAddsTheColourTimesItsAlpha) {
    struct Case {
        uint32_t under, added, texel;  // texel 0: no texture
    };
    const Case cases[] = {{0x40102030, 0x80FF8040, 0},          {0x40102030, 0x40FFFFFF, 0},
                          {0x00000000, 0xCF808080, 0},          {0xC0F0E0D0, 0xFFFFFFFF, 0},
                          {0x80808080, 0x01FFFFFF, 0},          {0x20304050, 0xCFFFFFFF, 0xFF60A0E0},
                          {0x20304050, 0xCFFFFFFF, 0x8060A0E0}, {0x20304050, 0x80C0FF80, 0x4080FF40}};
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    device->SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);  // as the glow samples
    device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.under << " + " << c.added << " x " << c.texel);
        device->SetTexture(0, nullptr);
        device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.5f, c.under);
        if (c.texel != 0) {
            GfxLockedRect locked;
            ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
            const std::vector<uint32_t> texels(16, c.texel);
            std::memcpy(locked.bits, texels.data(), 16 * sizeof(uint32_t));
            ASSERT_EQ(texture->UnlockRect(0), GFX_OK);
            device->SetTexture(0, texture);
        }
        device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
        device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
        for (bool depth : {false, true}) {
            device->Clear(GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
            device->SetRenderState(GFX_RS_ZENABLE, depth ? 1 : 0);
            device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
            Quad(-0.5f, -0.5f, 31.5f + 32.0f * depth, 63.5f, 0.25f, c.added);
        }
        device->SetRenderState(GFX_RS_ZENABLE, 1);
        device->SetRenderState(GFX_RS_ZWRITEENABLE, 1);
        device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        const std::vector<uint32_t> pixels = Pixels();
        const uint32_t texel = c.texel != 0 ? c.texel : 0xFFFFFFFF;
        const auto source = [&](int shift) {  // what the stage makes of a component, in [0, 1]
            return double((c.added >> shift) & 0xFF) * double((texel >> shift) & 0xFF) / (255.0 * 255.0);
        };
        for (int shift : {0, 8, 16, 24}) {
            // The back buffer's alpha, never shown, takes the source alpha whole.
            const double under = (c.under >> shift) & 0xFF,
                         added = 255.0 * source(shift) * (shift == 24 ? 1.0 : source(24));
            const double once = std::min(255.0, under + added);
            const double twice = std::min(255.0, once + added);  // the left half: added twice
            EXPECT_NEAR(double((pixels[16 * SIZE + 16] >> shift) & 0xFF), twice, 1.51) << shift;
            EXPECT_NEAR(double((pixels[16 * SIZE + 48] >> shift) & 0xFF), once, 1.01) << shift;
        }
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A blend, alpha test or depth test left out where the draw's alpha or depth makes it needless gives
// the same pixels; where depth was written, or an invisible draw writes it, the tests stay.
TEST_F(GlDeviceTest, StatesLeftOutWhereTheyChangeNothingKeepThePicture) {
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    device->SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
    device->SetRenderState(GFX_RS_ALPHAREF, 1);
    device->SetRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    // Opaque and blended, without depth writes: drawn over a cleared depth as it is.
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    Quad(-0.5f, -0.5f, 31.5f, 63.5f, 0.75f, 0xFF123456);
    EXPECT_EQ(At(16, 32), 0xFF123456u);
    // Depth written in front: a later opaque draw without writes behind it stays hidden.
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    Quad(31.5f, -0.5f, 63.5f, 63.5f, 0.25f, 0xFFFF0000);
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    Quad(31.5f, -0.5f, 63.5f, 63.5f, 0.75f, 0xFF0000FF);
    EXPECT_EQ(At(48, 32), 0xFFFF0000u);
    // A clear draw that writes depth is not seen but hides what comes behind it.
    device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(GFX_RS_ALPHATESTENABLE, 0);
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.25f, 0x00FFFFFF);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.75f, 0xFF00FF00);
    EXPECT_EQ(At(32, 32), 0xFF000000u);
    // A depth clear under a scissor clears only part: the test stays for the rest.
    device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
    device->SetScissorRect(GfxRect{0, 0, 32, 64});
    device->Clear(GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0.75f, 0xFF0000FF);
    EXPECT_EQ(At(16, 32), 0xFF0000FFu);
    EXPECT_EQ(At(48, 32), 0xFF000000u);
}

// A blended draw's alpha is read from every vertex it may reach, however many come before the ones
// that are translucent: taken as opaque, the blend would be left out. The next draw lands too.
TEST_F(GlDeviceTest, ABlendedDrawReadsTheAlphaOfAllItsVertices) {
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    for (uint32_t first : {0u, 63u, 64u, 130u, 199u}) {  // where the translucent quad's vertices begin
        SCOPED_TRACE(first);
        device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        std::vector<Vertex> v(203, Vertex{0, 0, 0.5f, 0xFFFFFFFF, 0, 0});  // opaque, unreached
        const float x0 = -0.5f, y0 = -0.5f, x1 = 31.5f, y1 = 31.5f;
        v[first + 0] = {x0, y0, 0.5f, 0x80FFFFFF, 0, 0};
        v[first + 1] = {x1, y0, 0.5f, 0x80FFFFFF, 1, 0};
        v[first + 2] = {x1, y1, 0.5f, 0x80FFFFFF, 1, 1};
        v[first + 3] = {x0, y1, 0.5f, 0x80FFFFFF, 0, 1};
        const uint16_t i = uint16_t(first);
        const uint16_t indices[6] = {i, uint16_t(i + 1), uint16_t(i + 2),
                                     i, uint16_t(i + 2), uint16_t(i + 3)};
        ASSERT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, uint32_t(v.size()), 2, indices,
                                                 GFX_FMT_INDEX16, v.data(), sizeof(Vertex)),
                  GFX_OK);
        ASSERT_EQ(Quad(32.5f, 32.5f, 63.5f, 63.5f, 0.5f, 0xFF00FF00), GFX_OK);
        const std::vector<uint32_t> pixels = Pixels();
        const uint32_t blended = pixels[size_t(16) * SIZE + 16];
        EXPECT_NEAR(int(blended & 0xFF), 0x80, 1);
        EXPECT_EQ((blended >> 8) & 0xFF, blended & 0xFF);
        EXPECT_EQ(pixels[size_t(48) * SIZE + 48] & 0xFFFFFF, 0x00FF00u);
    }
}

// A texture its owner can fill again gives its CPU copy up once the GPU has it: it draws the same,
// a lock waits for the owner to give the texels back, and a lock that writes keeps the copy.
TEST_F(GlDeviceTest, ARefillableTextureKeepsNoCopyOnceUploaded) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    const uint32_t texels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
    std::memcpy(locked.bits, texels, sizeof texels);
    ASSERT_EQ(texture->UnlockRect(0), GFX_OK);
    texture->SetRefillable(true);
    device->SetTexture(0, texture);
    ASSERT_EQ(Quad(9.5f, 9.5f, 11.5f, 11.5f, 0.5f, 0xFFFFFFFF), GFX_OK);
    EXPECT_FALSE(texture->HasTexels());
    EXPECT_EQ(At(11, 11), texels[3]);
    EXPECT_EQ(texture->LockRect(0, locked, nullptr, GFX_LOCK_READONLY), GFX_ERR_INVALID_CALL);
    // Drawn again from the GPU's copy; then given back, read and written.
    ASSERT_EQ(Quad(19.5f, 9.5f, 21.5f, 11.5f, 0.5f, 0xFFFFFFFF), GFX_OK);
    EXPECT_EQ(At(20, 10), texels[0]);
    texture->Refill(reinterpret_cast<const uint8_t*>(texels));
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
    EXPECT_EQ(std::memcmp(locked.bits, texels, sizeof texels), 0);
    static_cast<uint32_t*>(locked.bits)[0] = 0xFF00FF00;
    ASSERT_EQ(texture->UnlockRect(0), GFX_OK);
    ASSERT_EQ(Quad(29.5f, 9.5f, 31.5f, 11.5f, 0.5f, 0xFFFFFFFF), GFX_OK);
    EXPECT_EQ(At(30, 10), 0xFF00FF00u);
    EXPECT_TRUE(texture->HasTexels());
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A drawn texture's storage waits among the spares once it is released, unless its owner released
// it to save memory; spares no texture takes are deleted after 300 frames.
TEST_F(GlDeviceTest, SparesWaitAFewFramesAndNotForTexturesReleasedToSaveMemory) {
    auto* gl = static_cast<GlDevice*>(device);
    auto drawn = [&](bool reusable) {
        GfxTexture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
        device->SetTexture(0, texture);
        EXPECT_EQ(Quad(1.5f, 1.5f, 3.5f, 3.5f, 0.5f, 0xFFFFFFFF), GFX_OK);
        device->SetTexture(0, nullptr);
        texture->SetReusable(reusable);
        texture->Release();
        EXPECT_EQ(device->Present(), GFX_OK);
    };
    drawn(false);
    EXPECT_EQ(gl->GetSpareBytes(), 0u);
    drawn(true);
    EXPECT_EQ(gl->GetSpareBytes(), 64u);
    for (int frame = 1; frame < 300; ++frame) {
        ASSERT_EQ(device->Present(), GFX_OK);
    }
    EXPECT_EQ(gl->GetSpareBytes(), 64u);
    ASSERT_EQ(device->Present(), GFX_OK);
    EXPECT_EQ(gl->GetSpareBytes(), 0u);
}

TEST_F(GlDeviceTest, CullModes) {
    struct Case {
        GfxCull mode;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    const Case cases[] = {
        {GFX_CULL_CCW, true, false}, {GFX_CULL_CW, false, true}, {GFX_CULL_NONE, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->SetRenderState(GFX_RS_CULLMODE, c.mode);
        Quad(-0.5f, -0.5f, 31.5f, 63.5f, 0.5f, 0xFFFFFFFF, true);
        Quad(31.5f, -0.5f, 63.5f, 63.5f, 0.5f, 0xFFFFFFFF, false);
        EXPECT_EQ(At(16, 32), c.clockwiseDrawn ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(At(48, 32), c.counterClockwiseDrawn ? 0xFFFFFFFFu : 0xFF000000u);
    }
}

TEST_F(GlDeviceTest, WireframeDrawsOnlyTheEdges) {
    device->SetRenderState(GFX_RS_FILLMODE, GFX_FILL_WIREFRAME);
    Quad(10, 10, 50, 50, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(At(30, 10), 0xFFFFFFFFu);  // the top edge
    EXPECT_EQ(At(20, 40), 0xFF000000u);  // inside, off the diagonal
    device->SetRenderState(GFX_RS_FILLMODE, GFX_FILL_SOLID);
    Quad(10, 10, 50, 50, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(At(20, 40), 0xFFFFFFFFu);
}

TEST_F(GlDeviceTest, StretchRectAndGetRenderTargetDataKeepTheTopRowsOnTop) {
    device->SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
    device->SetScissorRect(GfxRect{0, 0, SIZE, SIZE / 2});
    device->Clear(GFX_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->SetScissorRect(GfxRect{0, SIZE / 2, SIZE, SIZE});
    device->Clear(GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);

    GfxTexture* target = nullptr;
    GfxTexture* memory = nullptr;
    ASSERT_EQ(device->CreateTexture(128, 128, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT,
                                    &target),
              GFX_OK);
    ASSERT_EQ(device->CreateTexture(128, 128, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_SYSTEMMEM, &memory), GFX_OK);
    GfxSurface* backBuffer = nullptr;
    GfxSurface* targetSurface = nullptr;
    GfxSurface* memorySurface = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), GFX_OK);
    ASSERT_EQ(target->GetSurfaceLevel(0, &targetSurface), GFX_OK);
    ASSERT_EQ(memory->GetSurfaceLevel(0, &memorySurface), GFX_OK);
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, targetSurface, nullptr, GFX_TEXF_LINEAR), GFX_OK);
    ASSERT_EQ(device->GetRenderTargetData(targetSurface, memorySurface), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(memory->LockRect(0, locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    auto texel = [&](int x, int y) {
        uint32_t value;
        std::memcpy(&value, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(texel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(127, 60), 0xFFFF0000u);
    EXPECT_EQ(texel(0, 70), 0xFF0000FFu);
    EXPECT_EQ(texel(127, 127), 0xFF0000FFu);
    memory->UnlockRect(0);
    // The copy back needs equal sizes; a render target cannot be locked.
    EXPECT_EQ(device->GetRenderTargetData(backBuffer, memorySurface), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(target->LockRect(0, locked, nullptr, 0), GFX_ERR_INVALID_CALL);
    memorySurface->Release();
    targetSurface->Release();
    backBuffer->Release();
    EXPECT_EQ(memory->Release(), 0u);
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(GlDeviceTest, ADrawWithAnIndexPastItsVerticesIsRefused) {
    Vertex v[3] = {
        {0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {60, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {0, 60, 0.5f, 0xFFFFFFFF, 0, 0}};
    const uint16_t indices[3] = {0, 1, 3};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 3, 1, indices, GFX_FMT_INDEX16, v,
                                             sizeof(Vertex)),
              GFX_ERR_INVALID_CALL);
    EXPECT_EQ(At(10, 10), 0xFF000000u);
}

// Texture work of another thread (creation, texels, the last release) touches only the CPU copy;
// the GL side follows on the device's thread.
using GlDeviceThreads = GlDeviceTest;

TEST_F(GlDeviceThreads, ATextureFilledOnAnotherThreadDrawsAndGoesOnTheDeviceThread) {
    GfxTexture* texture = nullptr;
    std::thread([&] {
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        const uint32_t green = 0xFF00FF00u;
        for (int i = 0; i < 16; ++i) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + i * 4, &green, 4);
        }
        texture->UnlockRect(0);
    }).join();
    ASSERT_NE(texture, nullptr);
    device->BeginScene();  // the queue uploads the texels here
    device->SetTexture(0, texture);
    ASSERT_EQ(Quad(9.5f, 19.5f, 13.5f, 23.5f, 0.5f, 0xFFFFFFFF), GFX_OK);
    device->EndScene();
    EXPECT_EQ(At(11, 21), 0xFF00FF00u);
    std::thread([texture] { EXPECT_EQ(texture->Release(), 0u); }).join();
    device->Present();  // the texture goes here, unbound first
    ASSERT_EQ(Quad(9.5f, 19.5f, 13.5f, 23.5f, 0.5f, 0xFFFF0000u), GFX_OK);
    EXPECT_EQ(At(11, 21), 0xFFFF0000u);  // drawn without a texture
}

TEST_F(GlDeviceTest, TextureFormatsReadAsTheFixedFunctionDeviceReadsThem) {
    struct Case {
        GfxFormat format;
        uint32_t usage;
        uint32_t texel;  // the bytes of one texel, little-endian
        uint32_t expected;
    };
    const Case cases[] = {
        {GFX_FMT_A8, 0, 0x80, 0x80000000},              // (0, 0, 0, a)
        {GFX_FMT_X8R8G8B8, 0, 0x00336699, 0xFF336699},  // alpha 1 whatever the byte
        {GFX_FMT_A8R8G8B8, 0, 0x40336699, 0x40336699},
        {GFX_FMT_A8R8G8B8, GFX_USAGE_AUTOGENMIPMAP, 0xFF336699, 0xFF336699},
        {GFX_FMT_A8R8G8B8, 0, 0x40FFFFFF, 0x40FFFFFF},  // white: stored as its alpha alone
        {GFX_FMT_A8R8G8B8, GFX_USAGE_AUTOGENMIPMAP, 0xC0FFFFFF, 0xC0FFFFFF},
    };
    // Minified with a mip filter: a texture without a chain still samples its level 0.
    device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    device->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_LINEAR);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        GfxTexture* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(32, 32, 1, c.usage, c.format, GFX_POOL_MANAGED, &texture), GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        uint32_t bytes = GfxBytesPerTexel(c.format);
        for (int t = 0; t < 32 * 32; ++t) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + t * bytes, &c.texel, bytes);
        }
        texture->UnlockRect(0);
        device->SetTexture(0, texture);
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
        Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF);
        EXPECT_EQ(At(4, 4), c.expected);
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// A mipmapped texture gets its whole chain: drawn into one pixel, a 4 x 4 texture samples its 1 x 1
// level, the mean of all 16 texels (each level the mean of the 2 x 2 texels above it).
TEST_F(GlDeviceTest, AMipmappedTextureSamplesItsSmallestLevelWhenMinified) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, GFX_USAGE_AUTOGENMIPMAP, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture),
        GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
    for (uint32_t t = 0; t < 16; ++t) {
        const uint32_t texel = 0xFF000000u | (255 - 16 * t) << 16 | 16 * t;  // red falls as blue rises
        std::memcpy(static_cast<uint8_t*>(locked.bits) + t * 4, &texel, 4);
    }
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
    device->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_POINT);
    Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(At(0, 0), 0xFF870078u);  // red 255 - 120, blue 120
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A released texture's GL storage serves the next texture of its kind: what that one shows is its
// own texels, at every level of its chain.
TEST_F(GlDeviceTest, ATextureTakingOverAReleasedOnesStorageShowsItsOwnTexels) {
    auto make = [&](uint32_t usage, uint32_t texel) {
        GfxTexture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(8, 8, 1, usage, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture),
                  GFX_OK);
        GfxLockedRect locked;
        EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        for (int t = 0; t < 64; ++t) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + t * 4, &texel, 4);
        }
        texture->UnlockRect(0);
        return texture;
    };
    device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
    device->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_POINT);
    // A white texture's storage holds its alpha alone: it must not serve a coloured one.
    for (uint32_t usage : {0u, uint32_t(GFX_USAGE_AUTOGENMIPMAP)}) {
        for (uint32_t firstTexel : {0x80FFFFFFu, 0xFFFF0000u}) {
            SCOPED_TRACE(usage);
            SCOPED_TRACE(firstTexel);
            GfxTexture* first = make(usage, firstTexel);
            device->SetTexture(0, first);
            Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF);
            device->SetTexture(0, nullptr);
            first->Release();
            device->Present();  // the released storage waits here
            GfxTexture* second = make(usage, 0xFF00FF00);
            device->SetTexture(0, second);
            device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
            Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF);  // level 0
            Quad(9.5f, -0.5f, 10.5f, 0.5f, 0.5f, 0xFFFFFFFF);  // minified 8 times: the last level
            EXPECT_EQ(At(3, 3), 0xFF00FF00u);
            EXPECT_EQ(At(10, 0), 0xFF00FF00u);
            device->SetTexture(0, nullptr);
            second->Release();
        }
    }
}

// A white texture is stored as its alpha alone; written with colours later, it shows them at every
// level of its chain, and white again, its alpha.
TEST_F(GlDeviceTest, AWhiteTextureWrittenWithColoursShowsThemAtEveryLevel) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, GFX_USAGE_AUTOGENMIPMAP, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture),
        GFX_OK);
    device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
    device->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_POINT);
    for (uint32_t texel : {0x80FFFFFFu, 0xFF336699u, 0x40FFFFFFu}) {
        SCOPED_TRACE(texel);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        for (int t = 0; t < 64; ++t) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + t * 4, &texel, 4);
        }
        texture->UnlockRect(0);
        device->SetTexture(0, texture);  // first made here, from white texels
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
        Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0.5f, 0xFFFFFFFF);  // level 0
        Quad(9.5f, -0.5f, 10.5f, 0.5f, 0.5f, 0xFFFFFFFF);  // the last level
        EXPECT_EQ(At(3, 3), texel);
        EXPECT_EQ(At(10, 0), texel);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, VertexFormatsIndexSizesAndLines) {
    struct Lit {  // XYZ | NORMAL | DIFFUSE | TEX1, 36 bytes
        float x, y, z, nx, ny, nz;
        uint32_t color;
        float u, v;
    };
    static_assert(sizeof(Lit) == 36);
    const Lit lit[4] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF102030, 0, 0},
                        {31.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF102030, 0, 0},
                        {31.5f, 31.5f, 0.5f, 0, 0, -1, 0xFF102030, 0, 0},
                        {-0.5f, 31.5f, 0.5f, 0, 0, -1, 0xFF102030, 0, 0}};
    const uint32_t wide[6] = {0, 1, 2, 0, 2, 3};
    device->SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    ASSERT_EQ(
        device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4, 2, wide, GFX_FMT_INDEX32, lit, sizeof(Lit)),
        GFX_OK);
    EXPECT_EQ(At(16, 16), 0xFF102030u);

    struct Plain {  // XYZ | DIFFUSE, 16 bytes
        float x, y, z;
        uint32_t color;
    };
    const Plain line[2] = {{40, 40, 0.5f, 0xFFFFFF00}, {60, 40, 0.5f, 0xFFFFFF00}};
    const uint16_t ends[2] = {0, 1};
    device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    ASSERT_EQ(
        device->DrawIndexedPrimitiveUP(GFX_PT_LINELIST, 0, 2, 1, ends, GFX_FMT_INDEX16, line, sizeof(Plain)),
        GFX_OK);
    EXPECT_EQ(At(50, 40), 0xFFFFFF00u);  // the pixel row the line runs along
    EXPECT_EQ(At(50, 41), 0xFF000000u);
    EXPECT_EQ(At(50, 39), 0xFF000000u);
}

// Draws share one streaming buffer for vertices and one for indices: draws of vertex sizes that do
// not divide each other, from a first index past 0, with 16- and 32-bit indices of odd counts, and
// ranges of vertices large enough to run past the buffers' end and past their whole size, each
// draw its own vertices.
TEST_F(GlDeviceTest, DrawsThroughTheStreamingBuffersKeepTheirOwnVerticesAndIndices) {
    struct Lit {  // XYZ | NORMAL | DIFFUSE | TEX1, 36 bytes
        float x, y, z, nx, ny, nz;
        uint32_t color;
        float u, v;
    };
    const uint32_t unused[] = {0, 20000, 60000};  // vertices in each draw's range that no index reads
    int cell = 0;
    std::vector<uint32_t> colors;
    for (uint32_t extra : unused) {
        for (int kind = 0; kind < 4; ++kind, ++cell) {
            const float x0 = float(cell % 4) * 16 - 0.5f, y0 = float(cell / 4) * 16 - 0.5f;
            const uint32_t color = 0xFF000000u | uint32_t(cell * 20 + 10) << 16 | uint32_t(250 - cell * 20);
            colors.push_back(color);
            const uint32_t first = 3 + uint32_t(cell);  // vertices before it are never read
            const uint32_t count = 4 + extra;
            const float xs[4] = {x0, x0 + 16, x0 + 16, x0}, ys[4] = {y0, y0, y0 + 16, y0 + 16};
            const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
            // Kind 0 and 2: 16-bit indices, kind 1 and 3: 32-bit; kind 2 and 3 of the lit format.
            const uint32_t corners = kind == 0 ? 3 : 6;  // a lone triangle leaves the indices at 6 bytes
            std::vector<uint16_t> small;
            std::vector<uint32_t> wide;
            for (uint32_t i = 0; i < corners; ++i) {
                small.push_back(uint16_t(first + quad[i]));
                wide.push_back(first + quad[i]);
            }
            const void* indices = kind % 2 == 0 ? static_cast<const void*>(small.data()) : wide.data();
            const GfxFormat format = kind % 2 == 0 ? GFX_FMT_INDEX16 : GFX_FMT_INDEX32;
            if (kind < 2) {
                std::vector<Vertex> v(first + count, Vertex{0, 0, 0.5f, 0xFFFF0000u, 0, 0});
                for (int k = 0; k < 4; ++k) {
                    v[first + uint32_t(k)] = Vertex{xs[k], ys[k], 0.5f, color, 0, 0};
                }
                device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
                ASSERT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, first, count, corners / 3,
                                                         indices, format, v.data(), sizeof(Vertex)),
                          GFX_OK);
            } else {
                std::vector<Lit> v(first + count, Lit{0, 0, 0.5f, 0, 0, -1, 0xFFFF0000u, 0, 0});
                for (int k = 0; k < 4; ++k) {
                    v[first + uint32_t(k)] = Lit{xs[k], ys[k], 0.5f, 0, 0, -1, color, 0, 0};
                }
                device->SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
                ASSERT_EQ(device->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, first, count, 2, indices,
                                                         format, v.data(), sizeof(Lit)),
                          GFX_OK);
            }
        }
    }
    const std::vector<uint32_t> pixels = Pixels();
    for (int c = 0; c < cell; ++c) {
        const int x = (c % 4) * 16, y = (c / 4) * 16;
        // The lone triangle covers the cell's upper right half.
        EXPECT_EQ(pixels[size_t(y + 2) * SIZE + size_t(x + 13)], colors[size_t(c)]) << "cell " << c;
        EXPECT_EQ(pixels[size_t(y + 13) * SIZE + size_t(x + 2)], c % 4 == 0 ? 0xFF000000u : colors[size_t(c)])
            << "cell " << c;
    }
}

// GL belongs to the device's thread: an entry from another one is named on stderr, once.
TEST_F(GlDeviceThreads, AnEntryOffTheDevicesThreadIsNamedOnce) {
    testing::internal::CaptureStderr();
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    std::thread other([this] {
        device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    });
    other.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "GL: Clear entered off the device's thread\n");
}

}  // namespace

namespace {

// Frames alike: after two drawn frames that asked for the same picture, the next ones that ask for
// it again are not drawn and show it; one that asks for something else presents the picture before
// it and says so (stale), and the frame after it is drawn. A change of texels, or a draw that reads
// a render target, is a different frame.
TEST_F(GlDeviceTest, FramesAlikeShowThePictureAgainAndAChangeIsDrawnInTheFrameAfter) {
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    GfxTexture* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &target),
        GFX_OK);
    auto fill = [&](uint32_t argb) {
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        std::memcpy(locked.bits, &argb, 4);
        texture->UnlockRect(0);
    };
    fill(0xFFFFFFFF);
    // One frame: a quad of the colour, modulated by the texture (or the render target).
    auto frame = [&](uint32_t color, GfxTexture* source) {
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetTexture(0, source);
        Quad(8, 8, 40, 40, 0.5f, color);
        device->SetTexture(0, nullptr);
        device->EndScene();
        device->Present();
    };
    struct Step {
        uint32_t color;
        uint32_t texel;  // written before the frame when not 0
        bool readsTarget;
        bool reused, stale;
        uint32_t shown;  // the pixel inside the quad after the frame
    };
    const Step steps[] = {
        {0xFF00FF00, 0, false, false, false, 0xFF00FF00},          // drawn
        {0xFF00FF00, 0, false, false, false, 0xFF00FF00},          // drawn, alike
        {0xFF00FF00, 0, false, true, false, 0xFF00FF00},           // shown again
        {0xFF00FF00, 0, false, true, false, 0xFF00FF00},           // and again
        {0xFFFF0000, 0, false, false, true, 0xFF00FF00},           // differs: the picture before
        {0xFFFF0000, 0, false, false, false, 0xFFFF0000},          // drawn
        {0xFFFF0000, 0, false, false, false, 0xFFFF0000},          // alike
        {0xFFFF0000, 0, false, true, false, 0xFFFF0000},           // shown again
        {0xFFFF0000, 0xFF0000FF, false, false, true, 0xFFFF0000},  // new texels: stale
        {0xFFFF0000, 0, false, false, false, 0xFF000000},          // drawn: red on blue is black
        {0xFFFF0000, 0, true, false, false, 0},                    // reads the render target
        {0xFFFF0000, 0, true, false, false, 0},                    // never alike
        {0xFFFF0000, 0, true, false, false, 0},
    };
    device->SetFrameReuse(true);
    int index = 0;
    for (const Step& step : steps) {
        if (step.texel != 0) {
            fill(step.texel);
        }
        const uint64_t before = device->GetReusedFrameCount();
        frame(step.color, step.readsTarget ? target : texture);
        EXPECT_EQ(device->GetReusedFrameCount() - before, step.reused ? 1u : 0u) << "step " << index;
        EXPECT_EQ(device->IsFrameStale(), step.stale) << "step " << index;
        if (step.shown != 0) {
            EXPECT_EQ(At(20, 20), step.shown) << "step " << index;
        }
        ++index;
    }
    // Not allowed: every frame is drawn.
    device->SetFrameReuse(false);
    const uint64_t reused = device->GetReusedFrameCount();
    for (int i = 0; i < 4; ++i) {
        frame(0xFF00FF00, texture);
    }
    EXPECT_EQ(device->GetReusedFrameCount(), reused);
    EXPECT_FALSE(device->IsFrameStale());
    texture->Release();
    target->Release();
}

// Alike up to a mark: the frames after two such keep the picture at the mark and leave out what
// comes before it, drawing only the rest; a frame that differs before the mark is stale.
TEST_F(GlDeviceTest, FramesAlikeUpToAMarkDrawOnlyWhatComesAfterIt) {
    auto frame = [&](uint32_t first, uint32_t second) {
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        Quad(8, 8, 24, 24, 0.5f, first);
        device->Mark();
        // Added over the first: a frame that did not start from the kept picture would add twice.
        device->SetRenderState(GFX_RS_ZENABLE, 0);
        AddedQuad(16, 16, 40, 40, second);
        device->SetRenderState(GFX_RS_ZENABLE, 1);
        device->Mark();
        device->EndScene();
        device->Present();
    };
    struct Step {
        uint32_t first, second;
        bool reused, stale;
        uint32_t shownFirst, shownSecond;  // the pixels inside the quads after the frame
    };
    const Step steps[] = {
        {0xFF00FF00, 0xFF000010, false, false, 0xFF00FF00, 0xFF000010},  // drawn
        {0xFF00FF00, 0xFF000020, false, false, 0xFF00FF00, 0xFF000020},  // alike to the first mark
        {0xFF00FF00, 0xFF000030, false, false, 0xFF00FF00, 0xFF000030},  // keeps the picture there
        {0xFF00FF00, 0xFF000040, true, false, 0xFF00FF00, 0xFF000040},   // starts from it
        {0xFF00FF00, 0xFF000050, true, false, 0xFF00FF00, 0xFF000050},
        {0xFFFF0000, 0xFF000060, false, true, 0xFF00FF00, 0xFF000050},   // differs before it
        {0xFFFF0000, 0xFF000070, false, false, 0xFFFF0000, 0xFF000070},  // drawn whole
    };
    device->SetFrameReuse(true);
    int index = 0;
    for (const Step& step : steps) {
        const uint64_t before = device->GetReusedFrameCount();
        frame(step.first, step.second);
        EXPECT_EQ(device->GetReusedFrameCount() - before, step.reused ? 1u : 0u) << "step " << index;
        EXPECT_EQ(device->IsFrameStale(), step.stale) << "step " << index;
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_EQ(pixels[12 * SIZE + 12], step.shownFirst) << "step " << index;
        EXPECT_EQ(pixels[20 * SIZE + 20], step.shownFirst | step.shownSecond) << "step " << index;
        EXPECT_EQ(pixels[32 * SIZE + 32], step.shownSecond) << "step " << index;
        EXPECT_EQ(pixels[48 * SIZE + 48], 0xFF000000u) << "step " << index;
        ++index;
    }
    device->SetFrameReuse(false);
}

// After the kept mark only the areas that changed in the last frames are drawn: two small squares
// far apart pulse under a large one added over both. A square that jumps out of those areas is a
// miss: the frame shows the picture before it whole and says so, and the frames after it are drawn
// right, unclipped for a while and then clipped to the new places.
TEST_F(GlDeviceTest, FramesAlikeUpToAMarkDrawOnlyTheAreasThatChangeAfterIt) {
    auto frame = [&](const float(&places)[2], uint32_t pulse) {
        device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        Quad(0, 0, 64, 64, 0.5f, 0xFF200000);
        device->Mark();
        device->SetRenderState(GFX_RS_ZENABLE, 0);
        for (float x : places) {
            Quad(x, x, x + 8, x + 8, 0.5f, 0xFF000000 | pulse << 8);
        }
        device->Mark();
        // Added over the whole middle: a pixel it covers twice, or not at all, shows.
        AddedQuad(4, 4, 52, 52, 0xFF000040);
        device->SetRenderState(GFX_RS_ZENABLE, 1);
        device->Mark();
        device->EndScene();
        device->Present();
    };
    struct Step {
        float places[2];
        bool stale;
    };
    std::vector<Step> steps(5, Step{{8, 40}, false});  // drawn whole, the mark kept, then clipped to both
    steps.push_back({{8, 24}, true});                  // one jumps between them: the picture before
    steps.resize(steps.size() + 12, Step{{8, 24}, false});  // drawn unclipped a while, then clipped
    device->SetFrameReuse(true);
    std::vector<uint32_t> before;
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        const uint32_t pulse = 0x10 + 0x08 * uint32_t(index);
        frame(step.places, pulse);
        EXPECT_EQ(device->IsFrameStale(), step.stale) << "step " << index;
        const std::vector<uint32_t> pixels = Pixels();
        if (step.stale) {
            ASSERT_EQ(pixels, before) << "step " << index;
            continue;
        }
        // Every pixel is the frame's own: the backdrop, the squares over it and the added square.
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                bool inSquare = false;
                for (float p : step.places) {
                    inSquare = inSquare || (x >= p && x < p + 8 && y >= p && y < p + 8);
                }
                const bool inOver = x >= 4 && x < 52 && y >= 4 && y < 52;
                const uint32_t base = inSquare ? 0xFF000000 | pulse << 8 : 0xFF200000;
                ASSERT_EQ(pixels[size_t(y) * SIZE + size_t(x)], inOver ? base | 0x40 : base)
                    << "step " << index << " at " << x << ", " << y;
            }
        }
        before = pixels;
    }
    device->SetFrameReuse(false);
}

}  // namespace
