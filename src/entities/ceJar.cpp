// ceJar: the honey jar entity.
#include "entities/ceJar.h"

#include <cmath>
#include <cstdio>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"
#include "entities/GameLinks.h"
#include "entities/ceTextHolder.h"
#include "platform/Clock.h"
#include "render/cMaterial.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"
#include "sound/cSoundChannel.h"

namespace {

using Row = cPropertyRow;
// The jar's properties in their order: the running state of a saved world.
const cPropertyRow PROPERTIES[] = {
    Row::Number("Save_State", ceJar::PROP_SAVE_STATE, Row::CUSTOM, 0.0f, 98),
    Row::Number("Save_FlowerIndex", ceJar::PROP_SAVE_FLOWERINDEX, Row::CUSTOM, 0.0f, 99),
    Row::Member("Save_JarIndex", ceJar::PROP_SAVE_JARINDEX, &ceJar::jarIndex, 0.0f, 100),
    Row::Number("Save_DiscreteLevel", ceJar::PROP_SAVE_DISCRETELEVEL, Row::CUSTOM),
    Row::Member("Save_PercentLevel", ceJar::PROP_SAVE_PERCENTLEVEL, &ceJar::shownLevel),
    // One species a portion, in portion order.
    Row::Number("Save_HoneyIndices0", ceJar::PROP_SAVE_HONEYINDICES0, Row::CUSTOM),
    Row::Number("Save_HoneyIndices1", ceJar::PROP_SAVE_HONEYINDICES0 + 1, Row::CUSTOM),
    Row::Number("Save_HoneyIndices2", ceJar::PROP_SAVE_HONEYINDICES0 + 2, Row::CUSTOM),
    Row::Number("Save_HoneyIndices3", ceJar::PROP_SAVE_HONEYINDICES0 + 3, Row::CUSTOM),
    Row::Number("Save_HoneyIndices4", ceJar::PROP_SAVE_HONEYINDICES0 + 4, Row::CUSTOM),
    Row::Member("Save_JarSpeed", ceJar::PROP_SAVE_JARSPEED, &ceJar::speed),
    Row::Member("Save_ConveyorStarted", ceJar::PROP_SAVE_CONVEYORSTARTED, &ceJar::conveyorRunning),
    Row::Member("Save_ConveyorSoundTimer", ceJar::PROP_SAVE_CONVEYORSOUNDTIMER, &ceJar::soundLevel),
    Row::Member("Save_MixJarTimer", ceJar::PROP_SAVE_MIXJARTIMER, &ceJar::mixTimer),
    Row::Number("Save_Capped", ceJar::PROP_SAVE_CAPPED, Row::CUSTOM),
    Row::Text("Save_CurrentWaypoint", ceJar::PROP_SAVE_CURRENTWAYPOINT, Row::CUSTOM),
    Row::Text("Save_TargetWaypoint", ceJar::PROP_SAVE_TARGETWAYPOINT, Row::CUSTOM),
};
// The honey rows above are written out by hand, while UpdateProperty and CommitProperty accept
// SLOTS consecutive ids. A changed SLOTS has to stop the build until the rows match.
static_assert(ceJar::SLOTS == 5, "one honey row a portion");

cAnimatedObject* NewChildModel(cBody* owner) {
    cAnimatedObject* object = NEW cAnimatedObject();
    // Init and Setup build these models anew for each jar, so they are kept out of the saved
    // world.
    object->ClearSaveable();
    owner->AddChild(object);
    object->SetParent(owner);
    return object;
}

// The id is stored as a float property; it is cut to an integer so that it can be compared exactly
// with jarIndex + 1 (the start) and jarIndex + 4 (the stop).
int JarWaypointId(cModule* waypoint) {
    return TruncateToInt(waypoint->GetProperty("JarWaypointID"));
}

}  // namespace

// flowerKind starts at -2 because -1 already means the mix jar: with -1 here, Setup(-1, -1) on a
// new jar would look like a repeat and return before making the glass.
ceJar::ceJar()
    : state(STATE_MIX), fillLevel(0), hovered(false), jarIndex(-1), flowerKind(-2), shownLevel(0.0f),
      speed(0.0f), conveyorRunning(false), soundLevel(0.0f), mixTimer(0.0f), capped(false), age(0.0f),
      glass(nullptr), honey(nullptr), cap(nullptr), label(nullptr), random(plat::GetTickCount()),
      loopChannel(nullptr) {
    type = TYPE;
    for (int32_t& kind : honeyKinds) {
        kind = -1;
    }
    dynamic = false;
    collides = true;
    ownContacts = true;
    SetRadius(1.0f);
    RegisterProperties(PROPERTIES);
}

ceJar::~ceJar() {
    if (loopChannel && gSoundManager) {  // the channels go with the sound manager
        loopChannel->Stop();
        loopChannel = nullptr;
    }
    sparks.ClearSystems();
    // The label was attached with AddModel and not as a child, so the jar detaches and deletes it
    // itself.
    if (label) {
        RemoveModel(label);
        delete label;
        label = nullptr;
    }
    if (FindGroup("Jars")) {
        LeaveGroup("Jars");
    }
}

// Returns a bare jar: neither Init nor Setup runs here, so it has no models yet, and the caller
// takes over the pointer.
cBody* ceJar::Spawn(const cString& spawnName) {
    ceJar* entity = NEW ceJar();
    entity->SetName(spawnName);
    return entity;
}

// Builds everything that does not depend on the species; the glass comes from Setup. Setup tests
// label and honey for null, so it can also run before this.
void ceJar::Init() {
    honey = NewChildModel(this);
    honey->LoadModel(1.0f, 0xFFFFFFFFu, "Props/honey");
    honey->SetMaterialByName("SYSTEM/blendedlighted");
    honey->LoadAnimation(0, false, 1.0f, "Props/honey");
    // The honey animation serves as a gauge: it is never played here, Update sets its time from
    // the fill level.
    honey->SetAnimationTime(0, 0.0f);
    honey->SetColor(FAINT_WHITE);
    honey->InvalidateSkins();

    label = NEW cSprite();
    label->SetSize(3.0f, 3.0f);
    label->SetColor(0xA0FFFFFFu);
    label->SetMaterialByName(0, "SYSTEM/yblendednormal");
    label->SetTextureByName(0, "gui/main/flower_icon_00_a", 0);
    label->Build();
    label->SetPosition(-1.0f, 0.0f, -17.0f);
    // The label stays hidden until the jar reaches its stop or ShowLabelForState finds it called
    // or standing after a load.
    label->SetColor(CLEAR_WHITE);
    label->SetVisible(false);
    AddModel(label);

    cap = NewChildModel(this);
    cap->LoadModel(1.0f, 0xFFFFFFFFu, "Props/jar_cap");
    cap->SetMaterialByName("SYSTEM/blendedlighted");
    cap->SetColor(FAINT_WHITE);

    if (cGameWorld* world = CurrentWorld()) {
        sparks.AddSystem(world->FindParticleSystem("ps_gravityspark"));
    }
    // Nothing flows continuously; the sparks come from the Burst in Complete.
    sparks.SetRate(0.0f);
    sparks.SetFrameRange0To3();

    SetRadius(4.5f);
    JoinGroup("Jars");
    cpSphere::Init();
}

// The jar keeps handles instead of pointers to its waypoints and resolves them at each use. The
// result can be null, and StepConveyor and UpdateProperty both test for that.
cBody* ceJar::GetCurrentWaypoint() const {
    cGameWorld* world = CurrentWorld();
    return world ? world->Resolve(currentWaypoint) : nullptr;
}

cBody* ceJar::GetTargetWaypoint() const {
    cGameWorld* world = CurrentWorld();
    return world ? world->Resolve(targetWaypoint) : nullptr;
}

// The waypoint may be null: StepConveyor passes the missing connection at the end of the track,
// and CommitProperty a name that was not found.
void ceJar::SetWaypoint(cEntityHandle& slot, cBody* waypoint) {
    cGameWorld* world = CurrentWorld();
    slot = world ? world->GetHandle(waypoint) : cEntityHandle();
}

// The first member with the id decides: if it is not a cBody the result is null, and the search
// does not go on.
cBody* ceJar::FindStartWaypoint(int jarWaypointId) const {
    cNamedList<cModule>* group = cGroup::MembersOf("WayPoints");
    if (!group) {
        return nullptr;
    }
    cNamedList<cModule>& members = *group;
    for (int i = 0; i < members.GetCount(); ++i) {
        if (JarWaypointId(members[i]) == jarWaypointId) {
            return dynamic_cast<cBody*>(members[i]);
        }
    }
    return nullptr;
}

// Gives the jar its place and species, with -1 as index for the fixed mix position and -1 as kind
// for the mix model. It overwrites state and, for a conveyor jar, both waypoints, so saved values
// for these only survive if they are applied after it. A repeat of the same pair changes nothing,
// which keeps a moving jar from being sent back to its start.
void ceJar::Setup(int index, int kind) {
    if (index == jarIndex && kind == flowerKind) {
        return;
    }
    if (glass) {
        glass->Clear();
        RemoveChild(glass);
        delete glass;
        glass = nullptr;
    }
    jarIndex = index;
    flowerKind = kind;
    glass = NewChildModel(this);
    cString modelName = "Props/jar_mix";
    if (kind != -1) {
        char digits[16];
        // Model names count from 1 and kinds from 0: kind 0 loads "Props/jar_01".
        std::snprintf(digits, sizeof(digits), "%02d", kind + 1);
        modelName = cString("Props/jar_") + digits;
    }
    glass->LoadModel(1.0f, 0xFFFFFFFFu, modelName);
    glass->SetMaterialByName("SYSTEM/x_glass_01");
    glass->SetMaterialByGroupName("label", "SYSTEM/lighted");
    glass->SetColor(0xA0A0A0A0u);
    if (kind != -1 && label) {
        // A saved species outside 0-7 gives a jar without an icon.
        if (ceFlower* species = SpeciesEntry(kind)) {
            label->SetAllTexturesByName(species->GetStringProperty("Icon"), 0);
        }
    }
    if (index == -1) {
        SetPosition(cVector(22.5f, 22.5f, -6.5f));
        // A conveyor jar whose start waypoint is not found keeps its position and state;
        // StepConveyor searches for the start again once the jar is called.
        state = STATE_MIX;
    } else if (cBody* start = FindStartWaypoint(index + 1)) {
        SetPosition(start->GetPosition());
        SetWaypoint(currentWaypoint, start);
        targetWaypoint = cEntityHandle();
        state = STATE_PARKED;
        glass->SetBusy(true);
        if (honey) {
            honey->SetBusy(true);
        }
    }
    SetDirection(cVector(-1.0f, 1.0f, 0.0f));
}

// A portion for a full jar starts a new filling: the sixth lands in slot 0 and leaves fillLevel at
// 1. If Update has not yet capped the full jar, Complete runs first, since Empty would otherwise
// wipe the honey before it was counted.
void ceJar::AddHoney(int kind) {
    if (fillLevel >= SLOTS) {
        if (!capped) {
            Complete();
        }
        Empty();
    }
    if (fillLevel < 0) {
        fillLevel = 0;
    }
    honeyKinds[fillLevel] = kind;
    ++fillLevel;
}

// Clearing capped is what allows the next filling to be completed and paid.
void ceJar::Empty() {
    for (int32_t& kind : honeyKinds) {
        kind = -1;
    }
    fillLevel = 0;
    capped = false;
    if (cap) {
        cap->FadeToColor(CLEAR_WHITE, 1.0f);
    }
}

// Only switches the state; Update then moves the jar. StepConveyor halts at the stop for
// STATE_CALLED alone, so a leaving jar passes it and runs to the end of the track.
void ceJar::Dismiss() {
    state = STATE_LEAVING;
    if (label) {
        label->FadeToColor(CLEAR_WHITE, 1.0f);
    }
}

// Meant for a full jar, since all slots are read: an unfilled -1 would count as one more kind.
// Kinds 2, 2, 5, 2, 7 give a variety of 3.
void ceJar::HoneyWorth(int& sum, int& variety) const {
    sum = 0;
    variety = 0;
    for (int i = 0; i < SLOTS; ++i) {
        if (ceFlower* species = SpeciesEntry(honeyKinds[i])) {
            // Each portion is cut to a whole number before adding: five portions of Value 17 give
            // 5 * 3 = 15, not 17.
            sum += TruncateToInt(species->GetProperty("Value") / 5.0f);
        }
        bool seen = false;
        for (int j = 0; j < i; ++j) {
            seen = seen || honeyKinds[j] == honeyKinds[i];
        }
        variety += seen ? 0 : 1;
    }
}

// Multiplies the sum by a factor for variety and extends text in place. The text ends in the money
// sign and colour codes, so the caller must append the amount directly after it.
int ceJar::MixBonus(cLevel* level, const cVector& where, int sum, int variety, cString& text) const {
    struct cBonus {
        const char* line;
        const char* colour;  // the text's colour escape
        const char* textId;  // null: no bonus line
        int factor;
        uint32_t light;
        float intensity;
    };
    static const cBonus BONUSES[] = {
        {"bonusspot 1 1", "0", nullptr, 1, 0xFFFFC040u, 4.0f},
        {"bonusspot 2 1", "c", "SCORE_DELICIOUSBONUS", 2, 0xFF00FFFFu, 4.0f},
        {"bonusspot 3 1", "m", "SCORE_PREMIUMBONUS", 3, 0xFFFF00FFu, 5.0f},
        {"bonusspot 4 1", "r", "SCORE_UNBVBBONUS", 4, 0xFFFF0000u, 6.0f},
    };
    // Variety 1 or 2 takes row 0, then 3, 4 and 5 take rows 1, 2 and 3. A sum of 15 with four
    // kinds thus pays 3 * 15 = 45. Variety cannot exceed SLOTS, which keeps the index inside the
    // table; more slots would need more rows.
    const cBonus& bonus = BONUSES[variety >= 3 ? variety - 2 : 0];
    // The bonus spot needs a running level.
    if (level) {
        level->Execute(bonus.line);
    }
    if (bonus.textId) {
        text = text + "\n#C" + bonus.colour;
        text = text + (gInterpreter ? gInterpreter->GetText(bonus.textId) : cString(bonus.textId));
    }
    text = text + "\n#Ca#ca$#C" + bonus.colour + "#c0";
    FlashExplosion(CurrentWorld(), where, bonus.light, bonus.intensity);
    return bonus.factor * sum;
}

// The money is credited before the pop-up is tried, so a missing world or a failed spawn costs
// only the text. Both jar types add to LevelMoney, then the statistics are split by flowerKind.
void ceJar::Pay(cLevel* level, cProfile* profile, const cVector& where, int money, const cString& text) {
    const float paid = static_cast<float>(money);
    AddToNumber(level, "LevelMoney", paid);
    AddToNumber(profile, "TrophyValue3", paid);
    cGameWorld* world = CurrentWorld();
    if (ceTextHolder* popUp =
            world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr) {
        popUp->Show(true, 2, 1.0f, 4.0f, 1.0f, true, where + cVector(0.0f, 0.0f, -6.0f), text, 2.5f,
                    0xCFFF6040u, 0xFFFFFF40u);
        popUp->SetVelocity(cVector(0.0f, 0.0f, -1.0f));
    }
    if (flowerKind == -1) {
        AddToNumber(level, "Stat_MixMoney", paid);
        AddToNumber(level, "Stat_MixMade", 1.0f);
    } else {
        AddToNumber(level, "Stat_OrderMoney", paid);
    }
}

// Counts, celebrates and pays one filling. It does not set capped itself, so each caller must
// prevent a second run: Update sets the flag right after, and AddHoney empties the jar.
void ceJar::Complete() {
    cLevel* level = RunningLevel();
    cProfile* profile = CurrentProfile();
    cString text = gInterpreter ? gInterpreter->GetText("SCORE_COMPLETED") : cString("SCORE_COMPLETED");
    AddToNumber(profile, "TrophyValue2", 1.0f);

    int sum = 0;
    int variety = 0;
    HoneyWorth(sum, variety);
    // TrophyValue4 holds the best variety so far, so a lower one must not replace it.
    if (profile && static_cast<float>(variety) > profile->GetProperty("TrophyValue4")) {
        profile->SetProperty("TrophyValue4", 0, static_cast<float>(variety));
    }

    int money = sum;
    const cVector where = GetPhysicsPosition();
    if (flowerKind == -1) {
        if (level) {
            level->CompleteTutorialStep("HINT_ARROW_FILLMIXJAR");
        }
        money = MixBonus(level, where, sum, variety, text);
    } else {
        if (level) {
            level->CompleteTutorialStep("HINT_ARROW_FILLORDER");
        }
        FlashExplosion(CurrentWorld(), where, 0xFFFFC040u, 4.0f);
        text += "\n#Ca#ca$#C0#c0";
        if (label) {
            label->FadeToColor(0x40FFFFFFu, 1.0f);
        }
    }
    text = text + cString(money, 0);

    sparks.SetSource(where + cVector(0.0f, 0.0f, -2.0f), 3.0f);
    sparks.SetVelocity(cVector(0.0f, 0.0f, -14.0f), 12.0f, cpeSimplePointEmitter::SPREAD_BALL);
    sparks.Burst(150);
    PlayEffect("sfx/event_jar", 1.0f, 0.0f, 1.0f);

    if (!level || !(level->GetProperty("DayTime") > 0.0f)) {
        return;  // after the day nothing is paid, and no pop-up is made that would never show
    }
    Pay(level, profile, where, money, text);
}

// Moves the jar one step from waypoint to waypoint along connection 0. Update calls it only for a
// called or leaving jar. With no current waypoint, after a full round or a failed lookup, the jar
// is put back at its start.
void ceJar::StepConveyor(float dt) {
    cBody* current = GetCurrentWaypoint();
    if (!current) {
        current = FindStartWaypoint(jarIndex + 1);
        if (current) {
            SetWaypoint(currentWaypoint, current);
            SetPosition(current->GetPosition());
            targetWaypoint = cEntityHandle();
        }
    }
    cBody* target = GetTargetWaypoint();
    if (current && !target) {
        target = current->GetConnection(0);
        SetWaypoint(targetWaypoint, target);
        // The end of the track: the jar parks and is emptied, ready to be called again. Clearing
        // currentWaypoint makes the next call begin at the start waypoint.
        if (!target) {
            speed = 0.0f;
            currentWaypoint = cEntityHandle();
            state = STATE_PARKED;
            Empty();
            return;
        }
    }
    // Only this jar handles the belt's sounds and texture. All jars share one belt material, so
    // with several moving it would scroll several times per update.
    const bool soundJar = jarIndex == 2;
    if (soundJar) {
        if (!loopChannel) {
            // The loop starts silent and is faded through soundLevel, which takes one second from
            // 0 to 1 or back.
            loopChannel = gSoundManager
                              ? gSoundManager->PlaySound("sfx/item_conveyor_loop2", 0.0f, -0.6f, 1.0f, true)
                              : nullptr;
            soundLevel = 0.0f;
        } else {
            soundLevel += conveyorRunning ? dt : -dt;
            soundLevel = soundLevel < 0.0f ? 0.0f : (soundLevel > 1.0f ? 1.0f : soundLevel);
            loopChannel->SetVolume(soundLevel);
        }
    }
    if (!current || !target) {
        return;
    }
    const cVector p = GetPhysicsPosition();
    const cVector D = target->GetPosition() - p;
    const float d = D.Length();
    // Jar 0 starts at id 1 and stops at id 4; jar 2 starts at 3 and stops at 6.
    const bool atStop = JarWaypointId(target) == jarIndex + 4;
    cVector step;
    // Waypoints the jar merely passes are taken at full pace; it brakes only within 4 units of its
    // stop or of the last waypoint.
    if ((!atStop && target->GetConnection(0)) || d > 4.0f) {
        if (soundJar && !conveyorRunning) {
            PlayEffect("sfx/item_conveyor_start", 1.0f, -0.6f, 1.3f);
            conveyorRunning = true;
        }
        // The test avoids a division by zero when the jar is exactly on its target.
        step = d > 0.0f ? D * (1.0f / d) : cVector();
    } else {
        if (soundJar && conveyorRunning) {
            PlayEffect("sfx/item_conveyor_stop", 1.0f, -0.6f, 1.3f);
            conveyorRunning = false;
        }
        // At 4 units this step has length 1, the same as the cruising step, so braking sets in
        // without a jolt. Shrinking from 4 to 0.25 takes about 1.1 seconds at full speed, just
        // enough for the loop sound to fade out.
        step = D * 0.25f;
    }
    // speed climbs by 1 per second, so the jar needs a second to reach its full 10 units per
    // second.
    speed = speed >= 1.0f ? 1.0f : speed + dt;
    SetPosition(p + step * (dt * 10.0f * speed));
    if (soundJar) {
        cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
        cMaterial* belt = resources ? resources->FindMaterial("SYSTEM/a_conveyor_01", false) : nullptr;
        if (cStageState* stage = belt ? belt->GetStageState(0) : nullptr) {
            stage->transformFlags = 2;
            float& offsetU = stage->matrix[8];
            offsetU -= step.Length() * dt * 0.15f * speed;
            // Wraps the offset so that it stays between 0 and 1 however long the belt runs.
            if (offsetU < 0.0f) {
                offsetU += 1.0f;
            }
        }
    }
    // d is the distance before this step's move. At 60 updates a second a full step is about 0.17,
    // which fits the 0.25 window on either side of a waypoint; a longer step or a smaller window
    // could carry the jar past it.
    if (d < 0.25f) {
        // A standing jar keeps this target, so after Dismiss the next step arrives here again and
        // goes on to the following waypoint.
        if (atStop && state == STATE_CALLED) {
            speed = 0.0f;
            state = STATE_STANDING;
            if (label) {
                label->FadeToColor(0xCFFFFFFFu, 1.0f);
                label->SetVisible(true);
            }
        } else {
            currentWaypoint = targetWaypoint;
            targetWaypoint = cEntityHandle();
        }
    }
}

// Moves the jar first, then matches honey, glass and cap to its state, and hands over to the
// physics base last. Payment for a full jar normally starts here.
void ceJar::Update(float dt, float modelDt) {
    age += dt;
    const bool parked = state == STATE_PARKED;
    if (glass) {
        glass->SetBusy(parked);
    }
    if (honey) {
        honey->SetBusy(parked);
    }
    if (state == STATE_CALLED || state == STATE_LEAVING) {
        StepConveyor(dt);
    }
    if (honey) {
        const int shown = fillLevel < SLOTS ? (fillLevel > 0 ? fillLevel : 0) : SLOTS;
        const float L = static_cast<float>(shown);
        if (std::fabs(shownLevel - 0.25f * L) > 0.05f) {
            shownLevel += 2.0f * dt * (0.2f * L - shownLevel);
        }
        // The first portion maps to time 0 and shows through the colour change alone. Three
        // portions (0.6) give 0.4 * 10 / 15 / 0.8 * 5, about 1.67, and a full jar (1.0) gives
        // about 3.33.
        const float fill = shownLevel - 0.2f > 0.0f ? shownLevel - 0.2f : 0.0f;
        honey->SetAnimationTime(0, fill * 10.0f / 15.0f / 0.8f * 5.0f);
        honey->FadeToColor(fillLevel == 0 ? FAINT_WHITE : 0xFFFFFFFFu, 0.5f);
        honey->InvalidateSkins();
    }
    if (glass) {
        cLevel* level = RunningLevel();
        cGame* game = cGame::GetGame();
        // In a menu level, once loading is over, the glass colour is left as it stands.
        const bool menuBackdrop = level && level->GetStringProperty("Type") == "menu" && game &&
                                  game->GetCurrentState() != cGame::STATE_LOADING;
        if (!menuBackdrop) {
            if (hovered) {
                glass->FadeToColor(0xFFFFFFFFu, 0.2f);
            } else {
                glass->FadeToColor(0xA0A0A0A0u, 0.5f);
            }
        }
    }
    if (fillLevel >= SLOTS) {
        if (!capped) {
            Complete();
            // Without this latch the full jar would be paid again on every update.
            capped = true;
            if (cap) {
                cap->FadeToColor(0xFFFFFFFFu, 1.0f);
            }
        }
        // A full mix jar is shown for 5 seconds and then empties itself. An order jar stays full
        // until it has left the track or another portion arrives.
        if (capped && flowerKind == -1 && fillLevel == SLOTS) {
            mixTimer += dt;
            if (mixTimer > 5.0f) {
                mixTimer = 0.0f;
                Empty();
            }
        } else {
            mixTimer = 0.0f;
        }
    } else {
        mixTimer = 0.0f;
    }
    // The hover lasts for one update: whoever sets it has to set it again before the next.
    hovered = false;
    cPhysicsEntity::Update(dt, modelDt);
}

// The label's colour depends on state and capped together, so the commits of both rows call this;
// whichever comes last gets it right.
void ceJar::ShowLabelForState() {
    if ((state == STATE_CALLED || state == STATE_STANDING) && label) {
        label->FadeToColor(capped ? 0x40FFFFFFu : 0xCFFFFFFFu, 1.0f);
        label->SetVisible(true);
    }
}

// Copies the jar's running values into the property, the reverse of CommitProperty. A CUSTOM row
// needs a case in both; other ids go to the base class.
void ceJar::UpdateProperty(cProperty* property) {
    const int id = property->GetId();
    if (id >= PROP_SAVE_HONEYINDICES0 && id < PROP_SAVE_HONEYINDICES0 + SLOTS) {
        property->SetValue(0, static_cast<float>(honeyKinds[id - PROP_SAVE_HONEYINDICES0]));
        return;
    }
    switch (id) {
        case PROP_SAVE_STATE:
            property->SetValue(0, static_cast<float>(state));
            return;
        case PROP_SAVE_FLOWERINDEX:
            property->SetValue(0, static_cast<float>(flowerKind));
            return;
        case PROP_SAVE_DISCRETELEVEL:
            property->SetValue(0, static_cast<float>(fillLevel));
            return;
        case PROP_SAVE_CAPPED:
            property->SetValue(0, capped ? 1.0f : 0.0f);
            return;
        case PROP_SAVE_CURRENTWAYPOINT:
        case PROP_SAVE_TARGETWAYPOINT: {
            // A waypoint is stored by name, and an absent one as empty text.
            cBody* waypoint = id == PROP_SAVE_CURRENTWAYPOINT ? GetCurrentWaypoint() : GetTargetWaypoint();
            property->SetText(waypoint ? waypoint->GetName() : cString());
            return;
        }
        default:
            cpSphere::UpdateProperty(property);
    }
}

void ceJar::CommitProperty(cProperty* property) {
    const int id = property->GetId();
    const float v = property->GetValue(0);
    if (id >= PROP_SAVE_HONEYINDICES0 && id < PROP_SAVE_HONEYINDICES0 + SLOTS) {
        honeyKinds[id - PROP_SAVE_HONEYINDICES0] = TruncateToInt(v);
        return;
    }
    switch (id) {
        case PROP_SAVE_STATE:
            state = TruncateToInt(v);
            ShowLabelForState();
            return;
        case PROP_SAVE_FLOWERINDEX:
            // Uses the jarIndex held at this moment, so the saved index has to be in place before
            // the species. State and waypoints must follow, because Setup resets them.
            Setup(jarIndex, TruncateToInt(v));
            return;
        case PROP_SAVE_DISCRETELEVEL: {
            // A damaged saved level would index past the honey kinds.
            const int32_t level = TruncateToInt(v);
            fillLevel = level < 0 ? 0 : (level > SLOTS ? SLOTS : level);
            return;
        }
        case PROP_SAVE_CAPPED:
            // Restoring the flag keeps a jar saved full from being completed and paid a second
            // time after loading.
            capped = v != 0.0f;
            if (capped && cap) {
                cap->FadeToColor(0xFFFFFFFFu, 1.0f);
            }
            ShowLabelForState();
            return;
        case PROP_SAVE_CURRENTWAYPOINT:
        case PROP_SAVE_TARGETWAYPOINT: {
            cGameWorld* world = CurrentWorld();
            if (!world) {
                return;
            }
            // The lookup finds only waypoints already in the world. If the current one is missing,
            // StepConveyor begins again at the start.
            cBody* waypoint = dynamic_cast<cBody*>(world->FindChild(property->GetText()));
            SetWaypoint(id == PROP_SAVE_CURRENTWAYPOINT ? currentWaypoint : targetWaypoint, waypoint);
            return;
        }
        default:
            cpSphere::CommitProperty(property);
    }
}
