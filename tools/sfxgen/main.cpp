// sfxgen: every sound of the game, synthesised from the recipes and encoded as Ogg Vorbis.
//   sfxgen <recipe folder> <Data/Audio folder> [<listing file>]
// The recipe folder holds effects.txt (every effect) and music/<track>.txt (one score per track);
// effects are written mono as <Data/Audio>/sfx/<name>.ogg, tracks stereo as music/<track>.ogg, each
// levelled on its decoded samples: an effect's loudest 100 ms at -18 dBFS, a loop at -27.5 dBFS and
// a track at -15 dBFS over the whole file, every peak at -1 dBFS or below. The listing names each
// sound with its length and family. Same recipes, same bytes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DecodedSound.h"
#include "EffectRecipe.h"
#include "OggEncoder.h"
#include "RecipeText.h"
#include "Score.h"
#include "SoundLevels.h"

namespace fs = std::filesystem;

namespace {

constexpr double PEAK_LIMIT_DB = -1.0;      // on the decoded samples
constexpr double SOFT_CEILING_DB = -2.5;    // the synthesiser's own ceiling leaves room for the encoder
constexpr double SOFT_KNEE = 0.45;          // below this nothing is shaped
constexpr double LEVEL_TOLERANCE_DB = 1.5;  // a sound further from its level is refused
constexpr double SEAM_LEVEL_DB = 1.5;       // a loop's first and last 10 ms at most this far apart
constexpr double SEAM_STEPS = 2.0;          // its step across the seam at most this many median steps

struct Job {
    std::string name;    // "sfx/..." or "music/..."
    std::string family;  // effect, long, loop, music
    int channels = 1;
    std::vector<double> samples;
};

bool ReadFile(const fs::path& path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Only plain names make file names: lower-case letters, digits and "_" after the folder.
bool PlainName(const std::string& name, const std::string& folder) {
    if (name.rfind(folder, 0) != 0 || name.size() == folder.size()) {
        return false;
    }
    return name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_", folder.size()) ==
           std::string::npos;
}

double TargetDb(const std::string& family) {
    // Loops sit 1.5 dB under their -26 dB mark, as two of them play together under the music; tracks
    // 1 dB over their -16 dB mark, so that at the default setting they sit about 10 dB under effects.
    return family == "music" ? -15.0 : family == "loop" ? -27.5 : -18.0;
}

double MeasureDb(const std::vector<float>& samples, int channels, const std::string& family) {
    if (family == "effect" || family == "long") {
        return SoundLevels::LoudestWindowDb(samples, channels, 0.1);
    }
    return SoundLevels::RmsDb(samples, channels, 0, samples.size());
}

// Rounds the peaks above the knee smoothly toward the ceiling.
void SoftLimit(std::vector<float>& samples) {
    const double ceiling = std::pow(10.0, SOFT_CEILING_DB / 20.0);
    const double room = ceiling - SOFT_KNEE;
    for (float& s : samples) {
        const double magnitude = std::abs(s);
        if (magnitude > SOFT_KNEE) {
            const double shaped = SOFT_KNEE + room * std::tanh((magnitude - SOFT_KNEE) / room);
            s = static_cast<float>(s < 0.0f ? -shaped : shaped);
        }
    }
}

// Levels, encodes and checks one sound; the file's bytes, or empty with a reason.
std::string Master(const Job& job, std::string* report) {
    std::vector<float> samples(job.samples.begin(), job.samples.end());
    const double target = TargetDb(job.family);
    for (int round = 0; round < 8; round++) {
        const double level = MeasureDb(samples, job.channels, job.family);
        if (level < -150.0) {
            *report = "is silent";
            return std::string();
        }
        if (std::abs(level - target) < 0.05) {
            break;
        }
        const float gain = static_cast<float>(std::pow(10.0, (target - level) / 20.0));
        for (float& s : samples) {
            s *= gain;
        }
        SoftLimit(samples);
    }
    // A loop's file begins where its seam, as decoded, is neither heard nor seen: the encoder's
    // own error differs at the two ends of a stream, so each candidate turn is tried in turn.
    const bool loop = job.family == "loop";
    const std::vector<size_t> turns = loop ? SoundLevels::RankTurns(samples, 24) : std::vector<size_t>{0};
    for (size_t turn : turns) {
        std::vector<float> turned = samples;
        std::rotate(turned.begin(), turned.begin() + static_cast<long>(turn), turned.end());
        for (int round = 0; round < 4; round++) {
            const std::string bytes = OggEncoder::Encode(turned, job.channels);
            DecodedSound decoded;
            std::string error;
            if (bytes.empty() || !DecodedSound::FromBytes(bytes, &decoded, &error)) {
                *report = "does not encode: " + error;
                return std::string();
            }
            const double peak = SoundLevels::PeakDb(decoded.samples);
            const double level = MeasureDb(decoded.samples, job.channels, job.family);
            if (peak > PEAK_LIMIT_DB - 0.05) {
                // The encoder overshot: lower the whole sound by the excess and encode again.
                const float gain = static_cast<float>(std::pow(10.0, (PEAK_LIMIT_DB - 0.2 - peak) / 20.0));
                for (float& s : turned) {
                    s *= gain;
                }
                continue;
            }
            const SoundLevels::Seam seam = SoundLevels::MeasureSeam(decoded.samples, job.channels);
            if (loop && (seam.edgeDifferenceDb > SEAM_LEVEL_DB || seam.step > SEAM_STEPS * seam.medianStep)) {
                break;  // the next turn
            }
            char line[160];
            std::snprintf(line, sizeof(line), "%6.2f s  peak %6.1f dB  level %6.1f dB", decoded.Seconds(),
                          peak, level);
            *report = line;
            if (std::abs(level - target) > LEVEL_TOLERANCE_DB) {
                *report += "  too far from " + std::to_string(static_cast<int>(target)) + " dB";
                return std::string();
            }
            return bytes;
        }
    }
    *report = loop ? "finds no seamless turn" : "keeps peaking above -1 dB";
    return std::string();
}

// Writes through a temporary file, so a failed run never leaves half a file; an unchanged file is
// left as it is.
bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::string old;
    if (ReadFile(path, &old) && old == bytes) {
        return true;
    }
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) {
            return false;
        }
    }
    fs::rename(temporary, path, code);
    return !code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: sfxgen <recipe folder> <Data/Audio folder> [<listing file>]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path recipes = argv[1];
    const fs::path audio = argv[2];
    std::vector<Job> jobs;

    std::string text, error;
    if (!ReadFile(recipes / "effects.txt", &text)) {
        std::fprintf(stderr, "sfxgen: cannot read %s\n", (recipes / "effects.txt").c_str());
        return 1;
    }
    std::vector<EffectRecipe> effects;
    if (!EffectRecipe::ParseAll(text, &effects, &error)) {
        std::fprintf(stderr, "sfxgen: effects.txt %s\n", error.c_str());
        return 1;
    }
    for (const EffectRecipe& effect : effects) {
        if (!PlainName(effect.name, "sfx/")) {
            std::fprintf(stderr, "sfxgen: effects.txt: \"%s\" is not a name of the form sfx/<a-z 0-9 _>\n",
                         effect.name.c_str());
            return 1;
        }
        static const char* const FAMILIES[] = {"effect", "long", "loop"};
        jobs.push_back({effect.name, FAMILIES[effect.family], 1, effect.Render()});
    }

    std::vector<fs::path> scores;
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(recipes / "music", code)) {
        if (entry.path().extension() == ".txt") {
            scores.push_back(entry.path());
        }
    }
    std::sort(scores.begin(), scores.end());
    for (const fs::path& path : scores) {
        const std::string name = "music/" + path.stem().string();
        Score score;
        if (!PlainName(name, "music/")) {
            error = "a track's file name is <a-z 0-9 _>.txt";
        } else if (!ReadFile(path, &text)) {
            error = "unreadable";
        }
        if (!error.empty() || !score.Parse(text, &error)) {
            std::fprintf(stderr, "sfxgen: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        jobs.push_back({name, "music", 2, score.Render(NameSeed(name))});
    }

    std::string listing;
    size_t total = 0;
    bool failed = false;
    for (const Job& job : jobs) {
        std::string report;
        const std::string bytes = Master(job, &report);
        std::printf("sfxgen: %-30s %s\n", job.name.c_str(), report.c_str());
        if (bytes.empty() || !WriteIfChanged(audio / (job.name + ".ogg"), bytes)) {
            std::fprintf(stderr, "sfxgen: %s: %s\n", job.name.c_str(),
                         bytes.empty() ? report.c_str() : "cannot write");
            failed = true;
            continue;
        }
        total += bytes.size();
        char line[160];
        std::snprintf(line, sizeof(line), "%s %.3f %s\n", job.name.c_str(),
                      static_cast<double>(job.samples.size() / static_cast<size_t>(job.channels)) / 44100.0,
                      job.family.c_str());
        listing += line;
    }
    if (failed) {
        return 1;
    }
    if (argc == 4 && !WriteIfChanged(argv[3], listing)) {
        std::fprintf(stderr, "sfxgen: cannot write %s\n", argv[3]);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("sfxgen: %zu sounds, %zu bytes, made in %.1f s\n", jobs.size(), total, seconds);
    return 0;
}
