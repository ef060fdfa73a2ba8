// Program entry: creates the game object, starts the engine, turns the message loop with a frame
// of the engine whenever no message is pending, shuts down, and last opens the farewell link.
#include "game/cGame.h"
#include "platform/Files.h"
#include "platform/MemoryPages.h"
#include "platform/MessagePump.h"
#include "platform/QuitSignals.h"
#include "platform/UrlFile.h"
#include "root/WindowProc.h"
#include "root/cOrbel.h"

int main() {
    plat::ReturnLargeBlocksToSystem();
    plat::InstallQuitSignals();  // SIGTERM and SIGINT: quit as a window close does
    cGame* game = NEW cGame();
    gEngine->Init();

    // Every pending message is handled before each frame; there is no frame cap here.
    int exitCode = 0;
    plat::Message message;
    for (;;) {
        if (plat::PeekMessage(message)) {
            if (message.type == plat::MessageType::QUIT) {
                exitCode = message.exitCode;
                break;
            }
            WindowProc(message);
            continue;
        }
        if (gEngine->Tick()) {
            exitCode = 0;
            break;
        }
    }

    gEngine->Shutdown();
    delete game;

    if (plat::FileExists("postgame.url")) {
        plat::OpenUrlFile("postgame.url");
    }
    return exitCode;
}
