// mixdown: plays effects and music through the real sound manager on the manual backend and writes
// what it mixes to a WAV file, frame by frame as the engine would (Update, then 1/60 s of mixing).
// Run it in a working folder that has Data/Audio. Same input, same bytes. The sound manager's lines
// (a file it cannot decode) and every effect or track that is not there go to stderr; the WAV is
// written whole or not at all (exit 1, an old file left as it was).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WholeFile.h"
#include "engine/cConsole.h"
#include "platform/Files.h"
#include "platform/SoundDevice.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

constexpr int FRAMES_PER_UPDATE = 735;  // 1/60 s at 44,100 Hz
constexpr int UPDATES_PER_SECOND = 60;
constexpr int REPORT_EVERY = 6;  // updates: 0.1 s
constexpr int WAV_HEADER_BYTES = 44;
constexpr double WAV_FRAME_BYTES = 4.0;  // stereo, 16 bits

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

// Seconds that give a WAV below 4 GiB, whose sizes fit the header's 32-bit fields.
bool SecondsAllowed(float seconds) {
    if (!std::isfinite(seconds) || !(seconds > 0.0f)) {
        return false;
    }
    const double updates = std::floor(double(seconds) * UPDATES_PER_SECOND + 0.5);
    const double bytes = updates * FRAMES_PER_UPDATE * WAV_FRAME_BYTES + WAV_HEADER_BYTES;
    return updates >= 1.0 && bytes < 4294967296.0;
}

// Says on stderr which effect or track has no file: the sound manager passes over it in silence.
void ReportMissing(const std::vector<Event>& events) {
    for (const Event& event : events) {
        const std::string path = "Data/Audio/" + event.name + ".ogg";
        if (!plat::FileExists(path.c_str())) {
            std::fprintf(stderr, "mixdown: no %s %s (%s)\n", event.music ? "track" : "effect",
                         event.name.c_str(), path.c_str());
        }
    }
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, std::string& why) {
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
    std::string bytes = header;
    bytes.resize(header.size() + samples.size() * 2);
    char* body = bytes.data() + header.size();
    for (size_t i = 0; i < samples.size(); i++) {
        const auto value = static_cast<uint16_t>(samples[i]);
        body[2 * i] = static_cast<char>(value & 0xFF);
        body[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return WriteWholeFile(path, bytes.data(), bytes.size(), why);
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
    if (out.empty() || !SecondsAllowed(seconds)) {
        Usage();
        return 2;
    }

    // No console of the engine's here: its lines go to stderr.
    cConsole* console = NEW cConsole();
    console->Init();
    cConsole::SetConsole(console);
    console->SetEditorSender([](const char* text, int length) {
        std::fwrite(text, 1, size_t(length), stderr);
        std::fputc('\n', stderr);
    });
    ReportMissing(events);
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
    cConsole::SetConsole(nullptr);
    delete console;
    std::string why;
    if (!WriteWav(out, mixed, why)) {
        std::fprintf(stderr, "mixdown: cannot write %s: %s\n", out.c_str(), why.c_str());
        return 1;
    }
    return 0;
}
