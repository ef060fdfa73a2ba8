// Real input in-process: events injected as the devices make them take the pump, the window
// procedure, the interface and the in-game interface to the world's picking.
#include <gtest/gtest.h>

#include "entities/ceMouseDetectorSphere.h"
#include "game/GameFixture.h"
#include "game/cScriptedClick.h"
#include "gui/cInterface.h"
#include "platform/MessagePump.h"
#include "platform/TestInput.h"
#include "root/WindowProc.h"

namespace {

class RealInputTest : public GameFixture {};

TEST_F(RealInputTest, ThePointerHoversASphereAndAPressClicksIt) {
    Start();
    gInterface->SetClientSize(1280, 800);  // the window's pixels are the screen's
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity ball MOUSEDETECTORSPHERE", "> ball", "sp Position 60 45 0", "sp Radius 3", "<"});
    game->RequestState(cGame::STATE_RUNNING);
    // Every waiting message through the window procedure, then one frame of the game.
    auto tick = [this] {
        plat::Message message;
        while (plat::PeekMessage(message)) {
            WindowProc(message);
        }
        plat::AdvanceClock(0.02);
        game->Tick();
    };
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    ceMouseDetectorSphere* ball = Find<ceMouseDetectorSphere>("ball");
    ASSERT_NE(ball, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(cScriptedClick::Project(*world, ball->GetWorldMatrix().GetTranslation(), px, py));
    ASSERT_TRUE(plat::InjectMouseMove(px, py));
    int steps = 0;
    while (!ball->IsHovered() && steps < 10) {
        tick();
        steps++;
    }
    EXPECT_LE(steps, 3) << "hovered within three steps";
    ASSERT_TRUE(plat::InjectMouseButton(0, true));
    tick();
    ASSERT_TRUE(plat::InjectMouseButton(0, false));
    tick();
    EXPECT_TRUE(ball->TestAndClearClicked()) << "the press on the bare view reached the world";
}

}  // namespace
