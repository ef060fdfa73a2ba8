// SoundDevice: the audio output and its mixer, 44,100 Hz stereo 16-bit. It owns the buffers made
// from it and mixes every playing one: summed in float, clipped to 16 bits once. Two backends: SDL
// (the default output, mixed in SDL's callback a block of 1,024 frames at a time; headless runs use
// SDL's dummy driver unless SDL_AUDIODRIVER says otherwise) and manual (no thread; the caller mixes
// with Mix to advance time). A device that cannot be made is "no sound device".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/SoundBuffer.h"

namespace plat {

enum class SoundBackend { SDL, MANUAL };

class SoundDevice {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int BLOCK_FRAMES = 1024;       // the most one mixing pass takes; SDL's block
    static constexpr int DUMMY_BLOCK_FRAMES = 128;  // SDL's block on its dummy driver

    // Null when the backend gives no output (SDL: no driver opens).
    static SoundDevice* Create(SoundBackend backend);
    ~SoundDevice();  // stops the output, then frees every buffer made from it
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    SoundBackend GetBackend() const { return backend; }

    // 16-bit PCM at 44,100 Hz; channels 1 or 2, bytes a positive multiple of the frame size.
    // Null otherwise. The buffer is silent, stopped, at position 0.
    SoundBuffer* CreateBuffer(int channels, int bytes);

    // Mixes the next frames of every playing buffer into out (interleaved stereo). The manual
    // backend's way to advance time; the SDL backend calls it from its callback.
    void Mix(int16_t* out, int frames);

    // Held by every buffer call and by the mixing: nothing without a mixing thread.
    void Lock();
    void Unlock();

    // Holds the device lock for a scope.
    class ScopedLock {
    public:
        explicit ScopedLock(SoundDevice* owner) : device(owner) { device->Lock(); }
        ~ScopedLock() { device->Unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        SoundDevice* device;
    };

private:
    explicit SoundDevice(SoundBackend backend);
    void MixBlock(int16_t* out, int frames);

    SoundBackend backend;
    uint32_t sdlDevice = 0;                             // SDL audio device id, 0 when none
    std::vector<std::unique_ptr<SoundBuffer>> buffers;  // owned, in creation order
    std::vector<float> left, right;                     // BLOCK_FRAMES sums each
};

}  // namespace plat
