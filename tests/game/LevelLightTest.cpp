// The level's light blends and showers: what reaches the world's fog, its "light" body and the
// renderer's ambient colour, the rain's grains and sound, and the seeded thunder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Color.h"
#include "entities/ceLight.h"
#include "game/LevelFixture.h"
#include "scene/cParticleSystem.h"
#include "scene/cpsGrains.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

namespace {

// Adds three rain and thunder sound files and a few lookups to the level fixture. The tests below
// set the level's timers, name or seed by hand, run frames and read the result back from the
// world, the light body, the renderer and the sound channels.
class LevelLightTest : public LevelFixture {
protected:
    // The base set-up runs first, and the sounds are on disk before a test calls Begin, which
    // starts the game. The three files hold the same tone, so a test tells them apart by effect
    // name, not by content.
    void SetUp() override {
        LevelFixture::SetUp();
        const std::string tone = EncodeOgg(MakeTone(4410, 1, 440.0), 1);
        for (const char* name : {"ambient_rain_short", "ambient_thunder_close", "ambient_thunder_far"}) {
            WriteBytes(std::string("Data/Audio/sfx/") + name + ".ogg", tone);
        }
    }
    ceLight* Light() const { return Find<ceLight>("light"); }
    // The property is text in hexadecimal, hence base 16; std::stoul throws if the text holds no
    // number, which fails the test.
    uint32_t FogColor() const {
        return static_cast<uint32_t>(std::stoul(world->GetStringProperty("FogColor").GetText(), nullptr, 16));
    }
    // Null when the system found under that name is not a grain system, so callers assert on it
    // before use.
    cpsGrains* Rain() const { return dynamic_cast<cpsGrains*>(world->FindParticleSystem("ps_rainobject0")); }
    // The effect channel playing that sound; null when none does.
    static cSoundChannel* Playing(const char* name) {
        // Starts at channel 1, leaving channel 0 out. The manager is tested in the loop condition,
        // so without one the search ends at once with null.
        for (int i = 1; gSoundManager && i < 32; ++i) {
            cSoundChannel* channel = gSoundManager->GetChannel(i);
            if (channel && !channel->IsIdle() && channel->GetEffect() &&
                channel->GetEffect()->GetName() == name) {
                return channel;
            }
        }
        return nullptr;
    }
    // Guards the sound checks, so the light and timing checks still run on a machine without a
    // sound device.
    static bool HasSound() { return gSoundManager && gSoundManager->HasDevice(); }
};

TEST_F(LevelLightTest, AQueuedInstantLightShowsAtOnce) {
    // The arguments are blend seconds, fog colour, ambient colour, light colour, intensity, three
    // angles in degrees, fog start and fog end. Both lines are queued, with the wait ahead of the
    // light.
    Begin({"Script \"waitforload\"", "Script \"setlight 0 ff112233 ff445566 ff778899 0.5 90 0 0 5 500\""},
          {"SpawnEntity light LIGHT"});
    Play();
    Frames(1);
    EXPECT_EQ(FogColor(), 0xFF112233u);
    EXPECT_FLOAT_EQ(world->GetProperty("FogStart"), 5.0f);
    EXPECT_FLOAT_EQ(world->GetProperty("FogEnd"), 500.0f);
    EXPECT_EQ(gRenderer->GetAmbientColor(), 0xFF445566u);
    ASSERT_NE(Light(), nullptr);
    EXPECT_EQ(Light()->light.colour, 0xFF778899u);
    EXPECT_FLOAT_EQ(Light()->light.intensity, 0.5f);
    // Rx(90 degrees): the local Y axis turns to Z.
    EXPECT_NEAR(Light()->GetLocalMatrix().GetRow(1).z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(level->blendDuration, 0.0f);
}

// 750 frames of 0.02 s make 15 s of the 30: intensity goes from 1 to 0.2 and stands at 0.6, fog
// end goes from 1000 to 200 and stands at 600.
TEST_F(LevelLightTest, ABlendOfThirtySecondsIsHalfWayAfterFifteen) {
    Begin({"setlight 0 ff000000 ff000000 ffffffff 1 60 0 30 0 1000",
           "setlight 30 ff000000 ff000000 ffffffff 0.2 60 0 30 0 200"},
          {"SpawnEntity light LIGHT"});
    EXPECT_FLOAT_EQ(Light()->light.intensity, 1.0f) << "the first run applies the start";
    Play();
    Frames(750);
    EXPECT_NEAR(level->GetBlendedLight().intensity, 0.6f, 1e-3f);
    EXPECT_NEAR(Light()->light.intensity, 0.6f, 1e-3f);
    EXPECT_NEAR(world->GetProperty("FogEnd"), 600.0f, 0.5f);
    // Brings the total to 1501 frames, 30.02 s, one frame past the end so that rounding in the
    // summed time can't leave the blend open. The target has then become the new start.
    Frames(751);
    EXPECT_FLOAT_EQ(level->blendDuration, 0.0f) << "the blend is over";
    EXPECT_FLOAT_EQ(level->startLight.intensity, 0.2f);
}

TEST_F(LevelLightTest, ASecondSetLightBlendsOnFromTheFirstOnesTarget) {
    Begin({"setlight 0 ff000000 ff000000 ffffffff 1 60 0 30 0 1000"});
    Play();
    Run({"setlight 10 ff000000 ff000000 ffffffff 0.5 60 0 30 0 1000"});
    // 250 frames are 5 s of 10, so the light shown is 0.75, between 1 and 0.5. The next setlight
    // starts from the 0.5 target, and with no frame run since, the blended value equals that
    // start.
    Frames(250);  // half way
    Run({"setlight 10 ff000000 ff000000 ffffffff 0.1 60 0 30 0 1000"});
    EXPECT_FLOAT_EQ(level->startLight.intensity, 0.5f) << "not the 0.75 shown";
    EXPECT_FLOAT_EQ(level->GetBlendedLight().intensity, 0.5f);
}

// The second line stops after the fog start, so 777 stays in the target; its zero duration carries
// the target into the start light as well.
TEST_F(LevelLightTest, ASetLightWithoutAFogEndKeepsTheTargetsOwn) {
    Begin({"setlight 0 ff000000 ff000000 ffffffff 1 60 0 30 0 777",
           "setlight 0 ff000000 ff000000 ffffffff 1 60 0 30 0"});
    EXPECT_FLOAT_EQ(level->targetLight.fogEnd, 777.0f);
    EXPECT_FLOAT_EQ(level->startLight.fogEnd, 777.0f);
}

TEST_F(LevelLightTest, AShowerRampsInHoldsAndRampsOut) {
    Begin({"rain"}, {"SpawnEntity light LIGHT"});
    Play();
    struct Row {
        float timer;
        bool raining;
        float alpha;
        float volume;
        float r;  // the light's share of the rain state
    };
    // Grain alpha is 192 times the volume. The ramp in takes the first second; the ramp out falls
    // over the last three, so 13 s gives (15 - 13) / 3 = 2/3 and alpha 128. The light's share
    // falls over the last second alone: still 1 at 13 s, 0.5 at 14.5 s.
    const Row rows[] = {{0.5f, false, 96.0f, 0.5f, 0.5f},
                        {1.0f, false, 192.0f, 1.0f, 1.0f},
                        {7.0f, true, 192.0f, 1.0f, 1.0f},
                        {13.0f, true, 128.0f, 2.0f / 3.0f, 1.0f},
                        {14.5f, false, 32.0f, 0.5f / 3.0f, 0.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.timer);
        level->rainTimer = row.timer;
        // A zero time step evaluates the level at exactly the row's timer, without moving it on.
        Frames(1, 0.0f);
        EXPECT_EQ(level->IsRaining(), row.raining);
        ASSERT_NE(Rain(), nullptr);
        EXPECT_TRUE(Rain()->IsVisible());
        EXPECT_NEAR(Rain()->GetMaxAlpha(), row.alpha, 1e-3f);
        if (HasSound()) {
            ASSERT_NE(level->GetRainChannel(), nullptr);
            EXPECT_NEAR(level->GetRainChannel()->GetVolume(), row.volume, 1e-4f);
        }
        // The default light (0.7) is brighter than the rain's (0.4): all of it blends.
        EXPECT_NEAR(Light()->light.intensity, 0.7f * (1.0f - row.r) + 0.4f * row.r, 1e-4f);
        // At a share of 0.5 the fog ends at 500 + 100 = 600.
        EXPECT_NEAR(world->GetProperty("FogEnd"), 1000.0f * (1.0f - row.r) + 200.0f * row.r, 1e-2f);
    }
    // One 0.02 s frame takes the timer to 15.01, past the end.
    level->rainTimer = 14.99f;
    Frames(1);
    EXPECT_FLOAT_EQ(level->rainTimer, 0.0f) << "15 s end the shower";
    EXPECT_FALSE(Rain()->IsVisible()) << "and its grains in the same frame";
    EXPECT_FLOAT_EQ(world->GetProperty("FogEnd"), 1000.0f);
}

// The scene's intensity of 0.3 is below the rain's 0.4, so ambient colour, light colour and
// intensity stay the scene's own. At 7 s the rain's share is 1, so fog and direction are entirely
// the rain's.
TEST_F(LevelLightTest, RainOverADarkSceneChangesOnlyFogAndDirection) {
    Begin({"setlight 0 ff808080 ff203040 ff506070 0.3 10 20 30 50 900", "rain"}, {"SpawnEntity light LIGHT"});
    Play();
    level->rainTimer = 7.0f;
    Frames(1, 0.0f);
    EXPECT_EQ(FogColor(), LerpColor(0xFF808080u, 0xFF101010u, 1.0f));
    EXPECT_EQ(gRenderer->GetAmbientColor(), 0xFF203040u);
    EXPECT_EQ(Light()->light.colour, 0xFF506070u);
    EXPECT_FLOAT_EQ(Light()->light.intensity, 0.3f);
    EXPECT_FLOAT_EQ(world->GetProperty("FogStart"), 0.0f);
    EXPECT_FLOAT_EQ(world->GetProperty("FogEnd"), 200.0f);
    // Angles (60, 0, 240): the rain state's direction.
    cMatrix expected;
    expected.SetRotationEuler(60.0f * 0.01745329f, 0.0f, 240.0f * 0.01745329f);
    EXPECT_NEAR(Light()->GetLocalMatrix().GetRow(1).x, expected.GetRow(1).x, 1e-5f);
    EXPECT_NEAR(Light()->GetLocalMatrix().GetRow(1).y, expected.GetRow(1).y, 1e-5f);
}

TEST_F(LevelLightTest, TheEndlessShowersHoldAtTenSeconds) {
    Begin({"rain"});
    Play();
    level->levelName = "level_3_04";
    // 100 frames add 2 s, which would take the timer to 11.9 if it were not held at 10.
    level->rainTimer = 9.9f;
    Frames(100);
    EXPECT_FLOAT_EQ(level->rainTimer, 10.0f);
    EXPECT_TRUE(level->IsRaining());
}

// No world lines are given, so there is no light body, and no frame is run: Begin alone must have
// applied the fog and ambient colour.
TEST_F(LevelLightTest, AWorldWithoutALightBodyStillGetsFogAndAmbient) {
    Begin({"setlight 0 ff405060 ff010203 ffffffff 1 60 0 30 0 300"});
    EXPECT_EQ(Light(), nullptr);
    EXPECT_EQ(FogColor(), 0xFF405060u);
    EXPECT_EQ(gRenderer->GetAmbientColor(), 0xFF010203u);
}

// The level's draws: f = seed / 2^32 after seed = seed x 69069 + 1.
struct Draws {
    uint32_t seed;
    // Unsigned arithmetic wraps at 2^32, as the sequence needs. Seed 99 becomes 6837832, a
    // fraction of about 0.00159, so Next(0.2, 2) gives about 0.2029.
    float Next(float low, float high) {
        seed = seed * 69069u + 1u;
        return low + (high - low) * static_cast<float>(seed / 4294967296.0);
    }
};

TEST_F(LevelLightTest, ThunderStrikesFromTheSeedWithItsLightAndSound) {
    Begin({"rain"});
    Play();
    ceLight* flash = world->GetExplosionLight();
    int strikes = 0, doubles = 0, close = 0;
    for (uint32_t s = 1; s <= 40; ++s) {
        SCOPED_TRACE(s);
        level->rainTimer = 5.0f;
        // Less than one 0.02 s frame, so the strike falls in the single frame run below.
        level->thunderTimer = 0.01f;
        level->seed = s * 7919u;
        // Copies the seed before the frame advances it. The draws below must keep the level's
        // order (x, y, intensity, second strike), or every later value differs.
        Draws draws{level->seed};
        Frames(1);
        const float x = draws.Next(-500.0f, 500.0f);
        const float y = draws.Next(-500.0f, 500.0f);
        const float near = draws.Next(20.0f, 60.0f);
        const bool twice = draws.Next(0.0f, 100.0f) < 40.0f;
        const float d = std::sqrt(x * x + y * y);
        ++strikes;
        EXPECT_FLOAT_EQ(flash->GetPosition().x, x);
        EXPECT_FLOAT_EQ(flash->GetPosition().y, y);
        EXPECT_FLOAT_EQ(flash->GetPosition().z, -200.0f);
        EXPECT_EQ(flash->flashForm, 0);
        EXPECT_EQ(flash->flashColour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(flash->flashIntensity, near);
        EXPECT_FLOAT_EQ(flash->flashReach, 1500.0f);
        EXPECT_FLOAT_EQ(flash->life, 0.2f);
        // A double strike, 40 chances in 100, leaves 0.1 s to the next one; otherwise the timer
        // rests at 0, from which the next frame draws a new delay.
        EXPECT_FLOAT_EQ(level->thunderTimer, twice ? 0.1f : 0.0f);
        doubles += twice;
        close += d < 400.0f;
        if (HasSound()) {
            cSoundChannel* channel =
                Playing(d < 400.0f ? "sfx/ambient_thunder_close" : "sfx/ambient_thunder_far");
            ASSERT_NE(channel, nullptr);
            // Distance picks the sound and its fall-off: at 300 the close one plays at volume 0.5
            // and pitch 0.7, at 700 the far one at volume 0.3 and pitch 0.7.
            EXPECT_NEAR(channel->GetVolume(), d < 400.0f ? 1.0f - d / 600.0f : 1.0f - d / 1000.0f, 1e-4f);
            EXPECT_NEAR(channel->GetPitch(), d < 400.0f ? 1.7f - d / 300.0f : 1.7f - d / 700.0f, 1e-4f);
            // Frees the channel, so the next round's search can't find this strike's sound.
            channel->Stop();
        }
    }
    // Both outcomes of each choice must have come up over the 40 seeds, or the checks above would
    // have covered one branch only.
    EXPECT_GT(doubles, 0);
    EXPECT_LT(doubles, strikes);
    EXPECT_GT(close, 0);
    EXPECT_LT(close, strikes);
}

TEST_F(LevelLightTest, ANewThunderDelayIsDrawnBetweenTheBounds) {
    Begin({"rain"});
    Play();
    struct Row {
        const char* levelName;
        bool letterbox;
        float longest;
    };
    const Row rows[] = {
        {"level_1_01", false, 2.0f}, {"level_4_05", true, 1.0f}, {"level_3_04", false, 10.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.levelName);
        level->levelName = row.levelName;
        // Set for each row, false included, so the letterbox of one row does not carry into the
        // next.
        hud->SetLetterbox(row.letterbox, true);
        level->rainTimer = 5.0f;
        level->seed = 99u;
        Draws draws{99u};
        // An expired timer makes the level draw a new delay, and the zero time step leaves it
        // uncounted, so it equals the draw. With the same seed the rows differ by their upper
        // bound alone: about 0.2029, 0.2013 and 0.2156.
        level->thunderTimer = 0.0f;
        Frames(1, 0.0f);
        EXPECT_FLOAT_EQ(level->thunderTimer, draws.Next(0.2f, row.longest));
    }
}

}  // namespace
