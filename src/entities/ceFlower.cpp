// ceFlower: the flower bed entity: species loads, the saved form, deliveries, the life cycle and the
// frame. What the bed gives to the world, its clicks and its looks live in ceFlowerGifts.cpp,
// ceFlowerClicks.cpp and ceFlowerVisuals.cpp.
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

}  // namespace

// One less; a saved count at the bottom of the range stays there.
void ceFlower::CountDown(int32_t& count) {
    // Decrementing INT32_MIN would be signed overflow, which is undefined. The callers compare
    // their counts with 0 and not with a range, so a negative saved count reads as work still
    // owed.
    if (count > INT32_MIN) {
        --count;
    }
}

// ---- references ----

void ceFlower::cEntityRef::Set(cBody* entity) {
    // The handle comes from the current world. With no world the reference becomes an empty handle
    // and does not keep its old one.
    cGameWorld* world = CurrentWorld();
    handle = world ? world->GetHandle(entity) : cEntityHandle();
}

// Resolved anew on each call, so callers test the result for null every time and do not hold on to
// the pointer between frames.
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

// Unhooks the bed from whatever can still call it or point at it: queued jobs first, then the
// detector spheres, the particle systems and the group.
ceFlower::~ceFlower() {
    // A species load still queued for this bed must not reach it once it is gone.
    if (GetPendingJobs() > 0 && gEngine && gEngine->GetJobHandler()) {
        gEngine->GetJobHandler()->CancelJobs(this);
    }
    // The spheres stay in the world: they must not name a bed that is gone.
    for (int i = 0; i < 2; ++i) {
        if (ceMouseDetectorSphere* sphere = GetDetector(i)) {
            // A sphere that has been given another owner since is left alone.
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

// Only builds and names the bed. Its stage models, sprites, detector spheres and group membership
// come later, from Init.
cBody* ceFlower::Spawn(const cString& spawnName) {
    ceFlower* entity = NEW ceFlower();
    entity->SetName(spawnName);
    return entity;
}

void ceFlower::ExecuteCommand(cCommand* command) {
    cBody::ExecuteCommand(command);
}

// The species script's values are number properties, so a count such as WaterNeed is cut to a
// whole number here.
int ceFlower::SpeciesInt(const char* name) {
    return TruncateToInt(GetProperty(name));
}

// The cast gives null for an entity of another type as well as for none, so one null test covers
// both cases.
ceBug* ceFlower::GetWorkerBee() const {
    return dynamic_cast<ceBug*>(workerBee.Get());
}

ceCollectible* ceFlower::GetNectar() const {
    return dynamic_cast<ceCollectible*>(nectar.Get());
}

void ceFlower::SetWorkerBee(ceBug* bee) {
    workerBee.Set(bee);
}

// An index outside 0-1 gives null, the same answer as a missing sphere.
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
    // The stage models start out empty as children of the bed; LoadStages fills them once a
    // species is known. Code that uses them must still allow for null, because before Init the
    // array holds null pointers.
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
    // Row i sets up icons[i], so the order of the rows is the order of the icon indices. The array
    // is sized by ICONS: raising that without adding a row would leave a null texture name.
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
        // The icons start hidden, unlike the bubble rings and the gizmo, which are visible from
        // the start.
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

    // The detectors are entities of the world and not children of the bed, so they can be made
    // only while a world exists. Update skips clicks and dispatching until both are there.
    if (cGameWorld* world = CurrentWorld()) {
        static const char* const NAMES[2] = {"MouseDetector", "MouseDetectorB"};
        static const float RADII[2] = {3.5f, 2.5f};
        for (int i = 0; i < 2; ++i) {
            // A sphere already bound to this slot is kept, so it is not spawned twice.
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
            // The link runs both ways: the sphere names its bed and the bed holds a handle to the
            // sphere. The destructor undoes the sphere's side.
            sphere->SetOwner(this);
            detectors[i].Set(sphere);
        }
        if (cParticleSystem* sparks = world->FindParticleSystem("ps_gravityspark")) {
            emitter.AddSystem(sparks);
        }
        // The emitter is set up with its sparks but at rate 0, so it is ready without a steady
        // stream.
        emitter.SetRate(0.0f);
        emitter.SetFrameRange0To3();
    }
    busy = false;
    JoinGroup("Flowers");
}

// ---- properties ----

void ceFlower::UpdateProperty(cProperty* property) {
    // Copies live fields into the properties with custom handling; every other id goes to the base
    // class. CommitProperty is the way back and must handle the same ids.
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
            // The bee is saved by name, and CommitProperty looks that name up again. No bee gives
            // an empty text.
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
    // Read for every property, though only the two index cases use it; the text properties ignore
    // it.
    const int32_t n = TruncateToInt(property->GetValue(0));
    switch (id) {
        case PROP_COLOR:
            colour = cArgument::ReadHex(property->GetText().GetText());
            return;
        case PROP_SAVE_FLOWERINDEX:
            // The number is stored even when it is no valid species, but only 0 to SPECIES - 1
            // loads anything. The load runs at once and not as a job, so the species values are in
            // place when this returns.
            flowerIndex = n;
            if (n >= 0 && n < SPECIES) {
                SetFlowerIndex(n, false);
            }
            return;
        case PROP_SAVE_INSTANTINDEX:
            // Values from 0 to ROSE go through SetInstantIndex. Others, such as the -1 that stands
            // for none, are only stored.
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
            // The name is looked up right away, so the bee or nectar drop must already be in the
            // world when this property is committed. An entity of the wrong type is cast to null.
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
    // Works in two passes. An asynchronous call on the main thread only marks the bed busy and
    // queues a job; RunJob then calls this again with async false on the job thread, and that pass
    // does the loading. Without a job handler, or when already on the job thread, the load runs
    // directly.
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    if (async && jobs && !jobs->IsJobThread()) {
        busy = true;
        heldBusy = true;
        flowerIndex = species;  // stored here, so the job thread leaves a field others read alone
        loadYaw = yawPhase;     // the frames go on turning while the load runs
        // Set after flowerIndex and loadYaw and before the job is added. The release store makes
        // both fields visible to the job thread once it reads this flag with acquire.
        loadPending.store(true, std::memory_order_release);
        random.SetSeed(plat::GetTickCount());
        // The fixed part is 15 characters and an int takes at most 11, so with the terminator 27
        // of the 32 bytes are used.
        char text[32];
        std::snprintf(text, sizeof(text), "SetFlowerIndex %d", species);
        jobs->AddJob(this, JOB_SETFLOWERINDEX, text);
        if (species == WEED) {
            PlayEffect("sfx/gui_plant", 1.0f, 1.5f);
        }
        return;
    }
    const bool onJobThread = jobs && jobs->IsJobThread();
    // Update keeps advancing yawPhase on the main thread during a queued load, so the job thread
    // uses the copy taken when the job was queued. A direct load can read the live value.
    const float yaw = onJobThread && loadPending.load(std::memory_order_acquire) ? loadYaw : yawPhase;
    speciesReady.store(false, std::memory_order_release);
    // A queued load finds the index already stored and writes nothing here.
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
        // The script files count from 1 with two digits: species 0 runs flower_01 and species 9
        // runs flower_10. The script has to run before LoadStages, which reads the ScaleFactor,
        // Model and PostModel it sets.
        std::snprintf(name, sizeof(name), "Scripts/Flowers/flower_%02d", species + 1);
        gInterpreter->RunFile(name, this);
    }
    LoadStages(species, yaw);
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
    // The order matters: speciesReady is set first and loadPending cleared last. When the main
    // thread sees loadPending false through its acquire load, it also sees the finished stages,
    // the species values and weedStartPending.
    speciesReady.store(true, std::memory_order_release);
    loadPending.store(false, std::memory_order_release);
}

void ceFlower::LoadStages(int species, float yaw) {
    const float scale = GetProperty("ScaleFactor");
    // Without a resource manager, or if the material is not found, the stages keep the materials
    // of their models.
    cMaterial* bright =
        gResourceManager ? gResourceManager->FindMaterial("SYSTEM/blendedlightedbright", true) : nullptr;
    for (int k = 0; k < STAGES; ++k) {
        cAnimatedObject* stage = stages[k];
        if (!stage) {
            continue;
        }
        cString model;
        // Stage 0 is the PostModel at a fixed scale of 0.7. Each later stage adds its number to
        // the Model name and uses the species' ScaleFactor, so stage 3 of a Model "x" loads
        // "x_03".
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
        // Only stage 3, the one Bloom plays, gets the second animation, and only for species above
        // 5. It sits in slot 1, so slot 0 stays the normal animation for every stage.
        if (k == 3 && species > 5) {
            stage->LoadAnimation(1, false, 2.0f, model + "_shoot");
        }
        cMatrix pose;
        // Tips the model by a quarter turn about x, then applies the yaw, so a newly loaded plant
        // takes up the bed's current turning phase.
        pose.SetRotationEuler(-PI / 2.0f, 0.0f, 0.0f);
        pose.RotateY(yaw);
        stage->SetLocalMatrix(pose);
        if (bright) {
            stage->SetMaterial(bright);
        }
        // Comes after the general material, so that the shadow group ends up with its own.
        stage->SetMaterialByGroupName("shadow", "SYSTEM/blended");
        stage->PlayAnimation(0);
        stage->SetColor(0x0E808080u);
        stage->SetBusy(true);
        stage->ClearSaveable();
        stage->SetPosition(0.0f, 0.0f, species == WEED ? -1.0f : 0.0f);
    }
}

void ceFlower::StartWeed() {
    // A weed needs no seed delivery and no compost: it goes straight to growing with its
    // waterings. The values come from the species properties, so this may run only after the
    // species script has.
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
    // Jobs with another id or without an argument are ignored. Passing async as false makes this
    // the loading pass, not another queued one.
    if (job->GetId() == JOB_SETFLOWERINDEX && job->GetArgumentCount() > 0) {
        SetFlowerIndex(TruncateToInt(job->GetArgument(0)->GetFloat()), false);
    }
}

void ceFlower::SpawnWeed() {
    // Only an empty bed can sprout a weed. The state changes to growing in StartWeed, once the
    // species is loaded, and not here.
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
    // A seed is taken only by an empty or planned bed; in any other state the call changes
    // nothing, not even the worker bee.
    if (state != STATE_EMPTY && state != STATE_PLANNED) {
        return;
    }
    // When the planted species matches the instant index, the growing stage with its compost and
    // waterings is skipped.
    if (flowerIndex == instantIndex) {
        InstantBloom();
    } else {
        state = STATE_GROWING;
        RestartStage(1);
        // Both needs are set together, but StepGrowing does not touch the waterings until the
        // compost count is 0.
        compostLeft = SpeciesInt("CompostNeed");
        wateringsLeft = SpeciesInt("WaterNeed");
        needTimer = GetProperty("WaterMidTime");
        waterTimer = waterTimerMax = GetProperty("WaterTime");
        growTimer = GetProperty("GrowTime");
    }
    workerBee.Clear();
    // The instant index is spent by this planting, whether it matched or not.
    instantIndex = -1;
}

void ceFlower::StartWater() {
    // Starts two clocks that run one after the other: needTimer until the plant asks for water,
    // then waterTimer until it dries out. With WaterMidTime 30 and WaterTime 20, a plant in dry
    // weather asks after 30 seconds and is lost 20 seconds later.
    needTimer = GetProperty("WaterMidTime");
    waterTimer = waterTimerMax = GetProperty("WaterTime");
}

void ceFlower::ReceiveWater() {
    // With no watering owed the clocks are left alone, and only the bee is released.
    if (wateringsLeft != 0) {
        CountDown(wateringsLeft);
        StartWater();
    }
    workerBee.Clear();
}

void ceFlower::ReceiveCompost() {
    // The last compost restarts the clocks too, so the first watering is asked for only after a
    // fresh WaterMidTime.
    if (compostLeft != 0) {
        CountDown(compostLeft);
        StartWater();
    }
    workerBee.Clear();
}

ceCollectible* ceFlower::TakeNectar() {
    // Read before the reference is cleared, since the caller gets the drop from here on. The
    // result is null when no nectar hangs on the plant.
    ceCollectible* drop = GetNectar();
    nectar.Clear();
    workerBee.Clear();
    if (cAnimatedObject* stage = GetCurrentStageModel()) {
        stage->PlayAnimation(0);
    }
    // The pause before the next drop is started only if one is still to come.
    if (nectarsLeft > 0) {
        nectarTimer = GetProperty("NectarMidTime");
    }
    return drop;
}

void ceFlower::ClearBed() {
    // The drop is an entity of its own, so it is killed before the reference to it is cleared;
    // afterwards the bed could no longer find it.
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
    // A planned bed has nothing growing yet, so cancelling empties it. In every other state the
    // plant and its timers stay as they are and only the bee is called off.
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
    // Needs are reported before the state, compost before water. Comparing with exactly 0 works
    // because the step methods set needTimer to 0.0f when it runs out. A bee on its way adds a
    // second line saying what it is doing.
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
            // With no blooming left the plant is about to drop its seeds, so a line about the seed
            // is added. An empty bed falls through to the default and has no text.
            return bloomingsLeft != 0 ? text("FLOWERSTATE_DROOPING")
                                      : two("FLOWERSTATE_DROOPING", "FLOWERSTATE_SEED");
        default:
            return cString();
    }
}

// ---- life cycle ----

bool ceFlower::IsRaining() const {
    // Without a running level it counts as dry.
    cLevel* level = RunningLevel();
    return level && level->IsRaining();
}

void ceFlower::Bloom() {
    // Each bloom uses one up. With Bloomings 2 the first bloom leaves 1, a rewatered drooping
    // plant blooms again and leaves 0, and the next drooping ends in DropSeeds.
    CountDown(bloomingsLeft);
    state = STATE_BLOOMING;
    reloadTimer = 3.0f;
    RestartStage(3);
    nectarTimer = GetProperty("NectarMidTime");
    nectarsLeft = SpeciesInt("Nectars");
}

void ceFlower::DryOut(int newState, uint32_t topColour) {
    // Clears the timers and needs, then tells the player by hint, pop-up and sound. The caller
    // chooses what remains: a growing plant leaves an empty bed, a grown or drooping one a
    // withered plant.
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
        // The hint is dropped when the box is busy; the pop-up and the sound come regardless.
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
    // Stage 5 shows the withering. Its speed depends on the caller: 1 from a grown plant, 10 from
    // a drooping one, where StepBlooming has already started this animation.
    if (cAnimatedObject* last = GetStageModel(5)) {
        last->SetAnimationSpeed(0, speed);
        last->PlayAnimation(0);
    }
}

void ceFlower::LifeCycle(float dt) {
    // Rain is read once, so the whole step works with one answer. Blooming is the one timed stage
    // that ignores it.
    const bool raining = IsRaining();
    switch (state) {
        case STATE_GROWING:
            StepGrowing(dt, raining);
            return;
        case STATE_GROWN:
            StepGrown(dt, raining);
            return;
        case STATE_BLOOMING:
            StepBlooming(dt);
            return;
        case STATE_DROOPING:
            StepDrooping(dt, raining);
            return;
        default:
            return;  // 0, 1, 6 and saved states outside 0-6 have no timed step
    }
}

// A timer of the bed's life runs down, three times as fast in the rain.
void ceFlower::RunDown(float& timer, float dt, bool raining) {
    // With dt 0.1 a timer loses 0.1 when dry and 0.3 in the rain. It may end below 0; the callers
    // set it back to 0.
    timer -= dt;
    if (raining) {
        timer -= 2.0f * dt;
    }
}

// The need timer before a watering; the drooping plant asks only once it is below 0.
void ceFlower::StepWaterNeed(float dt, bool raining, bool belowZero, float pitch) {
    RunDown(needTimer, dt, raining);
    if (belowZero ? needTimer < 0.0f : needTimer <= 0.0f) {
        // Exactly 0 is the mark that the plant is asking: the callers test needTimer against 0.0f
        // to choose between this countdown and the drying-out one.
        needTimer = 0.0f;
        // A weed makes no sound, as it calls for nobody to water it.
        if (waterTimer != 0.0f && flowerIndex != WEED) {
            PlayEffect("sfx/item_flower_needwater", 0.5f, pitch);
        }
    }
}

// Compost first, then the waterings, then the growth to a grown plant.
void ceFlower::StepGrowing(float dt, bool raining) {
    if (compostLeft != 0) {
        // Compost has no deadline. Once needTimer is 0 the plant just waits for ReceiveCompost; it
        // neither dries out nor gets help from the rain.
        if (needTimer != 0.0f) {
            RunDown(needTimer, dt, raining);
            if (needTimer <= 0.0f) {
                needTimer = 0.0f;
                PlayEffect("sfx/gui_click", 0.7f, 0.4f);
            }
        }
    } else if (wateringsLeft != 0) {
        if (needTimer != 0.0f) {
            StepWaterNeed(dt, raining, false, 0.5f);
        } else if (waterTimer != 0.0f) {
            waterTimer -= dt;
            // The rain check stands before the drying-out test on purpose of order: ReceiveWater
            // sets waterTimer back to WaterTime, so a timer that has just dropped to -0.01 is
            // refilled and the plant survives this frame.
            if (raining) {
                ReceiveWater();
            }
            if (waterTimer <= 0.0f) {
                DryOut(STATE_EMPTY, 0x90FF0000u);
            }
        }
    } else {
        if (growTimer != 0.0f) {
            RunDown(growTimer, dt, raining);
        }
        // Also catches a growTimer that was already 0, so a species without a GrowTime is grown in
        // the first step after its last watering.
        if (growTimer <= 0.0f) {
            growTimer = 0.0f;
            state = STATE_GROWN;
            RestartStage(2);
            // From here the count comes from RewaterNeed and no longer from WaterNeed, which
            // covered only the growing stage.
            wateringsLeft = SpeciesInt("RewaterNeed");
            needTimer = GetProperty("WaterMidTime");
            waterTimer = GetProperty("WaterTime");
            bloomingsLeft = SpeciesInt("Bloomings");
            waterTimerMax = waterTimer;
        }
    }
}

// The waterings of the grown plant (a weed waters itself), then its first bloom.
void ceFlower::StepGrown(float dt, bool raining) {
    // A RewaterNeed of 0 therefore blooms on the first step after growing up, without waiting for
    // any timer.
    if (wateringsLeft == 0) {
        Bloom();
        return;
    }
    if (needTimer != 0.0f) {
        StepWaterNeed(dt, raining, false, 0.5f);
    } else if (waterTimer != 0.0f) {
        waterTimer -= dt;
        // The weed waters itself only after needTimer has run out, so it still takes one
        // WaterMidTime for each watering.
        if (raining || flowerIndex == WEED) {
            ReceiveWater();
        }
        if (waterTimer <= 0.0f) {
            // Wither starts the animation of the last stage; DryOut then sets the same state again
            // and adds the message and sound.
            Wither(1.0f);
            DryOut(STATE_WITHERED, 0x90800000u);
        }
    }
}

// The defences, then nectar after nectar until the bloom's are spent and the plant droops.
void ceFlower::StepBlooming(float dt) {
    // Runs before the nectar test, so the cactus and the rose defend themselves while a drop is
    // hanging too.
    if (flowerIndex == CACTUS) {
        DefendCactus(dt);
    } else if (flowerIndex == ROSE) {
        DefendRose(dt);
    }
    // The nectar timer stands still while a drop waits to be fetched. TakeNectar starts it again.
    if (HasNectar()) {
        return;
    }
    if (nectarTimer == 0.0f) {
        // A weed makes no nectar here: it droops as soon as its first NectarMidTime is over,
        // whatever its Nectars value says.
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
        return;
    }
    nectarTimer -= dt;
    // Held at exactly 0 because the next step looks for 0.0f to produce nectar or to droop.
    if (nectarTimer < 0.0f) {
        nectarTimer = 0.0f;
    }
    if (flowerIndex == WEED) {
        // Gets the timer after it was held at 0, so the last call of a bloom passes exactly 0.
        WeedShot(nectarTimer, dt);
    }
}

// Watered again it blooms again; dried out it withers, and at the end of its bloomings it withers
// and drops its seeds.
void ceFlower::StepDrooping(float dt, bool raining) {
    // With bloomings left, the RewaterNeed waterings lead back to another bloom. Without any, only
    // needTimer has to run out before the end.
    if (wateringsLeft == 0 && bloomingsLeft != 0) {
        Bloom();
    } else if (needTimer != 0.0f) {
        StepWaterNeed(dt, raining, true, bloomingsLeft != 0 ? 0.5f : 1.2f);
    } else if (waterTimer != 0.0f) {
        waterTimer -= dt;
        if (raining) {
            ReceiveWater();
        }
        // At the end of its life the plant does not wait for waterTimer: it withers on the first
        // step after needTimer reaches 0.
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
}

// ---- the frame ----

void ceFlower::Update(float dt, float modelDt) {
    (void)dt;
    const float step = modelDt;
    if (gRenderer) {
        gRenderer->CountUpdate(cRenderer::STAT_ENTITY_UPDATES);
    }
    // With no model time passing, the timers, clicks and icons stand still. The base update still
    // runs, but only when no load is using the stage models.
    if (step == 0.0f) {
        if (IsSpeciesReady() && !loadPending.load(std::memory_order_acquire)) {
            cBody::Update(dt, modelDt);
        }
        return;
    }
    // A queued species load owns the species data until it ends; the frame then only keeps time.
    if (loadPending.load(std::memory_order_acquire)) {
        // Two full turns per second of model time, so a step of 0.25 adds half of 2 pi, that is
        // pi. It must go on during a load to keep the turning even.
        yawPhase += 2.0f * TWO_PI * step;
        age += step;
        return;
    }
    // The queued load has ended, so the main thread now clears the busy flag it set and does the
    // weed start left to it. This comes before LifeCycle, which then already sees the weed
    // growing.
    if (heldBusy) {
        busy = false;
        heldBusy = false;
        if (weedStartPending) {
            weedStartPending = false;
            StartWeed();
        }
    }
    // Looked up again each frame, so the pointer is not carried over from an earlier one. No bin
    // counts as no compost.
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
    // Both spheres are needed, since the calls below read them without a further null test.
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
        // Clicks nobody took up are dropped at the end of the frame, so that they cannot act in a
        // later one.
        GetDetector(0)->TestAndClearClicked();
        GetDetector(1)->TestAndClearClicked();
    }
    // Tested again because PlantingClick may have queued a load in this very frame. Both flags
    // count: speciesReady stays set until the job begins, while loadPending is set as soon as it
    // is queued.
    if (IsSpeciesReady() && !loadPending.load(std::memory_order_acquire)) {
        cBody::Update(dt, modelDt);
    }
}
