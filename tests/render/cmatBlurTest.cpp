// The blur material on the recording device: its textures and states, the temporal blend, the
// 1-2-1 passes and their borders, the lock's pitch, the base-only update, and where its read-back
// falls in the renderer's frame.
#include <gtest/gtest.h>

#include <cstring>

#include "render/ManagerFixture.h"
#include "render/RecordingFixture.h"
#include "render/cLayer.h"
#include "render/cResourceManager.h"
#include "render/cmatBlur.h"

namespace {

constexpr int N = cmatBlur::SIZE;

class cmatBlurTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        blur = NEW cmatBlur();
        manager->AddMaterial(blur, "GAME/Blur");
    }

    // Fills the recording device's "rt" with one colour (B, G, R, A bytes).
    void FillTarget(uint8_t b, uint8_t g, uint8_t r) {
        plat::GfxTexture* rt = manager->FindTexture("GAME/Blur/rt", false)->GetD3DTexture();
        for (int i = 0; i < N * N; ++i) {
            uint8_t* texel = rt->GetTexels() + i * 4;
            texel[0] = b;
            texel[1] = g;
            texel[2] = r;
            texel[3] = 0;
        }
    }
    const uint8_t* Output() {
        return manager->FindTexture("GAME/Blur/output", false)->GetD3DTexture()->GetTexels();
    }

    cmatBlur* blur = nullptr;
};

TEST_F(cmatBlurTest, TexturesAndStates) {
    blur->Update(0.016f);  // no textures yet: the base part only
    EXPECT_TRUE(state->GetLogStartingWith({"GetRenderTargetData"}).empty());
    EXPECT_EQ(blur->GetHistory(), nullptr);

    blur->CreateTextures();
    struct Local {
        const char* name;
        int type;
    } locals[] = {{"GAME/Blur/rt", cTexture::TYPE_RENDER_TARGET},
                  {"GAME/Blur/input", cTexture::TYPE_SYSTEM_MEMORY},
                  {"GAME/Blur/output", cTexture::TYPE_NORMAL}};
    for (const Local& local : locals) {
        cTexture* texture = manager->FindTexture(local.name, false);
        ASSERT_NE(texture, nullptr) << local.name;
        EXPECT_EQ(texture->GetType(), local.type);
        EXPECT_EQ(texture->GetWidth(), N);
        EXPECT_EQ(texture->GetFormat(), cTexture::FORMAT_ARGB32);
    }
    EXPECT_NE(manager->FindTexture("GAME/Blur/rt", false)->GetD3DTexture(), nullptr);
    EXPECT_NE(manager->FindTexture("GAME/Blur/input", false)->GetD3DTexture(), nullptr);
    EXPECT_EQ(blur->GetStageTexture(0), manager->FindTexture("GAME/Blur/output", false));
    const cRenderStates& states = blur->GetRenderStates();
    EXPECT_EQ(states.zEnable, 0);
    EXPECT_EQ(states.zWrite, 0);
    EXPECT_EQ(states.alphaBlend, 1);
    EXPECT_EQ(states.sourceBlend, plat::GFX_BLEND_SRCALPHA);
    EXPECT_EQ(states.destinationBlend, plat::GFX_BLEND_ONE);
    EXPECT_FALSE(blur->IsTwoSided());
    for (int i = 0; i < N * N * 4; ++i) {
        ASSERT_EQ(blur->GetHistory()[i], 0) << i;
    }
    // Made again: the old local textures go first, three remain.
    blur->CreateTextures();
    EXPECT_EQ(blur->GetLocalTextures().GetCount(), 3);
    EXPECT_EQ(manager->GetTextureCount(), 3);
}

TEST_F(cmatBlurTest, UniformInputFollowsTheBlend) {
    blur->CreateTextures();
    FillTarget(200, 255, 0);
    int blue = 0, green = 0;
    for (int frame = 0; frame < 120; ++frame) {
        blur->Update(frame * 0.5f);  // the frame time changes nothing
        blue = (31 * blue + 200) / 32;
        green = (31 * green + 255) / 32;
        if (frame == 0) {
            ASSERT_EQ(blue, 6);
        } else if (frame == 1) {
            ASSERT_EQ(blue, 12);
        }
        // The history holds the blend; the shown texture follows it within a level.
        for (int i : {0, 1, N + 1, N * N / 2 + 7, N * N - 1}) {  // borders and inside alike
            ASSERT_EQ(blur->GetHistory()[i * 4], blue) << frame << " " << i;
            ASSERT_EQ(blur->GetHistory()[i * 4 + 1], green) << frame << " " << i;
            ASSERT_NEAR(Output()[i * 4], blue, 1) << frame << " " << i;
            ASSERT_NEAR(Output()[i * 4 + 1], green, 1) << frame << " " << i;
            ASSERT_EQ(Output()[i * 4 + 2], 0);
            ASSERT_EQ(Output()[i * 4 + 3], 255);
        }
    }
    EXPECT_EQ(green, 224);  // settles below 255
    EXPECT_EQ(blue, 169);
    EXPECT_EQ(state->GetLogStartingWith({"GetRenderTargetData"}).size(), 120u);
    // Only the copy: "input" takes "rt", "output" stays.
    FillTarget(1, 2, 3);
    const std::vector<uint8_t> before(Output(), Output() + N * N * 4);
    blur->CopyRenderTarget(0.0f);
    EXPECT_EQ(std::vector<uint8_t>(Output(), Output() + N * N * 4), before);
    EXPECT_EQ(manager->FindTexture("GAME/Blur/input", false)->GetD3DTexture()->GetTexels()[2], 3);
}

// With a weight the shown texture holds the result scaled by it, rounded, added as it is; a black
// one turns the source blend to zero (a draw that adds nothing), and light brings it back.
TEST_F(cmatBlurTest, AWeightScalesTheShownGlowAndABlackOneAddsNothing) {
    blur->CreateTextures();
    blur->SetWeight(0xCF);
    const cRenderStates& states = blur->GetRenderStates();
    EXPECT_EQ(states.alphaTest, 0);
    EXPECT_EQ(states.destinationBlend, plat::GFX_BLEND_ONE);
    FillTarget(0, 0, 0);
    blur->Update(0.016f);
    EXPECT_TRUE(blur->IsDark());
    EXPECT_EQ(states.sourceBlend, plat::GFX_BLEND_ZERO);
    FillTarget(255, 96, 1);
    for (int frame = 0; frame < 200; ++frame) {
        blur->Update(0.016f);
        ASSERT_FALSE(blur->IsDark()) << frame;  // the first frame's blend is lit already
        ASSERT_EQ(states.sourceBlend, plat::GFX_BLEND_ONE) << frame;
        for (int i : {0, N + 1, N * N - 1}) {
            for (int c = 0; c < 4; ++c) {
                const int result = blur->GetHistory()[i * 4 + c];
                ASSERT_NEAR(Output()[i * 4 + c], (result * 0xCF + 127) / 255, 1)
                    << frame << " " << i << " " << c;
            }
        }
    }
    EXPECT_EQ(Output()[3], 0xCF);  // 255 x 0xCF / 255
    // Dark again: the glow fades to black, the last level too, and stops being drawn.
    FillTarget(0, 0, 0);
    int frames = 0;
    while (!blur->IsDark() && frames < 2000) {
        blur->Update(0.016f);
        ++frames;
    }
    EXPECT_TRUE(blur->IsDark());
    EXPECT_EQ(states.sourceBlend, plat::GFX_BLEND_ZERO);
    for (int i = 0; i < N * N * 4; i += 4) {
        ASSERT_EQ(Output()[i] | Output()[i + 1] | Output()[i + 2], 0) << i;
    }
}

TEST_F(cmatBlurTest, MissingLocalTextureGivesTheBaseUpdateOnly) {
    blur->CreateTextures();
    manager->DestroyTexture("GAME/Blur/input");
    blur->CreateLocalTexture("spare", cTexture::TYPE_NORMAL);  // local textures remain
    state->ClearLog();
    blur->Update(0.0f);
    EXPECT_TRUE(state->GetLogStartingWith({"GetRenderTargetData"}).empty());
}

// The kernel on its own: history and rows set by hand.
struct Frame {
    int pitch;  // bytes per row of input and output
    std::vector<uint8_t> input, output, history;
    explicit Frame(int padding) : pitch(N * 4 + padding) {
        input.assign(size_t(pitch) * N, 0);
        output.assign(size_t(pitch) * N, 0xEE);
        history.assign(size_t(N) * N * 4, 0);
    }
    void Set(int x, int y, uint8_t value) {
        for (int c = 0; c < 3; ++c) {
            input[size_t(y) * pitch + x * 4 + c] = value;
            history[(size_t(y) * N + x) * 4 + c] = value;
        }
    }
    int Out(int x, int y, int c = 0) const { return output[size_t(y) * pitch + x * 4 + c]; }
    void Run() { cmatBlur::Filter(output.data(), pitch, input.data(), pitch, history.data(), N, N); }
};

TEST(cmatBlurFilter, BrightPixelGivesTheExactKernel) {
    for (int padding : {0, 64}) {  // rows step by the lock's pitch
        Frame frame(padding);
        frame.Set(40, 30, 160);  // blends to 160 exactly
        frame.Run();
        const int kernel[3][3] = {{10, 20, 10}, {20, 40, 20}, {10, 20, 10}};
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                const bool near = std::abs(x - 40) <= 1 && std::abs(y - 30) <= 1;
                const int expected = near ? kernel[y - 29][x - 39] : 0;
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(frame.Out(x, y, c), expected) << padding << " " << x << "," << y;
                }
                ASSERT_EQ(frame.Out(x, y, 3), 255);
            }
        }
        // The padding between rows is never written.
        if (padding) {
            ASSERT_EQ(frame.output[size_t(N) * 4], 0xEE);
        }
        EXPECT_EQ(frame.history[(size_t(30) * N + 40) * 4], 40);
    }
}

TEST(cmatBlurFilter, BordersAreBlendedNotBlurredAcross) {
    Frame frame(0);
    frame.Set(0, 50, 160);     // first column
    frame.Set(N - 1, 0, 160);  // top-right corner
    frame.Run();
    // Across the left border: kept; down: spread 1-2-1.
    EXPECT_EQ(frame.Out(0, 50), 80);
    EXPECT_EQ(frame.Out(0, 49), 40);
    EXPECT_EQ(frame.Out(1, 50), 20);
    EXPECT_EQ(frame.Out(N - 1, N - 1), 0);  // nothing wraps
    // The corner keeps its blend in both directions; its neighbours get the inward half.
    EXPECT_EQ(frame.Out(N - 1, 0), 160);
    EXPECT_EQ(frame.Out(N - 2, 0), 40);
    EXPECT_EQ(frame.Out(N - 1, 1), 40);
    EXPECT_EQ(frame.Out(N - 2, 1), 10);
}

// Any bytes and any size: the frame as the three steps say it, one after the other, on plain
// integers (the fast paths and the row tails alike), also over several frames of its own history.
TEST(cmatBlurFilter, AnySizeAndAnyBytesGiveTheThreeStepsExactly) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {9, 33}, {33, 9}, {128, 128}};
    uint32_t seed = 7;
    auto next = [&seed] { return uint8_t((seed = seed * 1664525u + 1013904223u) >> 24); };
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const int pitch = w * 4 + 8;
        std::vector<uint8_t> history(size_t(w) * h * 4), expected = history;
        for (uint8_t& b : history) {
            b = next();
        }
        expected = history;
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<uint8_t> input(size_t(pitch) * h), output(size_t(pitch) * h, 0xEE);
            for (uint8_t& b : input) {
                b = next();
            }
            auto at = [w](int x, int y, int c) { return (size_t(y) * w + x) * 4 + c; };
            std::vector<int> blend(expected.size()), across(expected.size());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        blend[at(x, y, c)] =
                            c == 3 ? 255
                                   : (31 * expected[at(x, y, c)] + input[size_t(y) * pitch + x * 4 + c]) / 32;
                    }
                }
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        across[at(x, y, c)] =
                            x == 0 || x == w - 1
                                ? blend[at(x, y, c)]
                                : (blend[at(x - 1, y, c)] + 2 * blend[at(x, y, c)] + blend[at(x + 1, y, c)]) /
                                      4;
                    }
                }
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        expected[at(x, y, c)] = uint8_t(y == 0 || y == h - 1 ? across[at(x, y, c)]
                                                                             : (across[at(x, y - 1, c)] +
                                                                                2 * across[at(x, y, c)] +
                                                                                across[at(x, y + 1, c)]) /
                                                                                   4);
                    }
                }
            }
            cmatBlur::Filter(output.data(), pitch, input.data(), pitch, history.data(), w, h);
            ASSERT_EQ(history, expected) << "frame " << frame;
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(std::memcmp(output.data() + size_t(y) * pitch, expected.data() + size_t(y) * w * 4,
                                      size_t(w) * 4),
                          0)
                    << "row " << y;
                ASSERT_EQ(output[size_t(y) * pitch + w * 4], 0xEE) << "padding written";
            }
        }
    }
}

// The read-back comes inside the frame, before anything of the frame is drawn.
using cmatBlurFrameTest = RecordingFixture;

TEST_F(cmatBlurFrameTest, ReadBackOpensTheFrame) {
    ASSERT_TRUE(Start(800, 600, true));
    cmatBlur* blur = NEW cmatBlur();
    gResourceManager->AddMaterial(blur, "GAME/Blur");
    blur->CreateTextures();
    state->ClearLog();
    renderer->RenderFrame(0.016f);
    renderer->RenderFrame(0.016f);
    const std::vector<std::string> calls = state->GetLogStartingWith(
        {"BeginScene", "GetRenderTargetData", "DrawIndexedPrimitiveUP", "EndScene"});
    ASSERT_EQ(calls.size(), 6u);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(calls[frame * 3].rfind("BeginScene", 0), 0u);
        EXPECT_EQ(calls[frame * 3 + 1].rfind("GetRenderTargetData", 0), 0u) << calls[frame * 3 + 1];
        EXPECT_EQ(calls[frame * 3 + 2].rfind("EndScene", 0), 0u);
    }
}

}  // namespace

// With a copy-flag layer on "rt": its copy closes frame k, and the material reads that picture
// back at the start of frame k + 1, before the layer clears or draws anything.
TEST_F(cmatBlurFrameTest, LayerCopyInOneFrameIsReadBackAtTheStartOfTheNext) {
    ASSERT_TRUE(Start(320, 240, true));
    cmatBlur* blur = NEW cmatBlur();
    gResourceManager->AddMaterial(blur, "GAME/Blur");
    blur->CreateTextures();
    cLayer layer;
    layer.SetClearColor(0xFFFF0000);
    layer.SetTarget(gResourceManager->FindTexture("GAME/Blur/rt", false));
    ASSERT_TRUE(layer.IsTargetCopied());
    renderer->AddLayer(&layer);
    state->ClearLog();
    for (int frame = 0; frame < 3; ++frame) {
        renderer->RenderFrame(0.016f);
    }
    renderer->RemoveLayer(&layer);
    const std::vector<std::string> calls =
        state->GetLogStartingWith({"BeginScene", "GetRenderTargetData", "Clear", "StretchRect", "Present"});
    // The copy's destination is the read-back's source: "rt" itself, not some other surface.
    const std::vector<std::string> frame = {
        "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)",
        "BeginScene()",
        "GetRenderTargetData(tex2.0, tex3.0)",
        "Clear(ZBUFFER, 0x00000000, 1, 0)",
        "Clear(TARGET, 0xFFFF0000, 1, 0)",
        "StretchRect(backbuffer, tex2.0, 2)",
        "BeginScene()",
        "Present()",
    };
    ASSERT_EQ(calls.size(), 3 * frame.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i], frame[i % frame.size()]) << i;
    }
}

namespace {

// A picture at rest: the glow settles on it, and from then on the shown texture is not written
// again, so the frames that show it stay alike.
TEST_F(cmatBlurTest, TheGlowOfAStillPictureSettlesAndIsNotWrittenAgain) {
    blur->CreateTextures();
    plat::GfxTexture* rt = manager->FindTexture("GAME/Blur/rt", false)->GetD3DTexture();
    uint32_t seed = 12345;
    for (int i = 0; i < N * N * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        rt->GetTexels()[i] = uint8_t(seed >> 24);
    }
    const plat::GfxTexture* shown = manager->FindTexture("GAME/Blur/output", false)->GetD3DTexture();
    // From black to the picture: the last write comes well before the end of 400 frames.
    int lastWrite = -1;
    for (int frame = 0; frame < 400; ++frame) {
        const uint64_t version = shown->GetVersion();
        blur->Update(0.1f);
        if (shown->GetVersion() != version) {
            lastWrite = frame;
        }
    }
    EXPECT_LT(lastWrite, 300) << "the glow never settles";
    for (int i = 0; i < N * N * 4; ++i) {
        ASSERT_NEAR(blur->GetHistory()[i], Output()[i], 1) << i;
    }
}

}  // namespace
