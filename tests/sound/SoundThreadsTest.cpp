// Playing through SDL's dummy driver: its thread mixes while the main thread refills the halves,
// starts effects and changes volumes, pan and pitch (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

TEST(SoundThreads, TheDummyDriverMixesWhileTheMainThreadRefillsAndChangesSettings) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TempFolder work(true);
    WriteSound(work.Path(), "tick", EncodeOgg(MakeTone(9000, 1, 800.0), 1));
    WriteSound(work.Path(), "music/loop", EncodeOgg(MakeTone(30000, 2, 200.0), 2));

    cSoundManager manager;
    ASSERT_TRUE(manager.HasDevice());
    manager.SetMusicVolume(0.6f);
    manager.SetEffectsVolume(1.0f);
    manager.PlayMusic(cString("music/loop"), 1.0f, 0, 0.0f, 0);
    // Four times the speed: both buffers pass their halves several times in a second or two.
    manager.GetMusicChannel()->SetPitch(4.0f);
    cSoundChannel* looping = manager.PlaySound(cString("tick"), 0.8f, -0.5f, 4.0f, true);
    ASSERT_NE(looping, nullptr);

    bool musicInSecondHalf = false, musicBackInFirst = false, effectInSecondHalf = false;
    // Until the music has wrapped around once (1.5 s of real time at this pitch), with a generous
    // deadline for a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int frame = 0;
         std::chrono::steady_clock::now() < deadline && !(musicBackInFirst && effectInSecondHalf); frame++) {
        manager.Update(1.0f / 60.0f);
        if (frame % 10 == 0) {
            manager.PlaySound(cString("tick"), 0.5f, 0.3f, 1.5f, false);
            manager.SetEffectsVolume(frame % 20 == 0 ? 0.5f : 0.9f);
            looping->SetPan(frame % 20 == 0 ? 0.4f : -0.4f);
        }
        cSoundChannel* music = manager.GetMusicChannel();
        musicInSecondHalf = musicInSecondHalf || music->IsInSecondHalf();
        musicBackInFirst = musicBackInFirst || (musicInSecondHalf && !music->IsInSecondHalf());
        effectInSecondHalf = effectInSecondHalf || looping->IsInSecondHalf();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_TRUE(musicInSecondHalf);
    EXPECT_TRUE(musicBackInFirst);
    EXPECT_TRUE(effectInSecondHalf);
    EXPECT_TRUE(manager.GetMusicChannel()->IsPlaying());
}
