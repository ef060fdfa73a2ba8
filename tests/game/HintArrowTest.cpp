// Pop-up texts drawn by the real device: a style-3 hint arrow held above a prop and a style-4 text
// held on the screen, against a golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GoldenPicture.h"
#include "entities/ceTextHolder.h"
#include "game/GameFixture.h"
#include "platform/GfxAdapter.h"
#include "platform/ScopedCapture.h"
#include "render/cRenderer.h"

namespace {

class HintArrowTest : public GameFixture {};

// Regenerate after a deliberate change by copying build/golden-failures/hintarrow.png over it.
TEST_F(HintArrowTest, AHeldHintArrowPointsAtItsPropAboveAScreenText) {
    const std::string command = std::string("'") + MODELTOOL_BINARY + "' rig Data >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::filesystem::path built = std::filesystem::path(QUILLIMET_BUILD_DIR) / "Data";
    for (const char* file :
         {"Textures/gui/main/arrow.otx", "Textures/Fonts/menufont_01.otx", "FontMetrics/menufont_01.ofm"}) {
        std::filesystem::create_directories((std::filesystem::path("Data") / file).parent_path());
        std::filesystem::copy_file(built / file, std::filesystem::path("Data") / file);
    }
    const std::string folder = userRoot.Path() + "/TrevinorGames/Quillimet";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/config.osc") << "screensize 320 240\r\ncustomcursors 0\r\n";
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    const std::string actual = failures + "/hintarrow.png";
    std::filesystem::remove(actual);
    ScopedCapture capture{("200:" + actual).c_str()};
    ScopedEnv headlessRun{"QUILLIMET_HEADLESS", "1"};
    StartOnDevice();
    if (HasFatalFailure()) {
        return;
    }
    // The world as a load builds it, on this thread; then the game runs it.
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 3 -20", "<", "SpawnEntity light LIGHT",
          "> light", "sp Direction 0.4 0.3 1", "<", "SpawnEntity rock STATIC", "> rock", "sp Model test/rig",
          "<"});
    game->RequestState(cGame::STATE_RUNNING);
    ceTextHolder* hint = dynamic_cast<ceTextHolder*>(world->SpawnEntity("hint", "TEXTHOLDER"));
    ASSERT_NE(hint, nullptr);
    hint->Show(true, 3, 0.5f, 1.0f, 0.5f, false, cVector(0.0f, 5.0f, -1.0f), "Here", 1.0f, 0xFFFFFF80u,
               0xFFFF8000u);
    // On the screen, centred across (the 1600-unit widget at x 0) and 900 units down.
    ceTextHolder* banner = dynamic_cast<ceTextHolder*>(world->SpawnEntity("banner", "TEXTHOLDER"));
    ASSERT_NE(banner, nullptr);
    banner->Show(false, 4, 0.5f, 10.0f, 0.5f, true, cVector(0.0f, 900.0f, 0.0f), "Well done", 64.0f,
                 0xFFFFFFFFu, 0xFF40C0FFu);
    for (int i = 0; i < 205; ++i) {
        plat::AdvanceClock(1.0 / 60.0);
        game->Tick();
    }
    EXPECT_EQ(hint->phase, ceTextHolder::PHASE_HOLD);
    EXPECT_EQ(banner->phase, ceTextHolder::PHASE_HOLD);
    EXPECT_TRUE(golden::Matches(actual, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/hintarrow.png"));
}

}  // namespace
