// ceBug: every creature of the field: the worker bees, the pests and the story actors. A steering
// sphere whose kind comes from a class script "Scripts/Bugs/<class>", loaded on the job thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/cRandom.h"
#include "base/cString.h"
#include "engine/cWorker.h"
#include "entities/ceActive.h"

class ceBug : public ceActive, public cWorker {
public:
    enum Command { CMD_SETBUGCLASS = 2 };
    enum PropertyId {
        PROP_SCALEFACTOR = 31,
        PROP_CANFLY = 32,
        PROP_MAXHEALTH = 55,
        PROP_SAVE_PLAYERID = 56,
        PROP_SAVE_RETURNING = 57,
        PROP_SAVE_BUGSTATE = 62,
        PROP_SAVE_HEALTH = 63,
        PROP_SAVE_TARGETOBJECTNAME = 67,
    };
    static constexpr int STATE_DYING = 17;
    static constexpr int JOB_SETBUGCLASS = 0;

    ceBug();
    ~ceBug() override;  // leaves "Bugs"

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "Bugs", then "PhysicsEntities"
    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;
    void RegisterCommands() override;
    void RunJob(cJob* job) override;

    // With async off the job thread: queues the job "SetBugClass <class>"; otherwise loads at once.
    void SetBugClass(const cString& bugClass, bool async);
    void TakeDamage(float amount, bool byPlant);

    // Kept for the behaviour that follows them.
    void GoToWaypoint(const cString& name) { waypointGoal = name; }
    void FlyTo(const cString& name, float speed) {
        flyToGoal = name;
        flyToSpeed = speed;
    }
    void Talk(const cString& text, float seconds) {
        talkText = text;
        talkTime = seconds;
    }
    void HideShadow() { noShadow = true; }
    void SpeedUp(float seconds) { speedUpTimer = seconds; }
    void CancelCommandsFor(cBody* target, bool cancelJobs) {
        cancelTarget = target;
        cancelJobsToo = cancelJobs;
        ++cancelCount;
    }

    // Kept for the command queue that follows them: every bee scores alike, queued commands are
    // only recorded.
    float ScoreCommand(int commandType) const {
        (void)commandType;
        return commandScore;
    }
    void QueueCommand(int commandType, cBody* target) {
        if (queuedCount < QUEUE_RECORD) {
            queuedTypes[queuedCount] = commandType;
            queuedTargets[queuedCount] = target;
        }
        ++queuedCount;
    }
    int GetCommandCount() const { return queuedCount; }

    bool IsBee() const { return bee; }
    bool IsDying() const { return bugState == STATE_DYING; }
    bool IsClassReady() const { return classReady.load(std::memory_order_acquire); }
    const cString& GetClassName() const { return className; }
    void SetPlayerID(int32_t id) {
        playerId = id;
        returning = false;
    }

    cString className;  // "bee", "bumblebee", ...; set when the class loads
    bool bee;           // a worker-bee class
    bool canFly;
    bool flying;
    int32_t bugState;          // behaviour state 1-18; 17 dying
    cString targetObjectName;  // entity a waiting bug turns to face; "" none
    bool actor;                // a story actor of the level script
    int32_t playerId;          // Save_PlayerID
    bool returning;            // Save_Returning
    float health;
    float wait;  // seconds
    float scaleFactor;
    float speedUpTimer;  // seconds
    float talkTime;      // seconds; 0 none
    float talkFade;      // seconds shown
    cString talkText;
    bool noShadow;
    bool targeted;  // a flying collectible chose this bug
    float randomPhase;
    float randomFactor;
    float originalAcceleration;
    float originalDirectionFactor;
    cRandom random;

    // Arguments of the calls whose behaviour comes later.
    cString waypointGoal;
    cString flyToGoal;
    float flyToSpeed;
    cBody* cancelTarget;  // not owned
    bool cancelJobsToo;
    int cancelCount;
    static constexpr int QUEUE_RECORD = 8;
    float commandScore;
    int queuedCount;
    int queuedTypes[QUEUE_RECORD];
    cBody* queuedTargets[QUEUE_RECORD];  // not owned

private:
    std::atomic<bool> classReady;  // set by the class load, possibly on the job thread
};
