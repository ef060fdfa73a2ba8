// cGameWorld: the world module: its entity factory, set-up and clearing, the per-frame update with
// its fixed steps, mouse picking, camera placement, ambient sounds and the seed watchdog.
#include "game/cGameWorld.h"

#include "base/MathUtil.h"
#include <cmath>
#include <mutex>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "engine/cWorker.h"
#include "entities/EntityCast.h"
#include "entities/HexText.h"
#include "entities/ceAnimated.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceFoliageControl.h"
#include "entities/ceGrid.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "entities/ceParticleHolder.h"
#include "entities/ceStart.h"
#include "entities/ceStatic.h"
#include "entities/ceTextHolder.h"
#include "entities/ceWayPoint.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "gui/cInterface.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "render/cLayer.h"
#include "render/cLight.h"
#include "render/cMaterial.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cStageState.h"
#include "scene/cFoliage.h"
#include "scene/cParticleSystem.h"
#include "scene/cPhysicsWorld.h"
#include "scene/cpsFlow.h"
#include "scene/cpsGrains.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

const char* const PHYSICS_GROUP = "PhysicsEntities";
constexpr int CLEAR_POLL_MS = 100;

// The interface width; without a screen the interface's own default, never 0.
float GuiWidth() {
    const int width = gRenderer ? gRenderer->GetGuiWidth() : 0;
    return width > 0 ? static_cast<float>(width) : cInterface::DEFAULT_WIDTH;
}

// Removes every contact of the list that names the entity.
void DropContacts(cArray<cContact>& contacts, const cBody* entity) {
    for (int i = contacts.GetCount() - 1; i >= 0; --i) {
        if (contacts[i].a == entity || contacts[i].b == entity) {
            contacts.Remove(i);
        }
    }
}

// Takes every entry of the system out of the effector's targets.
void DropSystem(cParticleEffector& effector, const cParticleSystem* system) {
    cArray<cParticleSystem*> kept;
    for (int i = 0; i < effector.GetSystemCount(); ++i) {
        if (effector.GetSystem(i) != system) {
            kept.Add(effector.GetSystem(i));
        }
    }
    effector.ClearSystems();
    for (int i = 0; i < kept.GetCount(); ++i) {
        effector.AddSystem(kept[i]);
    }
    kept.Free();
}

struct cCameraPreset {
    cVector eye;
    cVector lookAt;
    float sway;
};

const cCameraPreset CAMERA_PRESETS[5] = {
    {cVector(-10.0f, 10.0f, -55.0f), cVector(30.0f, -20.0f, -10.0f), 10.0f},
    {cVector(-10.0f, -20.0f, -40.0f), cVector(10.0f, -60.0f, -10.0f), 10.0f},
    {cVector(0.0f, 40.0f, -42.0f), cVector(20.0f, 20.0f, -25.0f), 6.0f},
    {cVector(-30.0f, -35.0f, -30.0f), cVector(-30.0f, -65.0f, 0.0f), 10.0f},
    {cVector(-40.0f, -5.0f, -28.0f), cVector(-45.0f, -25.0f, 16.0f), 8.0f},
};

// One shared particle system of every world.
struct cKey {
    float t;
    float size;
};
struct cColourKey {
    float t;
    uint32_t colour;
};
struct cSystemRow {
    const char* name;
    int particles;
    const char* texture;
    const char* material;
    cKey sizes[3];
    int colourCount;  // 0: the class default gradient
    cColourKey colours[10];
    float fadeIn, fadeOut;  // below 0: the class default
    float lifetime;
    int framesPerRow;  // 0: the class default
    float spin;        // below 0: the class default
    int field;         // 1-6
};

const cSystemRow SYSTEMS[5] = {
    {"ps_smoke",
     1000,
     "Particles/sprites_smoke",
     "SYSTEM/yblendednormal",
     {{0, 5}, {0.2f, 12}, {1, 15}},
     0,
     {},
     0.1f,
     1.0f,
     2.5f,
     2,
     1.5707964f,
     1},
    {"ps_projectilesmoke",
     100,
     "Particles/sprites_fire_rain",
     "SYSTEM/xadditive",
     {{0, 0.5f}, {0.2f, 2}, {1, 3}},
     0,
     {},
     0.1f,
     0.9f,
     1.0f,
     2,
     0.0f,
     3},
    {"ps_spark",
     500,
     "gui/main/drop_a_a",
     "SYSTEM/xadditive",
     {{0, 0.8f}, {0.5f, 2}, {1, 5}},
     3,
     {{0, 0x2F304050u}, {0.7f, 0x1F80C0FFu}, {1, 0x0FFFFFFFu}},
     -1.0f,
     -1.0f,
     1.2f,
     0,
     -1.0f,
     4},
    {"ps_compost",
     150,
     "Particles/sprites_compost",
     "SYSTEM/yblended",
     {{0, 2}, {0.5f, 3}, {1, 3}},
     3,
     {{0, 0xFF404040u}, {0.7f, 0xFF808080u}, {1, 0x0F404040u}},
     -1.0f,
     -1.0f,
     1.5f,
     2,
     0.7853982f,
     6},
    {"ps_gravityspark",
     1000,
     "Particles/sprites_stars",
     "SYSTEM/xadditive",
     {{0, 0.5f}, {0.7f, 5}, {1, 3}},
     10,
     {{0, 0x4FFF0000u},
      {0.18f, 0x6FFF0000u},
      {0.2f, 0x8FFFFFFFu},
      {0.25f, 0x40FF8000u},
      {0.48f, 0x20FFCF80u},
      {0.5f, 0x8FFFFFFFu},
      {0.55f, 0x40FFFFFFu},
      {0.78f, 0x20FFFFFFu},
      {0.8f, 0x8FFFFFFFu},
      {1, 0x00FFFFFFu}},
     -1.0f,
     -1.0f,
     1.8f,
     2,
     1.5707964f,
     2},
};
constexpr int RAIN_GRAINS = 1500;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Construction and life

cGameWorld::cGameWorld()
    : random(0), layer(nullptr), physicsWorld(nullptr), gameInterface(nullptr), fixedStep(FIXED_STEP),
      fogType(FOG_NONE), fogColor(0), fogStart(0.0f), fogEnd(0.0f), offset(0.0f, -50.0f, 0.0f), width(280.0f),
      height(200.0f), flyHeight(60.0f), maxCamDistance(300.0f), minCamDistance(150.0f), minAngle(0.8975979f),
      maxYaw(1.5f), initialised(false), shutDown(false), accumulator(0.0f), clock(0.0f), inUpdate(false),
      setUp(false), paused(false), editorMode(false), entitiesChanged(false),
      menuBackdrop(false), oscillators{}, cameraPreset(0), seedSelectionClock(0.0f), seedCounters{},
      camera(nullptr), explosionLight(nullptr), projectileLight(nullptr), rayCast(nullptr),
      grassBody(nullptr), jars{}, ambientChannels{}, selectedSeed(-1), hovered(nullptr) {
    SetName("GameWorld");
    type = "GAMEWORLD";

    gameInterface = NEW cGameInterface(this);
    gameInterface->SetEventHandler(this);
    gameInterface->SetBusy(true);
    if (gInterface) {
        gInterface->AddWidget(gameInterface);
    }

    RegisterProperty("FogType", PROP_FOGTYPE, 0.0f, 0);
    RegisterStringProperty("FogColor", PROP_FOGCOLOR, "0", 0);
    RegisterProperty("FogStart", PROP_FOGSTART, 0.0f, 0);
    RegisterProperty("FogEnd", PROP_FOGEND, 0.0f, 0);
    RegisterProperty("Offset", PROP_OFFSET, 0.0f, 0);
    RegisterProperty("Width", PROP_WIDTH, 280.0f, 0);
    RegisterProperty("Height", PROP_HEIGHT, 200.0f, 0);
    RegisterProperty("FlyHeight", PROP_FLYHEIGHT, 60.0f, 0);
    RegisterProperty("MaxCamDistance", PROP_MAXCAMDISTANCE, 300.0f, 0);
    RegisterProperty("MinCamDistance", PROP_MINCAMDISTANCE, 150.0f, 0);
    RegisterProperty("MinAngle", PROP_MINANGLE, 0.8975979f, 0);
    RegisterProperty("MaxYaw", PROP_MAXYAW, 1.5f, 0);
    RegisterStringProperty("AmbientSfx", PROP_AMBIENTSFX, "sfx/ambient_field", 0);
    RegisterStringProperty("Ambient2Sfx", PROP_AMBIENT2SFX, "sfx/ambient_cicada", 0);

    random.SetSeed(plat::GetTickCount());

    if (gInterpreter && !gInterpreter->HasModuleCommands(type)) {
        gInterpreter->AddCommand(this, CMD_SPAWNENTITY, "SpawnEntity entity class");
        gInterpreter->AddCommand(this, CMD_DESPAWNENTITY, "DespawnEntity entity");
        gInterpreter->AddConstant(this, FOG_NONE, "fog_none");
        gInterpreter->AddConstant(this, FOG_LINEAR, "fog_linear");
        gInterpreter->AddConstant(this, FOG_EXPONENTIAL, "fog_exponential");
        gInterpreter->AddCommand(this, CMD_CONNECTTO, "ConnectTo entity");
        gInterpreter->AddCommand(this, CMD_DISCONNECTFROM, "DisconnectFrom entity");
    }
}

cGameWorld::~cGameWorld() {
    Shutdown();
    if (gameInterface) {
        delete gameInterface;  // leaves the interface layer
        gameInterface = nullptr;
    }
    DeleteAllEntities();
}

void cGameWorld::RegisterEntityClasses() {
    if (initialised) {
        return;
    }
    layer = NEW cLayer();
    layer->SetKey(LAYER_KEY);
    if (gRenderer) {
        gRenderer->AddLayer(layer);
        gRenderer->SortLayers();
    }
    physicsWorld = NEW cPhysicsWorld();

    cBody* made[] = {
        NEW ceCamera(),
        NEW ceParticleHolder(),
        NEW ceLight(),
        NEW ceGrid(),
        NEW ceStatic(),
        NEW ceAnimated(),
        NEW ceMouseRayCast(),
        NEW ceWayPoint(),
        NEW ceStart(),
        NEW ceCollectible(),
        NEW ceBug(),
        NEW ceItem(),
        NEW ceFoliageControl(),
        NEW ceMouseDetectorSphere(),
        NEW ceFlower(),
        NEW ceJar(),
        NEW ceTextHolder(),
    };
    for (cBody* prototype : made) {
        prototype->SetName(prototype->GetType());
        prototypes.Add(prototype);
    }

    initialised = true;
    entitiesChanged = true;
    LockProperty("Position");
    LockProperty("Direction");
}

void cGameWorld::ResetFog() {
    fogType = FOG_NONE;
    fogStart = 0.0f;
    fogColor = 0xFF000000u;
    fogEnd = 1000.0f;
}

void cGameWorld::ApplyLayerFog() {
    layer->SetClearColor(fogColor);
    if (fogType == FOG_LINEAR) {
        layer->SetLinearFog(fogStart, fogEnd, fogColor);
    } else {
        layer->DisableFog();
    }
}

void cGameWorld::SetupWorld() {
    if (!initialised) {
        return;
    }
    ApplyLayerFog();
    layer->SetLights(&lights);
    if (!setUp.load()) {
        oscillators[0] = cOscillator{0.0f, 0.6f, 0.3f};
        oscillators[1] = cOscillator{0.0f, 0.4f, 0.05f};

        if (!camera) {
            for (int i = 0; i < GetChildCount() && !camera; ++i) {
                if (IsType(GetChild(i), ceCamera::TYPE)) {
                    camera = dynamic_cast<ceCamera*>(GetChild(i));
                }
            }
        }
        if (!camera) {
            camera = dynamic_cast<ceCamera*>(SpawnEntity("Camera", "CAMERA"));
            PlaceCamera(true);
        }
        if (!explosionLight) {
            explosionLight = dynamic_cast<ceLight*>(SpawnEntity("ExplosionLight", "LIGHT"));
        }
        if (!projectileLight) {
            projectileLight = dynamic_cast<ceLight*>(SpawnEntity("ProjectileLight", "LIGHT"));
        }
        for (ceLight* light : {explosionLight, projectileLight}) {
            if (light) {
                light->SetPosition(0.0f, 0.0f, -10.0f);
                light->light.type = cLight::NONE;
            }
        }
        if (!rayCast) {
            rayCast = dynamic_cast<ceMouseRayCast*>(SpawnEntity("GameRayCast", "MOUSERAYCAST"));
        }
        if (rayCast) {
            rayCast->SetViewLayer(layer);
            for (const char* group : {"MouseDetectorSpheres", "Bugs", "Collectibles", "Jars"}) {
                rayCast->AddPickGroup(group);
            }
        }
        if (!grassBody) {
            cFoliage* grass = NEW cFoliage();
            grass->ReserveGroups(1);  // the one group the foliage draws
            grass->SetAllTexturesByName("Particles/foliage_grass_01", 0);
            grass->SetAllMaterials(cString("SYSTEM/xblendedlighted"));
            grass->SetFramesPerRow(2);
            grassBody = NEW cBody();
            grassBody->SetName("Grass");
            grassBody->ClearSaveable();  // rebuilt from the foliage controls, never saved
            grassBody->AddModel(grass);
            grass->SetOwner(grassBody);
            AddChild(grassBody);
        }
        RebuildFoliage();

        cLevel* level = RunningLevel();
        if (level) {
            if (!level->IsFromSave()) {
                const int setups[3][2] = {{0, 0}, {1, 1}, {2, 1}};
                for (int i = 0; i < 3; ++i) {
                    if (jars[i + 1]) {
                        jars[i + 1]->Setup(setups[i][0], setups[i][1]);
                    }
                }
            }
            level->RunScript();
            if (!level->IsMenuMode()) {
                gameInterface->SetMode(cGameInterface::MODE_START);
                menuBackdrop = false;
            } else {
                menuBackdrop = true;
            }
        }

        const struct {
            cVector acceleration;
            cVector target;
            float rate;
        } setups[FIELDS] = {
            {cVector(0, 0, 0), cVector(0, 0, 0), 0.85f}, {cVector(0, 0, 8), cVector(0, 0, 0), 0.4f},
            {cVector(0, 0, 0), cVector(0, 0, -1), 0.5f}, {cVector(0, 0, 18), cVector(0, 0, 0), 0.25f},
            {cVector(0, 0, 8), cVector(4, 5, 45), 0.3f}, {cVector(0, 0, 18), cVector(0, 0, 0), 0.25f},
        };
        for (int i = 0; i < FIELDS; ++i) {
            fields[i].SetAcceleration(setups[i].acceleration);
            fields[i].SetTarget(setups[i].target, setups[i].rate);
        }

        if (camera) {
            if (editorMode.load()) {
                camera->SetMode(ceCamera::MODE_FREE);
            }
            if (level) {
                camera->SetMode(ceCamera::MODE_FOLLOW);
                PlaceCamera(false);
            }
        }

        layer->ClearBodies();
        layer->AddBody(this);
        layer->SetVisible(true);
        clock = 0.0f;
    }
    accumulator = 0.0f;
    setUp.store(true);
}

void cGameWorld::ClearWorld() {
    // The set-up flag goes first, then the in-update flag is read: an Update either sees the world
    // not set up and keeps off it, or is seen here and waited for.
    setUp.store(false);
    while (inUpdate.load()) {
        plat::Sleep(CLEAR_POLL_MS);
    }

    if (gSoundManager) {
        std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
        for (cSoundChannel*& channel : ambientChannels) {
            if (channel) {
                channel->Stop();
            }
            channel = nullptr;
        }
    } else {
        ambientChannels[0] = ambientChannels[1] = nullptr;
    }

    selectedSeed = -1;
    for (cpeField& field : fields) {
        field.ClearSystems();
    }
    if (layer) {
        layer->RemoveBody(this);
    }
    hovered = nullptr;
    for (ceJar*& jar : jars) {
        jar = nullptr;
    }
    gameInterface->SetMode(cGameInterface::MODE_HIDDEN);
    gameInterface->SetBusy(true);
    if (layer) {
        layer->SetVisible(false);
    }
    camera = nullptr;
    explosionLight = nullptr;
    projectileLight = nullptr;
    rayCast = nullptr;
    grassBody = nullptr;

    DeleteAllEntities();
    if (layer) {
        layer->ClearBodies();
    }
    lights.SetCount(0);
    if (physicsWorld) {
        physicsWorld->Clear();
    }
    if (GetChildCount() > 0) {
        Log("Warning! Some world object were not cleared!", LOG_PROGRESS);
    }
    paused.store(false);
}

void cGameWorld::Shutdown() {
    if (!initialised) {
        return;
    }
    ClearWorld();
    if (gameInterface) {
        delete gameInterface;
        gameInterface = nullptr;
    }
    DeleteAllEntities();
    for (int i = 0; i < prototypes.GetCount(); ++i) {
        delete prototypes[i];
    }
    prototypes.Clear();
    delete layer;  // leaves the renderer's list
    layer = nullptr;
    delete physicsWorld;
    physicsWorld = nullptr;
    initialised = false;
    shutDown = true;
}

// ---------------------------------------------------------------------------------------------------
// Entities

cBody* cGameWorld::SpawnEntity(const cString& entityName, const cString& className) {
    cBody* prototype = prototypes.Find(className);
    if (!prototype) {
        Log("Cannot spawn entity. Body class '" + className + "' not found.", LOG_REFUSED);
        return nullptr;
    }
    // The entity gets the name the child list would raise a taken one to before its Init, so that
    // what Init hands out under the name (a bed's or an item's detector spheres, which find their
    // owner by it) finds this entity: beds that a container spawns all ask for "flower".
    cString freeName = entityName;
    while (FindChild(freeName)) {
        cSearchableArray::RaiseTrailingNumber(freeName);
    }
    cBody* entity = prototype->Spawn(freeName);
    if (!entity) {
        entitiesChanged = true;
        return nullptr;
    }
    entity->Init();
    AddChild(entity);
    if (entity->GetName() != entityName) {
        // The name was taken and raised after Init: the detector spheres Init gave the entity look
        // their owner up by name, so they learn the new one (else its clicks would reach nobody).
        for (int i = 0; i < GetChildCount(); ++i) {
            ceMouseDetectorSphere* sphere = IsType(GetChild(i), "MOUSEDETECTORSPHERE")
                                                ? dynamic_cast<ceMouseDetectorSphere*>(GetChild(i))
                                                : nullptr;
            if (sphere && sphere->IsOwnedBy(entity)) {
                sphere->SetOwner(entity);
            }
        }
    }
    IssueHandle(entity);
    if (ceLight* light = EntityCast<ceLight>(entity)) {
        lights.Add(&light->light);
    }
    if (entity->FindGroup(PHYSICS_GROUP) && physicsWorld) {
        if (cPhysicsEntity* physical = dynamic_cast<cPhysicsEntity*>(entity)) {
            physicsWorld->AddEntity(physical);
        }
    }
    entitiesChanged = true;
    return entity;
}

void cGameWorld::DespawnEntity(const cString& entityName) {
    cBody* entity = FindEntity(entityName);
    if (!entity) {
        entitiesChanged = true;
        return;
    }
    DeleteEntity(entity);
}

cEntityHandle cGameWorld::GetHandle(cBody* entity) {
    if (!entity || entity->GetParent() != this) {
        return cEntityHandle();
    }
    const uint32_t slot = entity->GetHandleSlot();
    if (slot > 0 && slot <= static_cast<uint32_t>(handleSlots.GetCount()) &&
        handleSlots[static_cast<int>(slot - 1)].entity == entity) {
        return cEntityHandle{slot - 1, handleSlots[static_cast<int>(slot - 1)].count};
    }
    return IssueHandle(entity);
}

cEntityHandle cGameWorld::IssueHandle(cBody* entity) {
    int index = -1;
    if (freeSlots.GetCount() > 0) {
        index = static_cast<int>(freeSlots[freeSlots.GetCount() - 1]);
        freeSlots.SetCount(freeSlots.GetCount() - 1);
    } else {
        index = handleSlots.Add(cHandleSlot{nullptr, 0});
    }
    cHandleSlot& slot = handleSlots[index];
    slot.entity = entity;
    ++slot.count;  // a slot whose count reached its top is never reused (RetireHandle)
    entity->SetHandleSlot(static_cast<uint32_t>(index) + 1);
    return cEntityHandle{static_cast<uint32_t>(index), slot.count};
}

void cGameWorld::RetireHandle(cBody* entity) {
    const uint32_t slot = entity->GetHandleSlot();
    if (slot == 0 || slot > static_cast<uint32_t>(handleSlots.GetCount()) ||
        handleSlots[static_cast<int>(slot - 1)].entity != entity) {
        return;
    }
    cHandleSlot& entry = handleSlots[static_cast<int>(slot - 1)];
    entry.entity = nullptr;
    entity->SetHandleSlot(0);
    if (entry.count != UINT32_MAX) {
        freeSlots.Add(slot - 1);
    }
}

void cGameWorld::AddDeletionListener(cDeletionListener* listener) {
    if (listener && !deletionListeners.Contains(listener)) {
        deletionListeners.Add(listener);
    }
}

void cGameWorld::RemoveDeletionListener(cDeletionListener* listener) {
    deletionListeners.RemoveValue(listener);
}

void cGameWorld::ForgetEntity(cBody* entity) {
    RetireHandle(entity);
    // The level keeps its tutorial arrow by pointer.
    if (cLevel* level = RunningLevel()) {
        level->ForgetEntity(entity);
    }
    // A holder's system goes with it: the force fields keep the others.
    if (ceParticleHolder* holder = EntityCast<ceParticleHolder>(entity)) {
        for (cpeField& field : fields) {
            cArray<cParticleSystem*> kept;
            for (int i = 0; i < field.GetSystemCount(); ++i) {
                if (field.GetSystem(i) != holder->particleSystem) {
                    kept.Add(field.GetSystem(i));
                }
            }
            field.ClearSystems();
            for (int i = 0; i < kept.GetCount(); ++i) {
                field.AddSystem(kept[i]);
            }
        }
    }
    if (ceLight* light = EntityCast<ceLight>(entity)) {
        lights.RemoveValue(&light->light);
    }
    if (entity->FindGroup(PHYSICS_GROUP) && physicsWorld) {
        if (cPhysicsEntity* physical = dynamic_cast<cPhysicsEntity*>(entity)) {
            physicsWorld->RemoveEntity(physical);
        }
    }
    if (hovered == entity) {
        hovered = nullptr;
    }
    // A holder's system goes with it: the force fields must not push it any more.
    if (ceParticleHolder* holder = EntityCast<ceParticleHolder>(entity)) {
        if (holder->particleSystem) {
            for (cpeField& field : fields) {
                DropSystem(field, holder->particleSystem);
            }
        }
    }
    // Every pointer the next Update or click would follow.
    if (camera == entity) {
        camera = nullptr;
    }
    if (explosionLight == entity) {
        explosionLight = nullptr;
    }
    if (projectileLight == entity) {
        projectileLight = nullptr;
    }
    if (rayCast == entity) {
        rayCast = nullptr;
    }
    if (grassBody == entity) {
        grassBody = nullptr;
    }
    for (ceJar*& jar : jars) {
        if (jar == entity) {
            jar = nullptr;
        }
    }
    if (rayCast && rayCast->GetPicked() == entity) {
        rayCast->ClearPicked();
    }
    if (physicsWorld) {
        DropContacts(physicsWorld->GetContacts(), entity);
        for (int i = 0; i < physicsWorld->GetEntityCount(); ++i) {
            DropContacts(physicsWorld->GetEntity(i)->GetContacts(), entity);
        }
    }
}

void cGameWorld::DeleteEntity(cBody* entity) {
    if (entity) {
        // A listener may take itself off the list as it hears.
        for (int i = deletionListeners.GetCount() - 1; i >= 0; --i) {
            if (i < deletionListeners.GetCount()) {
                deletionListeners[i]->EntityDeleted(entity);
            }
        }
        ForgetEntity(entity);
        RemoveChild(entity);
        delete entity;
    }
    entitiesChanged = true;
}

void cGameWorld::DeleteAllEntities() {
    while (GetChildCount() > 0) {
        cModule* child = GetChild(GetChildCount() - 1);
        if (cBody* body = dynamic_cast<cBody*>(child)) {
            DeleteEntity(body);
        } else {
            RemoveChild(child);
            delete child;
        }
    }
}

cBody* cGameWorld::FindEntity(const cString& entityName) const {
    return dynamic_cast<cBody*>(FindChild(entityName));
}

cParticleSystem* cGameWorld::FindParticleSystem(const cString& holderName) const {
    cBody* entity = FindEntity(holderName);
    if (!IsType(entity, ceParticleHolder::TYPE)) {
        return nullptr;
    }
    ceParticleHolder* holder = dynamic_cast<ceParticleHolder*>(entity);
    return holder ? holder->particleSystem : nullptr;
}

cBody* cGameWorld::AddParticleHolder(const cString& holderName, cParticleSystem* system) {
    ceParticleHolder* holder = dynamic_cast<ceParticleHolder*>(SpawnEntity(holderName, "PARTICLEHOLDER"));
    if (!holder) {
        return nullptr;
    }
    holder->particleSystem = system;
    holder->DeleteModels();
    holder->AddModel(system);
    system->SetOwner(holder);
    return holder;
}

ceBug* cGameWorld::SpawnPest(const cString& pestName, const cString& bugClass, int startValue,
                             const cString& waypointName) {
    cBody* waypoint = waypointName.GetLength() > 0 ? FindEntity(waypointName) : nullptr;
    ceBug* bug = dynamic_cast<ceBug*>(SpawnEntity(pestName, "BUG"));
    if (!bug) {
        return nullptr;
    }
    bug->SetPlayerID(startValue);
    if (waypoint) {
        bug->SetPosition(waypoint->GetPosition());
        bug->SetDirection(waypoint->GetLocalMatrix().GetRow(1));
    }
    if (bugClass == "runner" || bugClass == "caterpillar") {
        bug->GoToWaypoint(waypointName);
    }
    bug->SetBugClass(bugClass, true);
    return bug;
}

ceItem* cGameWorld::FindSeedItem(int level) const {
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    if (!items) {
        return nullptr;
    }
    for (int i = 0; i < items->GetCount(); ++i) {
        ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
        if (item && item->GetKind() == ceItem::KIND_SEED &&
            TruncateToInt(item->GetProperty("ItemLevel")) == level) {
            return item;
        }
    }
    return nullptr;
}

ceItem* cGameWorld::GetSelectedSeedItem() const {
    return selectedSeed == -1 ? nullptr : FindSeedItem(selectedSeed);
}

void cGameWorld::RebuildFoliage() {
    cFoliage* grass = grassBody ? dynamic_cast<cFoliage*>(grassBody->GetModel(0)) : nullptr;
    if (!grass) {
        return;
    }
    grass->Clear();
    if (cNamedList<cModule>* controls = cGroup::MembersOf("FoliageControls")) {
        for (int i = 0; i < controls->GetCount(); ++i) {
            ceFoliageControl* control = dynamic_cast<ceFoliageControl*>((*controls)[i]);
            if (!control) {
                continue;
            }
            const int shape = TruncateToInt(control->GetProperty("Shape"));
            const float p0 = control->GetProperty("ShapeParam0");
            const float p1 = control->GetProperty("ShapeParam1");
            const int function = TruncateToInt(control->GetProperty("Function"));
            const float maxSize = control->GetProperty("MaxSize");
            const float minSize = control->GetProperty("MinSize");
            const int slot = TruncateToInt(control->GetProperty("Slot"));
            const int count = TruncateToInt(control->GetProperty("Count"));
            const uint32_t colour = cArgument::ReadHex(control->GetStringProperty("Color").GetText());
            const cVector at = control->GetPosition();
            const cVector direction = control->GetDirection();
            if (shape == 0) {
                grass->AddRectPatch(count, slot, minSize, maxSize, colour, function, at.x - p0 / 2.0f,
                                    at.x + p0 / 2.0f, at.y - p1 / 2.0f, at.y + p1 / 2.0f, at.z, direction);
            } else if (shape == 1) {
                grass->AddDiscPatch(count, slot, minSize, maxSize, colour, function, at.x, at.y, at.z,
                                    p0 / 2.0f, direction);
            }
        }
    }
    grass->SortBlades();
}

ceJar* cGameWorld::GetJar(int index) const {
    return index >= 0 && index <= 2 ? jars[index + 1] : jars[0];
}

cBody* cGameWorld::GetHoveredEntity() const {
    if (IsType(hovered, ceMouseDetectorSphere::TYPE)) {
        ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(hovered);
        return sphere ? sphere->GetOwner() : nullptr;
    }
    return hovered;
}

void cGameWorld::CreateParticleSystems() {
    if (!layer) {
        return;
    }
    layer->AddBody(this);
    for (const cSystemRow& row : SYSTEMS) {
        cpsFlow* system = NEW cpsFlow();
        system->SetParticleCount(row.particles);
        if (!AddParticleHolder(row.name, system)) {
            delete system;  // nothing carries it
            continue;
        }
        system->ReserveGroups(1);
        system->SetAllTexturesByName(row.texture, 0);
        system->SetAllMaterials(cString(row.material));
        system->sizeCurve.Clear();
        for (const cKey& key : row.sizes) {
            system->sizeCurve.AddValue(key.t, key.size);
        }
        if (row.colourCount > 0) {
            system->gradient.Clear();
            for (int i = 0; i < row.colourCount; ++i) {
                system->gradient.AddColor(row.colours[i].colour, row.colours[i].t);
            }
        }
        if (row.fadeIn >= 0.0f) {
            system->SetFade(row.fadeIn, row.fadeOut);
        }
        system->SetLifetime(row.lifetime);
        if (row.framesPerRow > 0) {
            system->SetFramesPerRow(row.framesPerRow);
            system->SetFrame(0);
        }
        if (row.spin >= 0.0f) {
            system->SetSpin(row.spin);
        }
        system->Invalidate();
        fields[row.field - 1].AddSystem(system);
    }

    cpsGrains* rain = NEW cpsGrains();
    rain->SetParticleCount(RAIN_GRAINS);
    if (AddParticleHolder("ps_rainobject0", rain)) {
        rain->ReserveGroups(1);
        rain->SetAllTexturesByName("Particles/sprites_fire_rain", 0);
        rain->SetAllMaterials(cString("SYSTEM/yblendednormal"));
        rain->SetFramesPerRow(2);
        rain->SetFrame(0);
        rain->Invalidate();
        fields[4].AddSystem(rain);
        rain->ResetParticles(0, RAIN_GRAINS);
        rain->SetVisible(false);
    } else {
        delete rain;
    }

    jars[0] = dynamic_cast<ceJar*>(SpawnEntity("jar_mix", "JAR"));
    if (jars[0]) {
        jars[0]->Setup(-1, -1);
    }
    const char* const names[3] = {"jar_1", "jar_2", "jar_3"};
    for (int i = 0; i < 3; ++i) {
        jars[i + 1] = dynamic_cast<ceJar*>(SpawnEntity(names[i], "JAR"));
    }

    cLevel* level = RunningLevel();
    cGame* game = cGame::GetGame();
    if (!level || !game) {
        return;
    }
    const cString levelWorld = level->GetStringProperty("World");
    cNamedList<ceItem>& classes = game->GetItemClasses();
    for (int i = 0; i < classes.GetCount(); ++i) {
        ceItem* prototype = classes[i];
        const cString worldId = prototype->GetStringProperty("WorldID");
        if (worldId == levelWorld || worldId == "all") {
            if (ceItem* item = dynamic_cast<ceItem*>(SpawnEntity(prototype->GetName(), "ITEM"))) {
                item->Build(prototype->GetScriptName());
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Commands and properties

void cGameWorld::ExecuteCommand(cCommand* command) {
    switch (command->GetId()) {
        case CMD_SPAWNENTITY:
            if (command->GetArgumentCount() >= 2) {
                SpawnEntity(command->GetArgument(0)->GetText(), command->GetArgument(1)->GetText());
            }
            return;
        case CMD_DESPAWNENTITY:
            if (command->GetArgumentCount() >= 1) {
                DespawnEntity(command->GetArgument(0)->GetText());
            }
            return;
        default:
            cBody::ExecuteCommand(command);
    }
}

void cGameWorld::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_FOGTYPE:
            property->SetValue(0, static_cast<float>(fogType));
            return;
        case PROP_FOGCOLOR:
            property->SetText(HexText(fogColor));
            return;
        case PROP_FOGSTART:
            property->SetValue(0, fogStart);
            return;
        case PROP_FOGEND:
            property->SetValue(0, fogEnd);
            return;
        case PROP_OFFSET:
            property->SetVector(offset);
            return;
        case PROP_WIDTH:
            property->SetValue(0, width);
            return;
        case PROP_HEIGHT:
            property->SetValue(0, height);
            return;
        case PROP_FLYHEIGHT:
            property->SetValue(0, flyHeight);
            return;
        case PROP_MAXCAMDISTANCE:
            property->SetValue(0, maxCamDistance);
            return;
        case PROP_MINCAMDISTANCE:
            property->SetValue(0, minCamDistance);
            return;
        case PROP_MINANGLE:
            property->SetValue(0, minAngle);
            return;
        case PROP_MAXYAW:
            property->SetValue(0, maxYaw);
            return;
        case PROP_AMBIENTSFX:
        case PROP_AMBIENT2SFX:
            return;
        default:
            cBody::UpdateProperty(property);
    }
}

void cGameWorld::CommitProperty(cProperty* property) {
    const float v = property->GetValue(0);
    switch (property->GetId()) {
        case PROP_FOGTYPE:
            fogType = TruncateToInt(v);
            break;
        case PROP_FOGCOLOR:
            fogColor = cArgument::ReadHex(property->GetText().GetText());
            break;
        case PROP_FOGSTART:
            fogStart = v;
            break;
        case PROP_FOGEND:
            fogEnd = v;
            break;
        case PROP_OFFSET:
            offset = property->GetVector();
            break;
        case PROP_WIDTH:
            width = v;
            break;
        case PROP_HEIGHT:
            height = v;
            break;
        case PROP_FLYHEIGHT:
            flyHeight = v;
            break;
        case PROP_MAXCAMDISTANCE:
            maxCamDistance = v;
            break;
        case PROP_MINCAMDISTANCE:
            minCamDistance = v;
            break;
        case PROP_MINANGLE:
            minAngle = v;
            break;
        case PROP_MAXYAW:
            maxYaw = v;
            break;
        case PROP_AMBIENTSFX:
        case PROP_AMBIENT2SFX:
            RestartAmbientSound(property->GetId() == PROP_AMBIENTSFX ? 0 : 1);
            break;
        default:
            cBody::CommitProperty(property);
            break;
    }
    if (setUp.load()) {
        SetupWorld();  // fog changes apply at once
    }
}

// ---------------------------------------------------------------------------------------------------
// The frame

void cGameWorld::Update(float dt, float modelDt) {
    // In-update goes up before set-up is read (ClearWorld does the reverse).
    bool active = false;
    if (initialised) {
        inUpdate.store(true);
        active = setUp.load();
        if (!active) {
            inUpdate.store(false);
        }
    }

    const bool editing = editorMode.load();
    if (paused.load() || editing) {
        if (active) {
            layer->SetPaused(true);
            UpdateEntities(0.0f, 0.0f);
            physicsWorld->Step();
            if (editing && grassBody) {
                grassBody->Update(modelDt, modelDt);
            }
        }
        dt = 0.0f;
        modelDt = 0.0f;
    } else if (active) {
        clock += modelDt;
        layer->SetPaused(false);
    }
    if (dt > LONGEST_FRAME) {
        dt = 0.0f;
    }

    if (active) {
        for (int i = children.GetCount() - 1; i >= 0; --i) {
            cBody* child = static_cast<cBody*>(children[i]);
            if (!IsLoadingOnJobThread(child) && child->IsRemovable()) {
                DeleteEntity(child);
            }
        }
        for (cpeField& field : fields) {
            field.Update(dt);
        }
        if (gInterface) {
            mousePosition = gInterface->GetMousePosition();
        }
        if (camera) {
            if (editing) {
                camera->SetMode(ceCamera::MODE_FREE);
            } else if (RunningLevel()) {
                camera->SetMode(ceCamera::MODE_FOLLOW);
                PlaceCamera(false);
            }
        }
    }

    accumulator += dt;
    if (accumulator < fixedStep) {
        if (active && !editing) {
            UpdateEntities(0.0f, modelDt);
        }
    } else {
        while (accumulator >= fixedStep) {
            if (active) {
                physicsWorld->Step();
                UpdateEntities(fixedStep, modelDt);
                modelDt = 0.0f;
                if (selectedSeed != -1) {
                    seedSelectionClock += fixedStep;
                }
                ScrollCreek();
                Pick();
            }
            accumulator -= fixedStep;
        }
    }

    if (!initialised) {
        return;
    }
    if (!active) {
        layer->SetVisible(false);
        gameInterface->SetBusy(true);
        return;
    }
    UpdateAmbientSounds(dt);
    UpdateParticleViews();
    ApplyLayerFog();
    UpdateCameraView();
    WatchSeeds();
    gameInterface->SetBusy(false);
    inUpdate.store(false);
}

void cGameWorld::UpdateEntities(float dt, float modelDt) {
    // cBody::Update of the world, which has no models: every child, in name order. Every child is a
    // body (only SpawnEntity and the grass put children here), so no cast is checked per step.
    for (int i = 0; i < children.GetCount(); ++i) {
        cBody* body = static_cast<cBody*>(children[i]);
        if (!IsLoadingOnJobThread(body)) {
            body->Update(dt, modelDt);
        }
    }
}

bool cGameWorld::IsLoadingOnJobThread(const cBody* body) {
    // Busy from before its job was posted: meanwhile the job owns the entity, and only the flag and
    // the job count are read here.
    if (!body->IsBusy()) {
        return false;
    }
    const cWorker* worker = dynamic_cast<const cWorker*>(body);
    return worker && worker->GetPendingJobs() > 0;
}

void cGameWorld::ScrollCreek() {
    cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    cMaterial* creek = resources ? resources->FindMaterial("SYSTEM/b_creek_01", false) : nullptr;
    if (!creek) {
        return;
    }
    cStageState* stage = creek->GetStageState(0);
    if (!stage) {
        return;
    }
    stage->transformFlags = 2;
    float& offsetU = stage->matrix[8];  // row 2, column 0: the horizontal offset
    offsetU -= fixedStep * 0.15f;
    if (offsetU < 0.0f) {
        offsetU += 1.0f;
    }
}

void cGameWorld::Pick() {
    if (!rayCast || gameInterface->IsLetterboxOn()) {
        return;
    }
    cBody* picked = rayCast->GetPicked();
    if (IsType(picked, ceMouseDetectorSphere::TYPE)) {
        if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(picked)) {
            sphere->SetHovered();
        }
    } else if (IsType(picked, ceJar::TYPE)) {
        if (ceJar* jar = dynamic_cast<ceJar*>(picked)) {
            jar->hovered = true;
        }
    }
    if (!picked && hovered) {
        gameInterface->SetTooltipText(cString());
    }
    cArray<cContact>& contacts = rayCast->GetContacts();
    for (int i = 0; i < contacts.GetCount(); ++i) {
        cPhysicsEntity* other = contacts[i].GetOther(rayCast);
        if (IsType(other, ceCollectible::TYPE)) {
            if (ceCollectible* collectible = dynamic_cast<ceCollectible*>(other)) {
                collectible->hovered = true;
            }
        }
    }
    if (IsType(hovered, ceMouseDetectorSphere::TYPE) && hovered != picked) {
        if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(hovered)) {
            sphere->ClearHovered();
        }
    }
    hovered = picked;
    rayCast->SetMouse(mousePosition);
}

void cGameWorld::PlaceCamera(bool force) {
    if (!camera) {
        return;
    }
    cLevel* level = RunningLevel();
    const bool shop = gameInterface->GetMode() == cGameInterface::MODE_SHOP;
    if (!force && !(level && (level->IsSkipLocked() || menuBackdrop || shop))) {
        return;
    }
    const float gw = GuiWidth();
    const float halfWidth = static_cast<float>(static_cast<int>(gw) / 2);
    const float ax = width * (mousePosition.x - halfWidth) / gw;
    const float ay = height * (600.0f - mousePosition.y) / 1200.0f;
    float x = -ax;
    float y = -ay;
    cVector eye;
    cVector lookAt;
    float sway = 0.0f;
    if (cameraPreset >= 1 && cameraPreset <= 5) {
        const cCameraPreset& preset = CAMERA_PRESETS[cameraPreset - 1];
        eye = preset.eye;
        lookAt = preset.lookAt;
        sway = preset.sway;
    } else if (!menuBackdrop && !shop) {
        float k = (gw / 1920.0f - 1.0f) * 5.0f;
        if (k > 0.0f) {
            k *= 0.5f;
        }
        if (y > 0.0f) {
            y *= 0.15f;
        }
        if (x < -30.0f) {
            x *= 1.4f;
        } else if (x > 0.0f) {
            x *= 0.3f;
        }
        lookAt = cVector((k * 4.0f - 10.0f) + x * 0.23f - y * 0.3f, (2.0f - k * 12.0f) + y * 0.25f, -10.0f);
        eye = cVector((k * 8.0f - 42.0f) + x * 0.03f + y * 0.2f, (38.0f - k * 8.0f) - y * 0.25f,
                      -y * 0.2f - 56.0f);
    } else {
        lookAt = cVector(x * 0.05f, y * 0.05f - 10.0f, -5.0f);
        eye = cVector(x * 0.01f - 35.0f, y * 0.01f + 55.0f, -70.0f);
        sway = 15.0f;
    }
    camera->eyeTarget = eye;
    camera->lookAtTarget = lookAt;
    camera->Shake(sway, 0.075f, 5.0f, 10.0f);
}

void cGameWorld::UpdateParticleViews() {
    cNamedList<cModule>* holders = cGroup::MembersOf("ParticleHolders");
    if (!holders || !camera) {
        return;
    }
    for (int i = 0; i < holders->GetCount(); ++i) {
        ceParticleHolder* holder = dynamic_cast<ceParticleHolder*>((*holders)[i]);
        if (holder && holder->particleSystem) {
            holder->particleSystem->SetViewMatrix(camera->GetWorldMatrix());
        }
    }
}

void cGameWorld::UpdateCameraView() {
    if (!camera) {
        return;
    }
    camera->UpdateTransform(world, true);
    cMatrix view = camera->GetWorldMatrix();
    const cVector p = camera->GetPosition();
    for (int c = 0; c < 3; ++c) {
        view.m[12 + c] = -(p.x * view.m[c] + p.y * view.m[4 + c] + p.z * view.m[8 + c]);
    }
    layer->GetView() = view;
}

void cGameWorld::RestartAmbientSound(int index) {
    // A loop already playing gives way, so that the next update plays the property's new sound at
    // the loudness its oscillator has reached: a level can give its world other loops (a night's).
    if (!gSoundManager) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
    if (cSoundChannel* channel = ambientChannels[index]) {
        channel->Stop();
        ambientChannels[index] = nullptr;
    }
}

void cGameWorld::UpdateAmbientSounds(float dt) {
    if (!gSoundManager) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
    const char* const names[2] = {"AmbientSfx", "Ambient2Sfx"};
    for (int i = 0; i < 2; ++i) {
        cOscillator& o = oscillators[i];
        if (!ambientChannels[i]) {
            ambientChannels[i] =
                gSoundManager->PlaySound(GetStringProperty(names[i]), 0.0f, 0.0f, 1.0f, true);
            continue;
        }
        const float step = o.rate * dt;
        bool reached;
        if (o.value < o.target) {
            o.value += step;
            reached = o.value >= o.target;
        } else {
            o.value -= step;
            reached = o.value <= o.target;
        }
        if (reached) {
            o.value = o.target;
            o.target = i == 0 ? 0.4f + 0.4f * Draw() : 0.3f + 0.2f * Draw();
            o.rate = 1.0f / (50.0f - 46.0f * Draw());
        }
        ambientChannels[i]->SetVolume(o.value);
    }
}

void cGameWorld::WatchSeeds() {
    cLevel* level = RunningLevel();
    if (!level || !level->IsSkipLocked()) {
        return;
    }
    for (float& counter : seedCounters) {
        counter = 0.0f;
    }
    float selectedStock = 0.0f;  // a selected kind without a seed box has none
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
            if (item && item->GetKind() == ceItem::KIND_SEED) {
                const float seeds = item->GetProperty("Save_Seeds");
                seedCounters[SEEDS_IN_BOXES] += seeds;
                if (selectedSeed != -1 && TruncateToInt(item->GetProperty("ItemLevel")) == selectedSeed) {
                    selectedStock += seeds;
                }
            }
        }
    }
    if (cNamedList<cModule>* collectibles = cGroup::MembersOf("Collectibles")) {
        for (int i = 0; i < collectibles->GetCount(); ++i) {
            cModule* c = (*collectibles)[i];
            if (TruncateToInt(c->GetProperty("Save_ClassID")) != ceCollectible::CLASS_SEED) {
                continue;
            }
            if (c->GetProperty("Save_Clickable") == 0.0f) {
                seedCounters[SEEDS_FLYING] += 1.0f;
                if (TruncateToInt(c->GetProperty("Save_SubIndex")) == selectedSeed) {
                    seedCounters[SEEDS_FLYING_SELECTED] += 1.0f;
                }
            } else {
                seedCounters[SEEDS_ON_GROUND] += 1.0f;
            }
        }
    }
    if (cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers")) {
        for (int i = 0; i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            if (!bed) {
                continue;
            }
            if (bed->state == ceFlower::STATE_PLANNED) {
                seedCounters[BEDS_PLANNED] += 1.0f;
                if (bed->flowerIndex == selectedSeed) {
                    seedCounters[BEDS_PLANNED_SELECTED] += 1.0f;
                }
            } else if (bed->state != ceFlower::STATE_EMPTY && bed->state != ceFlower::STATE_WITHERED) {
                seedCounters[FLOWERS_GROWING] += 1.0f;
            }
        }
    }
    if (selectedSeed != -1 &&
        selectedStock + seedCounters[SEEDS_FLYING_SELECTED] - seedCounters[BEDS_PLANNED_SELECTED] <= 0.0f) {
        selectedSeed = -1;
    }
    if (seedCounters[SEEDS_IN_BOXES] + seedCounters[SEEDS_FLYING] + seedCounters[SEEDS_ON_GROUND] +
            seedCounters[FLOWERS_GROWING] <=
        0.0f) {
        level->DropSeeds();
    }
}

// ---------------------------------------------------------------------------------------------------
// Mouse events

void cGameWorld::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) {
    if (ownerId != 0) {
        return;
    }
    if (code == cInterfaceObject::EVENT_MOUSEDOWN) {
        const int button = TruncateToInt(x);
        if (button == 0) {
            LeftButtonDown();
        } else if (button == 2) {
            RightButtonDown();
        }
        return;
    }
    if (code == cInterfaceObject::EVENT_MOUSEUP || code == cInterfaceObject::EVENT_MOUSEWHEEL) {
        return;
    }
    if (gameInterface) {
        gameInterface->HandleEvent(sender, code, 0, x, y, value);
    }
}

void cGameWorld::LeftButtonDown() {
    const bool shop = gameInterface->GetMode() == cGameInterface::MODE_SHOP;
    cBody* h = hovered;
    ceMouseDetectorSphere* hSphere = EntityCast<ceMouseDetectorSphere>(h);
    if (hSphere) {
        hSphere->SetClicked();
    }
    cArray<cContact>* contacts = rayCast ? &rayCast->GetContacts() : nullptr;
    if (ceBug* bug = EntityCast<ceBug>(h)) {
        if (!bug->IsBee()) {
            if (!shop) {
                bug->TakeDamage(1.0f, false);
            }
        } else if (contacts) {
            // A bee in front does not shield what lies behind it on the ray.
            cPhysicsEntity* nearest = nullptr;
            float best = 0.0f;
            for (int i = 0; i < contacts->GetCount(); ++i) {
                cPhysicsEntity* e = (*contacts)[i].GetOther(rayCast);
                if (!e || IsType(e, ceBug::TYPE)) {
                    continue;
                }
                const float d = (e->GetPosition() - rayCast->GetPosition()).LengthSquared();
                if (!nearest || d < best) {
                    nearest = e;
                    best = d;
                }
            }
            if (IsType(nearest, ceMouseDetectorSphere::TYPE)) {
                if (ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(nearest)) {
                    sphere->SetClicked();
                }
            }
        }
    }
    if (!contacts) {
        return;
    }
    cBody* hOwner = hSphere ? hSphere->GetOwner() : nullptr;
    for (int i = 0; i < contacts->GetCount(); ++i) {
        cPhysicsEntity* e = (*contacts)[i].GetOther(rayCast);
        if (!e) {
            continue;
        }
        if (IsType(e, ceCollectible::TYPE)) {
            if (ceCollectible* collectible = dynamic_cast<ceCollectible*>(e)) {
                collectible->clicked = true;
            }
            continue;
        }
        if (e == h) {
            continue;
        }
        if (ceBug* pest = EntityCast<ceBug>(e)) {
            if (!pest->IsBee() && !shop) {
                pest->TakeDamage(1.0f, false);
            }
        } else if (IsType(e, ceMouseDetectorSphere::TYPE)) {
            ceMouseDetectorSphere* sphere = dynamic_cast<ceMouseDetectorSphere*>(e);
            cBody* owner = sphere ? sphere->GetOwner() : nullptr;
            ceFlower* bed = EntityCast<ceFlower>(owner);
            if (owner != hOwner && bed && bed->flowerIndex == ceFlower::WEED) {
                sphere->SetClicked();
            }
        }
    }
}

void cGameWorld::RightButtonDown() {
    if (selectedSeed != -1) {
        selectedSeed = -1;
        return;
    }
    cBody* g = GetHoveredEntity();
    if (ceFlower* bed = EntityCast<ceFlower>(g)) {
        if (ceBug* bee = bed->GetWorkerBee()) {
            bee->CancelCommandsFor(bed, true);
        }
        bed->CancelJob();
    } else if (ceItem* item = EntityCast<ceItem>(g)) {
        if (ceBug* bee = item->GetPendingWorkerBee()) {
            bee->CancelCommandsFor(item, false);
            item->ReleasePendingWorkerBee();
        }
    }
}
