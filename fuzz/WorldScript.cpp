// Fuzz target: the input (split at CR LF) as a world script on a set-up world, then 2 frames of
// the world with clicks, then the world saved and its save run on the world put back as it was
// built (a save already read back on it is not read again: the same text on the same world runs the
// same way). A started level with a player's profile gives the world its field items. One game object
// on the recording display serves the whole run, in a temporary working folder made once; the world
// (its jars, particle systems and items) is built once and put back after every input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzGame.h"
#include "FuzzKeptWorld.h"
#include "base/cMatrix.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cMissingMemoScope.h"
#include "entities/ceItem.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cWorldScript.h"
#include "gui/cInterfaceObject.h"
#include "platform/Clock.h"
#include "platform/RecordingAdapter.h"

namespace {

constexpr int MAX_LINES = 512;
constexpr int FRAMES = 2;
constexpr float FRAME_TIME = 0.04f;  // four physics steps

using fuzzgame::WriteFile;

// A player's profile for the shop: item states and money, fresh for every input. A state only
// asked for is not stored, and the states are emptied as an input ends, so that the input frees them.
class cFuzzProfile : public cModule, public ceItem::cProfileAccess {
public:
    cFuzzProfile() { RegisterProperty("TotalMoney", -1, 100.0f, 0); }
    cModule* GetProfile() override { return this; }
    int GetItemState(const cString& itemName) override {
        const auto found = states.find(itemName.GetText());
        return found == states.end() ? 0 : found->second;
    }
    void SetItemState(const cString& itemName, int state) override { states[itemName.GetText()] = state; }
    std::map<std::string, int> states;
};

// The saved forms already read back, as 64-bit hashes in a table made once (an input that adds one
// allocates nothing, so it is not run again for libFuzzer's leak check). When half full it takes no
// more and every further save is read back.
class cReadForms {
public:
    cReadForms() : slots(SLOTS, 0) {}
    // True when the text was seen before; else it is noted (while there is room).
    bool Seen(const std::string& text) {
        const uint64_t hash = std::hash<std::string_view>()(text) | 1;  // 0 marks a free slot
        size_t slot = hash & (SLOTS - 1);
        while (slots[slot] != 0) {
            if (slots[slot] == hash) {
                return true;
            }
            slot = (slot + 1) & (SLOTS - 1);
        }
        if (used < SLOTS / 2) {
            slots[slot] = hash;
            ++used;
        }
        return false;
    }

private:
    static constexpr size_t SLOTS = size_t(1) << 18;
    std::vector<uint64_t> slots;
    size_t used = 0;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Setup {
    Setup() {
        savePath = fuzzgame::EnterScratchFolder() + "/TrevinorGames/Quillimet/fuzzsave.osc";
        WriteFile("Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0", 10));
        WriteFile("Data/Scripts/lang0_chars.osc", "");
        WriteFile("Data/Scripts/Bugs/bee.osc", "sp MaxHealth 2\r\nsp CanFly 1\r\n");
        WriteFile("Data/Scripts/Items/seedbox.osc",
                  "sp ItemClass seed\r\nsp ItemLevel 1\r\nsp Save_Seeds 3\r\n");
        // Items of every world, built with a model that has the ref node and the class nodes (no hive:
        // its bees load their class as jobs, one per pause of the job thread).
        WriteFile("Data/Models/fuzz/item.o3dt",
                  "*ROOT item_root\r\n*PARENT Scene_Root\r\n*BONE ref_top\r\n*NEUTRALPOS 0 10 0\r\n"
                  "*PARENT item_root\r\n*BONE slot_a\r\n*PARENT item_root\r\n*BONE water_flow\r\n"
                  "*PARENT item_root\r\n");
        const char* const items[][2] = {{"gym_f", "gym"},
                                        {"meter_f", "meter"},
                                        {"pots_f", "container"},
                                        {"bin_f", "bin"},
                                        {"faucet_w4", "faucet"}};
        for (const auto& item : items) {
            WriteFile(std::string("Data/Scripts/Items/") + item[0] + ".osc",
                      std::string("sp WorldID all\r\nsp Model fuzz/item\r\nsp ItemLevel 1\r\nsp RefSize 3\r\n"
                                  "sp ItemClass ") +
                          item[1] + "\r\n");
        }
        // Every species grows fast enough for the frames to pass its timers.
        for (int n = 1; n <= 9; ++n) {
            WriteFile(
                "Data/Scripts/Flowers/flower_0" + std::to_string(n) + ".osc",
                "sp CompostNeed 1\r\nsp WaterNeed 1\r\nsp RewaterNeed 1\r\nsp Nectars 1\r\n"
                "sp NectarMidTime 0.03\r\nsp WaterMidTime 0.03\r\nsp WaterTime 0.06\r\nsp GrowTime 0.03\r\n"
                "sp Bloomings 2\r\nsp ScaleFactor 1\r\nsp ExtraSeedChance 50\r\n");
        }
        game = fuzzgame::StartGame();
        ceItem::SetProfileAccess(&profile);
        FreshLevel();
    }

    // The kept world of the game's current world (a line may have made the game another world).
    cGameWorld* KeptWorld() { return kept.Take(game->GetWorld()); }

    // A fresh started level in place of the game's current one: a line may have loaded another.
    void FreshLevel() {
        delete game->GetCurrentLevel();
        cLevel* level = NEW cLevel();
        level->skipLock = true;
        game->SetCurrentLevel(level);
    }

    cGame* game;
    std::string savePath;
    cReadForms readForms;
    cFuzzProfile profile;
    fuzzgame::cKeptWorldSlot kept;
};

// Jobs the last input queued for its bugs run before their bugs are deleted. The wait is bounded
// all the same: the job thread is the game's.
void WaitForBugJobs(cGame* game) {
    fuzzgame::WaitForJobs(game->GetJobHandler(), 300);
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
    setup->profile.states.clear();
    setup->profile.SetProperty("TotalMoney", 0, 100.0f);
    setup->FreshLevel();
    gInterpreter->SetCurrentModule(world);
    fuzzgame::RunGatedLines(setup->game, data, size, MAX_LINES);
    world = setup->KeptWorld();
    if (!world) {
        return 0;
    }
    gInterpreter->SetCurrentModule(world);
    world->SetupWorld();

    for (int frame = 0; frame < FRAMES; ++frame) {
        world->Update(FRAME_TIME, FRAME_TIME);
        world->UpdateTransform(cMatrix(), true);
        world->HandleEvent(nullptr, cInterfaceObject::EVENT_MOUSEDOWN, 0, static_cast<float>(frame % 3), 0.0f,
                           0);
    }

    // The world as the game saves it, read back by the world build's runner on the world as built.
    if (setup->game->SaveWorld("fuzzsave", true) && !setup->readForms.Seen(ReadAll(setup->savePath))) {
        WaitForBugJobs(setup->game);
        setup->kept->Reset(world);
        cFS_File* file = gFileSystem->Open("@TrevinorGames\\Quillimet\\fuzzsave.osc");
        cWorldScript::Run(world, file);
        gFileSystem->Close(file);
        gInterpreter->SetCurrentModule(world);
        world->SetupWorld();
    }
    // Put back before the input ends, so that what it made is freed within it: an input that frees
    // all it takes is not run a second time for libFuzzer's leak check.
    WaitForBugJobs(setup->game);
    setup->kept->Reset(world);
    setup->profile.states.clear();
    fuzzgame::ClearLog();
    return 0;
}
