// The field items' shadows in the real content: the world's items are spawned before its ground, so
// a shadow drawn with the ground's material comes first, blends with the clear colour and its depth
// hides the ground beneath it. The frame must show darker grass under the items instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/HeadlessProgram.h"
#include "platform/TempFolder.h"

namespace {

using namespace headless;

// The built Data folder, linked entry by entry, with a start-up script of its own.
void LinkBuiltData(const TempFolder& work, const std::vector<std::string>& init) {
    const std::filesystem::path built = std::filesystem::path(QUILLIMET_BUILD_DIR) / "Data";
    const std::filesystem::path data = work / "Data";
    std::filesystem::create_directories(data / "Scripts");
    for (const auto& entry : std::filesystem::directory_iterator(built)) {
        if (entry.path().filename() != "Scripts") {
            std::filesystem::create_directory_symlink(entry.path(), data / entry.path().filename());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(built / "Scripts")) {
        if (entry.path().filename() != "init.osc") {
            std::filesystem::create_symlink(entry.path(), data / "Scripts" / entry.path().filename());
        }
    }
    WriteBytes(work / "Data/Scripts/init.osc", CrLf(init));
}

// Level 1's field behind the main menu at 800 x 600: the jar stand, the gauge and the bin stand in
// the rectangle (120, 250) to (420, 450), on grass, with no water or sky in it. A shadow over the
// clear colour is blue-grey there (about 76, 104, 124); grass, shaded or not, is green.
TEST(ItemShadowTest, ShadowsUnderTheFieldItemsDarkenTheGrass) {
    TempFolder work, userRoot, runtime;
    LinkBuiltData(work, {"LoadLevel level_1_01"});
    WriteBytes(userRoot / "TrevinorGames/Quillimet/config.osc",
               CrLf({"screensize 800 600", "fullscreen 0", "customcursors 0", "LastProfile profile0"}));
    WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc",
               CrLf({"MissionInProgress 0", "sp PlayerName Tester"}));
    WriteBytes(work / "input.txt", CrLf({"302 console", "302 text quit", "302 keydown Return"}));
    const std::string frame = work / "frame.png";
    Program program(work.Path(), {"QUILLIMET_HEADLESS=1", "XDG_DATA_HOME=" + userRoot.Path(),
                                  "QUILLIMET_RUNTIME_DIR=" + runtime.Path(), "QUILLIMET_DESKTOP=2560x1440",
                                  "QUILLIMET_FIXED_DT=0.02", "QUILLIMET_TICK0=1000",
                                  "QUILLIMET_DRAW=captures", "QUILLIMET_CAPTURE=300:" + frame,
                                  "QUILLIMET_QUIT_AFTER=20000", "QUILLIMET_INPUT=" + (work / "input.txt")});
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    const Picture picture(frame);
    ASSERT_EQ(picture.width, 800) << program.Stderr();
    ASSERT_EQ(picture.height, 600);
    int blue = 0, shaded = 0;
    for (int y = 250; y < 450; ++y) {
        for (int x = 120; x < 420; ++x) {
            const uint8_t* p = &picture.rgba[(size_t(y) * 800 + size_t(x)) * 4];
            blue += p[2] > p[1] + 8 && p[2] > p[0] + 25;
            // Grass under a 31 % black shadow: green, darker than the open grass (about 88, 120, 47).
            shaded += p[1] > p[2] + 30 && p[1] < 96 && p[0] < 72;
        }
    }
    EXPECT_EQ(blue, 0) << "pixels of shadow over the clear colour";
    EXPECT_GT(shaded, 2000) << "pixels of shaded grass under the three items";
}

}  // namespace
