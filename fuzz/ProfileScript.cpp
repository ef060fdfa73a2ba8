// Fuzz target: the input as a profile file in a temporary user folder. Loading it, saving, loading
// the saved file and saving again must give the same file twice: what a profile writes reads back
// as written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzScratch.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "game/cProfile.h"
#include "platform/Files.h"

namespace {

// Two shop items, one free and one for sale, and two levels, the second unlocked by the first.
class cFuzzLists : public cProfile::cGameLists {
public:
    cFuzzLists() {
        items[0] = MakeItem("Bin", 0.0f);
        items[1] = MakeItem("Gym", 250.0f);
        levels[0] = MakeLevel("level_1_01");
        levels[1] = MakeLevel("level_1_02");
    }
    int GetLevelCount() const override { return 2; }
    cModule* GetLevel(int index) const override { return levels[index]; }
    int GetPrerequisiteCount(int level) const override { return level == 1 ? 1 : 0; }
    cString GetPrerequisite(int, int) const override { return "level_1_01"; }
    int GetItemPrototypeCount() const override { return 2; }
    cModule* GetItemPrototype(int index) const override { return items[index]; }

private:
    static cModule* MakeItem(const char* name, float price) {
        cModule* item = NEW cModule();
        item->SetName(name);
        item->RegisterProperty("Locked", -1, 0.0f, 0);
        item->RegisterProperty("Price", -1, price, 0);
        return item;
    }
    static cModule* MakeLevel(const char* name) {
        cModule* level = NEW cModule();
        level->SetName(name);
        level->RegisterStringProperty("Type", -1, "", 0);
        return level;
    }

    cModule* items[2];
    cModule* levels[2];
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Made once: a fresh working folder that is also the user data root (in memory where the system has
// a memory file system), and the services.
struct Setup {
    Setup() {
        const std::string pattern = fuzzscratch::Enter();
        setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        // Scratch files, three saves an input: not synced to disk, unless the benchmark's peer asks
        // for the program's own syncs.
        plat::SetSyncedWritesForTesting(fuzzscratch::ProductIo());
        std::filesystem::create_directories("Data");
        std::filesystem::create_directories("TrevinorGames/Quillimet");
        path = pattern + "/TrevinorGames/Quillimet/fuzz.osc";
        console = NEW cConsole();
        console->Init();
        cConsole::SetConsole(console);
        root = NEW cModule();
        fileSystem = NEW cFileSystem();
        lists = new cFuzzLists();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
    }

    std::string path;
    cConsole* console;
    cModule* root;
    cFileSystem* fileSystem;
    cFuzzLists* lists;
    cInterpreter* interpreter;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();

    // One interpreter serves every input, as the game's does; a line may have renamed the root or
    // moved the current module.
    cInterpreter* interpreter = setup->interpreter;
    setup->root->SetName("Root");
    interpreter->SetCurrentModule(setup->root);
    {
        std::ofstream out(setup->path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Every save of a loaded profile gives the same file, an empty player name too.
    std::string saved[3];
    for (std::string& text : saved) {
        // As for a new player, the name is set before the load, which keeps it.
        cProfile* profile = NEW cProfile(setup->lists);
        profile->SetStringProperty("PlayerName", "Fuzz");
        profile->Load("fuzz");
        profile->Save(profile->IsMissionInProgress());
        text = ReadAll(setup->path);
        delete profile;
    }
    for (int i = 0; i < 2; ++i) {
        if (saved[i] != saved[i + 1]) {
            std::fprintf(stderr, "save %d:\n%s\nsave %d:\n%s\n", i + 1, saved[i].c_str(), i + 2,
                         saved[i + 1].c_str());
            std::abort();
        }
    }
    return 0;
}
