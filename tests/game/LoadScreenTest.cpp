// The load screen: its layer, the glow that wide screens get, the insect a seed picks and the
// insect's set-up, and a golden picture of it drawn by the real device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "GoldenPicture.h"
#include "game/GameFixture.h"
#include "game/cLoadScreen.h"
#include "platform/Clock.h"
#include "platform/ScopedCapture.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cAnimatedObject.h"

namespace {

// The generated test model and its bend animation as every insect and its idle.
void WriteInsects(const std::string& dataFolder) {
    const std::string command = std::string("'") + MODELTOOL_BINARY + "' rig '" + dataFolder + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int i = 0; i < cLoadScreen::CHOICES; ++i) {
        const std::string model = dataFolder + "/Models/" + cLoadScreen::ChoiceModel(i);
        std::filesystem::create_directories(std::filesystem::path(model).parent_path());
        std::filesystem::copy_file(dataFolder + "/Models/test/rig.o3dt", model + ".o3dt");
        std::filesystem::copy_file(dataFolder + "/Models/test/rig_bend.oant", model + "_idle.oant");
    }
}

class LoadScreenTest : public GameFixture {};

TEST_F(LoadScreenTest, OnlyScreensWiderThan960OrTheDesktopGetTheGlow) {
    struct Case {
        int width;
        bool glow;
    };
    for (const Case& c : {Case{0, true}, Case{960, false}, Case{961, true}}) {
        SCOPED_TRACE(c.width);
        WriteConfig({"screensize " + std::to_string(c.width) + " 600"});
        Start();
        cResourceManager* resources = gRenderer->GetResourceManager();
        EXPECT_EQ(resources->FindMaterial("GAME/Blur", false) != nullptr, c.glow);
        cLayer* layer = game->GetLoadScreen()->GetLayer();
        EXPECT_EQ(layer->IsTargetCopied(), c.glow);
        EXPECT_EQ(layer->GetKey(), cLoadScreen::LAYER_KEY);
        EXPECT_FALSE(layer->IsVisible());
        EXPECT_EQ(layer->GetClearColor(), 0xFFFFFFFFu);
        EXPECT_EQ(layer->GetFogMode(), cLayer::FOG_LINEAR);
        delete game;
        game = nullptr;
        plat::ReleaseSingleInstance();
    }
}

TEST_F(LoadScreenTest, TheSeedPicksTheInsect) {
    struct Case {
        uint32_t seed;
        int choice;
    };
    for (const Case& c : {Case{0x5A1D58FBu, 0}, Case{0x4FD2655Fu, 1}, Case{0xC64B61ADu, 6}}) {
        cRandom random(c.seed);
        EXPECT_EQ(cLoadScreen::NextChoice(random), c.choice) << std::hex << c.seed;
    }
    EXPECT_STREQ(cLoadScreen::ChoiceModel(6), "Bugs/caterpillar");
}

// Start ticks a round step apart (as fixed-clock runs set them) once all gave the same insect: the
// generator's low bits repeat every 20 ticks. Nine round ticks now pick several insects, and a
// longer run of them all seven.
TEST_F(LoadScreenTest, RoundStartTicksPickAmongAllInsects) {
    struct Case {
        uint32_t first, step;
        int count, kinds;
    };
    for (const Case& c : {Case{1000, 1000, 9, 6}, Case{100000, 20, 9, 4}, Case{0, 1000, 40, 7}}) {
        SCOPED_TRACE(testing::Message() << c.first << " step " << c.step);
        std::set<int> picked;
        for (int i = 0; i < c.count; ++i) {
            cRandom random(cLoadScreen::SeedFromTick(c.first + c.step * uint32_t(i)));
            picked.insert(cLoadScreen::NextChoice(random));
        }
        EXPECT_GE(int(picked.size()), c.kinds);
    }
    plat::SetManualClock(4000);
    Start();
    EXPECT_EQ(game->GetLoadScreen()->GetRandom().GetSeed(), cLoadScreen::SeedFromTick(4000))
        << "creation seeds from the mixed tick";
    plat::ResetClock();
}

TEST_F(LoadScreenTest, EachShowLeavesOneInsectOnTheLayer) {
    WriteInsects(work.Path() + "/Data");
    Start();
    cLoadScreen* screen = game->GetLoadScreen();
    cAnimatedObject* insect = screen->GetInsect();
    const int nodes = insect->GetNodeCount();
    const int children = insect->GetChildCount();
    ASSERT_GT(nodes, 0) << "choice 0 is dressed at creation";
    screen->GetRandom().SetSeed(0xC64B61ADu);
    screen->Show();
    EXPECT_EQ(screen->GetChoice(), 6);
    EXPECT_FLOAT_EQ(insect->GetPosition().y, -20.0f);
    EXPECT_FLOAT_EQ(insect->GetPosition().z, 100.0f);
    screen->Show();
    EXPECT_EQ(insect->GetNodeCount(), nodes);
    EXPECT_EQ(insect->GetChildCount(), children) << "the first model was cleared";
    EXPECT_EQ(screen->GetLayer()->GetBodyCount(), 1);
    screen->SetVisible(true);
    EXPECT_TRUE(screen->IsShown());
    EXPECT_TRUE(screen->GetLayer()->IsVisible());
}

// The real device draws the shown load screen; its frame is compared with the golden picture.
// Regenerate after a deliberate change by copying build/golden-failures/loadscreen.png over it.
TEST_F(LoadScreenTest, LooksAsItsGoldenPicture) {
    WriteInsects(work.Path() + "/Data");
    WriteConfig({"screensize 320 200"});
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    const std::string actual = failures + "/loadscreen.png";
    std::filesystem::remove(actual);
    ScopedCapture capture{("150:" + actual).c_str()};
    ScopedEnv headlessRun{"QUILLIMET_HEADLESS", "1"};
    StartOnDevice();
    if (HasFatalFailure()) {
        return;
    }
    cLoadScreen* screen = game->GetLoadScreen();
    screen->GetRandom().SetSeed(0x5A1D58FBu);  // the bee
    screen->Show();
    screen->SetVisible(true);
    // Past the two seconds in which the start's black curtain lifts.
    for (int i = 0; i < 155; ++i) {
        plat::AdvanceClock(1.0 / 60.0);
        game->Tick();
    }
    EXPECT_TRUE(golden::Matches(actual, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/loadscreen.png"));
}

}  // namespace
