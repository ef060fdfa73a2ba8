// ceBug: the frame: the state step, the behaviour states with the work states, carried props, travel,
// bobbing and the skinning rate.
#include "entities/ceBug.h"

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/EntityCast.h"
#include "entities/GameLinks.h"
#include "entities/ceAnimated.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceTextHolder.h"
#include "render/cRenderer.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

// ---------------------------------------------------------------------------------------------------
// The frame

bool ceBug::IsLevelRunning() {
    return RunningLevel() != nullptr;
}

bool ceBug::IsRaining() {
    cLevel* level = RunningLevel();
    return level && level->IsRaining();
}

float ceBug::RandomRange(float low, float high) {
    // The divisor is 2^32, so a draw of 2147483648 lands halfway: RandomRange(0.2, 2.0) then gives
    // 1.1.
    return low + static_cast<float>(random.Step() / 4294967296.0) * (high - low);
}

int ceBug::CurrentTrack() const {
    return model ? model->GetCurrentAnimation() : -1;
}

void ceBug::Animate(Track track) {
    // The states call this every frame, so a track that is already current must not be blended to
    // again.
    if (model && model->GetCurrentAnimation() != track) {
        model->BlendToAnimation(track, BLEND_SECONDS);
    }
}

void ceBug::AnimateWalk() {
    // A special move is left to play; the walk request is simply dropped while it is the current
    // track.
    if (CurrentTrack() != TRACK_SPECIALMOVE) {
        Animate(TRACK_WALK);
    }
}

// On failure out is not touched. Callers that need some point anyway fill it first, as
// StepFetchSeed does with the bug's own position.
bool ceBug::GetNodePosition(cAnimatedObject* object, const char* nodeName, cVector& out) const {
    cBone* node = object ? object->FindNode(nodeName) : nullptr;
    if (!node) {
        return false;
    }
    out = node->GetWorldMatrix().GetTranslation();
    return true;
}

// Succeeds only for a ceItem that has a reference node. StepFetchWater and StepFetchCompost lean
// on that when they later cast their target to ceItem without a check.
bool ceBug::GetRefPoint(cBody* item, cVector& out) const {
    ceItem* it = EntityCast<ceItem>(item);
    cBody* ref = it ? it->GetRefNode() : nullptr;
    if (!ref) {
        return false;
    }
    out = ref->GetWorldMatrix().GetTranslation();
    return true;
}

// Returns the first match in group order, not the nearest one. With levelNotZero, items whose
// ItemLevel is 0 are passed over.
ceItem* ceBug::FindItemOfKind(ceItem::Kind kind, bool levelNotZero) const {
    cNamedList<cModule>* group = cGroup::MembersOf("Items");
    if (!group) {
        return nullptr;
    }
    cNamedList<cModule>& members = *group;
    for (int i = 0; i < members.GetCount(); ++i) {
        ceItem* item = EntityCast<ceItem>(members[i]);
        if (!item || item->GetKind() != kind) {
            continue;
        }
        if (levelNotZero && item->GetProperty("ItemLevel") == 0.0f) {
            continue;
        }
        return item;
    }
    return nullptr;
}

ceCollectible* ceBug::Carried() const {
    cBody* entity = GetReference(REF_COLLECTIBLE);
    return EntityCast<ceCollectible>(entity);
}

void ceBug::LaunchCollectible(ceCollectible* c, const cVector& to, cBody* target, float seconds) {
    c->Launch(c->GetPosition(), to, target, seconds, 1);
}

// PopCommand writes bugState itself, but Update overwrites bugState with next at the end of the
// step. The popped state must therefore be copied into next, or the command would be lost.
void ceBug::PopOr(State fallback, State& next) {
    if (PopCommand()) {
        next = bugState;
    } else {
        next = fallback;
    }
}

void ceBug::Update(float dt, float modelDt) {
    if (IsDead()) {
        // Not removable while its class job waits: the job thread would load into a freed bug.
        if (GetPendingJobs() == 0) {
            cPhysicsEntity::Update(dt, modelDt);
        }
        return;
    }
    if (!IsClassReady()) {
        return;
    }
    const float mdt = modelDt;
    busy = false;  // the first update after a class load ends the suspension
    internalTimer += dt;
    if (cBody* seed = GetReference(REF_TARGETSEED); seed && seed->IsDead()) {
        references[REF_TARGETSEED] = cEntityHandle();
    }
    PlaceShadow();

    if (mdt != 0.0f && IsLevelRunning()) {
        if (gRenderer) {
            gRenderer->CountUpdate(cRenderer::STAT_ENTITY_UPDATES);
        }
        waterEmitter.Update(mdt);
        compostEmitter.Update(mdt);
        smokeEmitter.Update(mdt);
        // The timers stop at exactly 0, because other code tests wait with == 0 and != 0 instead
        // of a range.
        hungerTimer = hungerTimer - mdt > 0.0f ? hungerTimer - mdt : 0.0f;
        wait = wait - mdt > 0.0f ? wait - mdt : 0.0f;
        StepMarkers(mdt);

        frameEnded = false;
        const State next = StepState(mdt);
        // A step that set frameEnded skips everything below, including the write of next to
        // bugState and the base class update.
        if (frameEnded) {
            return;
        }
        // The grab node moves with the model, so the end point of the carried object is renewed
        // each frame.
        if (ceCollectible* carried = Carried()) {
            cVector grab;
            if (GetNodePosition(model, "grab", grab)) {
                carried->SetEndPosition(grab);
            }
        }
        MoveCarriedProps();
        // The test uses next, so a new travelling state is steered in the frame it begins. A
        // command just popped has not set its own targetPosition yet and heads for the old one
        // until its first step. The range depends on the order of the State values.
        if (next >= STATE_HOME && next <= STATE_GOTOITEM) {
            Travel(mdt);
        }
        bugState = next;
    }
    // From here on the code also runs when the level is not running or model time stands still.
    // The bob is applied before the base class update.
    Bob();
    speedEmitter.Update(dt);
    sparkleEmitter.Update(dt);
    ceActive::Update(dt, modelDt);
    if (mdt > 0.0f && model) {
        SetSkinRate();
    }
    StepEffects();
}

void ceBug::PlaceShadow() {
    if (canFly) {
        if (shadow && !noShadow) {
            const cVector p = GetPosition();
            // The ground point under the bug, in the bug's frame.
            cMatrix inverse;
            inverse.InvertRigid(GetLocalMatrix());
            const cVector local = cVector(p.x, p.y, -1.0f) * inverse;
            shadow->SetPosition(local.x, local.y, local.z);
            // Height is negative z, so the shadow fades as the bug climbs: z = -20 gives alpha
            // 100, and at about -53 it reaches 0.
            const float alpha = 3.0f * GetWorldMatrix().GetTranslation().z + 160.0f;
            // Clamping comes before the cast, since converting a negative or too large float to an
            // unsigned integer is undefined. The alpha goes in the top byte and leaves the colour
            // black.
            const uint32_t a = alpha > 0.0f ? static_cast<uint32_t>(alpha > 255.0f ? 255.0f : alpha) : 0u;
            shadow->SetColor(a << 24);
        }
        if (hoverMarker) {
            hoverMarker->SetPosition(0.0f, 0.0f, -1.0f);
        }
    } else {
        if (shadow && !noShadow) {
            shadow->SetPosition(0.0f, 0.0f, -1.0f);
            shadow->SetColor(0xC0000000u);
        }
        if (hoverMarker) {
            hoverMarker->SetPosition(0.0f, 0.0f, -0.5f * GetRadius());
        }
    }
}

ceBug::State ceBug::StepState(float mdt) {
    // A step that does not write next stays in its state.
    State next = bugState;
    switch (bugState) {
        case STATE_START:
            StepStart(next);
            break;
        case STATE_WAIT:
            StepWait(mdt, next);
            break;
        case STATE_FLYTO:
            StepFlyTo(mdt, next);
            break;
        case STATE_HOME:
            StepHome(next);
            break;
        case STATE_WALK:
            StepWalk(mdt, next);
            break;
        case STATE_EAT:
            StepEat(mdt, next);
            break;
        case STATE_DYING:
            StepDying();
            break;
        case STATE_INITEM:
            // Inside the item: not steered and not seen until the item lets the bee out.
            targetSpeed = 0.0f;
            activeMode = 0;
            if (model) {
                model->Clear();
            }
            break;
        default:
            // The work states must stay contiguous in the State enum, from STATE_FETCHSEED to
            // STATE_GOTOITEM, to be routed here.
            if (bugState >= STATE_FETCHSEED && bugState <= STATE_GOTOITEM) {
                StepWork(mdt, next);
            }
            break;
    }
    return next;
}

// Holds until Update has counted wait down to 0, then picks the first real state. A target
// waypoint comes first, then being an actor; both lead to STATE_WALK, and the rest go home.
void ceBug::StepStart(State& next) {
    activeMode = 0;
    if (wait != 0.0f) {
        return;
    }
    targetDirection = GetDirection();
    targetPosition = GetPhysicsPosition();
    // A bumblebee's home is wherever it starts. StepHome later brings it back to this point with
    // its stolen nectar.
    if (className == "bumblebee") {
        basePosition = GetPhysicsPosition();
    }
    if (cBody* waypoint = GetReference(REF_TARGETWP)) {
        targetPosition = waypoint->GetPosition();
        next = STATE_WALK;
    } else if (actor) {
        targetPosition = GetPhysicsPosition();
        next = STATE_WALK;
    } else {
        targetPosition = basePosition;
        next = STATE_HOME;
    }
}

// Flies along a chain of waypoints linked by connection 0 and ends in STATE_WAIT at the last one.
// Without a waypoint it flies to the single targetPosition set beforehand, as in the bumblebee's
// roaming.
void ceBug::StepFlyTo(float mdt, State& next) {
    activeMode = 0;
    if (talkTime == 0.0f) {
        AnimateWalk();
    }
    const cVector p = GetPhysicsPosition();
    const float d = (targetPosition - p).Length();
    cBody* waypoint = GetReference(REF_FLYTOWP);
    cBody* following = waypoint ? waypoint->GetConnection(0) : nullptr;
    // The arrival distance grows with speed, so a fast bug does not overshoot and circle. With
    // radius 4 and flyToSpeed 40 it is 2 * 4 * 40 / 20 = 16.
    if (d < (2.0f * GetRadius() * flyToSpeed) / 20.0f) {
        if (following) {
            SetReference(REF_FLYTOWP, following);
            targetPosition = following->GetPosition();
        } else {
            references[REF_FLYTOWP] = cEntityHandle();
            next = STATE_WAIT;
        }
    }
    targetDirection = Normalised(targetPosition - p);
    // Close to the target the height is eased directly, closing the gap at a rate of 0.4, in
    // addition to the steering.
    if (d < 30.0f) {
        cVector moved = p;
        moved.z += (targetPosition.z - p.z) * 0.4f * mdt;
        SetPosition(moved);
    }
    // Slows down on approach: d = 25 gives 0.7, and from 40 outward it is full speed. The 0.2
    // keeps the bug from stalling just short of the goal.
    float f = d / 50.0f + 0.2f;
    f = f < 1.0f ? f : 1.0f;
    // Braking is only for the last waypoint; with another one linked behind the current target the
    // bug passes at full speed.
    if (GetReference(REF_FLYTOWP) && GetReference(REF_FLYTOWP)->GetConnection(0)) {
        f = 1.0f;
    }
    targetSpeed = flyToSpeed * f;
    if (IsSpedUp()) {
        targetSpeed *= 3.0f;
    } else if (IsSlowedDown()) {
        targetSpeed *= 0.3f;
    }
    if (model) {
        model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
    }
}

void ceBug::StepHome(State& next) {
    ceCollectible* carried = Carried();
    // A seed is taken back before the queue is looked at. That is why steps that want to keep a
    // seed for a coming PLANT fall back to STATE_WAIT, which does not do this.
    if (carried && carried->GetClassID() == ceCollectible::CLASS_SEED) {
        next = STATE_RETURNSEED;
        return;
    }
    if (waterAmount != 0 || compostAmount != 0) {
        Animate(TRACK_GRABHEAVY);
    } else if (carried) {
        Animate(TRACK_GRAB);
    } else {
        AnimateWalk();
    }
    targetPosition = basePosition;
    if (PopCommand()) {
        next = bugState;
        return;
    }
    const float d = (targetPosition - GetPhysicsPosition()).Length();
    if (d < 2.0f * GetRadius()) {
        // For the bumblebee, home is where the nectar disappears: it is killed, and the reference
        // is cleared so that nothing carries it on.
        if (className == "bumblebee" && carried) {
            carried->Kill();
            references[REF_COLLECTIBLE] = cEntityHandle();
        }
        wait = RandomRange(0.2f, 2.0f);
        next = STATE_WAIT;
    }
}

void ceBug::FaceTurn(float mdt) {
    if (targetObjectName.GetLength() == 0) {
        return;
    }
    cBody* entity = world ? world->FindEntity(targetObjectName) : nullptr;
    if (!entity) {
        return;
    }
    cVector to = entity->GetPosition() - GetPhysicsPosition();
    // Normalising a zero vector has no direction to give, so an object at the bug's own position
    // yields a fixed one along y.
    targetDirection = to.LengthSquared() > 0.0f ? Normalised(to) : cVector(0.0f, 1.0f, 0.0f);
    // Blends by a share of the frame time: with mdt 0.02 and a factor of 5, w is 0.1, so a tenth
    // of the new direction is mixed in.
    const float w = mdt * directionFactor;
    SetDirection(GetDirection() * (1.0f - w) + targetDirection * w);
}

// Has three branches. A bumblebee that is no actor picks its own work and ignores the queue, a
// grounded bug only stands and turns, and a flying one hovers and takes queued commands.
void ceBug::StepWait(float mdt, State& next) {
    if (className == "bumblebee" && !actor) {
        // The nearest bed with nectar waiting; else a roam to a random spot.
        ceFlower* food = nullptr;
        float nearest = 0.0f;
        if (cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers")) {
            cNamedList<cModule>& members = *flowers;
            for (int i = 0; i < members.GetCount(); ++i) {
                ceFlower* bed = EntityCast<ceFlower>(members[i]);
                if (!bed || !bed->HasNectar()) {
                    continue;
                }
                // Squared distances are enough to find the nearest bed. The food test accepts the
                // first candidate, whatever its distance.
                const float d = DistanceSquared(bed->GetPosition(), GetPhysicsPosition());
                if (!food || d < nearest) {
                    food = bed;
                    nearest = d;
                }
            }
        }
        if (food) {
            PlayEffect("sfx/bee_regular_start", 1.0f, 0.0f, 0.5f);
            SetReference(REF_COMMANDTARGET, food);
            next = STATE_GATHER;
            return;
        }
        // The draws are separate statements because the order in which function arguments are
        // evaluated is not fixed; inside the constructor call, the same random sequence could give
        // different points.
        const float r1 = RandomRange(-35.0f, -15.0f);
        const float r2 = RandomRange(-60.0f, 35.0f);
        const float r3 = RandomRange(-45.0f, 20.0f);
        targetPosition = cVector(r3, r2, r1);
        flyToSpeed = speed;
        // With no waypoint, StepFlyTo ends in STATE_WAIT on arrival, and the search for nectar
        // starts again from there.
        references[REF_FLYTOWP] = cEntityHandle();
        next = STATE_FLYTO;
        return;
    }
    // This branch returns before PopCommand, so a bug that is not flying does not take queued
    // commands while it waits.
    if (!flying) {
        FaceTurn(mdt);
        Animate(IsTalkingLong() ? TRACK_TALK : TRACK_IDLE);
        activeMode = 0;
        targetSpeed = 0.0f;
        return;
    }
    ceCollectible* carried = Carried();
    // Skipped while the bug talks with nothing carried, so the talking animation is not replaced.
    if (!(talkTime != 0.0f && !carried)) {
        if (waterAmount != 0 || compostAmount != 0) {
            Animate(TRACK_GRABHEAVY);
        } else if (carried) {
            // The idle track is left alone here, or the walk would undo the blend that the idle
            // timer below starts.
            Animate(TRACK_GRAB);
        } else if (CurrentTrack() != TRACK_IDLE) {
            AnimateWalk();
        }
    }
    if (!IsTalkingLong() && model) {
        // Zero means that no period is running. One frame draws a length, the next ones count it
        // down, and at the end the track flips between idle and walk; the reset to 0 makes the
        // following frame draw again. Actors stay on the walk track longer, 5 to 30 instead of 1
        // to 15.
        if (idleTimer == 0.0f) {
            const bool idle = CurrentTrack() == TRACK_IDLE;
            if (actor) {
                idleTimer = idle ? RandomRange(1.0f, 10.0f) : RandomRange(5.0f, 30.0f);
            } else {
                idleTimer = idle ? RandomRange(1.0f, 10.0f) : RandomRange(1.0f, 15.0f);
            }
        } else {
            idleTimer -= mdt;
            if (idleTimer <= 0.0f) {
                idleTimer = 0.0f;
                model->BlendToAnimation(CurrentTrack() == TRACK_IDLE ? TRACK_WALK : TRACK_IDLE, 1.0f);
            }
        }
    }
    targetSpeed = 0.0f;
    activeMode = 1;
    if (model) {
        model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
    }
    // With no target speed, the bug is held in place by a pull that grows with its distance from
    // targetPosition: 2 units away at mdt 0.02 gives a push of 0.4.
    Accelerate((targetPosition - GetPhysicsPosition()) * (mdt * 10.0f));
    FaceTurn(mdt);
    if (wait == 0.0f && !actor && PopCommand()) {
        next = bugState;
    }
}

void ceBug::StepWork(float mdt, State& next) {
    ceCollectible* carried = Carried();
    // Animation by load.
    if (bugState == STATE_GOTOITEM) {
        AnimateWalk();
    } else if (bugState >= STATE_FETCHWATER && bugState <= STATE_COMPOST) {
        // Relies on the enum order: both water states come before both compost states, so one
        // comparison tells which load to check.
        const bool load = bugState <= STATE_WATER ? waterAmount != 0 : compostAmount != 0;
        if (load) {
            Animate(TRACK_GRABHEAVY);
        } else {
            AnimateWalk();
        }
    } else if (carried) {
        Animate(TRACK_GRAB);
    } else {
        AnimateWalk();
    }
    // The target is cast afresh each frame. The steps check it for null and then drop the command
    // or look for a replacement.
    cBody* target = GetReference(REF_COMMANDTARGET);
    switch (bugState) {
        case STATE_FETCHSEED:
            StepFetchSeed(EntityCast<ceItem>(target), carried, next);
            return;
        case STATE_RETURNSEED:
            StepReturnSeed(carried, next);
            return;
        case STATE_PLANT:
            StepPlant(EntityCast<ceFlower>(target), carried, next);
            return;
        case STATE_FETCHWATER:
            StepFetchWater(target, next);
            return;
        case STATE_WATER:
            StepWater(EntityCast<ceFlower>(target), mdt, next);
            return;
        case STATE_FETCHCOMPOST:
            StepFetchCompost(target, next);
            return;
        case STATE_COMPOST:
            StepCompost(EntityCast<ceFlower>(target), mdt, next);
            return;
        case STATE_GATHER:
            StepGather(EntityCast<ceFlower>(target), carried, next);
            return;
        case STATE_DELIVER:
            StepDeliver(target, carried, next);
            return;
        case STATE_GOTOITEM:
            StepGoToItem(EntityCast<ceItem>(target), next);
            return;
        default:
            return;
    }
}

bool ceBug::IsWithin(float r) const {
    // Compares squares to save a root. Exactly r away does not count as within.
    return DistanceSquared(GetPhysicsPosition(), targetPosition) < r * r;
}

void ceBug::StepFetchSeed(ceItem* box, ceCollectible* carried, State& next) {
    cVector ref;
    if (!box || !GetRefPoint(box, ref)) {
        PopOr(STATE_WAIT, next);
        return;
    }
    targetPosition = ref + cVector(-8.0f, 0.0f, -4.0f);
    if (!IsWithin(9.0f)) {
        return;
    }
    if (!carried) {
        ceCollectible* seed = box->TakeSeed();
        PlayEffect("sfx/bee_regular_start", 0.7f, 0.0f, 1.0f);
        if (!seed) {
            // The box gave no seed. With nothing queued the bee goes home, and if another fetch is
            // next it moves on to that. Otherwise the queued planting cannot be done without this
            // seed, so it is cancelled and the beds are told.
            if (queue.GetCount() == 0) {
                next = STATE_HOME;
            } else if (queue[0]->type == STATE_FETCHSEED) {
                PopOr(STATE_WAIT, next);
            } else {
                CancelPlanting();
                next = STATE_WAIT;
            }
            return;
        }
        SetReference(REF_COLLECTIBLE, seed);
        // A bug carries one kind of load at a time, so taking a seed discards water and compost.
        waterAmount = compostAmount = 0;
        cVector grab = GetPhysicsPosition();
        GetNodePosition(model, "grab", grab);
        seed->Launch(ref, grab, this, 0.6f, 1);
        // A following PLANT normally starts at once. With an empty queue the fallback is to wait,
        // because STATE_HOME would send the new seed straight back.
        PopOr(STATE_WAIT, next);
    } else if (carried->GetSubIndex() != TruncateToInt(box->GetProperty("ItemLevel"))) {
        PushFetchCommand(box);
        // The queued record now stands for this job. If the target also stayed current,
        // CancelCommandsFor would count the fetch twice.
        references[REF_COMMANDTARGET] = cEntityHandle();
        next = STATE_RETURNSEED;
    } else {
        PopOr(STATE_WAIT, next);
    }
}

void ceBug::StepReturnSeed(ceCollectible* carried, State& next) {
    if (!carried) {
        PopOr(STATE_HOME, next);
        return;
    }
    cBody* box = carried->GetReference();
    cVector ref;
    if (!GetRefPoint(box, ref)) {
        // A seed without a box to go back to stays carried until the bee has one.
        PopOr(STATE_HOME, next);
        return;
    }
    targetPosition = ref + cVector(-3.0f, 0.0f, -7.0f);
    if (IsWithin(9.0f)) {
        LaunchCollectible(carried, ref, box, 0.6f);
        references[REF_COLLECTIBLE] = cEntityHandle();
        PopOr(STATE_HOME, next);
    }
}

void ceBug::StepPlant(ceFlower* bed, ceCollectible* carried, State& next) {
    // Tested every frame on the way, so a bed that is no longer planned, or wants another flower,
    // ends the command. The bee then goes on to the next one or home, where StepHome returns the
    // seed.
    if (bed && bed->state == ceFlower::STATE_PLANNED && carried &&
        carried->GetSubIndex() == bed->flowerIndex) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -7.0f);
        if (!IsWithin(9.0f)) {
            return;
        }
        LaunchCollectible(carried, bed->GetPosition(), bed, 1.0f);
        PlayEffect("sfx/bee_regular_start", 0.7f, 0.0f, 1.3f);
        // Once launched, the seed belongs to its flight to the bed; clearing the reference stops
        // the bee from carrying it.
        references[REF_COLLECTIBLE] = cEntityHandle();
    }
    PopOr(STATE_HOME, next);
}

void ceBug::StepFetchWater(cBody* target, State& next) {
    if (IsRaining()) {
        PopOr(STATE_WAIT, next);
        return;
    }
    if (!target) {
        target = FindItemOfKind(ceItem::KIND_FAUCET, false);
        SetReference(REF_COMMANDTARGET, target);
    }
    cVector ref;
    // A bee that still has water skips the trip. GetRefPoint succeeding is also what proves that
    // the target is a ceItem for the cast below.
    if (waterAmount != 0 || !GetRefPoint(target, ref)) {
        PopOr(STATE_WAIT, next);
        return;
    }
    targetPosition = ref + cVector(0.0f, 0.0f, -4.0f);
    if (!IsWithin(12.0f)) {
        return;
    }
    compostAmount = 0;
    const bool strong = className == "bee_strong";
    // A strong bee fills the large can for three pourings, while the others get one.
    waterAmount = strong ? 3 : 1;
    if (ceAnimated* can = GetProp(strong ? 1 : 0)) {
        if (cAnimatedObject* object = can->GetModelObject()) {
            object->FadeToColor(WHITE, 0.5f);
            // The can is rewound and stopped, so that the pouring animation in StepWater begins
            // from its start.
            object->SetAnimationTime(0, 0.0f);
            object->StopAnimation();
        }
    }
    static_cast<ceItem*>(target)->PlayUseEffect();
    PopOr(STATE_WAIT, next);
}

// Runs in two phases told apart by waterTimer. At 0 the bee flies to the bed; once there the timer
// is set to 2 and counts down through the pouring. Rain ends the command only while pouring has
// not begun.
void ceBug::StepWater(ceFlower* bed, float mdt, State& next) {
    if (!bed || (IsRaining() && waterTimer == 0.0f)) {
        PopOr(STATE_HOME, next);
        return;
    }
    const bool strong = className == "bee_strong";
    ceAnimated* can = GetProp(strong ? 1 : 0);
    cAnimatedObject* canObject = can ? can->GetModelObject() : nullptr;
    if (waterTimer == 0.0f && waterAmount != 0) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -10.0f);
        if (!IsWithin(10.0f)) {
            return;
        }
        if (!bed->NeedsWater()) {
            PopOr(STATE_HOME, next);
            return;
        }
        if (canObject) {
            canObject->PlayAnimation(0);
        }
        PlayEffect("sfx/item_can_water", 1.0f, 0.0f, 1.0f);
        waterTimer = 2.0f;
    } else if (waterTimer != 0.0f) {
        cVector nozzle;
        if (GetNodePosition(canObject, "water_pos", nozzle)) {
            waterEmitter.SetSource(nozzle, 0.0f);
            // The nozzle was found, so canObject and therefore can are not null here.
            waterEmitter.SetVelocity(can->GetDirection() * 3.0f + cVector(0.0f, 0.0f, 4.0f), 5.0f, 0);
            waterEmitter.SetRate(120.0f);
        } else {
            waterEmitter.SetRate(0.0f);
        }
        const float before = waterTimer;
        waterTimer -= mdt;
        // Tests the crossing of 1.5 instead of a value, so the bed is watered once per pouring,
        // half a unit of time after it began. Even a long frame from 2.0 to below 0 triggers it
        // once before the finish.
        if (before > 1.5f && waterTimer <= 1.5f) {
            bed->ReceiveWater();
            waterAmount -= 1;
        }
        if (waterTimer < 0.0f) {
            waterTimer = 0.0f;
            waterEmitter.SetRate(0.0f);
            PopOr(STATE_HOME, next);
        }
    } else {
        PopOr(STATE_HOME, next);
    }
}

void ceBug::StepFetchCompost(cBody* target, State& next) {
    if (!target) {
        target = FindItemOfKind(ceItem::KIND_BIN, true);
        SetReference(REF_COMMANDTARGET, target);
    }
    cVector ref;
    // Compost already on board makes the trip pointless. As with water, a found reference point
    // guarantees that the target is a ceItem.
    if (compostAmount != 0 || !GetRefPoint(target, ref)) {
        PopOr(STATE_WAIT, next);
        return;
    }
    targetPosition = ref + cVector(4.0f, 12.0f, 5.0f);
    if (!IsWithin(12.0f)) {
        return;
    }
    waterAmount = 0;
    ceItem* bin = static_cast<ceItem*>(target);
    // One portion leaves the bin for the one the bee now carries; unlike water, strength makes no
    // difference.
    bin->AddCompost(-1);
    compostAmount = 1;
    if (ceAnimated* bag = GetProp(2)) {
        if (cAnimatedObject* object = bag->GetModelObject()) {
            object->FadeToColor(WHITE, 0.5f);
        }
        bag->SetBusy(false);
    }
    PopOr(STATE_WAIT, next);
}

void ceBug::StepCompost(ceFlower* bed, float mdt, State& next) {
    if (!bed) {
        PopOr(STATE_HOME, next);
        return;
    }
    ceAnimated* bag = GetProp(2);
    cAnimatedObject* bagObject = bag ? bag->GetModelObject() : nullptr;
    if (waterTimer == 0.0f && compostAmount != 0) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -10.0f);
        if (!IsWithin(10.0f)) {
            return;
        }
        if (!bed->NeedsCompost()) {
            PopOr(STATE_HOME, next);
            return;
        }
        // Compost shares waterTimer with watering. MoveCarriedProps reads that timer too, for both
        // loads.
        waterTimer = 1.5f;
    } else if (waterTimer != 0.0f) {
        cVector spout;
        if (GetNodePosition(bagObject, "compos_bag_a.down", spout)) {
            const cVector velocity = bag->GetDirection() + cVector(0.0f, 0.0f, 4.0f);
            // Both emitters leave the bag at the same spot with the same velocity and differ only
            // in rate.
            for (cpeSimplePointEmitter* e : {&compostEmitter, &sparkleEmitter}) {
                e->SetSource(spout, 3.0f);
                e->SetVelocity(velocity, 6.0f, 0);
            }
            compostEmitter.SetRate(100.0f);
            sparkleEmitter.SetRate(60.0f);
        } else {
            compostEmitter.SetRate(0.0f);
            sparkleEmitter.SetRate(0.0f);
        }
        const float before = waterTimer;
        waterTimer -= mdt;
        // The crossing at 0.7 feeds the bed once, 0.8 after the start of 1.5, and uses up the
        // portion.
        if (before > 0.7f && waterTimer <= 0.7f) {
            bed->ReceiveCompost();
            compostAmount -= 1;
        }
        if (waterTimer < 0.0f) {
            waterTimer = 0.0f;
            compostEmitter.SetRate(0.0f);
            sparkleEmitter.SetRate(0.0f);
            PopOr(STATE_HOME, next);
        }
    } else {
        PopOr(STATE_HOME, next);
    }
}

void ceBug::StepGather(ceFlower* bed, ceCollectible* carried, State& next) {
    const bool bumblebee = className == "bumblebee";
    if (bed) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -4.0f);
        if (bed->HasNectar()) {
            if (!IsWithin(10.0f)) {
                return;
            }
            if (!carried) {
                waterAmount = compostAmount = 0;
                if (ceCollectible* nectar = bed->TakeNectar()) {
                    SetReference(REF_COLLECTIBLE, nectar);
                    // The local pointer is updated as well, so the choice of the next state below
                    // already sees the nectar picked up in this frame.
                    carried = nectar;
                    cVector grab = GetPhysicsPosition();
                    GetNodePosition(model, "grab", grab);
                    LaunchCollectible(nectar, grab, this, 0.6f);
                    PlayEffect("sfx/bee_regular_start", 1.0f, 0.0f, bumblebee ? 0.7f : 1.3f);
                }
            } else if (carried->GetClassID() != ceCollectible::CLASS_NECTAR) {
                references[REF_COMMANDTARGET] = cEntityHandle();
                next = STATE_RETURNSEED;
                return;
            }
        }
    }
    // A worker goes on with its queue. The bumblebee has its own cycle: with nectar it flies home,
    // and without any it returns to STATE_WAIT, where it looks for another bed.
    if (!bumblebee) {
        PopOr(STATE_WAIT, next);
    } else if (!carried) {
        next = STATE_WAIT;
    } else {
        next = STATE_HOME;
        cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
        if (hud) {
            const bool second = RandomRange(0.0f, 100.0f) >= 50.0f;
            hud->SetHintText(second ? 5 : 2, second ? "HINT_BOX_NECTARSTOLENB" : "HINT_BOX_NECTARSTOLEN");
        }
    }
}

void ceBug::StepDeliver(cBody* target, ceCollectible* carried, State& next) {
    if (!carried) {
        PopOr(STATE_HOME, next);
        return;
    }
    if (className == "bee_smart") {
        carried->Highlight();
    }
    if (!target) {
        target = FindItemOfKind(ceItem::KIND_FUNNEL, false);
        SetReference(REF_COMMANDTARGET, target);
    }
    cVector ref;
    if (!GetRefPoint(target, ref)) {
        // Without a usable funnel the bee keeps its load and its state and tries again each frame;
        // the flag limits the log to one message.
        if (!loggedNoFunnel) {
            loggedNoFunnel = true;
            Log("Bee '" + GetName() + "' has no funnel to deliver to.", 2);
        }
        return;
    }
    targetPosition = ref + cVector(0.0f, 0.0f, -5.0f);
    if (!IsWithin(9.0f)) {
        return;
    }
    LaunchCollectible(carried, ref, target, 0.6f);
    if (className == "bee_smart" && world) {
        // A smart bee delivers double: a second nectar with the same sub-index flies to the funnel
        // too. Its position must be set before the launch, since LaunchCollectible starts the
        // flight from there.
        if (ceCollectible* twin = dynamic_cast<ceCollectible*>(world->SpawnEntity("nectar", "COLLECTIBLE"))) {
            twin->SetClassID(ceCollectible::CLASS_NECTAR);
            twin->SetSubIndex(carried->GetSubIndex());
            twin->SetPosition(carried->GetPosition());
            LaunchCollectible(twin, ref, target, 0.6f);
        }
        if (ceTextHolder* text = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"))) {
            text->Show(true, 2, 1.0f, 1.0f, 1.0f, true, ref + cVector(0.0f, 0.0f, 5.0f),
                       gInterpreter ? gInterpreter->GetText("SCORE_DOUBLE") : cString(), 2.5f, 0x9080C0FFu,
                       0xCFFFFFFFu);
            text->SetVelocity(cVector(0.0f, 0.0f, -2.0f));
        }
    }
    // Cleared only now, after the twin has copied its sub-index and position from the carried
    // nectar.
    references[REF_COLLECTIBLE] = cEntityHandle();
    PopOr(STATE_HOME, next);
}

void ceBug::StepGoToItem(ceItem* item, State& next) {
    cVector ref;
    if (!item || !GetRefPoint(item, ref)) {
        return;
    }
    targetPosition = ref + cVector(0.0f, -5.0f, 0.0f);
    if (IsWithin(5.0f)) {
        // The bee enters without popping a command, so what is queued stays there while it is
        // inside.
        item->StartWork();
        next = STATE_INITEM;
    }
}

void ceBug::MoveCarriedProps() {
    ceAnimated* small = GetProp(0);
    ceAnimated* big = GetProp(1);
    ceAnimated* bag = GetProp(2);
    // waterTimer is part of the test because the last portion is used up in the middle of the
    // pouring. Without it the can would be put away while water still flows.
    if (waterAmount == 0 && compostAmount == 0 && waterTimer == 0.0f) {
        for (ceAnimated* prop : {small, big, bag}) {
            if (prop) {
                prop->SetBusy(true);
            }
        }
        return;
    }
    const bool strong = className == "bee_strong";
    ceAnimated* can = strong ? big : small;
    // The fade belongs to the last 0.6 of the timer. By then the portion has been taken off, so a
    // strong bee's can fades only when waterAmount has reached 0, not after its first or second
    // pouring.
    if (waterTimer > 0.0f && waterTimer < 0.6f) {
        if (can && can->GetModelObject() && (!strong || waterAmount == 0)) {
            can->GetModelObject()->FadeToColor(FAINT_WHITE, 0.5f);
        }
        if (bag && bag->GetModelObject()) {
            bag->GetModelObject()->FadeToColor(FAINT_WHITE, 0.5f);
        }
    }
    if (compostAmount == 0) {
        if (small) {
            small->SetBusy(can != small);
        }
        if (big) {
            big->SetBusy(can != big);
        }
    } else {
        if (small) {
            small->SetBusy(true);
        }
        if (big) {
            big->SetBusy(true);
        }
    }
    cVector grab;
    if (GetNodePosition(model, "grab", grab)) {
        for (ceAnimated* prop : {small, big, bag}) {
            if (prop) {
                prop->SetPosition(grab + cVector(0.0f, 0.0f, -0.4f));
                prop->SetDirection(GetDirection());
            }
        }
    }
}

// Sets height, heading and speed for a flying bug. For the others only the animation rates are
// updated here, and targetSpeed is left as it is.
void ceBug::Travel(float mdt) {
    activeMode = 0;
    const cVector p = GetPhysicsPosition();
    const float d = (targetPosition - p).Length();
    if (flying) {
        // The heading is flattened because the height is moved separately below.
        targetDirection = Flat(targetPosition - p);
        // The band is measured across the ground: measured through the height itself, a bee 25
        // units above its goal would never count as near and never come down.
        cVector across = targetPosition - p;
        across.z = 0.0f;
        // Far out the bug cruises 25 units above its goal, and it descends only once it is less
        // than 15 away across the ground.
        const float goal = across.Length() >= 15.0f ? targetPosition.z - 25.0f : targetPosition.z;
        const float rate = IsSpedUp() ? 1.5f : 0.5f;
        cVector moved = p;
        moved.z += (goal - p.z) * rate * mdt;
        SetPosition(moved);
        if (IsSpedUp()) {
            const float f = d / 30.0f + 0.03f;
            targetSpeed = speed * 2.5f * (f < 1.0f ? f : 1.0f);
        } else if (IsSlowedDown()) {
            const float f = d / 30.0f + 0.03f;
            targetSpeed = speed * 0.3f * (f < 1.0f ? f : 1.0f);
        } else {
            // At d = 15 this gives 0.7 of full speed, and braking begins inside 24. The smaller
            // floor of 0.03 above lets a sped-up or slowed-down bug arrive more gently.
            const float f = d / 30.0f + 0.2f;
            targetSpeed = speed * (f < 1.0f ? f : 1.0f);
        }
    }
    if (model) {
        const float rate = GetVelocity().Length() * animRatio + animBaseSpeed;
        model->SetAnimationSpeed(TRACK_WALK, rate);
        model->SetAnimationSpeed(TRACK_GRAB, rate);
    }
}

void ceBug::Bob() {
    if (!flying || (bugState != STATE_WAIT && bugState != STATE_WALK && bugState != STATE_FLYTO)) {
        return;
    }
    // The phase and factor belong to each bug, so they need not rise and fall together. A factor
    // of 1 takes 2 units of internalTimer per swing.
    const float push = Sin(internalTimer * PI * randomFactor + randomPhase) * waveAmplitude;
    Accelerate(cVector(0.0f, 0.0f, push));
}

// Picks the skinning interval from speed: slow bugs get 2 or 3 and fast ones 0. In letterbox mode
// it is 0 for all. The model must exist, which Update checks before the call.
void ceBug::SetSkinRate() {
    cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
    int n;
    const float v = GetVelocity().Length();
    if (hud && hud->IsLetterboxOn()) {
        n = 0;
    } else if (canFly) {
        n = v < 20.0f ? 2 : 0;
    } else if (bugState == STATE_WAIT) {
        n = flying ? 3 : 2;
    } else if (bugState == STATE_WALK) {
        // A walking bug has two steps: at speed 5 it gets 3, at 10 it gets 2, and from 15 on 0.
        n = v < 7.5f ? 3 : (v < 15.0f ? 2 : 0);
    } else {
        n = v < 10.0f ? 2 : 0;
    }
    model->SetSkinInterval(n);
}
