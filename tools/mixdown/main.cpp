// mixdown: plays effects and music through the real sound manager on the manual backend and writes
// what it mixes to a WAV file, frame by frame as the engine would (Update, then 1/60 s of mixing).
// Run it in a working folder that has Data/Audio. Same input, same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SoundDevice.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

constexpr int FRAMES_PER_UPDATE = 735;  // 1/60 s at 44,100 Hz
constexpr int UPDATES_PER_SECOND = 60;
constexpr int REPORT_EVERY = 6;  // updates: 0.1 s

struct Event {
    bool music = false;  // PlayMusic, else PlaySound
    std::string name;
    float at = 0.0f;  // seconds
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
    int mode = 0;
    float fade = 0.0f;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: mixdown [--effect NAME [--volume V] [--pan P] [--pitch R] [--loop] [--at T]]...\n"
                 "               [--music NAME] [--switch NAME --at T [--mode M] [--fade F]]...\n"
                 "               [--sfx V] [--music-volume V] [--seconds S] --out FILE.wav\n");
}

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string header = "RIFF";
    PutLE(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLE(header, 16, 4);  // format chunk size
    PutLE(header, 1, 2);   // PCM
    PutLE(header, 2, 2);   // channels
    PutLE(header, 44100, 4);
    PutLE(header, 44100 * 4, 4);  // bytes per second
    PutLE(header, 4, 2);          // block align
    PutLE(header, 16, 2);         // bits per sample
    header += "data";
    PutLE(header, dataBytes, 4);
    std::string body(samples.size() * 2, '\0');
    for (size_t i = 0; i < samples.size(); i++) {
        const auto value = static_cast<uint16_t>(samples[i]);
        body[2 * i] = static_cast<char>(value & 0xFF);
        body[2 * i + 1] = static_cast<char>(value >> 8);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(body.data(), static_cast<std::streamsize>(body.size()));
    file.close();
    return static_cast<bool>(file);
}

bool ParseFloat(const char* text, float* value) {
    char* end = nullptr;
    *value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Event> events;
    float sfxVolume = 1.0f, musicVolume = 1.0f, seconds = 1.0f;
    std::string out;
    for (int i = 1; i < argc; i++) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : "";
        float number = 0.0f;
        if (option == "--loop") {
            if (events.empty() || events.back().music) {
                Usage();
                return 2;
            }
            events.back().loop = true;
            continue;
        }
        if (!hasValue) {
            Usage();
            return 2;
        }
        i++;
        if (option == "--effect" || option == "--music" || option == "--switch") {
            Event event;
            event.music = option != "--effect";
            event.name = value;
            events.push_back(event);
            continue;
        }
        if (option == "--out") {
            out = value;
            continue;
        }
        if (!ParseFloat(value, &number)) {
            Usage();
            return 2;
        }
        if (option == "--sfx") {
            sfxVolume = number;
        } else if (option == "--music-volume") {
            musicVolume = number;
        } else if (option == "--seconds") {
            seconds = number;
        } else if (events.empty()) {
            Usage();
            return 2;
        } else if (option == "--volume" && !events.back().music) {
            events.back().volume = number;
        } else if (option == "--pan" && !events.back().music) {
            events.back().pan = number;
        } else if (option == "--pitch" && !events.back().music) {
            events.back().pitch = number;
        } else if (option == "--at") {
            events.back().at = number;
        } else if (option == "--mode" && events.back().music) {
            events.back().mode = static_cast<int>(number);
        } else if (option == "--fade" && events.back().music) {
            events.back().fade = number;
        } else {
            Usage();
            return 2;
        }
    }
    if (out.empty() || !(seconds >= 0.0f)) {
        Usage();
        return 2;
    }

    cSoundManager* manager = NEW cSoundManager(plat::SoundBackend::MANUAL);
    manager->SetMusicVolume(musicVolume);
    manager->SetEffectsVolume(sfxVolume);
    const int updates = static_cast<int>(seconds * UPDATES_PER_SECOND + 0.5f);
    std::vector<int16_t> mixed(static_cast<size_t>(updates) * FRAMES_PER_UPDATE * 2);
    std::vector<bool> started(events.size(), false);
    for (int frame = 0; frame < updates; frame++) {
        const float time = static_cast<float>(frame) / UPDATES_PER_SECOND;
        for (size_t e = 0; e < events.size(); e++) {
            const Event& event = events[e];
            // An event belongs to the first frame that starts at or after its time.
            if (started[e] || event.at * UPDATES_PER_SECOND > frame + 1e-3f) {
                continue;
            }
            started[e] = true;
            if (event.music) {
                manager->PlayMusic(cString(event.name.c_str()), 1.0f, event.mode, event.fade, 0);
            } else if (manager->PlaySound(cString(event.name.c_str()), event.volume, event.pan, event.pitch,
                                          event.loop) == nullptr) {
                std::fprintf(stderr, "mixdown: no free channel for %s\n", event.name.c_str());
            }
        }
        manager->Update(1.0f / UPDATES_PER_SECOND);
        manager->GetDevice()->Mix(&mixed[static_cast<size_t>(frame) * FRAMES_PER_UPDATE * 2],
                                  FRAMES_PER_UPDATE);
        if (frame % REPORT_EVERY == 0) {
            int busy = 0;
            for (int c = 0; c < cSoundManager::CHANNEL_COUNT; c++) {
                busy += manager->GetChannel(c)->IsIdle() ? 0 : 1;
            }
            std::printf("t=%.1f music=%.3f busy=%d\n", time, manager->GetMusicChannel()->GetVolume(), busy);
        }
    }
    delete manager;
    if (!WriteWav(out, mixed)) {
        std::fprintf(stderr, "mixdown: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
