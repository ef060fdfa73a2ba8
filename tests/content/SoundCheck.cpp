// SoundCheck: the list, the source scan and the per-file checks.
#include "SoundCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DecodedSound.h"
#include "SoundLevels.h"

namespace fs = std::filesystem;

namespace SoundCheck {

namespace {

constexpr int MUSIC_BUFFER_BYTES = 1048576;  // the music channel's buffer: a track fills it at least once

// The limits for one kind of sound. Check measures a file against the row that its entry names;
// level and tolerance give a band, so -18 with 3 accepts -21 to -15 dBFS.
struct Family {
    const char* name;
    int channels;
    double shortest, longest;  // seconds
    double level, tolerance;   // dBFS
    bool window;               // level of the loudest 100 ms, else of the whole file
    bool seamless;             // the last frame runs into the first
    bool evenEdges;            // the first and last 10 ms at one level
};

// The family "none" has no row on purpose: ReadNames accepts the word by itself and Check then has
// nothing to measure. The rows with a window are mono, which the edge checks in Check rely on.
const Family FAMILIES[] = {
    {"effect", 1, 0.05, 2.0, -18.0, 3.0, true, false, false},
    {"long", 1, 0.05, 4.0, -18.0, 3.0, true, false, false},
    {"loop", 1, 6.0, 10.0, -26.0, 3.0, false, true, true},
    // A track's first 10 ms hold its downbeat: only its step across the seam is held.
    {"music", 2, 45.0, 90.0, -16.0, 2.0, false, true, false},
};

// The arguments are doubles, so a format may only use conversions such as %.0f, even for counts.
// Arguments that the format does not use are ignored, and text beyond 199 characters is cut.
std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
    char text[200];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

}  // namespace

// Appends to out, one entry per line in the file's order. It stops at the first bad line, and the
// entries read before that stay in out.
bool ReadNames(const std::string& path, std::vector<Entry>* out, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = path + ": cannot read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        number++;
        // Without a '#' find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        char name[256], family[64], extra[8];
        // The widths leave room for the closing zero in each array. extra is there only to notice
        // a third word, which makes the count 3 and the line an error.
        const int words = std::sscanf(line.c_str(), "%255s %63s %7s", name, family, extra);
        // A line that is empty or only a comment gives EOF, which is negative, not 0.
        if (words <= 0) {
            continue;
        }
        bool known = std::string(family) == "none";
        for (const Family& f : FAMILIES) {
            known = known || std::string(family) == f.name;
        }
        if (words != 2 || !known) {
            *error = path + ": line " + std::to_string(number) + ": expected \"<name> <family>\"";
            return false;
        }
        out->push_back({name, family});
    }
    return true;
}

// Finds the sound names written in the sources, each with its file relative to folder. A name used
// twice is listed twice.
std::vector<Literal> SoundLiterals(const std::string& folder) {
    std::vector<Literal> found;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
            files.push_back(entry.path());
        }
    }
    // Directory order is not specified; sorting makes the result the same on every machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream file(path, std::ios::binary);
        const std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A small lexer: comments and character literals are skipped, string literals collected.
        for (size_t i = 0; i < code.size(); i++) {
            if (code.compare(i, 2, "//") == 0) {
                // Stops on the newline, and the loop's own step moves past it.
                i = code.find('\n', i);
                if (i == std::string::npos) {
                    break;
                }
            } else if (code.compare(i, 2, "/*") == 0) {
                i = code.find("*/", i + 2);
                if (i == std::string::npos) {
                    break;
                }
                // i is on the '*' of the end mark. This moves it to the '/', and the loop then
                // leaves the comment.
                i++;
            } else if (code[i] == '\'' || code[i] == '"') {
                // Character literals take the same path, or the quote in '"' would open a string
                // that is not there.
                const char quote = code[i];
                std::string text;
                size_t j = i + 1;
                for (; j < code.size() && code[j] != quote && code[j] != '\n'; j++) {
                    // The character after a backslash is taken as it is, so an escaped quote does
                    // not end the literal. The backslash itself is not kept in text.
                    if (code[j] == '\\' && j + 1 < code.size()) {
                        j++;
                    }
                    text += code[j];
                }
                // On the closing quote, which the loop then passes; otherwise it would open a new
                // literal.
                i = j;
                if (quote == '"') {
                    for (const char* prefix : {"sfx/", "music/"}) {
                        const std::string p = prefix;
                        // Something has to follow the prefix: "sfx/click" is collected, a bare
                        // "sfx/" is not.
                        if (text.size() > p.size() && text.compare(0, p.size(), p) == 0) {
                            found.push_back({fs::relative(path, folder).string(), text});
                        }
                    }
                }
            }
        }
    }
    return found;
}

// Returns one line per problem, and an empty list for a pass. A file that cannot be decoded or has
// the wrong format ends the check at once, because the measurements after it depend on rate and
// channels; the later problems are all collected.
std::vector<std::string> Check(const std::string& audio, const Entry& entry) {
    std::vector<std::string> problems;
    const Family* family = nullptr;
    for (const Family& f : FAMILIES) {
        family = entry.family == f.name ? &f : family;
    }
    if (family == nullptr) {
        return problems;  // plays nothing
    }
    const std::string file = entry.name + ".ogg";
    DecodedSound sound;
    std::string error;
    if (!DecodedSound::FromFile(audio + "/" + file, &sound, &error)) {
        problems.push_back(file + ": " + error);
        return problems;
    }
    auto problem = [&](const std::string& text) { problems.push_back(file + ": " + text); };
    if (sound.channels != family->channels || sound.rate != 44100) {
        problem(Format("%.0f channels at %.0f Hz, not ", sound.channels, static_cast<double>(sound.rate)) +
                (family->channels == 1 ? "mono" : "stereo") + " at 44,100 Hz");
        return problems;
    }
    const double seconds = sound.Seconds();
    if (seconds < family->shortest || seconds > family->longest) {
        problem(Format("%.2f s, outside %.2f to %.0f s", seconds, family->shortest, family->longest));
    }
    // Samples count two bytes each. At 44,100 Hz in stereo that is 176,400 bytes a second, so the
    // buffer holds about 5.9 s.
    if (family->channels == 2 && sound.samples.size() * 2 < static_cast<size_t>(MUSIC_BUFFER_BYTES)) {
        problem(Format("%.0f bytes of samples, less than the music buffer", sound.samples.size() * 2.0));
    }
    const double peak = SoundLevels::PeakDb(sound.samples);
    if (peak > -1.0) {
        problem(Format("peaks at %.2f dBFS, above -1", peak));
    }
    // A short effect is judged by its loudest 100 ms, since the quiet of its fade would pull down
    // an average over the whole file.
    const double level = family->window
                             ? SoundLevels::LoudestWindowDb(sound.samples, sound.channels, 0.1)
                             : SoundLevels::RmsDb(sound.samples, sound.channels, 0, sound.Frames());
    if (std::abs(level - family->level) > family->tolerance) {
        problem(Format("level %.1f dBFS, outside %.0f +- %.0f", level, family->level, family->tolerance));
    }
    if (family->window && !sound.samples.empty()) {
        // An effect sounds within 5 ms of its first sample and its last 2 ms are a fade's end.
        const size_t start = std::min(sound.samples.size(), static_cast<size_t>(0.005 * SoundLevels::RATE));
        // At 44,100 Hz the two lengths are 220 and 88 samples, the fraction being dropped. min
        // keeps a shorter sound from being read past its ends.
        const size_t end = std::min(sound.samples.size(), static_cast<size_t>(0.002 * SoundLevels::RATE));
        const std::vector<float> head(sound.samples.begin(),
                                      sound.samples.begin() + static_cast<long>(start));
        // 40 dB is a hundredth of the amplitude: with a peak of -6 dBFS the first 5 ms have to
        // reach -46.
        if (SoundLevels::PeakDb(head) < peak - 40.0) {
            problem(Format("starts late: its first 5 ms peak at %.1f dBFS", SoundLevels::PeakDb(head)));
        }
        const double tail = SoundLevels::RmsDb(sound.samples, 1, sound.Frames() - end, sound.Frames());
        // Measured against the level, not the peak: at -18 dBFS the last 2 ms may be no louder
        // than -48.
        if (tail > level - 30.0) {
            problem(Format("ends in a cut: its last 2 ms at %.1f dBFS", tail));
        }
    }
    if (family->seamless) {
        const SoundLevels::Seam seam = SoundLevels::MeasureSeam(sound.samples, sound.channels);
        if (family->evenEdges && seam.edgeDifferenceDb >= 3.0) {
            problem(Format("its first and last 10 ms differ by %.1f dB", seam.edgeDifferenceDb));
        }
        // The step from the last frame to the first is compared with the sound's own usual step,
        // so a lively sound may jump further than a smooth one. With a median of 0.01, up to 0.04
        // passes.
        if (seam.step > 4.0 * seam.medianStep) {
            problem(Format("steps %.4f across its seam, more than 4 x its median step %.4f", seam.step,
                           seam.medianStep));
        }
    }
    return problems;
}

}  // namespace SoundCheck
