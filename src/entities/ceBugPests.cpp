// ceBug: damage and death, power-ups, talk and the story actors' moves, and the pests' walking and
// eating.
#include "entities/ceBug.h"

#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/EntityCast.h"
#include "entities/GameLinks.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceTextHolder.h"
#include "entities/ceWayPoint.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

// ---------------------------------------------------------------------------------------------------
// Damage

void ceBug::Hint(int portrait, const char* textId) const {
    // Without a world or HUD the hint is silently dropped, so callers need no check of their own.
    if (cGameInterface* hud = world ? world->GetGameInterface() : nullptr) {
        hud->SetHintText(portrait, textId);
    }
}

// Lays three bursts of smoke over one another from the shared smokeEmitter. Source, velocity and
// colour are set again before each burst, because the emitter keeps one set of values and
// StepEffects uses it for the slowdown trail too. A death picks the denser counts and, when a
// plant did it, a separate colour column.
void ceBug::SmokeBursts(const cVector& base, bool byPlant, bool death) {
    struct cBurst {
        float sourceSpread;  // < 0: the radius
        float velocitySpread;
        int mode;
        uint32_t colour;
        uint32_t plantHit;
        uint32_t plantDeath;
        int hit;
        int dead;
    };
    static const cBurst BURSTS[3] = {
        {0.5f, 25.0f, 1, 0x3030C010u, 0x30100C08u, 0x40100C08u, 30, 50},
        {0.5f, 30.0f, 2, 0x20508040u, 0x20403020u, 0x30403020u, 30, 50},
        {-1.0f, 20.0f, 0, 0x20A0B000u, 0x20807050u, 0x30807040u, 25, 50},
    };
    const cVector p = GetPhysicsPosition();
    for (int i = 0; i < 3; ++i) {
        const cBurst& b = BURSTS[i];
        // A negative spread in the table stands for the bug's own radius, so the third layer
        // scales with the size of the bug while the first two start from a 0.5 spread.
        smokeEmitter.SetSource(p, b.sourceSpread < 0.0f ? GetRadius() : b.sourceSpread);
        smokeEmitter.SetVelocity(base, b.velocitySpread, b.mode);
        smokeEmitter.SetColor(byPlant ? (death ? b.plantDeath : b.plantHit) : b.colour);
        // The first layer of a plant death emits 120 instead of its table count of 50; the other
        // two layers keep 50, giving 220 in all against 150 for a death not caused by a plant.
        smokeEmitter.Burst(death ? (i == 0 && byPlant ? 120 : b.dead) : b.hit);
    }
}

// Takes health off and, once it reaches zero or less, pays out everything a kill brings before
// switching to STATE_DYING. Removal itself is left to StepDying. StepEat also calls this when a
// pest has eaten a weed, so bugState can change in the middle of a state step.
void ceBug::TakeDamage(float amount, bool byPlant) {
    targeted = false;
    // A dying pest must not be hit again: a second pass would count the trophy, pay the money and
    // drop the eaten seed twice.
    if (bugState == STATE_DYING || className == "bee_queen_actor") {
        return;
    }
    health -= amount;
    PlayEffect(byPlant ? "sfx/item_flower_cactus" : "sfx/bug_pst", 1.0f, 0.0f, 1.0f);
    if (health > 0.0f) {
        SmokeBursts(GetVelocity(), byPlant, false);
        return;
    }
    PlayEffect("sfx/bug_kill", 1.0f, 0.0f, 1.0f);
    cLevel* level = RunningLevel();
    cProfile* profile = CurrentProfile();
    // Plant kills count towards this trophy as well, since byPlant is not tested until the
    // tutorial and hint part below.
    if (profile) {
        profile->SetProperty("TrophyValue6", 0, profile->GetProperty("TrophyValue6") + 1.0f);
    }
    health = 0.0f;
    if (level && !byPlant) {
        level->CompleteTutorialStep("HINT_ARROW_PEST");
        cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
        if (hud && !hud->IsHintBoxBusy()) {
            const float r1 = RandomRange(0.0f, 100.0f);
            // Outside tutorial level 2 a remark comes up for about a quarter of the kills, and
            // only when the hint box is free. The second roll splits those evenly: about 12.5% of
            // kills give the general praise and 12.5% the line for the species, where a class
            // without its own line stays silent.
            if (r1 < 25.0f || TruncateToInt(level->GetProperty("TutorialLevel")) == 2) {
                const float r2 = RandomRange(0.0f, 100.0f);
                if (r2 < 50.0f) {
                    Hint(1, "HINT_BOX_GREATSHOT");
                } else if (className == "caterpillar") {
                    Hint(6, "HINT_BOX_CATKILL");
                } else if (className == "runner") {
                    Hint(7, "HINT_BOX_RUNNERKILL");
                } else if (className == "bumblebee") {
                    Hint(5, "HINT_BOX_BBKILL");
                }
            }
        }
    }
    const cVector p = GetPhysicsPosition();
    if (level && level->GetName() == SIEGE_LEVEL) {
        // A caterpillar is worth 100, a bumblebee 50 and any other class 25. The same amount goes
        // to the level money, the trophy and the floating text.
        const int money = className == "caterpillar" ? 100 : (className == "bumblebee" ? 50 : 25);
        if (level->GetProperty("DayTime") > 0.0f) {
            level->SetProperty("LevelMoney", 0, level->GetProperty("LevelMoney") + static_cast<float>(money));
            if (profile) {
                profile->SetProperty("TrophyValue3", 0,
                                     profile->GetProperty("TrophyValue3") + static_cast<float>(money));
            }
        }
        if (ceTextHolder* text =
                world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr) {
            text->Show(true, 2, 1.0f, 3.0f, 1.0f, true, p + cVector(0.0f, 0.0f, -6.0f),
                       "+$" + cString(money, 0), 2.5f, 0xCFFF6040u, 0xFFFFFF40u);
            text->SetVelocity(cVector(0.0f, 0.0f, -1.0f));
        }
    }
    // StepDying holds the body back until wait is zero again, so this sets how long the pest
    // lingers after its death effects start.
    wait = 1.0f;
    bugState = STATE_DYING;
    speedEmitter.SetSource(p, GetRadius());
    speedEmitter.SetVelocity(GetVelocity() * 0.5f + cVector(0.0f, 0.0f, -8.0f), 20.0f,
                             cpeSimplePointEmitter::SPREAD_BALL);
    speedEmitter.Burst(200);
    if (ceLight* light = world ? dynamic_cast<ceLight*>(world->FindEntity("ExplosionLight")) : nullptr) {
        light->SetPosition(p);
        light->Flash(1, byPlant ? 0xFFFFFFFFu : 0xFF10FF10u, 6.0f, 15.0f, 1.5f);
    }
    SmokeBursts(GetVelocity() * 0.5f, byPlant, true);
    // An id of -1 means nothing edible is held. Otherwise the seed or flower index stored by
    // StepEat goes back into the world as a seed.
    if (eatenSeedId != -1) {
        DropEatenSeed();
    }
}

// Spawns a collectible of the eaten kind at the pest and throws it in an arc to a waypoint flagged
// as a seed place. With no such waypoint the seed stays where the pest died, still clickable.
void ceBug::DropEatenSeed() {
    ceCollectible* seed =
        world ? dynamic_cast<ceCollectible*>(world->SpawnEntity("seed_dropped", "COLLECTIBLE")) : nullptr;
    if (!seed) {
        return;
    }
    seed->SetClassID(ceCollectible::CLASS_SEED);
    seed->SetSubIndex(eatenSeedId);
    const cVector p = GetPhysicsPosition();
    seed->SetPosition(p);
    // Separate statements fix which draw becomes x and which y; C++ leaves the evaluation order of
    // function arguments open.
    const float x = RandomRange(-10.0f, 10.0f);
    const float y = RandomRange(-10.0f, 10.0f);
    // The search below measures from this shifted point, not from the pest, so a seed dropped
    // between two places may go to either of them.
    const cVector aim = p + cVector(x, y, 0.0f);
    cBody* place = nullptr;
    float nearest = 0.0f;
    if (cNamedList<cModule>* group = cGroup::MembersOf("WayPoints")) {
        cNamedList<cModule>& members = *group;
        for (int i = 0; i < members.GetCount(); ++i) {
            cBody* waypoint = dynamic_cast<cBody*>(members[i]);
            if (!waypoint || members[i]->GetProperty("IsSeedPlace") == 0.0f) {
                continue;
            }
            const float d = DistanceSquared(waypoint->GetPosition(), aim);
            if (!place || d < nearest) {
                place = waypoint;
                nearest = d;
            }
        }
    }
    if (place) {
        // Dividing by 2 to the power 32 scales the draw to the range 0 to 1, and the launch turns
        // that into an offset of -3 to 3 around the place: 0.75 becomes 0.75 * 6 - 3 = 1.5.
        const float s1 = static_cast<float>(random.Step() / 4294967296.0);
        const float s2 = static_cast<float>(random.Step() / 4294967296.0);
        seed->Launch(p, place->GetPosition() + cVector(s2 * 6.0f - 3.0f, s1 * 6.0f - 3.0f, -1.0f), nullptr,
                     1.5f, ceCollectible::FLIGHT_ARC);
    }
    // FindFood accepts clickable seeds only, so from here on a caterpillar can eat the dropped
    // seed again.
    seed->SetClickable(true);
}

// ---------------------------------------------------------------------------------------------------
// Power-ups, talk and actors

void ceBug::RestoreFactors() {
    acceleration = originalAcceleration;
    directionFactor = originalDirectionFactor;
}

// Speed-up and slowdown exclude each other: starting one zeroes the other's timer. Both scale from
// the stored original factors, so repeated calls never compound. A shorter boost does not cut a
// longer one: with 8 left, a call with 5 keeps 8.
void ceBug::SpeedUp(float seconds) {
    speedUpTimer = speedUpTimer > seconds ? speedUpTimer : seconds;
    slowDownTimer = 0.0f;
    // Zeroing slowDownTimer skips its expiry in StepMarkers, which is where the slowdown tint
    // would otherwise fade back to white, so the fade has to be started here.
    if (model) {
        model->FadeToColor(0xFFFFFFFFu, 1.0f);
    }
    acceleration = originalAcceleration * 4.0f;
    directionFactor = originalDirectionFactor * 2.5f;
}

void ceBug::SlowDown() {
    targeted = false;
    // The hint appears when a slowdown starts, not when a running one is renewed. This relies on
    // StepMarkers setting an expired timer to exactly zero.
    if (slowDownTimer == 0.0f) {
        Hint(3, "HINT_BOX_WEED");
    }
    slowDownTimer = 20.0f;
    speedUpTimer = 0.0f;
    acceleration = originalAcceleration * 0.5f;
    directionFactor = originalDirectionFactor * 0.75f;
    if (model) {
        model->FadeToColor(0xFFCF30FFu, 1.0f);
    }
}

// Shows a line of speech and blends to the talk animation; StepMarkers then fades the text in and
// out. The call does nothing without a running level or in a level of type menu.
void ceBug::Talk(const cString& text, float seconds) {
    cLevel* level = RunningLevel();
    if (!level || level->GetStringProperty("Type") == "menu") {
        return;
    }
    talkText = text;
    if (talkTextBody) {
        talkTextBody->SetText(text);
    }
    if (model) {
        // A queued animation counts as the current one, so a second line of speech during the
        // blend does not start the talk track afresh.
        const int shown = model->GetQueuedAnimation() != -1 ? model->GetQueuedAnimation() : CurrentTrack();
        if (shown != TRACK_TALK) {
            model->BlendToAnimation(TRACK_TALK, BLEND_SECONDS);
            model->SetAnimationSpeed(TRACK_TALK, 1.5f);
        }
    }
    // talkFade is the running clock of the text. Pulling it back to 1 lets a new line replace a
    // visible one at full strength without another fade-in, and gives it its own time from there.
    if (talkFade > 1.0f) {
        talkFade = 1.0f;
    }
    talkTime = seconds;
}

// Sends the bug walking to a named entity, or returns null and leaves state and target as they
// were when the name is not found. An entity that is not a waypoint still serves as target
// position but clears the waypoint reference, so StepWalk finds no onward connection on arrival
// and, unless there is food nearby, changes to STATE_WAIT.
cBody* ceBug::GoToWaypoint(const cString& name) {
    cBody* entity = world ? world->FindEntity(name) : nullptr;
    if (!entity) {
        return nullptr;
    }
    bugState = STATE_WALK;
    targetPosition = entity->GetPosition();
    SetReference(REF_TARGETWP, IsType(entity, ceWayPoint::TYPE) ? entity : nullptr);
    return entity;
}

// Like GoToWaypoint, this changes nothing when the name is unknown. The state switches at once,
// not at the end of a step.
cBody* ceBug::FlyTo(const cString& name, float flySpeed) {
    cBody* entity = world ? world->FindEntity(name) : nullptr;
    if (!entity) {
        return nullptr;
    }
    bugState = STATE_FLYTO;
    targetPosition = entity->GetPosition();
    if (IsType(entity, ceWayPoint::TYPE)) {
        SetReference(REF_FLYTOWP, entity);
    }
    flyToSpeed = flySpeed;
    return entity;
}

void ceBug::HideShadow() {
    if (shadow) {
        shadow->SetColor(0u);
        shadow->SetVisible(false);
    }
    noShadow = true;
}

void ceBug::StepMarkers(float mdt) {
    // Hover marker of pests.
    const bool hoveredNow = world && world->GetHoveredEntity() == this && bugState != STATE_DYING;
    // The marker fades in twice as fast as it fades out: a full change takes 0.25 of mdt's unit
    // going up and 0.5 going down. The clamp makes the test for exactly 0 below dependable.
    hoverFade = hoveredNow ? hoverFade + 4.0f * mdt : hoverFade - 2.0f * mdt;
    hoverFade = hoverFade > 1.0f ? 1.0f : (hoverFade < 0.0f ? 0.0f : hoverFade);
    if (!bee && hoverMarker) {
        if (hoverFade == 0.0f) {
            hoverMarker->SetVisible(false);
        } else {
            // The marker closes in on the pest as it appears: side 40 at the start, 27.5 with
            // alpha 80 at half fade, and 15 with alpha 160 when fully shown.
            const float side = 40.0f - 25.0f * hoverFade;
            hoverMarker->SetSize(side, side);
            hoverMarker->Build();
            const uint32_t alpha = static_cast<uint32_t>(TruncateToInt(hoverFade * 160.0f)) << 24;
            const bool held = gInterface && gInterface->IsButtonHeld();
            hoverMarker->SetColor(alpha | (held ? 0x0020FF20u : 0x00FFFFFFu));
            hoverMarker->SetVisible(true);
        }
    }
    // Talk text.
    if (talkTime != 0.0f && talkTextBody) {
        talkFade += mdt;
        // With talkTime 5 the text fades in until 1, holds alpha 207 until 3 and fades out until
        // 5; at 4 the alpha is (5 - 4) * 0.5 * 207, cut to 103. A negative clock keeps the text
        // hidden until it has counted up to zero.
        const float t = talkFade;
        int alpha = -1;
        if (t < 0.0f) {
            talkTextBody->SetVisible(false);
        } else if (t < 1.0f) {
            alpha = TruncateToInt(t * 207.0f);
        } else if (t < talkTime - 2.0f) {
            alpha = 207;
        } else if (t >= talkTime) {
            talkTextBody->SetVisible(false);
            talkTime = talkFade = 0.0f;
        } else {
            alpha = TruncateToInt((talkTime - t) * 0.5f * 207.0f);
        }
        if (alpha >= 0) {
            const uint32_t a = static_cast<uint32_t>(alpha) << 24;
            // The alpha is added, not or-ed in, so it comes out as computed only while the top
            // byte of both text colours is zero.
            talkTextBody->SetStyle(cText::ALIGN_CENTER, textColorTop + a, 3.0f, 3.0f, 0.0f,
                                   textColorBottom + a, 0.3f);
            talkTextBody->SetVisible(true);
        }
    }
    // Power-up timers.
    if (speedUpTimer != 0.0f) {
        speedUpTimer -= mdt;
        if (speedUpTimer <= 0.0f) {
            // The exact zero marks the timer as off for the tests here and in SlowDown, and keeps
            // RestoreFactors from running again next step.
            speedUpTimer = 0.0f;
            RestoreFactors();
        }
    }
    if (slowDownTimer != 0.0f) {
        slowDownTimer -= mdt;
        if (slowDownTimer <= 0.0f) {
            slowDownTimer = 0.0f;
            RestoreFactors();
            if (model) {
                model->FadeToColor(0xFFFFFFFFu, 1.0f);
            }
        }
    }
}

// Drives the trail for the active power-up, with a rate that grows with actual speed. Emitter
// rates persist between steps, so each branch also zeroes the one it does not use; otherwise an
// old trail would run on.
void ceBug::StepEffects() {
    const cVector p = GetPhysicsPosition();
    const float v = GetVelocity().Length();
    if (speedUpTimer > 0.0f) {
        const cVector d = GetDirection();
        speedEmitter.SetRate(v * 5.0f + 20.0f);
        speedEmitter.SetSource(p, 2.0f);
        speedEmitter.SetVelocity(cVector(-d.x, -d.y, -7.0f - d.z), 4.0f, cpeSimplePointEmitter::SPREAD_BALL);
        smokeEmitter.SetRate(0.0f);
    } else if (slowDownTimer > 0.0f) {
        smokeEmitter.SetRate(v * 2.5f + 10.0f);
        smokeEmitter.SetSource(p, 6.0f);
        smokeEmitter.SetColor(0x50400060u);
        smokeEmitter.SetVelocity(cVector(), 4.0f, cpeSimplePointEmitter::SPREAD_CIRCLE);
        speedEmitter.SetRate(0.0f);
    } else {
        speedEmitter.SetRate(0.0f);
        smokeEmitter.SetRate(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Pests

cBody* ceBug::FindFood(const cVector& p, bool caterpillar, bool runner) const {
    cBody* food = nullptr;
    float nearest = 0.0f;
    cNamedList<cModule>* group = cGroup::MembersOf(caterpillar ? "Collectibles" : "Flowers");
    if (!group || !(caterpillar || runner)) {
        return nullptr;
    }
    cNamedList<cModule>& members = *group;
    for (int i = 0; i < members.GetCount(); ++i) {
        cBody* candidate = dynamic_cast<cBody*>(members[i]);
        if (!candidate || candidate->IsDead()) {
            continue;
        }
        const float d2 = DistanceSquared(candidate->GetPosition(), p);
        if (caterpillar) {
            ceCollectible* seed = dynamic_cast<ceCollectible*>(candidate);
            // Distances are compared squared, so 225 means a reach of 15 units.
            if (!seed || seed->GetClassID() != ceCollectible::CLASS_SEED || !seed->IsClickable() ||
                !(d2 < 225.0f)) {
                continue;
            }
        } else {
            ceFlower* bed = dynamic_cast<ceFlower*>(candidate);
            // Empty and merely planned beds hold nothing to eat, and a cactus is never chosen.
            // Weeds are not excluded, which is what lets StepEat punish a runner for eating one.
            if (!bed || bed->GetState() == ceFlower::STATE_EMPTY ||
                bed->GetState() == ceFlower::STATE_PLANNED || bed->flowerIndex == ceFlower::CACTUS) {
                continue;
            }
            // A runner whose hungerTimer is at zero looks 15 units around; while the timer runs
            // after a meal it takes only a bed closer than 4 units.
            if (!((hungerTimer == 0.0f && d2 < 225.0f) || d2 < 16.0f)) {
                continue;
            }
        }
        if (!food || d2 < nearest) {
            food = candidate;
            nearest = d2;
        }
    }
    return food;
}

// Picks the onward path from the first two connections, or null at a dead end. A caterpillar takes
// the branch that is a seed place if exactly one of them is; in the other cases the choice is an
// even draw.
cBody* ceBug::NextWaypoint(cBody* waypoint, bool caterpillar) {
    cBody* first = waypoint ? waypoint->GetConnection(0) : nullptr;
    if (!first) {
        return nullptr;
    }
    cBody* second = waypoint->GetConnection(1);
    if (!second) {
        return first;
    }
    const bool firstPlace = first->GetProperty("IsSeedPlace") != 0.0f;
    const bool secondPlace = second->GetProperty("IsSeedPlace") != 0.0f;
    if (caterpillar && firstPlace != secondPlace) {
        return firstPlace ? first : second;
    }
    return ((random.Step() >> 1) % 100u) < 50u ? first : second;
}

void ceBug::YieldToOncoming(const cVector& p) {
    // Traffic: of two pests head-on, the one further behind the other waits.
    cArray<cContact>& contacts = GetContacts();
    for (int i = 0; i < contacts.GetCount(); ++i) {
        ceBug* other = dynamic_cast<ceBug*>(contacts[i].GetOther(this));
        if (!other || other == this || !IsType(other, TYPE) || other->IsBee()) {
            continue;
        }
        // u is how far the other lies ahead of this pest, v how far this pest lies ahead of the
        // other. Say both walk along +x, this one at 0 and the other at 3: u is 3 and v is -3, so
        // this one waits. Seen from the other the signs swap and it walks on.
        const float u = (other->GetPhysicsPosition() - p).Dot(GetDirection());
        const float v = (p - other->GetPhysicsPosition()).Dot(other->GetDirection());
        if (v < u) {
            wait = RandomRange(1.0f, 2.0f);
            break;
        }
    }
}

// Walks to targetPosition and decides what comes next only on arrival: food first, then the next
// waypoint, then STATE_WAIT. Changes of state go out through next, while target and references are
// updated in place, so the steering below already heads for the new goal.
void ceBug::StepWalk(float mdt, State& next) {
    (void)mdt;
    if (wait == 0.0f) {
        if (IsTalkingLong()) {
            Animate(TRACK_TALK);
        } else {
            AnimateWalk();
        }
    } else {
        Animate(TRACK_IDLE);
    }
    const cVector p = GetPhysicsPosition();
    cBody* waypoint = GetReference(REF_TARGETWP);
    float d = (targetPosition - p).Length();
    const bool runner = className == "runner";
    // A runner counts as arrived a fifth earlier than the others: with radius 5 it needs to be
    // within 6 units.
    const bool arrived = d < GetRadius() || (runner && d < 1.2f * GetRadius());
    if (arrived) {
        const bool caterpillar = className == "caterpillar";
        if (cBody* food = FindFood(p, caterpillar, runner)) {
            SetReference(REF_TARGETSEED, caterpillar ? food : nullptr);
            SetReference(REF_TARGETFLOWER, caterpillar ? nullptr : food);
            const cVector toward = Flat(food->GetPosition() - p);
            const float back = caterpillar ? 0.5f : 4.0f;
            targetPosition = food->GetPosition() - toward * back;
            // The pest is snapped to its target's height further down, so the target takes the
            // waypoint's height; otherwise the pest would be moved to that of the food.
            targetPosition.z = waypoint ? waypoint->GetPosition().z : p.z;
            next = STATE_EAT;
        } else if (cBody* chosen = NextWaypoint(waypoint, caterpillar)) {
            SetReference(REF_TARGETWP, chosen);
            waypoint = chosen;
            targetPosition = chosen->GetPosition();
        } else {
            references[REF_TARGETWP] = cEntityHandle();
            waypoint = nullptr;
            next = STATE_WAIT;
        }
    } else if (wait == 0.0f) {
        YieldToOncoming(p);
    }
    cVector at = GetPhysicsPosition();
    // Taking over the target's height leaves only the flat distance for the arrival test, so a
    // height difference cannot keep the pest from arriving.
    at.z = targetPosition.z;
    SetPosition(at);
    // Reset while walking, so that the next meal in StepEat starts its count from zero.
    chowTimer = 0.0f;
    const cVector to = Flat(targetPosition - at);
    // Directly on the target there is no direction to normalise, so the old heading is kept.
    targetDirection = to.LengthSquared() > 0.0f ? Normalised(to) : targetDirection;
    d = (targetPosition - at).Length();
    // Slows the pest near its goal: full speed from 40 units outwards, 0.4 of it at 10, and never
    // below 0.2 so that it does get there. A waypoint that leads on lifts this, leaving the
    // braking for the end of a path.
    float f = d / 50.0f + 0.2f;
    f = f < 1.0f ? f : 1.0f;
    if (waypoint && waypoint->GetConnection(0)) {
        f = 1.0f;
    }
    targetSpeed = wait != 0.0f || IsTalkingLong() ? 0.0f : speed * f;
    if (model) {
        model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
    }
}

// Approaches the food, chews for a set time, then swallows it and returns to the path. Swallowing
// clears the food reference but leaves next alone; a later step with neither seed nor bed takes
// the last branch and walks on.
void ceBug::StepEat(float mdt, State& next) {
    const cVector p = GetPhysicsPosition();
    const cVector to = Flat(targetPosition - p);
    targetDirection = to.LengthSquared() > 0.0f ? Normalised(to) : targetDirection;
    const float d = (targetPosition - p).Length();
    cBody* seedBody = GetReference(REF_TARGETSEED);
    ceCollectible* seed = dynamic_cast<ceCollectible*>(seedBody);
    ceFlower* bed = dynamic_cast<ceFlower*>(GetReference(REF_TARGETFLOWER));
    if (d >= 5.0f) {
        AnimateWalk();
        float f = d / 50.0f + 0.2f;
        targetSpeed = speed * (f < 1.0f ? f : 1.0f);
        if (model) {
            model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
        }
        return;
    }
    Animate(TRACK_GRAB);
    targetSpeed = 0.0f;
    if (model) {
        model->SetAnimationSpeed(TRACK_GRAB, 2.0f);
    }
    chowTimer += mdt;
    if (seed) {
        seed->Consume();
    } else if (bed) {
        bed->FlashAttacked();
    }
    // A seed takes 1.5 to eat and a bed 3. Once the seed is gone the longer limit applies, so a
    // caterpillar stays put until 3 before it walks on.
    if (!(chowTimer > 3.0f || (seed && chowTimer > 1.5f))) {
        return;
    }
    // The bed is checked again after chewing, as it may have been emptied or marked for removal
    // since FindFood chose it. In that case the pest leaves without a meal.
    const bool eatsBed = bed && bed->GetState() != ceFlower::STATE_EMPTY &&
                         bed->GetState() != ceFlower::STATE_PLANNED && !bed->IsBeingRemoved();
    if (seed) {
        const bool b = RandomRange(0.0f, 100.0f) >= 50.0f;
        Hint(b ? 6 : 3, b ? "HINT_BOX_SEEDEATENB" : "HINT_BOX_SEEDEATEN");
        // Remembered so that TakeDamage can drop the seed again when this pest is killed.
        eatenSeedId = seed->GetSubIndex();
        PlayEffect("sfx/bug_eat_seed", 1.0f, 0.0f, 1.0f);
        seed->Kill();
        references[REF_TARGETSEED] = cEntityHandle();
    } else if (eatsBed) {
        const bool b = RandomRange(0.0f, 100.0f) >= 50.0f;
        Hint(b ? 7 : 3, b ? "HINT_BOX_FLOWEREATENB" : "HINT_BOX_FLOWEREATEN");
        PlayEffect("sfx/bug_eatflower", 1.0f, 0.0f, 1.0f);
        // Read before ClearBed, because the kind is still needed once the bed is emptied.
        const int32_t eaten = bed->flowerIndex;
        bed->ClearBed();
        hungerTimer = 3.0f;
        references[REF_TARGETFLOWER] = cEntityHandle();
        // Kinds above ROSE hurt the eater and are not stored in eatenSeedId, so a pest killed by
        // one does not drop it as a seed.
        if (eaten > ceFlower::ROSE) {
            // The weed fights back; nothing more of this frame runs.
            TakeDamage(10.0f, true);
            frameEnded = true;
            return;
        }
        eatenSeedId = eaten;
    } else {
        if (cBody* waypoint = GetReference(REF_TARGETWP)) {
            targetPosition = waypoint->GetPosition();
        }
        references[REF_TARGETFLOWER] = cEntityHandle();
        next = STATE_WALK;
    }
}

// Runs while the pest is in STATE_DYING: stops it, clears its model and destroys what it carries,
// then waits for the delay set in TakeDamage to run out before killing the entity.
void ceBug::StepDying() {
    targetSpeed = 0.0f;
    activeMode = 0;
    if (model) {
        model->Clear();
    }
    if (ceCollectible* carried = Carried()) {
        carried->Kill();
        references[REF_COLLECTIBLE] = cEntityHandle();
    }
    if (wait == 0.0f) {
        Kill();
    }
}
