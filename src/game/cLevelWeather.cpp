// cLevel: the light and the weather: the light blend the "Light" lines set, the showers with their
// rain, sound and thunder.
#include "game/cLevel.h"

#include <cmath>
#include <mutex>

#include "base/Color.h"
#include "base/cMatrix.h"
#include "engine/cCommand.h"
#include "entities/ceLight.h"
#include "game/LevelNames.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "render/cRenderer.h"
#include "scene/cParticleSystem.h"
#include "scene/cpsGrains.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

// Blends the level's light and runs its showers. SetLight stores a start light, a target light and
// a duration; UpdateWeather moves that blend and the rain timer on, drives the grains, the rain
// sound and Thunder from the timer, and finishes with ApplyLight. ApplyLight mixes the rain light
// over the blended light and hands the result to the world, its "light" entity and the renderer. A
// rain timer of 0 means no shower, and a blend duration of 0 means the start light stands as it
// is.
const char* const RAIN_SOUND = "sfx/ambient_rain_short";
constexpr float RAIN_ALPHA = 192.0f;    // the shower's grain alpha at full strength
constexpr float SHOWER_END = 15.0f;     // seconds
// The light uses this too: from here to SHOWER_END it returns from the rain light to the level's
// own.
constexpr float THUNDER_END = 14.0f;    // seconds
// Has to stay between 1 and 12, where grains, sound and rain light are at full strength and
// thunder still strikes.
constexpr float HELD_SHOWER = 10.0f;    // where the endless showers hold the rain timer
constexpr float DEGREES = 0.01745329f;  // radians per degree
// The level names whose shower never ends and whose thunder follows the letterbox.
bool EndlessShower(const cString& levelName) {
    return levelName == ENDLESS_SHOWER_LEVELS[0] || levelName == ENDLESS_SHOWER_LEVELS[1];
}

float Mix(float from, float to, float t) {
    return to * t + from * (1.0f - t);
}

}  // namespace

void cLevel::SetLight(const cCommand* command) {
    // Must come before the target is overwritten. The new blend sets out from the old target, even
    // if the blend towards it has not finished.
    startLight = targetLight;
    const float seconds = Number(command, 0);
    blendDuration = seconds;
    blendClock = 0.0f;
    targetLight.fogColor = Hex(command, 1);
    targetLight.ambientColor = Hex(command, 2);
    targetLight.lightColor = Hex(command, 3);
    targetLight.intensity = Number(command, 4);
    targetLight.angleX = Number(command, 5);
    targetLight.angleY = Number(command, 6);
    targetLight.angleZ = Number(command, 7);
    targetLight.fogStart = Number(command, 8);
    // The template has no fog end: a line without one keeps the target's.
    if (command->GetArgumentCount() > 9) {
        targetLight.fogEnd = Number(command, 9);
    }
    if (seconds == 0.0f) {
        // With a duration of 0 GetBlendedLight returns startLight, so the new light has to be
        // there as well.
        startLight = targetLight;
        // Mid-level nothing else writes a light that does not blend: show it now.
        if (runningQueue) {
            ApplyLight();
        }
    }
}

cLevel::cLightState cLevel::GetBlendedLight() const {
    // Also keeps the division below from dividing by zero.
    if (blendDuration == 0.0f) {
        return startLight;
    }
    // One second into a four-second blend t is 0.25, so an intensity going from 10 to 20 reads
    // 12.5.
    const float t = blendClock / blendDuration;
    cLightState s;
    s.lightColor = LerpColor(startLight.lightColor, targetLight.lightColor, t);
    s.fogColor = LerpColor(startLight.fogColor, targetLight.fogColor, t);
    s.ambientColor = LerpColor(startLight.ambientColor, targetLight.ambientColor, t);
    s.intensity = Mix(startLight.intensity, targetLight.intensity, t);
    s.fogStart = Mix(startLight.fogStart, targetLight.fogStart, t);
    s.fogEnd = Mix(startLight.fogEnd, targetLight.fogEnd, t);
    s.angleX = Mix(startLight.angleX, targetLight.angleX, t);
    s.angleY = Mix(startLight.angleY, targetLight.angleY, t);
    s.angleZ = Mix(startLight.angleZ, targetLight.angleZ, t);
    return s;
}

void cLevel::ApplyLight() {
    cLightState s = GetBlendedLight();
    if (rainTimer != 0.0f) {
        // The rain light's share: 0.5 at half a second, 1 from 1 s to 14 s, then down again, 0.75
        // at 14.25 s.
        const float r =
            rainTimer < 1.0f ? rainTimer : (rainTimer <= THUNDER_END ? 1.0f : SHOWER_END - rainTimer);
        // Rain does not brighten a level: one already as dark as the rain light keeps its
        // intensity and colours, and only its fog is drawn towards a dark grey. Angles and fog
        // distances mix either way.
        if (s.intensity > rainLight.intensity) {
            s.intensity = Mix(s.intensity, rainLight.intensity, r);
            s.lightColor = LerpColor(s.lightColor, rainLight.lightColor, r);
            s.fogColor = LerpColor(s.fogColor, rainLight.fogColor, r);
            s.ambientColor = LerpColor(s.ambientColor, rainLight.ambientColor, r);
        } else {
            s.fogColor = LerpColor(s.fogColor, 0xFF101010u, r);
        }
        s.angleX = Mix(s.angleX, rainLight.angleX, r);
        s.angleY = Mix(s.angleY, rainLight.angleY, r);
        s.angleZ = Mix(s.angleZ, rainLight.angleZ, r);
        s.fogStart = Mix(s.fogStart, rainLight.fogStart, r);
        s.fogEnd = Mix(s.fogEnd, rainLight.fogEnd, r);
    }
    if (cGameWorld* world = CurrentWorld()) {
        world->SetFogColor(s.fogColor);
        world->SetFogStart(s.fogStart);
        world->SetFogEnd(s.fogEnd);
        if (cBody* body = world->FindEntity("light")) {
            if (ceLight* light = dynamic_cast<ceLight*>(body)) {
                light->light.intensity = s.intensity;
                light->light.colour = s.lightColor;
            }
            // The entity is turned even when it is no ceLight; only intensity and colour need that
            // type.
            cMatrix local = body->GetLocalMatrix();
            local.SetRotationEuler(s.angleX * DEGREES, s.angleY * DEGREES, s.angleZ * DEGREES);
            body->SetLocalMatrix(local);
        }
    }
    if (gRenderer) {
        gRenderer->SetAmbientColor(s.ambientColor);
    }
}

void cLevel::UpdateWeather(float dt) {
    blendClock += dt;
    // The finished blend leaves duration 0 and the target as start, which GetBlendedLight returns
    // without mixing.
    if (blendClock > blendDuration) {
        blendClock = blendDuration = 0.0f;
        startLight = targetLight;
    }
    cGameWorld* world = CurrentWorld();
    cParticleSystem* system = world ? world->FindParticleSystem(RAIN_SYSTEM) : nullptr;
    // Dry weather still applies the light, as a blend may be running without rain.
    if (!(rainTimer > 0.0f)) {
        if (system) {
            system->SetVisible(false);
        }
        ApplyLight();
        return;
    }
    if (world) {
        if (system) {
            system->SetVisible(true);
        }
        // Started once and kept; later steps only change the channel's volume.
        if (!rainChannel && gSoundManager) {
            rainChannel = gSoundManager->PlaySound(RAIN_SOUND, 0.0f, 0.0f, 1.0f, true);
        }
    }
    if (rainChannel) {
        float alpha = RAIN_ALPHA;
        float volume = 1.0f;
        // Grains and sound rise over the first second and fall over the last three: at 13.5 s
        // alpha is 96 and volume 0.5. The light holds its rain share until 14 s.
        if (rainTimer < 1.0f) {
            alpha = rainTimer * RAIN_ALPHA;
            volume = rainTimer;
        } else if (rainTimer > 12.0f) {
            alpha = (SHOWER_END - rainTimer) * RAIN_ALPHA / 3.0f;
            volume = (SHOWER_END - rainTimer) / 3.0f;
        }
        if (cpsGrains* grains = dynamic_cast<cpsGrains*>(system)) {
            grains->SetMaxAlpha(alpha);
        }
        if (gSoundManager) {
            std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
            rainChannel->SetVolume(volume);
        }
    }
    if (rainTimer < THUNDER_END) {
        Thunder(dt);
    }
    rainTimer += dt;
    if (EndlessShower(levelName) && rainTimer > HELD_SHOWER) {
        rainTimer = HELD_SHOWER;
    }
    // Back to exactly 0, the value ApplyLight tests for; a timer left above 15 would turn its rain
    // share negative.
    if (rainTimer >= SHOWER_END) {
        rainTimer = 0.0f;
        // The grains go with the shower, not only at the next one.
        if (system) {
            system->SetVisible(false);
        }
    }
    ApplyLight();
}

void cLevel::Thunder(float dt) {
    // 0 means no strike is waiting: this call only draws a delay, and the following ones count it
    // down.
    if (thunderTimer == 0.0f) {
        float longest = 2.0f;
        if (EndlessShower(levelName)) {
            cGameInterface* hud = Hud();
            longest = hud && hud->IsLetterboxOn() ? 1.0f : 10.0f;
        }
        thunderTimer = RandomRange(0.2f, longest);
        return;
    }
    thunderTimer -= dt;
    if (thunderTimer > 0.0f) {
        return;
    }
    thunderTimer = 0.0f;
    const float x = RandomRange(-500.0f, 500.0f);
    const float y = RandomRange(-500.0f, 500.0f);
    // Distance of the flash from the origin, at most about 707, so both numbers passed with either
    // sound stay above 0. At 300 the close one gets 0.5 and 0.7.
    const float d = std::sqrt(x * x + y * y);
    const float intensity = RandomRange(20.0f, 60.0f);
    FlashExplosionLight(cVector(x, y, -200.0f), 0, 0xFFFFFFFFu, intensity, 1500.0f, 0.2f);
    if (d < 400.0f) {
        PlaySound("sfx/ambient_thunder_close", 1.0f - d / 600.0f, 1.7f - d / 300.0f);
    } else {
        PlaySound("sfx/ambient_thunder_far", 1.0f - d / 1000.0f, 1.7f - d / 700.0f);
    }
    // Four times in ten another strike follows after 0.1 s, and that one draws again, so strikes
    // can come in runs. Otherwise the timer stays 0 and the next call picks a new delay.
    if (RandomRange(0.0f, 100.0f) < 40.0f) {
        thunderTimer = 0.1f;
    }
}
