// cGame: the application object, the engine root specialised for the game. So far it names the
// application, keeps the engine's commands working and runs the start-up script; the world, the
// menus, the levels and the profiles join it as the game is built.
#pragma once

#include "base/cSearchableArray.h"
#include "root/cOrbel.h"

class cGame : public cOrbel {
public:
    cGame();
    ~cGame() override;  // shuts the engine down first, so this class's ShutdownApplication runs

    void ExecuteCommand(cCommand* command) override;
    void InitApplication() override;
    void ShutdownApplication() override;
    void RequestQuit() override;
    void RegisterCommands() override;

    cSearchableArray profiles;  // cProfile*, one per profile file of the user folder, by name; owned

private:
    void LoadProfiles();  // a profile for every "profile?.osc" of the user folder
};
