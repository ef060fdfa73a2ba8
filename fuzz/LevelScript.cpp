// Fuzz target: the input (split at CR LF) as a level script on a fresh current level whose world is
// then set up (the first run of its queue), 3 frames of the level in play, then the level written
// as script and loaded from that text as a saved game into another fresh level. One
// game object on the recording display serves the whole run, in a temporary working folder made once;
// the world (its jars, particle systems and items) is built once and put back after every input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzGame.h"
#include "FuzzKeptWorld.h"
#include "base/cMatrix.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "engine/cMissingMemoScope.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "platform/Clock.h"
#include "platform/RecordingAdapter.h"

namespace {

constexpr int MAX_LINES = 512;
constexpr int FRAMES = 3;
const char* const SAVED = "fuzz_level";

using fuzzgame::WriteFile;

struct Setup {
    Setup() {
        const std::string pattern = fuzzgame::EnterScratchFolder();
        savedPath = pattern + "/TrevinorGames/Quillimet/" + SAVED + ".osc";
        WriteFile("Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0TWO\0a\nb\0", 18));
        WriteFile("Data/Scripts/lang0_chars.osc", "");
        WriteFile("Data/Scripts/Bugs/bee.osc", "sp MaxHealth 2\r\nsp CanFly 1\r\n");
        WriteFile("Data/Scripts/Items/meter.osc", "sp ItemClass meter\r\nsp WorldID all\r\n");
        WriteFile("Data/Scripts/Items/seedbox.osc",
                  "sp ItemClass seed\r\nsp ItemLevel 1\r\nsp Save_Seeds 3\r\nsp WorldID all\r\n");
        game = fuzzgame::StartGame();
        FreshLevel();
    }

    // The kept world of the game's current world (a line may have made the game another world).
    cGameWorld* KeptWorld() {
        return kept.Take(game->GetWorld(), [this] { WaitForJobs(); });
    }

    // As a load does, which runs as a job after those already queued: no class load still runs on an
    // entity that clearing the world deletes.
    void WaitForJobs() const {
        while (!fuzzgame::WaitForJobs(game->GetJobHandler(), 1000)) {
        }
    }
    // A fresh level in place of the game's current one.
    cLevel* FreshLevel() {
        delete game->GetCurrentLevel();
        cLevel* level = NEW cLevel();
        game->SetCurrentLevel(level);
        return level;
    }

    cGame* game;
    std::string savedPath;
    fuzzgame::cKeptWorldSlot kept;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();
    const fuzzgame::cInputScope input;
    const cMissingMemoScope memo;
    if (!setup->KeptWorld()) {
        return 0;
    }

    cLevel* level = setup->FreshLevel();
    fuzzgame::RunGatedLines(setup->game, data, size, MAX_LINES, level);
    cGameWorld* world = setup->KeptWorld();
    level = setup->game->GetCurrentLevel();
    if (!world) {
        return 0;
    }
    setup->WaitForJobs();
    if (!level) {
        setup->kept->Reset(world);
        fuzzgame::ClearLog();
        return 0;
    }

    world->SetupWorld();  // runs the level's first queued lines
    // Into play as the game starts a level: the start empties the HUD's hint box, so that what an
    // input's talk left there waits for no later input (each line it kept was a block the input
    // left behind, and a heap scan for leaks).
    if (cGameInterface* hud = world->GetGameInterface()) {
        hud->SetMode(cGameInterface::MODE_START);
        hud->SetMode(cGameInterface::MODE_PLAY);
    }
    for (int frame = 0; frame < FRAMES && setup->game->GetCurrentLevel() == level; ++frame) {
        level->Update(0.02f);
        world->Update(0.02f, 0.02f);
        world->UpdateTransform(cMatrix(), true);
    }
    level = setup->game->GetCurrentLevel();
    if (level) {
        cString written;
        level->WriteScript(written, cString(), false);
        WriteFile(setup->savedPath, written.GetText());
        setup->FreshLevel()->Load(SAVED, true);
    }
    // Put back before the input ends, so that what it made is freed within it: an input that frees
    // all it takes is not run a second time for libFuzzer's leak check. The loaded level (its
    // scripts, hints and orders) goes too.
    setup->WaitForJobs();
    setup->FreshLevel();
    setup->kept->Reset(world);
    fuzzgame::ClearLog();
    return 0;
}
