// ceBug: every creature of the field: the worker bees, the pests and the story actors. A steering
// sphere whose kind comes from a class script "Scripts/Bugs/<class>", loaded on the job thread. It
// keeps a first-in-first-out queue of commands that beds and items give it, and runs one step of its
// behaviour state per frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "base/cArray.h"
#include "base/cRandom.h"
#include "base/cString.h"
#include "base/cTracked.h"
#include "base/cVector.h"
#include "engine/cWorker.h"
#include "entities/cEntityHandle.h"
#include "entities/ceActive.h"
#include "entities/ceItem.h"
#include "scene/cpeSimplePointEmitter.h"

class cAnimatedObject;
class cGameWorld;
class cParticleSystem;
class cSprite;
class cText;
class ceAnimated;
class ceCollectible;
class ceFlower;

class ceBug : public ceActive, public cWorker {
public:
    static constexpr const char* TYPE = "BUG";  // the module type
    enum Command { CMD_SETBUGCLASS = 2, CMD_QUEUE = 3 };
    enum PropertyId {
        PROP_SCALEFACTOR = 31,
        PROP_CANFLY = 32,
        PROP_CANGATHER = 33,
        PROP_SPEED = 34,
        PROP_MODEL = 35,
        PROP_ANIMWALK = 36,  // 36-43: one a track, in track order
        PROP_ANIMIDLE = 37,
        PROP_ANIMIDLE2 = 38,
        PROP_ANIMTALK = 39,
        PROP_ANIMTALK2 = 40,
        PROP_ANIMSPECIALMOVE = 41,
        PROP_ANIMGRAB = 42,
        PROP_ANIMGRABHEAVY = 43,
        PROP_MATERIAL0 = 44,
        PROP_MATERIAL1 = 45,
        PROP_MATERIAL2 = 46,
        PROP_MATERIAL3 = 47,
        PROP_ANIMBASESPEED = 48,
        PROP_ANIMRATIO = 49,
        PROP_RADIUS = 50,
        PROP_WAVEAMPLITUDE = 51,
        PROP_TEXTCOLORTOP = 52,
        PROP_TEXTCOLORBOTTOM = 53,
        PROP_NAMETEXT = 54,
        PROP_MAXHEALTH = 55,
        PROP_SAVE_PLAYERID = 56,
        PROP_SAVE_RETURNING = 57,
        PROP_SAVE_FLYING = 58,
        PROP_SAVE_WAIT = 59,
        PROP_SAVE_INTERNALTIMER = 60,
        PROP_SAVE_TARGETPOSITION = 61,
        PROP_SAVE_BUGSTATE = 62,
        PROP_SAVE_HEALTH = 63,
        PROP_SAVE_SPEEDUPTIMER = 64,
        PROP_SAVE_SLOWDOWNTIMER = 65,
        PROP_SAVE_HUNGERTIMER = 66,
        PROP_SAVE_TARGETOBJECTNAME = 67,
        PROP_SAVE_FLYTOSPEED = 68,
        PROP_SAVE_BASEPOSITION = 69,
        PROP_SAVE_ORIGINALACCELERATION = 70,
        PROP_SAVE_ORIGINALDIRECTIONFACTOR = 71,
        PROP_SAVE_EATENSEEDID = 72,
        PROP_SAVE_WATERAMOUNT = 73,
        PROP_SAVE_COMPOSTAMOUNT = 74,
        PROP_SAVE_WATERTIMER = 75,
        PROP_SAVE_CHOWTIMER = 76,
        PROP_SAVE_COLLECTIBLEID = 77,  // 77-82: entity references
        PROP_SAVE_FLYTOWPID = 78,
        PROP_SAVE_TARGETWPID = 79,
        PROP_SAVE_TARGETFLOWERID = 80,
        PROP_SAVE_TARGETSEEDID = 81,
        PROP_SAVE_COMMANDTARGETID = 82,
        PROP_SAVE_RANDOMFACTOR = 83,
        PROP_SAVE_RANDOMPHASE = 84,
    };
    // The behaviour states; the command types a bed or an item queues (6 and 8 to 15) are the states
    // the bug works them in.
    enum State : int32_t {
        STATE_NONE = 0,  // until Init
        STATE_START = 1,
        STATE_WAIT = 2,
        STATE_WALK = 3,
        STATE_FLYTO = 4,
        STATE_HOME = 5,
        STATE_FETCHSEED = 6,
        STATE_RETURNSEED = 7,
        STATE_PLANT = 8,
        STATE_FETCHWATER = 9,
        STATE_WATER = 10,
        STATE_FETCHCOMPOST = 11,
        STATE_COMPOST = 12,
        STATE_GATHER = 13,
        STATE_DELIVER = 14,
        STATE_GOTOITEM = 15,
        STATE_INITEM = 16,
        STATE_DYING = 17,
        STATE_EAT = 18,
    };
    // The model's animation tracks, one for each animation property from AnimWalk on.
    enum Track : int32_t {
        TRACK_WALK = 0,  // walk or fly
        TRACK_IDLE = 1,
        TRACK_IDLE2 = 2,
        TRACK_TALK = 3,
        TRACK_TALK2 = 4,
        TRACK_SPECIALMOVE = 5,
        TRACK_GRAB = 6,
        TRACK_GRABHEAVY = 7,
        TRACKS = 8,
    };
    // The entity references of the saved form, in property order.
    enum Reference {
        REF_COLLECTIBLE,
        REF_FLYTOWP,
        REF_TARGETWP,
        REF_TARGETFLOWER,
        REF_TARGETSEED,
        REF_COMMANDTARGET,
        REFS
    };
    static constexpr int JOB_SETBUGCLASS = 0;

    // One queued command: its type becomes the state when it is taken.
    struct cCommandRecord : public cTracked {
        State type;
        cEntityHandle target;
    };

    ceBug();
    ~ceBug() override;  // frees the queue, stops the emitters, leaves "Bugs"

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void WriteScript(cString& out, const cString& indent, bool withChildren) override;
    void Init() override;
    void Update(float dt, float modelDt) override;
    void Kill() override;  // the carried props go too
    cBody* Spawn(const cString& spawnName) override;
    void RegisterCommands() override;
    void RunJob(cJob* job) override;

    // With async off the job thread: queues the job "SetBugClass <class>"; otherwise loads at once.
    void SetBugClass(const cString& bugClass, bool async);
    void TakeDamage(float amount, bool byPlant);

    // Command queue
    void QueueCommand(State type, cBody* target);
    void PushFetchCommand(cBody* item);
    bool PopCommand();
    void NextCommandOrIdle();
    int GetCommandCount() const { return queue.GetCount(); }
    const cCommandRecord* GetCommand(int i) const {
        return i >= 0 && i < queue.GetCount() ? queue[i] : nullptr;
    }
    void CancelCommandsFor(cBody* target, bool cancelJobs);
    void CancelPlanting();
    float ScoreCommand(State type) const;
    // The best live bee of the group "Bugs" for the command type (the earlier on equal scores) that
    // passes the filter, skipping bugs whose class still loads; null when there is none.
    static ceBug* PickBee(State type, const std::function<bool(ceBug*)>& filter = nullptr);

    // Sends the bug walking to the named entity (STATE_WALK); a waypoint becomes TargetWPID, anything
    // else leaves none, so the walk ends there. Null, and nothing changed, when there is none.
    cBody* GoToWaypoint(const cString& name);
    // Flies the bug to the named entity (STATE_FLYTO) at speed; a waypoint continues along its chain.
    cBody* FlyTo(const cString& name, float flySpeed);
    // Shows the text over the bug for seconds, unless no level or a menu level runs.
    void Talk(const cString& text, float seconds);
    void HideShadow();
    void SpeedUp(float seconds);
    void SlowDown();  // a weed's spore

    // Accessors
    bool IsWaiting() const { return bugState == STATE_WAIT || bugState == STATE_HOME; }
    bool IsTalkingLong() const { return talkTime - 3.0f >= talkFade; }
    bool IsDying() const { return bugState == STATE_DYING; }
    bool IsSpedUp() const { return speedUpTimer != 0.0f; }
    bool IsSlowedDown() const { return slowDownTimer != 0.0f; }
    bool IsBee() const { return bee; }
    bool IsClassReady() const { return classReady.load(std::memory_order_acquire); }
    const cString& GetClassName() const { return className; }
    int GetCompostAmount() const { return compostAmount; }
    const cVector& GetBasePosition() const { return basePosition; }
    void SetBasePosition(const cVector& value) { basePosition = value; }
    void SetPlayerID(int32_t id) {
        playerId = id;
        returning = false;
    }
    void SetTargetObjectName(const cString& name) { targetObjectName = name; }
    void SetActor() { actor = true; }
    cAnimatedObject* GetModel() const { return model; }
    cSprite* GetShadow() const { return shadow; }
    cSprite* GetHoverMarker() const { return hoverMarker; }
    cText* GetTalkText() const { return talkTextBody; }
    cText* GetWarningText() const { return warningText; }
    ceAnimated* GetProp(int i) const;  // 0 small can, 1 big can, 2 compost bag; null when gone
    cBody* GetReference(int which) const;
    void SetReference(int which, cBody* entity);
    cGameWorld* GetWorld() const { return world; }
    void SetWorld(cGameWorld* value) { world = value; }

    cString className;  // "bee", "bumblebee", ...; set when the class loads
    bool bee;           // a worker-bee class
    bool canFly;
    bool canGather;
    float speed;          // units per second
    float waveAmplitude;  // bobbing strength
    int32_t playerId;     // Save_PlayerID
    bool returning;       // Save_Returning
    bool flying;          // Save_Flying
    State bugState;       // Save_BugState
    float wait;           // seconds left
    float internalTimer;  // seconds since creation
    float randomPhase;    // radians
    float randomFactor;
    cVector targetPosition;
    float health;
    float speedUpTimer;        // seconds
    float slowDownTimer;       // seconds
    float hungerTimer;         // seconds
    cString targetObjectName;  // entity a waiting bug turns to face; "" none
    float flyToSpeed;
    cVector basePosition;
    float originalAcceleration;
    float originalDirectionFactor;
    int32_t eatenSeedId;  // species; -1 none
    int32_t waterAmount;
    int32_t compostAmount;
    float waterTimer;  // seconds of pouring left
    float chowTimer;   // seconds
    float talkTime;    // seconds; 0 none
    float talkFade;    // seconds shown
    bool actor;        // a story actor of the level script
    float scaleFactor;
    bool noShadow;
    float hoverFade;                         // 0-1
    float idleTimer;                         // seconds
    uint32_t textColorTop, textColorBottom;  // ARGB
    float animBaseSpeed;
    float animRatio;
    bool targeted;  // a flying collectible chose this bug
    cRandom random;
    cString talkText;  // the last text given to Talk

private:
    static constexpr float BLEND_SECONDS = 0.5f;  // of an animation change
    static cVector Flat(const cVector& v);        // across the ground, normalised unless zero
    static cVector Normalised(const cVector& v);  // unless zero
    static float DistanceSquared(const cVector& a, const cVector& b);

    // The parts Init builds.
    void BuildMarkers();
    void BuildTexts();
    void SetupEmitters();
    void SpawnProps();
    void FreeQueue();
    // Cancels the bed's job as a bed does: a planned bed becomes empty, another drops its bee.
    static void CancelBedJob(cBody* target);
    void ResizeShadow();
    void ApplyClassName(const cString& bugClass);
    cBody* WorldEntity(const cString& entityName) const;
    void Animate(Track track);  // blends to the track unless it is the current one
    void AnimateWalk();         // the walk track, unless the special move plays
    int CurrentTrack() const;
    bool GetNodePosition(cAnimatedObject* object, const char* nodeName, cVector& out) const;
    bool GetRefPoint(cBody* item, cVector& out) const;
    ceItem* FindItemOfKind(ceItem::Kind kind, bool levelNotZero) const;
    ceCollectible* Carried() const;
    static bool IsRaining();
    static bool IsLevelRunning();
    float RandomRange(float low, float high);

    // The frame's parts.
    void PlaceShadow();
    // One step of the behaviour state: each state's own step sets the state the frame ends in.
    State StepState(float mdt);
    void StepStart(State& next);
    void StepWait(float mdt, State& next);
    void StepFlyTo(float mdt, State& next);
    void StepHome(State& next);
    // The work states: the animation by load, then the state's step with its target.
    void StepWork(float mdt, State& next);
    void StepFetchSeed(ceItem* box, ceCollectible* carried, State& next);
    void StepReturnSeed(ceCollectible* carried, State& next);
    void StepPlant(ceFlower* bed, ceCollectible* carried, State& next);
    void StepFetchWater(cBody* target, State& next);
    void StepWater(ceFlower* bed, float mdt, State& next);
    void StepFetchCompost(cBody* target, State& next);
    void StepCompost(ceFlower* bed, float mdt, State& next);
    void StepGather(ceFlower* bed, ceCollectible* carried, State& next);
    void StepDeliver(cBody* target, ceCollectible* carried, State& next);
    void StepGoToItem(ceItem* item, State& next);
    bool IsWithin(float r) const;  // of the target position
    // Takes the next command, whose type becomes the next state, or else the fallback.
    void PopOr(State fallback, State& next);
    void FaceTurn(float mdt);
    void MoveCarriedProps();
    void Travel(float mdt);
    void Bob();
    void SetSkinRate();
    void LaunchCollectible(ceCollectible* c, const cVector& to, cBody* target, float seconds);
    // Pests, power-ups and talk.
    void StepMarkers(float mdt);
    void StepWalk(float mdt, State& next);
    // A walking pest's meal within reach of p: a caterpillar's free seed, a runner's bed; null none.
    cBody* FindFood(const cVector& p, bool caterpillar, bool runner) const;
    // The way on from the waypoint (a caterpillar prefers a seed place); null at a dead end.
    cBody* NextWaypoint(cBody* waypoint, bool caterpillar);
    void YieldToOncoming(const cVector& p);
    void StepEat(float mdt, State& next);
    void StepDying();
    void StepEffects();
    void SmokeBursts(const cVector& base, bool byPlant, bool death);
    void DropEatenSeed();
    void Hint(int portrait, const char* textId) const;
    void RestoreFactors();

    cGameWorld* world;       // the game world, from the game object at Init; not owned
    cAnimatedObject* model;  // owned child
    cSprite* shadow;         // in the model list
    cSprite* hoverMarker;    // in the model list
    cText* talkTextBody;     // owned child
    cText* warningText;      // owned child
    cpeSimplePointEmitter waterEmitter;
    cpeSimplePointEmitter compostEmitter;
    cpeSimplePointEmitter smokeEmitter;
    cpeSimplePointEmitter speedEmitter;
    cpeSimplePointEmitter sparkleEmitter;
    cEntityHandle props[3];  // small can, big can, compost bag: world entities
    cEntityHandle references[REFS];
    cArray<cCommandRecord*> queue;  // execution order; owned records
    bool loggedNoFunnel;
    bool frameEnded;               // a step ended the frame (the pest died eating a weed)
    std::atomic<bool> classReady;  // set by the class load, possibly on the job thread
};
