// Frame captures: the presented picture as the screen shows it, opaque whatever the back buffer's
// alpha holds.
#include "platform/FrameCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "RenderFixture.h"
#include "platform/Clock.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "render/StbImage.h"

namespace {

class FrameCaptureTest : public RenderFixture {};

TEST_F(FrameCaptureTest, ACaptureIsOpaqueWhereTheBackBufferWasBlended) {
    TempFolder out;
    const std::string path = out / "frame1.png";
    ScopedEnv capture("QUILLIMET_CAPTURE", ("1:" + path).c_str());
    plat::FrameCapture frames;
    ASSERT_EQ(device->Clear(plat::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), plat::GFX_OK);
    frames.Presented(*device);
    // What a fader leaves: colour blended in, alpha below 255.
    ASSERT_EQ(device->Clear(plat::GFX_CLEAR_TARGET, 0x7F204060, 1.0f, 0), plat::GFX_OK);
    frames.Presented(*device);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    int width = 0, height = 0;
    uint8_t* rgba = StbImageLoad(file, &width, &height);
    std::fclose(file);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(width * height, 64 * 32);
    int notOpaque = 0;
    for (int i = 0; i < width * height; ++i) {
        notOpaque += rgba[i * 4 + 3] != 255;
    }
    EXPECT_EQ(notOpaque, 0);
    EXPECT_EQ(rgba[0], 0x20);  // the colour is kept as it stands
    EXPECT_EQ(rgba[1], 0x40);
    EXPECT_EQ(rgba[2], 0x60);
    StbImageFree(rgba);
}

// Drawn only at the captures: the frames before and after the captured one are not, nor a frame
// while the test timing is held (never captured); without the setting every frame is drawn.
TEST_F(FrameCaptureTest, WithDrawCapturesOnlyTheCapturedFramesAreDrawn) {
    TempFolder out;
    ScopedEnv headless("QUILLIMET_HEADLESS", "1");
    ScopedEnv capture("QUILLIMET_CAPTURE", ("2:" + (out / "frame2.png")).c_str());
    {
        ScopedEnv draw("QUILLIMET_DRAW", "captures");
        plat::FrameCapture frames;
        std::vector<bool> drawn;
        for (int i = 0; i < 4; ++i) {
            drawn.push_back(frames.IsFrameDrawn());
            frames.Presented(*device);
        }
        EXPECT_EQ(drawn, (std::vector<bool>{false, false, true, false}));
        plat::FrameCapture held;
        held.Presented(*device);
        held.Presented(*device);
        plat::HoldTestTiming(true);
        EXPECT_FALSE(held.IsFrameDrawn());
        plat::HoldTestTiming(false);
        EXPECT_TRUE(held.IsFrameDrawn());
    }
    plat::FrameCapture every;
    EXPECT_TRUE(every.IsFrameDrawn());
    every.Presented(*device);
    EXPECT_TRUE(every.IsFrameDrawn());
}

}  // namespace
