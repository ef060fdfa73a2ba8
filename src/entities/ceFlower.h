// ceFlower: a flower bed: empty, planned, growing, blooming, drooping or withered, with its species
// loaded from "Scripts/Flowers/flower_NN", its needs, the bee that works on it, what it gives to the
// world (nectar, seeds, thorns, spores) and the icons and tints that show its state.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cRandom.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "engine/cWorker.h"
#include "entities/cEntityHandle.h"
#include "scene/cpSphere.h"
#include "scene/cpeSimplePointEmitter.h"

class cAnimatedObject;
class cGameWorld;
class cSprite;
class ceBug;
class ceCollectible;
class ceItem;
class ceMouseDetectorSphere;

class ceFlower : public cpSphere, public cWorker {
public:
    static constexpr const char* TYPE = "FLOWER";  // the module type
    enum State {
        STATE_EMPTY = 0,
        STATE_PLANNED = 1,
        STATE_GROWING = 2,
        STATE_GROWN = 3,
        STATE_BLOOMING = 4,
        STATE_DROOPING = 5,
        STATE_WITHERED = 6,
    };
    enum PropertyId {
        PROP_NAMETEXT = 26,
        PROP_DESCTEXT = 27,
        PROP_DESCTEXTB = 28,
        PROP_SCALEFACTOR = 29,
        PROP_MODEL = 30,
        PROP_POSTMODEL = 31,
        PROP_ICON = 32,
        PROP_COLOR = 33,
        PROP_COMPOSTNEED = 34,
        PROP_WATERNEED = 35,
        PROP_REWATERNEED = 36,
        PROP_NECTARS = 37,
        PROP_NECTARMIDTIME = 38,
        PROP_EXTRASEEDCHANCE = 39,
        PROP_VALUE = 40,
        PROP_GROWTIME = 41,
        PROP_WATERTIME = 42,
        PROP_WATERMIDTIME = 43,
        PROP_BLOOMINGS = 44,
        PROP_SAVE_STATE = 45,
        PROP_SAVE_FLOWERINDEX = 46,
        PROP_SAVE_WATERINGSLEFT = 47,
        PROP_SAVE_COMPOSTLEFT = 48,
        PROP_SAVE_WATERMIDTIMER = 49,
        PROP_SAVE_WATERTIMERMAX = 50,
        PROP_SAVE_WATERTIMER = 51,
        PROP_SAVE_GROWTIMER = 52,
        PROP_SAVE_NECTARSLEFT = 53,
        PROP_SAVE_NECTARMIDTIMER = 54,
        PROP_SAVE_BLOOMINGSLEFT = 55,
        PROP_SAVE_INSTANTINDEX = 56,
        PROP_SAVE_WORKERBEEID = 57,
        PROP_SAVE_NECTARID = 58,
        PROP_SAVE_RELOADTIMER = 59,
    };
    enum NeedIcon {
        ICON_WATER_BACK = 0,
        ICON_WATER_FILL = 1,
        ICON_COMPOST = 2,
        ICON_WARNING = 3,
        ICON_PIPE = 4
    };
    static constexpr int SPECIES = 9;
    static constexpr int CACTUS = 6;
    static constexpr int ROSE = 7;
    static constexpr int WEED = 8;  // the flower index of the weed
    static constexpr int STAGES = 6;
    static constexpr int ICONS = 5;
    static constexpr int JOB_SETFLOWERINDEX = 0;
    static constexpr uint32_t DEFAULT_COLOR = 0x00FFFFFFu;

    // A world entity the bed points at without owning it: the world's handle, null once that very
    // entity is deleted.
    class cEntityRef {
    public:
        void Set(cBody* entity);
        cBody* Get() const;
        void Clear() { handle = cEntityHandle(); }

    private:
        cEntityHandle handle;
    };

    ceFlower();
    ~ceFlower() override;  // leaves "Flowers"; the detector spheres and launched items stay

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // stage models, sprites, detector spheres, emitter; joins "Flowers"
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;
    void RunJob(cJob* job) override;

    // Loads species 0-8. With async off the job thread: the bed turns busy and the load is queued.
    void SetFlowerIndex(int species, bool async);
    void SetInstantIndex(int species, bool showText);
    void ReceiveCollectible();  // a seed landed: plants the chosen species
    void ReceiveWater();
    void ReceiveCompost();
    ceCollectible* TakeNectar();  // hands the waiting nectar over; null when none waits
    void ClearBed();
    // A planned bed becomes empty; otherwise the assigned bee drops its commands for the bed and the
    // bed forgets it.
    void CancelJob();
    void SpawnWeed();
    cString GetStatusText() const;
    void FlashAttacked() { attackTimer = 0.5f; }
    // Whether the water warning beeps in a frame that left w seconds of water after a step of dt:
    // five times a second below 3 s, once a second below 15 s, never from 15 s on.
    static bool WarningBeeps(float w, float dt);

    bool NeedsCompost() const { return needTimer == 0.0f && compostLeft != 0; }
    bool CanOrderCompost() const { return NeedsCompost() && !GetWorkerBee(); }
    bool NeedsWater() const {
        return waterTimer != 0.0f && waterTimerMax != 0.0f && needTimer == 0.0f && compostLeft == 0;
    }
    bool CanOrderWater() const { return NeedsWater() && !GetWorkerBee(); }
    bool HasNectar() const { return GetNectar() != nullptr; }
    bool IsBeingRemoved() const { return removal != 0.0f; }
    bool IsBonusSpot() const { return instantIndex != -1; }
    bool IsSpeciesReady() const { return speciesReady.load(std::memory_order_acquire); }
    int GetState() const { return state; }
    int GetFlowerIndex() const { return flowerIndex; }
    ceBug* GetWorkerBee() const;
    ceCollectible* GetNectar() const;
    void SetWorkerBee(ceBug* bee);
    uint32_t GetColor() const { return colour; }

    cAnimatedObject* GetStageModel(int i) const { return i >= 0 && i < STAGES ? stages[i] : nullptr; }
    // The stage model of the current state; null for a state without one.
    cAnimatedObject* GetCurrentStageModel() const {
        return state >= 1 && state <= STAGES ? stages[state - 1] : nullptr;
    }
    cSprite* GetIcon(int i) const { return i >= 0 && i < ICONS ? icons[i] : nullptr; }
    cSprite* GetBubble(int i) const { return i >= 0 && i < 2 ? bubbles[i] : nullptr; }
    cSprite* GetGizmo() const { return gizmo; }
    ceMouseDetectorSphere* GetDetector(int i) const;

    bool initialised;
    cRandom random;
    float stageFade[STAGES];  // seconds each stage model has faded out; [0] the bubble fade 0..1
    float age;                // seconds updated
    float yawPhase;           // radians; 4 pi per second
    float iconFade;           // 0..1
    float beeIconProgress;    // 0..0.5
    float attackTimer;        // seconds of red flash left
    float removal;            // 0 not being removed, else 0..1
    float reloadTimer;        // seconds
    int32_t state;            // 0-6; a saved value outside is kept and has no stage model
    int32_t flowerIndex;      // 0-8; 8 the weed
    int32_t compostLeft;
    int32_t wateringsLeft;
    float needTimer;      // seconds
    float waterTimerMax;  // seconds
    float waterTimer;     // seconds
    float growTimer;      // seconds
    int32_t nectarsLeft;
    float nectarTimer;  // seconds
    int32_t bloomingsLeft;
    int32_t instantIndex;  // bonus-spot species; -1 none
    float gizmoFade;       // 0..1
    uint32_t colour;       // ARGB

private:
    static void CountDown(int32_t& count);  // one less; a saved count at INT32_MIN stays
    float Species(const char* name) { return GetProperty(name); }
    int SpeciesInt(const char* name);
    bool IsRaining() const;
    bool IsHovered() const;
    bool TestClick();
    void RestartStage(int k);
    // The growth stages' models and animations from the species script just run, turned to yaw.
    void LoadStages(int species, float yaw);
    void StartWeed();
    void Bloom();
    void StartWater();
    void DryOut(int newState, uint32_t topColour);
    void Wither(float speed);
    void LifeCycle(float dt);
    void StepGrowing(float dt, bool raining);
    void StepGrown(float dt, bool raining);
    void StepBlooming(float dt);
    void StepDrooping(float dt, bool raining);
    void StepWaterNeed(float dt, bool raining, bool belowZero, float pitch);
    static void RunDown(float& timer, float dt, bool raining);
    void ProduceNectar();
    void DropSeeds();
    void InstantBloom();
    void DefendCactus(float dt);
    void DefendRose(float dt);
    void WeedShot(float before, float dt);
    void FlashLight(const cVector& where, uint32_t colour, float intensity, float reach, float seconds);
    void PopUp(const char* textId, const cVector& offset, uint32_t top, uint32_t bottom,
               const cVector& velocity);
    ceCollectible* SpawnCollectible(const char* name, int classId, int subIndex);
    cVector NodePosition(int stage, const char* node, bool* found);
    ceItem* FindBin() const;
    void Dispatch(float dt, bool compostAvailable);
    void PlantingClick();
    void UpdateRemoval(float dt);
    void FinishRemoval();
    void UpdateGizmo(float dt);
    void Bob(cSprite* sprite);
    void UpdatePipe(float dt, int alphaScale, int alphaBase);
    void UpdateIcons(float dt, bool compostAvailable);
    void UpdateNectarIcon(float dt);
    void UpdateCompostIcon(float dt, bool compostAvailable);
    void UpdateWaterIcons(float dt);
    void FadeIcons(float dt, bool endOfLife);
    void RestPipe(uint32_t color, bool shown);
    void HidePipe();
    void UpdateBubbles(float dt);
    void PlaceDetectors();
    void UpdateStageColours(float dt);
    void PlayEffect(const char* name, float volume, float pitch) const;

    cSprite* bubbles[2];              // in the bed's model list
    cSprite* icons[ICONS];            // in the bed's model list
    cAnimatedObject* stages[STAGES];  // child bodies
    cEntityRef workerBee;
    cEntityRef nectar;
    cSprite* gizmo;           // in the bed's model list
    cEntityRef detectors[2];  // "MouseDetector" and "MouseDetectorB": world entities
    cpeSimplePointEmitter emitter;
    ceItem* bin;  // found each frame; not owned
    std::atomic<bool> speciesReady;
    std::atomic<bool> loadPending;  // a queued species load has not finished
    bool heldBusy;                  // busy was set for a queued load; cleared on the main thread
    bool weedStartPending;          // a queued weed load ended; the main thread starts its growth
    float loadYaw;                  // the yaw phase when a load was queued
};
