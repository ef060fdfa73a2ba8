// ceFlower: the bed's looks: the hover gizmo, the pipe, the need icons and the bee icon, the thought
// bubbles, the detector spheres and the tints of its stage models.
#include "entities/ceFlower.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cJob.h"
#include "engine/cJobHandler.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"
#include "entities/GameLinks.h"
#include "entities/HexText.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceItem.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceTextHolder.h"
#include "platform/Clock.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "root/cOrbel.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

float Frac(float x) {
    // Keeps the sign, so -0.25 stays -0.25; the blinking below relies on values that are not
    // negative.
    return x - std::trunc(x);
}

// White with alpha a (truncated toward zero), or alpha a over the given colour.
uint32_t Alpha(float a, uint32_t rgb = 0xFFFFFFu) {
    // Nothing is clamped: 127.9 becomes alpha 127, but 256 would shift out to alpha 0. The colour
    // must stay within its low 24 bits, or the addition would change the alpha.
    const int32_t value = TruncateToInt(a);
    return (static_cast<uint32_t>(value) << 24) + rgb;
}

}  // namespace

// ---- visuals ----

bool ceFlower::WarningBeeps(float w, float dt) {
    // The time left falls, so w + dt is its value before the step. Its fraction jumps up when a
    // whole number is crossed: from 10.02 to 9.98 it goes from 0.02 to 0.98, which beeps.
    // Multiplying by 5 does the same at every fifth of a second.
    if (w < 3.0f) {
        return Frac(5.0f * (w + dt)) < Frac(5.0f * w);
    }
    return w < 15.0f && Frac(w + dt) < Frac(w);
}

void ceFlower::UpdateGizmo(float dt) {
    const bool spot = IsBonusSpot();
    // The fade is kept even without a sprite, because UpdateStageColours reads it for the tint
    // after a bonus bloom.
    gizmoFade += spot ? dt : -dt;
    gizmoFade = gizmoFade < 0.0f ? 0.0f : (gizmoFade > 1.0f ? 1.0f : gizmoFade);
    if (!gizmo) {
        return;
    }
    const float f = gizmoFade;
    if (f == 0.0f) {
        gizmo->SetVisible(false);
        return;
    }
    if (spot || state == STATE_BLOOMING) {
        // The gizmo drops and shrinks into place as f rises: at 0.5 it is at z -5.8 with size
        // 12.5, at 1 at z -0.8 with size 5. When a blooming bed stops being a bonus spot, f falls
        // and the same path runs backwards.
        gizmo->SetPosition(0.0f, 0.0f, 10.0f * f - 10.8f);
        gizmo->SetSize(20.0f - 15.0f * f, 20.0f - 15.0f * f);
        if (!spot) {
            gizmo->SetColor(Alpha(255.0f * f));
        } else if (f < 1.0f) {
            // Reaches alpha 192, the lower of the two blinking levels, so the blink starts without
            // a jump.
            gizmo->SetColor(Alpha(192.0f * f));
        } else {
            // Changes between the two levels three times a second.
            gizmo->SetColor(TruncateToInt(age * 3.0f) % 2 != 0 ? 0xC0FFFFFFu : 0xE0FFFFFFu);
        }
    } else {
        // A spot lost in any other state shrinks where it is. All four channels fall together, so
        // at f 0.5 the colour is 0x7F7F7F7F.
        gizmo->SetPosition(0.0f, 0.0f, -0.8f);
        gizmo->SetSize(5.0f * f, 5.0f * f);
        const uint32_t c = static_cast<uint32_t>(TruncateToInt(255.0f * f)) & 0xFFu;
        gizmo->SetColor((c << 24) | (c << 16) | (c << 8) | c);
    }
    gizmo->SetVisible(true);
}

void ceFlower::Bob(cSprite* sprite) {
    // Swings one unit either way over two seconds, at a height that follows the size of the
    // species. Sprites bobbed in the same frame share age and so stay together.
    sprite->SetPosition(-1.0f, 0.0f, std::sin(PI * age) - 11.0f * GetProperty("ScaleFactor"));
}

// The pipe grows while the assigned bee is on its way.
void ceFlower::UpdatePipe(float dt, int alphaScale, int alphaBase) {
    cSprite* pipe = icons[ICON_PIPE];
    beeIconProgress += dt;
    if (beeIconProgress > 0.5f) {
        beeIconProgress = 0.5f;
    }
    // The two numbers fix the final alpha after half a second: 416 and 47 give 255, while 224 and
    // 48 give 160.
    pipe->SetColor(Alpha(alphaScale * beeIconProgress + alphaBase));
    // Goes from size 10 to 5, the size RestPipe uses.
    pipe->SetSize(10.0f - 10.0f * beeIconProgress, 10.0f - 10.0f * beeIconProgress);
    pipe->SetVisible(true);
}

// The pipe without a bee on its way, under the pointer.
void ceFlower::RestPipe(uint32_t color, bool shown) {
    cSprite* pipe = icons[ICON_PIPE];
    pipe->SetColor(color);
    pipe->SetSize(5.0f, 5.0f);
    pipe->SetVisible(shown);
    // Progress is reset whenever no bee is assigned, so the next bee plays the pipe's half second
    // from its start.
    beeIconProgress = 0.0f;
}

void ceFlower::HidePipe() {
    beeIconProgress = 0.0f;
    icons[ICON_PIPE]->SetVisible(false);
}

// The icons of the bed's need, the first that holds: nectar to fetch, compost, water; else they fade.
void ceFlower::UpdateIcons(float dt, bool compostAvailable) {
    // The first icon stands for all five; the methods called below use the others without a test.
    if (!icons[0]) {
        return;
    }
    // A withered bed with no bloomings left has no further use for water, so its gauge must not
    // show even if its timers still run.
    const bool endOfLife = state == STATE_WITHERED && bloomingsLeft == 0;
    if (HasNectar()) {
        UpdateNectarIcon(dt);
    } else if (compostLeft != 0 && needTimer == 0.0f) {
        UpdateCompostIcon(dt, compostAvailable);
    } else if (compostLeft == 0 && waterTimer != 0.0f && waterTimerMax != 0.0f && needTimer == 0.0f &&
               !endOfLife && flowerIndex != WEED) {
        UpdateWaterIcons(dt);
    } else {
        FadeIcons(dt, endOfLife);
    }
}

void ceFlower::UpdateNectarIcon(float dt) {
    Bob(icons[ICON_PIPE]);
    if (GetWorkerBee()) {
        UpdatePipe(dt, 416, 47);
    } else if (IsHovered()) {
        RestPipe(0xC0000000u, true);
    } else {
        HidePipe();
    }
}

void ceFlower::UpdateCompostIcon(float dt, bool compostAvailable) {
    cSprite* compost = icons[ICON_COMPOST];
    const bool hovered = IsHovered();
    const bool bee = GetWorkerBee() != nullptr;
    iconFade = iconFade + dt > 1.0f ? 1.0f : iconFade + dt;
    compost->SetVisible(true);
    icons[ICON_WATER_FILL]->SetVisible(false);
    // The icon is dark red when there is none to bring, but an assigned bee counts as supply,
    // because its order has already been given.
    compost->SetColor(Alpha(160.0f * iconFade, compostAvailable || bee ? 0x808080u : 0x800000u));
    Bob(compost);
    Bob(icons[ICON_PIPE]);
    if (bee) {
        UpdatePipe(dt, 224, 48);
        if (hovered) {
            // Replaces the colour set above, so the pointer brightens the icon even while a bee is
            // on its way.
            compost->SetColor(Alpha(160.0f * iconFade));
        }
    } else if (hovered) {
        // Under the pointer the compost turns red, and no pipe shows, when there is none to bring.
        compost->SetColor(compostAvailable ? Alpha(224.0f * iconFade) : Alpha(224.0f * iconFade, 0xFF0000u));
        RestPipe(0x80000000u, compostAvailable);
    } else {
        HidePipe();
    }
    compost->Build();
}

// The water gauge (fading in over its first half second and out over its last) and the warning that
// blinks and beeps over the last 15 s, five times as fast over the last 3.
void ceFlower::UpdateWaterIcons(float dt) {
    cSprite* back = icons[ICON_WATER_BACK];
    cSprite* fill = icons[ICON_WATER_FILL];
    cSprite* warning = icons[ICON_WARNING];
    const bool hovered = IsHovered();
    const float w = waterTimer;
    const float m = waterTimerMax;
    // With a full time of 60 s, 59.8 s left gives 0.4, the middle gives 1, and 0.25 s left gives
    // 0.5.
    const float v = w < 0.5f ? 2.0f * w : (m - w < 0.5f ? 2.0f * (m - w) : 1.0f);
    back->SetVisible(true);
    back->SetColor(Alpha(192.0f * v, 0x808080u));
    fill->SetVisible(true);
    fill->SetColor(Alpha(112.0f * v, 0x808080u));
    // UpdateIcons calls this just when the full time is not 0, which the division needs.
    const float r = w / m;
    // With a quarter of the time left, the texture is cut to the part from 0.75 to 1 and the
    // sprite's edge moves by the same 0.75, so the picture is cropped and not squeezed.
    fill->SetTextureRect(0.0f, 1.0f - r, 1.0f, 1.0f);
    fill->SetEdgeOffsets(0.0f, 1.0f - r, 0.0f, 0.0f);
    if (w < 15.0f) {
        warning->SetVisible(true);
        // As the time runs down the alpha falls to 0 and jumps back near 255 at each crossing,
        // which is the very moment WarningBeeps reports.
        warning->SetColor(Alpha(255.0f * Frac(w < 3.0f ? 5.0f * w : w)));
        warning->Build();
        if (WarningBeeps(w, dt)) {
            PlayEffect("sfx/item_flower_warning", 0.3f, 2.0f);
        }
    } else {
        warning->SetVisible(false);
    }
    Bob(fill);
    Bob(back);
    Bob(warning);
    Bob(icons[ICON_PIPE]);
    if (GetWorkerBee()) {
        UpdatePipe(dt, 224, 48);
    } else if (hovered) {
        RestPipe(0x80000000u, true);
    } else {
        HidePipe();
    }
    // Must follow the base colours above, since it overwrites them.
    if (hovered) {
        back->SetColor(Alpha(255.0f * v));
        fill->SetColor(Alpha(160.0f * v));
    }
    back->Build();
    fill->Build();
    // Leaves the fade full, so FadeIcons has a whole second to work with once the need is met.
    iconFade = 1.0f;
}

// No need shows: the icons fade out (at once at the end of the bed's life); a blooming weed warns.
void ceFlower::FadeIcons(float dt, bool endOfLife) {
    cSprite* back = icons[ICON_WATER_BACK];
    cSprite* fill = icons[ICON_WATER_FILL];
    cSprite* compost = icons[ICON_COMPOST];
    cSprite* warning = icons[ICON_WARNING];
    cSprite* pipe = icons[ICON_PIPE];
    // Zero skips the fade below and leads straight to hiding the gauge, warning and pipe.
    if (endOfLife) {
        iconFade = 0.0f;
    }
    if (iconFade != 0.0f) {
        iconFade -= dt;
        // At zero the compost icon is hidden here; the others follow further down in the same
        // frame, unless a blooming weed takes the warning branch.
        if (iconFade <= 0.0f) {
            iconFade = 0.0f;
            compost->SetVisible(false);
        }
        back->SetColor(Alpha(192.0f * iconFade));
        fill->SetColor(Alpha(112.0f * iconFade));
        compost->SetColor(Alpha(112.0f * iconFade));
        pipe->SetColor(Alpha(112.0f * iconFade));
        // Must come before the weed's branch, which may turn the warning on again.
        warning->SetVisible(false);
    }
    if (flowerIndex == WEED && state == STATE_BLOOMING && removal == 0.0f) {
        warning->SetVisible(true);
        warning->SetColor(Alpha(255.0f - 255.0f * Frac(age)));
        warning->Build();
        // The fraction of age falls back when a full second passes: with dt 0.03 and age 12.01,
        // 0.01 is less than 0.98 and it beeps.
        if (Frac(age) < Frac(age - dt)) {
            PlayEffect("sfx/item_flower_warning", 0.4f, 1.0f);
        }
    } else if (iconFade == 0.0f) {
        back->SetVisible(false);
        fill->SetVisible(false);
        warning->SetVisible(false);
        pipe->SetVisible(false);
    }
}

void ceFlower::UpdateBubbles(float dt) {
    // Slot 0 of the stage fades serves the bubbles, which is why UpdateStageColours does not reset
    // it. It rises over one second while the bed is empty and falls over one second after that.
    float& b = stageFade[0];
    if (state == STATE_EMPTY) {
        b = b + dt > 1.0f ? 1.0f : b + dt;
    } else if (b <= 0.0f) {
        // Hidden once the fade has run out, with nothing left to compute.
        bubbles[0]->SetVisible(false);
        bubbles[1]->SetVisible(false);
        return;
    } else {
        b = b - dt < 0.0f ? 0.0f : b - dt;
    }
    const bool hovered = IsHovered();
    for (int i = 0; i < 2; ++i) {
        // The two bubbles run half a cycle apart: at age 3.2 their phases are 0.2 and 0.7.
        float f = Frac(0.5f * i + age);
        // Under the pointer the motion reverses, with bubbles shrinking from size 10 as they grow
        // more solid. An empty bed must first have faded in fully.
        if (hovered && (state != STATE_EMPTY || b >= 1.0f)) {
            f = 1.0f - f;
            bubbles[i]->SetSize(10.0f * f, 10.0f * f);
        } else {
            bubbles[i]->SetSize(5.0f * f, 5.0f * f);
        }
        bubbles[i]->SetColor(Alpha((1.0f - f) * 255.0f * b));
        bubbles[i]->Build();
        // The second bubble joins in just under the pointer.
        bubbles[i]->SetVisible(i == 0 || hovered);
    }
}

void ceFlower::PlaceDetectors() {
    cGameWorld* world = CurrentWorld();
    // The height is measured toward negative z, and the first case that holds decides it.
    float h = 4.5f;
    if (state == STATE_EMPTY) {
        h = 1.0f;
    } else if (flowerIndex == WEED) {
        h = 4.0f;
    } else if (state == STATE_PLANNED || (world && world->GetSelectedSeed() != -1)) {
        h = 2.0f;
    } else if (state == STATE_WITHERED) {
        // Repeats the default on purpose of order: it keeps a withered bed out of the next case,
        // even if nectar still waits there.
        h = 4.5f;
    } else if (NeedsWater() || HasNectar()) {
        // The sphere rises toward the icons, which Bob also places by ScaleFactor; a factor of 0.9
        // gives a height of 7.
        h = 7.777778f * GetProperty("ScaleFactor");
    }
    const cVector at = GetPosition();
    GetDetector(0)->SetPosition(at + cVector(0.0f, 0.0f, -h));
    GetDetector(1)->SetPosition(at + cVector(0.0f, 0.0f, state == STATE_EMPTY ? -1.0f : -2.5f));
}

void ceFlower::UpdateStageColours(float dt) {
    // The models may be in the hands of the job thread until the species is ready.
    if (!IsSpeciesReady()) {
        return;
    }
    cLevel* level = RunningLevel();
    cGame* game = cGame::GetGame();
    // In a menu level the tints are left as they are, except while the game is loading.
    if (level && level->GetStringProperty("Type") == "menu" &&
        !(game && game->GetCurrentState() == cGame::STATE_LOADING)) {
        return;
    }
    const bool hovered = IsHovered();
    // A state without a stage model gives -1, so no model counts as current and those still
    // showing fade out.
    const int current = state >= 1 && state <= STAGES ? state - 1 : -1;
    for (int i = 0; i < STAGES; ++i) {
        cAnimatedObject* stage = stages[i];
        if (!stage) {
            continue;
        }
        float& t = stageFade[i];
        if (i == current) {
            // The bonus spot has just ended in a bloom: the yellow tint lasts as long as the gizmo
            // takes to fade.
            if (gizmoFade != 0.0f && state == STATE_BLOOMING && !IsBonusSpot()) {
                stage->FadeToColor(0xFFFFFF60u, 0.4f);
            } else if (hovered) {
                // The attack flash outranks the withered tint, here and without the pointer. The
                // short 0.1 s fade makes the bed answer the pointer quickly.
                const uint32_t c = attackTimer != 0.0f ? 0xFFFF4040u : (i == 5 ? 0xFFB0A080u : 0xFFFFFFFFu);
                stage->FadeToColor(c, 0.1f);
            } else {
                uint32_t c = 0xFF808080u;
                if (attackTimer != 0.0f) {
                    c = 0xFFFF4040u;
                } else if (i == 5) {
                    // The same brown that UpdateRemoval gives a withered bed, so the colour does
                    // not jump when the removal begins.
                    c = 0xFF605020u;
                } else if (i == 4) {
                    // A drooping flower turns darker when no bloomings are left.
                    c = bloomingsLeft == 0 ? 0xFF404040u : 0xFF808080u;
                } else if (i == 3 && HasNectar()) {
                    c = 0xFF989080u;
                }
                stage->FadeToColor(c, 0.5f);
            }
            stage->SetBusy(false);
            // The withered model is released while the bed still droops, ahead of the state that
            // needs it.
            if (i == 4 && stages[5]) {
                stages[5]->SetBusy(false);
            }
            if (i != 0) {
                t = 0.0f;
            }
        } else if (stage->IsVisible() && !stage->IsBusy()) {
            stage->FadeToColor(0x0E808080u, 0.5f);
            // Counts along with the half-second colour fade: steps of 0.3 give 0.3, then 0.6,
            // which is cut to 0.5 and ends the fade.
            if (t < 0.5f) {
                t += dt;
            }
            if (t >= 0.5f) {
                t = 0.5f;
                // Busy takes a faded model out of this branch from the next frame on. The withered
                // model is spared during drooping, or it would undo the release made for stage 4.
                if (!(i == 5 && state == STATE_DROOPING)) {
                    stage->SetBusy(true);
                }
            }
        } else if (i != 0) {
            // The next fade of this model must start from zero; slot 0 is left alone for the
            // bubbles.
            t = 0.0f;
        }
    }
}
