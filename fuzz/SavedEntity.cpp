// Fuzz target: the input (split at CR LF) as one saved entity block applied to a fresh entity in a
// small world with a running level (a bed, a faucet, a funnel, a seed box, a nectar drop, the jars,
// two flower species and a conveyor of waypoints to refer to), then two frames. The entity is a
// "BUG", or, when the first line names the type (the line is not run), a "FLOWER", "ITEM", "JAR" or
// "COLLECTIBLE" beside a restored bug. One game object on the recording display serves the whole
// run; the world (the entities to refer to, its jars and particle systems) is built once and put
// back after every input, once the job thread has run what the input queued. SavedEntity.dict lists
// the lines and property names of the classes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "FuzzGame.h"
#include "FuzzKeptWorld.h"
#include "base/cMatrix.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "engine/cMissingMemoScope.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "platform/Clock.h"
#include "platform/RecordingAdapter.h"
#include "root/cOrbel.h"

namespace {

constexpr int MAX_LINES = 256;
constexpr int FRAMES = 2;

using fuzzgame::WriteFile;

struct Setup {
    Setup() {
        fuzzgame::EnterScratchFolder();
        WriteFile("Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0", 10));
        WriteFile("Data/Scripts/lang0_chars.osc", "");
        WriteFile("Data/Scripts/Bugs/bee.osc", "sp MaxHealth 2\r\nsp CanFly 1\r\n");
        game = fuzzgame::StartGame();
        cLevel* level = NEW cLevel();
        level->SetProperty("DayTime", 0, 100.0f);
        game->SetCurrentLevel(level);
        for (const char* name : {"00", "01"}) {
            ceFlower* species = NEW ceFlower();
            species->SetName(name);
            species->SetProperty("Value", 0, 50.0f);
            game->GetFlowerSpecies().Add(species);
        }
    }

    // The kept world of the game's current world, built for it on first use (a line may have made
    // the game another world).
    cGameWorld* KeptWorld();

    cGame* game;
    fuzzgame::cKeptWorldSlot kept;
};

template <typename T>
T* Spawn(cGameWorld* world, const char* name, const char* className) {
    return dynamic_cast<T*>(world->SpawnEntity(name, className));
}

// The entity class a first line names, with its length and line end; BUG (nothing consumed) else.
const char* BlockClass(const uint8_t* data, size_t size, size_t& skip) {
    for (const char* named : {"FLOWER", "ITEM", "JAR", "COLLECTIBLE"}) {
        const size_t length = std::strlen(named);
        if (size >= length + 2 && std::memcmp(data, named, length) == 0 && data[length] == '\r' &&
            data[length + 1] == '\n') {
            skip = length + 2;
            return named;
        }
    }
    skip = 0;
    return "BUG";
}

// A species load or a class load still queued would run into the cleared world's freed entities.
void WaitForJobs() {
    fuzzgame::WaitForJobs(gEngine->GetJobHandler(), 2000);
}

// What the input's entity refers to: a bed that needs water with its nectar, a faucet, a funnel and
// a seed box, a nectar drop and a conveyor of waypoints whose start parks the first order jar.
void SpawnFixture(cGameWorld* world) {
    if (ceFlower* bed = Spawn<ceFlower>(world, "bed1", "FLOWER")) {
        bed->state = ceFlower::STATE_PLANNED;
        bed->waterTimer = bed->waterTimerMax = 10.0f;  // needs water
        bed->wateringsLeft = 1;
        if (Spawn<ceCollectible>(world, "nectar1", "COLLECTIBLE")) {
            bed->SetStringProperty("Save_NectarID", "nectar1");
        }
    }
    const char* items[][2] = {{"faucet", "faucet"}, {"funnel", "funnel"}, {"box", "seed"}};
    for (const auto& [name, itemClass] : items) {
        if (ceItem* item = Spawn<ceItem>(world, name, "ITEM")) {
            item->SetStringProperty("ItemClass", itemClass);
            item->SetRefNode(item);
            item->seeds = 2;
        }
    }
    if (ceCollectible* drop = Spawn<ceCollectible>(world, "drop", "COLLECTIBLE")) {
        drop->SetClassID(1);
    }
    for (const auto& [name, id, next] : {std::tuple{"wp_end", 0, ""}, std::tuple{"wp_stop", 4, "wp_end"},
                                         std::tuple{"wp_start", 1, "wp_stop"}}) {
        if (cBody* waypoint = world->SpawnEntity(name, "WAYPOINT")) {
            waypoint->SetProperty("JarWaypointID", 0, static_cast<float>(id));
            if (*next) {
                waypoint->Execute(std::string("ConnectTo ").append(next).c_str());
            }
        }
    }
}

cGameWorld* Setup::KeptWorld() {
    return kept.Take(game->GetWorld(), WaitForJobs, SpawnFixture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();
    const fuzzgame::cInputScope input;
    const cMissingMemoScope memo;
    cGameWorld* world = setup->KeptWorld();
    if (!world) {
        return 0;
    }
    ceBug* bug = Spawn<ceBug>(world, "bug", "BUG");
    if (!bug) {
        WaitForJobs();
        setup->kept->Reset(world);
        fuzzgame::ClearLog();
        return 0;
    }
    size_t skip = 0;
    const char* blockClass = BlockClass(data, size, skip);
    cBody* entity = bug;
    if (std::strcmp(blockClass, "BUG") != 0) {
        gInterpreter->ExecuteLine(cString("SetBugClass bee"), bug);  // as a saved world restores it
        entity = world->SpawnEntity("entity", blockClass);
        if (!entity) {
            WaitForJobs();
            setup->kept->Reset(world);
            fuzzgame::ClearLog();
            return 0;
        }
    }
    const cEntityHandle handle = world->GetHandle(entity);

    gInterpreter->SetCurrentModule(entity);
    fuzzgame::RunGatedLines(setup->game, data + skip, size - skip, MAX_LINES);
    world = setup->KeptWorld();  // a line may have made another
    if (!world) {
        return 0;
    }
    gInterpreter->SetCurrentModule(world);
    world->SetupWorld();
    for (int frame = 0; frame < FRAMES; ++frame) {
        world->Update(1.0f / 60.0f, 1.0f / 60.0f);
        world->UpdateTransform(cMatrix(), true);
    }
    // The saved form of what is left, as a saved world would write it.
    if (cBody* left = world->Resolve(handle)) {
        cString script;
        left->WriteScript(script, "", false);
    }
    // Put back before the input ends, so that what it made is freed within it: an input that frees
    // all it takes is not run a second time for libFuzzer's leak check.
    WaitForJobs();
    setup->kept->Reset(world);
    fuzzgame::ClearLog();
    return 0;
}
