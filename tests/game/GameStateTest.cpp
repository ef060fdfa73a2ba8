// The game object's states and start-up: the fades between running and loading, the black curtain
// of quitting, the frames that leave the world alone outside the running state, and the lists and
// the start-up script that InitApplication makes from the files it finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cLoadScreen.h"
#include "game/cProfile.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "platform/LinkTestHelpers.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

namespace {

class GameStateTest : public GameFixture {
protected:
    // One frame of the given length on the manual clock.
    void Frame(double seconds = 0.05) {
        plat::AdvanceClock(seconds);
        quitTick = game->Tick();
    }
    // Frames until the state is in force; the seconds they took, or -1 after 10 s.
    double FramesUntil(int state, double step = 0.05) {
        double seconds = 0.0;
        while (game->GetCurrentState() != state) {
            if (seconds > 10.0) {
                return -1.0;
            }
            Frame(step);
            seconds += step;
        }
        return seconds;
    }
    // In the running state, with the start-up curtain lifted.
    void Running() {
        game->RequestState(cGame::STATE_RUNNING);
        ASSERT_GE(FramesUntil(cGame::STATE_RUNNING), 0.0);
        Frames(2.5);
    }
    void Frames(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.05) {
            Frame();
        }
    }
    // A level of a 300 s day in play, its clock running for a second.
    cLevel* DayInPlay() {
        Start();
        Load({});
        cLevel* level = NEW cLevel();
        game->SetCurrentLevel(level);
        gInterpreter->ExecuteLine("sp DayTime 300", level);
        gInterpreter->ExecuteLine("starttimer", level);
        Running();
        world->GetGameInterface()->SetMode(cGameInterface::MODE_PLAY);
        Frames(1.0);
        return level;
    }
    cFader* Middle() const { return gInterface->GetMiddleFader(); }
    cFader* Top() const { return gInterface->GetTopFader(); }

    bool quitTick = false;
};

TEST_F(GameStateTest, TheFirstRequestCompletesTheNextFrameWithoutAFadeIn) {
    for (int state : {cGame::STATE_RUNNING, cGame::STATE_LOADING}) {
        SCOPED_TRACE(state);
        Start();
        game->RequestState(state);
        Frame();
        EXPECT_EQ(game->GetCurrentState(), cGame::STATE_NONE);
        EXPECT_NE(Middle()->GetState(), cFader::STATE_FADING_IN);
        Frame();
        EXPECT_EQ(game->GetCurrentState(), state);
        EXPECT_EQ(game->GetLoadScreen()->IsShown(), state == cGame::STATE_LOADING);
        delete game;
        game = nullptr;
    }
}

TEST_F(GameStateTest, LoadingAndBackFadeThroughWhiteEachWayAndTheLoadScreenFollows) {
    Start();
    Running();
    game->RequestState(cGame::STATE_LOADING);
    Frame();
    EXPECT_EQ(Middle()->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Middle()->GetState(), cFader::STATE_FADING_IN);
    const double in = FramesUntil(cGame::STATE_LOADING);
    EXPECT_GE(in, 0.65);
    EXPECT_LE(in, 0.85);
    EXPECT_TRUE(game->GetLoadScreen()->IsShown());
    EXPECT_EQ(Middle()->GetState(), cFader::STATE_FADING_OUT);

    Frames(1.0);  // as long as a build takes at least
    game->RequestState(cGame::STATE_RUNNING);
    const double back = FramesUntil(cGame::STATE_RUNNING);
    EXPECT_GE(back, 0.65);
    EXPECT_LE(back, 0.85);
    EXPECT_FALSE(game->GetLoadScreen()->IsShown());
    EXPECT_EQ(Middle()->GetState(), cFader::STATE_FADING_OUT);
    Frames(0.75);
    EXPECT_FALSE(Middle()->IsVisible()) << "the curtain lifts within 0.7 s";
}

TEST_F(GameStateTest, EditModeFadesInAHundredthOfASecond) {
    Start();
    Running();
    world->SetEditorMode(true);
    game->RequestState(cGame::STATE_LOADING);
    EXPECT_LE(FramesUntil(cGame::STATE_LOADING, 0.005), 0.03);
}

TEST_F(GameStateTest, RequestingTheStateInForceChangesNothing) {
    Start();
    Running();
    game->RequestState(cGame::STATE_RUNNING);
    Frame();
    EXPECT_FALSE(game->IsTransitionStarted());
    EXPECT_NE(Middle()->GetState(), cFader::STATE_FADING_IN);
    EXPECT_EQ(game->GetCurrentState(), cGame::STATE_RUNNING);
}

TEST_F(GameStateTest, QuittingDrawsABlackCurtainForASecondThenEnds) {
    Start();
    Running();
    gInterpreter->ExecuteLine("quit", game);
    Frame();
    EXPECT_EQ(Top()->GetColor(), 0xFF000000u);
    EXPECT_EQ(Top()->GetState(), cFader::STATE_FADING_IN);
    EXPECT_FALSE(game->IsQuitting());
    const double seconds = FramesUntil(cGame::STATE_QUITTING);
    EXPECT_GE(seconds, 0.95);
    EXPECT_LE(seconds, 1.15);
    EXPECT_TRUE(game->IsQuitting());
    EXPECT_TRUE(quitTick);
}

TEST_F(GameStateTest, ASecondQuitRequestEndsAtOnce) {
    Start();
    Running();
    game->RequestQuit();
    EXPECT_FALSE(game->IsQuitting());
    game->RequestQuit();
    EXPECT_TRUE(game->IsQuitting());
    EXPECT_NE(game->GetCurrentState(), cGame::STATE_QUITTING);
}

// The job thread only stores its request; the main thread's next frame starts the new transition
// afresh, here the black curtain in place of the white one it was fading in.
TEST_F(GameStateTest, ARequestFromAnotherThreadMidTransitionRestartsIt) {
    Start();
    Running();
    game->RequestState(cGame::STATE_LOADING);
    Frame();
    Frame();
    ASSERT_TRUE(game->IsTransitionStarted());
    std::thread other([this] { game->RequestState(cGame::STATE_QUITTING); });
    other.join();
    Frame();
    EXPECT_EQ(Top()->GetState(), cFader::STATE_FADING_IN);
    EXPECT_EQ(game->GetCurrentState(), cGame::STATE_RUNNING);
    const double seconds = FramesUntil(cGame::STATE_QUITTING);
    EXPECT_GE(seconds, 0.9);
}

TEST_F(GameStateTest, ARequestBackToTheStateInForceMidFadeLiftsTheCurtain) {
    Start();
    Running();
    game->RequestState(cGame::STATE_LOADING);
    Frame();
    Frame();
    ASSERT_EQ(Middle()->GetState(), cFader::STATE_FADING_IN);
    std::thread other([this] { game->RequestState(cGame::STATE_RUNNING); });
    other.join();
    Frame();
    EXPECT_EQ(Middle()->GetState(), cFader::STATE_FADING_OUT);
    EXPECT_FALSE(game->IsTransitionStarted());
    Frames(1.0);
    EXPECT_EQ(game->GetCurrentState(), cGame::STATE_RUNNING);
    EXPECT_FALSE(Middle()->IsVisible());
}

TEST_F(GameStateTest, NoEntityOrLevelUpdateOutsideTheRunningState) {
    Start();
    Load({"SpawnEntity probe PROBE"});
    cProbe* probe = Find<cProbe>("probe");
    ASSERT_NE(probe, nullptr);
    cLevel* level = NEW cObservedLevel();
    game->SetCurrentLevel(level);
    Running();
    Frame();
    ASSERT_FALSE(probe->calls.empty());
    const float dayTime = level->GetProperty("DayTime");
    for (int state : {cGame::STATE_LOADING, cGame::STATE_QUITTING}) {
        SCOPED_TRACE(state);
        game->RequestState(state);
        ASSERT_GE(FramesUntil(state), 0.0);
        const size_t calls = probe->calls.size();
        Frame();
        Frame();
        EXPECT_EQ(probe->calls.size(), calls);
        if (state == cGame::STATE_LOADING) {
            EXPECT_EQ(level->GetProperty("DayTime"), dayTime) << "no level update";
            game->RequestState(cGame::STATE_RUNNING);
            ASSERT_GE(FramesUntil(cGame::STATE_RUNNING), 0.0);
        }
    }
}

// A pause of any length keeps the day's clock. The frames on the pause page move nothing; and the
// first frame after Continue, when it comes long after the frame before (the machine or the process
// stalled, as it can during minutes on the pause page), moves the day no more than it moves the
// world, which drops such a frame: the day does not end with minutes left on the clock.
TEST_F(GameStateTest, APauseOfAnyLengthAndAStalledFrameKeepTheDaysClock) {
    cLevel* level = DayInPlay();
    const float running = level->GetProperty("DayTime");
    ASSERT_LT(running, 300.0f) << "the clock runs in play";

    world->SetPaused(true);
    for (int i = 0; i < 56; ++i) {
        Frame(5.0);  // 4.6 minutes on the pause page, at a frame every 5 s
    }
    Frame(0.05);
    EXPECT_FLOAT_EQ(level->GetProperty("DayTime"), running);
    world->SetPaused(false);  // Continue
    Frame(276.0);             // a stalled frame
    Frame(0.05);
    EXPECT_NEAR(level->GetProperty("DayTime"), running, 0.1f);
    Frame(0.2);  // a frame the world still plays moves the day by as much
    EXPECT_NEAR(level->GetProperty("DayTime"), running - 0.2f, 0.11f);
}

// On a machine that draws three frames a second the day runs as the wall clock does: each frame is
// longer than the world plays at once, and dropping every one of them would stand the field still
// for good. A stall among them still moves nothing.
TEST_F(GameStateTest, ASlowMachinesDayRunsAtItsOwnPace) {
    cLevel* level = DayInPlay();
    Frame(0.3);  // the first long frame after short ones reads as a stall
    const float from = level->GetProperty("DayTime");
    for (int i = 0; i < 10; ++i) {
        Frame(0.3);
    }
    EXPECT_NEAR(level->GetProperty("DayTime"), from - 3.0f, 0.05f) << "the day's clock stood still";
    const float beforeStall = level->GetProperty("DayTime");
    Frame(30.0);  // a stall
    Frame(0.3);
    EXPECT_NEAR(level->GetProperty("DayTime"), beforeStall, 0.01f);
}

// While loading, the in-game interface is out of the interface layer's list, with no pointer of the
// layer into it, and the world's layer out of the renderer's; both come back in the running state.
TEST_F(GameStateTest, LoadingParksTheWorldsLayerAndInterface) {
    Start();
    Load({});
    Running();
    cInterfaceObject* hud = world->GetGameInterface();
    auto listed = [](cLayer* layer, cBody* body) {
        for (int i = 0; i < layer->GetBodyCount(); ++i) {
            if (layer->GetBody(i) == body) {
                return true;
            }
        }
        return false;
    };
    auto drawn = [&] {
        for (int i = 0; i < gRenderer->GetLayerCount(); ++i) {
            if (gRenderer->GetLayer(i) == world->GetLayer()) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(listed(gInterface, hud));
    ASSERT_TRUE(drawn());
    gInterface->SetFocusWidget(hud);
    game->RequestState(cGame::STATE_LOADING);
    ASSERT_GE(FramesUntil(cGame::STATE_LOADING), 0.0);
    EXPECT_FALSE(listed(gInterface, hud));
    EXPECT_FALSE(drawn());
    EXPECT_EQ(gInterface->GetFocusWidget(), nullptr);
    EXPECT_EQ(gInterface->GetParkedWidget(), hud);
    game->RequestState(cGame::STATE_RUNNING);
    ASSERT_GE(FramesUntil(cGame::STATE_RUNNING), 0.0);
    EXPECT_TRUE(listed(gInterface, hud));
    EXPECT_TRUE(drawn());
}

// ---- Start-up ------------------------------------------------------------------------------------

class GameStartTest : public GameFixture {
protected:
    // Files of one folder that each echo their own name when run.
    void EchoFiles(const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            WriteBytes(folder + "/" + name, "echo \"ran " + name + "\"\r\n");
        }
    }
    std::vector<std::string> Ran() const {
        std::vector<std::string> ran;
        for (const std::string& line : Lines()) {
            const size_t at = line.find("ran ");
            if (at != std::string::npos) {
                ran.push_back(line.substr(at + 4));
            }
        }
        return ran;
    }
    static std::vector<std::string> Names(const cSearchableArray& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.push_back(list[i]->GetName().GetText());
        }
        return names;
    }
};

// The search ignores case in its wildcards, skips folders and sorts ignoring case; the lists keep
// their entries sorted by name.
TEST_F(GameStartTest, LevelsAndItemsAreTakenInTheSearchesOrder) {
    for (const std::string folder : {"Data/Scripts/Levels", "Data/Scripts/Items"}) {
        EchoFiles(folder, {"b.osc", "A.OSC", "C.osc", "c.osc.bak"});
        std::filesystem::create_directories(folder + "/d.osc");
    }
    Start();
    const std::vector<std::string> expected = {"A.OSC", "b.osc", "C.osc", "A.OSC", "b.osc", "C.osc"};
    EXPECT_EQ(Ran(), expected);
    EXPECT_EQ(Names(game->GetLevels()), (std::vector<std::string>{"A", "C", "b"}));
    EXPECT_EQ(Names(game->GetItemClasses()), (std::vector<std::string>{"A", "C", "b"}));
}

TEST_F(GameStartTest, EveryProfileFileLoadsAndThoseBeyondEightAreNamed) {
    for (int files : {0, 7, 8, 9}) {
        SCOPED_TRACE(files);
        std::filesystem::remove_all(UserFolder());
        for (int i = 0; i < files; ++i) {
            WriteBytes(UserFolder() + "/profile" + std::to_string(i) + ".osc", "sp PlayerName p\r\n");
        }
        Start();
        EXPECT_EQ(game->GetProfiles().GetCount(), files);
        // The ninth is named once, by the menus that have no button for it.
        int named = 0;
        for (const std::string& line : Lines()) {
            named += line.find("'profile8'") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(named, files == 9 ? 1 : 0);
        EXPECT_EQ(Logged("Warning: Profile 'profile8' has no button: the menus hold 8."), files == 9);
        delete game;
        game = nullptr;
    }
}

TEST_F(GameStartTest, TheEightFlowerSpeciesAreNamedByTwoDigits) {
    Start();
    EXPECT_EQ(Names(game->GetFlowerSpecies()),
              (std::vector<std::string>{"00", "01", "02", "03", "04", "05", "06", "07"}));
}

TEST_F(GameStartTest, TheStartUpScriptIsTheEditorsOneWhenItsSocketAnswers) {
    WriteBytes("Data/scripts/init.osc", "echo \"ran init\"\r\n");
    WriteBytes("Data/scripts/initeditor.osc", "echo \"ran initeditor\"\r\n");
    Start();
    EXPECT_EQ(Ran(), std::vector<std::string>{"init"});
    delete game;
    game = nullptr;
    plat::DisconnectEditor();

    TestEditor editor(runtime.Path() + "/editor.sock");
    ASSERT_TRUE(editor.IsListening());
    Start();
    EXPECT_EQ(Ran(), std::vector<std::string>{"initeditor"});
}

}  // namespace
