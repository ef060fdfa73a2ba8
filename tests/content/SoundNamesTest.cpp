// SoundNames: every sound the game names is in the build's Data/Audio in the format the sound
// manager reads and at its level; every sound name in the sources is listed; the checks name the
// file that is missing, stereo, cut off or cut mid-wave; the generator repeats its bytes; the field
// mixdown keeps the music under the effects and the ambience under the music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OggEncoder.h"
#include "SoundCheck.h"
#include "SoundLevels.h"
#include "platform/TempFolder.h"

namespace {

// Tests the game's audio from four sides: the built files against the list, the names in the
// sources against that same list, the checker and the generator on small made-up input, and the
// levels of a rendered mix. Names() reads the list afresh for the three tests that need it. The
// checker's test synthesizes tones, encodes them into a temporary folder and looks for a given
// word in the problems returned. The generator and mixdown tests run outside programs through the
// shell and read back the files they leave. The tool and folder paths are macros the build must
// define as string literals, since some are joined to other literals.
std::vector<SoundCheck::Entry> Names() {
    std::vector<SoundCheck::Entry> names;
    std::string error;
    EXPECT_TRUE(SoundCheck::ReadNames(NAMES_FILE, &names, &error)) << error;
    return names;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Runs a command line; its exit status, with its output in *out.
int RunCommand(const std::string& command, std::string* out = nullptr) {
    // The redirection joins error output to standard output, so a failing tool's message reaches
    // the text that the callers print or search.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string text;
    char chunk[4096];
    size_t got = 0;
    // Reads until end of output before closing, so a talkative child is neither blocked on a full
    // pipe nor cut off. The null test comes first, which keeps fread from a pipe that did not
    // open.
    while (pipe != nullptr && (got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        text.append(chunk, got);
    }
    if (out != nullptr) {
        *out = text;
    }
    // This is the wait status from pclose, so an exit code of 1 shows as 256. Compare it with 0
    // and nothing else. A pipe that did not open gives -1, which also counts as a failure.
    return pipe != nullptr ? pclose(pipe) : -1;
}

// A file that cannot be opened gives an empty string, not an error, so callers must test for
// emptiness before they trust a comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// seconds of a sine at hz and amplitude; the last fade seconds fade out.
std::vector<float> Tone(double seconds, int channels, double hz, double amplitude, double fade) {
    const int frames = static_cast<int>(std::lround(seconds * 44100.0));
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; i++) {
        // Time left until the last frame, which is 0 there, so a faded tone ends at exact silence.
        // With fade 0.05 the gain starts to fall about 2205 frames before the end.
        const double left = (frames - 1 - i) / 44100.0;
        const double gain = fade > 0.0 && left < fade ? left / fade : 1.0;
        for (int c = 0; c < channels; c++) {
            // Channels are interleaved and carry the same value: in stereo, frame 3 fills samples
            // 6 and 7.
            samples[static_cast<size_t>(i * channels + c)] =
                static_cast<float>(amplitude * gain * std::sin(2.0 * M_PI * hz * i / 44100.0));
        }
    }
    return samples;
}

void WriteOgg(const TempFolder& folder, const std::string& name, const std::vector<float>& samples,
              int channels) {
    // Names carry a folder, as in "sfx/tone", so that folder must exist before the stream can
    // create the file.
    std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // a check reads it.
    std::ofstream(folder / (name + ".ogg"), std::ios::binary) << OggEncoder::Encode(samples, channels);
}

// The problem must start with the file name and a colon as well as hold the phrase, so a message
// about another file does not count.
bool Mentions(const std::vector<std::string>& problems, const std::string& file, const std::string& what) {
    for (const std::string& problem : problems) {
        if (problem.rfind(file + ": ", 0) == 0 && problem.find(what) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(SoundNames, TheListHoldsEveryEffectAndTrackOnce) {
    std::map<std::string, int> families;
    std::set<std::string> seen;
    for (const SoundCheck::Entry& entry : Names()) {
        EXPECT_TRUE(seen.insert(entry.name).second) << entry.name << " is listed twice";
        families[entry.family]++;
        // Families "music" and "none" belong under "music/", all others under "sfx/". Searching
        // backwards from position 0 can match at 0 alone, which makes this a prefix test.
        EXPECT_EQ(entry.name.rfind(entry.family == "music" || entry.family == "none" ? "music/" : "sfx/", 0),
                  0u)
            << entry.name;
    }
    // The 62 includes the 11 loops counted again below, leaving 51 for "effect" and "long"
    // together. Adding or removing a sound in the list means changing these totals as well.
    EXPECT_EQ(families["effect"] + families["long"] + families["loop"], 62);
    EXPECT_EQ(families["loop"], 11);
    EXPECT_EQ(families["music"], 7);
    EXPECT_TRUE(seen.count("music/menu_theme") && seen.count("music/field_day") &&
                seen.count("music/field_busy"));
    EXPECT_TRUE(seen.count("music/none"));  // the default of "changemusic": plays nothing
}

TEST(SoundNames, EveryListedSoundIsInTheDataFolderAsTheEnginePlaysIt) {
    std::vector<std::string> problems;
    for (const SoundCheck::Entry& entry : Names()) {
        // Problems are gathered over the whole list before the one expectation, so a single run
        // reports every bad file.
        const std::vector<std::string> found = SoundCheck::Check(AUDIO_DIR, entry);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(SoundNames, EverySoundNameInTheSourcesIsListed) {
    std::set<std::string> listed;
    for (const SoundCheck::Entry& entry : Names()) {
        listed.insert(entry.name);
    }
    std::vector<std::string> unlisted;
    for (const SoundCheck::Literal& literal : SoundCheck::SoundLiterals(SOURCE_DIR "/src")) {
        // The match is exact, so a literal that holds just the start of a name is reported too,
        // unless that start is itself listed.
        if (!listed.count(literal.text)) {
            unlisted.push_back(literal.file + ": \"" + literal.text + "\"");
        }
    }
    EXPECT_TRUE(unlisted.empty()) << "not in " NAMES_FILE ":\n" << Join(unlisted);
}

TEST(SoundNames, TheSourceScanTakesStringLiteralsOnly) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "game");
    std::ofstream(folder / "game/cThing.cpp")
        << "// \"sfx/in_a_comment\"\n"
           "/* \"sfx/in_a_block\" */\n"
           "const char* a = \"sfx/gui_click\"; char q = '\"'; const char* b = \"music/\";\n"
           "const char* c = \"say \\\"hi\\\"\"; const char* d = \"music/field_day\";\n";
    std::ofstream(folder / "game/notes.txt") << "\"sfx/not_code\"\n";
    std::vector<std::string> texts;
    for (const SoundCheck::Literal& literal : SoundCheck::SoundLiterals(folder.Path())) {
        texts.push_back(literal.file + " " + literal.text);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"game/cThing.cpp sfx/gui_click", "game/cThing.cpp music/field_day"}));
}

TEST(SoundNames, TheChecksNameTheFileThatIsWrong) {
    // An effect of 0.3 s at the right level; a loop of whole cycles, and the same loop cut a quarter
    // cycle later, mid-wave.
    const double effectAmplitude = std::pow(10.0, -18.0 / 20.0) * std::sqrt(2.0);
    // A sine's RMS is its amplitude divided by the square root of 2, so the factor turns a wanted
    // RMS level into an amplitude. Here -26 dB gives about 0.071; the effect's -18 dB above gives
    // about 0.178.
    const double loopAmplitude = std::pow(10.0, -26.0 / 20.0) * std::sqrt(2.0);
    struct Case {
        const char* what;
        SoundCheck::Entry entry;
        std::vector<float> samples;  // none: no file
        int channels;
        const char* problem;  // null: none
    };
    // At 100 Hz, 6.5 s is 650 whole cycles, so the end meets the start. 6.5025 s is 650.25 cycles
    // and stops near a crest, leaving a jump of about 0.07 back to zero. The quiet effect, at a
    // quarter of the amplitude, lies about 12 dB under the good one.
    const Case cases[] = {
        {"a good effect", {"sfx/tone", "effect"}, Tone(0.3, 1, 440.0, effectAmplitude, 0.05), 1, nullptr},
        {"a missing file", {"sfx/tone", "effect"}, {}, 1, "missing"},
        {"a stereo effect",
         {"sfx/tone", "effect"},
         Tone(0.3, 2, 440.0, effectAmplitude, 0.05),
         2,
         "not mono"},
        {"a mono track", {"music/tune", "music"}, Tone(46.0, 1, 220.0, 0.2, 0.0), 1, "not stereo"},
        {"an effect cut off",
         {"sfx/tone", "effect"},
         Tone(0.3, 1, 440.0, effectAmplitude, 0.0),
         1,
         "ends in a cut"},
        {"a quiet effect",
         {"sfx/tone", "effect"},
         Tone(0.3, 1, 440.0, effectAmplitude / 4.0, 0.05),
         1,
         "level"},
        {"a clipping effect", {"sfx/tone", "effect"}, Tone(0.3, 1, 440.0, 0.999, 0.05), 1, "peaks"},
        {"a long effect",
         {"sfx/tone", "effect"},
         Tone(2.5, 1, 440.0, effectAmplitude, 0.05),
         1,
         "outside 0.05 to 2"},
        {"a whole loop", {"sfx/hum", "loop"}, Tone(6.5, 1, 100.0, loopAmplitude, 0.0), 1, nullptr},
        {"a loop cut mid-wave", {"sfx/hum", "loop"}, Tone(6.5025, 1, 100.0, loopAmplitude, 0.0), 1, "seam"},
        {"a short track", {"music/tune", "music"}, Tone(5.0, 2, 220.0, 0.2, 0.0), 2, "music buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case matters because the cases reuse names: a file left from the case
        // before would hide the missing one.
        TempFolder audio;
        if (!c.samples.empty()) {
            WriteOgg(audio, c.entry.name, c.samples, c.channels);
        }
        const std::vector<std::string> problems = SoundCheck::Check(audio.Path(), c.entry);
        if (c.problem == nullptr) {
            EXPECT_TRUE(problems.empty()) << Join(problems);
        } else {
            // Other problems may be reported alongside the expected one, whereas a good case must
            // give none at all.
            EXPECT_TRUE(Mentions(problems, c.entry.name + ".ogg", c.problem)) << Join(problems);
        }
    }
}

TEST(SoundNames, TheGeneratorGivesTheSameBytesTwiceAndRefusesBadRecipes) {
    TempFolder recipes;
    std::filesystem::create_directories(recipes / "music");
    const std::string effects =
        "effect sfx/tick family=effect length=0.2 reverb=0.2\n"
        "layer wave=noise filter=band cutoff=2000 q=2 gate=0.02 a=0.001 d=0.02 s=0 r=0.01\n"
        "layer wave=sine freq=800 to=400 gate=0.1 a=0.001 d=0.1 s=0 r=0.05 fm=2 fmindex=1\n"
        "effect sfx/wind family=loop length=6\n"
        "layer wave=noise filter=low cutoff=400 gate=7.2 a=0 d=0.01 s=1 r=0.01 am=0.5 amdepth=0.5\n";
    std::ofstream(recipes / "effects.txt") << effects;
    std::ofstream(recipes / "music/tune.txt") << "tempo 240\nmeasures 2\nchords C G\n"
                                                 "track pad gain=0.5\npattern x---\n"
                                                 "track snare\npattern ..x.\n";
    TempFolder first, second;
    std::string out;
    for (const TempFolder* audio : {&first, &second}) {
        // Single quotes keep paths with spaces whole for the shell. Both runs read the same
        // recipes and differ in the output folder alone.
        ASSERT_EQ(RunCommand("'" SFXGEN_PATH "' '" + recipes.Path() + "' '" + audio->Path() + "'", &out), 0)
            << out;
    }
    for (const char* file : {"sfx/tick.ogg", "sfx/wind.ogg", "music/tune.ogg"}) {
        const std::string bytes = ReadAll(first / file);
        // Without this, two files that were both missing would read as equal empty strings and
        // pass.
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(bytes, ReadAll(second / file)) << file;
    }
    EXPECT_TRUE(SoundCheck::Check(first.Path(), {"sfx/wind", "loop"}).empty());

    struct Bad {
        const char* file;
        const char* recipe;
        const char* message;
    };
    const Bad bad[] = {
        {"effects.txt", "effect sfx/../../escape family=effect length=0.2\nlayer wave=sine\n",
         "is not a name"},
        {"effects.txt", "effect sfx/ok family=effect length=0.2\nlayer wave=sine frq=3\n",
         "line 2: unknown key \"frq\""},
        {"effects.txt", "effect sfx/ok family=effect length=0.2\nlayer wave=sine gain=0\n", "is silent"},
        {"effects.txt", "layer wave=sine\n", "line 1: layer before any effect"},
        {"music/tune.txt", "tempo 120\nchords C Hm\n", "line 2: unknown chord \"Hm\""},
        {"music/tune.txt", "chords C\npattern x---\n", "line 2: pattern before any track"},
        {"music/tune.txt", "chords C\ntrack kazoo\npattern x---\n", "line 2: track needs an instrument"},
        {"music/tune.txt", "tempo 30\nmeasures 1000\nchords C\n", "at most 10 minutes"},
    };
    for (const Bad& b : bad) {
        // Both recipe files are rewritten for each case, one broken and the other valid, so
        // nothing remains from the case before and the refusal can be put down to the broken one.
        std::ofstream(recipes / "effects.txt", std::ios::trunc)
            << (b.file == std::string("effects.txt") ? b.recipe : effects);
        std::ofstream(recipes / "music/tune.txt", std::ios::trunc)
            << (b.file == std::string("effects.txt") ? "chords C\n" : b.recipe);
        TempFolder audio;
        EXPECT_NE(RunCommand("'" SFXGEN_PATH "' '" + recipes.Path() + "' '" + audio.Path() + "/Audio'", &out),
                  0)
            << b.recipe;
        // Also catches a tool that did not start at all: its status would be nonzero too, but its
        // output would lack the expected message.
        EXPECT_NE(out.find(b.message), std::string::npos) << out;
        // From the output folder "Audio", the name "sfx/../../escape" climbs to the temporary
        // folder itself, so this is where an accepted name would have landed.
        EXPECT_FALSE(std::filesystem::exists(audio / "escape.ogg"));
        EXPECT_FALSE(std::filesystem::exists(audio / "Audio/sfx/ok.ogg"));
        // Checked for broken effects too, when the tune is valid: one bad recipe must keep the
        // tune from being written.
        EXPECT_FALSE(std::filesystem::exists(audio / "Audio/music/tune.ogg"));
    }
}

TEST(SoundNames, TheFieldMixdownKeepsTheMusicUnderTheEffectsAndTheAmbienceUnderTheMusic) {
    TempFolder out;
    std::string log;
    ASSERT_EQ(RunCommand("'" LISTEN_SCRIPT "' '" MIXDOWN_PATH "' '" BUILD_DIR "' '" LISTING "' '" +
                             out.Path() + "' field",
                         &log),
              0)
        << log;
    const std::string wav = ReadAll(out / "field.wav");
    // Stops the test here, since the unsigned subtraction below would wrap to a huge size for a
    // file shorter than the 44 header bytes.
    ASSERT_GT(wav.size(), 44u);
    std::vector<float> samples((wav.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); i++) {
        // Joins two little-endian bytes. The unsigned casts stop a low byte of 128 or more from
        // spreading its sign over the high one. Bytes 00 80 become -32768, so the sample is -1.0.
        const auto value = static_cast<int16_t>(static_cast<uint8_t>(wav[44 + 2 * i]) |
                                                (static_cast<uint8_t>(wav[45 + 2 * i]) << 8));
        samples[i] = value / 32768.0f;
    }
    // 40 s of stereo is 3,528,000 samples. This must hold before the stretches below are cut out,
    // as they reach to 39.5 s.
    ASSERT_EQ(samples.size(), 40u * 44100u * 2u);
    // Gives a frame index, not a sample index, so cutting the vector directly needs a further
    // factor of 2: 25 s is frame 1,102,500 and sample 2,205,000.
    auto frame = [](double seconds) { return static_cast<size_t>(seconds * 44100.0); };
    // The stretches the mixdown lays out: the music alone, the burst of play sounds, the ambience
    // alone after the music has faded out.
    const double music = SoundLevels::RmsDb(samples, 2, frame(1.0), frame(9.5));
    const std::vector<float> burst(samples.begin() + static_cast<long>(frame(25.0) * 2),
                                   samples.begin() + static_cast<long>(frame(33.0) * 2));
    const double effects = SoundLevels::LoudestWindowDb(burst, 2, 0.1);
    const double ambience = SoundLevels::RmsDb(samples, 2, frame(35.5), frame(39.5));
    // In amplitude, 6 to 12 dB is about two to four times the music. The lower bound keeps effects
    // audible over it, the upper keeps them from drowning it.
    EXPECT_GE(effects - music, 6.0) << "music " << music << " dB, effects " << effects << " dB";
    EXPECT_LE(effects - music, 12.0) << "music " << music << " dB, effects " << effects << " dB";
    EXPECT_LT(ambience, music) << "ambience " << ambience << " dB, music " << music << " dB";
    EXPECT_GT(ambience, music - 12.0) << "ambience " << ambience << " dB, music " << music << " dB";
}
