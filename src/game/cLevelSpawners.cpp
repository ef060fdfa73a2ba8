// cLevel: the spawners of pests, rescue seeds, weeds and power-ups, the bonus spots and the power-ups
// in use.
#include "game/cLevel.h"

#include "base/MathUtil.h"
#include "engine/cConsole.h"
#include "engine/cGroup.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "game/LevelNames.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cProfile.h"
#include "render/cModel.h"
#include "scene/cParticleSystem.h"

namespace {

// Brings pests, weeds, dropped seeds, bonus spots and hidden power-ups into the running level.
// UpdateSpawners advances three timers through SpawnerDue, draws a type with DrawWeighted where
// there is a choice, and passes the result to InitPowerUp, SpawnPest or SpawnWeed. A power-up
// lives in level properties, one type and four found flags for a slot: InitPowerUp writes them,
// UsePowerUp checks and clears them. Seed kinds come from PickSeedKind, which reads the flags that
// AddSeeds sets.
const char* const PEST_CLASSES[3] = {"bumblebee", "runner", "caterpillar"};
constexpr float RESCUE_TIME = 2.0f;  // seconds left below which no rescue seeds come

cString SlotTypeName(int slot) {
    return "PowerUpType" + cString(slot, 1);
}

// Slot 1 and pick-up 2 give PowerUpFound12. TutorialBoxes spells out the names for slot 0, so both
// must change together.
cString FoundName(int slot, int i) {
    return "PowerUpFound" + cString(slot, 1) + cString(i, 1);
}

}  // namespace

// Draws an index below count by stepping the level's seed: a seed of 1 becomes 69070, half of that
// is 34535, and count 3 gives 2. A count of 0 also gives 0, so callers must rule out an empty list
// first.
int cLevel::RandomIndex(int count) {
    if (count <= 1) {
        return 0;
    }
    // Multiplier and increment are both odd, so the lowest bit flips at each step. The shift drops
    // it; otherwise a count of 2 would just alternate.
    seed = seed * 69069u + 1u;
    return static_cast<int>((seed >> 1) % static_cast<uint32_t>(count));
}

// Counts r + 1 available kinds, going round as often as needed. With kinds 1 and 4 available and r
// at 3 the walk counts 1, 4, 1, 4 and returns 4.
int cLevel::PickSeedKind() {
    int r = TruncateToInt(Random() * static_cast<float>(SEED_KINDS));
    int kind = -1;
    // With one available kind of eight and r at 7 the walk takes up to eight rounds, which 64
    // steps just cover. The limit also ends it when no kind is available.
    for (int step = 0; r >= 0 && step < 64; ++step) {
        kind = (kind + 1) % SEED_KINDS;
        if (seedAvailable[kind]) {
            --r;
        }
    }
    return kind >= 0 && seedAvailable[kind] ? kind : 1;
}

// Puts a spot on a random bed that has none, or returns false if there is no such bed. The given
// kind gives way to the bed's own flower, withered ones included, unless the bed is empty or holds
// a weed.
bool cLevel::PlaceBonusSpot(int kind, bool showText) {
    cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers");
    cArray<ceFlower*> candidates;
    for (int pass = 0; pass < 2 && candidates.GetCount() == 0; ++pass) {
        for (int i = 0; flowers && i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            if (!bed || bed->IsBonusSpot()) {
                continue;
            }
            // First the empty and withered beds; when there are none, any bed without a spot.
            if (pass == 1 || bed->state == ceFlower::STATE_EMPTY || bed->state == ceFlower::STATE_WITHERED) {
                candidates.Add(bed);
            }
        }
    }
    if (candidates.GetCount() == 0) {
        return false;
    }
    ceFlower* bed = candidates[RandomIndex(candidates.GetCount())];
    if (bed->state != ceFlower::STATE_EMPTY && bed->flowerIndex != ceFlower::WEED) {
        kind = bed->flowerIndex;
    }
    bed->SetInstantIndex(kind, showText);
    return true;
}

void cLevel::BonusSpots(int count, bool showText, int kind) {
    const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
    if (tutorialLevel == 1 || tutorialLevel == 2) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int picked = PickSeedKind();
        // Once every bed has a spot the rest of the count finds none.
        if (!PlaceBonusSpot(kind != -1 ? kind : picked, showText)) {
            return;
        }
    }
}

// Counts the jars that are full at the time of the call: one brings 1 spot, two bring 3, three
// bring 5.
void cLevel::OrderBonusSpots() {
    const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
    cGameWorld* world = CurrentWorld();
    if (tutorialLevel == 1 || tutorialLevel == 2 || !world) {
        return;
    }
    int full = 0;
    for (int i = 0; i < 3; ++i) {
        ceJar* jar = world->GetJar(i);
        full += jar && jar->fillLevel == ceJar::SLOTS ? 1 : 0;
    }
    static const int SPOTS[4] = {0, 1, 3, 5};
    for (int i = 0; i < SPOTS[full]; ++i) {
        if (!PlaceBonusSpot(PickSeedKind(), true)) {
            return;
        }
        cGameInterface* hud = Hud();
        if (i == 0 && (tutorialLevel == 2 || tutorialLevel == 3) && hud && !hud->IsHintBoxBusy()) {
            Box(0, "HINT_BOX_BONUSSPOT");
        }
    }
}

// Adds seeds to the box of a kind and opens the kind for PickSeedKind. It is opened even when no
// world or box is found.
void cLevel::AddSeeds(int kind, int count) {
    if (kind < 0 || kind >= SEED_KINDS) {
        Log("Cannot add seeds of kind " + cString(kind, 1) + ". Seed kinds run from 0 to 7.", LOG_REFUSED);
        return;
    }
    cGameWorld* world = CurrentWorld();
    if (ceItem* box = world ? world->FindSeedItem(kind) : nullptr) {
        box->AddSeeds(count);
    }
    seedAvailable[kind] = true;
}

// Sends in one pest at a random start point and returns 1, or 0 if it is refused. Bees and dead
// bugs do not count towards the limit.
int cLevel::SpawnPest(int kind) {
    if (kind < 0 || kind > 2) {
        Log("Cannot spawn pest kind " + cString(kind, 1) + ". Pest kinds run from 0 to 2.", LOG_REFUSED);
        return 0;
    }
    cGameWorld* world = CurrentWorld();
    if (!world) {
        return 0;
    }
    int live = 0;
    bool caterpillar = false;
    bool runner = false;
    cNamedList<cModule>* bugs = cGroup::MembersOf("Bugs");
    for (int i = 0; bugs && i < bugs->GetCount(); ++i) {
        ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
        if (!bug || bug->IsDead()) {
            continue;
        }
        // A bug whose class still loads has no class to read yet: it counts as a pest.
        if (!bug->IsClassReady()) {
            ++live;
            continue;
        }
        if (bug->IsBee()) {
            continue;
        }
        ++live;
        caterpillar = caterpillar || bug->GetClassName() == "caterpillar";
        runner = runner || bug->GetClassName() == "runner";
    }
    // With 5 live pests a sixth may still come, with 6 none may. On SIEGE_LEVEL the same edge lies
    // between 11 and 12.
    if (live > 11 || (live > 5 && levelName != SIEGE_LEVEL)) {
        return 0;
    }
    // Runners and caterpillars keep each other out, while bumblebees mix with both.
    if ((kind == 1 && caterpillar) || (kind == 2 && runner)) {
        return 0;
    }
    // Bumblebees start at waypoints whose IsBugStart is 2, the two other kinds at those with 1.
    const int startValue = kind == 0 ? 2 : 1;
    cArray<cModule*> starts;
    cNamedList<cModule>* waypoints = cGroup::MembersOf("WayPoints");
    for (int i = 0; waypoints && i < waypoints->GetCount(); ++i) {
        if (TruncateToInt((*waypoints)[i]->GetProperty("IsBugStart")) == startValue) {
            starts.Add((*waypoints)[i]);
        }
    }
    if (starts.GetCount() == 0) {
        return 0;
    }
    cModule* start = starts[RandomIndex(starts.GetCount())];
    const cString pestClass(PEST_CLASSES[kind]);
    return world->SpawnPest(pestClass, pestClass, 1, start->GetName()) ? 1 : 0;
}

void cLevel::SpawnWeed(int count) {
    if (!CurrentWorld()) {
        return;
    }
    cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers");
    cArray<ceFlower*> planted;  // the weed's load runs on: the bed still reads as empty
    for (int n = 0; n < count; ++n) {
        cArray<ceFlower*> empty;
        for (int i = 0; flowers && i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            if (bed && bed->state == ceFlower::STATE_EMPTY && !planted.Contains(bed)) {
                empty.Add(bed);
            }
        }
        if (empty.GetCount() == 0) {
            return;
        }
        ceFlower* bed = empty[RandomIndex(empty.GetCount())];
        bed->SetFlowerIndex(ceFlower::WEED, true);
        planted.Add(bed);
    }
}

// Takes a slot for the type, clears its found flags and hides four pick-ups at different
// waypoints. Nothing happens when a slot already holds the type or none is free.
void cLevel::InitPowerUp(int powerUpType) {
    if (powerUpType < 0 || powerUpType >= POWERUP_TYPES) {
        Log("Cannot start power-up type " + cString(powerUpType, 1) + ". Types run from 0 to 5.",
            LOG_REFUSED);
        return;
    }
    cGameWorld* world = CurrentWorld();
    if (!world) {
        return;
    }
    int slot = -1;
    // Running downwards leaves the lowest free slot: with 0 and 2 free, slot becomes 2 and then 0.
    // The walk goes on past a free slot because a lower one may hold the same type.
    for (int s = POWERUP_SLOTS - 1; s >= 0; --s) {
        const int held = TruncateToInt(GetProperty(SlotTypeName(s)));
        if (held == powerUpType) {
            return;
        }
        if (held == POWERUP_EMPTY) {
            slot = s;
        }
    }
    if (slot < 0) {
        return;
    }
    SetProperty(SlotTypeName(slot), 0, static_cast<float>(powerUpType));
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        SetProperty(FoundName(slot, i), 0, 0.0f);
    }
    const int hiddenValue = TruncateToInt(Prop("TutorialLevel")) == 1 ? 1 : 2;
    cArray<cModule*> places;
    cNamedList<cModule>* waypoints = cGroup::MembersOf("WayPoints");
    for (int i = 0; waypoints && i < waypoints->GetCount(); ++i) {
        if (TruncateToInt((*waypoints)[i]->GetProperty("IsHidden")) == hiddenValue) {
            places.Add((*waypoints)[i]);
        }
    }
    if (places.GetCount() < POWERUP_PICKUPS) {
        Log("Level '" + levelName + "' has " + cString(places.GetCount(), 1) +
                " hidden places, fewer than four: the power-up in slot " + cString(slot, 1) +
                " cannot be found.",
            LOG_REFUSED);
        return;
    }
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        ceCollectible* pickUp = dynamic_cast<ceCollectible*>(world->SpawnEntity("hidden", "COLLECTIBLE"));
        if (!pickUp) {
            return;
        }
        pickUp->SetClassID(ceCollectible::CLASS_POWERUP);
        // Slot and pick-up share one number: pick-up 3 of slot 2 gets 2 * 4 + 3 = 11.
        pickUp->SetSubIndex(slot * POWERUP_PICKUPS + i);
        pickUp->SetTexture(cString("gui/main/hidden_") + POWERUP_WORDS[powerUpType] + "point_0" +
                           cString(i + 1, 1));
        if (cModel* model = pickUp->GetModel(0)) {
            model->FadeToColor(0xFFFFFFFFu, 5.0f);
        }
        pickUp->SetCollides(true);
        const int taken = RandomIndex(places.GetCount());
        cBody* place = dynamic_cast<cBody*>(places[taken]);
        // A used place leaves the list, so two pick-ups cannot share a waypoint.
        places.Remove(taken);
        if (place) {
            pickUp->SetPosition(place->GetPosition() + cVector(0.0f, 0.0f, -1.5f));
        }
    }
}

void cLevel::PowerUpText(const cString& text, float y) {
    ShowText(false, 2, 4.0f, 2.0f, cVector(static_cast<float>(HalfGuiWidth()) - 800.0f, y, 0.0f), text, 64.0f,
             BANNER_TOP, BANNER_BOTTOM, cVector());
}

void cLevel::AddTrophyMoney(float amount) {
    if (cProfile* profile = CurrentProfile()) {
        profile->SetProperty("TrophyValue3", 0, profile->GetProperty("TrophyValue3") + amount);
    }
}

// Spends the power-up in a slot. It needs the slot's four found flags; after the effect the slot
// is emptied, so a second call does nothing and InitPowerUp can fill it again.
void cLevel::UsePowerUp(int slot) {
    if (slot < 0 || slot >= POWERUP_SLOTS) {
        Log("Cannot use power-up slot " + cString(slot, 1) + ". Slots run from 0 to 2.", LOG_REFUSED);
        return;
    }
    cGameWorld* world = CurrentWorld();
    const int powerUpType = TruncateToInt(GetProperty(SlotTypeName(slot)));
    if (!world || powerUpType == POWERUP_EMPTY) {
        return;
    }
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        if (GetProperty(FoundName(slot, i)) == 0.0f) {
            return;
        }
    }
    PlaySound("sfx/gui_usepowerup", 1.0f, 1.0f);
    const cVector above(0.0f, 0.0f, -50.0f);
    auto flash = [&](uint32_t colour) { FlashExplosionLight(above, 0, colour, 50.0f, 150.0f, 1.0f); };
    // Hands the live bees or the live pests to action. IsBee is asked after IsClassReady, so a bug
    // that is still loading gets no effect.
    auto eachLiveBug = [](bool bees, auto action) {
        cNamedList<cModule>* bugs = cGroup::MembersOf("Bugs");
        for (int i = 0; bugs && i < bugs->GetCount(); ++i) {
            ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
            if (bug && !bug->IsDead() && bug->IsClassReady() && bug->IsBee() == bees) {
                action(bug);
            }
        }
    };
    switch (powerUpType) {
        case POWERUP_RAIN:
            if (cParticleSystem* rain = world->FindParticleSystem(RAIN_SYSTEM)) {
                rain->ResetParticles(0, 1500);
            }
            rainTimer += 0.1f;
            PlaySound("sfx/ambient_thunder_close", 1.0f, 1.0f);
            // TutorialBoxes leaves step 1 only while fewer than four pick-ups are found, so a rain
            // completed before that box came is moved on here.
            if (TruncateToInt(Prop("CompletionLevel_PowerUp")) == 1) {
                SetProp("CompletionLevel_PowerUp", 2.0f);
            }
            flash(0xFF0000FFu);
            break;
        case POWERUP_SPEED:
            eachLiveBug(true, [](ceBug* bee) { bee->SpeedUp(20.0f); });
            flash(0xFFFF6000u);
            break;
        case POWERUP_PESTICIDE:
            eachLiveBug(false, [](ceBug* pest) { pest->TakeDamage(10.0f, false); });
            flash(0xFF00FF00u);
            break;
        case POWERUP_MONEY: {
            // A goal of 255 pays 25.5, while the text cuts the fraction and shows +$25.
            const float money = Prop("MoneyGoal") / 10.0f;
            flash(0xFFFFCFC0u);
            // Nothing is paid once the day is over, and then no sum is shown either.
            if (levelClock > 0.0f) {
                SetProp("LevelMoney", Prop("LevelMoney") + money);
                AddTrophyMoney(money);
                PowerUpText("+$" + cString(TruncateToInt(money), 1), 200.0f);
            }
            break;
        }
        case POWERUP_TIME:
            levelClock += 30.0f;
            orderTimeOut = orderTimeOut + 30.0f > orderTimeOutMax ? orderTimeOutMax : orderTimeOut + 30.0f;
            // A wait for time grows by the same 30, a wait for money stays as it is, and a level
            // in another mode starts a time wait of 30.
            if (waitMode == WAIT_TIME) {
                waitValue += 30.0f;
            } else if (waitMode != WAIT_MONEY) {
                waitMode = WAIT_TIME;
                waitValue = 30.0f;
            }
            flash(0xFFC0FF80u);
            PowerUpText(LangText("GUI_PLUSTIME"), 128.0f);
            break;
        case POWERUP_SEEDS:
            for (int i = 0; i < 3; ++i) {
                DropSeed();
            }
            flash(0xFFFF8060u);
            PowerUpText(LangText("GUI_PLUSSEEDS"), 200.0f);
            break;
        default:
            break;
    }
    SetProperty(SlotTypeName(slot), 0, static_cast<float>(POWERUP_EMPTY));
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        SetProperty(FoundName(slot, i), 0, 0.0f);
    }
}

// Launches a seed of a drawn kind at the seed place nearest to a random aim point. Without such a
// place the seed stays where it was spawned.
void cLevel::DropSeed() {
    cGameWorld* world = CurrentWorld();
    const int kind = PickSeedKind();
    ceCollectible* seedDrop =
        world ? dynamic_cast<ceCollectible*>(world->SpawnEntity("seed_dropped", "COLLECTIBLE")) : nullptr;
    if (!seedDrop) {
        return;
    }
    seedDrop->SetClassID(ceCollectible::CLASS_SEED);
    seedDrop->SetSubIndex(kind);
    // Each draw has its own statement because C++ does not fix the order in which function
    // arguments are evaluated; otherwise the same random sequence could give other positions.
    const float r2 = Random();
    const float r1 = Random();
    const cVector from(40.0f * r1 - 40.0f, 40.0f * r2 - 25.0f, -50.0f);
    seedDrop->SetPosition(from);
    const float aimX = 20.0f * Random() - 10.0f;
    const float aimY = 20.0f * Random() - 10.0f;
    const cVector aim = from + cVector(aimX, aimY, 0.0f);
    cBody* landing = nullptr;
    float nearest = 0.0f;
    cNamedList<cModule>* waypoints = cGroup::MembersOf("WayPoints");
    for (int i = 0; waypoints && i < waypoints->GetCount(); ++i) {
        cBody* place = dynamic_cast<cBody*>((*waypoints)[i]);
        if (!place || place->GetProperty("IsSeedPlace") == 0.0f) {
            continue;
        }
        const cVector d = place->GetPosition() - aim;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!landing || distance < nearest) {
            landing = place;
            nearest = distance;
        }
    }
    if (landing) {
        const float dx = 6.0f * Random() - 3.0f;
        const float dy = 6.0f * Random() - 3.0f;
        seedDrop->Launch(from, landing->GetPosition() + cVector(dx, dy, -1.0f), nullptr, 1.5f, 2);
    }
    seedDrop->SetCollides(true);
}

void cLevel::DropSeeds() {
    if (!(levelClock > RESCUE_TIME) || !CurrentWorld()) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        DropSeed();
    }
    FlashExplosionLight(cVector(0.0f, 0.0f, -50.0f), 0, 0xFFFF8060u, 50.0f, 150.0f, 1.0f);
    PowerUpText(LangText("GUI_NOMORESEEDS"), 200.0f);
}

// Returns true in the call where timer runs out. A timer of 0 means that no time is drawn yet:
// that call draws one and returns false. With limits 10 and 20 and a draw of 0.5 it starts at 15,
// and with dt 0.5 it is due 30 calls later.
bool cLevel::SpawnerDue(float& timer, float minimum, float maximum, float dt) {
    if (timer == 0.0f) {
        timer = minimum + (maximum - minimum) * Random();
        return false;
    }
    timer -= dt;
    if (timer > 0.0f) {
        return false;
    }
    timer = 0.0f;
    return true;
}

// Picks an index in proportion to its weight, or -1 when no weight is above zero. For weights 1,
// 0, 3 and a draw of 0.5, x is 2, the sums run 1, 1, 4 and the result is 2.
int cLevel::DrawWeighted(const float* weights, int count) {
    float total = 0.0f;
    int lastPositive = -1;
    for (int i = 0; i < count; ++i) {
        total += weights[i];
        if (weights[i] > 0.0f) {
            lastPositive = i;
        }
    }
    if (lastPositive < 0) {
        return -1;
    }
    const float x = Random() * total;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        sum += weights[i];
        if (sum > x) {
            return i;
        }
    }
    // Float sums can fall short of x: the walk then ends on the last type that can be drawn.
    return lastPositive;
}

// In each settings array the first two values are the shortest and longest interval, and a longest
// interval of 0 turns that spawner off. The weights follow, or for weeds the count.
void cLevel::UpdateSpawners(float dt) {
    bool freeSlot = false;
    for (int s = 0; s < POWERUP_SLOTS; ++s) {
        freeSlot = freeSlot || TruncateToInt(GetProperty(SlotTypeName(s))) == POWERUP_EMPTY;
    }
    // The free slot is tested before SpawnerDue, so the timer rests while the slots are full and
    // later goes on from the same value.
    if (autoPowerUp[1] != 0.0f && freeSlot && SpawnerDue(powerUpTimer, autoPowerUp[0], autoPowerUp[1], dt)) {
        const int drawn = DrawWeighted(autoPowerUp + 2, POWERUP_TYPES);
        if (drawn >= 0) {
            InitPowerUp(drawn);
        }
    }
    // The timer is cleared before SpawnPest decides, so after a refusal the next try waits a whole
    // new interval.
    if (autoPests[1] != 0.0f && SpawnerDue(pestTimer, autoPests[0], autoPests[1], dt)) {
        const int drawn = DrawWeighted(autoPests + 2, 3);
        if (drawn >= 0) {
            SpawnPest(drawn);
        }
    }
    if (autoWeed[1] != 0.0f && SpawnerDue(weedTimer, autoWeed[0], autoWeed[1], dt)) {
        SpawnWeed(TruncateToInt(autoWeed[2]));
    }
}
