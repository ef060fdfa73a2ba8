// cSoundManager: start-up of the device and the channels, the effect cache and the volume settings.
#include "sound/cSoundManager.h"

#include <mutex>

#include <cstdio>

#include "engine/cConsole.h"
#include "platform/Files.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"

// Owns the device, the channels and the effect cache, and turns requests by name into work for a
// channel. Effects go to the first idle channel from 1 up, while music goes to channel 0. Samples
// come from GetSoundData, which decodes a file once and then serves it from the cache. Sound only
// moves on when Update passes the frame time to the channels. When no device opens, noDevice stays
// set and the public calls return early, as the channel pointers are then null.
cSoundManager* gSoundManager = nullptr;

cSoundManager::cSoundManager() : channels{}, device(nullptr), noDevice(false) {
    Create(plat::SoundBackend::SDL);
}

cSoundManager::cSoundManager(plat::SoundBackend backend) : channels{}, device(nullptr), noDevice(false) {
    Create(backend);
}

void cSoundManager::Create(plat::SoundBackend backend) {
    device = plat::SoundDevice::Create(backend);
    if (device == nullptr) {
        noDevice = true;
        LogMessage(cString("Warning! No sound device!"), 0, cString(), cString());
        // The global is set on this path too, so callers find a manager that ignores their calls
        // instead of a null pointer.
        gSoundManager = this;
        return;
    }
    for (int i = 0; i < CHANNEL_COUNT; i++) {
        channels[i] = i == 0 ? NEW cSoundChannel(this, device, 2, cSoundChannel::MUSIC_BUFFER_BYTES)
                             : NEW cSoundChannel(this, device, 1, cSoundChannel::EFFECT_BUFFER_BYTES);
        // Nothing is audible until the engine applies the configured volumes.
        channels[i]->SetMasterVolume(0.0f);
    }
    gSoundManager = this;
}

cSoundManager::~cSoundManager() {
    if (!noDevice) {
        // Each channel closes its open stream: a reset must not leave the file and decoder behind.
        for (cSoundChannel*& channel : channels) {
            // Channels go first: they hold unowned pointers to effects in the cache and to buffers
            // of the device, both released below.
            delete channel;
            channel = nullptr;
        }
        cache.DeleteAll();
        delete device;
    }
    cache.Clear();
    if (gSoundManager == this) {
        gSoundManager = nullptr;
    }
}

cSoundChannel* cSoundManager::PlaySound(const cString& name, float volume, float pan, float pitch,
                                        bool loop) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The lock spans the search and Play, so two threads cannot pick the same idle channel. With
    // all 31 effect channels busy the sound is dropped and null returned.
    cSoundChannel* channel = GetFreeEffectChannel();
    if (channel != nullptr) {
        channel->Play(name, volume, pan, pitch, loop);
    }
    return channel;
}

void cSoundManager::PlayMusic(const cString& name, float volume, int mode, float fadeTime,
                              int startPosition) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!noDevice) {
        channels[0]->PlayMusic(name, volume, mode, fadeTime, startPosition);
    }
}

void cSoundManager::SetEffectsVolume(float setting) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (noDevice) {
        return;
    }
    for (int i = 1; i < CHANNEL_COUNT; i++) {
        channels[i]->SetMasterVolume(setting);
    }
}

void cSoundManager::SetMusicVolume(float setting) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!noDevice) {
        // A setting of 0.8 gives a master of 0.6; GetMusicVolume divides by the same scale to
        // return the setting.
        channels[0]->SetMasterVolume(setting * MUSIC_SCALE);
    }
}

float cSoundManager::GetEffectsVolume() const {
    return noDevice ? 0.0f : channels[1]->GetMasterVolume();
}

float cSoundManager::GetMusicVolume() const {
    return noDevice ? 0.0f : channels[0]->GetMasterVolume() / MUSIC_SCALE;
}

cSoundChannel* cSoundManager::GetMusicChannel() const {
    return noDevice ? nullptr : channels[0];
}

cSoundChannel* cSoundManager::GetFreeEffectChannel() const {
    if (noDevice) {
        return nullptr;
    }
    // Starting at 1 keeps effects off the music channel.
    for (int i = 1; i < CHANNEL_COUNT; i++) {
        if (channels[i]->IsIdle()) {
            return channels[i];
        }
    }
    return nullptr;
}

cSoundChannel* cSoundManager::GetChannel(int index) const {
    return noDevice || index < 0 || index >= CHANNEL_COUNT ? nullptr : channels[index];
}

cSoundData* cSoundManager::GetSoundData(const cString& name) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (noDevice) {
        return nullptr;
    }
    if (cSearchable* cached = cache.Find(name)) {
        // The cast holds because only cSoundData objects are added to this cache, a few lines
        // below.
        return static_cast<cSoundData*>(cached);
    }
    const cString path = cString("Data/Audio/") + name + ".ogg";
    FILE* file = std::fopen(plat::ResolvePath(path.GetText()).c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    // Decode closes the file whether it succeeds or not, so there is no fclose here.
    cSoundData* data = cSoundData::Decode(name, file, path);
    // A failed decode is not cached, which is why a later call opens the file again.
    if (data != nullptr) {
        cache.Add(data);
    }
    return data;
}

void cSoundManager::Update(float dt) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (noDevice) {
        return;
    }
    for (cSoundChannel* channel : channels) {
        channel->Update(dt);
    }
}
