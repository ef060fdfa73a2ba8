// cSoundManager: the sound device, the cache of decoded effects and the 32 channels: channel 0
// streams the music, channels 1-31 play effects. Without a device (none could be opened) every
// call does nothing and every query answers null or 0. It has no thread of its
// own: the engine root calls Update once per frame. Its calls hold the manager's lock, which code on
// another thread (the world clearing its ambient loops during a load) takes around its channel calls.
#pragma once

#include <mutex>

#include "base/cSearchableArray.h"
#include "base/cString.h"
#include "base/cTracked.h"
#include "platform/SoundDevice.h"

class cSoundChannel;
class cSoundData;

class cSoundManager : public cTracked {
public:
    static constexpr int CHANNEL_COUNT = 32;
    static constexpr float MUSIC_SCALE = 0.75f;  // the music master is the setting times this

    cSoundManager();  // the real output
    explicit cSoundManager(plat::SoundBackend backend);
    ~cSoundManager();

    bool HasDevice() const { return !noDevice; }

    cSoundChannel* PlaySound(const cString& name, float volume, float pan, float pitch, bool loop);
    void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int startPosition);
    void SetEffectsVolume(float setting);
    void SetMusicVolume(float setting);
    float GetEffectsVolume() const;
    float GetMusicVolume() const;
    cSoundChannel* GetMusicChannel() const;
    cSoundChannel* GetFreeEffectChannel() const;
    cSoundChannel* GetChannel(int index) const;  // 0 .. 31, null without a device
    // The effect "Data/Audio/<name>.ogg", decoded and cached on first use; null when it is missing
    // or not usable (then the next call tries the file again).
    cSoundData* GetSoundData(const cString& name);
    void Update(float dt);  // seconds

    plat::SoundDevice* GetDevice() const { return device; }  // null without a device
    std::recursive_mutex& GetLock() { return lock; }

private:
    void Create(plat::SoundBackend backend);

    cSearchableArray cache;                  // cSoundData, by name; owns them
    cSoundChannel* channels[CHANNEL_COUNT];  // owned; 0 music, 1-31 effects
    plat::SoundDevice* device;               // owned
    bool noDevice;
    std::recursive_mutex lock;  // serialises the calls above and the channel calls of other threads
};

extern cSoundManager* gSoundManager;
