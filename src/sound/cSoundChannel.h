// cSoundChannel: one of the sound manager's 32 voices, a ring buffer of the device that either
// plays a decoded effect (channels 1-31, mono) or streams the music (channel 0, stereo). The buffer
// is refilled a half at a time from Update: the half the play cursor has left gets the next bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include <vorbis/vorbisfile.h>

#include "base/cString.h"
#include "base/cTracked.h"

namespace plat {
class SoundBuffer;
class SoundDevice;
}  // namespace plat

class cSoundData;
class cSoundManager;

class cSoundChannel : public cTracked {
public:
    static constexpr int MUSIC_BUFFER_BYTES = 1048576;  // stereo
    static constexpr int EFFECT_BUFFER_BYTES = 524288;  // mono
    static constexpr int SAMPLE_RATE = 44100;

    // The buffer value of a channel volume under its master: hundredths of a decibel.
    static int VolumeToBuffer(float master, float volume);

    // channels 2 for the music channel, 1 for an effect channel. Without a buffer (the device
    // refused one) the channel stays silent and idle.
    cSoundChannel(cSoundManager* owner, plat::SoundDevice* device, int channels, int bytes);
    ~cSoundChannel();  // closes an open stream; the buffer goes with the device

    void Play(const cString& name, float volume, float pan, float pitch, bool loop);
    // A change of the music track; modes 0 at once, 1 fade out then start, 2 fade out then fade in,
    // 3 stop once no fade runs. The track already asked for changes nothing.
    void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int startPosition);
    void Update(float dt);  // seconds
    void Stop();
    void SetVolume(float value);
    void FadeTo(float value, float time);
    void SetPan(float value);
    void SetPitch(float value);
    void SetMasterVolume(float value);
    void Start(bool loop);
    bool OpenStream(int startPosition);  // false when the track did not open
    // The same from an open C stream, which the channel then owns (a refused one it closes).
    bool OpenStreamFrom(FILE* file, int startPosition);
    void CloseStream();
    bool IsPlaying() const;
    bool IsFading() const { return fadeRate != 0.0f; }
    bool IsIdle() const { return !busy; }
    bool IsInSecondHalf() const;
    uint8_t* LockHalf(bool second);  // the half's bytes, null on failure; UnlockHalf ends it
    void UnlockHalf(uint8_t* bytes);

    float GetVolume() const { return volume; }
    float GetTargetVolume() const { return targetVolume; }
    float GetMasterVolume() const { return masterVolume; }
    float GetPan() const { return pan; }
    float GetPitch() const { return pitch; }
    int GetReadPosition() const { return readPosition; }
    bool IsStreaming() const { return streaming; }
    int GetPendingMode() const { return pendingMode; }
    const cString& GetMusicPath() const { return musicPath; }
    const cSoundData* GetEffect() const { return effect; }
    plat::SoundBuffer* GetBuffer() const { return buffer; }

private:
    void ApplyVolume();
    // Writes bytes of the effect from the read position: a looping effect starts again at its
    // first byte as often as needed, a non-looping one is followed by silence.
    void CopyEffect(uint8_t* out, int bytes);
    void RefillEffect();
    void RefillStream();
    // An effect channel gone idle: its buffer stops and is zeroed, its pages given back, so the
    // 31 effect buffers hold memory only while they play.
    void ClearIdleBuffer();
    void StartPendingTrack();
    void FailStream();

    cSoundManager* manager;     // not owned; finds the effects
    plat::SoundBuffer* buffer;  // owned by the device; null when it could not be made
    int bufferSize;             // bytes
    float volume;               // 0 .. 1
    float targetVolume;         // where a fade ends
    float fadeRate;             // volume units per second; 0 = not fading
    float pan;                  // -1 left .. 1 right
    float pitch;                // 1 = 44,100 Hz
    bool loop;
    float masterVolume;
    cSoundData* effect;  // not owned (the cache owns it); null when none
    OggVorbis_File decoder;
    FILE* streamFile;  // the open music file (the decoder closes it), null when none
    bool streaming;
    bool nextHalf;  // the half the next refill writes: false first, true second
    int pendingMode;
    float pendingFadeTime;  // seconds
    float pendingVolume;
    cString musicPath;         // "Data/Audio/<name>.ogg" of the last track asked for
    int pendingStartPosition;  // bytes into the decoded stream
    int readPosition;          // next byte of the effect to copy
    bool busy;
    int silentHalves;  // halves of silence written after a non-looping effect's last byte
};
