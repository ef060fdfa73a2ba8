// SoundBench: (1) our mixer against SDL_MixAudioFormat mixing the same 32 voices into one block of
// 1,024 stereo frames (SDL gets each voice already in the output format and at full volume, and
// clips after every voice; we sum in float and clip once), also with the voices at pitches spread
// from 0.5 to 2; (2) the first use of a 2-second mono effect through the sound manager against a
// bare libvorbisfile loop over the same file into a buffer allocated beforehand.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "RunTimes.h"
#include "platform/SoundDevice.h"
#include "platform/TempFolder.h"
#include "sound/OggTone.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

namespace {

constexpr int VOICES = 32;
constexpr int FRAMES = 1024;
constexpr int VOICE_FRAMES = 65536;  // each voice's buffer, mono

std::vector<std::vector<int16_t>> MakeVoices() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-2000, 2000);
    std::vector<std::vector<int16_t>> voices(VOICES, std::vector<int16_t>(VOICE_FRAMES));
    for (auto& voice : voices) {
        for (int16_t& s : voice) {
            s = static_cast<int16_t>(sample(random));
        }
    }
    return voices;
}

void OurMixer(benchmark::State& state, bool spreadPitches) {
    std::unique_ptr<plat::SoundDevice> device(plat::SoundDevice::Create(plat::SoundBackend::MANUAL));
    const auto voices = MakeVoices();
    for (int v = 0; v < VOICES; v++) {
        plat::SoundBuffer* buffer = device->CreateBuffer(1, VOICE_FRAMES * 2);
        void* bytes = nullptr;
        int count = 0;
        buffer->Lock(0, VOICE_FRAMES * 2, &bytes, &count, nullptr, nullptr);
        std::memcpy(bytes, voices[v].data(), static_cast<size_t>(count));
        buffer->Unlock(bytes, count, nullptr, 0);
        if (spreadPitches) {
            buffer->SetFrequency(22050 + (88200 - 22050) * v / (VOICES - 1));
        }
        buffer->Play(true);
    }
    std::vector<int16_t> out(FRAMES * 2);
    for (auto _ : state) {
        device->Mix(out.data(), FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
}

void OursPitchOne(benchmark::State& state) {
    OurMixer(state, false);
}
void OursPitchSpread(benchmark::State& state) {
    OurMixer(state, true);
}

void SdlMix(benchmark::State& state) {
    const auto voices = MakeVoices();
    // The voices as SDL must have them: stereo in the output format, a block's worth each.
    std::vector<std::vector<int16_t>> stereo(VOICES, std::vector<int16_t>(FRAMES * 2));
    for (int v = 0; v < VOICES; v++) {
        for (int i = 0; i < FRAMES; i++) {
            stereo[v][2 * i] = stereo[v][2 * i + 1] = voices[v][i];
        }
    }
    std::vector<int16_t> out(FRAMES * 2);
    for (auto _ : state) {
        std::memset(out.data(), 0, out.size() * 2);
        for (int v = 0; v < VOICES; v++) {
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(stereo[v].data()), AUDIO_S16LSB, FRAMES * 4,
                               SDL_MIX_MAXVOLUME);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

constexpr int EFFECT_COPIES = 64;  // first uses per manager: its making stays out of the measure

// The effect file and copies of it under other names, written once into a working folder.
struct EffectFolder {
    EffectFolder() {
        const std::string bytes = EncodeOgg(MakeTone(2 * 44100, 1, 440.0), 1);
        WriteSound(folder.Path(), "effect", bytes);
        for (int i = 0; i < EFFECT_COPIES; i++) {
            WriteSound(folder.Path(), "effect" + std::to_string(i), bytes);
        }
    }
    TempFolder folder{true};
};

EffectFolder& Folder() {
    static EffectFolder folder;
    return folder;
}

void ManagerFirstUse(benchmark::State& state) {
    Folder();
    std::vector<cString> names;
    for (int i = 0; i < EFFECT_COPIES; i++) {
        names.emplace_back(("effect" + std::to_string(i)).c_str());
    }
    cSoundManager* manager = nullptr;
    int next = EFFECT_COPIES;
    for (auto _ : state) {
        if (next == EFFECT_COPIES) {
            state.PauseTiming();
            delete manager;
            manager = NEW cSoundManager(plat::SoundBackend::MANUAL);
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(manager->GetSoundData(names[next++]));
    }
    delete manager;
}

void BareVorbisfile(benchmark::State& state) {
    Folder();
    std::vector<char> pcm(2 * 44100 * 2);
    for (auto _ : state) {
        FILE* file = std::fopen("Data/Audio/effect.ogg", "rb");
        OggVorbis_File decoder;
        ov_open(file, &decoder, nullptr, 0);
        int done = 0;
        int section = 0;
        long got = 0;
        while (done < static_cast<int>(pcm.size()) &&
               (got = ov_read(&decoder, pcm.data() + done, static_cast<int>(pcm.size()) - done, 0, 2, 1,
                              &section)) > 0) {
            done += static_cast<int>(got);
        }
        ov_clear(&decoder);
        benchmark::DoNotOptimize(pcm.data());
    }
}

}  // namespace

BENCHMARK(OursPitchOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursPitchSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagerFirstUse)->Unit(benchmark::kMillisecond);
BENCHMARK(BareVorbisfile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    times.PrintRatio("mix 32 voices, pitch 1:", "OursPitchOne", "SdlMix", 1.0);
    times.PrintRatio("mix 32 voices, pitches 0.5 to 2:", "OursPitchSpread", "SdlMix", 1.0);
    times.PrintRatio("first use of a 2 s effect:", "ManagerFirstUse", "BareVorbisfile", 1.1);
    benchmark::Shutdown();
    return 0;
}
