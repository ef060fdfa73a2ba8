// The sound manager as the engine root drives it; the device and the channels come with the sound
// subsystem.
#include "sound/cSoundManager.h"

cSoundManager* gSoundManager = nullptr;

cSoundManager::cSoundManager() : hasDevice(false), effectsVolume(1.0f), musicVolume(0.6f) {
    gSoundManager = this;
}

cSoundManager::~cSoundManager() {
    if (gSoundManager == this)
        gSoundManager = nullptr;
}

void cSoundManager::UpdateChannels(float frameTime) {
    (void)frameTime;
}
