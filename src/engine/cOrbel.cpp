// The engine root. Start-up, the frame tick and shutdown come with the program shell; for now the
// root exists as the module that scripts and services reach through gEngine.
#include "engine/cOrbel.h"

#include "platform/Files.h"

cOrbel* gEngine = nullptr;

cOrbel::cOrbel()
    : screenWidth(0), screenHeight(0), windowed(false), customCursors(true), resetPending(false),
      active(false), quit(false), displayCreated(false), renderer(nullptr), fileSystem(nullptr),
      console(nullptr), jobHandler(nullptr), interface(nullptr), interpreter(nullptr), consoleView(nullptr),
      lastCounter(0), nowCounter(0), lastTick(0), nowTick(0), useTickCount(false), counterFrequency(1),
      applicationName("Orbel"), soundManager(nullptr), visible(true), editorBuffer(nullptr),
      effectsVolume(1.0f), musicVolume(0.6f) {
    gEngine = this;
}

cOrbel::~cOrbel() {
    if (gEngine == this)
        gEngine = nullptr;
}

void cOrbel::ExecuteCommand(cCommand* command) {
    cModule::ExecuteCommand(command);
}

void cOrbel::RegisterCommands() {}

void cOrbel::SendToEditor(const cString& name, const void* data, int size) {
    (void)name;
    (void)data;
    (void)size;
}

cString cOrbel::GetUserPath() const {
    return cString(plat::GetUserDataRoot().c_str());
}

cOrbel* cOrbel::GetEngine() {
    return gEngine;
}

bool cOrbel::IsEditorRunning() const {
    return false;
}
