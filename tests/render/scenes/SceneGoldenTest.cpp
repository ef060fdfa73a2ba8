// The scenes drawn by scenepng against their golden pictures (see GoldenPicture.h). A failure leaves
// the actual picture and a difference picture in build/golden-failures.
//
// Regenerate after a deliberate change (from the build folder):
//   for s in ../tests/render/scenes/*.osc; do LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
//     ./tools/scenepng $s ../tests/render/golden/$(basename $s .osc).png; done
// (run the test once first: it writes the texture the sprites scene uses).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GoldenPicture.h"
#include "OneProcessor.h"
#include "PictureWriter.h"

namespace {

// The sprites scene's texture, 64 x 64 in four quadrants (top row first): red top left, green top
// right, blue bottom left, yellow bottom right. Written into the build's Data, where scenepng runs.
bool WriteQuadrants() {
    constexpr int SIZE = 64;
    const uint8_t colours[4][4] = {// B, G, R, A
                                   {0x20, 0x20, 0xE0, 0xFF},
                                   {0x20, 0xE0, 0x20, 0xFF},
                                   {0xE0, 0x20, 0x20, 0xFF},
                                   {0x20, 0xE0, 0xE0, 0xFF}};
    std::vector<uint8_t> bgra;
    bgra.reserve(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const uint8_t* c = colours[(y < SIZE / 2 ? 0 : 2) + (x < SIZE / 2 ? 0 : 1)];
            bgra.insert(bgra.end(), c, c + 4);
        }
    }
    return WriteOtx(std::string(QUILLIMET_BUILD_DIR) + "/Data/Textures/tests/quadrants.otx", SIZE, SIZE, SIZE,
                    SIZE, bgra);
}

class SceneGolden : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(WriteQuadrants()); }
};

// Draws the scene `name` into golden-failures/<stem>.png and compares it with the scene's golden.
void ExpectSceneMatches(const std::string& name, const std::string& stem) {
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
    const std::string actualPath = failures + stem + ".png";
    // The working folder is the build folder: the scenes' textures resolve in its Data.
    const std::string command = std::string("cd '") + QUILLIMET_BUILD_DIR +
                                "' && mkdir -p golden-failures && '" + SCENEPNG_BINARY + "' '" +
                                QUILLIMET_SCENE_DIR + "/" + name + ".osc' '" + actualPath + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    EXPECT_TRUE(golden::Matches(actualPath, std::string(QUILLIMET_GOLDEN_DIR) + "/" + name + ".png")) << name;
}

TEST_P(SceneGolden, MatchesItsPicture) {
    ExpectSceneMatches(GetParam(), GetParam());
}

// The glow's picture may not depend on how many processors the program may run on: with some
// counts (one among them) the software rasteriser's fast path for screen-aligned rectangles added
// a wrong colour for a draw added by its source alpha. The scene's program inherits the affinity.
TEST(SceneGoldenOnOneProcessor, TheBlurLooksAsItsPicture) {
    ASSERT_TRUE(WriteQuadrants());
    ASSERT_TRUE(RunOnOneProcessor());
    ExpectSceneMatches("blur", "blur_one_processor");
}

// Passes: opaque, blended, a two-sided rectangle seen from behind and a rolled billboard. Target: a
// layer's copy shown on an interface rectangle. Fog: linear fog with a directional light, then
// exponential fog with a point light. Interface: tree order with busy and hidden subtrees, a
// clipped rectangle and wireframe. Clears: a hidden layer clears nothing; a layer on the same
// target clears only the depth. Sprites: the quadrant texture seen from behind the x-y plane, so
// world y points down the screen as in the interface: a whole-texture sprite (frame -1) stands
// upright, frame 3 of 2 per row is the yellow quadrant, and a row of particles with frame bytes 0
// to 3 shows red, green, blue, yellow. The material is two-sided and additive on black.
// Blur: the blur material on a full-screen rectangle over the layer that copies into its "rt", a
// soft glow around the bright square. Model: the test model (modeltool's rig, converted into the
// build's Data) standing upright in a directional light, its sides in the striped texture. Rig bend:
// the same model posed half a second into its bend animation, the box curving over both joints.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneGolden,
                         ::testing::Values("passes", "target", "fog", "interface", "clears", "sprites",
                                           "blur", "model", "rig_bend"));

}  // namespace
