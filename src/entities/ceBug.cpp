// ceBug: the bug entity: its class load, set-up, saved form, command queue and behaviour states.
#include "entities/ceBug.h"

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cJob.h"
#include "engine/cJobHandler.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"
#include "entities/EntityCast.h"
#include "entities/GameLinks.h"
#include "entities/HexText.h"
#include "entities/ceAnimated.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceLight.h"
#include "entities/ceTextHolder.h"
#include "entities/ceWayPoint.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "platform/Clock.h"
#include "render/cRenderer.h"
#include "root/cOrbel.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

constexpr float BLEND_SECONDS = 0.5f;
const char* const PROP_NAMES[3] = {"can_small", "can_big", "compost_bag"};

using Row = cPropertyRow;
// The bug's properties in their order. The class script sets the class's values; "Save_" ones hold
// the running state of a saved world.
const cPropertyRow PROPERTIES[] = {
    Row::Member("ScaleFactor", ceBug::PROP_SCALEFACTOR, &ceBug::scaleFactor, 1.0f, 110),
    Row::Number("CanFly", ceBug::PROP_CANFLY, Row::CUSTOM),
    Row::Member("CanGather", ceBug::PROP_CANGATHER, &ceBug::canGather),
    Row::Member("Speed", ceBug::PROP_SPEED, &ceBug::speed, 10.0f),
    Row::Text("Model", ceBug::PROP_MODEL, Row::COMMIT, "", 100),
    // One animation a track, in track order.
    Row::Text("AnimWalk", ceBug::PROP_ANIMWALK, Row::COMMIT),
    Row::Text("AnimIdle", ceBug::PROP_ANIMIDLE, Row::COMMIT),
    Row::Text("AnimIdle2", ceBug::PROP_ANIMIDLE2, Row::COMMIT),
    Row::Text("AnimTalk", ceBug::PROP_ANIMTALK, Row::COMMIT),
    Row::Text("AnimTalk2", ceBug::PROP_ANIMTALK2, Row::COMMIT),
    Row::Text("AnimSpecialMove", ceBug::PROP_ANIMSPECIALMOVE, Row::COMMIT),
    Row::Text("AnimGrab", ceBug::PROP_ANIMGRAB, Row::COMMIT),
    Row::Text("AnimGrabHeavy", ceBug::PROP_ANIMGRABHEAVY, Row::COMMIT),
    Row::Text("Material0", ceBug::PROP_MATERIAL0, Row::COMMIT),
    Row::Text("Material1", ceBug::PROP_MATERIAL1, Row::COMMIT),
    Row::Text("Material2", ceBug::PROP_MATERIAL2, Row::COMMIT),
    Row::Text("Material3", ceBug::PROP_MATERIAL3, Row::COMMIT),
    Row::Member("AnimBaseSpeed", ceBug::PROP_ANIMBASESPEED, &ceBug::animBaseSpeed),
    Row::Member("AnimRatio", ceBug::PROP_ANIMRATIO, &ceBug::animRatio, 1.0f),
    Row::Number("Radius", ceBug::PROP_RADIUS, Row::CUSTOM, 1.0f),
    Row::Member("WaveAmplitude", ceBug::PROP_WAVEAMPLITUDE, &ceBug::waveAmplitude),
    Row::Text("TextColorTop", ceBug::PROP_TEXTCOLORTOP, Row::CUSTOM),
    Row::Text("TextColorBottom", ceBug::PROP_TEXTCOLORBOTTOM, Row::CUSTOM),
    Row::Text("NameText", ceBug::PROP_NAMETEXT, Row::STORED),
    Row::Number("MaxHealth", ceBug::PROP_MAXHEALTH, Row::STORED),
    Row::Number("Save_PlayerID", ceBug::PROP_SAVE_PLAYERID, Row::CUSTOM, 0.0f, 120),
    Row::Member("Save_Returning", ceBug::PROP_SAVE_RETURNING, &ceBug::returning),
    Row::Member("Save_Flying", ceBug::PROP_SAVE_FLYING, &ceBug::flying),
    Row::Member("Save_Wait", ceBug::PROP_SAVE_WAIT, &ceBug::wait),
    Row::Member("Save_InternalTimer", ceBug::PROP_SAVE_INTERNALTIMER, &ceBug::internalTimer),
    Row::Member("Save_TargetPosition", ceBug::PROP_SAVE_TARGETPOSITION, &ceBug::targetPosition),
    Row::Number("Save_BugState", ceBug::PROP_SAVE_BUGSTATE, Row::CUSTOM),
    Row::Member("Save_Health", ceBug::PROP_SAVE_HEALTH, &ceBug::health),
    Row::Member("Save_SpeedUpTimer", ceBug::PROP_SAVE_SPEEDUPTIMER, &ceBug::speedUpTimer),
    Row::Number("Save_SlowDownTimer", ceBug::PROP_SAVE_SLOWDOWNTIMER, Row::CUSTOM),
    Row::Member("Save_HungerTimer", ceBug::PROP_SAVE_HUNGERTIMER, &ceBug::hungerTimer),
    Row::Member("Save_TargetObjectName", ceBug::PROP_SAVE_TARGETOBJECTNAME, &ceBug::targetObjectName),
    Row::Member("Save_FlyToSpeed", ceBug::PROP_SAVE_FLYTOSPEED, &ceBug::flyToSpeed),
    Row::Member("Save_BasePosition", ceBug::PROP_SAVE_BASEPOSITION, &ceBug::basePosition),
    Row::Member("Save_OriginalAcceleration", ceBug::PROP_SAVE_ORIGINALACCELERATION,
                &ceBug::originalAcceleration),
    Row::Member("Save_OriginalDirectionFactor", ceBug::PROP_SAVE_ORIGINALDIRECTIONFACTOR,
                &ceBug::originalDirectionFactor),
    Row::Member("Save_EatenSeedID", ceBug::PROP_SAVE_EATENSEEDID, &ceBug::eatenSeedId),
    Row::Member("Save_WaterAmount", ceBug::PROP_SAVE_WATERAMOUNT, &ceBug::waterAmount),
    Row::Member("Save_CompostAmount", ceBug::PROP_SAVE_COMPOSTAMOUNT, &ceBug::compostAmount),
    Row::Member("Save_WaterTimer", ceBug::PROP_SAVE_WATERTIMER, &ceBug::waterTimer),
    Row::Member("Save_ChowTimer", ceBug::PROP_SAVE_CHOWTIMER, &ceBug::chowTimer),
    // The entity references, in the order of the references.
    Row::Text("Save_CollectibleID", ceBug::PROP_SAVE_COLLECTIBLEID, Row::CUSTOM),
    Row::Text("Save_FlyToWPID", ceBug::PROP_SAVE_FLYTOWPID, Row::CUSTOM),
    Row::Text("Save_TargetWPID", ceBug::PROP_SAVE_TARGETWPID, Row::CUSTOM),
    Row::Text("Save_TargetFlowerID", ceBug::PROP_SAVE_TARGETFLOWERID, Row::CUSTOM),
    Row::Text("Save_TargetSeedID", ceBug::PROP_SAVE_TARGETSEEDID, Row::CUSTOM),
    Row::Text("Save_CommandTargetID", ceBug::PROP_SAVE_COMMANDTARGETID, Row::CUSTOM),
    Row::Member("Save_RandomPhase", ceBug::PROP_SAVE_RANDOMPHASE, &ceBug::randomPhase),
    Row::Member("Save_RandomFactor", ceBug::PROP_SAVE_RANDOMFACTOR, &ceBug::randomFactor),
};

bool IsBeeClass(const cString& name) {
    return name == "bee" || name == "bee_strong" || name == "bee_smart";
}

// A colour property's text read as a hexadecimal number: the digits up to the first other byte.
uint32_t ParseHex(const cString& text) {
    uint32_t value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text.GetText()[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        value = value << 4 | digit;
    }
    return value;
}

cVector Flat(const cVector& v) {
    cVector flat(v.x, v.y, 0.0f);
    if (flat.LengthSquared() > 0.0f) {
        flat.Normalize();
    }
    return flat;
}

cVector Normalised(const cVector& v) {
    cVector out = v;
    if (out.LengthSquared() > 0.0f) {
        out.Normalize();
    }
    return out;
}

float DistanceSquared(const cVector& a, const cVector& b) {
    return (a - b).LengthSquared();
}

void PlayBugSound(const char* name, float volume, float pan, float pitch) {
    if (gSoundManager) {
        gSoundManager->PlaySound(name, volume, pan, pitch, false);
    }
}

}  // namespace

ceBug::ceBug()
    : bee(false), canFly(false), canGather(false), speed(10.0f), waveAmplitude(0.0f), playerId(0),
      returning(false), flying(false), bugState(STATE_NONE), wait(0.0f), internalTimer(0.0f),
      randomPhase(0.0f), randomFactor(0.0f), health(0.0f), speedUpTimer(0.0f), slowDownTimer(0.0f),
      hungerTimer(0.0f), flyToSpeed(0.0f), originalAcceleration(0.0f), originalDirectionFactor(0.0f),
      eatenSeedId(-1), waterAmount(0), compostAmount(0), waterTimer(0.0f), chowTimer(0.0f), talkTime(0.0f),
      talkFade(0.0f), actor(false), scaleFactor(1.0f), noShadow(false), hoverFade(0.0f), idleTimer(0.0f),
      textColorTop(0x00FFFFFFu), textColorBottom(0x00FFFFFFu), animBaseSpeed(0.0f), animRatio(1.0f),
      targeted(false), random(plat::GetTickCount()), world(nullptr), model(nullptr), shadow(nullptr),
      hoverMarker(nullptr), talkTextBody(nullptr), warningText(nullptr), loggedNoFunnel(false),
      frameEnded(false), classReady(false) {
    type = TYPE;
    ownContacts = true;
    RegisterProperties(PROPERTIES);
    ceBug::RegisterCommands();
}

ceBug::~ceBug() {
    // A class load still queued for this bug must not reach it once it is gone.
    if (GetPendingJobs() > 0 && gEngine && gEngine->GetJobHandler()) {
        gEngine->GetJobHandler()->CancelJobs(this);
    }
    // A bug taken out of the world without dying leaves no props behind either.
    for (int i = 0; i < 3; ++i) {
        if (ceAnimated* prop = GetProp(i)) {
            prop->Kill();
        }
    }
    FreeQueue();
    waterEmitter.ClearSystems();
    compostEmitter.ClearSystems();
    smokeEmitter.ClearSystems();
    speedEmitter.ClearSystems();
    sparkleEmitter.ClearSystems();
    for (cSprite*& sprite : {std::ref(shadow), std::ref(hoverMarker)}) {
        if (sprite) {
            RemoveModel(sprite);
            delete sprite;
            sprite = nullptr;
        }
    }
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
    gInterpreter->AddCommand(this, CMD_QUEUE, "Queue 0 null");
}

cBody* ceBug::Spawn(const cString& spawnName) {
    ceBug* entity = NEW ceBug();
    entity->SetName(spawnName);
    return entity;
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void ceBug::Init() {
    model = NEW cAnimatedObject();
    model->SetName(GetName());
    model->ClearSaveable();
    AddChild(model);

    hoverMarker = NEW cSprite();
    hoverMarker->SetColor(0x00FFFFFFu);
    hoverMarker->SetAllMaterials(cString("SYSTEM/zblended"));
    hoverMarker->SetSize(15.0f, 15.0f);
    hoverMarker->SetPosition(0.0f, 0.0f, -1.0f);
    hoverMarker->SetBillboard(true);
    hoverMarker->Build();
    hoverMarker->SetAllTexturesByName("gui/gizmos/target_01", 0);
    hoverMarker->SetVisible(false);
    AddModel(hoverMarker);

    shadow = NEW cSprite();
    shadow->SetColor(0xC0000000u);
    shadow->SetAllMaterials(cString("SYSTEM/blended"));
    shadow->SetSize(20.0f, 20.0f);
    shadow->SetPosition(0.0f, 0.0f, -1.0f);
    shadow->Build();
    shadow->SetAllTexturesByName("Particles/blob_01", 0);
    shadow->SetVisible(true);
    AddModel(shadow);

    // Fonts load on the main thread only; a world built on the job thread finds them loaded.
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    const bool mayLoadFont = !jobs || !jobs->IsJobThread();
    auto font = [mayLoadFont](const char* name) {
        return gInterface ? gInterface->FindFont(mayLoadFont, name) : nullptr;
    };

    talkTextBody = NEW cText();
    talkTextBody->SetName(GetName());
    talkTextBody->ClearSaveable();
    talkTextBody->SetFont(font("menufont_02"));
    talkTextBody->SetText(cString());
    talkTextBody->SetStyle(cText::ALIGN_CENTER, 0x00FFFFFFu, 3.0f, 3.0f, 0.0f, 0x00FFFFFFu, 0.3f);
    talkTextBody->SetSize(25.0f, 5.0f);
    talkTextBody->SetPositionFollows(false);
    talkTextBody->SetPosition(0.0f, 0.0f, -10.0f);
    talkTextBody->SetOffset(-12.5f, 2.5f, 0.0f);
    talkTextBody->SetBillboard(true);
    talkTextBody->SetVisible(false);
    AddChild(talkTextBody);

    warningText = NEW cText();
    warningText->SetName("warning");
    warningText->ClearSaveable();
    warningText->SetFont(font("menufont_01"));
    warningText->SetText(gInterpreter ? gInterpreter->GetText("GUI_WARNING") : cString());
    warningText->SetStyle(cText::ALIGN_CENTER, 0xCFFF8080u, 12.0f, 12.0f, 0.0f, 0xCFFF0000u, 0.0f);
    warningText->SetSize(120.0f, 20.0f);
    warningText->SetPositionFollows(false);
    warningText->SetOffset(-60.0f, -15.0f, 0.0f);
    warningText->SetBillboard(true);
    warningText->SetVisible(false);
    AddChild(warningText);
    for (cText* text : {talkTextBody, warningText}) {
        if (cModel* glyphs = text->GetGlyphModel()) {
            glyphs->SetAllMaterials(cString("SYSTEM/zblended"));
        }
    }

    if (!FindGroup("Bugs")) {
        JoinGroup("Bugs");
    }
    world = CurrentWorld();

    if (world) {
        waterEmitter.AddSystem(world->FindParticleSystem("ps_spark"));
        compostEmitter.AddSystem(world->FindParticleSystem("ps_compost"));
        smokeEmitter.AddSystem(world->FindParticleSystem("ps_smoke"));
        speedEmitter.AddSystem(world->FindParticleSystem("ps_gravityspark"));
        sparkleEmitter.AddSystem(world->FindParticleSystem("ps_gravityspark"));
    }
    compostEmitter.SetFrameRange0To3();
    smokeEmitter.SetFrameRange0To3();
    speedEmitter.SetFrameRange0To3();
    speedEmitter.SetRate(0.0f);
    sparkleEmitter.SetFrameRange0To3();
    sparkleEmitter.SetRate(0.0f);

    if (world) {
        struct cPropSetup {
            const char* model;
            const char* material;
            bool loop;
            float speed;
        };
        const cPropSetup setups[3] = {{"Props/can_small", "SYSTEM/b_metal_03", false, 2.5f},
                                      {"Props/can_big", "SYSTEM/b_metal_03", false, 2.5f},
                                      {"Props/compost_bag_carry", "SYSTEM/blendedlighted", true, 2.0f}};
        for (int i = 0; i < 3; ++i) {
            ceAnimated* prop = dynamic_cast<ceAnimated*>(world->SpawnEntity(PROP_NAMES[i], "ANIMATED"));
            if (!prop) {
                continue;
            }
            prop->Setup(setups[i].model, setups[i].model, setups[i].material, 0.7f, setups[i].loop, true,
                        setups[i].speed);
            if (cAnimatedObject* object = prop->GetModelObject()) {
                object->SetColor(FAINT_WHITE);
                if (i == 2) {
                    object->PlayAnimation(0);
                }
            }
            prop->SetBusy(true);
            prop->ClearSaveable();
            props[i] = world->GetHandle(prop);
        }
    }

    bugState = STATE_START;
    ceActive::Init();
}

ceAnimated* ceBug::GetProp(int i) const {
    if (!world || i < 0 || i > 2) {
        return nullptr;
    }
    return dynamic_cast<ceAnimated*>(world->Resolve(props[i]));
}

void ceBug::Kill() {
    // The carried props are world entities of this bug alone.
    for (int i = 0; i < 3; ++i) {
        if (ceAnimated* prop = GetProp(i)) {
            prop->Kill();
        }
    }
    ceActive::Kill();
}

cBody* ceBug::GetReference(int which) const {
    if (!world || which < 0 || which >= REFS) {
        return nullptr;
    }
    return world->Resolve(references[which]);
}

void ceBug::SetReference(int which, cBody* entity) {
    if (which < 0 || which >= REFS) {
        return;
    }
    references[which] = world ? world->GetHandle(entity) : cEntityHandle();
}

cBody* ceBug::WorldEntity(const cString& entityName) const {
    return world ? dynamic_cast<cBody*>(world->FindChild(entityName)) : nullptr;
}

void ceBug::ResizeShadow() {
    // A hidden shadow (HideShadow) is still resized; it stays hidden.
    if (!shadow) {
        return;
    }
    const float side = 3.0f * GetRadius();
    shadow->SetSize(side, side);
    shadow->Build();
}

void ceBug::ApplyClassName(const cString& bugClass) {
    className = bugClass;
    bee = IsBeeClass(className);
}

void ceBug::SetBugClass(const cString& bugClass, bool async) {
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    if (async && jobs && !jobs->IsJobThread()) {
        talkTime = 0.0f;
        talkFade = 0.0f;
        actor = false;
        targetObjectName = cString();
        // Busy from the post: the main thread leaves a bug alone while its class loads.
        classReady.store(false, std::memory_order_release);
        busy = true;
        jobs->AddJob(this, JOB_SETBUGCLASS, "SetBugClass " + bugClass);
        return;
    }
    ApplyClassName(bugClass);
    wait = 0.0f;
    classReady.store(false, std::memory_order_release);
    // A posted load set busy on the main thread, which reads it while the job runs.
    if (!jobs || !jobs->IsJobThread()) {
        busy = true;
    }
    flying = false;
    if (gInterpreter) {
        gInterpreter->RunFile("Scripts/Bugs/" + bugClass, this);
    }
    if (shadow && !noShadow) {
        ResizeShadow();
        shadow->SetVisible(true);
    }
    if (model) {
        model->UpdateTransform(GetLocalMatrix(), false);
        model->PlayAnimation(TRACK_WALK);
    }
    flying = canFly;
    random.SetSeed(plat::GetTickCount());
    randomPhase = static_cast<float>(random.Step() / 4294967296.0) * TWO_PI;
    randomFactor = static_cast<float>(random.Step() / 4294967296.0) * 0.75f + 0.75f;
    originalDirectionFactor = directionFactor;
    originalAcceleration = acceleration;
    health = GetProperty("MaxHealth");
    if (speedUpTimer > 0.0f) {
        SpeedUp(45.0f);  // the power-up's factors on the new class
    }
    classReady.store(true, std::memory_order_release);
}

void ceBug::RunJob(cJob* job) {
    if (job->GetId() == JOB_SETBUGCLASS && job->GetArgumentCount() > 0) {
        SetBugClass(job->GetArgument(0)->GetText(), false);
    }
}

void ceBug::ExecuteCommand(cCommand* command) {
    switch (command->GetId()) {
        case CMD_SETBUGCLASS:
            // A saved world restores the class by name; its property lines follow.
            ApplyClassName(command->GetArgumentCount() > 0 ? command->GetArgument(0)->GetText() : className);
            classReady.store(true, std::memory_order_release);
            busy = false;
            return;
        case CMD_QUEUE: {
            const State commandType = static_cast<State>(
                command->GetArgumentCount() > 0 ? TruncateToInt(command->GetArgument(0)->GetFloat()) : 0);
            cBody* target = nullptr;
            if (world && command->GetArgumentCount() > 1) {
                target = world->FindEntity(command->GetArgument(1)->GetText());
            }
            QueueCommand(commandType, target);
            return;
        }
        default:
            ceActive::ExecuteCommand(command);
    }
}

void ceBug::WriteScript(cString& out, const cString& indent, bool withChildren) {
    out += (indent + "SetBugClass " + className + "\r\n").GetText();
    for (int i = 0; i < queue.GetCount(); ++i) {
        cBody* target = world ? world->Resolve(queue[i]->target) : nullptr;
        out += (indent + "Queue " + cString(static_cast<int>(queue[i]->type), 0) + " " +
                (target ? target->GetName() : cString("null")) + "\r\n")
                   .GetText();
    }
    out += "\r\n";
    ceActive::WriteScript(out, indent, withChildren);
}

// ---------------------------------------------------------------------------------------------------
// Properties

void ceBug::UpdateProperty(cProperty* property) {
    const int id = property->GetId();
    if (id >= PROP_SAVE_COLLECTIBLEID && id <= PROP_SAVE_COMMANDTARGETID) {
        cBody* entity = GetReference(id - PROP_SAVE_COLLECTIBLEID);
        property->SetText(entity ? entity->GetName() : cString());
        return;
    }
    switch (id) {
        case PROP_CANFLY:
            property->SetValue(0, canFly ? 1.0f : 0.0f);
            return;
        case PROP_RADIUS:
            property->SetValue(0, GetRadius());
            return;
        case PROP_TEXTCOLORTOP:
            property->SetText(HexText(textColorTop));
            return;
        case PROP_TEXTCOLORBOTTOM:
            property->SetText(HexText(textColorBottom));
            return;
        case PROP_SAVE_PLAYERID:
            property->SetValue(0, static_cast<float>(playerId));
            return;
        case PROP_SAVE_BUGSTATE:
            property->SetValue(0, static_cast<float>(bugState));
            return;
        case PROP_SAVE_SLOWDOWNTIMER:
            property->SetValue(0, slowDownTimer);
            return;
        default:
            ceActive::UpdateProperty(property);
    }
}

void ceBug::CommitProperty(cProperty* property) {
    const int id = property->GetId();
    const float v = property->GetValue(0);
    const cString& text = property->GetText();
    if (id >= PROP_ANIMWALK && id <= PROP_ANIMGRABHEAVY) {
        if (model && text.GetLength() != 0 && !(text == "0")) {
            model->LoadAnimation(id - PROP_ANIMWALK, true, 1.0f, text);
        }
        return;
    }
    if (id >= PROP_SAVE_COLLECTIBLEID && id <= PROP_SAVE_COMMANDTARGETID) {
        SetReference(id - PROP_SAVE_COLLECTIBLEID, WorldEntity(text));
        return;
    }
    switch (id) {
        case PROP_CANFLY:
            canFly = v != 0.0f;
            ResizeShadow();
            return;
        case PROP_MODEL:
            if (model) {
                model->LoadModel(scaleFactor, 0x00FFFFFFu, text);
                model->FadeToColor(WHITE, 1.0f);
            }
            return;
        case PROP_MATERIAL0:
            if (model) {
                model->SetMaterialByName(text);
            }
            return;
        case PROP_MATERIAL1:
        case PROP_MATERIAL2:
        case PROP_MATERIAL3: {
            static const char* const groups[3][3] = {
                {"Wing", nullptr, nullptr}, {"Eye", "eye", "glass"}, {"jewelery", "shoes", "helmet"}};
            if (model) {
                for (const char* group : groups[id - PROP_MATERIAL1]) {
                    if (group) {
                        model->SetMaterialByGroupName(group, text);
                    }
                }
            }
            return;
        }
        case PROP_RADIUS:
            SetRadius(v);
            ResizeShadow();
            return;
        case PROP_TEXTCOLORTOP:
            textColorTop = ParseHex(text);
            return;
        case PROP_TEXTCOLORBOTTOM:
            textColorBottom = ParseHex(text);
            return;
        case PROP_SAVE_PLAYERID:
            SetPlayerID(TruncateToInt(v));
            return;
        case PROP_SAVE_BUGSTATE:
            bugState = static_cast<State>(TruncateToInt(v));
            return;
        case PROP_SAVE_SLOWDOWNTIMER:
            slowDownTimer = v;
            if (slowDownTimer != 0.0f && model) {
                model->FadeToColor(0xFFCF30FFu, 1.0f);
            }
            return;
        default:
            ceActive::CommitProperty(property);
    }
}

// ---------------------------------------------------------------------------------------------------
// Command queue

void ceBug::QueueCommand(State commandType, cBody* target) {
    cCommandRecord* record = NEW cCommandRecord();
    record->type = commandType;
    record->target = world ? world->GetHandle(target) : cEntityHandle();
    queue.Add(record);
}

void ceBug::PushFetchCommand(cBody* item) {
    cCommandRecord* record = NEW cCommandRecord();
    record->type = STATE_FETCHSEED;
    record->target = world ? world->GetHandle(item) : cEntityHandle();
    queue.Insert(0, record);
}

bool ceBug::PopCommand() {
    if (queue.GetCount() == 0) {
        return false;
    }
    cCommandRecord* record = queue[0];
    queue.Remove(0);
    bugState = record->type;
    references[REF_COMMANDTARGET] = record->target;
    delete record;
    return true;
}

void ceBug::NextCommandOrIdle() {
    if (!PopCommand()) {
        bugState = STATE_HOME;
    }
}

void ceBug::FreeQueue() {
    for (int i = 0; i < queue.GetCount(); ++i) {
        delete queue[i];
    }
    queue.Free();
}

void ceBug::CancelBedJob(cBody* target) {
    if (ceFlower* bed = EntityCast<ceFlower>(target)) {
        bed->CancelJob();
    }
}

void ceBug::CancelCommandsFor(cBody* target, bool cancelJobs) {
    if (!target || !world) {
        return;
    }
    // The records for the target leave the queue first, so that a nested cancel (a bed's job
    // reaching back to this bug) neither sees nor frees them again.
    cArray<cCommandRecord*> dropped;
    for (int i = 0; i < queue.GetCount();) {
        if (world->Resolve(queue[i]->target) == target) {
            dropped.Add(queue[i]);
            queue.Remove(i);
        } else {
            ++i;
        }
    }
    const bool current = GetReference(REF_COMMANDTARGET) == target;
    if (current) {
        NextCommandOrIdle();
    }
    if (cancelJobs) {
        if (current) {
            CancelBedJob(target);
        }
        for (int i = 0; i < dropped.GetCount(); ++i) {
            CancelBedJob(target);
        }
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        delete dropped[i];
    }
}

void ceBug::CancelPlanting() {
    cArray<cCommandRecord*> dropped;
    for (int i = 0; i < queue.GetCount();) {
        if (queue[i]->type != STATE_PLANT) {
            ++i;
            continue;
        }
        if (i > 0 && queue[i - 1]->type == STATE_FETCHSEED) {
            dropped.Add(queue[i - 1]);
            queue.Remove(i - 1);
            --i;
        }
        dropped.Add(queue[i]);
        queue.Remove(i);
    }
    if (bugState == STATE_PLANT) {
        CancelBedJob(GetReference(REF_COMMANDTARGET));
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        if (dropped[i]->type == STATE_PLANT) {
            CancelBedJob(world ? world->Resolve(dropped[i]->target) : nullptr);
        }
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        delete dropped[i];
    }
}

float ceBug::ScoreCommand(State commandType) const {
    const int n = queue.GetCount();
    const State last = n > 0 ? queue[n - 1]->type : STATE_NONE;
    const bool waiting = IsWaiting();
    const bool carrying = GetReference(REF_COLLECTIBLE) != nullptr;
    const bool strong = className == "bee_strong";
    const bool smart = className == "bee_smart";
    float s = waiting ? 5.0f : 0.0f;
    s -= static_cast<float>(n);
    if (speedUpTimer != 0.0f) {
        s += 8.0f;
    }
    if (n > 0 && last == commandType) {
        s += 2.0f;
    }
    const float water = static_cast<float>(waterAmount);
    switch (commandType) {
        case STATE_PLANT:
            s -= water;
            if (strong || smart) {
                s -= 1.0f;
            }
            break;
        case STATE_WATER:
            if (waiting) {
                s += water;
            }
            if (carrying) {
                s -= 1.0f;
            }
            if (strong) {
                s += 3.0f;
            } else if (smart) {
                s -= 1.0f;
            }
            if (n > 0 && last == STATE_WATER) {
                s += 1.0f;
            }
            break;
        case STATE_COMPOST:
            if (waiting) {
                s += 10.0f * static_cast<float>(compostAmount);
            }
            if (carrying) {
                s -= 1.0f;
            }
            if (smart) {
                s -= 1.0f;
            }
            if (n > 0 && last == STATE_COMPOST) {
                s += 1.0f;
            }
            break;
        case STATE_GATHER:
            s -= water;
            if (strong) {
                s -= 1.0f;
            } else if (smart) {
                s += 4.0f;
            }
            if (n > 0 && last == STATE_DELIVER) {
                s += 1.0f;
                if (smart) {
                    s += 1.0f;
                }
            }
            break;
        case STATE_GOTOITEM:
            s -= water;
            if (carrying) {
                s -= 1.0f;
            }
            if (strong || smart) {
                s -= 3.0f;
            }
            if (speedUpTimer != 0.0f) {
                s -= 9.0f;
            }
            if (n > 0 && last == STATE_GOTOITEM) {
                s -= 15.0f;
            }
            break;
        default:
            break;
    }
    return s;
}

ceBug* ceBug::PickBee(State commandType, const std::function<bool(ceBug*)>& filter) {
    cNamedList<cModule>* group = cGroup::MembersOf("Bugs");
    if (!group) {
        return nullptr;
    }
    ceBug* best = nullptr;
    float bestScore = 0.0f;
    cNamedList<cModule>& members = *group;
    for (int i = 0; i < members.GetCount(); ++i) {
        ceBug* bug = EntityCast<ceBug>(members[i]);
        // Readiness first: nothing else of a bug whose class loads is read.
        if (!bug || !bug->IsClassReady() || bug->IsDead() || !bug->IsBee()) {
            continue;
        }
        if (filter && !filter(bug)) {
            continue;
        }
        const float score = bug->ScoreCommand(commandType);
        if (!best || score > bestScore) {
            best = bug;
            bestScore = score;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------
// Damage

void ceBug::Hint(int portrait, const char* textId) const {
    if (cGameInterface* hud = world ? world->GetGameInterface() : nullptr) {
        hud->SetHintText(portrait, textId);
    }
}

void ceBug::SmokeBursts(const cVector& base, bool byPlant, bool death) {
    struct cBurst {
        float sourceSpread;  // < 0: the radius
        float velocitySpread;
        int mode;
        uint32_t colour;
        uint32_t plantHit;
        uint32_t plantDeath;
        int hit;
        int dead;
    };
    static const cBurst BURSTS[3] = {
        {0.5f, 25.0f, 1, 0x3030C010u, 0x30100C08u, 0x40100C08u, 30, 50},
        {0.5f, 30.0f, 2, 0x20508040u, 0x20403020u, 0x30403020u, 30, 50},
        {-1.0f, 20.0f, 0, 0x20A0B000u, 0x20807050u, 0x30807040u, 25, 50},
    };
    const cVector p = GetPhysicsPosition();
    for (int i = 0; i < 3; ++i) {
        const cBurst& b = BURSTS[i];
        smokeEmitter.SetSource(p, b.sourceSpread < 0.0f ? GetRadius() : b.sourceSpread);
        smokeEmitter.SetVelocity(base, b.velocitySpread, b.mode);
        smokeEmitter.SetColor(byPlant ? (death ? b.plantDeath : b.plantHit) : b.colour);
        smokeEmitter.Burst(death ? (i == 0 && byPlant ? 120 : b.dead) : b.hit);
    }
}

void ceBug::TakeDamage(float amount, bool byPlant) {
    targeted = false;
    if (bugState == STATE_DYING || className == "bee_queen_actor") {
        return;
    }
    health -= amount;
    PlayBugSound(byPlant ? "sfx/item_flower_cactus" : "sfx/bug_pst", 1.0f, 0.0f, 1.0f);
    if (health > 0.0f) {
        SmokeBursts(GetVelocity(), byPlant, false);
        return;
    }
    PlayBugSound("sfx/bug_kill", 1.0f, 0.0f, 1.0f);
    cLevel* level = RunningLevel();
    cProfile* profile = CurrentProfile();
    if (profile) {
        profile->SetProperty("TrophyValue6", 0, profile->GetProperty("TrophyValue6") + 1.0f);
    }
    health = 0.0f;
    if (level && !byPlant) {
        level->CompleteTutorialStep("HINT_ARROW_PEST");
        cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
        if (hud && !hud->IsHintBoxBusy()) {
            const float r1 = RandomRange(0.0f, 100.0f);
            if (r1 < 25.0f || TruncateToInt(level->GetProperty("TutorialLevel")) == 2) {
                const float r2 = RandomRange(0.0f, 100.0f);
                if (r2 < 50.0f) {
                    Hint(1, "HINT_BOX_GREATSHOT");
                } else if (className == "caterpillar") {
                    Hint(6, "HINT_BOX_CATKILL");
                } else if (className == "runner") {
                    Hint(7, "HINT_BOX_RUNNERKILL");
                } else if (className == "bumblebee") {
                    Hint(5, "HINT_BOX_BBKILL");
                }
            }
        }
    }
    const cVector p = GetPhysicsPosition();
    if (level && level->GetName() == SIEGE_LEVEL) {
        const int money = className == "caterpillar" ? 100 : (className == "bumblebee" ? 50 : 25);
        if (level->GetProperty("DayTime") > 0.0f) {
            level->SetProperty("LevelMoney", 0, level->GetProperty("LevelMoney") + static_cast<float>(money));
            if (profile) {
                profile->SetProperty("TrophyValue3", 0,
                                     profile->GetProperty("TrophyValue3") + static_cast<float>(money));
            }
        }
        if (ceTextHolder* text =
                world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr) {
            text->Show(true, 2, 1.0f, 3.0f, 1.0f, true, p + cVector(0.0f, 0.0f, -6.0f),
                       "+$" + cString(money, 0), 2.5f, 0xCFFF6040u, 0xFFFFFF40u);
            text->SetVelocity(cVector(0.0f, 0.0f, -1.0f));
        }
    }
    wait = 1.0f;
    bugState = STATE_DYING;
    speedEmitter.SetSource(p, GetRadius());
    speedEmitter.SetVelocity(GetVelocity() * 0.5f + cVector(0.0f, 0.0f, -8.0f), 20.0f,
                             cpeSimplePointEmitter::SPREAD_BALL);
    speedEmitter.Burst(200);
    if (ceLight* light = world ? dynamic_cast<ceLight*>(world->FindEntity("ExplosionLight")) : nullptr) {
        light->SetPosition(p);
        light->Flash(1, byPlant ? 0xFFFFFFFFu : 0xFF10FF10u, 6.0f, 15.0f, 1.5f);
    }
    SmokeBursts(GetVelocity() * 0.5f, byPlant, true);
    if (eatenSeedId != -1) {
        DropEatenSeed();
    }
}

void ceBug::DropEatenSeed() {
    ceCollectible* seed =
        world ? dynamic_cast<ceCollectible*>(world->SpawnEntity("seed_dropped", "COLLECTIBLE")) : nullptr;
    if (!seed) {
        return;
    }
    seed->SetClassID(ceCollectible::CLASS_SEED);
    seed->SetSubIndex(eatenSeedId);
    const cVector p = GetPhysicsPosition();
    seed->SetPosition(p);
    const float x = RandomRange(-10.0f, 10.0f);
    const float y = RandomRange(-10.0f, 10.0f);
    const cVector aim = p + cVector(x, y, 0.0f);
    cBody* place = nullptr;
    float nearest = 0.0f;
    if (cNamedList<cModule>* group = cGroup::MembersOf("WayPoints")) {
        cNamedList<cModule>& members = *group;
        for (int i = 0; i < members.GetCount(); ++i) {
            cBody* waypoint = dynamic_cast<cBody*>(members[i]);
            if (!waypoint || members[i]->GetProperty("IsSeedPlace") == 0.0f) {
                continue;
            }
            const float d = DistanceSquared(waypoint->GetPosition(), aim);
            if (!place || d < nearest) {
                place = waypoint;
                nearest = d;
            }
        }
    }
    if (place) {
        const float s1 = static_cast<float>(random.Step() / 4294967296.0);
        const float s2 = static_cast<float>(random.Step() / 4294967296.0);
        seed->Launch(p, place->GetPosition() + cVector(s2 * 6.0f - 3.0f, s1 * 6.0f - 3.0f, -1.0f), nullptr,
                     1.5f, ceCollectible::FLIGHT_ARC);
    }
    seed->SetClickable(true);
}

// ---------------------------------------------------------------------------------------------------
// Power-ups, talk and actors

void ceBug::RestoreFactors() {
    acceleration = originalAcceleration;
    directionFactor = originalDirectionFactor;
}

void ceBug::SpeedUp(float seconds) {
    speedUpTimer = speedUpTimer > seconds ? speedUpTimer : seconds;
    slowDownTimer = 0.0f;
    if (model) {
        model->FadeToColor(0xFFFFFFFFu, 1.0f);
    }
    acceleration = originalAcceleration * 4.0f;
    directionFactor = originalDirectionFactor * 2.5f;
}

void ceBug::SlowDown() {
    targeted = false;
    if (slowDownTimer == 0.0f) {
        Hint(3, "HINT_BOX_WEED");
    }
    slowDownTimer = 20.0f;
    speedUpTimer = 0.0f;
    acceleration = originalAcceleration * 0.5f;
    directionFactor = originalDirectionFactor * 0.75f;
    if (model) {
        model->FadeToColor(0xFFCF30FFu, 1.0f);
    }
}

void ceBug::Talk(const cString& text, float seconds) {
    cLevel* level = RunningLevel();
    if (!level || level->GetStringProperty("Type") == "menu") {
        return;
    }
    talkText = text;
    if (talkTextBody) {
        talkTextBody->SetText(text);
    }
    if (model) {
        const int shown = model->GetQueuedAnimation() != -1 ? model->GetQueuedAnimation() : CurrentTrack();
        if (shown != TRACK_TALK) {
            model->BlendToAnimation(TRACK_TALK, BLEND_SECONDS);
            model->SetAnimationSpeed(TRACK_TALK, 1.5f);
        }
    }
    if (talkFade > 1.0f) {
        talkFade = 1.0f;
    }
    talkTime = seconds;
}

cBody* ceBug::GoToWaypoint(const cString& name) {
    cBody* entity = world ? world->FindEntity(name) : nullptr;
    if (!entity) {
        return nullptr;
    }
    bugState = STATE_WALK;
    targetPosition = entity->GetPosition();
    SetReference(REF_TARGETWP, IsType(entity, ceWayPoint::TYPE) ? entity : nullptr);
    return entity;
}

cBody* ceBug::FlyTo(const cString& name, float flySpeed) {
    cBody* entity = world ? world->FindEntity(name) : nullptr;
    if (!entity) {
        return nullptr;
    }
    bugState = STATE_FLYTO;
    targetPosition = entity->GetPosition();
    if (IsType(entity, ceWayPoint::TYPE)) {
        SetReference(REF_FLYTOWP, entity);
    }
    flyToSpeed = flySpeed;
    return entity;
}

void ceBug::HideShadow() {
    if (shadow) {
        shadow->SetColor(0u);
        shadow->SetVisible(false);
    }
    noShadow = true;
}

void ceBug::StepMarkers(float mdt) {
    // Hover marker of pests.
    const bool hoveredNow = world && world->GetHoveredEntity() == this && bugState != STATE_DYING;
    hoverFade = hoveredNow ? hoverFade + 4.0f * mdt : hoverFade - 2.0f * mdt;
    hoverFade = hoverFade > 1.0f ? 1.0f : (hoverFade < 0.0f ? 0.0f : hoverFade);
    if (!bee && hoverMarker) {
        if (hoverFade == 0.0f) {
            hoverMarker->SetVisible(false);
        } else {
            const float side = 40.0f - 25.0f * hoverFade;
            hoverMarker->SetSize(side, side);
            hoverMarker->Build();
            const uint32_t alpha = static_cast<uint32_t>(TruncateToInt(hoverFade * 160.0f)) << 24;
            const bool held = gInterface && gInterface->IsButtonHeld();
            hoverMarker->SetColor(alpha | (held ? 0x0020FF20u : 0x00FFFFFFu));
            hoverMarker->SetVisible(true);
        }
    }
    // Talk text.
    if (talkTime != 0.0f && talkTextBody) {
        talkFade += mdt;
        const float t = talkFade;
        int alpha = -1;
        if (t < 0.0f) {
            talkTextBody->SetVisible(false);
        } else if (t < 1.0f) {
            alpha = TruncateToInt(t * 207.0f);
        } else if (t < talkTime - 2.0f) {
            alpha = 207;
        } else if (t >= talkTime) {
            talkTextBody->SetVisible(false);
            talkTime = talkFade = 0.0f;
        } else {
            alpha = TruncateToInt((talkTime - t) * 0.5f * 207.0f);
        }
        if (alpha >= 0) {
            const uint32_t a = static_cast<uint32_t>(alpha) << 24;
            talkTextBody->SetStyle(cText::ALIGN_CENTER, textColorTop + a, 3.0f, 3.0f, 0.0f,
                                   textColorBottom + a, 0.3f);
            talkTextBody->SetVisible(true);
        }
    }
    // Power-up timers.
    if (speedUpTimer != 0.0f) {
        speedUpTimer -= mdt;
        if (speedUpTimer <= 0.0f) {
            speedUpTimer = 0.0f;
            RestoreFactors();
        }
    }
    if (slowDownTimer != 0.0f) {
        slowDownTimer -= mdt;
        if (slowDownTimer <= 0.0f) {
            slowDownTimer = 0.0f;
            RestoreFactors();
            if (model) {
                model->FadeToColor(0xFFFFFFFFu, 1.0f);
            }
        }
    }
}

void ceBug::StepEffects() {
    const cVector p = GetPhysicsPosition();
    const float v = GetVelocity().Length();
    if (speedUpTimer > 0.0f) {
        const cVector d = GetDirection();
        speedEmitter.SetRate(v * 5.0f + 20.0f);
        speedEmitter.SetSource(p, 2.0f);
        speedEmitter.SetVelocity(cVector(-d.x, -d.y, -7.0f - d.z), 4.0f, cpeSimplePointEmitter::SPREAD_BALL);
        smokeEmitter.SetRate(0.0f);
    } else if (slowDownTimer > 0.0f) {
        smokeEmitter.SetRate(v * 2.5f + 10.0f);
        smokeEmitter.SetSource(p, 6.0f);
        smokeEmitter.SetColor(0x50400060u);
        smokeEmitter.SetVelocity(cVector(), 4.0f, cpeSimplePointEmitter::SPREAD_CIRCLE);
        speedEmitter.SetRate(0.0f);
    } else {
        speedEmitter.SetRate(0.0f);
        smokeEmitter.SetRate(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Pests

void ceBug::StepWalk(float mdt, State& next) {
    (void)mdt;
    if (wait == 0.0f) {
        if (IsTalkingLong()) {
            Animate(TRACK_TALK);
        } else {
            AnimateWalk();
        }
    } else {
        Animate(TRACK_IDLE);
    }
    const cVector p = GetPhysicsPosition();
    cBody* waypoint = GetReference(REF_TARGETWP);
    float d = (targetPosition - p).Length();
    const bool runner = className == "runner";
    const bool arrived = d < GetRadius() || (runner && d < 1.2f * GetRadius());
    if (arrived) {
        cBody* food = nullptr;
        float nearest = 0.0f;
        const bool caterpillar = className == "caterpillar";
        cNamedList<cModule>* group = cGroup::MembersOf(caterpillar ? "Collectibles" : "Flowers");
        if (group && (caterpillar || runner)) {
            cNamedList<cModule>& members = *group;
            for (int i = 0; i < members.GetCount(); ++i) {
                cBody* candidate = dynamic_cast<cBody*>(members[i]);
                if (!candidate || candidate->IsDead()) {
                    continue;
                }
                const float d2 = DistanceSquared(candidate->GetPosition(), p);
                if (caterpillar) {
                    ceCollectible* seed = dynamic_cast<ceCollectible*>(candidate);
                    if (!seed || seed->GetClassID() != ceCollectible::CLASS_SEED || !seed->IsClickable() ||
                        !(d2 < 225.0f)) {
                        continue;
                    }
                } else {
                    ceFlower* bed = dynamic_cast<ceFlower*>(candidate);
                    if (!bed || bed->GetState() == ceFlower::STATE_EMPTY ||
                        bed->GetState() == ceFlower::STATE_PLANNED || bed->flowerIndex == ceFlower::CACTUS) {
                        continue;
                    }
                    if (!((hungerTimer == 0.0f && d2 < 225.0f) || d2 < 16.0f)) {
                        continue;
                    }
                }
                if (!food || d2 < nearest) {
                    food = candidate;
                    nearest = d2;
                }
            }
        }
        if (food) {
            SetReference(REF_TARGETSEED, caterpillar ? food : nullptr);
            SetReference(REF_TARGETFLOWER, caterpillar ? nullptr : food);
            const cVector toward = Flat(food->GetPosition() - p);
            const float back = caterpillar ? 0.5f : 4.0f;
            targetPosition = food->GetPosition() - toward * back;
            targetPosition.z = waypoint ? waypoint->GetPosition().z : p.z;
            next = STATE_EAT;
        } else if (cBody* first = waypoint ? waypoint->GetConnection(0) : nullptr) {
            cBody* chosen = first;
            cBody* second = waypoint->GetConnection(1);
            if (second) {
                const bool firstPlace = first->GetProperty("IsSeedPlace") != 0.0f;
                const bool secondPlace = second->GetProperty("IsSeedPlace") != 0.0f;
                if (caterpillar && firstPlace != secondPlace) {
                    chosen = firstPlace ? first : second;
                } else {
                    chosen = ((random.Step() >> 1) % 100u) < 50u ? first : second;
                }
            }
            SetReference(REF_TARGETWP, chosen);
            waypoint = chosen;
            targetPosition = chosen->GetPosition();
        } else {
            references[REF_TARGETWP] = cEntityHandle();
            waypoint = nullptr;
            next = STATE_WAIT;
        }
    } else if (wait == 0.0f) {
        // Traffic: of two pests head-on, the one further behind the other waits.
        cArray<cContact>& contacts = GetContacts();
        for (int i = 0; i < contacts.GetCount(); ++i) {
            ceBug* other = dynamic_cast<ceBug*>(contacts[i].GetOther(this));
            if (!other || other == this || !IsType(other, TYPE) || other->IsBee()) {
                continue;
            }
            const float u = (other->GetPhysicsPosition() - p).Dot(GetDirection());
            const float v = (p - other->GetPhysicsPosition()).Dot(other->GetDirection());
            if (v < u) {
                wait = RandomRange(1.0f, 2.0f);
                break;
            }
        }
    }
    cVector at = GetPhysicsPosition();
    at.z = targetPosition.z;
    SetPosition(at);
    chowTimer = 0.0f;
    const cVector to = Flat(targetPosition - at);
    targetDirection = to.LengthSquared() > 0.0f ? Normalised(to) : targetDirection;
    d = (targetPosition - at).Length();
    float f = d / 50.0f + 0.2f;
    f = f < 1.0f ? f : 1.0f;
    if (waypoint && waypoint->GetConnection(0)) {
        f = 1.0f;
    }
    targetSpeed = wait != 0.0f || IsTalkingLong() ? 0.0f : speed * f;
    if (model) {
        model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
    }
}

void ceBug::StepEat(float mdt, State& next) {
    const cVector p = GetPhysicsPosition();
    const cVector to = Flat(targetPosition - p);
    targetDirection = to.LengthSquared() > 0.0f ? Normalised(to) : targetDirection;
    const float d = (targetPosition - p).Length();
    cBody* seedBody = GetReference(REF_TARGETSEED);
    ceCollectible* seed = dynamic_cast<ceCollectible*>(seedBody);
    ceFlower* bed = dynamic_cast<ceFlower*>(GetReference(REF_TARGETFLOWER));
    if (d >= 5.0f) {
        AnimateWalk();
        float f = d / 50.0f + 0.2f;
        targetSpeed = speed * (f < 1.0f ? f : 1.0f);
        if (model) {
            model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
        }
        return;
    }
    Animate(TRACK_GRAB);
    targetSpeed = 0.0f;
    if (model) {
        model->SetAnimationSpeed(TRACK_GRAB, 2.0f);
    }
    chowTimer += mdt;
    if (seed) {
        seed->Consume();
    } else if (bed) {
        bed->FlashAttacked();
    }
    if (!(chowTimer > 3.0f || (seed && chowTimer > 1.5f))) {
        return;
    }
    const bool eatsBed = bed && bed->GetState() != ceFlower::STATE_EMPTY &&
                         bed->GetState() != ceFlower::STATE_PLANNED && !bed->IsBeingRemoved();
    if (seed) {
        const bool b = RandomRange(0.0f, 100.0f) >= 50.0f;
        Hint(b ? 6 : 3, b ? "HINT_BOX_SEEDEATENB" : "HINT_BOX_SEEDEATEN");
        eatenSeedId = seed->GetSubIndex();
        PlayBugSound("sfx/bug_eat_seed", 1.0f, 0.0f, 1.0f);
        seed->Kill();
        references[REF_TARGETSEED] = cEntityHandle();
    } else if (eatsBed) {
        const bool b = RandomRange(0.0f, 100.0f) >= 50.0f;
        Hint(b ? 7 : 3, b ? "HINT_BOX_FLOWEREATENB" : "HINT_BOX_FLOWEREATEN");
        PlayBugSound("sfx/bug_eatflower", 1.0f, 0.0f, 1.0f);
        const int32_t eaten = bed->flowerIndex;
        bed->ClearBed();
        hungerTimer = 3.0f;
        references[REF_TARGETFLOWER] = cEntityHandle();
        if (eaten > ceFlower::ROSE) {
            // The weed fights back; nothing more of this frame runs.
            TakeDamage(10.0f, true);
            frameEnded = true;
            return;
        }
        eatenSeedId = eaten;
    } else {
        if (cBody* waypoint = GetReference(REF_TARGETWP)) {
            targetPosition = waypoint->GetPosition();
        }
        references[REF_TARGETFLOWER] = cEntityHandle();
        next = STATE_WALK;
    }
}

void ceBug::StepDying() {
    targetSpeed = 0.0f;
    activeMode = 0;
    if (model) {
        model->Clear();
    }
    if (ceCollectible* carried = Carried()) {
        carried->Kill();
        references[REF_COLLECTIBLE] = cEntityHandle();
    }
    if (wait == 0.0f) {
        Kill();
    }
}

// ---------------------------------------------------------------------------------------------------
// The frame

bool ceBug::IsLevelRunning() {
    return RunningLevel() != nullptr;
}

bool ceBug::IsRaining() {
    cLevel* level = RunningLevel();
    return level && level->IsRaining();
}

float ceBug::RandomRange(float low, float high) {
    return low + static_cast<float>(random.Step() / 4294967296.0) * (high - low);
}

int ceBug::CurrentTrack() const {
    return model ? model->GetCurrentAnimation() : -1;
}

void ceBug::Animate(Track track) {
    if (model && model->GetCurrentAnimation() != track) {
        model->BlendToAnimation(track, BLEND_SECONDS);
    }
}

void ceBug::AnimateWalk() {
    if (CurrentTrack() != TRACK_SPECIALMOVE) {
        Animate(TRACK_WALK);
    }
}

bool ceBug::GetNodePosition(cAnimatedObject* object, const char* nodeName, cVector& out) const {
    cBone* node = object ? object->FindNode(nodeName) : nullptr;
    if (!node) {
        return false;
    }
    out = node->GetWorldMatrix().GetTranslation();
    return true;
}

bool ceBug::GetRefPoint(cBody* item, cVector& out) const {
    ceItem* it = EntityCast<ceItem>(item);
    cBody* ref = it ? it->GetRefNode() : nullptr;
    if (!ref) {
        return false;
    }
    out = ref->GetWorldMatrix().GetTranslation();
    return true;
}

ceItem* ceBug::FindItemOfKind(ceItem::Kind kind, bool levelNotZero) const {
    cNamedList<cModule>* group = cGroup::MembersOf("Items");
    if (!group) {
        return nullptr;
    }
    cNamedList<cModule>& members = *group;
    for (int i = 0; i < members.GetCount(); ++i) {
        ceItem* item = EntityCast<ceItem>(members[i]);
        if (!item || item->GetKind() != kind) {
            continue;
        }
        if (levelNotZero && item->GetProperty("ItemLevel") == 0.0f) {
            continue;
        }
        return item;
    }
    return nullptr;
}

ceCollectible* ceBug::Carried() const {
    cBody* entity = GetReference(REF_COLLECTIBLE);
    return EntityCast<ceCollectible>(entity);
}

void ceBug::LaunchCollectible(ceCollectible* c, const cVector& to, cBody* target, float seconds) {
    c->Launch(c->GetPosition(), to, target, seconds, 1);
}

void ceBug::PopOr(State fallback, State& next) {
    if (PopCommand()) {
        next = bugState;
    } else {
        next = fallback;
    }
}

void ceBug::Update(float dt, float modelDt) {
    if (IsDead()) {
        // Not removable while its class job waits: the job thread would load into a freed bug.
        if (GetPendingJobs() == 0) {
            cPhysicsEntity::Update(dt, modelDt);
        }
        return;
    }
    if (!IsClassReady()) {
        return;
    }
    const float mdt = modelDt;
    busy = false;  // the first update after a class load ends the suspension
    internalTimer += dt;
    if (cBody* seed = GetReference(REF_TARGETSEED); seed && seed->IsDead()) {
        references[REF_TARGETSEED] = cEntityHandle();
    }
    PlaceShadow();

    if (mdt != 0.0f && IsLevelRunning()) {
        if (gRenderer) {
            gRenderer->CountUpdate(cRenderer::STAT_ENTITY_UPDATES);
        }
        waterEmitter.Update(mdt);
        compostEmitter.Update(mdt);
        smokeEmitter.Update(mdt);
        hungerTimer = hungerTimer - mdt > 0.0f ? hungerTimer - mdt : 0.0f;
        wait = wait - mdt > 0.0f ? wait - mdt : 0.0f;
        StepMarkers(mdt);

        frameEnded = false;
        const State next = StepState(mdt);
        if (frameEnded) {
            return;
        }
        if (ceCollectible* carried = Carried()) {
            cVector grab;
            if (GetNodePosition(model, "grab", grab)) {
                carried->SetEndPosition(grab);
            }
        }
        MoveCarriedProps();
        if (next >= STATE_HOME && next <= STATE_GOTOITEM) {
            Travel(mdt);
        }
        bugState = next;
    }
    Bob();
    speedEmitter.Update(dt);
    sparkleEmitter.Update(dt);
    ceActive::Update(dt, modelDt);
    if (mdt > 0.0f && model) {
        SetSkinRate();
    }
    StepEffects();
}

void ceBug::PlaceShadow() {
    if (canFly) {
        if (shadow && !noShadow) {
            const cVector p = GetPosition();
            // The ground point under the bug, in the bug's frame.
            cMatrix inverse;
            inverse.InvertRigid(GetLocalMatrix());
            const cVector local = cVector(p.x, p.y, -1.0f) * inverse;
            shadow->SetPosition(local.x, local.y, local.z);
            const float alpha = 3.0f * GetWorldMatrix().GetTranslation().z + 160.0f;
            const uint32_t a = alpha > 0.0f ? static_cast<uint32_t>(alpha > 255.0f ? 255.0f : alpha) : 0u;
            shadow->SetColor(a << 24);
        }
        if (hoverMarker) {
            hoverMarker->SetPosition(0.0f, 0.0f, -1.0f);
        }
    } else {
        if (shadow && !noShadow) {
            shadow->SetPosition(0.0f, 0.0f, -1.0f);
            shadow->SetColor(0xC0000000u);
        }
        if (hoverMarker) {
            hoverMarker->SetPosition(0.0f, 0.0f, -0.5f * GetRadius());
        }
    }
}

ceBug::State ceBug::StepState(float mdt) {
    State next = bugState;
    switch (bugState) {
        case STATE_START:
            StepStart(next);
            break;
        case STATE_WAIT:
            StepWait(mdt, next);
            break;
        case STATE_FLYTO:
            StepFlyTo(mdt, next);
            break;
        case STATE_HOME:
            StepHome(next);
            break;
        case STATE_WALK:
            StepWalk(mdt, next);
            break;
        case STATE_EAT:
            StepEat(mdt, next);
            break;
        case STATE_DYING:
            StepDying();
            break;
        case STATE_INITEM:
            // Inside the item: not steered and not seen until the item lets the bee out.
            targetSpeed = 0.0f;
            activeMode = 0;
            if (model) {
                model->Clear();
            }
            break;
        default:
            if (bugState >= STATE_FETCHSEED && bugState <= STATE_GOTOITEM) {
                StepWork(mdt, next);
            }
            break;
    }
    return next;
}

void ceBug::StepStart(State& next) {
    activeMode = 0;
    if (wait != 0.0f) {
        return;
    }
    targetDirection = GetDirection();
    targetPosition = GetPhysicsPosition();
    if (className == "bumblebee") {
        basePosition = GetPhysicsPosition();
    }
    if (cBody* waypoint = GetReference(REF_TARGETWP)) {
        targetPosition = waypoint->GetPosition();
        next = STATE_WALK;
    } else if (actor) {
        targetPosition = GetPhysicsPosition();
        next = STATE_WALK;
    } else {
        targetPosition = basePosition;
        next = STATE_HOME;
    }
}

void ceBug::StepFlyTo(float mdt, State& next) {
    activeMode = 0;
    if (talkTime == 0.0f) {
        AnimateWalk();
    }
    const cVector p = GetPhysicsPosition();
    const float d = (targetPosition - p).Length();
    cBody* waypoint = GetReference(REF_FLYTOWP);
    cBody* following = waypoint ? waypoint->GetConnection(0) : nullptr;
    if (d < (2.0f * GetRadius() * flyToSpeed) / 20.0f) {
        if (following) {
            SetReference(REF_FLYTOWP, following);
            targetPosition = following->GetPosition();
        } else {
            references[REF_FLYTOWP] = cEntityHandle();
            next = STATE_WAIT;
        }
    }
    targetDirection = Normalised(targetPosition - p);
    if (d < 30.0f) {
        cVector moved = p;
        moved.z += (targetPosition.z - p.z) * 0.4f * mdt;
        SetPosition(moved);
    }
    float f = d / 50.0f + 0.2f;
    f = f < 1.0f ? f : 1.0f;
    if (GetReference(REF_FLYTOWP) && GetReference(REF_FLYTOWP)->GetConnection(0)) {
        f = 1.0f;
    }
    targetSpeed = flyToSpeed * f;
    if (IsSpedUp()) {
        targetSpeed *= 3.0f;
    } else if (IsSlowedDown()) {
        targetSpeed *= 0.3f;
    }
    if (model) {
        model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
    }
}

void ceBug::StepHome(State& next) {
    ceCollectible* carried = Carried();
    if (carried && carried->GetClassID() == ceCollectible::CLASS_SEED) {
        next = STATE_RETURNSEED;
        return;
    }
    if (waterAmount != 0 || compostAmount != 0) {
        Animate(TRACK_GRABHEAVY);
    } else if (carried) {
        Animate(TRACK_GRAB);
    } else {
        AnimateWalk();
    }
    targetPosition = basePosition;
    if (PopCommand()) {
        next = bugState;
        return;
    }
    const float d = (targetPosition - GetPhysicsPosition()).Length();
    if (d < 2.0f * GetRadius()) {
        if (className == "bumblebee" && carried) {
            carried->Kill();
            references[REF_COLLECTIBLE] = cEntityHandle();
        }
        wait = RandomRange(0.2f, 2.0f);
        next = STATE_WAIT;
    }
}

void ceBug::FaceTurn(float mdt) {
    if (targetObjectName.GetLength() == 0) {
        return;
    }
    cBody* entity = world ? world->FindEntity(targetObjectName) : nullptr;
    if (!entity) {
        return;
    }
    cVector to = entity->GetPosition() - GetPhysicsPosition();
    targetDirection = to.LengthSquared() > 0.0f ? Normalised(to) : cVector(0.0f, 1.0f, 0.0f);
    const float w = mdt * directionFactor;
    SetDirection(GetDirection() * (1.0f - w) + targetDirection * w);
}

void ceBug::StepWait(float mdt, State& next) {
    if (className == "bumblebee" && !actor) {
        // The nearest bed with nectar waiting; else a roam to a random spot.
        ceFlower* food = nullptr;
        float nearest = 0.0f;
        if (cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers")) {
            cNamedList<cModule>& members = *flowers;
            for (int i = 0; i < members.GetCount(); ++i) {
                ceFlower* bed = EntityCast<ceFlower>(members[i]);
                if (!bed || !bed->HasNectar()) {
                    continue;
                }
                const float d = DistanceSquared(bed->GetPosition(), GetPhysicsPosition());
                if (!food || d < nearest) {
                    food = bed;
                    nearest = d;
                }
            }
        }
        if (food) {
            PlayBugSound("sfx/bee_regular_start", 1.0f, 0.0f, 0.5f);
            SetReference(REF_COMMANDTARGET, food);
            next = STATE_GATHER;
            return;
        }
        const float r1 = RandomRange(-35.0f, -15.0f);
        const float r2 = RandomRange(-60.0f, 35.0f);
        const float r3 = RandomRange(-45.0f, 20.0f);
        targetPosition = cVector(r3, r2, r1);
        flyToSpeed = speed;
        references[REF_FLYTOWP] = cEntityHandle();
        next = STATE_FLYTO;
        return;
    }
    if (!flying) {
        FaceTurn(mdt);
        Animate(IsTalkingLong() ? TRACK_TALK : TRACK_IDLE);
        activeMode = 0;
        targetSpeed = 0.0f;
        return;
    }
    ceCollectible* carried = Carried();
    if (!(talkTime != 0.0f && !carried)) {
        if (waterAmount != 0 || compostAmount != 0) {
            Animate(TRACK_GRABHEAVY);
        } else if (carried) {
            Animate(TRACK_GRAB);
        } else if (CurrentTrack() != TRACK_IDLE) {
            AnimateWalk();
        }
    }
    if (!IsTalkingLong() && model) {
        if (idleTimer == 0.0f) {
            const bool idle = CurrentTrack() == TRACK_IDLE;
            if (actor) {
                idleTimer = idle ? RandomRange(1.0f, 10.0f) : RandomRange(5.0f, 30.0f);
            } else {
                idleTimer = idle ? RandomRange(1.0f, 10.0f) : RandomRange(1.0f, 15.0f);
            }
        } else {
            idleTimer -= mdt;
            if (idleTimer <= 0.0f) {
                idleTimer = 0.0f;
                model->BlendToAnimation(CurrentTrack() == TRACK_IDLE ? TRACK_WALK : TRACK_IDLE, 1.0f);
            }
        }
    }
    targetSpeed = 0.0f;
    activeMode = 1;
    if (model) {
        model->SetAnimationSpeed(TRACK_WALK, GetVelocity().Length() * animRatio + animBaseSpeed);
    }
    Accelerate((targetPosition - GetPhysicsPosition()) * (mdt * 10.0f));
    FaceTurn(mdt);
    if (wait == 0.0f && !actor && PopCommand()) {
        next = bugState;
    }
}

void ceBug::StepWork(float mdt, State& next) {
    ceCollectible* carried = Carried();
    // Animation by load.
    if (bugState == STATE_GOTOITEM) {
        AnimateWalk();
    } else if (bugState >= STATE_FETCHWATER && bugState <= STATE_COMPOST) {
        const bool load = bugState <= STATE_WATER ? waterAmount != 0 : compostAmount != 0;
        if (load) {
            Animate(TRACK_GRABHEAVY);
        } else {
            AnimateWalk();
        }
    } else if (carried) {
        Animate(TRACK_GRAB);
    } else {
        AnimateWalk();
    }
    cBody* target = GetReference(REF_COMMANDTARGET);
    switch (bugState) {
        case STATE_FETCHSEED:
            StepFetchSeed(EntityCast<ceItem>(target), carried, next);
            return;
        case STATE_RETURNSEED:
            StepReturnSeed(carried, next);
            return;
        case STATE_PLANT:
            StepPlant(EntityCast<ceFlower>(target), carried, next);
            return;
        case STATE_FETCHWATER:
            StepFetchWater(target, next);
            return;
        case STATE_WATER:
            StepWater(EntityCast<ceFlower>(target), mdt, next);
            return;
        case STATE_FETCHCOMPOST:
            StepFetchCompost(target, next);
            return;
        case STATE_COMPOST:
            StepCompost(EntityCast<ceFlower>(target), mdt, next);
            return;
        case STATE_GATHER:
            StepGather(EntityCast<ceFlower>(target), carried, next);
            return;
        case STATE_DELIVER:
            StepDeliver(target, carried, next);
            return;
        case STATE_GOTOITEM:
            StepGoToItem(EntityCast<ceItem>(target), next);
            return;
        default:
            return;
    }
}

bool ceBug::IsWithin(float r) const {
    return DistanceSquared(GetPhysicsPosition(), targetPosition) < r * r;
}

void ceBug::StepFetchSeed(ceItem* box, ceCollectible* carried, State& next) {
    cVector ref;
    if (!box || !GetRefPoint(box, ref)) {
        PopOr(STATE_WAIT, next);
        return;
    }
    targetPosition = ref + cVector(-8.0f, 0.0f, -4.0f);
    if (!IsWithin(9.0f)) {
        return;
    }
    if (!carried) {
        ceCollectible* seed = box->TakeSeed();
        PlayBugSound("sfx/bee_regular_start", 0.7f, 0.0f, 1.0f);
        if (!seed) {
            if (queue.GetCount() == 0) {
                next = STATE_HOME;
            } else if (queue[0]->type == STATE_FETCHSEED) {
                PopOr(STATE_WAIT, next);
            } else {
                CancelPlanting();
                next = STATE_WAIT;
            }
            return;
        }
        SetReference(REF_COLLECTIBLE, seed);
        waterAmount = compostAmount = 0;
        cVector grab = GetPhysicsPosition();
        GetNodePosition(model, "grab", grab);
        seed->Launch(ref, grab, this, 0.6f, 1);
        PopOr(STATE_WAIT, next);
    } else if (carried->GetSubIndex() != TruncateToInt(box->GetProperty("ItemLevel"))) {
        PushFetchCommand(box);
        references[REF_COMMANDTARGET] = cEntityHandle();
        next = STATE_RETURNSEED;
    } else {
        PopOr(STATE_WAIT, next);
    }
}

void ceBug::StepReturnSeed(ceCollectible* carried, State& next) {
    if (!carried) {
        PopOr(STATE_HOME, next);
        return;
    }
    cBody* box = carried->GetReference();
    cVector ref;
    if (!GetRefPoint(box, ref)) {
        // A seed without a box to go back to stays carried until the bee has one.
        PopOr(STATE_HOME, next);
        return;
    }
    targetPosition = ref + cVector(-3.0f, 0.0f, -7.0f);
    if (IsWithin(9.0f)) {
        LaunchCollectible(carried, ref, box, 0.6f);
        references[REF_COLLECTIBLE] = cEntityHandle();
        PopOr(STATE_HOME, next);
    }
}

void ceBug::StepPlant(ceFlower* bed, ceCollectible* carried, State& next) {
    if (bed && bed->state == ceFlower::STATE_PLANNED && carried &&
        carried->GetSubIndex() == bed->flowerIndex) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -7.0f);
        if (!IsWithin(9.0f)) {
            return;
        }
        LaunchCollectible(carried, bed->GetPosition(), bed, 1.0f);
        PlayBugSound("sfx/bee_regular_start", 0.7f, 0.0f, 1.3f);
        references[REF_COLLECTIBLE] = cEntityHandle();
    }
    PopOr(STATE_HOME, next);
}

void ceBug::StepFetchWater(cBody* target, State& next) {
    if (IsRaining()) {
        PopOr(STATE_WAIT, next);
        return;
    }
    if (!target) {
        target = FindItemOfKind(ceItem::KIND_FAUCET, false);
        SetReference(REF_COMMANDTARGET, target);
    }
    cVector ref;
    if (waterAmount != 0 || !GetRefPoint(target, ref)) {
        PopOr(STATE_WAIT, next);
        return;
    }
    targetPosition = ref + cVector(0.0f, 0.0f, -4.0f);
    if (!IsWithin(12.0f)) {
        return;
    }
    compostAmount = 0;
    const bool strong = className == "bee_strong";
    waterAmount = strong ? 3 : 1;
    if (ceAnimated* can = GetProp(strong ? 1 : 0)) {
        if (cAnimatedObject* object = can->GetModelObject()) {
            object->FadeToColor(WHITE, 0.5f);
            object->SetAnimationTime(0, 0.0f);
            object->StopAnimation();
        }
    }
    static_cast<ceItem*>(target)->PlayUseEffect();
    PopOr(STATE_WAIT, next);
}

void ceBug::StepWater(ceFlower* bed, float mdt, State& next) {
    if (!bed || (IsRaining() && waterTimer == 0.0f)) {
        PopOr(STATE_HOME, next);
        return;
    }
    const bool strong = className == "bee_strong";
    ceAnimated* can = GetProp(strong ? 1 : 0);
    cAnimatedObject* canObject = can ? can->GetModelObject() : nullptr;
    if (waterTimer == 0.0f && waterAmount != 0) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -10.0f);
        if (!IsWithin(10.0f)) {
            return;
        }
        if (!bed->NeedsWater()) {
            PopOr(STATE_HOME, next);
            return;
        }
        if (canObject) {
            canObject->PlayAnimation(0);
        }
        PlayBugSound("sfx/item_can_water", 1.0f, 0.0f, 1.0f);
        waterTimer = 2.0f;
    } else if (waterTimer != 0.0f) {
        cVector nozzle;
        if (GetNodePosition(canObject, "water_pos", nozzle)) {
            waterEmitter.SetSource(nozzle, 0.0f);
            waterEmitter.SetVelocity(can->GetDirection() * 3.0f + cVector(0.0f, 0.0f, 4.0f), 5.0f, 0);
            waterEmitter.SetRate(120.0f);
        } else {
            waterEmitter.SetRate(0.0f);
        }
        const float before = waterTimer;
        waterTimer -= mdt;
        if (before > 1.5f && waterTimer <= 1.5f) {
            bed->ReceiveWater();
            waterAmount -= 1;
        }
        if (waterTimer < 0.0f) {
            waterTimer = 0.0f;
            waterEmitter.SetRate(0.0f);
            PopOr(STATE_HOME, next);
        }
    } else {
        PopOr(STATE_HOME, next);
    }
}

void ceBug::StepFetchCompost(cBody* target, State& next) {
    if (!target) {
        target = FindItemOfKind(ceItem::KIND_BIN, true);
        SetReference(REF_COMMANDTARGET, target);
    }
    cVector ref;
    if (compostAmount != 0 || !GetRefPoint(target, ref)) {
        PopOr(STATE_WAIT, next);
        return;
    }
    targetPosition = ref + cVector(4.0f, 12.0f, 5.0f);
    if (!IsWithin(12.0f)) {
        return;
    }
    waterAmount = 0;
    ceItem* bin = static_cast<ceItem*>(target);
    bin->AddCompost(-1);
    compostAmount = 1;
    if (ceAnimated* bag = GetProp(2)) {
        if (cAnimatedObject* object = bag->GetModelObject()) {
            object->FadeToColor(WHITE, 0.5f);
        }
        bag->SetBusy(false);
    }
    PopOr(STATE_WAIT, next);
}

void ceBug::StepCompost(ceFlower* bed, float mdt, State& next) {
    if (!bed) {
        PopOr(STATE_HOME, next);
        return;
    }
    ceAnimated* bag = GetProp(2);
    cAnimatedObject* bagObject = bag ? bag->GetModelObject() : nullptr;
    if (waterTimer == 0.0f && compostAmount != 0) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -10.0f);
        if (!IsWithin(10.0f)) {
            return;
        }
        if (!bed->NeedsCompost()) {
            PopOr(STATE_HOME, next);
            return;
        }
        waterTimer = 1.5f;
    } else if (waterTimer != 0.0f) {
        cVector spout;
        if (GetNodePosition(bagObject, "compos_bag_a.down", spout)) {
            const cVector velocity = bag->GetDirection() + cVector(0.0f, 0.0f, 4.0f);
            for (cpeSimplePointEmitter* e : {&compostEmitter, &sparkleEmitter}) {
                e->SetSource(spout, 3.0f);
                e->SetVelocity(velocity, 6.0f, 0);
            }
            compostEmitter.SetRate(100.0f);
            sparkleEmitter.SetRate(60.0f);
        } else {
            compostEmitter.SetRate(0.0f);
            sparkleEmitter.SetRate(0.0f);
        }
        const float before = waterTimer;
        waterTimer -= mdt;
        if (before > 0.7f && waterTimer <= 0.7f) {
            bed->ReceiveCompost();
            compostAmount -= 1;
        }
        if (waterTimer < 0.0f) {
            waterTimer = 0.0f;
            compostEmitter.SetRate(0.0f);
            sparkleEmitter.SetRate(0.0f);
            PopOr(STATE_HOME, next);
        }
    } else {
        PopOr(STATE_HOME, next);
    }
}

void ceBug::StepGather(ceFlower* bed, ceCollectible* carried, State& next) {
    const bool bumblebee = className == "bumblebee";
    if (bed) {
        targetPosition = bed->GetPosition() + cVector(0.0f, 0.0f, -4.0f);
        if (bed->HasNectar()) {
            if (!IsWithin(10.0f)) {
                return;
            }
            if (!carried) {
                waterAmount = compostAmount = 0;
                if (ceCollectible* nectar = bed->TakeNectar()) {
                    SetReference(REF_COLLECTIBLE, nectar);
                    carried = nectar;
                    cVector grab = GetPhysicsPosition();
                    GetNodePosition(model, "grab", grab);
                    LaunchCollectible(nectar, grab, this, 0.6f);
                    PlayBugSound("sfx/bee_regular_start", 1.0f, 0.0f, bumblebee ? 0.7f : 1.3f);
                }
            } else if (carried->GetClassID() != ceCollectible::CLASS_NECTAR) {
                references[REF_COMMANDTARGET] = cEntityHandle();
                next = STATE_RETURNSEED;
                return;
            }
        }
    }
    if (!bumblebee) {
        PopOr(STATE_WAIT, next);
    } else if (!carried) {
        next = STATE_WAIT;
    } else {
        next = STATE_HOME;
        cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
        if (hud) {
            const bool second = RandomRange(0.0f, 100.0f) >= 50.0f;
            hud->SetHintText(second ? 5 : 2, second ? "HINT_BOX_NECTARSTOLENB" : "HINT_BOX_NECTARSTOLEN");
        }
    }
}

void ceBug::StepDeliver(cBody* target, ceCollectible* carried, State& next) {
    if (!carried) {
        PopOr(STATE_HOME, next);
        return;
    }
    if (className == "bee_smart") {
        carried->Highlight();
    }
    if (!target) {
        target = FindItemOfKind(ceItem::KIND_FUNNEL, false);
        SetReference(REF_COMMANDTARGET, target);
    }
    cVector ref;
    if (!GetRefPoint(target, ref)) {
        if (!loggedNoFunnel) {
            loggedNoFunnel = true;
            Log("Bee '" + GetName() + "' has no funnel to deliver to.", 2);
        }
        return;
    }
    targetPosition = ref + cVector(0.0f, 0.0f, -5.0f);
    if (!IsWithin(9.0f)) {
        return;
    }
    LaunchCollectible(carried, ref, target, 0.6f);
    if (className == "bee_smart" && world) {
        if (ceCollectible* twin = dynamic_cast<ceCollectible*>(world->SpawnEntity("nectar", "COLLECTIBLE"))) {
            twin->SetClassID(ceCollectible::CLASS_NECTAR);
            twin->SetSubIndex(carried->GetSubIndex());
            twin->SetPosition(carried->GetPosition());
            LaunchCollectible(twin, ref, target, 0.6f);
        }
        if (ceTextHolder* text = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"))) {
            text->Show(true, 2, 1.0f, 1.0f, 1.0f, true, ref + cVector(0.0f, 0.0f, 5.0f),
                       gInterpreter ? gInterpreter->GetText("SCORE_DOUBLE") : cString(), 2.5f, 0x9080C0FFu,
                       0xCFFFFFFFu);
            text->SetVelocity(cVector(0.0f, 0.0f, -2.0f));
        }
    }
    references[REF_COLLECTIBLE] = cEntityHandle();
    PopOr(STATE_HOME, next);
}

void ceBug::StepGoToItem(ceItem* item, State& next) {
    cVector ref;
    if (!item || !GetRefPoint(item, ref)) {
        return;
    }
    targetPosition = ref + cVector(0.0f, -5.0f, 0.0f);
    if (IsWithin(5.0f)) {
        item->StartWork();
        next = STATE_INITEM;
    }
}

void ceBug::MoveCarriedProps() {
    ceAnimated* small = GetProp(0);
    ceAnimated* big = GetProp(1);
    ceAnimated* bag = GetProp(2);
    if (waterAmount == 0 && compostAmount == 0 && waterTimer == 0.0f) {
        for (ceAnimated* prop : {small, big, bag}) {
            if (prop) {
                prop->SetBusy(true);
            }
        }
        return;
    }
    const bool strong = className == "bee_strong";
    ceAnimated* can = strong ? big : small;
    if (waterTimer > 0.0f && waterTimer < 0.6f) {
        if (can && can->GetModelObject() && (!strong || waterAmount == 0)) {
            can->GetModelObject()->FadeToColor(FAINT_WHITE, 0.5f);
        }
        if (bag && bag->GetModelObject()) {
            bag->GetModelObject()->FadeToColor(FAINT_WHITE, 0.5f);
        }
    }
    if (compostAmount == 0) {
        if (small) {
            small->SetBusy(can != small);
        }
        if (big) {
            big->SetBusy(can != big);
        }
    } else {
        if (small) {
            small->SetBusy(true);
        }
        if (big) {
            big->SetBusy(true);
        }
    }
    cVector grab;
    if (GetNodePosition(model, "grab", grab)) {
        for (ceAnimated* prop : {small, big, bag}) {
            if (prop) {
                prop->SetPosition(grab + cVector(0.0f, 0.0f, -0.4f));
                prop->SetDirection(GetDirection());
            }
        }
    }
}

void ceBug::Travel(float mdt) {
    activeMode = 0;
    const cVector p = GetPhysicsPosition();
    const float d = (targetPosition - p).Length();
    if (flying) {
        targetDirection = Flat(targetPosition - p);
        // The band is measured across the ground: measured through the height itself, a bee 25
        // units above its goal would never count as near and never come down.
        cVector across = targetPosition - p;
        across.z = 0.0f;
        const float goal = across.Length() >= 15.0f ? targetPosition.z - 25.0f : targetPosition.z;
        const float rate = IsSpedUp() ? 1.5f : 0.5f;
        cVector moved = p;
        moved.z += (goal - p.z) * rate * mdt;
        SetPosition(moved);
        if (IsSpedUp()) {
            const float f = d / 30.0f + 0.03f;
            targetSpeed = speed * 2.5f * (f < 1.0f ? f : 1.0f);
        } else if (IsSlowedDown()) {
            const float f = d / 30.0f + 0.03f;
            targetSpeed = speed * 0.3f * (f < 1.0f ? f : 1.0f);
        } else {
            const float f = d / 30.0f + 0.2f;
            targetSpeed = speed * (f < 1.0f ? f : 1.0f);
        }
    }
    if (model) {
        const float rate = GetVelocity().Length() * animRatio + animBaseSpeed;
        model->SetAnimationSpeed(TRACK_WALK, rate);
        model->SetAnimationSpeed(TRACK_GRAB, rate);
    }
}

void ceBug::Bob() {
    if (!flying || (bugState != STATE_WAIT && bugState != STATE_WALK && bugState != STATE_FLYTO)) {
        return;
    }
    const float push = Sin(internalTimer * PI * randomFactor + randomPhase) * waveAmplitude;
    Accelerate(cVector(0.0f, 0.0f, push));
}

void ceBug::SetSkinRate() {
    cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
    int n;
    const float v = GetVelocity().Length();
    if (hud && hud->IsLetterboxOn()) {
        n = 0;
    } else if (canFly) {
        n = v < 20.0f ? 2 : 0;
    } else if (bugState == STATE_WAIT) {
        n = flying ? 3 : 2;
    } else if (bugState == STATE_WALK) {
        n = v < 7.5f ? 3 : (v < 15.0f ? 2 : 0);
    } else {
        n = v < 10.0f ? 2 : 0;
    }
    model->SetSkinInterval(n);
}
