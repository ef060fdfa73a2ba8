// Tests of the effects: the volume law and the settings the buffer gets, the first fill and the
// refills of a half at a time, the channel choice, missing and broken files.
#include "sound/cSoundChannel.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "sound/SoundFixture.h"

namespace {

using SoundChannelTest = SoundFixture;

// The effect's bytes repeated from its first one, count bytes.
std::vector<uint8_t> Repeated(const std::vector<int16_t>& pcm, size_t count) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; i++) {
        out[i] = bytes[i % (pcm.size() * 2)];
    }
    return out;
}

// The left side of mixed stereo output.
std::vector<int16_t> LeftSide(const std::vector<int16_t>& out) {
    std::vector<int16_t> left(out.size() / 2);
    for (size_t i = 0; i < left.size(); i++) {
        left[i] = out[2 * i];
    }
    return left;
}

}  // namespace

TEST(SoundVolumeLaw, HundredthsOfADecibelFromMasterTimesVolume) {
    struct Case {
        float master, volume;
        int expected;
    };
    // Out of range, a volume is the nearest end of it.
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{1, 1, 0},        {1, 0.5f, -900},          {0.5f, 1, -900},
                          {1, 0, -9900},    {0, 0.7f, -9900},         {1, 2, 0},
                          {1, inf, 0},      {1, -1, -9900},           {1, -4e26f, -9900},
                          {1, -inf, -9900}, {1, std::nanf(""), -9900}};
    for (const Case& c : cases) {
        EXPECT_EQ(cSoundChannel::VolumeToBuffer(c.master, c.volume), c.expected)
            << c.master << " " << c.volume;
    }
}

TEST_F(SoundChannelTest, VolumeSettingsPanAndPitchReachTheBuffers) {
    manager->SetMusicVolume(0.6f);
    EXPECT_FLOAT_EQ(manager->GetMusicChannel()->GetMasterVolume(), 0.45f);
    EXPECT_FLOAT_EQ(manager->GetMusicVolume(), 0.6f);
    manager->SetEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(manager->GetEffectsVolume(), 0.5f);
    EXPECT_EQ(manager->GetChannel(31)->GetBuffer()->GetVolume(), -900);

    cSoundChannel* channel = manager->GetChannel(5);
    channel->SetPan(1.5f);
    EXPECT_FLOAT_EQ(channel->GetPan(), 1.0f);
    EXPECT_EQ(channel->GetBuffer()->GetPan(), 10000);
    channel->SetPan(-0.25f);
    EXPECT_EQ(channel->GetBuffer()->GetPan(), -2500);
    channel->SetPitch(0.5f);
    EXPECT_EQ(channel->GetBuffer()->GetFrequency(), 22050);
}

TEST_F(SoundChannelTest, ANewManagerIsSilentUntilTheVolumesAreSet) {
    cSoundManager fresh(plat::SoundBackend::MANUAL);
    for (int i = 0; i < cSoundManager::CHANNEL_COUNT; i++) {
        EXPECT_EQ(fresh.GetChannel(i)->GetBuffer()->GetVolume(), -9900) << i;
    }
    EXPECT_EQ(gSoundManager, &fresh);
}

TEST_F(SoundChannelTest, TheFirstFillLoopsPadsOrCutsTheEffect) {
    const int n = cSoundChannel::EFFECT_BUFFER_BYTES;
    struct Case {
        const char* name;
        int bytes;
        bool loop;
        int readPosition;
        bool bufferLoops;
    };
    const Case cases[] = {
        {"loop100k", 100000, true, 24288, true},
        {"once1k", 1000, false, 1000, false},
        {"long", n + 30000, false, n, true},
        {"whole", n, false, n, true},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> pcm = Effect(c.name, c.bytes);
        ASSERT_EQ(pcm.size() * 2, static_cast<size_t>(c.bytes)) << c.name;
        cSoundChannel* channel = manager->PlaySound(cString(c.name), 1.0f, 0.0f, 1.0f, c.loop);
        ASSERT_NE(channel, nullptr);
        EXPECT_FALSE(channel->IsIdle()) << c.name;
        EXPECT_EQ(channel->GetReadPosition(), c.readPosition) << c.name;
        const std::vector<uint8_t> bytes = BufferBytes(channel);
        std::vector<uint8_t> expected = Repeated(pcm, static_cast<size_t>(n));
        if (!c.loop && c.bytes < n) {
            std::fill(expected.begin() + c.bytes, expected.end(), 0);
        }
        EXPECT_TRUE(bytes == expected) << c.name;
        EXPECT_EQ((channel->GetBuffer()->GetStatus() & plat::SoundBuffer::STATUS_LOOPING) != 0, c.bufferLoops)
            << c.name;
        channel->Stop();
    }
}

TEST_F(SoundChannelTest, PlayingThroughBothHalvesManyTimesRepeatsTheEffectWithoutASeam) {
    // 100,000 bytes looping and an effect longer than the buffer (looping and once), each for
    // about 14 s of engine frames: the mixed samples are the effect, again and again.
    struct Case {
        const char* name;
        int bytes;
        bool loop;
    };
    const Case cases[] = {{"short", 100000, true}, {"longloop", 700000, true}, {"longonce", 1000000, false}};
    for (const Case& c : cases) {
        const std::vector<int16_t> pcm = Effect(c.name, c.bytes, 300.0);
        ASSERT_FALSE(pcm.empty());
        cSoundChannel* channel = manager->PlaySound(cString(c.name), 1.0f, 0.0f, 1.0f, c.loop);
        std::vector<int16_t> out;
        Frames(840, &out);
        const std::vector<int16_t> left = LeftSide(out);
        const size_t sounding = c.loop ? left.size() : pcm.size();
        for (size_t i = 0; i < sounding; i++) {
            ASSERT_EQ(left[i], pcm[i % pcm.size()]) << c.name << " frame " << i;
        }
        for (size_t i = sounding; i < left.size(); i++) {
            ASSERT_EQ(left[i], 0) << c.name << " frame " << i;
        }
        EXPECT_EQ(channel->IsIdle(), !c.loop) << c.name;
        channel->Stop();
    }
}

TEST_F(SoundChannelTest, AShortEffectPlaysOnceThenItsChannelGoesIdle) {
    const std::vector<int16_t> pcm = Effect("blip", 1000);
    cSoundChannel* channel = manager->PlaySound(cString("blip"), 1.0f, 0.0f, 1.0f, false);
    std::vector<int16_t> out;
    Frames(2, &out);
    EXPECT_TRUE(channel->IsIdle());
    EXPECT_EQ(channel->GetEffect(), nullptr);
    const std::vector<int16_t> left = LeftSide(out);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), left.begin()));
    EXPECT_TRUE(std::all_of(left.begin() + 500, left.end(), [](int16_t s) { return s == 0; }));
}

// Pages of a channel's buffer the system holds for it.
size_t ResidentPages(cSoundChannel* channel) {
    plat::SoundBuffer* buffer = channel->GetBuffer();
    void* bytes = nullptr;
    int count = 0;
    buffer->Lock(0, buffer->GetSize(), &bytes, &count, nullptr, nullptr);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(bytes) & ~(page - 1);
    const uintptr_t end = (uintptr_t(bytes) + size_t(count) + page - 1) & ~(page - 1);
    std::vector<unsigned char> resident((end - begin) / page);
    mincore(reinterpret_cast<void*>(begin), end - begin, resident.data());
    buffer->Unlock(bytes, count, nullptr, 0);
    return size_t(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }));
}

// A short effect's silence and a finished effect's buffer are zeros the system gives back: the
// 31 effect buffers hold memory only for what they play.
TEST_F(SoundChannelTest, SilenceAndAnIdleBufferHoldNoPages) {
    const int n = cSoundChannel::EFFECT_BUFFER_BYTES;
    const size_t pages = size_t(n) / size_t(sysconf(_SC_PAGESIZE));
    Effect("long", n + 30000, 300.0);
    Effect("blip", 1000);
    cSoundChannel* channel = manager->PlaySound(cString("long"), 1.0f, 0.0f, 1.0f, false);
    ASSERT_NE(channel, nullptr);
    EXPECT_GE(ResidentPages(channel), pages);
    Frames(600);
    ASSERT_TRUE(channel->IsIdle());
    EXPECT_LE(ResidentPages(channel), 2u);
    const std::vector<uint8_t> idle = BufferBytes(channel);
    EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](uint8_t b) { return b == 0; }));

    // The same channel again, with 1,000 bytes: the rest of the buffer is silence without pages.
    ASSERT_EQ(manager->PlaySound(cString("blip"), 1.0f, 0.0f, 1.0f, false), channel);
    EXPECT_LE(ResidentPages(channel), 3u);
}

TEST_F(SoundChannelTest, ChannelsAreTakenInIndexOrderUntilAllThirtyOneAreBusy) {
    Effect("hum", 10000);
    std::vector<cSoundChannel*> playing;
    for (int i = 1; i < cSoundManager::CHANNEL_COUNT; i++) {
        playing.push_back(manager->PlaySound(cString("hum"), 1.0f, 0.0f, 1.0f, true));
        EXPECT_EQ(playing.back(), manager->GetChannel(i));
    }
    EXPECT_EQ(manager->PlaySound(cString("hum"), 1.0f, 0.0f, 1.0f, true), nullptr);
    EXPECT_EQ(manager->GetFreeEffectChannel(), nullptr);
    playing[9]->Stop();
    playing[3]->Stop();
    EXPECT_EQ(manager->PlaySound(cString("hum"), 1.0f, 0.0f, 1.0f, true), manager->GetChannel(4));
    EXPECT_EQ(manager->PlaySound(cString("hum"), 1.0f, 0.0f, 1.0f, true), manager->GetChannel(10));
}

TEST_F(SoundChannelTest, AMissingEffectGivesAnIdleChannelAndIsTriedAgainNextTime) {
    cSoundChannel* channel = manager->PlaySound(cString("later"), 1.0f, 0.0f, 1.0f, false);
    ASSERT_EQ(channel, manager->GetChannel(1));
    EXPECT_TRUE(channel->IsIdle());
    EXPECT_EQ(manager->GetSoundData(cString("later")), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    Effect("later", 2000);
    channel = manager->PlaySound(cString("later"), 1.0f, 0.0f, 1.0f, false);
    EXPECT_FALSE(channel->IsIdle());
    EXPECT_EQ(manager->GetSoundData(cString("later")), channel->GetEffect());
}

TEST_F(SoundChannelTest, AnEffectWithoutSamplesLeavesTheChannelIdle) {
    // Headers only: a valid stream of zero bytes. Looping it used to fill the buffer forever.
    WriteSound(work.Path(), "empty", EncodeOgg({}, 1));
    for (bool loop : {true, false}) {
        cSoundChannel* channel = manager->PlaySound(cString("empty"), 1.0f, 0.0f, 1.0f, loop);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->IsIdle());
        EXPECT_FALSE(channel->IsPlaying());
    }
}

TEST_F(SoundChannelTest, AFileThatIsNotOggVorbisIsClosedNamedAndNotCached) {
    WriteFileBytes(work / "Data/Audio/noise.ogg", std::string(3000, 'x'));
    const int files = OpenFiles();
    cSoundChannel* channel = manager->PlaySound(cString("noise"), 1.0f, 0.0f, 1.0f, true);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsIdle());
    EXPECT_EQ(OpenFiles(), files);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Warning: Not an Ogg Vorbis file: Data/Audio/noise.ogg"});
    EXPECT_EQ(manager->GetSoundData(cString("noise")), nullptr);
}

TEST_F(SoundChannelTest, ALengthAboveTheLimitCountsAsMissing) {
    // 19 links of 45 s of mono silence would decode to 72 MiB from a file of a few kilobytes: it is
    // not decoded, not cached, and its channel stays idle.
    WriteSound(work.Path(), "over", ChainedSilence(19, 45));
    const int files = OpenFiles();
    EXPECT_EQ(manager->GetSoundData(cString("over")), nullptr);
    EXPECT_EQ(OpenFiles(), files);
    EXPECT_TRUE(manager->PlaySound(cString("over"), 1.0f, 0.0f, 1.0f, true)->IsIdle());
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SoundChannelTest, ALastPageThatClaimsTwoToTheSixtySecondFramesCountsAsMissing) {
    // In stereo that length times four bytes wraps to 0 in 64 bits: the size is checked before it
    // is multiplied out.
    std::string bytes = EncodeOgg(MakeTone(20000, 2, 440.0), 2, 0.3f, true);
    const std::vector<size_t> pages = OggPages(bytes);
    ASSERT_GE(pages.size(), 4u);  // the length is the last page's against the first audio page's
    const uint64_t claimed = uint64_t(1) << 62;
    for (int b = 0; b < 8; b++) {
        bytes[pages.back() + 6 + b] = static_cast<char>((claimed >> (8 * b)) & 0xFF);
    }
    ASSERT_TRUE(FixOggChecksum(bytes, pages.back()));
    WriteSound(work.Path(), "endless", bytes);
    EXPECT_EQ(manager->GetSoundData(cString("endless")), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "Warning: Sound too large or of unknown length: Data/Audio/endless.ogg"});
}

TEST_F(SoundChannelTest, AHoleInTheStreamIsSkippedAndTheRestIsKept) {
    // A page missing in the middle: the decoder reports the hole, then goes on after it.
    const std::string whole = EncodeOgg(MakeTone(60000, 1, 500.0), 1, 0.3f, true);
    const std::vector<size_t> pages = OggPages(whole);
    ASSERT_GE(pages.size(), 6u);
    WriteSound(work.Path(), "holed", WithoutPage(whole, pages.size() / 2));
    cSoundData* data = manager->GetSoundData(cString("holed"));
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->GetSize(), 60000);
    EXPECT_LT(data->GetSize(), 120000);
    // The samples after the hole are the tone's end: the write position never went back.
    const auto* samples = reinterpret_cast<const int16_t*>(data->GetSamples());
    WriteSound(work.Path(), "intact", whole);
    const std::vector<int16_t> intact = Decoded("intact");
    const int frames = data->GetSize() / 2;
    for (int i = 1; i <= 1000; i++) {
        ASSERT_EQ(samples[frames - i], intact[intact.size() - i]) << i;
    }
}
