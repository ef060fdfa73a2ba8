// Tests of the mixer on the manual backend: cursor and end of play, pitch, pan, volume, stereo,
// the ranges of the buffer settings and locks that wrap.
#include "platform/SoundDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Plays small hand-made buffers through a device that produces sound only when Mix is called, so
// each test decides exactly how many frames pass. Make fills a buffer through Lock and Unlock, and
// Mix returns interleaved left and right samples, so frame i is at 2 * i and 2 * i + 1. Sizes and
// cursor positions are in bytes, two per sample, while Mix counts frames. The fixture makes a new
// device for each test, so no voice carries over.
class SoundDeviceTest : public ::testing::Test {
protected:
    // A buffer holding the samples (interleaved when stereo).
    plat::SoundBuffer* Make(const std::vector<int16_t>& samples, int channels) {
        // The vector already counts both channels of a stereo buffer, so two bytes per sample
        // gives the whole size.
        plat::SoundBuffer* buffer = device->CreateBuffer(channels, static_cast<int>(samples.size()) * 2);
        void* bytes = nullptr;
        int count = 0;
        // The second region may be null because a lock from 0 over the whole size does not wrap.
        EXPECT_TRUE(buffer->Lock(0, buffer->GetSize(), &bytes, &count, nullptr, nullptr));
        std::memcpy(bytes, samples.data(), static_cast<size_t>(count));
        buffer->Unlock(bytes, count, nullptr, 0);
        return buffer;
    }
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        device->Mix(out.data(), frames);
        return out;
    }

    std::unique_ptr<plat::SoundDevice> device{plat::SoundDevice::Create(plat::SoundBackend::MANUAL)};
};

// The mixed frames at which a side last has a non-zero sample, +1 (0 when silent).
int SoundingFrames(const std::vector<int16_t>& out, int side) {
    for (int i = static_cast<int>(out.size() / 2) - 1; i >= 0; i--) {
        if (out[2 * i + side] != 0) {
            return i + 1;
        }
    }
    return 0;
}

std::vector<int16_t> Constant(int frames, int16_t value) {
    return std::vector<int16_t>(static_cast<size_t>(frames), value);
}

}  // namespace

TEST_F(SoundDeviceTest, APlayingBufferSoundsAsWrittenOnBothSidesAndStopsAtItsEnd) {
    std::vector<int16_t> ramp(3000);
    for (size_t i = 0; i < ramp.size(); i++) {
        // Runs from -10000 to 10993 and never hits zero, so SoundingFrames can find the true last
        // frame.
        ramp[i] = static_cast<int16_t>(i * 7 - 10000);
    }
    plat::SoundBuffer* buffer = Make(ramp, 1);
    buffer->Play(false);
    EXPECT_EQ(buffer->GetStatus(), plat::SoundBuffer::STATUS_PLAYING);
    // A thousand frames more than the buffer holds, so the end falls inside this block and the
    // rest must be silent.
    const std::vector<int16_t> out = Mix(4000);
    for (size_t i = 0; i < ramp.size(); i++) {
        ASSERT_EQ(out[2 * i], ramp[i]) << i;
        ASSERT_EQ(out[2 * i + 1], ramp[i]) << i;
    }
    EXPECT_EQ(SoundingFrames(out, 0), 3000);
    EXPECT_EQ(buffer->GetStatus(), 0u);
}

TEST_F(SoundDeviceTest, TheCursorMovesPerMixedBlockAndALoopingBufferWraps) {
    plat::SoundBuffer* buffer = Make(Constant(1000, 100), 1);
    buffer->Play(true);
    Mix(735);
    EXPECT_EQ(buffer->GetCurrentPosition(), 735 * 2);
    const std::vector<int16_t> out = Mix(735);
    // 1470 frames have been played from a buffer of 1000, so the cursor is at frame 470, byte 940.
    EXPECT_EQ(buffer->GetCurrentPosition(), (1470 - 1000) * 2);
    EXPECT_EQ(SoundingFrames(out, 0), 735);
    EXPECT_EQ(buffer->GetStatus(), plat::SoundBuffer::STATUS_PLAYING | plat::SoundBuffer::STATUS_LOOPING);
}

TEST_F(SoundDeviceTest, PitchTwoEndsInHalfTheTimeAndInterpolatesBetweenFrames) {
    std::vector<int16_t> ramp(2000);
    for (size_t i = 0; i < ramp.size(); i++) {
        ramp[i] = static_cast<int16_t>(i * 10 + 1);
    }
    plat::SoundBuffer* fast = Make(ramp, 1);
    // Twice the default rate of 44100: each mixed frame advances two source frames, so 2000 last
    // for 1000 and output frame 10 is sample 20.
    ASSERT_TRUE(fast->SetFrequency(88200));
    fast->Play(false);
    std::vector<int16_t> out = Mix(2000);
    EXPECT_EQ(SoundingFrames(out, 0), 1000);
    EXPECT_EQ(out[2 * 10], ramp[20]);

    // Half the default rate: the output reads source positions 0, 0.5 and 1, giving 1, 6 and 11.
    fast->SetFrequency(22050);
    fast->SetCurrentPosition(0);
    fast->Play(false);
    out = Mix(4);
    EXPECT_EQ(out[0], ramp[0]);
    EXPECT_EQ(out[2], (ramp[0] + ramp[1]) / 2);  // half-way: the mean of the neighbours
    EXPECT_EQ(out[4], ramp[1]);
}

TEST_F(SoundDeviceTest, PanSilencesOneSideAndAttenuatesByHundredthsOfADecibel) {
    struct Case {
        int pan;
        int16_t left, right;
    };
    // A negative pan lowers the right side and a positive one the left, while the other stays at
    // full level. -600 is 6 dB, a factor of 10^(-600/2000), about 0.501, so 10000 becomes 5012;
    // 900 is 9 dB and gives 3548.
    const Case cases[] = {
        {-10000, 10000, 0},
        {10000, 0, 10000},
        {-600, 10000, static_cast<int16_t>(std::lround(10000 * std::pow(10.0, -0.3)))},
        {900, static_cast<int16_t>(std::lround(10000 * std::pow(10.0, -0.45))), 10000},
    };
    plat::SoundBuffer* buffer = Make(Constant(100, 10000), 1);
    for (const Case& c : cases) {
        ASSERT_TRUE(buffer->SetPan(c.pan));
        buffer->SetCurrentPosition(0);
        buffer->Play(false);
        const std::vector<int16_t> out = Mix(1);
        EXPECT_NEAR(out[0], c.left, 1) << c.pan;
        EXPECT_NEAR(out[1], c.right, 1) << c.pan;
    }
}

TEST_F(SoundDeviceTest, VolumeScalesByItsDecibelsAndTheFloorIsSilence) {
    plat::SoundBuffer* buffer = Make(Constant(100, 20000), 1);
    buffer->Play(true);
    ASSERT_TRUE(buffer->SetVolume(-900));
    std::vector<int16_t> out = Mix(10);
    // 9 dB down is a factor of about 0.355, so 20000 becomes about 7096; the tolerance of 1 leaves
    // room for rounding.
    EXPECT_NEAR(out[0], 20000 * std::pow(10.0, -0.45), 1);
    ASSERT_TRUE(buffer->SetVolume(-10000));
    out = Mix(10);
    EXPECT_EQ(SoundingFrames(out, 0) + SoundingFrames(out, 1), 0);
    // Two blocks of 10 frames at two bytes each, the silent block included.
    EXPECT_EQ(buffer->GetCurrentPosition(), 40);  // a silent buffer still plays on
}

TEST_F(SoundDeviceTest, StopSilencesAndKeepsThePosition) {
    plat::SoundBuffer* buffer = Make(Constant(1000, 5000), 1);
    buffer->Play(true);
    Mix(300);
    buffer->Stop();
    EXPECT_EQ(buffer->GetStatus(), 0u);
    EXPECT_EQ(SoundingFrames(Mix(300), 0), 0);
    // The 300 frames before Stop make 600 bytes; the 300 mixed after it add nothing.
    EXPECT_EQ(buffer->GetCurrentPosition(), 600);
}

TEST_F(SoundDeviceTest, StereoKeepsItsSidesAndVoicesSumWithClipping) {
    std::vector<int16_t> stereo;
    for (int i = 0; i < 100; i++) {
        stereo.push_back(1000);
        stereo.push_back(-3000);
    }
    Make(stereo, 2)->Play(true);
    std::vector<int16_t> out = Mix(2);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -3000);

    // The stereo voice still has 98 frames left, so both voices sound in the next block.
    Make(Constant(100, 32000), 1)->Play(true);
    out = Mix(2);
    // 1000 + 32000 is 33000, which is held at the 16-bit maximum; wrapping would give -32536. The
    // right side, -3000 + 32000, fits.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 29000);
}

TEST_F(SoundDeviceTest, ValuesOutsideTheirRangeFailAndKeepTheOldOne) {
    plat::SoundBuffer* buffer = device->CreateBuffer(1, 1000);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->SetVolume(-500));
    EXPECT_FALSE(buffer->SetVolume(60));
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_EQ(buffer->GetVolume(), -500);
    EXPECT_TRUE(buffer->SetPan(10000));
    EXPECT_FALSE(buffer->SetPan(10001));
    EXPECT_EQ(buffer->GetPan(), 10000);
    EXPECT_TRUE(buffer->SetFrequency(100));
    EXPECT_FALSE(buffer->SetFrequency(99));
    EXPECT_FALSE(buffer->SetFrequency(200001));
    EXPECT_EQ(buffer->GetFrequency(), 100);
    // Zero is accepted although it lies below the minimum of 100: it brings back the default rate.
    EXPECT_TRUE(buffer->SetFrequency(0));
    EXPECT_EQ(buffer->GetFrequency(), 44100);
    // The size itself is already out of range; positions run from 0 to 999 here.
    EXPECT_FALSE(buffer->SetCurrentPosition(1000));
    // A stereo frame takes 4 bytes and 1002 is no multiple of that. The 1200 below divides evenly
    // into three-channel frames, so there the channel count is what is refused.
    EXPECT_EQ(device->CreateBuffer(2, 1002), nullptr);
    EXPECT_EQ(device->CreateBuffer(3, 1200), nullptr);
}

TEST_F(SoundDeviceTest, ALockPastTheEndWrapsToTheStart) {
    plat::SoundBuffer* buffer = device->CreateBuffer(1, 1000);
    void *first = nullptr, *second = nullptr;
    int firstBytes = 0, secondBytes = 0;
    // 800 + 500 passes the end at 1000 by 300: the first region holds the last 200 bytes, the
    // second 300 from the start.
    ASSERT_TRUE(buffer->Lock(800, 500, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 200);
    EXPECT_EQ(secondBytes, 300);
    EXPECT_EQ(static_cast<char*>(first) - static_cast<char*>(second), 800);
    // The same wrapping range fails when the caller gives nowhere to return the second region.
    EXPECT_FALSE(buffer->Lock(800, 500, &first, &firstBytes, nullptr, nullptr));
    EXPECT_FALSE(buffer->Lock(1000, 10, &first, &firstBytes, &second, &secondBytes));
}
