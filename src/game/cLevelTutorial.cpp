// cLevel: the tutorial arrows and boxes, and the steps of the tutorial hints.
#include "game/cLevel.h"

#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceTextHolder.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"

namespace {

// Leads the player with one arrow at a time and with hint boxes. UpdateTutorial seeks a target
// when no arrow stands and keeps the arrow in hintArrow and its text id in hintArrowId; these two
// must be set and cleared together. The CompletionLevel properties hold the progress and choose
// the arrows of tutorial level 1. CompleteTutorialStep moves them on when an action is reported,
// TutorialBoxes by what it finds in the jars and power-up slots.
constexpr uint32_t ARROW_TOP = 0xCFFF8000u;
constexpr uint32_t ARROW_BOTTOM = 0xFFFFCF80u;
constexpr float ARROW_SIZE = 2.5f;

cVector WorldPoint(const cBody* body) {
    return body->GetWorldMatrix().GetTranslation();
}

// The last member of the group of type T that passes the test; null for none.
template <typename T, typename Test>
T* LastMember(const char* groupName, Test test) {
    cNamedList<cModule>* members = cGroup::MembersOf(groupName);
    T* found = nullptr;
    for (int i = 0; members && i < members->GetCount(); ++i) {
        T* member = dynamic_cast<T*>((*members)[i]);
        if (member && test(member)) {
            found = member;
        }
    }
    return found;
}

}  // namespace

// Forgets the current arrow without calling the holder, unlike DismissHintArrow. UpdateTutorial
// may then look for a new one.
void cLevel::ForgetEntity(const cBody* entity) {
    if (entity && hintArrow && entity == hintArrow) {
        hintArrow = nullptr;
        hintArrowId = cString();
    }
}

void cLevel::Box(int style, const char* textId) {
    if (cGameInterface* hud = Hud()) {
        hud->SayHintText(style, textId);
    }
}

// The id does two jobs: it is the key of the shown text and the name that CompleteTutorialStep
// compares. If the spawn fails, hintArrow stays as it was and no box comes, so the caller can try
// its next row.
void cLevel::ShowArrow(const char* id, const cVector& point, float size, const char* boxId, int boxStyle) {
    cGameWorld* world = CurrentWorld();
    ceTextHolder* holder =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (!holder) {
        return;
    }
    holder->Show(true, 3, 2.0f, 0.0f, 1.0f, false, point, LangText(id), size, ARROW_TOP, ARROW_BOTTOM);
    hintArrow = holder;
    hintArrowId = id;
    if (boxId) {
        Box(boxStyle, boxId);
    }
}

// Runs one round, then rests for a cooldown of 1. A standing arrow stops the search but not
// TutorialBoxes, which must still notice progress.
void cLevel::UpdateTutorial(float dt) {
    cGameInterface* hud = Hud();
    if (!hud) {
        return;
    }
    // Once the day is over the field takes no clicks: an arrow would only point over the day's
    // results.
    if (timerStarted && Prop("DayTime") <= 0.0f) {
        DismissHintArrow();
        return;
    }
    if (tutorialCooldown != 0.0f) {
        // Clamped to exactly 0 because the test above compares with 0: 0.3 left and a dt of 0.5
        // would otherwise give -0.2 and count down for good.
        tutorialCooldown = tutorialCooldown - dt > 0.0f ? tutorialCooldown - dt : 0.0f;
        return;
    }
    if (!hintArrow) {
        const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
        if (tutorialLevel == 1) {
            FindMainTutorialArrow();
        } else {
            FindOtherTutorialArrow(tutorialLevel, hud->GetMode() == cGameInterface::MODE_SHOP);
        }
    }
    TutorialBoxes();
    tutorialCooldown = 1.0f;
}

// Tries planting, watering, honey and power-ups in this order. ShowArrow sets hintArrow, which the
// later rows test, so the first row with a target wins and a step without one leaves the turn to
// the rows below.
void cLevel::FindMainTutorialArrow() {
    cGameWorld* world = CurrentWorld();
    if (!world) {
        return;
    }
    const int planting = TruncateToInt(Prop("CompletionLevel_Planting"));
    const int watering = TruncateToInt(Prop("CompletionLevel_WateringThrowing"));
    const int honey = TruncateToInt(Prop("CompletionLevel_Honey"));
    const int powerUp = TruncateToInt(Prop("CompletionLevel_PowerUp"));
    // At planting step 1 an empty hand brings back the arrow for picking a seed. The step table
    // has no row for that id from 1, so the step stays at 1.
    const bool seedHeld = world->GetSelectedSeed() != -1;
    auto lastBed = [](auto test) { return LastMember<ceFlower>("Flowers", test); };

    // Planting
    if (planting == 0 || (planting == 1 && !seedHeld)) {
        // Without the box of kind 1 the row finds no target and the next rows are tried.
        if (ceItem* box = world->FindSeedItem(1)) {
            ShowArrow("HINT_ARROW_PICKSEED", DisplayPoint(box) + cVector(-1.5f, 0.0f, -5.0f), ARROW_SIZE);
        }
    }
    if (!hintArrow && ((planting == 1 && seedHeld) || planting == 2)) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->state == ceFlower::STATE_EMPTY; })) {
            ShowArrow(planting == 1 ? "HINT_ARROW_PLANT" : "HINT_ARROW_PLANTMORE",
                      WorldPoint(bed) + cVector(1.0f, 0.0f, -6.0f), ARROW_SIZE);
        }
    }
    // Watering
    if (!hintArrow && watering == 0) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->NeedsWater(); })) {
            ShowArrow("HINT_ARROW_WATER", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE,
                      "HINT_BOX_WATER", 2);
        }
    }
    if (!hintArrow && watering == 1) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->state == ceFlower::STATE_WITHERED; })) {
            ShowArrow("HINT_ARROW_WITHERED", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE,
                      "HINT_BOX_SEEDS", 0);
        }
    }
    if (!hintArrow && watering == 2) {
        if (ceCollectible* seed = LastMember<ceCollectible>("Collectibles", [](ceCollectible* c) {
                return c->GetClassID() == ceCollectible::CLASS_SEED;
            })) {
            ShowArrow("HINT_ARROW_COLLECTSEED", WorldPoint(seed) + cVector(1.0f, 0.0f, -7.0f), ARROW_SIZE);
        }
    }
    // Honey
    if (!hintArrow && honey == 0) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->HasNectar(); })) {
            ShowArrow("HINT_ARROW_NECTAR", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE,
                      "HINT_BOX_LOVENECTAR", 1);
        }
    }
    if (!hintArrow && honey == 1) {
        ceJar* mix = world->GetJar(-1);
        if (mix && mix->fillLevel >= 1) {
            ShowArrow("HINT_ARROW_FILLMIXJAR", WorldPoint(mix) + cVector(-1.0f, 0.0f, -8.0f), ARROW_SIZE);
        }
    }
    // Step 3 keeps the target of step 2: TutorialBoxes moves 2 to 3 at the first filling, while
    // the jar is still to be filled up.
    if (!hintArrow && (honey == 2 || honey == 3)) {
        ceJar* jar = world->GetJar(2);
        if (jar && jar->state == ceJar::STATE_STANDING) {
            ShowArrow("HINT_ARROW_FILLORDER", WorldPoint(jar) + cVector(-1.0f, 0.0f, -8.0f), ARROW_SIZE,
                      "HINT_BOX_FIRSTORDER", 4);
        }
    }
    // Power-ups: the hidden pick-up lowest on the field.
    if (!hintArrow && powerUp == 0) {
        cNamedList<cModule>* collectibles = cGroup::MembersOf("Collectibles");
        ceCollectible* lowest = nullptr;
        for (int i = 0; collectibles && i < collectibles->GetCount(); ++i) {
            ceCollectible* c = dynamic_cast<ceCollectible*>((*collectibles)[i]);
            // The greatest z is the lowest point on the field; of equal ones the first is kept.
            if (c && c->GetClassID() == ceCollectible::CLASS_POWERUP &&
                (!lowest || WorldPoint(c).z > WorldPoint(lowest).z)) {
                lowest = c;
            }
        }
        if (lowest) {
            const cVector p = WorldPoint(lowest);
            if (p.y < -30.0f) {
                ShowArrow("HINT_ARROW_POWERUP", p + cVector(1.0f, 0.0f, -7.0f), 5.0f);
            } else {
                ShowArrow("HINT_ARROW_POWERUP", p + cVector(2.0f, -1.0f, -9.0f), ARROW_SIZE);
            }
        }
    }
}

// Does not test for a standing arrow, so it must be called while hintArrow is null, as
// UpdateTutorial does. Otherwise the old holder would lose its only pointer here.
void cLevel::FindOtherTutorialArrow(int tutorialLevel, bool shop) {
    cGameWorld* world = CurrentWorld();
    if (!world) {
        return;
    }
    auto lastItem = [](auto test) { return LastMember<ceItem>("Items", test); };
    switch (tutorialLevel) {
        case 2:
            // The shop branch returns even without an item to buy, so the pest hint does not
            // appear there.
            if (shop) {
                if (ceItem* item = lastItem([](ceItem* i) {
                        return i->IsUnlocked() && !i->IsOwned() && i->CanAfford() && !i->CheckSuperseded();
                    })) {
                    ShowArrow("GUI_CLICKTOBUY", DisplayPoint(item) + cVector(0.0f, 0.0f, -7.0f), ARROW_SIZE);
                }
                return;
            }
            // A bug's class is read only once its load is done.
            if (LastMember<ceBug>("Bugs", [](ceBug* b) {
                    return !b->IsDead() && b->IsClassReady() && b->GetClassName() == "bumblebee" &&
                           b->bugState != ceBug::STATE_DYING;
                })) {
                // This text stands at a fixed place in GUI coordinates and not over a body, so it
                // bypasses ShowArrow and must set hintArrow and its id itself.
                ceTextHolder* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
                if (holder) {
                    holder->Show(false, 1, 3.0f, 0.0f, 2.0f, false,
                                 cVector(static_cast<float>(HalfGuiWidth()) - 800.0f, 850.0f, 0.0f),
                                 LangText("HINT_ARROW_PEST"), 64.0f, ARROW_TOP, ARROW_BOTTOM);
                    hintArrow = holder;
                    hintArrowId = "HINT_ARROW_PEST";
                }
            }
            return;
        case 3:
            // A weed gets its arrow once it has stopped growing and until its removal starts.
            if (ceFlower* bed = LastMember<ceFlower>("Flowers", [](ceFlower* b) {
                    return b->flowerIndex == ceFlower::WEED && b->state != ceFlower::STATE_EMPTY &&
                           b->state != ceFlower::STATE_GROWING && !b->IsBeingRemoved();
                })) {
                ShowArrow("HINT_ARROW_WEED", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE);
            }
            return;
        case 5:
            if (skipLock) {
                if (ceItem* item =
                        lastItem([](ceItem* i) { return i->GetName() == "hive_w1_rest" && i->IsOwned(); })) {
                    ShowArrow("HINT_ARROW_REST", DisplayPoint(item) + cVector(0.0f, 0.0f, -7.0f), 4.5f);
                }
            }
            return;
        case 6:
            if (shop) {
                if (ceItem* item = lastItem(
                        [](ceItem* i) { return i->IsUpgradeAvailable() && i->CanAffordUpgrade(); })) {
                    ShowArrow("GUI_CLICKTOUPGRADE", DisplayPoint(item) + cVector(0.0f, 0.0f, -7.0f), 4.5f);
                }
            }
            return;
        default:
            return;
    }
}

// Moves on the steps that show in the state of the level and are not reported as a hint. Raising
// the step along with its box keeps the box from coming again in the next round.
void cLevel::TutorialBoxes() {
    cGameWorld* world = CurrentWorld();
    cGameInterface* hud = Hud();
    if (!world || !hud) {
        return;
    }
    ceJar* jar = world->GetJar(2);
    if (TruncateToInt(Prop("CompletionLevel_Honey")) == 2 && jar && jar->fillLevel >= 1) {
        Box(4, "HINT_BOX_TIMEBONUS");
        SetProp("CompletionLevel_Honey", 3.0f);
    }
    // While another box is up the power-up steps stay as they are and are tested again in a later
    // round.
    if (TruncateToInt(Prop("TutorialLevel")) != 1 || hud->IsHintBoxBusy()) {
        return;
    }
    const int powerUp = TruncateToInt(Prop("CompletionLevel_PowerUp"));
    const bool rain = TruncateToInt(Prop("PowerUpType0")) == POWERUP_RAIN;
    int found = 0;
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        found += Prop(("PowerUpFound0" + cString(i, 1)).GetText()) != 0.0f ? 1 : 0;
    }
    // At most one box comes in a round. Step 1 becomes 2 while rain is held but not fully found, 2
    // becomes 3 with the fourth pick-up, and 3 becomes 4 once UsePowerUp has raised rainTimer.
    if (powerUp == 1 && rain && found < POWERUP_PICKUPS) {
        Box(4, "HINT_BOX_POWERUP_01");
        SetProp("CompletionLevel_PowerUp", 2.0f);
    } else if (powerUp == 2 && rain && found == 4) {
        Box(4, "HINT_BOX_POWERUP_02");
        SetProp("CompletionLevel_PowerUp", 3.0f);
    } else if (powerUp == 3 && rainTimer != 0.0f) {
        Box(0, "HINT_BOX_POWERUP_03");
        SetProp("CompletionLevel_PowerUp", 4.0f);
    }
}

// Dropping the pointer right after AllowFade lets a new arrow be sought without waiting for the
// old holder.
void cLevel::DismissHintArrow() {
    if (hintArrow) {
        hintArrow->AllowFade();
        hintArrow = nullptr;
        hintArrowId = cString();
    }
}

// Takes the report that the action behind hintId was done. The arrow goes if it bears this id, but
// progress does not need an arrow: it depends on level, id and current step.
void cLevel::CompleteTutorialStep(const cString& hintId) {
    if (hintArrow && hintId == hintArrowId) {
        DismissHintArrow();
    }
    cGameWorld* world = CurrentWorld();
    if (!world || !Hud()) {
        return;
    }
    static const char* const PLANTING = "CompletionLevel_Planting";
    static const char* const WATERING = "CompletionLevel_WateringThrowing";
    static const char* const HONEY = "CompletionLevel_Honey";
    static const char* const POWERUP = "CompletionLevel_PowerUp";
    // A row moves progress from one step to the next and may show a box. At level 1,
    // HINT_ARROW_PLANTMORE turns planting 2 into 3 and shows HINT_BOX_GREATJOB; reported again at
    // 3 it changes nothing, so steps cannot run back or be skipped.
    static const struct {
        int tutorialLevel;
        const char* id;
        const char* progress;
        int from, to;
        const char* box;
        int boxStyle;
    } steps[] = {
        {0, "HINT_ARROW_PICKSEED", PLANTING, 0, 1, nullptr, 0},
        {0, "HINT_ARROW_PLANT", PLANTING, 1, 2, nullptr, 0},
        {0, "HINT_ARROW_PLANTMORE", PLANTING, 2, 3, nullptr, 0},
        {1, "HINT_ARROW_PICKSEED", PLANTING, 0, 1, nullptr, 0},
        {1, "HINT_ARROW_PLANT", PLANTING, 1, 2, nullptr, 0},
        {1, "HINT_ARROW_PLANTMORE", PLANTING, 2, 3, "HINT_BOX_GREATJOB", 1},
        {1, "HINT_ARROW_WATER", WATERING, 0, 1, "HINT_BOX_MORETASKS", 4},
        {1, "HINT_ARROW_WITHERED", WATERING, 1, 2, nullptr, 0},
        {1, "HINT_ARROW_COLLECTSEED", WATERING, 2, 3, nullptr, 0},
        {1, "HINT_ARROW_NECTAR", HONEY, 0, 1, nullptr, 0},
        {1, "HINT_ARROW_FILLMIXJAR", HONEY, 1, 2, nullptr, 0},
        {1, "HINT_ARROW_POWERUP", POWERUP, 0, 1, nullptr, 0},
    };
    const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
    for (const auto& step : steps) {
        if (step.tutorialLevel == tutorialLevel && hintId == step.id &&
            TruncateToInt(Prop(step.progress)) == step.from) {
            SetProp(step.progress, static_cast<float>(step.to));
            if (step.box) {
                Box(step.boxStyle, step.box);
            }
            return;
        }
    }
    // This step has two outcomes and so no row in the table: a full jar moves honey to 4, another
    // one brings the box for a failed order and leaves the step, so the arrow can return.
    if (tutorialLevel == 1 && hintId == "HINT_ARROW_FILLORDER") {
        const int honey = TruncateToInt(Prop(HONEY));
        if (honey == 2 || honey == 3) {
            ceJar* jar = world->GetJar(2);
            if (jar && jar->fillLevel >= ceJar::SLOTS) {
                SetProp(HONEY, 4.0f);
            } else {
                Box(2, "HINT_BOX_ORDERFAILED");
            }
        }
    } else if (tutorialLevel == 5 && hintId == "HINT_ARROW_REST") {
        // FindOtherTutorialArrow has no case for level 0, so no arrow follows this one.
        SetProp("TutorialLevel", 0.0f);
        Box(0, "HINT_BOX_REST");
    }
}
