// cGame: the game's start-up, shutdown and commands on top of the engine root.
#include "game/cGame.h"

#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "game/cProfile.h"
#include "platform/Files.h"

namespace {

const char* const INIT_FILE = "scripts/init.osc";
const char* const INIT_SCRIPT = "scripts/init";

}  // namespace

cGame::cGame() {
    SetName(cString("Game"));
    type = "GAME";
    applicationName = "Quillimet";
}

cGame::~cGame() {
    Shutdown();
}

void cGame::RegisterCommands() {
    cOrbel::RegisterCommands();
}

void cGame::ExecuteCommand(cCommand* command) {
    cOrbel::ExecuteCommand(command);
}

void cGame::InitApplication() {
    // Without its start-up script the game starts as it is, but says which file it missed: a
    // missing Data folder otherwise leaves a headless run idling with no sign why.
    if (!gFileSystem || !gInterpreter) {
        return;
    }
    LoadProfiles();
    cFS_File* file = gFileSystem->Open(INIT_FILE);
    const bool exists = file->Exists();
    const cString path = file->GetFullPath();
    gFileSystem->Close(file);
    if (exists) {
        gInterpreter->RunFile(cString(INIT_SCRIPT), nullptr);
    } else {
        Log("Cannot read start-up script '" + path + "'.", LOG_MISSING);
    }
}

void cGame::ShutdownApplication() {
    profiles.DeleteAll();
}

void cGame::LoadProfiles() {
    const cString pattern = cFileSystem::GetUserDataRoot() + "/TrevinorGames\\Quillimet\\profile?.osc";
    for (const std::string& file : plat::FindFiles(pattern.GetText())) {
        const cString name(file.data(), static_cast<int>(file.size()) - 4);  // without ".osc"
        cProfile* profile = NEW cProfile();
        profile->Load(name);
        profiles.Add(profile);
    }
}

void cGame::RequestQuit() {
    // No quit sequence exists yet: the first request ends the program.
    quit = true;
}
