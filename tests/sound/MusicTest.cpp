// Tests of the music channel: the track changes of the four modes with their fades, missing and
// broken tracks, the loop at the end of a stream and the streams the manager leaves behind.
#include <gtest/gtest.h>

#include "sound/SoundFixture.h"

namespace {

// Starts each test with two tracks on disk and nothing playing. Tests call PlayMusic, step time
// with Frames, then look at the channel's state, its buffer or the mixed output.
class MusicTest : public SoundFixture {
protected:
    MusicTest() {
        // Two stereo tracks that differ, 3 s each (longer than half the buffer).
        a = Sound("music/a", MakeTone(3 * 44100, 2, 330.0), 2);
        // Sound returns the decoded samples, not the tone that went in: Vorbis is lossy, so only
        // these can match the buffer byte for byte.
        b = Sound("music/b", MakeTone(3 * 44100, 2, 550.0), 2);
        music = manager->GetMusicChannel();
    }
    // The first bytes of a track's decoded samples equal the buffer's bytes at offset.
    static bool BufferHolds(cSoundChannel* channel, const std::vector<int16_t>& pcm, size_t offset,
                            size_t bytes) {
        // Offset and bytes count bytes, not samples, and must lie within both the buffer and pcm,
        // as memcmp checks neither.
        const std::vector<uint8_t> buffer = BufferBytes(channel);
        return std::memcmp(buffer.data() + offset, pcm.data(), bytes) == 0;
    }

    std::vector<int16_t> a, b;
    cSoundChannel* music;
};

}  // namespace

TEST_F(MusicTest, ModeZeroSwitchesAtOnceAndTheSameTrackChangesNothing) {
    manager->PlayMusic(cString("music/a"), 0.5f, 0, 0.0f, 0);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(music->IsIdle());
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
    EXPECT_TRUE(BufferHolds(music, a, 0, 100000));
    // Moves the play position off the start, so that a restart of the track would show in the
    // comparison below.
    Frames(10);
    const int position = music->GetBuffer()->GetCurrentPosition();
    // Volume, mode and fade all differ here, yet the request is dropped whole because the track is
    // already the current one.
    manager->PlayMusic(cString("music/a"), 1.0f, 1, 2.0f, 0);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
    EXPECT_FALSE(music->IsFading());
    EXPECT_EQ(music->GetPendingMode(), 0);
    EXPECT_EQ(music->GetBuffer()->GetCurrentPosition(), position);

    // The last argument is a start offset in bytes: 4 x 1000 skips 1,000 stereo frames, which are
    // 2,000 samples of b.
    manager->PlayMusic(cString("music/b"), 0.25f, 0, 0.0f, 4 * 1000);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.25f);
    EXPECT_TRUE(BufferHolds(music, std::vector<int16_t>(b.begin() + 2000, b.end()), 0, 100000));
}

TEST_F(MusicTest, ModeOneFadesOutThenStartsTheNewTrackAtItsVolume) {
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    manager->PlayMusic(cString("music/b"), 0.8f, 1, 2.0f, 0);
    for (int i = 1; i <= 8; i++) {
        // Each update takes off 0.25 / 2.0 = 0.125, so the eighth reaches 0. Only the fade sees
        // dt; every step still mixes 735 frames.
        Frames(1, nullptr, 0.25f);
        EXPECT_FLOAT_EQ(music->GetVolume(), 1.0f - 0.125f * i) << i;
    }
    EXPECT_FALSE(music->IsFading());
    // Faded to nothing is -9900 with the old track still in the buffer; a stopped channel has
    // -10000. The switch waits for the next update.
    EXPECT_EQ(music->GetBuffer()->GetVolume(), -9900);
    EXPECT_TRUE(BufferHolds(music, a, 0, 1000));
    Frames(1, nullptr, 0.25f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.8f);
    EXPECT_EQ(music->GetBuffer()->GetVolume(), cSoundChannel::VolumeToBuffer(1.0f, 0.8f));
    EXPECT_EQ(music->GetPendingMode(), 0);
    EXPECT_TRUE(BufferHolds(music, b, 0, 100000));
}

TEST_F(MusicTest, ModeOneWithoutAFadeSwitchesOnTheNextUpdate) {
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    manager->PlayMusic(cString("music/b"), 0.6f, 1, 0.0f, 0);
    // Even with no fade, mode 1 leaves the old track in place until Update runs; only mode 0
    // switches inside PlayMusic.
    EXPECT_TRUE(BufferHolds(music, a, 0, 1000));
    Frames(1);
    EXPECT_TRUE(BufferHolds(music, b, 0, 100000));
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.6f);
}

TEST_F(MusicTest, ModeTwoFadesTheNewTrackInOverItsTime) {
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    // The time counts twice: 2 s for the old track to fade out, then 2 s for the new one to fade
    // in, eight updates each.
    manager->PlayMusic(cString("music/b"), 1.0f, 2, 2.0f, 0);
    Frames(8, nullptr, 0.25f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.0f);
    Frames(1, nullptr, 0.25f);  // switches, then the first fade step
    EXPECT_TRUE(BufferHolds(music, b, 0, 1000));
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.125f);
    for (int i = 2; i <= 8; i++) {
        Frames(1, nullptr, 0.25f);
        EXPECT_FLOAT_EQ(music->GetVolume(), 0.125f * i) << i;
    }
    EXPECT_FALSE(music->IsFading());
    EXPECT_EQ(music->GetBuffer()->GetVolume(), 0);
}

TEST_F(MusicTest, ModeThreeStopsTheTrack) {
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    // Mode 3 is given a track name too, but the channel ends up idle instead of starting it, and
    // not before the next update.
    manager->PlayMusic(cString("music/b"), 1.0f, 3, 0.0f, 0);
    EXPECT_TRUE(music->IsPlaying());
    Frames(1);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(music->IsIdle());
    EXPECT_EQ(music->GetBuffer()->GetVolume(), -10000);
}

TEST_F(MusicTest, AMissingTrackLeavesTheChannelStoppedAndAskingAgainChangesNothing) {
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    manager->PlayMusic(cString("music/none"), 1.0f, 1, 0.0f, 0);
    Frames(1);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(music->IsIdle());
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.0f);
    EXPECT_EQ(music->GetBuffer()->GetVolume(), -10000);
    // A missing file is no cause for a warning, unlike a broken one.
    EXPECT_TRUE(log.Lines().empty());
    manager->PlayMusic(cString("music/none"), 1.0f, 0, 0.0f, 0);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetPendingMode(), 0);
    std::vector<int16_t> out;
    Frames(5, &out);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(MusicTest, AtTheEndOfAStreamTheNextBytesAreItsFirstOnes) {
    // Mixed for 8 s: the 3 s track twice and then some, each pass starting at sample 0, also
    // after a start part-way in.
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 4 * 44100);
    std::vector<int16_t> out;
    // 480 x 735 frames are 8 s, or 705,600 samples. Starting at sample 88,200 of 264,600, the
    // output passes the track's end after 176,400 and again after 441,000.
    Frames(480, &out);
    const size_t start = 2 * 44100;  // samples: one second of stereo
    for (size_t i = 0; i < out.size(); i++) {
        const size_t at = (start + i) % a.size();
        // Exact equality is possible because the fixture sets the music volume to 1 / MUSIC_SCALE,
        // which leaves the samples unattenuated.
        ASSERT_EQ(out[i], a[at]) << i;
    }
}

TEST_F(MusicTest, ATrackShorterThanTheBufferFillsItByLooping) {
    const std::vector<int16_t> jingle = Sound("music/jingle", MakeTone(44100, 2, 660.0), 2);
    manager->PlayMusic(cString("music/jingle"), 1.0f, 0, 0.0f, 0);
    const std::vector<uint8_t> bytes = BufferBytes(music);
    const size_t length = jingle.size() * 2;
    // Two whole passes of 176,400 bytes must fit, or the comparison below would read past the
    // buffer.
    ASSERT_LT(length * 2, bytes.size());
    // The second pass has to begin right where the first ends; padding between them would fail
    // here.
    EXPECT_EQ(std::memcmp(bytes.data() + length, jingle.data(), length), 0);
}

TEST_F(MusicTest, AStreamWithoutSamplesFillsSilenceInsteadOfSpinning) {
    WriteSound(work.Path(), "music/empty", EncodeOgg({}, 2));
    // The stream has headers but no audio, so going back to its start never yields a byte and the
    // fill has to give up by itself.
    manager->PlayMusic(cString("music/empty"), 1.0f, 0, 0.0f, 0);
    std::vector<int16_t> out;
    Frames(500, &out);  // past both halves: two refills
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(MusicTest, ATrackThatIsNotOggVorbisIsClosedNamedAndSilent) {
    WriteFileBytes(work / "Data/Audio/music/bad.ogg", std::string(5000, '\x4f'));
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    // Counted while music/a is playing, so its open file is included.
    const int files = OpenFiles();
    manager->PlayMusic(cString("music/bad"), 1.0f, 0, 0.0f, 0);
    // Had the broken file stayed open, it would make up for the one closed and the count would
    // still equal files.
    EXPECT_EQ(OpenFiles(), files - 1);  // the old track's file went too
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(music->IsIdle());
    EXPECT_FALSE(music->IsStreaming());
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Warning: Not an Ogg Vorbis file: Data/Audio/music/bad.ogg"});
    Frames(3);
    EXPECT_TRUE(music->IsIdle());
}

TEST_F(MusicTest, DeletingTheManagerClosesTheOpenStream) {
    const int files = OpenFiles();
    manager->PlayMusic(cString("music/a"), 1.0f, 0, 0.0f, 0);
    // A playing track is streamed, so its file stays open as long as it plays.
    EXPECT_EQ(OpenFiles(), files + 1);
    delete manager;
    // The fixture's destructor deletes manager, so it needs a live one again. The music pointer
    // came from the old manager and is not used after this.
    manager = NEW cSoundManager(plat::SoundBackend::MANUAL);
    EXPECT_EQ(OpenFiles(), files);
}
