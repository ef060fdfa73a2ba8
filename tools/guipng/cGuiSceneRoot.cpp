/*
 * Runs the scene's build function once start-up has made an interface; without one it logs an
 * error and leaves built false, so main exits with 1.
 */
#include "cGuiSceneRoot.h"

#include "engine/cConsole.h"
#include "gui/cInterface.h"

cGuiSceneRoot::cGuiSceneRoot(const GuiScene& scene) : scene(scene) {
    SetName(cString("GuiPng"));
    type = "GUIPNG";
    applicationName = "guipng";
}

cGuiSceneRoot::~cGuiSceneRoot() {
    Shutdown();
}

void cGuiSceneRoot::InitApplication() {
    cInterface* ui = GetInterface();
    if (ui == nullptr) {
        Log(cString("No interface: the display was not created."), LOG_ERROR);
        return;
    }
    scene.build(*ui);
    built = true;
}
