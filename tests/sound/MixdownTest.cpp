// Tests of the mixdown tool: the WAV it writes, its progress lines, and the same bytes twice; the
// lengths it refuses, a full disk, and the effects and tracks it cannot play named on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/FullDisk.h"
#include "platform/TempFolder.h"
#include "sound/OggTone.h"

namespace {

// A file that cannot be opened reads as an empty string, so tests look at the size or the exit
// status before the bytes.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the shell command in folder; its standard output.
std::string RunIn(const std::string& folder, const std::string& command, int* status) {
    // The cd happens in the shell popen starts, so this process keeps its own working directory;
    // with && the command does not run if the cd fails.
    FILE* pipe = popen(("cd '" + folder + "' && " + command).c_str(), "r");
    std::string out;
    char chunk[4096];
    size_t got = 0;
    // Reading to the end before pclose keeps the child from blocking on a full pipe. The status
    // pclose gives is a wait status, which ExitCode turns into the exit code.
    while (pipe != nullptr && (got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        out.append(chunk, got);
    }
    *status = pipe != nullptr ? pclose(pipe) : -1;
    return out;
}

// Runs mixdown in folder with arguments; its standard output.
std::string Mixdown(const std::string& folder, const std::string& arguments, int* status) {
    return RunIn(folder, "'" MIXDOWN_PATH "' " + arguments, status);
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last frame (+1) of the WAV's stereo data with a sample of magnitude above floor.
int SoundingFrames(const std::string& wav, int floor) {
    // The samples start after the 44 header bytes as interleaved 16-bit values, so wav must hold
    // at least 44 bytes.
    const auto* samples = reinterpret_cast<const int16_t*>(wav.data() + 44);
    const int count = static_cast<int>((wav.size() - 44) / 2);
    for (int i = count - 1; i >= 0; i--) {
        if (std::abs(samples[i]) > floor) {
            // Samples 2k and 2k+1 both belong to frame k: a last loud sample at index 44099 gives
            // 44099 / 2 + 1 = 22050 frames.
            return i / 2 + 1;
        }
    }
    return 0;
}

}  // namespace

TEST(Mixdown, PitchTwoEndsAOneSecondToneAtHalfASecondAndRepeatsItsBytes) {
    TempFolder work;
    WriteSound(work.Path(), "tone", EncodeOgg(MakeTone(44100, 1, 440.0), 1));
    int status = -1;
    const std::string lines =
        Mixdown(work.Path(), "--effect tone --pitch 2 --seconds 1 --out a.wav", &status);
    ASSERT_EQ(status, 0) << lines;
    const std::string wav = ReadAll(work / "a.wav");
    // 44 header bytes and 44,100 frames of two 16-bit samples: the length follows --seconds, not
    // the tone, which ends halfway.
    ASSERT_EQ(wav.size(), 44u + 44100u * 4u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // At pitch 2 the 44,100 frames are used up in 22,050; with floor 0 a single nonzero sample
    // counts as sound.
    EXPECT_NEAR(SoundingFrames(wav, 0), 22050, 2);
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "t=0.0 music=1.000 busy=1");
    EXPECT_NE(lines.find("t=0.6 music=1.000 busy=0\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("t=0.9 "), std::string::npos);

    Mixdown(work.Path(), "--effect tone --pitch 2 --seconds 1 --out b.wav", &status);
    EXPECT_TRUE(ReadAll(work / "b.wav") == wav);
}

TEST(Mixdown, AMusicSwitchFadesAndUnknownOptionsAreRefused) {
    TempFolder work;
    WriteSound(work.Path(), "music/a", EncodeOgg(MakeTone(44100, 2, 220.0), 2));
    WriteSound(work.Path(), "music/b", EncodeOgg(MakeTone(44100, 2, 330.0), 2));
    int status = -1;
    const std::string lines = Mixdown(
        work.Path(),
        "--music music/a --switch music/b --at 0.5 --mode 1 --fade 0.5 --seconds 1.5 --out m.wav", &status);
    ASSERT_EQ(status, 0);
    // One update of 1/60 s into a 0.5 s fade takes off 1/30, so 1 - 0.033 prints as 0.967.
    EXPECT_NE(lines.find("t=0.5 music=0.967 busy=1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("t=1.2 music=1.000 busy=1\n"), std::string::npos) << lines;
    // 1.5 s is 66,150 frames. The fade-out is over at about 1.0 s, so sound in the last frame has
    // to come from music/b.
    EXPECT_EQ(SoundingFrames(ReadAll(work / "m.wav"), 0), 66150);
    Mixdown(work.Path(), "--bogus 1 --out x.wav", &status);
    EXPECT_NE(status, 0);
}

TEST(Mixdown, SecondsMustBeFinitePositiveAndGiveAWavBelowFourGibibytes) {
    TempFolder work;
    // 25000 s would need 25,000 x 176,400 = 4.41e9 bytes, past the 32-bit sizes of a WAV header;
    // "1s" is a number with something left over.
    for (const char* seconds : {"inf", "nan", "1e9", "25000", "0", "-1", "1s"}) {
        SCOPED_TRACE(seconds);
        int status = -1;
        const std::string lines =
            Mixdown(work.Path(), std::string("--seconds ") + seconds + " --out a.wav 2>&1", &status);
        EXPECT_EQ(ExitCode(status), 2);
        // rfind with position 0 matches only at the start, so the usage text must be the first
        // output.
        EXPECT_EQ(lines.rfind("usage: mixdown", 0), 0u) << lines;
        EXPECT_FALSE(std::filesystem::exists(work / "a.wav"));
    }
}

TEST(Mixdown, OnAFullDiskItSaysWhyAndLeavesNoFileOrTheOldOneWhole) {
    TempFolder work;
    WriteSound(work.Path(), "tone", EncodeOgg(MakeTone(4410, 1, 440.0), 1));
    const std::string command =
        OnAFullDisk("'" MIXDOWN_PATH "' --effect tone --seconds 0.2 --out a.wav") + " 2>&1";
    int status = -1;
    std::string lines = RunIn(work.Path(), command, &status);
    // A failed write exits with 1, a refused command line with 2.
    EXPECT_EQ(ExitCode(status), 1);
    EXPECT_NE(lines.find("mixdown: cannot write a.wav: File too large"), std::string::npos) << lines;
    EXPECT_FALSE(std::filesystem::exists(work / "a.wav"));
    // The same command again, now with a file in place: the failed run must not have truncated or
    // replaced it.
    WriteFileBytes(work / "a.wav", "old bytes");
    lines = RunIn(work.Path(), command, &status);
    EXPECT_EQ(ExitCode(status), 1);
    EXPECT_EQ(ReadAll(work / "a.wav"), "old bytes");
}

TEST(Mixdown, EffectsAndTracksItCannotPlayAreNamedOnStderr) {
    TempFolder work;
    WriteFileBytes(work / "Data/Audio/noise.ogg", std::string(3000, 'x'));
    int status = -1;
    // The order of the redirections matters: stderr is first pointed at the pipe, then stdout is
    // dropped. The other way round both would be lost.
    const std::string lines = Mixdown(
        work.Path(), "--effect none --effect noise --music gone --seconds 0.1 --out a.wav 2>&1 >/dev/null",
        &status);
    // Sounds that cannot be played are reported but do not make the run fail.
    EXPECT_EQ(ExitCode(status), 0);
    EXPECT_NE(lines.find("mixdown: no effect none (Data/Audio/none.ogg)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("mixdown: no track gone (Data/Audio/gone.ogg)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Not an Ogg Vorbis file: Data/Audio/noise.ogg"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("noise.ogg)"), std::string::npos) << lines;  // it is there, only broken
}
