// cGameWorld: the root of the playing field. One scene body that owns every entity of the loaded
// world, the factory of entity classes (one prototype per class), the world's layer and lights, the
// physics world, the mouse ray and the camera, the shared particle systems with their force fields,
// and the in-game interface, whose mouse events it receives.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cArray.h"
#include "base/cNamedList.h"
#include "base/cRandom.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "entities/cEntityHandle.h"
#include "gui/cEventHandler.h"
#include "render/cBody.h"
#include "scene/cpeField.h"

class cGameInterface;
class cLayer;
class cLevel;
class cLight;
class cParticleSystem;
class cPhysicsEntity;
class cPhysicsWorld;
class cSoundChannel;
class ceBug;
class ceCamera;
class ceItem;
class ceJar;
class ceLight;
class ceMouseRayCast;

class cGameWorld : public cBody, public cEventHandler {
public:
    enum Command { CMD_SPAWNENTITY = 2, CMD_DESPAWNENTITY = 3 };
    enum PropertyId {
        PROP_FOGTYPE = 23,
        PROP_FOGCOLOR = 24,
        PROP_FOGSTART = 25,
        PROP_FOGEND = 26,
        PROP_OFFSET = 27,
        PROP_WIDTH = 28,
        PROP_HEIGHT = 29,
        PROP_FLYHEIGHT = 30,
        PROP_MAXCAMDISTANCE = 31,
        PROP_MINCAMDISTANCE = 32,
        PROP_MINANGLE = 33,
        PROP_MAXYAW = 34,
        PROP_AMBIENTSFX = 35,
        PROP_AMBIENT2SFX = 36,
    };
    enum FogType { FOG_NONE = 0, FOG_LINEAR = 1, FOG_EXPONENTIAL = 2 };
    static constexpr float FIXED_STEP = 0.01f;    // seconds
    static constexpr float LONGEST_FRAME = 0.2f;  // seconds; a longer frame moves nothing
    static constexpr float SLOWEST_FRAME = 1.0f;  // seconds; the longest frame of a slow machine
    static constexpr int LAYER_KEY = 128;
    static constexpr int FIELDS = 6;
    static constexpr int JARS = 4;  // the mix jar, then jar_1 to jar_3
    static constexpr int SEED_COUNTERS = 7;

    // One ambient loudness that drifts toward random targets.
    struct cOscillator {
        float value;
        float target;
        float rate;  // per second
    };
    // The seven counts of the seed watchdog.
    enum SeedCounter {
        SEEDS_IN_BOXES = 0,
        SEEDS_FLYING = 1,
        SEEDS_FLYING_SELECTED = 2,
        SEEDS_ON_GROUND = 3,
        BEDS_PLANNED = 4,
        BEDS_PLANNED_SELECTED = 5,
        FLOWERS_GROWING = 6,
    };

    // Told of each entity the world deletes (DeleteEntity, ClearWorld), once, before it is freed:
    // for whoever keeps entity records of its own.
    class cDeletionListener {
    public:
        virtual ~cDeletionListener() = default;
        virtual void EntityDeleted(cBody* entity) = 0;
    };

    cGameWorld();
    ~cGameWorld() override;

    // Life
    void RegisterEntityClasses();  // once; later calls return at once
    void SetupWorld();
    void ClearWorld();
    // Back to before SetupWorld with every entity kept (ClearWorld's first step): the next SetupWorld
    // sets the world up again.
    void ResetSetup();
    void Shutdown();
    void CreateParticleSystems();
    // The three order jars at their start waypoints with their first species, as a new level has
    // them (the mix jar is set up as it is made).
    void SetupJars();

    // Entities
    cBody* SpawnEntity(const cString& entityName, const cString& className);
    void DespawnEntity(const cString& entityName);
    void DeleteEntity(cBody* entity);
    void DeleteAllEntities();
    cBody* FindEntity(const cString& entityName) const;
    // The entity's handle, issued by SpawnEntity (or at the first request for a child of the world
    // that was not spawned); the null handle for null and for bodies outside the world.
    cEntityHandle GetHandle(cBody* entity);
    void AddDeletionListener(cDeletionListener* listener);  // not owned; once each
    void RemoveDeletionListener(cDeletionListener* listener);
    // The entity of a handle; null once the entity was deleted.
    cBody* Resolve(const cEntityHandle& handle) const {
        // One bounds test: the null handle's count 0 never matches a slot that was issued.
        if (handle.slot >= static_cast<uint32_t>(handleSlots.GetCount())) {
            return nullptr;
        }
        const cHandleSlot& slot = handleSlots.GetData()[handle.slot];
        return slot.count == handle.count && handle.count != 0 ? slot.entity : nullptr;
    }
    cParticleSystem* FindParticleSystem(const cString& holderName) const;
    cBody* AddParticleHolder(const cString& holderName, cParticleSystem* system);
    ceBug* SpawnPest(const cString& pestName, const cString& bugClass, int startValue,
                     const cString& waypointName);
    ceItem* FindSeedItem(int level) const;
    ceItem* GetSelectedSeedItem() const;
    void RebuildFoliage();
    ceJar* GetJar(int index) const;

    // Per frame
    void Update(float dt, float modelDt) override;
    // The updates a frame of frameTime seconds is played in: one the engine held for heldInterval
    // seconds on purpose (an idle page's few frames) in equal parts no longer than LONGEST_FRAME,
    // so that it moves as its time says; so is one of a machine that draws fewer frames a second
    // than the world plays at once, no longer than SLOWEST_FRAME and after a frameBefore that was
    // such a frame too. Any other frame, a stall included (the first long frame after short ones),
    // in one.
    static int FrameParts(float frameTime, double heldInterval, float frameBefore = 0.0f);
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override;
    void PlaceCamera(bool force);
    void UpdateParticleViews();

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;

    // Accessors
    int GetSelectedSeed() const { return selectedSeed; }
    void SelectSeed(int level) {
        selectedSeed = level;
        seedSelectionClock = 0.0f;
    }
    bool IsSeedSelectionOld() const { return selectedSeed != -1 && seedSelectionClock > 10.0f; }
    void SetFogStart(float value) { fogStart = value; }
    void SetFogEnd(float value) { fogEnd = value; }
    void SetFogColor(uint32_t value) { fogColor = value; }
    void ResetFog();
    cGameInterface* GetGameInterface() const { return gameInterface; }
    ceCamera* GetCamera() const { return camera; }
    bool IsPaused() const { return paused.load(); }
    void SetPaused(bool value) { paused.store(value); }
    bool IsEditorMode() const { return editorMode.load(); }
    void SetEditorMode(bool value) { editorMode.store(value); }
    void SetCameraPreset(int preset) { cameraPreset = preset; }
    const cVector& GetMousePosition() const { return mousePosition; }
    void SetMousePosition(const cVector& value) { mousePosition = value; }
    bool IsInitialised() const { return initialised; }
    bool IsInUpdate() const { return inUpdate.load(); }
    // The entity under the mouse, or the owner of a detector sphere under it; null for none.
    cBody* GetHoveredEntity() const;
    bool HasEntitiesChanged() const { return entitiesChanged; }
    void ClearEntitiesChanged() { entitiesChanged = false; }
    const cString& GetWorldName() const { return worldName; }
    void SetWorldName(const cString& value) { worldName = value; }
    cLayer* GetLayer() const { return layer; }
    cPhysicsWorld* GetPhysicsWorld() const { return physicsWorld; }
    ceMouseRayCast* GetRayCast() const { return rayCast; }
    // What a press reaches through a bee hovered in front: the nearest thing on the mouse ray that is
    // no bug (a bee does not shield what lies behind it); null when no bee is hovered or nothing lies
    // behind it.
    cPhysicsEntity* FoundBehindHoveredBee() const;
    cBody* GetGrassBody() const { return grassBody; }
    ceLight* GetExplosionLight() const { return explosionLight; }
    ceLight* GetProjectileLight() const { return projectileLight; }
    cArray<cLight*>& GetLights() { return lights; }
    cNamedList<cBody>& GetPrototypes() { return prototypes; }
    cpeField& GetField(int index) { return fields[index]; }
    float GetClock() const { return clock; }
    float GetAccumulator() const { return accumulator; }
    const cOscillator& GetOscillator(int index) const { return oscillators[index]; }
    cSoundChannel* GetAmbientChannel(int index) const { return ambientChannels[index]; }
    float GetSeedCounter(int index) const { return seedCounters[index]; }
    bool IsMenuBackdrop() const { return menuBackdrop; }
    const cRandom& GetRandom() const { return random; }

private:
    void ApplyLayerFog();
    // The steps of SetupWorld.
    void SpawnWorldParts();
    void StartLevel(cLevel* level);
    void SetupFields();
    void UpdateEntities(float dt, float modelDt);
    static bool IsLoadingOnJobThread(const cBody* body);
    // Takes the entity out of every list that points at it.
    void ForgetEntity(cBody* entity);
    void Pick();
    void LeftButtonDown();
    void RightButtonDown();
    void UpdateAmbientSounds(float dt);
    void RestartAmbientSound(int index);
    void UpdateCameraView();
    void WatchSeeds();
    void ScrollCreek();
    float Draw() { return static_cast<float>(random.Step() / 4294967296.0); }

    // One entry of the handle table: the entity in the slot (null when retired) and its spawn count.
    struct cHandleSlot {
        cBody* entity;
        uint32_t count;
    };
    cEntityHandle IssueHandle(cBody* entity);
    void RetireHandle(cBody* entity);

    cRandom random;
    cArray<cHandleSlot> handleSlots;               // the handle table; entities not owned
    cArray<uint32_t> freeSlots;                    // retired slots to reuse, last retired first
    cArray<cDeletionListener*> deletionListeners;  // not owned
    cLayer* layer;                                 // owned; made by RegisterEntityClasses
    cPhysicsWorld* physicsWorld;                   // owned; made by RegisterEntityClasses
    cGameInterface* gameInterface;                 // owned; a top-level widget of the interface layer
    float fixedStep;
    int32_t fogType;
    uint32_t fogColor;  // ARGB
    float fogStart, fogEnd;
    cVector offset;
    float width, height;  // the field, for the mouse-follow camera
    float flyHeight, maxCamDistance, minCamDistance, minAngle, maxYaw;  // kept for scripts
    bool initialised;
    bool shutDown;
    float accumulator;  // seconds
    float clock;        // seconds the world ran
    std::atomic<bool> inUpdate;
    std::atomic<bool> setUp;
    std::atomic<bool> paused;
    std::atomic<bool> editorMode;
    bool entitiesChanged;
    bool menuBackdrop;
    cOscillator oscillators[2];
    int cameraPreset;          // 0 follows the mouse, 1-5 fixed views
    float seedSelectionClock;  // seconds since SelectSeed
    float seedCounters[SEED_COUNTERS];
    cArray<cLight*> lights;  // the LIGHT entities' records; not owned
    // Well-known children; not owned.
    ceCamera* camera;
    ceLight* explosionLight;
    ceLight* projectileLight;
    ceMouseRayCast* rayCast;
    cBody* grassBody;
    cNamedList<cBody> prototypes;       // by class name; owned
    ceJar* jars[JARS];                  // not owned
    cSoundChannel* ambientChannels[2];  // the sound manager's; null while not playing
    int selectedSeed;                   // -1 none
    cVector mousePosition;              // interface units
    cBody* hovered;                     // not owned
    cpeField fields[FIELDS];
    cString worldName;
};
