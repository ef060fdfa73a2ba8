// SoundDevice: SDL output or manual mixing, and the mixer that sums the playing buffers.
#include "platform/SoundDevice.h"

#include <SDL.h>
#include <algorithm>

#include "platform/Environment.h"

namespace plat {

namespace {

void SDLCALL MixCallback(void* device, Uint8* stream, int bytes) {
    // SDL holds the device lock around this call.
    static_cast<SoundDevice*>(device)->Mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

int16_t Clip(float value) {
    value = std::clamp(value, -32768.0f, 32767.0f);
    return static_cast<int16_t>(value < 0.0f ? value - 0.5f : value + 0.5f);
}

}  // namespace

SoundDevice::SoundDevice(SoundBackend kind)
    : backend(kind), left(BLOCK_FRAMES, 0.0f), right(BLOCK_FRAMES, 0.0f) {}

SoundDevice* SoundDevice::Create(SoundBackend backend) {
    auto* device = new SoundDevice(backend);
    if (backend == SoundBackend::MANUAL) {
        return device;
    }
    // Headless runs make no noise: the dummy driver, unless the environment names one (the
    // variable wins over the hint).
    if (IsHeadless()) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        delete device;
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // SDL lets a closing device drain two of its blocks first: on the dummy driver, which plays
    // nothing, a small block keeps that wait (and the run's end) short.
    const char* driver = SDL_GetCurrentAudioDriver();
    want.samples = driver != nullptr && SDL_strcmp(driver, "dummy") == 0 ? DUMMY_BLOCK_FRAMES : BLOCK_FRAMES;
    want.callback = MixCallback;
    want.userdata = device;
    SDL_AudioSpec have{};
    device->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->sdlDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete device;
        return nullptr;
    }
    SDL_PauseAudioDevice(device->sdlDevice, 0);
    return device;
}

SoundDevice::~SoundDevice() {
    if (sdlDevice != 0) {
        SDL_CloseAudioDevice(sdlDevice);  // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

SoundBuffer* SoundDevice::CreateBuffer(int channels, int bytes) {
    if ((channels != 1 && channels != 2) || bytes <= 0 || bytes % (2 * channels) != 0) {
        return nullptr;
    }
    auto buffer = std::make_unique<SoundBuffer>(this, channels, bytes);
    SoundBuffer* made = buffer.get();
    ScopedLock lock(this);
    buffers.push_back(std::move(buffer));
    return made;
}

void SoundDevice::Lock() {
    if (sdlDevice != 0) {
        SDL_LockAudioDevice(sdlDevice);
    }
}

void SoundDevice::Unlock() {
    if (sdlDevice != 0) {
        SDL_UnlockAudioDevice(sdlDevice);
    }
}

void SoundDevice::Mix(int16_t* out, int frames) {
    while (frames > 0) {
        const int block = std::min(frames, BLOCK_FRAMES);
        MixBlock(out, block);
        out += 2 * block;
        frames -= block;
    }
}

void SoundDevice::MixBlock(int16_t* out, int frames) {
    std::fill_n(left.data(), frames, 0.0f);
    std::fill_n(right.data(), frames, 0.0f);
    for (auto& buffer : buffers) {
        buffer->MixInto(left.data(), right.data(), frames);
    }
    for (int i = 0; i < frames; i++) {
        out[2 * i] = Clip(left[i]);
        out[2 * i + 1] = Clip(right[i]);
    }
}

}  // namespace plat
