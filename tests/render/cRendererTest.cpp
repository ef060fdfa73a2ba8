// cRenderer on the recording backend: the cached setters, the material colours, the device's
// first states, the empty frame and recovery from a lost device.
#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "render/cResourceManager.h"

namespace {

using Lines = std::vector<std::string>;

// Each test calls Start itself instead of having it done in a common set-up, because some must
// change the device caps or install the width query before the device is made.
class cRendererTest : public RecordingFixture {};

const std::string R = "Renderer[RENDERER]: ";

// Start leaves the log empty and the renderer holding its default states, so sending those
// defaults again unforced must give no call at all. From there each step changes one thing, and
// TakeLog both reads and empties the log, so every expectation covers its own step alone.
TEST_F(cRendererTest, ChangedStatesAloneAreSent) {
    ASSERT_TRUE(Start(800, 600, true));
    cRenderStates states = renderer->GetDefaultRenderStates();
    renderer->SetRenderStates(states, false);
    EXPECT_TRUE(state->GetLog().empty());
    // One changed field makes two calls, because the filters go to samplers 0 and 1 alike.
    states.mipFilter = 1;
    renderer->SetRenderStates(states, false);
    EXPECT_EQ(state->TakeLog(),
              (Lines{"SetSamplerState(0, MIPFILTER, 1)", "SetSamplerState(1, MIPFILTER, 1)"}));
    // With true the comparison is skipped and all 18 calls go out, although nothing has changed
    // since the last call. MIPFILTER is 1 here and not the default 2, as the forced set carries
    // the value of the step before. The address modes go to sampler 0 only, unlike the filters.
    renderer->SetRenderStates(states, true);
    EXPECT_EQ(state->TakeLog(),
              (Lines{"SetRenderState(ALPHABLENDENABLE, 0)", "SetRenderState(SRCBLEND, 5)",
                     "SetRenderState(DESTBLEND, 6)", "SetRenderState(ALPHAFUNC, 7)",
                     "SetRenderState(ALPHAREF, 1)", "SetRenderState(ALPHATESTENABLE, 1)",
                     "SetRenderState(LIGHTING, 0)", "SetRenderState(ZENABLE, 1)",
                     "SetRenderState(ZWRITEENABLE, 1)", "SetSamplerState(0, MAGFILTER, 2)",
                     "SetSamplerState(1, MAGFILTER, 2)", "SetSamplerState(0, MINFILTER, 2)",
                     "SetSamplerState(1, MINFILTER, 2)", "SetSamplerState(0, MIPFILTER, 1)",
                     "SetSamplerState(1, MIPFILTER, 1)", "SetSamplerState(0, ADDRESSU, 3)",
                     "SetSamplerState(0, ADDRESSV, 3)", "SetRenderState(TEXTUREFACTOR, 4294967295)"}));

    // A default cStageState equals what stage 0 holds after Start, so the one altered matrix
    // element, number 12, leaves the transform as the only call.
    cStageState stage;
    stage.matrix[12] = 0.5f;
    renderer->SetStageState(0, stage, false);
    EXPECT_EQ(state->TakeLog(), Lines{"SetTransform(TEXTURE0, 1 0 0 0 0 1 0 0 0 0 1 0 0.5 0 0 1)"});

    plat::GfxTexture* texture = nullptr;
    ASSERT_EQ(gDevice->CreateTexture(4, 4, 1, 0, plat::GFX_FMT_A8R8G8B8, plat::GFX_POOL_MANAGED, &texture),
              plat::GFX_OK);
    // Drops whatever the creation of the texture recorded, so that only the two calls below count:
    // the first binds it, the second finds the same pointer on stage 1 and sends nothing.
    state->ClearLog();
    renderer->SetStageTexture(1, texture, false);
    renderer->SetStageTexture(1, texture, false);
    EXPECT_EQ(state->GetLogStartingWith({"SetTexture"}).size(), 1u);
    // Takes the texture off the stage before the test gives up its own reference, so that the
    // stage is not left naming a texture the test has released.
    renderer->SetStageTexture(1, nullptr, false);
    texture->Release();
}

TEST_F(cRendererTest, SphereMapFallsBackWithoutSupport) {
    // Set before Start, so that the device reports no vertex processing caps from the moment it is
    // created.
    state->caps.vertexProcessingCaps = 0;
    ASSERT_TRUE(Start(800, 600, true));
    cStageState stage;  // the disabled record stage 2 holds, with sphere-map coordinates
    stage.colorOp = plat::GFX_TOP_DISABLE;
    stage.alphaOp = plat::GFX_TOP_DISABLE;
    stage.texCoordIndex = int32_t(plat::GFX_TCI_SPHEREMAP | 1);
    renderer->SetStageState(2, stage, false);
    // 65537 is 0x10001: the low half keeps coordinate set 1, while the upper half holds another
    // mode in place of the sphere map. Nothing else is sent, as the rest of the record matches
    // what stage 2 holds.
    EXPECT_EQ(state->TakeLog(), Lines{"SetTextureStageState(2, TEXCOORDINDEX, 65537)"});
}

TEST_F(cRendererTest, MaterialColors) {
    struct Case {
        const char* name;
        int configuredWidth;
        uint32_t ambientColor;
        cMaterialColors colors;
        Lines calls;
    };
    // Each material byte is divided by 20: 0xFF gives 12.75, 0x80 gives 6.4 and the 0x14 of the
    // second case gives the emissive 1. The AMBIENT values agree with material ambient times
    // ambient colour over 64, per byte: 0xFF * 0x20 / 64 = 127 and 0x40 * 0x20 / 64 = 32 make
    // 0x7F202020, which is 2132811808. In the second case 255 * 255 / 64 passes 255 and is held
    // there. Only the white diffuse switches DIFFUSEMATERIALSOURCE to 1.
    const Case cases[] = {
        {"grey diffuse",
         0,
         0x20202020,
         {0xFF808080, 0xFF404040, 0, 0, 2.0f},
         {"SetRenderState(SPECULARENABLE, 0)", "SetRenderState(DIFFUSEMATERIALSOURCE, 0)",
          "SetMaterial(diffuse (6.4 6.4 6.4 12.75), ambient (0 0 0 0), specular (0 0 0 0), emissive (0 0 0 "
          "0), "
          "power 2)",
          "SetRenderState(AMBIENTMATERIALSOURCE, 1)", "SetRenderState(AMBIENT, 2132811808)"}},
        {"white diffuse from the vertices, bright ambient clamps",
         0,
         0xFFFFFFFF,
         {0xFFFFFFFF, 0xFFFFFFFF, 0x14000000, 0, 1.0f},
         {"SetRenderState(SPECULARENABLE, 0)", "SetRenderState(DIFFUSEMATERIALSOURCE, 1)",
          "SetMaterial(diffuse (12.75 12.75 12.75 12.75), ambient (0 0 0 0), specular (0 0 0 0), emissive (0 "
          "0 0 "
          "1), power 1)",
          "SetRenderState(AMBIENTMATERIALSOURCE, 1)", "SetRenderState(AMBIENT, 4294967295)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new renderer for each case, since the cached colours of the one before could hold back
        // calls that are expected here.
        ASSERT_TRUE(Start(800, 600, true));
        // Sends nothing by itself; the new colour reaches the device as part of AMBIENT when the
        // material colours are set.
        renderer->SetAmbientColor(c.ambientColor);
        renderer->SetMaterialColors(c.colors, false);
        EXPECT_EQ(state->TakeLog(), c.calls);
        renderer->SetMaterialColors(c.colors, false);
        EXPECT_TRUE(state->GetLog().empty());
        delete renderer;
        renderer = nullptr;
    }
}

// At namespace scope the query's lambda can read it without a capture, and the test can change the
// width after the query is installed.
int gWidth = 0;

TEST_F(cRendererTest, SpecularFollowsTheConfiguredWidth) {
    cRenderer::SetConfiguredWidthQuery([] { return gWidth; });
    ASSERT_TRUE(Start(800, 600, true));
    // Specular is on for width 0, off at 800 and 960, and on again from 961, so the last two cases
    // pin the limit. The query is asked at each change of the material colours, not once at Start.
    const std::pair<int, int> cases[] = {{0, 1}, {800, 0}, {960, 0}, {961, 1}};
    cMaterialColors colors;
    colors.specular = 0xFFFFFFFF;
    for (auto [width, enabled] : cases) {
        SCOPED_TRACE(width);
        gWidth = width;
        // The powers are 1, 801, 961 and 962. Were the colours equal to those already sent, the
        // unforced call would record nothing and the [0] below would read from an empty list.
        colors.power = float(width + 1);  // a change each time
        renderer->SetMaterialColors(colors, false);
        EXPECT_EQ(state->TakeLog()[0], "SetRenderState(SPECULARENABLE, " + std::to_string(enabled) + ")");
    }
}

TEST_F(cRendererTest, InitDeviceSendsItsStatesInOrder) {
    // Limits the stages set up to two, which keeps the expected list short; the loop over stages
    // below relies on this number.
    state->caps.maxSimultaneousTextures = 2;
    Start(800, 600, true);
    // Start emptied the log; make the device again to read it from the beginning.
    delete renderer;
    renderer = nullptr;
    state->ClearLog();
    renderer = NEW cRenderer();
    renderer->Init();
    ASSERT_TRUE(renderer->InitDevice(cString("Quillimet"), 800, 600, true));
    Lines calls = state->GetLog();
    auto first = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
        return line.compare(0, 13, "CreateDevice(") == 0;
    });
    // Has to stop the test here, because erasing up to first + 1 is only valid if the CreateDevice
    // line was found.
    ASSERT_NE(first, calls.end());
    calls.erase(calls.begin(), first + 1);
    Lines expected = {"SetTextureStageState(0, TEXCOORDINDEX, 0)",
                      "SetTextureStageState(1, TEXCOORDINDEX, 0)",
                      "SetRenderState(ZFUNC, 4)",
                      "SetRenderState(FOGENABLE, 0)",
                      "SetRenderState(FOGTABLEMODE, 3)",
                      "SetRenderState(COLORVERTEX, 1)",
                      "SetRenderState(SPECULARMATERIALSOURCE, 0)",
                      "SetRenderState(DIFFUSEMATERIALSOURCE, 0)",
                      "SetRenderState(MULTISAMPLEANTIALIAS, 0)",
                      "SetRenderState(LOCALVIEWER, 1)",
                      "SetRenderState(ALPHABLENDENABLE, 0)",
                      "SetRenderState(SRCBLEND, 5)",
                      "SetRenderState(DESTBLEND, 6)",
                      "SetRenderState(ALPHAFUNC, 7)",
                      "SetRenderState(ALPHAREF, 1)",
                      "SetRenderState(ALPHATESTENABLE, 1)",
                      "SetRenderState(LIGHTING, 0)",
                      "SetRenderState(ZENABLE, 1)",
                      "SetRenderState(ZWRITEENABLE, 1)",
                      "SetSamplerState(0, MAGFILTER, 2)",
                      "SetSamplerState(1, MAGFILTER, 2)",
                      "SetSamplerState(0, MINFILTER, 2)",
                      "SetSamplerState(1, MINFILTER, 2)",
                      "SetSamplerState(0, MIPFILTER, 2)",
                      "SetSamplerState(1, MIPFILTER, 2)",
                      "SetSamplerState(0, ADDRESSU, 3)",
                      "SetSamplerState(0, ADDRESSV, 3)",
                      "SetRenderState(TEXTUREFACTOR, 4294967295)"};
    // Appends the nine calls of one fully sent stage: eight stage states, then the identity
    // texture transform. Only the operation differs between uses.
    auto stage = [&](int index, int op) {
        std::string s = std::to_string(index);
        // The braced list needs one element type, hence the explicit std::string around the plain
        // literals.
        for (const std::string& line :
             {"COLOROP, " + std::to_string(op), std::string("COLORARG1, 0"), std::string("COLORARG2, 2"),
              "ALPHAOP, " + std::to_string(op), std::string("ALPHAARG1, 0"), std::string("ALPHAARG2, 2"),
              std::string("TEXCOORDINDEX, 0"), std::string("TEXTURETRANSFORMFLAGS, 0")}) {
            expected.push_back("SetTextureStageState(" + s + ", " + line + ")");
        }
        expected.push_back("SetTransform(TEXTURE" + s + ", 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1)");
    };
    // Every stage is first sent with operation 1 and an empty texture. Stage 0 then goes out a
    // second time in full with operation 4, after the loop and without another SetTexture.
    for (int i = 0; i < 2; ++i) {
        stage(i, 1);
        expected.push_back("SetTexture(" + std::to_string(i) + ", null)");
    }
    stage(0, 4);
    // The default material: white diffuse, again 255 / 20 = 12.75, and AMBIENT 2131759120, which
    // is 0x7F101010. The back buffer is fetched last, after all states.
    for (const char* line : {"SetRenderState(SPECULARENABLE, 0)", "SetRenderState(DIFFUSEMATERIALSOURCE, 1)",
                             "SetMaterial(diffuse (12.75 12.75 12.75 12.75), ambient (0 0 0 0), specular (0 "
                             "0 0 0), emissive (0 0 0 0), "
                             "power 1)",
                             "SetRenderState(AMBIENTMATERIALSOURCE, 1)",
                             "SetRenderState(AMBIENT, 2131759120)", "GetRenderTarget(0) = backbuffer"}) {
        expected.push_back(line);
    }
    // Does not stop the test, and the loop below is bounded by both lengths, so a missing or extra
    // call still shows the index where the lists part.
    EXPECT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size() && i < expected.size(); ++i) {
        EXPECT_EQ(calls[i], expected[i]) << i;
    }
    EXPECT_EQ(LinesOf(R).back(), R + "Device initialized.");
}

TEST_F(cRendererTest, AFrameWithoutLayers) {
    ASSERT_TRUE(Start(800, 600, true));
    EXPECT_FALSE(renderer->IsInFrame());
    renderer->RenderFrame(0.02f);
    // The target is set and cleared before BeginScene, and all of this happens even with no layer
    // to draw.
    EXPECT_EQ(state->TakeLog(),
              (Lines{"TestCooperativeLevel()", "SetRenderTarget(0, backbuffer)",
                     "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)", "BeginScene()", "EndScene()", "Present()"}));
    EXPECT_FALSE(renderer->IsInFrame());
    // The interface width does not follow the 800 pixels of the back buffer.
    EXPECT_EQ(renderer->GetGuiWidth(), 1600);
}

TEST_F(cRendererTest, LostDeviceIsResetAndEveryStateSentAgain) {
    ASSERT_TRUE(Start(800, 600, true));
    using plat::GfxResult;
    // One result is used up per frame: two frames find the device lost, six find it ready for a
    // reset. Each of those six takes the next entry of resetResults; the sixth finds that list
    // used up, and its reset succeeds.
    state->cooperativeLevelResults = {plat::GFX_ERR_DEVICE_LOST,      plat::GFX_ERR_DEVICE_LOST,
                                      plat::GFX_ERR_DEVICE_NOT_RESET, plat::GFX_ERR_DEVICE_NOT_RESET,
                                      plat::GFX_ERR_DEVICE_NOT_RESET, plat::GFX_ERR_DEVICE_NOT_RESET,
                                      plat::GFX_ERR_DEVICE_NOT_RESET, plat::GFX_ERR_DEVICE_NOT_RESET};
    state->resetResults = {plat::GFX_ERR_DEVICE_LOST, plat::GFX_ERR_DEVICE_NOT_RESET,
                           plat::GFX_ERR_OUT_OF_VIDEO_MEMORY, plat::GFX_ERR_DRIVER_INTERNAL_ERROR,
                           GfxResult(-77)};
    cResourceManager* resources = renderer->GetResourceManager();
    for (int frame = 0; frame < 8; ++frame) {
        renderer->RenderFrame(0.02f);
    }
    // The second lost frame adds no line, as the loss is reported once. A result without a text of
    // its own is logged as its number, such as -77, and so is the 0 of the reset that succeeds.
    EXPECT_EQ(LinesOf(R),
              (Lines{R + "Device lost.", R + "Device tries to reset...", R + "... device lost.",
                     R + "Device tries to reset...", R + "... not reset.", R + "Device tries to reset...",
                     R + "... out of video memory.", R + "Device tries to reset...", R + "... driver error.",
                     R + "Device tries to reset...", R + "-77", R + "Device tries to reset...", R + "0",
                     R + "Device reset."}));
    // Six reset attempts, yet the resources are released once and made again once: a failed
    // attempt does not repeat the release.
    EXPECT_EQ(resources->GetReleaseCount(), 1);
    EXPECT_EQ(resources->GetRecreateCount(), 1);
    EXPECT_TRUE(renderer->HasDevice());
    // No frame was drawn: the one of the reset is skipped too.
    EXPECT_TRUE(state->GetLogStartingWith({"BeginScene", "Present"}).empty());
    // Every state went again, forced: the same calls InitDevice made after the device.
    EXPECT_EQ(state->GetLogStartingWith({"SetRenderState(ALPHABLENDENABLE"}).size(), 1u);
    // One call per texture stage, eight with the caps used here, against two when
    // InitDeviceSendsItsStatesInOrder lowers the limit.
    EXPECT_EQ(state->GetLogStartingWith({"SetTexture("}).size(), 8u);
    EXPECT_EQ(state->GetLogStartingWith({"SetMaterial("}).size(), 1u);
    // All eight frames wait 500, including the one whose reset succeeds.
    EXPECT_EQ(sleeps, (std::vector<int>{500, 500, 500, 500, 500, 500, 500, 500}));
    state->ClearLog();
    // The list of cooperative level results is used up, so this ninth frame finds the device
    // usable and is presented.
    renderer->RenderFrame(0.02f);
    EXPECT_EQ(state->GetLogStartingWith({"Present"}).size(), 1u);
}

}  // namespace
