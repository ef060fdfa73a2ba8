// cSoundManager: the sound device and its 32 channels. So far only the part the engine root
// drives; without a device every call is ignored but the volume settings are kept.
#pragma once

#include "base/cTracked.h"

class cSoundManager : public cTracked {
public:
    static constexpr int CHANNEL_COUNT = 32;

    cSoundManager();
    ~cSoundManager();

    bool HasDevice() const { return hasDevice; }
    void SetEffectsVolume(float value) { effectsVolume = value; }
    void SetMusicVolume(float value) { musicVolume = value; }
    float GetEffectsVolume() const { return effectsVolume; }
    float GetMusicVolume() const { return musicVolume; }
    void UpdateChannels(float frameTime);

private:
    bool hasDevice;
    float effectsVolume;  // 0 .. 1
    float musicVolume;    // 0 .. 1
};

extern cSoundManager* gSoundManager;
