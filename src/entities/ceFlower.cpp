// ceFlower: the flower bed entity: species loads, the life cycle, deliveries, clicks and the bee
// dispatch, removal, nectar, seeds, bonus spots, defence and the bed's icons and tints.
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

using Row = cPropertyRow;
// The bed's properties in their order: the species values its species script sets, kept in the
// properties, then the running state of a saved world.
const cPropertyRow PROPERTIES[] = {
    Row::Number("ScaleFactor", ceFlower::PROP_SCALEFACTOR, Row::STORED),
    Row::Text("Model", ceFlower::PROP_MODEL, Row::STORED),
    Row::Text("PostModel", ceFlower::PROP_POSTMODEL, Row::STORED),
    Row::Text("NameText", ceFlower::PROP_NAMETEXT, Row::STORED),
    Row::Text("DescText", ceFlower::PROP_DESCTEXT, Row::STORED),
    Row::Text("DescTextB", ceFlower::PROP_DESCTEXTB, Row::STORED),
    Row::Text("Icon", ceFlower::PROP_ICON, Row::STORED),
    Row::Text("Color", ceFlower::PROP_COLOR, Row::CUSTOM),
    Row::Number("CompostNeed", ceFlower::PROP_COMPOSTNEED, Row::STORED),
    Row::Number("WaterNeed", ceFlower::PROP_WATERNEED, Row::STORED),
    Row::Number("RewaterNeed", ceFlower::PROP_REWATERNEED, Row::STORED),
    Row::Number("Nectars", ceFlower::PROP_NECTARS, Row::STORED),
    Row::Number("ExtraSeedChance", ceFlower::PROP_EXTRASEEDCHANCE, Row::STORED),
    Row::Number("Value", ceFlower::PROP_VALUE, Row::STORED),
    Row::Number("GrowTime", ceFlower::PROP_GROWTIME, Row::STORED),
    Row::Number("WaterTime", ceFlower::PROP_WATERTIME, Row::STORED),
    Row::Number("WaterMidTime", ceFlower::PROP_WATERMIDTIME, Row::STORED),
    Row::Number("NectarMidTime", ceFlower::PROP_NECTARMIDTIME, Row::STORED),
    Row::Number("Bloomings", ceFlower::PROP_BLOOMINGS, Row::STORED),
    Row::Member("Save_State", ceFlower::PROP_SAVE_STATE, &ceFlower::state),
    Row::Number("Save_FlowerIndex", ceFlower::PROP_SAVE_FLOWERINDEX, Row::CUSTOM, 0.0f, 100),
    Row::Member("Save_WateringsLeft", ceFlower::PROP_SAVE_WATERINGSLEFT, &ceFlower::wateringsLeft),
    Row::Member("Save_CompostLeft", ceFlower::PROP_SAVE_COMPOSTLEFT, &ceFlower::compostLeft),
    Row::Member("Save_WaterMidTimer", ceFlower::PROP_SAVE_WATERMIDTIMER, &ceFlower::needTimer),
    Row::Member("Save_WaterTimerMax", ceFlower::PROP_SAVE_WATERTIMERMAX, &ceFlower::waterTimerMax),
    Row::Member("Save_WaterTimer", ceFlower::PROP_SAVE_WATERTIMER, &ceFlower::waterTimer),
    Row::Member("Save_GrowTimer", ceFlower::PROP_SAVE_GROWTIMER, &ceFlower::growTimer),
    Row::Member("Save_NectarsLeft", ceFlower::PROP_SAVE_NECTARSLEFT, &ceFlower::nectarsLeft),
    Row::Member("Save_NectarMidTimer", ceFlower::PROP_SAVE_NECTARMIDTIMER, &ceFlower::nectarTimer),
    Row::Member("Save_BloomingsLeft", ceFlower::PROP_SAVE_BLOOMINGSLEFT, &ceFlower::bloomingsLeft),
    Row::Number("Save_InstantIndex", ceFlower::PROP_SAVE_INSTANTINDEX, Row::CUSTOM),
    Row::Member("Save_ReloadTimer", ceFlower::PROP_SAVE_RELOADTIMER, &ceFlower::reloadTimer),
    Row::Text("Save_WorkerBeeID", ceFlower::PROP_SAVE_WORKERBEEID, Row::CUSTOM),
    Row::Text("Save_NectarID", ceFlower::PROP_SAVE_NECTARID, Row::CUSTOM),
};

float Frac(float x) {
    return x - std::trunc(x);
}

// White with alpha a (truncated toward zero), or alpha a over the given colour.
uint32_t Alpha(float a, uint32_t rgb = 0xFFFFFFu) {
    const int32_t value = TruncateToInt(a);
    return (static_cast<uint32_t>(value) << 24) + rgb;
}

// The click steps' tutorial calls need a level; a world edited without one skips them.
void CompleteTutorialStep(const char* step) {
    if (cLevel* level = RunningLevel()) {
        level->CompleteTutorialStep(step);
    }
}

// One less; a saved count at the bottom of the range stays there.
void CountDown(int32_t& count) {
    if (count > INT32_MIN) {
        --count;
    }
}

float DistanceSquared(const cVector& a, const cVector& b) {
    const cVector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// ---- references ----

void ceFlower::cEntityRef::Set(cBody* entity) {
    cGameWorld* world = CurrentWorld();
    handle = world ? world->GetHandle(entity) : cEntityHandle();
}

cBody* ceFlower::cEntityRef::Get() const {
    cGameWorld* world = CurrentWorld();
    return world ? world->Resolve(handle) : nullptr;
}

// ---- construction ----

ceFlower::ceFlower()
    : initialised(false), random(plat::GetTickCount()), age(0.0f), yawPhase(0.0f), iconFade(0.0f),
      beeIconProgress(0.0f), attackTimer(0.0f), removal(0.0f), reloadTimer(0.0f), state(STATE_EMPTY),
      flowerIndex(0), compostLeft(0), wateringsLeft(0), needTimer(0.0f), waterTimerMax(0.0f),
      waterTimer(0.0f), growTimer(0.0f), nectarsLeft(0), nectarTimer(0.0f), bloomingsLeft(0),
      instantIndex(-1), gizmoFade(0.0f), colour(DEFAULT_COLOR), bubbles{}, icons{}, stages{}, gizmo(nullptr),
      bin(nullptr), speciesReady(false), loadPending(false), heldBusy(false), weedStartPending(false),
      loadYaw(0.0f) {
    for (float& t : stageFade) {
        t = 0.0f;
    }
    type = TYPE;
    RegisterCommands();
    RegisterProperties(PROPERTIES);
}

ceFlower::~ceFlower() {
    // A species load still queued for this bed must not reach it once it is gone.
    if (GetPendingJobs() > 0 && gEngine && gEngine->GetJobHandler()) {
        gEngine->GetJobHandler()->CancelJobs(this);
    }
    // The spheres stay in the world: they must not name a bed that is gone.
    for (int i = 0; i < 2; ++i) {
        if (ceMouseDetectorSphere* sphere = GetDetector(i)) {
            if (sphere->GetOwner() == this) {
                sphere->SetOwner(nullptr);
            }
        }
    }
    emitter.ClearSystems();
    if (FindGroup("Flowers")) {
        LeaveGroup("Flowers");
    }
}

cBody* ceFlower::Spawn(const cString& spawnName) {
    ceFlower* entity = NEW ceFlower();
    entity->SetName(spawnName);
    return entity;
}

void ceFlower::ExecuteCommand(cCommand* command) {
    cBody::ExecuteCommand(command);
}

int ceFlower::SpeciesInt(const char* name) {
    return TruncateToInt(GetProperty(name));
}

ceBug* ceFlower::GetWorkerBee() const {
    return dynamic_cast<ceBug*>(workerBee.Get());
}

ceCollectible* ceFlower::GetNectar() const {
    return dynamic_cast<ceCollectible*>(nectar.Get());
}

void ceFlower::SetWorkerBee(ceBug* bee) {
    workerBee.Set(bee);
}

ceMouseDetectorSphere* ceFlower::GetDetector(int i) const {
    return i >= 0 && i < 2 ? dynamic_cast<ceMouseDetectorSphere*>(detectors[i].Get()) : nullptr;
}

void ceFlower::PlayEffect(const char* name, float volume, float pitch) const {
    if (gSoundManager) {
        gSoundManager->PlaySound(name, volume, 0.0f, pitch, false);
    }
}

// ---- Init ----

void ceFlower::Init() {
    initialised = true;
    state = STATE_EMPTY;
    for (cAnimatedObject*& stage : stages) {
        stage = NEW cAnimatedObject();
        stage->ClearSaveable();
        AddChild(stage);
        stage->SetParent(this);
    }
    for (cSprite*& ring : bubbles) {
        ring = NEW cSprite();
        ring->SetMaterialByName(0, "SYSTEM/blended");
        ring->SetTextureByName(0, "Particles/bubble_01", 0);
        ring->SetSize(5.0f, 5.0f);
        ring->SetColor(0x00FFFFFFu);
        ring->SetPosition(0.0f, 0.0f, -1.0f);
        ring->SetBillboard(false);
        ring->Build();
        ring->SetVisible(true);
        AddModel(ring);
    }
    struct cIconSetup {
        const char* texture;
        uint32_t colour;
    };
    static const cIconSetup ICON_SETUP[ICONS] = {
        {"gui/main/drop_a_b", 0xCFFFFFFFu},     {"gui/main/drop_a_a", 0x80FFFFFFu},
        {"gui/main/compost_sp_a", 0x80FFFFFFu}, {"gui/main/drop_a_c", 0xFFFFFFFFu},
        {"gui/main/drop_a_pipe", 0xA0FFFFFFu},
    };
    for (int i = 0; i < ICONS; ++i) {
        cSprite* icon = NEW cSprite();
        icon->SetMaterialByName(0, "SYSTEM/yblended");
        icon->SetTextureByName(0, ICON_SETUP[i].texture, 0);
        icon->SetColor(ICON_SETUP[i].colour);
        icon->SetSize(5.0f, 5.0f);
        icon->SetFramesPerRow(1);
        icon->SetFrame(0);
        icon->SetPosition(-1.0f, 0.0f, -11.0f);
        icon->Build();
        AddModel(icon);
        icon->SetVisible(false);
        icons[i] = icon;
    }
    gizmo = NEW cSprite();
    gizmo->SetColor(0xC0FFFFFFu);
    gizmo->SetMaterialByName(0, "SYSTEM/blended");
    gizmo->SetTextureByName(0, "gui/gizmos/instant_01", 0);
    gizmo->SetSize(5.0f, 5.0f);
    gizmo->SetPosition(0.0f, 0.0f, -0.8f);
    gizmo->SetBillboard(false);
    gizmo->Build();
    gizmo->SetVisible(true);
    AddModel(gizmo);

    if (cGameWorld* world = CurrentWorld()) {
        static const char* const NAMES[2] = {"MouseDetector", "MouseDetectorB"};
        static const float RADII[2] = {3.5f, 2.5f};
        for (int i = 0; i < 2; ++i) {
            if (GetDetector(i)) {
                continue;
            }
            ceMouseDetectorSphere* sphere =
                dynamic_cast<ceMouseDetectorSphere*>(world->SpawnEntity(NAMES[i], "MOUSEDETECTORSPHERE"));
            if (!sphere) {
                continue;
            }
            sphere->SetPosition(GetPosition());
            sphere->SetRadius(RADII[i]);
            sphere->SetOwner(this);
            detectors[i].Set(sphere);
        }
        if (cParticleSystem* sparks = world->FindParticleSystem("ps_gravityspark")) {
            emitter.AddSystem(sparks);
        }
        emitter.SetRate(0.0f);
        emitter.SetFrameRange0To3();
    }
    busy = false;
    JoinGroup("Flowers");
}

// ---- properties ----

void ceFlower::UpdateProperty(cProperty* property) {
    const int id = property->GetId();
    switch (id) {
        case PROP_COLOR:
            property->SetText(HexText(colour));
            return;
        case PROP_SAVE_FLOWERINDEX:
            property->SetValue(0, static_cast<float>(flowerIndex));
            return;
        case PROP_SAVE_INSTANTINDEX:
            property->SetValue(0, static_cast<float>(instantIndex));
            return;
        case PROP_SAVE_WORKERBEEID: {
            cBody* bee = workerBee.Get();
            property->SetText(bee ? bee->GetName() : cString());
            return;
        }
        case PROP_SAVE_NECTARID: {
            cBody* drop = nectar.Get();
            property->SetText(drop ? drop->GetName() : cString());
            return;
        }
        default:
            cpSphere::UpdateProperty(property);
    }
}

void ceFlower::CommitProperty(cProperty* property) {
    const int id = property->GetId();
    const int32_t n = TruncateToInt(property->GetValue(0));
    switch (id) {
        case PROP_COLOR:
            colour = cArgument::ReadHex(property->GetText().GetText());
            return;
        case PROP_SAVE_FLOWERINDEX:
            flowerIndex = n;
            if (n >= 0 && n < SPECIES) {
                SetFlowerIndex(n, false);
            }
            return;
        case PROP_SAVE_INSTANTINDEX:
            if (n >= 0 && n <= ROSE) {
                SetInstantIndex(n, true);
            } else {
                instantIndex = n;
            }
            return;
        case PROP_SAVE_WORKERBEEID:
        case PROP_SAVE_NECTARID: {
            cGameWorld* world = CurrentWorld();
            if (!world) {
                return;
            }
            cBody* found = world->FindEntity(property->GetText());
            if (id == PROP_SAVE_WORKERBEEID) {
                workerBee.Set(dynamic_cast<ceBug*>(found));
            } else {
                nectar.Set(dynamic_cast<ceCollectible*>(found));
            }
            return;
        }
        default:
            cpSphere::CommitProperty(property);
    }
}

// ---- species ----

void ceFlower::SetFlowerIndex(int species, bool async) {
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    if (async && jobs && !jobs->IsJobThread()) {
        busy = true;
        heldBusy = true;
        flowerIndex = species;  // stored here, so the job thread leaves a field others read alone
        loadYaw = yawPhase;     // the frames go on turning while the load runs
        loadPending.store(true, std::memory_order_release);
        random.SetSeed(plat::GetTickCount());
        char text[32];
        std::snprintf(text, sizeof(text), "SetFlowerIndex %d", species);
        jobs->AddJob(this, JOB_SETFLOWERINDEX, text);
        if (species == WEED) {
            PlayEffect("sfx/gui_plant", 1.0f, 1.5f);
        }
        return;
    }
    const bool onJobThread = jobs && jobs->IsJobThread();
    const float yaw = onJobThread && loadPending.load(std::memory_order_acquire) ? loadYaw : yawPhase;
    speciesReady.store(false, std::memory_order_release);
    if (flowerIndex != species) {
        flowerIndex = species;
    }
    for (cAnimatedObject* stage : stages) {
        if (stage) {
            stage->ClearSaveable();
            stage->Clear();
        }
    }
    if (gInterpreter) {
        char name[40];
        std::snprintf(name, sizeof(name), "Scripts/Flowers/flower_%02d", species + 1);
        gInterpreter->RunFile(name, this);
    }
    const float scale = GetProperty("ScaleFactor");
    cMaterial* bright =
        gResourceManager ? gResourceManager->FindMaterial("SYSTEM/blendedlightedbright", true) : nullptr;
    for (int k = 0; k < STAGES; ++k) {
        cAnimatedObject* stage = stages[k];
        if (!stage) {
            continue;
        }
        cString model;
        if (k == 0) {
            model = GetStringProperty("PostModel");
            stage->LoadModel(0.7f, 0xFFFFFFFFu, model);
        } else {
            char suffix[8];
            std::snprintf(suffix, sizeof(suffix), "_%02d", k);
            model = GetStringProperty("Model") + suffix;
            stage->LoadModel(scale, 0xFFFFFFFFu, model);
        }
        stage->LoadAnimation(0, false, 2.0f, model);
        if (k == 3 && species > 5) {
            stage->LoadAnimation(1, false, 2.0f, model + "_shoot");
        }
        cMatrix pose;
        pose.SetRotationEuler(-PI / 2.0f, 0.0f, 0.0f);
        pose.RotateY(yaw);
        stage->SetLocalMatrix(pose);
        if (bright) {
            stage->SetMaterial(bright);
        }
        stage->SetMaterialByGroupName("shadow", "SYSTEM/blended");
        stage->PlayAnimation(0);
        stage->SetColor(0x0E808080u);
        stage->SetBusy(true);
        stage->ClearSaveable();
        stage->SetPosition(0.0f, 0.0f, species == WEED ? -1.0f : 0.0f);
    }
    SetDirection(cVector(1.0f, 0.0f, 0.0f));
    if (species == WEED) {
        // A queued load hands the weed's start to the main thread, which reads these fields.
        if (onJobThread && loadPending.load(std::memory_order_acquire)) {
            weedStartPending = true;
        } else {
            StartWeed();
        }
    }
    // A queued load leaves the busy flag to the main thread, which reads it every frame.
    if (!onJobThread) {
        busy = false;
        heldBusy = false;
    }
    speciesReady.store(true, std::memory_order_release);
    loadPending.store(false, std::memory_order_release);
}

void ceFlower::StartWeed() {
    state = STATE_GROWING;
    RestartStage(1);
    wateringsLeft = SpeciesInt("WaterNeed");
    compostLeft = 0;
    needTimer = GetProperty("WaterMidTime");
    waterTimer = waterTimerMax = GetProperty("WaterTime");
    workerBee.Clear();
    growTimer = GetProperty("GrowTime");
}

void ceFlower::RunJob(cJob* job) {
    if (job->GetId() == JOB_SETFLOWERINDEX && job->GetArgumentCount() > 0) {
        SetFlowerIndex(TruncateToInt(job->GetArgument(0)->GetFloat()), false);
    }
}

void ceFlower::SpawnWeed() {
    if (state == STATE_EMPTY) {
        SetFlowerIndex(WEED, true);
    }
}

void ceFlower::RestartStage(int k) {
    if (cAnimatedObject* stage = GetStageModel(k)) {
        stage->PlayAnimation(0);
    }
}

// ---- deliveries ----

void ceFlower::ReceiveCollectible() {
    if (state != STATE_EMPTY && state != STATE_PLANNED) {
        return;
    }
    if (flowerIndex == instantIndex) {
        InstantBloom();
    } else {
        state = STATE_GROWING;
        RestartStage(1);
        compostLeft = SpeciesInt("CompostNeed");
        wateringsLeft = SpeciesInt("WaterNeed");
        needTimer = GetProperty("WaterMidTime");
        waterTimer = waterTimerMax = GetProperty("WaterTime");
        growTimer = GetProperty("GrowTime");
    }
    workerBee.Clear();
    instantIndex = -1;
}

void ceFlower::StartWater() {
    needTimer = GetProperty("WaterMidTime");
    waterTimer = waterTimerMax = GetProperty("WaterTime");
}

void ceFlower::ReceiveWater() {
    if (wateringsLeft != 0) {
        CountDown(wateringsLeft);
        StartWater();
    }
    workerBee.Clear();
}

void ceFlower::ReceiveCompost() {
    if (compostLeft != 0) {
        CountDown(compostLeft);
        StartWater();
    }
    workerBee.Clear();
}

ceCollectible* ceFlower::TakeNectar() {
    ceCollectible* drop = GetNectar();
    nectar.Clear();
    workerBee.Clear();
    if (cAnimatedObject* stage = GetCurrentStageModel()) {
        stage->PlayAnimation(0);
    }
    if (nectarsLeft > 0) {
        nectarTimer = GetProperty("NectarMidTime");
    }
    return drop;
}

void ceFlower::ClearBed() {
    if (ceCollectible* drop = GetNectar()) {
        drop->Kill();
    }
    nectar.Clear();
    state = STATE_EMPTY;
    stageFade[0] = 0.0f;
    compostLeft = wateringsLeft = 0;
    waterTimer = waterTimerMax = 0.0f;
    workerBee.Clear();
}

void ceFlower::CancelJob() {
    if (state == STATE_PLANNED) {
        state = STATE_EMPTY;
        stageFade[0] = 0.0f;
        workerBee.Clear();
        waterTimer = waterTimerMax = 0.0f;
        return;
    }
    if (ceBug* bee = GetWorkerBee()) {
        bee->CancelCommandsFor(this, false);
    }
    workerBee.Clear();
}

cString ceFlower::GetStatusText() const {
    auto text = [](const char* id) { return gInterpreter ? gInterpreter->GetText(id) : cString(id); };
    auto two = [&](const char* a, const char* b) { return text(a) + "\n" + text(b); };
    const bool bee = GetWorkerBee() != nullptr;
    if (needTimer == 0.0f && compostLeft != 0) {
        return bee ? two("FLOWERSTATE_NEEDSCOMPOST", "FLOWERSTATE_COMPOST")
                   : text("FLOWERSTATE_NEEDSCOMPOST");
    }
    if (NeedsWater()) {
        return bee ? two("FLOWERSTATE_NEEDSWATER", "FLOWERSTATE_WATERING") : text("FLOWERSTATE_NEEDSWATER");
    }
    switch (state) {
        case STATE_BLOOMING:
            return bee ? two("FLOWERSTATE_BLOOMING", "FLOWERSTATE_GATHER") : text("FLOWERSTATE_BLOOMING");
        case STATE_GROWING:
        case STATE_GROWN:
            return text("FLOWERSTATE_GROWING");
        case STATE_PLANNED:
            return text("FLOWERSTATE_PLANNED");
        case STATE_WITHERED:
            return text("FLOWERSTATE_WITHERED");
        case STATE_DROOPING:
            return bloomingsLeft != 0 ? text("FLOWERSTATE_DROOPING")
                                      : two("FLOWERSTATE_DROOPING", "FLOWERSTATE_SEED");
        default:
            return cString();
    }
}

// ---- life cycle ----

bool ceFlower::IsRaining() const {
    cLevel* level = RunningLevel();
    return level && level->IsRaining();
}

void ceFlower::Bloom() {
    CountDown(bloomingsLeft);
    state = STATE_BLOOMING;
    reloadTimer = 3.0f;
    RestartStage(3);
    nectarTimer = GetProperty("NectarMidTime");
    nectarsLeft = SpeciesInt("Nectars");
}

void ceFlower::DryOut(int newState, uint32_t topColour) {
    waterTimer = waterTimerMax = growTimer = 0.0f;
    wateringsLeft = compostLeft = 0;
    state = newState;
    workerBee.Clear();
    if (newState == STATE_EMPTY) {
        stageFade[0] = 0.0f;
    }
    cGameWorld* world = CurrentWorld();
    if (world) {
        cGameInterface* hud = world->GetGameInterface();
        if (hud && !hud->IsHintBoxBusy()) {
            hud->SetHintText(3, "HINT_BOX_DRYED");
        }
    }
    PopUp("GUI_DRYEDOUT", cVector(0.0f, 0.0f, -7.0f), topColour, 0xCFFF8080u, cVector(0.0f, 0.0f, 1.0f));
    PlayEffect("sfx/item_flower_fail", 1.0f, 1.0f);
}

void ceFlower::Wither(float speed) {
    waterTimer = waterTimerMax = growTimer = 0.0f;
    wateringsLeft = compostLeft = 0;
    state = STATE_WITHERED;
    workerBee.Clear();
    if (cAnimatedObject* last = GetStageModel(5)) {
        last->SetAnimationSpeed(0, speed);
        last->PlayAnimation(0);
    }
}

void ceFlower::LifeCycle(float dt) {
    const bool raining = IsRaining();
    auto countDown = [&](float& t) {
        t -= dt;
        if (raining) {
            t -= 2.0f * dt;
        }
    };
    // The need timer before a watering; the drooping plant asks only once it is below 0.
    auto waterNeedStep = [&](bool belowZero, float pitch) {
        countDown(needTimer);
        if (belowZero ? needTimer < 0.0f : needTimer <= 0.0f) {
            needTimer = 0.0f;
            if (waterTimer != 0.0f && flowerIndex != WEED) {
                PlayEffect("sfx/item_flower_needwater", 0.5f, pitch);
            }
        }
    };
    switch (state) {
        case STATE_GROWING:
            if (compostLeft != 0) {
                if (needTimer != 0.0f) {
                    countDown(needTimer);
                    if (needTimer <= 0.0f) {
                        needTimer = 0.0f;
                        PlayEffect("sfx/gui_click", 0.7f, 0.4f);
                    }
                }
            } else if (wateringsLeft != 0) {
                if (needTimer != 0.0f) {
                    waterNeedStep(false, 0.5f);
                } else if (waterTimer != 0.0f) {
                    waterTimer -= dt;
                    if (raining) {
                        ReceiveWater();
                    }
                    if (waterTimer <= 0.0f) {
                        DryOut(STATE_EMPTY, 0x90FF0000u);
                    }
                }
            } else {
                if (growTimer != 0.0f) {
                    countDown(growTimer);
                }
                if (growTimer <= 0.0f) {
                    growTimer = 0.0f;
                    state = STATE_GROWN;
                    RestartStage(2);
                    wateringsLeft = SpeciesInt("RewaterNeed");
                    needTimer = GetProperty("WaterMidTime");
                    waterTimer = GetProperty("WaterTime");
                    bloomingsLeft = SpeciesInt("Bloomings");
                    waterTimerMax = waterTimer;
                }
            }
            return;
        case STATE_GROWN:
            if (wateringsLeft != 0) {
                if (needTimer != 0.0f) {
                    waterNeedStep(false, 0.5f);
                } else if (waterTimer != 0.0f) {
                    waterTimer -= dt;
                    if (raining || flowerIndex == WEED) {
                        ReceiveWater();
                    }
                    if (waterTimer <= 0.0f) {
                        Wither(1.0f);
                        DryOut(STATE_WITHERED, 0x90800000u);
                    }
                }
            } else {
                Bloom();
            }
            return;
        case STATE_BLOOMING:
            if (flowerIndex == CACTUS) {
                DefendCactus(dt);
            } else if (flowerIndex == ROSE) {
                DefendRose(dt);
            }
            if (HasNectar()) {
                return;
            }
            if (nectarTimer == 0.0f) {
                if (nectarsLeft <= 0 || flowerIndex == WEED) {
                    state = STATE_DROOPING;
                    RestartStage(4);
                    RestartStage(5);
                    wateringsLeft = SpeciesInt("RewaterNeed");
                    needTimer = GetProperty("WaterMidTime");
                    waterTimer = waterTimerMax = GetProperty("WaterTime");
                } else {
                    ProduceNectar();
                }
            } else {
                nectarTimer -= dt;
                if (nectarTimer < 0.0f) {
                    nectarTimer = 0.0f;
                }
                if (flowerIndex == WEED) {
                    WeedShot(nectarTimer, dt);
                }
            }
            return;
        case STATE_DROOPING:
            if (wateringsLeft == 0 && bloomingsLeft != 0) {
                Bloom();
            } else if (needTimer != 0.0f) {
                waterNeedStep(true, bloomingsLeft != 0 ? 0.5f : 1.2f);
            } else if (waterTimer != 0.0f) {
                waterTimer -= dt;
                if (raining) {
                    ReceiveWater();
                }
                if (waterTimer <= 0.0f || bloomingsLeft == 0) {
                    const bool endOfLife = bloomingsLeft == 0;
                    Wither(10.0f);
                    if (endOfLife) {
                        DropSeeds();
                    } else {
                        DryOut(STATE_WITHERED, 0x90FF0000u);
                    }
                }
            }
            return;
        default:
            return;  // 0, 1, 6 and saved states outside 0-6 have no timed step
    }
}

// ---- what the bed gives to the world ----

void ceFlower::FlashLight(const cVector& where, uint32_t flashColour, float intensity, float reach,
                          float seconds) {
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
    const cString shown = gInterpreter ? gInterpreter->GetText(textId) : cString(textId);
    text->Show(true, 2, 1.0f, 1.0f, 1.0f, true, GetWorldPosition() + offset, shown, 2.5f, top, bottom);
    text->SetVelocity(velocity);
}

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

cVector ceFlower::NodePosition(int stage, const char* node, bool* found) {
    cAnimatedObject* model = GetStageModel(stage);
    cBody* body = model ? dynamic_cast<cBody*>(model->FindInTree(node)) : nullptr;
    if (found) {
        *found = body != nullptr;
    }
    return body ? body->GetWorldPosition() : GetPosition();
}

void ceFlower::ProduceNectar() {
    CountDown(nectarsLeft);
    ceCollectible* drop = SpawnCollectible("nectar", 1, flowerIndex);
    nectar.Set(drop);
    RestartStage(3);
    bool found = false;
    cVector where = NodePosition(3, "nektar", &found);
    if (!found) {
        where = NodePosition(3, "nectar", &found);
    }
    if (found) {
        where = where + cVector(0.0f, 0.0f, -1.0f);
    }
    if (drop) {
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
    const uint32_t roll = (random.Step() >> 1) % 100u;
    const int32_t chance = SpeciesInt("ExtraSeedChance");
    int seeds = 1;
    if (chance > 0 && roll < static_cast<uint32_t>(chance)) {
        seeds = 2;
        PopUp("GUI_EXTRASEED", cVector(0.0f, 0.0f, -5.0f), 0x9080C0FFu, 0xCFFFFFFFu,
              cVector(0.0f, 0.0f, -2.0f));
    }
    PlayEffect("sfx/item_flower_wither", 1.0f, 1.0f);
    for (int s = 0; s < seeds; ++s) {
        bool found = false;
        cVector start = NodePosition(4, "nektar", &found);
        if (!found) {
            start = NodePosition(4, "nectar", &found);
        }
        ceCollectible* seed = SpawnCollectible("seed_dropped", 0, flowerIndex);
        if (seed) {
            seed->SetPosition(start);
        }
        FlashLight(start, 0xFFFFFFFFu, 2.0f, 10.0f, 1.0f);
        const float r1 = random.FloatRange(-10.0f, 10.0f);
        const float r2 = random.FloatRange(-10.0f, 10.0f);
        const cVector aim = start + cVector(r1, r2, 0.0f);
        cModule* place = nullptr;
        float best = 0.0f;
        if (cNamedList<cModule>* points = cGroup::MembersOf("WayPoints")) {
            for (int i = 0; i < points->GetCount(); ++i) {
                cBody* point = dynamic_cast<cBody*>((*points)[i]);
                if (!point || point->GetProperty("IsSeedPlace") == 0.0f) {
                    continue;
                }
                const float d = DistanceSquared(point->GetPosition(), aim);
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
            const float q1 = static_cast<float>(random.Step() / 4294967296.0 * 6.0 - 3.0);
            const float q2 = static_cast<float>(random.Step() / 4294967296.0 * 6.0 - 3.0);
            seed->Launch(start, point->GetPosition() + cVector(q1, q2, -1.0f), nullptr, 1.5f, 2);
        }
        seed->SetClickable(true);
    }
}

void ceFlower::InstantBloom() {
    reloadTimer = 3.0f;
    state = STATE_BLOOMING;
    bloomingsLeft = SpeciesInt("Bloomings");
    CountDown(bloomingsLeft);
    RestartStage(3);
    nectarTimer = GetProperty("NectarMidTime");
    nectarsLeft = SpeciesInt("Nectars");
    cGameWorld* world = CurrentWorld();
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
    const int tutorial = level ? TruncateToInt(level->GetProperty("TutorialLevel")) : 0;
    cGameInterface* hud = world->GetGameInterface();
    if ((tutorial == 2 || tutorial == 3) && hud && !hud->IsHintBoxBusy()) {
        hud->SetHintText(1, "HINT_BOX_INSTANTBLOOM");
    }
}

void ceFlower::SetInstantIndex(int species, bool showText) {
    if (species != -1) {
        if (gizmo) {
            gizmo->SetAllTexturesByName(cString("gui/gizmos/instant_0") + cString(species + 1, 1), 0);
        }
        if (showText && CurrentWorld()) {
            PopUp("GUI_BONUSSPOT", cVector(0.0f, 0.0f, -7.0f), 0x9080C0FFu, 0xCFFFFFFFu,
                  cVector(0.0f, 0.0f, 1.0f));
        }
    }
    instantIndex = species;
}

void ceFlower::DefendCactus(float dt) {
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
        if (isPest(bug) && DistanceSquared(bug->GetPosition(), GetPosition()) < 1225.0f) {
            near = true;
            break;
        }
    }
    if (!near) {
        reloadTimer = 0.5f;
        return;
    }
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
            if (!bug || bug->IsDead() || bug->targeted || bug->GetClassName() != "bumblebee") {
                continue;
            }
            const float d = DistanceSquared(bug->GetPosition(), GetPosition());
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
        const cVector where = NodePosition(3, "null_nectar", &found);
        if (ceCollectible* spore = SpawnCollectible("weed_projectile", 3, 0)) {
            spore->SetPosition(where);
        }
        FlashLight(where, 0xFFCF00FFu, 3.0f, 14.0f, 1.5f);
    }
}

// ---- clicks, dispatch and removal ----

bool ceFlower::IsHovered() const {
    ceMouseDetectorSphere* a = GetDetector(0);
    ceMouseDetectorSphere* b = GetDetector(1);
    return (a && a->IsHovered()) || (b && b->IsHovered());
}

bool ceFlower::TestClick() {
    for (int i = 0; i < 2; ++i) {
        ceMouseDetectorSphere* sphere = GetDetector(i);
        if (sphere && sphere->TestAndClearClicked()) {
            return true;
        }
    }
    return false;
}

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
    if (assigned && !assigned->IsDead() && assigned->IsWaiting() && assigned->GetCommandCount() == 0) {
        second->TestAndClearClicked();
        workerBee.Clear();
        main->SetClicked();
    }
    auto order = [&](ceBug::State type, ceBug::State first, cBody* firstTarget, ceBug::State then,
                     cBody* thenTarget, const char* step) {
        ceBug* bee = ceBug::PickBee(type);
        if (step) {
            CompleteTutorialStep(step);
        }
        if (!bee) {
            return;
        }
        bee->QueueCommand(first, firstTarget);
        bee->QueueCommand(then, thenTarget);
        workerBee.Set(bee);
        PlayEffect("sfx/menu_click", 0.5f, 1.0f);
    };
    if (CanOrderCompost()) {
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
            removal = dt;
        }
    } else if (TestClick()) {
        order(ceBug::STATE_GATHER, ceBug::STATE_GATHER, this, ceBug::STATE_DELIVER, nullptr,
              "HINT_ARROW_NECTAR");
    }
}

void ceFlower::PlantingClick() {
    cGameWorld* world = CurrentWorld();
    const bool removing =
        (state == STATE_WITHERED || flowerIndex == WEED) && removal != 0.0f && IsSpeciesReady();
    if ((state != STATE_EMPTY && !removing) || !world || world->GetSelectedSeed() == -1 || GetWorkerBee() ||
        !TestClick()) {
        return;
    }
    if (removing) {
        FinishRemoval();
    }
    ceBug* bee = ceBug::PickBee(ceBug::STATE_PLANT);
    const int species = world->GetSelectedSeed();
    world->SelectSeed(species);  // the seed-choice timer restarts
    CompleteTutorialStep("HINT_ARROW_PLANTMORE");
    CompleteTutorialStep("HINT_ARROW_PLANT");
    if (!bee) {
        return;
    }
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
    removal += dt;
    if (removal > 1.0f) {
        removal = 1.0f;
    }
    waterTimer = waterTimerMax = 0.0f;
    cAnimatedObject* stage = GetCurrentStageModel();
    if (bin && stage) {
        cBody* node = bin->GetRefNode();
        const cVector target =
            (node ? node->GetWorldPosition() : bin->GetWorldPosition()) + cVector(0.0f, 0.0f, -8.0f);
        cMatrix inverse;
        inverse.Invert(GetLocalMatrix());
        inverse.SetTranslation(cVector(0.0f, 0.0f, 0.0f));
        const cVector d = (target - GetPosition()) * inverse;
        cMatrix turned = stage->GetLocalMatrix();
        turned.RotateX(TWO_PI * dt);
        stage->SetLocalMatrix(turned);
        stage->SetPosition(d * removal);
        const uint32_t rgb = state == STATE_WITHERED ? 0x605020u : 0x808080u;
        const uint32_t alpha =
            removal < 0.5f ? 0xFFu : static_cast<uint32_t>(TruncateToInt(255.0f - (removal - 0.5f) * 384.0f));
        stage->SetColor((alpha << 24) | rgb);
        const float theta = bin->GetProperty("ItemLevel") == 0.0f ? 0.45f : 0.1f;
        if (removal - dt < theta && theta <= removal) {
            bin->PlayUseEffect();
        }
    }
    if (removal >= 1.0f) {
        FinishRemoval();
    }
}

void ceFlower::FinishRemoval() {
    if (bin && bin->GetProperty("ItemLevel") != 0.0f) {
        bin->AddCompost(1);  // at most 3
    }
    removal = 0.0f;
    if (cAnimatedObject* stage = GetCurrentStageModel()) {
        stage->SetLocalMatrix(cMatrix());
        stage->SetBusy(true);
    }
    stageFade[0] = 0.0f;
    state = STATE_EMPTY;
}

// ---- visuals ----

bool ceFlower::WarningBeeps(float w, float dt) {
    if (w < 3.0f) {
        return Frac(5.0f * (w + dt)) < Frac(5.0f * w);
    }
    return w < 15.0f && Frac(w + dt) < Frac(w);
}

void ceFlower::UpdateGizmo(float dt) {
    const bool spot = IsBonusSpot();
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
        gizmo->SetPosition(0.0f, 0.0f, 10.0f * f - 10.8f);
        gizmo->SetSize(20.0f - 15.0f * f, 20.0f - 15.0f * f);
        if (!spot) {
            gizmo->SetColor(Alpha(255.0f * f));
        } else if (f < 1.0f) {
            gizmo->SetColor(Alpha(192.0f * f));
        } else {
            gizmo->SetColor(TruncateToInt(age * 3.0f) % 2 != 0 ? 0xC0FFFFFFu : 0xE0FFFFFFu);
        }
    } else {
        gizmo->SetPosition(0.0f, 0.0f, -0.8f);
        gizmo->SetSize(5.0f * f, 5.0f * f);
        const uint32_t c = static_cast<uint32_t>(TruncateToInt(255.0f * f)) & 0xFFu;
        gizmo->SetColor((c << 24) | (c << 16) | (c << 8) | c);
    }
    gizmo->SetVisible(true);
}

void ceFlower::Bob(cSprite* sprite) {
    sprite->SetPosition(-1.0f, 0.0f, std::sin(PI * age) - 11.0f * GetProperty("ScaleFactor"));
}

// The pipe grows while the assigned bee is on its way.
void ceFlower::UpdatePipe(float dt, int alphaScale, int alphaBase) {
    cSprite* pipe = icons[ICON_PIPE];
    beeIconProgress += dt;
    if (beeIconProgress > 0.5f) {
        beeIconProgress = 0.5f;
    }
    pipe->SetColor(Alpha(alphaScale * beeIconProgress + alphaBase));
    pipe->SetSize(10.0f - 10.0f * beeIconProgress, 10.0f - 10.0f * beeIconProgress);
    pipe->SetVisible(true);
}

void ceFlower::UpdateIcons(float dt, bool compostAvailable) {
    if (!icons[0]) {
        return;
    }
    cSprite* back = icons[ICON_WATER_BACK];
    cSprite* fill = icons[ICON_WATER_FILL];
    cSprite* compost = icons[ICON_COMPOST];
    cSprite* warning = icons[ICON_WARNING];
    cSprite* pipe = icons[ICON_PIPE];
    const bool hovered = IsHovered();
    const bool bee = GetWorkerBee() != nullptr;
    const bool endOfLife = state == STATE_WITHERED && bloomingsLeft == 0;
    if (HasNectar()) {
        Bob(pipe);
        if (bee) {
            UpdatePipe(dt, 416, 47);
        } else if (hovered) {
            pipe->SetColor(0xC0000000u);
            pipe->SetSize(5.0f, 5.0f);
            pipe->SetVisible(true);
            beeIconProgress = 0.0f;
        } else {
            beeIconProgress = 0.0f;
            pipe->SetVisible(false);
        }
        return;
    }
    if (compostLeft != 0 && needTimer == 0.0f) {
        iconFade = iconFade + dt > 1.0f ? 1.0f : iconFade + dt;
        compost->SetVisible(true);
        fill->SetVisible(false);
        compost->SetColor(Alpha(160.0f * iconFade, compostAvailable || bee ? 0x808080u : 0x800000u));
        Bob(compost);
        Bob(pipe);
        if (bee) {
            UpdatePipe(dt, 224, 48);
            if (hovered) {
                compost->SetColor(Alpha(160.0f * iconFade));
            }
        } else if (hovered) {
            pipe->SetColor(0x80000000u);
            if (compostAvailable) {
                compost->SetColor(Alpha(224.0f * iconFade));
                pipe->SetVisible(true);
            } else {
                compost->SetColor(Alpha(224.0f * iconFade, 0xFF0000u));
                pipe->SetVisible(false);
            }
            pipe->SetSize(5.0f, 5.0f);
            beeIconProgress = 0.0f;
        } else {
            beeIconProgress = 0.0f;
            pipe->SetVisible(false);
        }
        compost->Build();
        return;
    }
    const float w = waterTimer;
    const float m = waterTimerMax;
    if (compostLeft == 0 && w != 0.0f && m != 0.0f && needTimer == 0.0f && !endOfLife &&
        flowerIndex != WEED) {
        const float v = w < 0.5f ? 2.0f * w : (m - w < 0.5f ? 2.0f * (m - w) : 1.0f);
        back->SetVisible(true);
        back->SetColor(Alpha(192.0f * v, 0x808080u));
        fill->SetVisible(true);
        fill->SetColor(Alpha(112.0f * v, 0x808080u));
        const float r = w / m;
        fill->SetTextureRect(0.0f, 1.0f - r, 1.0f, 1.0f);
        fill->SetEdgeOffsets(0.0f, 1.0f - r, 0.0f, 0.0f);
        if (w < 3.0f) {
            warning->SetVisible(true);
            warning->SetColor(Alpha(255.0f * Frac(5.0f * w)));
            warning->Build();
            if (WarningBeeps(w, dt)) {
                PlayEffect("sfx/item_flower_warning", 0.3f, 2.0f);
            }
        } else if (w < 15.0f) {
            warning->SetVisible(true);
            warning->SetColor(Alpha(255.0f * Frac(w)));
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
        Bob(pipe);
        if (bee) {
            UpdatePipe(dt, 224, 48);
            if (hovered) {
                back->SetColor(Alpha(255.0f * v));
                fill->SetColor(Alpha(160.0f * v));
            }
        } else if (hovered) {
            pipe->SetColor(0x80000000u);
            back->SetColor(Alpha(255.0f * v));
            fill->SetColor(Alpha(160.0f * v));
            pipe->SetVisible(true);
            pipe->SetSize(5.0f, 5.0f);
            beeIconProgress = 0.0f;
        } else {
            beeIconProgress = 0.0f;
            pipe->SetVisible(false);
        }
        back->Build();
        fill->Build();
        iconFade = 1.0f;
        return;
    }
    if (endOfLife) {
        iconFade = 0.0f;
    }
    if (iconFade != 0.0f) {
        iconFade -= dt;
        if (iconFade <= 0.0f) {
            iconFade = 0.0f;
            compost->SetVisible(false);
        }
        back->SetColor(Alpha(192.0f * iconFade));
        fill->SetColor(Alpha(112.0f * iconFade));
        compost->SetColor(Alpha(112.0f * iconFade));
        pipe->SetColor(Alpha(112.0f * iconFade));
        warning->SetVisible(false);
    }
    if (flowerIndex == WEED && state == STATE_BLOOMING && removal == 0.0f) {
        warning->SetVisible(true);
        warning->SetColor(Alpha(255.0f - 255.0f * Frac(age)));
        warning->Build();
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
    float& b = stageFade[0];
    if (state == STATE_EMPTY) {
        b = b + dt > 1.0f ? 1.0f : b + dt;
    } else if (b <= 0.0f) {
        bubbles[0]->SetVisible(false);
        bubbles[1]->SetVisible(false);
        return;
    } else {
        b = b - dt < 0.0f ? 0.0f : b - dt;
    }
    const bool hovered = IsHovered();
    for (int i = 0; i < 2; ++i) {
        float f = Frac(0.5f * i + age);
        if (hovered && (state != STATE_EMPTY || b >= 1.0f)) {
            f = 1.0f - f;
            bubbles[i]->SetSize(10.0f * f, 10.0f * f);
        } else {
            bubbles[i]->SetSize(5.0f * f, 5.0f * f);
        }
        bubbles[i]->SetColor(Alpha((1.0f - f) * 255.0f * b));
        bubbles[i]->Build();
        bubbles[i]->SetVisible(i == 0 || hovered);
    }
}

void ceFlower::PlaceDetectors() {
    cGameWorld* world = CurrentWorld();
    float h = 4.5f;
    if (state == STATE_EMPTY) {
        h = 1.0f;
    } else if (flowerIndex == WEED) {
        h = 4.0f;
    } else if (state == STATE_PLANNED || (world && world->GetSelectedSeed() != -1)) {
        h = 2.0f;
    } else if (state == STATE_WITHERED) {
        h = 4.5f;
    } else if (NeedsWater() || HasNectar()) {
        h = 7.777778f * GetProperty("ScaleFactor");
    }
    const cVector at = GetPosition();
    GetDetector(0)->SetPosition(at + cVector(0.0f, 0.0f, -h));
    GetDetector(1)->SetPosition(at + cVector(0.0f, 0.0f, state == STATE_EMPTY ? -1.0f : -2.5f));
}

void ceFlower::UpdateStageColours(float dt) {
    if (!IsSpeciesReady()) {
        return;
    }
    cLevel* level = RunningLevel();
    cGame* game = cGame::GetGame();
    if (level && level->GetStringProperty("Type") == "menu" &&
        !(game && game->GetCurrentState() == cGame::STATE_LOADING)) {
        return;
    }
    const bool hovered = IsHovered();
    const int current = state >= 1 && state <= STAGES ? state - 1 : -1;
    for (int i = 0; i < STAGES; ++i) {
        cAnimatedObject* stage = stages[i];
        if (!stage) {
            continue;
        }
        float& t = stageFade[i];
        if (i == current) {
            if (gizmoFade != 0.0f && state == STATE_BLOOMING && !IsBonusSpot()) {
                stage->FadeToColor(0xFFFFFF60u, 0.4f);
            } else if (hovered) {
                const uint32_t c = attackTimer != 0.0f ? 0xFFFF4040u : (i == 5 ? 0xFFB0A080u : 0xFFFFFFFFu);
                stage->FadeToColor(c, 0.1f);
            } else {
                uint32_t c = 0xFF808080u;
                if (attackTimer != 0.0f) {
                    c = 0xFFFF4040u;
                } else if (i == 5) {
                    c = 0xFF605020u;
                } else if (i == 4) {
                    c = bloomingsLeft == 0 ? 0xFF404040u : 0xFF808080u;
                } else if (i == 3 && HasNectar()) {
                    c = 0xFF989080u;
                }
                stage->FadeToColor(c, 0.5f);
            }
            stage->SetBusy(false);
            if (i == 4 && stages[5]) {
                stages[5]->SetBusy(false);
            }
            if (i != 0) {
                t = 0.0f;
            }
        } else if (stage->IsVisible() && !stage->IsBusy()) {
            stage->FadeToColor(0x0E808080u, 0.5f);
            if (t < 0.5f) {
                t += dt;
            }
            if (t >= 0.5f) {
                t = 0.5f;
                if (!(i == 5 && state == STATE_DROOPING)) {
                    stage->SetBusy(true);
                }
            }
        } else if (i != 0) {
            t = 0.0f;
        }
    }
}

// ---- the frame ----

void ceFlower::Update(float dt, float modelDt) {
    (void)dt;
    const float step = modelDt;
    if (gRenderer) {
        gRenderer->CountUpdate(cRenderer::STAT_ENTITY_UPDATES);
    }
    if (step == 0.0f) {
        if (IsSpeciesReady() && !loadPending.load(std::memory_order_acquire)) {
            cBody::Update(dt, modelDt);
        }
        return;
    }
    // A queued species load owns the species data until it ends; the frame then only keeps time.
    if (loadPending.load(std::memory_order_acquire)) {
        yawPhase += 2.0f * TWO_PI * step;
        age += step;
        return;
    }
    if (heldBusy) {
        busy = false;
        heldBusy = false;
        if (weedStartPending) {
            weedStartPending = false;
            StartWeed();
        }
    }
    bin = FindBin();
    const bool compostAvailable = bin && bin->CountFreeCompost() != 0;
    yawPhase += 2.0f * TWO_PI * step;
    age += step;
    if (attackTimer != 0.0f) {
        attackTimer = attackTimer - step < 0.0f ? 0.0f : attackTimer - step;
    }
    UpdateGizmo(step);
    if (IsSpeciesReady()) {
        LifeCycle(step);
    }
    UpdateIcons(step, compostAvailable);
    UpdateRemoval(step);
    if (GetDetector(0) && GetDetector(1)) {
        Dispatch(step, compostAvailable);
        if (bubbles[0]) {
            UpdateBubbles(step);
        }
        PlantingClick();
        // A planting click may have queued a load: the stage models and species values are the
        // job thread's from then on.
        if (!loadPending.load(std::memory_order_acquire)) {
            PlaceDetectors();
            UpdateStageColours(step);
        }
        GetDetector(0)->TestAndClearClicked();
        GetDetector(1)->TestAndClearClicked();
    }
    if (IsSpeciesReady() && !loadPending.load(std::memory_order_acquire)) {
        cBody::Update(dt, modelDt);
    }
}
