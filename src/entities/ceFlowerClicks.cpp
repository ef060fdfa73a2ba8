// ceFlower: a click on a bed: the work it orders from the best bee, planting, and the removal of a
// withered bed or a weed.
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

// The click steps' tutorial calls need a level; a world edited without one skips them.
void CompleteTutorialStep(const char* step) {
    // Without a running level the step is dropped; the click that led here still does its work.
    if (cLevel* level = RunningLevel()) {
        level->CompleteTutorialStep(step);
    }
}

}  // namespace

// ---- clicks, dispatch and removal ----

bool ceFlower::IsHovered() const {
    // Either sphere may be gone, since the bed holds handles to them and does not own them; a
    // missing one counts as not hovered.
    ceMouseDetectorSphere* a = GetDetector(0);
    ceMouseDetectorSphere* b = GetDetector(1);
    return (a && a->IsHovered()) || (b && b->IsHovered());
}

// Reading a click also clears it, and the search stops at the first clicked sphere, so a click on
// the second sphere stays set until a later call. Callers therefore place this test after the
// conditions that must not use up a click.
bool ceFlower::TestClick() {
    for (int i = 0; i < 2; ++i) {
        ceMouseDetectorSphere* sphere = GetDetector(i);
        if (sphere && sphere->TestAndClearClicked()) {
            return true;
        }
    }
    return false;
}

// Returns the first owned bin of the group, or null when there is none or no "Items" group exists.
ceItem* ceFlower::FindBin() const {
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    for (int i = 0; items && i < items->GetCount(); ++i) {
        ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
        if (item && item->GetKind() == ceItem::KIND_BIN && item->IsOwned()) {
            return item;
        }
    }
    return nullptr;
}

void ceFlower::Dispatch(float dt, bool compostAvailable) {
    ceMouseDetectorSphere* main = GetDetector(0);
    ceMouseDetectorSphere* second = GetDetector(1);
    ceBug* assigned = GetWorkerBee();
    // An assigned bee that waits with an empty queue has no work left for this bed. The bed
    // forgets it and sets a click on the main sphere, so the code below picks a bee again in this
    // same frame. The second sphere's click is cleared first because TestClick would stop at the
    // main one and leave it to give a second order later.
    if (assigned && !assigned->IsDead() && assigned->IsWaiting() && assigned->GetCommandCount() == 0) {
        second->TestAndClearClicked();
        workerBee.Clear();
        main->SetClicked();
    }
    auto order = [&](ceBug::State type, ceBug::State first, cBody* firstTarget, ceBug::State then,
                     cBody* thenTarget, const char* step) {
        // The tutorial step completes even when no bee is found; the click is then spent and the
        // bed keeps no worker.
        ceBug* bee = ceBug::PickBee(type);
        if (step) {
            CompleteTutorialStep(step);
        }
        if (!bee) {
            return;
        }
        // The queue order is the work order: for water, the bee first fetches it without a target
        // and then waters this bed.
        bee->QueueCommand(first, firstTarget);
        bee->QueueCommand(then, thenTarget);
        workerBee.Set(bee);
        PlayEffect("sfx/menu_click", 0.5f, 1.0f);
    };
    if (CanOrderCompost()) {
        // TestClick comes first so that a click made while there is no compost is used up now and
        // cannot give an order later, when some arrives.
        if (TestClick() && compostAvailable) {
            order(ceBug::STATE_COMPOST, ceBug::STATE_FETCHCOMPOST, nullptr, ceBug::STATE_COMPOST, this,
                  nullptr);
        }
    } else if (CanOrderWater()) {
        if (TestClick()) {
            order(ceBug::STATE_WATER, ceBug::STATE_FETCHWATER, nullptr, ceBug::STATE_WATER, this,
                  "HINT_ARROW_WATER");
        }
    } else if (!HasNectar() || GetWorkerBee()) {
        // The step doubles as permission to remove the bed: while it stays null, the click is not
        // read here. A removal already under way leaves it null, so a second click cannot restart
        // the removal.
        const char* step = nullptr;
        if (flowerIndex == WEED && state != STATE_EMPTY && removal == 0.0f) {
            step = "HINT_ARROW_WEED";
        } else if (state == STATE_WITHERED && removal == 0.0f) {
            step = "HINT_ARROW_WITHERED";
        }
        if (step && TestClick()) {
            PlayEffect("sfx/item_flower_wither", 1.0f, 1.5f);
            CompleteTutorialStep(step);
            workerBee.Clear();
            // Any value other than 0 marks the removal as begun, and UpdateRemoval advances it
            // from here.
            removal = dt;
        }
    } else if (TestClick()) {
        order(ceBug::STATE_GATHER, ceBug::STATE_GATHER, this, ceBug::STATE_DELIVER, nullptr,
              "HINT_ARROW_NECTAR");
    }
}

void ceFlower::PlantingClick() {
    cGameWorld* world = CurrentWorld();
    // A bed on its way to the bin can be planted without waiting for the end, provided its species
    // is loaded.
    const bool removing =
        (state == STATE_WITHERED || flowerIndex == WEED) && removal != 0.0f && IsSpeciesReady();
    // TestClick stands last, so the click is used up just when all the other conditions for
    // planting hold.
    if ((state != STATE_EMPTY && !removing) || !world || world->GetSelectedSeed() == -1 || GetWorkerBee() ||
        !TestClick()) {
        return;
    }
    // Ending the removal first credits the bin and resets the old stage model while the state
    // still points to it.
    if (removing) {
        FinishRemoval();
    }
    ceBug* bee = ceBug::PickBee(ceBug::STATE_PLANT);
    const int species = world->GetSelectedSeed();
    world->SelectSeed(species);  // the seed-choice timer restarts
    CompleteTutorialStep("HINT_ARROW_PLANTMORE");
    CompleteTutorialStep("HINT_ARROW_PLANT");
    // With no bee the bed is not planted, though a removal finished above stays finished.
    if (!bee) {
        return;
    }
    // The species is queued for the job thread, so it can load while the bee fetches the seed.
    SetFlowerIndex(species, true);
    bee->QueueCommand(ceBug::STATE_FETCHSEED, world->FindSeedItem(species));
    bee->QueueCommand(ceBug::STATE_PLANT, this);
    state = STATE_PLANNED;
    workerBee.Set(bee);
    PlayEffect("sfx/gui_plant", 1.0f, 1.5f);
}

void ceFlower::UpdateRemoval(float dt) {
    if (removal == 0.0f || !IsSpeciesReady()) {
        return;
    }
    // Progress runs in seconds and is capped at 1, so the flight to the bin lasts one second.
    removal += dt;
    if (removal > 1.0f) {
        removal = 1.0f;
    }
    // With both timers at 0, NeedsWater is false and no bee can be ordered to water a bed that is
    // leaving.
    waterTimer = waterTimerMax = 0.0f;
    cAnimatedObject* stage = GetCurrentStageModel();
    if (bin && stage) {
        cBody* node = bin->GetRefNode();
        const cVector target =
            (node ? node->GetWorldPosition() : bin->GetWorldPosition()) + cVector(0.0f, 0.0f, -8.0f);
        // The stage model is a child of the bed, so the world offset to the bin must be turned
        // into the bed's own axes. The translation is dropped because d is a direction with
        // length, not a point; at removal 0.5 the model is halfway along it.
        cMatrix inverse;
        inverse.Invert(GetLocalMatrix());
        inverse.SetTranslation(cVector(0.0f, 0.0f, 0.0f));
        const cVector d = (target - GetPosition()) * inverse;
        cMatrix turned = stage->GetLocalMatrix();
        turned.RotateX(TWO_PI * dt);
        stage->SetLocalMatrix(turned);
        stage->SetPosition(d * removal);
        const uint32_t rgb = state == STATE_WITHERED ? 0x605020u : 0x808080u;
        // Opaque for the first half, then fading: at 0.75 alpha is 255 - 96 = 159, and at 1 it is
        // 63.
        const uint32_t alpha =
            removal < 0.5f ? 0xFFu : static_cast<uint32_t>(TruncateToInt(255.0f - (removal - 0.5f) * 384.0f));
        stage->SetColor((alpha << 24) | rgb);
        const float theta = bin->GetProperty("ItemLevel") == 0.0f ? 0.45f : 0.1f;
        // True in the frame whose step crosses theta: with theta 0.45 and dt 0.1, going from 0.4
        // to 0.5 plays the effect.
        if (removal - dt < theta && theta <= removal) {
            bin->PlayUseEffect();
        }
    }
    // Stands outside the bin test, so a bed without a bin or stage model is still emptied on time.
    if (removal >= 1.0f) {
        FinishRemoval();
    }
}

void ceFlower::FinishRemoval() {
    if (bin && bin->GetProperty("ItemLevel") != 0.0f) {
        bin->AddCompost(1);  // at most 3
    }
    removal = 0.0f;
    // The model must be reached before the state becomes empty, because GetCurrentStageModel looks
    // it up by state. The new matrix discards the turn and shift of the flight.
    if (cAnimatedObject* stage = GetCurrentStageModel()) {
        stage->SetLocalMatrix(cMatrix());
        stage->SetBusy(true);
    }
    // This slot is the fade of the bubbles, which now rise from nothing over the empty bed.
    stageFade[0] = 0.0f;
    state = STATE_EMPTY;
}
