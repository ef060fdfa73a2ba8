// ceBug: the bug entity: its class load, damage and the calls others make on it.
#include "entities/ceBug.h"

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cInterpreter.h"
#include "engine/cJob.h"
#include "engine/cJobHandler.h"
#include "engine/cProperty.h"
#include "platform/Clock.h"
#include "root/cOrbel.h"

namespace {

constexpr float TWO_PI = 6.28318531f;

bool IsBeeClass(const cString& name) {
    return name == "bee" || name == "bee_strong" || name == "bee_smart";
}

}  // namespace

ceBug::ceBug()
    : bee(false), canFly(false), flying(false), bugState(0), actor(false), playerId(0), returning(false),
      health(0.0f), wait(0.0f), scaleFactor(1.0f), speedUpTimer(0.0f), talkTime(0.0f), talkFade(0.0f),
      noShadow(false), targeted(false), randomPhase(0.0f), randomFactor(0.0f), originalAcceleration(0.0f),
      originalDirectionFactor(0.0f), random(plat::GetTickCount()), flyToSpeed(0.0f), cancelTarget(nullptr),
      cancelJobsToo(false), cancelCount(0), commandScore(0.0f),
      queuedCount(0), queuedTypes{}, queuedTargets{}, classReady(false) {
    type = "BUG";
    ownContacts = true;
    RegisterProperty("ScaleFactor", PROP_SCALEFACTOR, 1.0f, 110);
    RegisterProperty("CanFly", PROP_CANFLY, 0.0f, 0);
    RegisterProperty("MaxHealth", PROP_MAXHEALTH, 0.0f, 0);
    RegisterProperty("Save_PlayerID", PROP_SAVE_PLAYERID, 0.0f, 120);
    RegisterProperty("Save_Returning", PROP_SAVE_RETURNING, 0.0f, 0);
    RegisterProperty("Save_BugState", PROP_SAVE_BUGSTATE, 0.0f, 0);
    RegisterProperty("Save_Health", PROP_SAVE_HEALTH, 0.0f, 0);
    RegisterStringProperty("Save_TargetObjectName", PROP_SAVE_TARGETOBJECTNAME, "", 0);
    ceBug::RegisterCommands();
}

ceBug::~ceBug() {
    if (FindGroup("Bugs")) {
        LeaveGroup("Bugs");
    }
}

void ceBug::RegisterCommands() {
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_CONNECTTO, "ConnectTo entity");
    gInterpreter->AddCommand(this, CMD_DISCONNECTFROM, "DisconnectFrom entity");
    gInterpreter->AddCommand(this, CMD_SETBUGCLASS, "SetBugClass ant");
}

cBody* ceBug::Spawn(const cString& spawnName) {
    ceBug* entity = NEW ceBug();
    entity->SetName(spawnName);
    return entity;
}

void ceBug::Init() {
    JoinGroup("Bugs");
    bugState = 1;
    ceActive::Init();
}

void ceBug::ExecuteCommand(cCommand* command) {
    if (command->GetId() == CMD_SETBUGCLASS) {
        // A saved world restores the class by name; its property lines follow.
        if (command->GetArgumentCount() > 0) {
            className = command->GetArgument(0)->GetText();
        }
        bee = IsBeeClass(className);
        classReady.store(true, std::memory_order_release);
        busy = false;
        return;
    }
    ceActive::ExecuteCommand(command);
}

void ceBug::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SCALEFACTOR:
            property->SetValue(0, scaleFactor);
            return;
        case PROP_CANFLY:
            property->SetValue(0, canFly ? 1.0f : 0.0f);
            return;
        case PROP_MAXHEALTH:
            return;
        case PROP_SAVE_PLAYERID:
            property->SetValue(0, static_cast<float>(playerId));
            return;
        case PROP_SAVE_RETURNING:
            property->SetValue(0, returning ? 1.0f : 0.0f);
            return;
        case PROP_SAVE_BUGSTATE:
            property->SetValue(0, static_cast<float>(bugState));
            return;
        case PROP_SAVE_HEALTH:
            property->SetValue(0, health);
            return;
        case PROP_SAVE_TARGETOBJECTNAME:
            property->SetText(targetObjectName);
            return;
        default:
            ceActive::UpdateProperty(property);
    }
}

void ceBug::CommitProperty(cProperty* property) {
    const float v = property->GetValue(0);
    switch (property->GetId()) {
        case PROP_SCALEFACTOR:
            scaleFactor = v;
            return;
        case PROP_CANFLY:
            canFly = v != 0.0f;
            return;
        case PROP_MAXHEALTH:
            return;
        case PROP_SAVE_PLAYERID:
            SetPlayerID(TruncateToInt(v));
            return;
        case PROP_SAVE_RETURNING:
            returning = v != 0.0f;
            return;
        case PROP_SAVE_BUGSTATE:
            bugState = TruncateToInt(v);
            return;
        case PROP_SAVE_HEALTH:
            health = v;
            return;
        case PROP_SAVE_TARGETOBJECTNAME:
            targetObjectName = property->GetText();
            return;
        default:
            ceActive::CommitProperty(property);
    }
}

void ceBug::SetBugClass(const cString& bugClass, bool async) {
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    if (async && jobs && !jobs->IsJobThread()) {
        talkTime = 0.0f;
        talkFade = 0.0f;
        actor = false;
        targetObjectName = cString();
        jobs->AddJob(this, JOB_SETBUGCLASS, "SetBugClass " + bugClass);
        return;
    }
    className = bugClass;
    bee = IsBeeClass(className);
    wait = 0.0f;
    classReady.store(false, std::memory_order_release);
    busy = true;
    flying = false;
    if (gInterpreter) {
        gInterpreter->RunFile("Scripts/Bugs/" + bugClass, this);
    }
    flying = canFly;
    random.SetSeed(plat::GetTickCount());
    randomPhase = static_cast<float>(random.Step() / 4294967296.0) * TWO_PI;
    randomFactor = static_cast<float>(random.Step() / 4294967296.0) * 0.75f + 0.75f;
    originalDirectionFactor = directionFactor;
    originalAcceleration = acceleration;
    health = GetProperty("MaxHealth");
    classReady.store(true, std::memory_order_release);
}

void ceBug::RunJob(cJob* job) {
    if (job->GetId() == JOB_SETBUGCLASS && job->GetArgumentCount() > 0) {
        SetBugClass(job->GetArgument(0)->GetText(), false);
    }
}

void ceBug::TakeDamage(float amount, bool byPlant) {
    (void)byPlant;
    targeted = false;
    if (bugState == STATE_DYING || className == "bee_queen_actor") {
        return;
    }
    health -= amount;
    if (health > 0.0f) {
        return;
    }
    health = 0.0f;
    wait = 1.0f;
    bugState = STATE_DYING;
}

void ceBug::Update(float dt, float modelDt) {
    if (!IsClassReady()) {
        return;
    }
    busy = false;  // the first update after a class load ends the suspension
    ceActive::Update(dt, modelDt);
}
