// ceCollectible: the pick-up entity.
#include "entities/ceCollectible.h"

#include <cmath>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "entities/EntityCast.h"
#include "entities/GameLinks.h"
#include "entities/ceBug.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "platform/Clock.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"

namespace {

// Runs a small object that flies to a target, acts on it on landing, and takes its look and
// behaviour from classId. Launch stores the path and a handle to the target; Update then moves the
// object in Fly, lets Deliver act on the target, eases size toward targetSize and refreshes the
// sprites. Deliver reads a state of FLIGHT_NONE as arrival, so Fly must run before it. Size also
// steers behaviour: a spore must grow before it seeks a bee, and a collected power-up dies once it
// has shrunk. The same fields are saved and restored through properties.
void SetSheet(cSprite* sprite, int picture) {
    sprite->SetFramesPerRow(2);
    sprite->SetFrame(picture);
}

void SetWhole(cSprite* sprite) {
    sprite->SetFramesPerRow(1);
    sprite->SetFrame(-1);
}

// Sets the colour unless it is already in place.
void Tint(cSprite* sprite, uint32_t colour) {
    if (sprite && sprite->GetColor() != colour) {
        sprite->SetColor(colour);
    }
}

}  // namespace

// The sprites stay null until Init, so setters that can run earlier have to check them.
ceCollectible::ceCollectible()
    : classId(CLASS_SEED), state(FLIGHT_NONE), subIndex(-1), flyTime(0.0f), maxFlyTime(0.0f), size(0.0f),
      targetSize(0.0f), clickable(false), twinkleTimer(0.0f), age(0.0f), eatTimer(0.0f), hovered(false),
      clicked(false), mainSprite(nullptr), outline(nullptr), glow(nullptr), thorn(nullptr),
      random(plat::GetTickCount()) {
    type = TYPE;
    dynamic = false;
    collides = false;
    ownContacts = true;
    boundsDirty = true;
    SetRadius(2.5f);
    // Save_ClassID stands before the sub-index, sizes and texture for a reason: SetClassID
    // overwrites targetSize, and for some classes size and texture too. Committed in this order,
    // the saved values win.
    RegisterProperty("Save_ClassID", PROP_SAVE_CLASSID, 0.0f, 0);
    RegisterProperty("Save_State", PROP_SAVE_STATE, 0.0f, 0);
    RegisterProperty("Save_SubIndex", PROP_SAVE_SUBINDEX, 0.0f, 0);
    RegisterProperty("Save_FlyTime", PROP_SAVE_FLYTIME, 0.0f, 0);
    RegisterProperty("Save_MaxFlyTime", PROP_SAVE_MAXFLYTIME, 0.0f, 0);
    RegisterProperty("Save_Size", PROP_SAVE_SIZE, 0.0f, 0);
    RegisterProperty("Save_TargetSize", PROP_SAVE_TARGETSIZE, 0.0f, 0);
    RegisterProperty("Save_EndPosition", PROP_SAVE_ENDPOSITION, 0.0f, 0);
    RegisterProperty("Save_StartPosition", PROP_SAVE_STARTPOSITION, 0.0f, 0);
    RegisterProperty("Save_Clickable", PROP_SAVE_CLICKABLE, 0.0f, 0);
    RegisterStringProperty("Save_TargetObjectID", PROP_SAVE_TARGETOBJECTID, "", 0);
    RegisterStringProperty("Save_ReferenceObjectID", PROP_SAVE_REFERENCEOBJECTID, "", 0);
    RegisterStringProperty("Save_Texture", PROP_SAVE_TEXTURE, "", 0);
}

// Each sprite is taken out of the model list before it is deleted, so the list never holds a
// dangling pointer.
ceCollectible::~ceCollectible() {
    trail.ClearSystems();
    for (cSprite** sprite : {&mainSprite, &outline, &glow}) {
        if (*sprite) {
            RemoveModel(*sprite);
            delete *sprite;
            *sprite = nullptr;
        }
    }
    // The group may already be gone, so it is looked up before leaving.
    if (FindGroup("Collectibles")) {
        LeaveGroup("Collectibles");
    }
}

cBody* ceCollectible::Spawn(const cString& spawnName) {
    ceCollectible* entity = NEW ceCollectible();
    entity->SetName(spawnName);
    return entity;
}

cString ceCollectible::Text(const char* id) const {
    return gInterpreter ? gInterpreter->GetText(id) : cString(id);
}

// Builds the three sprites at size 0; Grow and PulseGlow then enlarge them from update to update.
// Class and sub-index can be set afterwards to replace this seed look.
void ceCollectible::Init() {
    auto make = [this](uint32_t colour, const char* material, const char* textureName) {
        cSprite* sprite = NEW cSprite();
        sprite->SetColor(colour);
        sprite->SetMaterialByName(0, material);
        sprite->SetTextureByName(0, textureName, 0);
        sprite->SetSize(0.0f, 0.0f);
        sprite->SetBillboard(true);
        sprite->Build();
        AddModel(sprite);
        return sprite;
    };
    mainSprite = make(0xFFC0C0C0u, "SYSTEM/xblended", "particles/seeds_a");
    // Drops the lowest bit and keeps the next two, giving a picture from 0 to 3: a word of 13
    // becomes 6, then 2.
    SetSheet(mainSprite, static_cast<int>((random.Step() >> 1) & 3u));
    outline = make(0xFFC0C0C0u, "SYSTEM/zblended", "particles/seeds_outline_a");
    outline->SetAllTexturesByName("particles/seeds_outline_a", 0);
    SetSheet(outline, static_cast<int>((random.Step() >> 1) & 3u));
    glow = make(0x60FFFFFFu, "SYSTEM/zadditive", "particles/glow_a");
    SetWhole(glow);
    if (cGameWorld* world = CurrentWorld()) {
        trail.AddSystem(world->FindParticleSystem("ps_smoke"));
        trail.SetFrameRange0To3();
    }
    targetSize = 5.0f;
    SetRadius(2.5f);
    JoinGroup("Collectibles");
    cpSphere::Init();
}

void ceCollectible::SetPosition(const cVector& p) {
    cpSphere::SetPosition(p);
}

// An unknown species falls back to CLEAR_WHITE, so callers can mix the result without a check.
uint32_t ceCollectible::SpeciesColour(int species) {
    const ceFlower* entry = SpeciesEntry(species);
    return entry ? entry->GetColor() : CLEAR_WHITE;
}

cBody* ceCollectible::GetReference() const {
    cGameWorld* world = CurrentWorld();
    return world ? world->Resolve(reference) : nullptr;
}

void ceCollectible::SetReference(cBody* entity) {
    cGameWorld* world = CurrentWorld();
    reference = world ? world->GetHandle(entity) : cEntityHandle();
}

// Resolved from the handle on each call and null without a world, so callers test the result every
// time instead of keeping the pointer.
cBody* ceCollectible::GetTarget() const {
    cGameWorld* world = CurrentWorld();
    return world ? world->Resolve(target) : nullptr;
}

// Leaves an empty model ready for LoadThorn. A model that already exists is cleared and reused, so
// repeated calls don't stack up children.
void ceCollectible::MakeThornModel() {
    if (thorn) {
        thorn->Clear();
        return;
    }
    thorn = NEW cAnimatedObject();
    thorn->ClearSaveable();
    AddChild(thorn);
    thorn->SetParent(this);
}

// Uses thorn without a check: MakeThornModel must have run first, as it has in both callers.
void ceCollectible::LoadThorn(const char* modelName, float scale) {
    thorn->LoadModel(scale, 0xFFFFFFFFu, modelName);
    thorn->SetMaterialByName("SYSTEM/lighted");
}

// Sets up the look, target size and trail for a class. Before Init only classId and the radius are
// stored, because everything else needs the sprites.
void ceCollectible::SetClassID(int value) {
    classId = value;
    SetRadius(2.5f);
    if (!mainSprite || !outline || !glow) {
        return;  // not built yet: the look comes with a later write
    }
    switch (classId) {
        case CLASS_NECTAR:
            SetTexture("particles/nectar_a");
            SetWhole(mainSprite);
            Tint(glow, 0x80FFFFFFu);
            Tint(mainSprite, 0xCFFFFFFFu);
            outline->SetVisible(false);
            targetSize = 3.0f;
            break;
        case CLASS_POWERUP:
            SetWhole(mainSprite);
            Tint(mainSprite, 0xAFFFFFFFu);
            Tint(glow, CLEAR_WHITE);
            outline->SetVisible(false);
            // Starting again from 0 makes the power-up grow into view. StepPowerUp doesn't kill it
            // for being small, since that also needs a targetSize of 0.
            size = 0.0f;
            targetSize = 5.0f;
            SetRadius(3.5f);
            break;
        case CLASS_SPORE:
            SetTexture("particles/nectar_a");
            SetWhole(mainSprite);
            Tint(glow, 0x80CF00FFu);
            Tint(mainSprite, 0xA0180020u);
            outline->SetVisible(false);
            targetSize = 5.0f;
            trail.SetRate(40.0f);
            trail.SetColor(0x20400060u);
            trail.SetVelocity(cVector(), 2.0f, cpeSimplePointEmitter::SPREAD_BALL);
            break;
        case CLASS_THORN:
            outline->SetVisible(false);
            // The 3D model takes the place of the flat picture; only the glow is kept.
            mainSprite->SetVisible(false);
            Tint(glow, 0x50FFFFFFu);
            MakeThornModel();
            LoadThorn("props/spike_cactus", 1.0f);
            targetSize = 4.0f;
            trail.SetRate(20.0f);
            trail.SetColor(0x30B0A070u);
            trail.SetVelocity(cVector(), 1.0f, cpeSimplePointEmitter::SPREAD_BALL);
            break;
        default: {
            SetTexture("particles/seeds_a");
            outline->SetAllTexturesByName("particles/seeds_outline_a", 0);
            // One draw serves both sprites, so the outline matches the shape of the seed it
            // surrounds.
            const int picture = static_cast<int>((random.Step() >> 1) & 3u);
            SetSheet(mainSprite, picture);
            SetSheet(outline, picture);
            targetSize = 5.0f;
            break;
        }
    }
}

// The class must be set first, because it decides what the number means: a seed's species, a
// thorn's model, the flower that nectar is matched to a jar by, or a power-up's piece. For a thorn
// this also replaces the model loaded by SetClassID, so the scale ends at 1.3 instead of 1.0.
void ceCollectible::SetSubIndex(int value) {
    MakeThornModel();
    subIndex = value;
    if (classId == CLASS_SEED) {
        const uint32_t c = SpeciesColour(subIndex);
        Tint(glow, LerpColor(c, CLEAR_WHITE, 0.3f) + 0x40000000u);
        // The arithmetic touches only the top, alpha byte. Where the mixed alpha is 0, taking away
        // 0x01000000 wraps it to 0xFF, fully opaque, while adding 0x40000000 for the glow gives
        // 0x40.
        Tint(mainSprite, LerpColor(c, CLEAR_WHITE, 0.5f) - 0x01000000u);
    } else if (classId == CLASS_THORN) {
        LoadThorn(subIndex != 0 ? "props/spike_rose" : "props/spike_cactus", 1.3f);
    }
}

// The name is kept even when there is no sprite yet, because Save_Texture is written from it.
void ceCollectible::SetTexture(const cString& name) {
    texture = name;
    if (mainSprite) {
        mainSprite->SetAllTexturesByName(name, 0);
    }
}

// Begins a flight and replaces any flight under way. The time must be above 0: Fly skips a flight
// of length 0, so state would never return to FLIGHT_NONE and Deliver would never see an arrival.
// Without a target the object simply lands at the end point.
void ceCollectible::Launch(const cVector& start, const cVector& end, cBody* to, float seconds,
                           int flightState) {
    SetPosition(start);
    startPosition = start;
    endPosition = end;
    maxFlyTime = seconds;
    flyTime = 0.0f;
    cGameWorld* world = CurrentWorld();
    target = world ? world->GetHandle(to) : cEntityHandle();
    state = flightState;
}

// During a flight this only bends the path toward the new end. At rest flyTime is 0, so the object
// moves there at once.
void ceCollectible::SetEndPosition(const cVector& where) {
    endPosition = where;
    if (flyTime == 0.0f) {
        SetPosition(where);
    }
}

// Starts the eaten look: for half a second TintSeed fades the seed to red while Grow shrinks it.
void ceCollectible::Consume() {
    eatTimer = 0.5f;
    targetSize = 0.0f;
}

void ceCollectible::Highlight() {
    if (mainSprite) {
        mainSprite->FadeToColor(0xDFFF8040u, 0.3f);
    }
    if (glow) {
        glow->FadeToColor(0xFFFF8000u, 0.3f);
    }
}

void ceCollectible::FadeToWhite(float seconds) {
    if (mainSprite) {
        mainSprite->FadeToColor(0xFFFFFFFFu, seconds);
    }
}

// Runs on every update, in flight as well as on landing. Each branch may adjust size and aim on
// the way, but the effect on the target waits for arrival. Without a target only a thorn dies;
// other classes stay where they are.
void ceCollectible::Deliver(float dt) {
    (void)dt;
    cBody* to = GetTarget();
    const bool arrived = state == FLIGHT_NONE;
    if (!to) {
        if (classId == CLASS_THORN) {
            Kill();  // its pest is gone
        }
        return;
    }
    if (classId == CLASS_THORN) {
        StrikePest(to, arrived);
    } else if (classId == CLASS_SPORE) {
        SlowBee(to, arrived);
    } else if (IsType(to, ceItem::TYPE)) {
        ReachItem(to, arrived);
    } else if (IsType(to, ceJar::TYPE)) {
        if (classId == CLASS_NECTAR) {
            // The honey was already credited in PourIntoJar, so this last hop only shrinks the
            // drop and removes it.
            targetSize = 0.0f;
            if (arrived) {
                Kill();
            }
        }
    } else if (IsType(to, ceFlower::TYPE)) {
        targetSize = 3.0f;
        if (arrived) {
            if (ceFlower* bed = dynamic_cast<ceFlower*>(to)) {
                bed->ReceiveCollectible();
            }
            Kill();
        }
    }
}

// Homes in on a moving pest by rewriting endPosition each update. The thorn first grows toward 4;
// past 3.5 its target drops to 1, so it shrinks for the rest of the flight.
void ceCollectible::StrikePest(cBody* to, bool arrived) {
    if (size > 3.5f) {
        targetSize = 1.0f;
    }
    endPosition = to->GetPosition();
    const cVector facing = endPosition - GetPhysicsPosition();
    // A zero vector has no direction, so the old facing is kept when thorn and pest are at the
    // same point.
    if (facing.LengthSquared() > 0.0f) {
        SetDirection(facing);
    }
    if (arrived) {
        if (ceBug* pest = dynamic_cast<ceBug*>(to)) {
            pest->TakeDamage(1.0f, true);
        }
        Kill();
    }
}

// Follows the bee as StrikePest follows a pest, but the size turns at 4.5 on the way to 5, and a
// hit slows the bee instead of damaging it.
void ceCollectible::SlowBee(cBody* to, bool arrived) {
    if (size > 4.5f) {
        targetSize = 2.0f;
    }
    endPosition = to->GetPosition();
    if (arrived) {
        if (ceBug* bee = dynamic_cast<ceBug*>(to)) {
            bee->SlowDown();
        }
        PlayEffect("sfx/bug_kill", 1.0f, 0.0f, 2.0f);
        Kill();
    }
}

// Nectar that reaches an item goes on to a jar through PourIntoJar. Any other class arriving here
// is counted as a seed and ends.
void ceCollectible::ReachItem(cBody* to, bool arrived) {
    if (classId != CLASS_NECTAR) {
        targetSize = 2.0f;
        if (arrived) {
            AddToNumber(to, "Save_Seeds", 1.0f);  // a seed back in its box
            Kill();
        }
        return;
    }
    targetSize = 1.0f;
    if (arrived) {
        PourIntoJar();
    }
}

// Turns the arrival at the funnel into a second, short flight that drops into a jar. With no world
// or no jar to take it, the nectar is removed without being credited.
void ceCollectible::PourIntoJar() {
    cGameWorld* world = CurrentWorld();
    if (!world) {
        Kill();
        return;
    }
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
            if (item && item->GetKind() == ceItem::KIND_FUNNEL) {
                item->PlayUseEffect();
            }
        }
    }
    PlayEffect("sfx/item_funnel4", 1.0f, 0.0f, 1.0f);
    ceJar* chosen = nullptr;
    // Searches from index 2 down and stops at the first match, so the highest index wins. A jar
    // qualifies when it stands, holds the same flower and has a free slot.
    for (int index = 2; index >= 0 && !chosen; --index) {
        ceJar* jar = world->GetJar(index);
        if (jar && jar->GetState() == ceJar::STATE_STANDING && jar->GetFlowerIndex() == subIndex &&
            jar->fillLevel < ceJar::SLOTS) {
            chosen = jar;
        }
    }
    if (!chosen) {
        chosen = world->GetJar(-1);
    }
    if (!chosen) {
        Kill();
        return;
    }
    const cVector at = chosen->GetPhysicsPosition();
    // Launch replaces the funnel with the jar as target, so the next Deliver takes the jar branch.
    // The drop starts 10 units toward -z, the side flight arcs also rise to.
    Launch(at + cVector(0.0f, 0.0f, -10.0f), at, chosen, 0.5f, FLIGHT_STRAIGHT);
    // Credited at the start of the drop, not on landing; adding it again on arrival would count it
    // twice.
    chosen->AddHoney(subIndex);
}

// Picks a living bee that no other spore has claimed. Free bees come before slowed ones, and
// distance decides only between equals: a free bee 10 units away beats a slowed one at 2. Without
// a candidate the spore stays put and tries again on the next update.
void ceCollectible::SeekBee() {
    cNamedList<cModule>* bugs = cGroup::MembersOf("Bugs");
    if (!bugs) {
        return;
    }
    ceBug* chosen = nullptr;
    float nearest = 0.0f;
    const cVector p = GetPhysicsPosition();
    for (int i = 0; i < bugs->GetCount(); ++i) {
        ceBug* bee = dynamic_cast<ceBug*>((*bugs)[i]);
        if (!bee || bee->IsDead() || !bee->IsBee() || bee->targeted) {
            continue;
        }
        // Squared distances give the same order and save a square root.
        const float d = (bee->GetPhysicsPosition() - p).LengthSquared();
        bool take;
        if (!chosen) {
            take = true;
        } else if (chosen->IsSlowedDown() != bee->IsSlowedDown()) {
            take = !bee->IsSlowedDown();  // a free bee before a slowed one
        } else {
            take = d < nearest;
        }
        if (take) {
            chosen = bee;
            nearest = d;
        }
    }
    if (chosen) {
        // Claims the bee, so other spores skip it in their own search.
        chosen->targeted = true;
        Launch(p, chosen->GetPhysicsPosition(), chosen, 1.5f, FLIGHT_ARC);
    }
}

// Reading the click also clears it, so one click acts once. Seeds and power-ups respond; for other
// classes the click is just used up.
void ceCollectible::HandleClick() {
    if (!TestAndClearClicked()) {
        return;
    }
    cLevel* level = RunningLevel();
    if (classId == CLASS_SEED) {
        ceItem* box = nullptr;
        if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
            for (int i = 0; i < items->GetCount() && !box; ++i) {
                ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
                // The right box is a seed item whose ItemLevel equals this seed's species number.
                if (item && item->GetKind() == ceItem::KIND_SEED &&
                    TruncateToInt(item->GetProperty("ItemLevel")) == subIndex) {
                    box = item;
                }
            }
        }
        cBody* ref = box ? box->GetRefNode() : nullptr;
        if (!ref) {
            return;  // no box to fly to: the seed stays where it lies
        }
        const cVector to = ref->GetWorldMatrix().GetTranslation() + cVector(-2.0f, 0.0f, 0.0f);
        // The box is the flight's target, so on landing Deliver leads to ReachItem, which adds the
        // seed to the count.
        Launch(GetPhysicsPosition(), to, box, 1.0f, FLIGHT_ARC);
        SetClickable(false);
        PlayEffect("sfx/gui_click", 0.8f, 0.0f, 1.0f);
        if (level) {
            level->CompleteTutorialStep("HINT_ARROW_COLLECTSEED");
        }
    } else if (classId == CLASS_POWERUP) {
        targetSize = 0.0f;
        if (!level) {
            return;
        }
        SetClickable(false);
        PlayEffect("sfx/event_hiddencollected", 1.0f, 0.0f, 2.0f);
        // The quotient names the power-up and the remainder its piece: if POWERUP_PICKUPS were 3,
        // subIndex 7 would be piece 1 of power-up 2.
        const cString group = "PowerUpFound" + cString(subIndex / POWERUP_PICKUPS, 0);
        level->SetProperty(group + cString(subIndex % POWERUP_PICKUPS, 0), 0, 1.0f);
        bool complete = true;
        // This piece was marked just above, so the scan includes it and the last piece found
        // completes the set.
        for (int piece = 0; piece < POWERUP_PICKUPS; ++piece) {
            complete = complete && level->GetProperty(group + cString(piece, 0)) != 0.0f;
        }
        if (complete) {
            PlayEffect("sfx/gui_hiddencollected", 1.0f, 0.0f, 1.0f);
        }
        level->CompleteTutorialStep("HINT_ARROW_POWERUP");
        AddToNumber(CurrentProfile(), "TrophyValue7", 1.0f);
    }
}

// Restarts a half-second fade toward the wanted colour on each update, so the seed drifts into red
// when eaten and back to its species colour when the timer runs out.
void ceCollectible::TintSeed() {
    if (classId != CLASS_SEED || subIndex == -1) {
        return;
    }
    const bool eaten = eatTimer != 0.0f;
    const uint32_t c = eaten ? 0x00FF0000u : SpeciesColour(subIndex);
    if (glow) {
        glow->FadeToColor(LerpColor(c, CLEAR_WHITE, 0.3f) + (eaten ? 0x80000000u : 0x40000000u), 0.5f);
    }
    if (mainSprite) {
        mainSprite->FadeToColor(LerpColor(c, CLEAR_WHITE, 0.5f) - 0x01000000u, 0.5f);
    }
}

// Places the object by elapsed time between start and end. Since the point is worked out afresh
// from both ends, endPosition may move during the flight and the landing still hits it.
void ceCollectible::Fly(float dt) {
    if ((state != FLIGHT_STRAIGHT && state != FLIGHT_ARC) || maxFlyTime == 0.0f) {
        return;
    }
    flyTime += dt;
    if (flyTime >= maxFlyTime) {
        // Clearing the times and the state marks the object as at rest; Deliver sees this later in
        // the same update.
        flyTime = maxFlyTime = 0.0f;
        state = FLIGHT_NONE;
        SetPosition(endPosition);
    } else {
        const float t = flyTime / maxFlyTime;
        const cVector D = endPosition - startPosition;
        cVector at = startPosition + D * t;
        if (state == FLIGHT_ARC) {
            // Lifts the path toward -z by 2 * distance * t * (1 - t), which is 0 at both ends and
            // half the distance in the middle. For a distance of 20 the lift is 7.5 at t 0.25 and
            // 10 at t 0.5.
            at.z -= 2.0f * D.Length() * t * (1.0f - t);
        }
        SetPosition(at);
    }
}

void ceCollectible::Grow(float dt) {
    if (size == targetSize) {
        return;
    }
    // A collected power-up shrinks three times as fast as other size changes.
    const float k = classId == CLASS_POWERUP && targetSize == 0.0f ? 6.0f : 2.0f;
    // Closes a share of the gap: from 0 toward 5 with dt 0.02 and k 2, the first step adds 0.2.
    // The steps get smaller and smaller, so code that waits for a size tests a threshold, not
    // equality.
    size += (targetSize - size) * dt * k;
    for (cSprite* sprite : {mainSprite, outline}) {
        if (sprite) {
            sprite->SetSize(size, size);
            sprite->Build();
        }
    }
}

// Twinkles the glow at random intervals, fits the size to the place, and ends the power-up once it
// has shrunk. The timer starts between 10 and 40 seconds and the glow shows only in the last 2.5:
// it brightens for half a second, holds for one, then fades for one.
void ceCollectible::StepPowerUp(float dt) {
    if (twinkleTimer == 0.0f) {
        twinkleTimer = 10.0f + 30.0f * static_cast<float>(random.Step() / 4294967296.0);
    } else {
        // Stops at exactly 0, the value that makes the next call draw a new wait.
        twinkleTimer = twinkleTimer - dt > 0.0f ? twinkleTimer - dt : 0.0f;
        float b;
        if (twinkleTimer < 1.0f) {
            b = twinkleTimer;
        } else if (twinkleTimer <= 2.0f) {
            b = 1.0f;
        } else if (twinkleTimer <= 2.5f) {
            b = (2.5f - twinkleTimer) * 2.0f;
        } else {
            b = 0.0f;
        }
        // Brightness goes into the alpha byte, at most 160. With 2.25 seconds left b is 0.5 and
        // alpha is 80.
        Tint(glow, (static_cast<uint32_t>(TruncateToInt(b * 160.0f)) << 24) | 0x00FFFFFFu);
    }
    // A target of 0 means collected; setting a new size here would stop it from shrinking away.
    if (targetSize != 0.0f) {
        const float y = GetPhysicsPosition().y;
        // The lower y is, the larger the target: y -60 gives 17, y -10 gives 7.
        targetSize = y < -75.0f ? 30.0f : (y < -50.0f ? 17.0f : (y < -25.0f ? 8.0f : 7.0f));
    }
    // Easing only creeps toward 0, so anything under 0.5 counts as gone.
    if (size < 0.5f && targetSize == 0.0f) {
        Kill();
    }
}

void ceCollectible::PulseGlow() {
    if (!glow) {
        return;
    }
    // Age times pi repeats every 2 seconds. Sine for the width and cosine for the height make one
    // swell while the other shrinks. A power-up of size 10 has sides between 9 and 21.
    const float a = age * PI;
    float w = 2.0f;
    float v = 1.0f;
    if (classId == CLASS_POWERUP) {
        w = 1.5f;
        v = 0.6f;
    } else if (classId == CLASS_NECTAR) {
        w = 3.5f;
    }
    glow->SetSize(w * size + v * size * std::sin(a), w * size + v * size * std::cos(a));
    glow->Build();
}

// Shows the outline on a seed that is hovered or can be clicked, brighter under hover, and hides
// it otherwise. Other classes never have it turned on here.
void ceCollectible::ShowOutline() {
    if (!outline) {
        return;
    }
    const bool seed = classId == CLASS_SEED;
    if (seed && (hovered || clickable)) {
        outline->SetColor(hovered ? 0xCFFFFFFFu : 0x60FFFFFFu);
        outline->SetVisible(true);
        // While a seed is being eaten its target of 0 must stand, or it would grow again.
        if (eatTimer == 0.0f) {
            targetSize = 6.0f;
        }
    } else if (!hovered || seed) {
        outline->SetVisible(false);
    }
}

// The order matters: the timers and a lost target are settled first, then flight, delivery, size
// and look. The click comes near the end, so a flight it starts moves from the next update on.
void ceCollectible::Update(float dt, float modelDt) {
    if (IsDead()) {
        // Spent (delivered, its pest gone, shrunk away): nothing is delivered twice, and the body's
        // pass marks it for the world to remove.
        cPhysicsEntity::Update(dt, modelDt);
        return;
    }
    age += dt;
    cBody* to = GetTarget();
    if (to && to->IsDead()) {
        // Dropping a dead target lets Deliver and the spore search below treat it as no target at
        // all.
        target = cEntityHandle();
    }
    trail.Update(dt);
    trail.SetSource(GetPhysicsPosition(), 0.0f);
    if (eatTimer != 0.0f) {
        eatTimer = eatTimer - dt > 0.0f ? eatTimer - dt : 0.0f;
    }
    TintSeed();
    Fly(dt);
    Deliver(dt);
    // Delivery may have killed the object; growing it or taking a click after that would act on
    // something already spent.
    if (IsDead()) {
        return;
    }
    // Size is the spore's delay: it grows from 0 toward 5 and seeks a bee only past 3.
    if (classId == CLASS_SPORE && !GetTarget() && size > 3.0f) {
        SeekBee();
    }
    Grow(dt);
    if (classId == CLASS_POWERUP) {
        StepPowerUp(dt);
        if (IsDead()) {
            return;  // shrunk away
        }
    }
    PulseGlow();
    ShowOutline();
    HandleClick();
    cPhysicsEntity::Update(dt, modelDt);
    // Hover lasts for one update and has to be reported again before the next.
    hovered = false;
}

// Copies the live fields into the property that is asked for. Whole numbers travel as floats, and
// ids not handled here go to the base class.
void ceCollectible::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_STATE:
            property->SetValue(0, static_cast<float>(state));
            return;
        case PROP_SAVE_CLASSID:
            property->SetValue(0, static_cast<float>(classId));
            return;
        case PROP_SAVE_SUBINDEX:
            property->SetValue(0, static_cast<float>(subIndex));
            return;
        case PROP_SAVE_FLYTIME:
            property->SetValue(0, flyTime);
            return;
        case PROP_SAVE_MAXFLYTIME:
            property->SetValue(0, maxFlyTime);
            return;
        case PROP_SAVE_SIZE:
            property->SetValue(0, size);
            return;
        case PROP_SAVE_TARGETSIZE:
            property->SetValue(0, targetSize);
            return;
        case PROP_SAVE_ENDPOSITION:
            property->SetVector(endPosition);
            return;
        case PROP_SAVE_STARTPOSITION:
            property->SetVector(startPosition);
            return;
        case PROP_SAVE_CLICKABLE:
            property->SetValue(0, clickable ? 1.0f : 0.0f);
            return;
        case PROP_SAVE_TARGETOBJECTID:
        case PROP_SAVE_REFERENCEOBJECTID: {
            // Entities are saved by name, with an empty text when there is none, since a handle is
            // looked up again on restore.
            cBody* entity = property->GetId() == PROP_SAVE_TARGETOBJECTID ? GetTarget() : GetReference();
            property->SetText(entity ? entity->GetName() : cString());
            return;
        }
        case PROP_SAVE_TEXTURE:
            property->SetText(texture);
            return;
        default:
            cpSphere::UpdateProperty(property);
    }
}

// The reverse of UpdateProperty. Class, sub-index, clickable and texture go through their setters
// so that the look follows; plain fields are assigned directly, so a restored flight goes on from
// its saved time.
void ceCollectible::CommitProperty(cProperty* property) {
    const float v = property->GetValue(0);
    switch (property->GetId()) {
        case PROP_SAVE_STATE:
            state = TruncateToInt(v);
            return;
        case PROP_SAVE_CLASSID:
            SetClassID(TruncateToInt(v));
            return;
        case PROP_SAVE_SUBINDEX:
            SetSubIndex(TruncateToInt(v));
            return;
        case PROP_SAVE_FLYTIME:
            flyTime = v;
            return;
        case PROP_SAVE_MAXFLYTIME:
            maxFlyTime = v;
            return;
        case PROP_SAVE_SIZE:
            size = v;
            return;
        case PROP_SAVE_TARGETSIZE:
            targetSize = v;
            return;
        case PROP_SAVE_ENDPOSITION:
            endPosition = property->GetVector();
            return;
        case PROP_SAVE_STARTPOSITION:
            startPosition = property->GetVector();
            return;
        case PROP_SAVE_CLICKABLE:
            SetClickable(v != 0.0f);
            return;
        case PROP_SAVE_TARGETOBJECTID:
        case PROP_SAVE_REFERENCEOBJECTID: {
            cGameWorld* world = CurrentWorld();
            if (!world) {
                return;
            }
            // The name is looked up in the world at this moment, so the entity has to be there
            // before this property is committed.
            cBody* entity = dynamic_cast<cBody*>(world->FindChild(property->GetText()));
            (property->GetId() == PROP_SAVE_TARGETOBJECTID ? target : reference) = world->GetHandle(entity);
            return;
        }
        case PROP_SAVE_TEXTURE:
            SetTexture(property->GetText());
            return;
        default:
            cpSphere::CommitProperty(property);
    }
}
