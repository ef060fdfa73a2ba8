// ceFlower: what a bed gives to the world: nectar, seeds, the bonus spots' instant blooms, and the
// defence of cactus, rose and weed.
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

// Squared distances are enough for comparing, so limits are given squared as well: 35 units is
// 1225.
float DistanceSquared(const cVector& a, const cVector& b) {
    const cVector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// ---- what the bed gives to the world ----

void ceFlower::FlashLight(const cVector& where, uint32_t flashColour, float intensity, float reach,
                          float seconds) {
    // The light is one named world entity and not the bed's own, so a later flash moves it away
    // from an earlier one. With no such light, nothing happens.
    cGameWorld* world = CurrentWorld();
    ceLight* light = world ? dynamic_cast<ceLight*>(world->FindEntity("ProjectileLight")) : nullptr;
    if (light) {
        light->SetPosition(where);
        light->Flash(1, flashColour, intensity, reach, seconds);
    }
}

void ceFlower::PopUp(const char* textId, const cVector& offset, uint32_t top, uint32_t bottom,
                     const cVector& velocity) {
    cGameWorld* world = CurrentWorld();
    ceTextHolder* text =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (!text) {
        return;
    }
    // Without an interpreter the text's id is shown in place of the text.
    const cString shown = gInterpreter ? gInterpreter->GetText(textId) : cString(textId);
    text->Show(true, 2, 1.0f, 1.0f, 1.0f, true, GetWorldPosition() + offset, shown, 2.5f, top, bottom);
    text->SetVelocity(velocity);
}

// Null when there is no world or the spawned entity is not a collectible, so callers must test the
// result. The class is 0 for seeds, 1 for nectar, 3 for weed spores and 4 for thorns.
ceCollectible* ceFlower::SpawnCollectible(const char* name, int classId, int subIndex) {
    cGameWorld* world = CurrentWorld();
    ceCollectible* item =
        world ? dynamic_cast<ceCollectible*>(world->SpawnEntity(name, "COLLECTIBLE")) : nullptr;
    if (item) {
        item->SetClassID(classId);
        item->SetSubIndex(subIndex);
    }
    return item;
}

// Falls back to the bed's position when the stage model or the node is missing. The result alone
// cannot tell the two cases apart, so a caller that needs a real node must look at found.
cVector ceFlower::NodePosition(int stage, const char* node, bool* found) {
    cAnimatedObject* model = GetStageModel(stage);
    cBody* body = model ? dynamic_cast<cBody*>(model->FindInTree(node)) : nullptr;
    if (found) {
        *found = body != nullptr;
    }
    return body ? body->GetWorldPosition() : GetPosition();
}

void ceFlower::ProduceNectar() {
    // The portion is counted before the spawn, so it is used up even if no collectible comes of
    // it.
    CountDown(nectarsLeft);
    ceCollectible* drop = SpawnCollectible("nectar", 1, flowerIndex);
    nectar.Set(drop);
    RestartStage(3);
    bool found = false;
    // Stage 3 is the blooming model, as stage models sit one below their state. Its node may carry
    // either spelling, so the second is tried when the first is missing.
    cVector where = NodePosition(3, "nektar", &found);
    if (!found) {
        where = NodePosition(3, "nectar", &found);
    }
    if (found) {
        where = where + cVector(0.0f, 0.0f, -1.0f);
    }
    if (drop) {
        // The bed keeps just a reference to the drop; TakeNectar hands it over later.
        drop->SetPosition(where);
    }
    FlashLight(where, 0xFFFFC040u, 2.0f, 10.0f, 1.5f);
    PlayEffect("sfx/item_flower_nectar", 1.0f, 1.0f);
}

void ceFlower::DropSeeds() {
    // A weed leaves nothing behind, nor a pop-up that promises a second seed.
    if (flowerIndex == WEED) {
        return;
    }
    random.SetSeed(plat::GetTickCount());
    // The roll lies from 0 to 99. With a chance of 25, rolls 0 to 24 give two seeds; 100 or more
    // always gives two.
    const uint32_t roll = (random.Step() >> 1) % 100u;
    const int32_t chance = SpeciesInt("ExtraSeedChance");
    int seeds = 1;
    // The test for a positive chance must come before the cast, which would turn a negative chance
    // into a huge number and grant the second seed every time.
    if (chance > 0 && roll < static_cast<uint32_t>(chance)) {
        seeds = 2;
        PopUp("GUI_EXTRASEED", cVector(0.0f, 0.0f, -5.0f), 0x9080C0FFu, 0xCFFFFFFFu,
              cVector(0.0f, 0.0f, -2.0f));
    }
    PlayEffect("sfx/item_flower_wither", 1.0f, 1.0f);
    for (int s = 0; s < seeds; ++s) {
        bool found = false;
        // Stage 4 is the drooping model, from whose nectar node the seeds start; without a node
        // they start at the bed.
        cVector start = NodePosition(4, "nektar", &found);
        if (!found) {
            start = NodePosition(4, "nectar", &found);
        }
        ceCollectible* seed = SpawnCollectible("seed_dropped", 0, flowerIndex);
        if (seed) {
            seed->SetPosition(start);
        }
        FlashLight(start, 0xFFFFFFFFu, 2.0f, 10.0f, 1.0f);
        // Each seed draws its own aim within 10 units of the start on x and y, then takes the seed
        // place nearest to that aim. Two seeds can thus land at different places, and not always
        // at the one closest to the flower.
        const float r1 = random.FloatRange(-10.0f, 10.0f);
        const float r2 = random.FloatRange(-10.0f, 10.0f);
        const cVector aim = start + cVector(r1, r2, 0.0f);
        cModule* place = nullptr;
        float best = 0.0f;
        if (cNamedList<cModule>* points = cGroup::MembersOf("WayPoints")) {
            for (int i = 0; i < points->GetCount(); ++i) {
                cBody* point = dynamic_cast<cBody*>((*points)[i]);
                // Way points without the IsSeedPlace property set are no landing places.
                if (!point || point->GetProperty("IsSeedPlace") == 0.0f) {
                    continue;
                }
                const float d = DistanceSquared(point->GetPosition(), aim);
                // The first place found is taken whatever its distance, so best needs no large
                // starting value; on a tie the earlier one stays.
                if (!place || d < best) {
                    place = point;
                    best = d;
                }
            }
        }
        if (!seed) {
            continue;
        }
        if (cBody* point = dynamic_cast<cBody*>(place)) {
            // Scales a 32-bit draw to the range -3 to 3: a draw of 2147483648, half the range,
            // gives 0. The scatter keeps seeds that share a place from landing on one spot.
            const float q1 = static_cast<float>(random.Step() / 4294967296.0 * 6.0 - 3.0);
            const float q2 = static_cast<float>(random.Step() / 4294967296.0 * 6.0 - 3.0);
            seed->Launch(start, point->GetPosition() + cVector(q1, q2, -1.0f), nullptr, 1.5f, 2);
        }
        // With no seed place the seed is not launched, but it can still be clicked where it
        // appeared.
        seed->SetClickable(true);
    }
}

void ceFlower::InstantBloom() {
    // The same timer delays the defence of cactus and rose, so a flower of either kind holds its
    // fire for the first three seconds of an instant bloom.
    reloadTimer = 3.0f;
    state = STATE_BLOOMING;
    bloomingsLeft = SpeciesInt("Bloomings");
    // The bloom that starts now is taken off at once: a species with 3 bloomings has 2 left.
    CountDown(bloomingsLeft);
    RestartStage(3);
    nectarTimer = GetProperty("NectarMidTime");
    nectarsLeft = SpeciesInt("Nectars");
    cGameWorld* world = CurrentWorld();
    // The bloom itself is already in place here; without a world just its light, text, sound and
    // hint are left out.
    if (!world) {
        return;
    }
    FlashLight(GetPosition(), 0xFFFFFFFFu, 2.0f, 10.0f, 1.0f);
    PopUp("GUI_INSTANTBLOOM", cVector(0.0f, 0.0f, -5.0f), 0x9080C0FFu, 0xCFFFFFFFu,
          cVector(0.0f, 0.0f, -2.0f));
    PlayEffect("sfx/event_instantbloom", 1.0f, 1.0f);
    emitter.SetSource(GetPosition() + cVector(0.0f, 0.0f, -2.0f), 3.0f);
    emitter.SetVelocity(cVector(0.0f, 0.0f, -10.0f), 5.0f, 0);
    emitter.Burst(80);
    cLevel* level = RunningLevel();
    // No running level counts as tutorial level 0, which gives no hint.
    const int tutorial = level ? TruncateToInt(level->GetProperty("TutorialLevel")) : 0;
    cGameInterface* hud = world->GetGameInterface();
    // A hint box in use is left alone, so the message is dropped, not queued.
    if ((tutorial == 2 || tutorial == 3) && hud && !hud->IsHintBoxBusy()) {
        hud->SetHintText(1, "HINT_BOX_INSTANTBLOOM");
    }
}

void ceFlower::SetInstantIndex(int species, bool showText) {
    if (species != -1) {
        if (gizmo) {
            // Texture names count from 1 while species count from 0, hence the added 1.
            gizmo->SetAllTexturesByName(cString("gui/gizmos/instant_0") + cString(species + 1, 1), 0);
        }
        if (showText && CurrentWorld()) {
            PopUp("GUI_BONUSSPOT", cVector(0.0f, 0.0f, -7.0f), 0x9080C0FFu, 0xCFFFFFFFu,
                  cVector(0.0f, 0.0f, 1.0f));
        }
    }
    // Setting -1 ends the bonus spot but leaves the gizmo's texture, so UpdateGizmo can still fade
    // the old picture out.
    instantIndex = species;
}

void ceFlower::DefendCactus(float dt) {
    // While this timer runs the bug list is not searched: half a second after a fruitless look,
    // two seconds after a volley.
    reloadTimer -= dt;
    if (reloadTimer > 0.0f) {
        return;
    }
    cNamedList<cModule>* bugs = cGroup::MembersOf("Bugs");
    auto isPest = [](ceBug* bug) {
        return bug && !bug->IsDead() &&
               (bug->GetClassName() == "caterpillar" || bug->GetClassName() == "runner");
    };
    bool near = false;
    for (int i = 0; bugs && i < bugs->GetCount(); ++i) {
        ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
        // A pest within 35 units sets off the volley, but the volley then reaches 45 units. A pest
        // at 40 units alone is ignored, yet it gets a thorn when another stands at 30.
        if (isPest(bug) && DistanceSquared(bug->GetPosition(), GetPosition()) < 1225.0f) {
            near = true;
            break;
        }
    }
    if (!near) {
        reloadTimer = 0.5f;
        return;
    }
    // The list cannot be null here, because near is set just from one of its members.
    for (int i = 0; i < bugs->GetCount(); ++i) {
        ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
        if (!isPest(bug) || DistanceSquared(bug->GetPosition(), GetPosition()) >= 2025.0f) {
            continue;
        }
        ceCollectible* thorn = SpawnCollectible("cactus_projectile", 4, 0);
        if (!thorn) {
            continue;
        }
        cVector from = GetPosition();
        float best = 0.0f;
        bool any = false;
        // Each thorn leaves from the spike nearest to its own target. When the model has none of
        // these nodes, from keeps the bed's position.
        static const char* const SPIKES[4] = {"shoot_01", "shoot_02", "shoot_03", "shoot_04"};
        for (const char* spike : SPIKES) {
            bool found = false;
            const cVector p = NodePosition(3, spike, &found);
            const float d = found ? DistanceSquared(p, bug->GetPosition()) : 0.0f;
            if (found && (!any || d < best)) {
                from = p;
                best = d;
                any = true;
            }
        }
        thorn->SetPosition(from);
        thorn->Launch(from, bug->GetPosition(), bug, 1.0f, 1);
    }
    // The animation, pause and sound belong to the whole volley, however many thorns it held.
    RestartStage(3);
    reloadTimer = 2.0f;
    PlayEffect("sfx/item_flower_cactus", 1.0f, 1.0f);
}

void ceFlower::DefendRose(float dt) {
    reloadTimer -= dt;
    if (reloadTimer > 0.0f) {
        return;
    }
    ceBug* target = nullptr;
    float best = 0.0f;
    if (cNamedList<cModule>* bugs = cGroup::MembersOf("Bugs")) {
        for (int i = 0; i < bugs->GetCount(); ++i) {
            ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
            // Bumblebees already marked are skipped, so roses do not spend thorns on one that
            // another has shot at.
            if (!bug || bug->IsDead() || bug->targeted || bug->GetClassName() != "bumblebee") {
                continue;
            }
            const float d = DistanceSquared(bug->GetPosition(), GetPosition());
            // The nearest candidate within 50 units wins; the limit is squared.
            if (d < 2500.0f && (!target || d < best)) {
                target = bug;
                best = d;
            }
        }
    }
    if (!target) {
        reloadTimer = 0.5f;
        return;
    }
    bool launched = false;
    static const char* const NODES[2] = {"shoot", "shoot1"};
    // Up to two thorns fly at the one target, one for each node the model has; unlike the cactus,
    // a missing node gives no thorn.
    for (const char* node : NODES) {
        bool found = false;
        const cVector from = NodePosition(3, node, &found);
        if (!found) {
            continue;
        }
        if (ceCollectible* thorn = SpawnCollectible("rose_projectile", 4, 1)) {
            thorn->SetPosition(from);
            thorn->Launch(from, target->GetPosition(), target, 1.0f, 1);
            launched = true;
        }
    }
    // Marked only once a thorn is on its way: a mark nothing will clear would hide it for ever.
    if (launched) {
        target->targeted = true;
    }
    if (cAnimatedObject* stage = GetStageModel(3)) {
        stage->PlayAnimation(1);
    }
    PlayEffect("sfx/item_flower_cactus", 1.0f, 1.0f);
    reloadTimer = 2.5f;
}

void ceFlower::WeedShot(float t, float dt) {
    if (removal != 0.0f) {
        return;
    }
    // True when x lies in the span from t up to but not including t + dt. With t 3.48 and dt 0.04
    // the span holds 3.5. Spans that adjoin share no value, so one moment does not fire in two
    // frames, while a long frame may cover both moments below.
    auto passes = [&](float x) { return t <= x && x < t + dt; };
    if (passes(3.5f)) {
        if (cAnimatedObject* stage = GetStageModel(3)) {
            stage->PlayAnimation(1);
        }
        PlayEffect("sfx/item_flower_weed", 1.0f, 1.0f);
    }
    if (passes(2.5f)) {
        CountDown(nectarsLeft);
        bool found = false;
        // The found flag is not used: without the node the spore and its light start at the bed.
        const cVector where = NodePosition(3, "null_nectar", &found);
        if (ceCollectible* spore = SpawnCollectible("weed_projectile", 3, 0)) {
            spore->SetPosition(where);
        }
        FlashLight(where, 0xFFCF00FFu, 3.0f, 14.0f, 1.5f);
    }
}
