// ceBug: the bug entity: its class load, set-up, properties and saved form. The command queue, the
// behaviour states and the pests' parts live in ceBugQueue.cpp, ceBugStates.cpp and ceBugPests.cpp.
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

// Builds a bug's parts, gives it its class and carries its state to and from properties and script
// lines. Init makes the model, markers, texts, emitters and carried props; the class script that
// SetBugClass runs then sets values that CommitProperty passes on to those parts, so a model or
// material committed before Init has nothing to act on. A class can load on the job thread, with
// classReady and busy marking the bug meanwhile. Props and references are handles, resolved at
// each use. WriteScript saves class, queue and properties, and ExecuteCommand and CommitProperty
// take them back without running the class script again.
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

// The match is on the whole name, so "bumblebee" is not a worker bee although it contains "bee".
bool IsBeeClass(const cString& name) {
    return name == "bee" || name == "bee_strong" || name == "bee_smart";
}

// A colour property's text read as a hexadecimal number: the digits up to the first other byte.
uint32_t ParseHex(const cString& text) {
    // Empty text, or text that starts with another byte, gives 0: "0x10" stops at the x and yields
    // 0, while "ff80" yields 0xFF80.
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
        // Each digit moves the earlier ones up four bits: "1f" goes from 1 to 1 * 16 + 15 = 31.
        // Beyond eight digits the first ones are shifted out, so the last eight remain.
        value = value << 4 | digit;
    }
    return value;
}

}  // namespace

// The bug starts inert: world and the built parts stay null until Init, and classReady stays false
// until a class is set. Methods that can run earlier test these pointers first.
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
    // Set before the registrations below, because RegisterCommands asks the interpreter about this
    // type by name.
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
        // GetProp resolves the handle afresh, so a prop that is already gone comes back null and
        // is skipped.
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
            // Taken out of the model list before the delete, or the list would keep a pointer to a
            // freed sprite.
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
    // Commands belong to the type, not to one bug: the first bug made with an interpreter present
    // adds them, and later bugs return here.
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
    // The model comes first and stays unsaved, since Init makes a new one for each bug and the
    // "Model" property fills it.
    model = NEW cAnimatedObject();
    model->SetName(GetName());
    model->ClearSaveable();
    AddChild(model);
    BuildMarkers();
    BuildTexts();
    if (!FindGroup("Bugs")) {
        JoinGroup("Bugs");
    }
    // Must precede SetupEmitters and SpawnProps: the first looks up its particle systems in the
    // world, the second spawns entities into it. Without a world the bug has no props and GetProp
    // returns null.
    world = CurrentWorld();
    SetupEmitters();
    if (world) {
        SpawnProps();
    }
    // Overwrites whatever state was there, so a saved Save_BugState has to be committed after Init
    // to last.
    bugState = STATE_START;
    ceActive::Init();
}

// The target marker under the pointer and the shadow blob.
void ceBug::BuildMarkers() {
    // Starts hidden and with zero alpha, and as a billboard it turns to the camera, whereas the
    // shadow below keeps its own orientation.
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
    // Black at alpha 0xC0, which is 192 of 255 or about 75 percent. The size set below is
    // provisional: ResizeShadow replaces it once the radius is known.
    shadow->SetColor(0xC0000000u);
    shadow->SetAllMaterials(cString("SYSTEM/blended"));
    shadow->SetSize(20.0f, 20.0f);
    shadow->SetPosition(0.0f, 0.0f, -1.0f);
    shadow->Build();
    shadow->SetAllTexturesByName("Particles/blob_01", 0);
    shadow->SetVisible(true);
    AddModel(shadow);
}

// The talk text over the bug and its warning, laid out in the world.
void ceBug::BuildTexts() {
    // Fonts load on the main thread only; a world built on the job thread finds them loaded.
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    // With no job handler there is no job thread, so the caller counts as the main thread and may
    // load. On the job thread FindFont is told not to load.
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
    // Laid out the world's way up (a screen's rows run down), so the camera sees its front.
    talkTextBody->SetScreenSpace(false);
    talkTextBody->SetPositionFollows(false);
    talkTextBody->SetPosition(0.0f, 0.0f, -10.0f);
    // Half the 25 by 5 box in each direction, which centres the text on its position.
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
    warningText->SetScreenSpace(false);
    warningText->SetPositionFollows(false);
    // Minus half the width of 120, so the warning is centred sideways.
    warningText->SetOffset(-60.0f, -15.0f, 0.0f);
    warningText->SetBillboard(true);
    warningText->SetVisible(false);
    AddChild(warningText);
    for (cText* text : {talkTextBody, warningText}) {
        // White or red over the bright field and trees: outlined, the words read.
        text->SetOutline();
        // The glyph model can be null, in which case the text keeps the material it has.
        if (cModel* glyphs = text->GetGlyphModel()) {
            glyphs->SetAllMaterials(cString("SYSTEM/zblended"));
        }
    }
}

void ceBug::SetupEmitters() {
    // Without a world no system is attached, but the frame ranges and rates below are still set.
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
    // This emitter and the sparkle one share the system "ps_gravityspark" and differ only in how
    // they are driven. Both start at rate 0, so neither emits until its rate is raised.
    speedEmitter.SetRate(0.0f);
    sparkleEmitter.SetFrameRange0To3();
    sparkleEmitter.SetRate(0.0f);
}

// The cans and the compost bag the bug carries, suspended until carried.
void ceBug::SpawnProps() {
    struct cPropSetup {
        const char* model;
        const char* material;
        bool loop;
        float speed;
    };
    // Entries line up by index with PROP_NAMES and props: 0 small can, 1 big can, 2 compost bag.
    // GetProp's callers rely on the same numbers.
    const cPropSetup setups[3] = {{"Props/can_small", "SYSTEM/b_metal_03", false, 2.5f},
                                  {"Props/can_big", "SYSTEM/b_metal_03", false, 2.5f},
                                  {"Props/compost_bag_carry", "SYSTEM/blendedlighted", true, 2.0f}};
    for (int i = 0; i < 3; ++i) {
        ceAnimated* prop = dynamic_cast<ceAnimated*>(world->SpawnEntity(PROP_NAMES[i], "ANIMATED"));
        // A failed spawn, or an entity of another type, leaves this handle empty; the other props
        // are still made and GetProp reports this one as null.
        if (!prop) {
            continue;
        }
        // The model's name serves as the animation's name too, as the same resource is passed for
        // both.
        prop->Setup(setups[i].model, setups[i].model, setups[i].material, 0.7f, setups[i].loop, true,
                    setups[i].speed);
        if (cAnimatedObject* object = prop->GetModelObject()) {
            object->SetColor(FAINT_WHITE);
            // Setup leaves the track stopped. Only the bag's looping animation starts here; the
            // cans' one-shot tracks wait to be played.
            if (i == 2) {
                object->PlayAnimation(0);
            }
        }
        prop->SetBusy(true);
        // Left out of the saved world because Init spawns a new set for each bug; saved ones would
        // come back as duplicates.
        prop->ClearSaveable();
        props[i] = world->GetHandle(prop);
    }
}

// Null covers four cases: no world, an index outside 0 to 2, a handle that no longer resolves and
// an entity that is not a ceAnimated. Callers have to test for it at each use and should not keep
// the pointer.
ceAnimated* ceBug::GetProp(int i) const {
    if (!world || i < 0 || i > 2) {
        return nullptr;
    }
    return dynamic_cast<ceAnimated*>(world->Resolve(props[i]));
}

// Props go before the bug itself, while its world and handles can still be used to find them.
void ceBug::Kill() {
    // The carried props are world entities of this bug alone.
    for (int i = 0; i < 3; ++i) {
        if (ceAnimated* prop = GetProp(i)) {
            prop->Kill();
        }
    }
    ceActive::Kill();
}

// Resolving at each call means a flower or waypoint that has left the world reads as null instead
// of as a stale pointer.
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
    // With no world the slot is emptied, which drops any earlier reference.
    references[which] = world ? world->GetHandle(entity) : cEntityHandle();
}

// Null when there is no world, no child of that name, or a child that is not a cBody.
cBody* ceBug::WorldEntity(const cString& entityName) const {
    return world ? dynamic_cast<cBody*>(world->FindChild(entityName)) : nullptr;
}

void ceBug::ResizeShadow() {
    // A hidden shadow (HideShadow) is still resized; it stays hidden.
    if (!shadow) {
        return;
    }
    // The side is three radii, one and a half times the sphere's diameter: radius 4 gives a 12 by
    // 12 shadow. Build is called again so that the sprite takes the new size.
    const float side = 3.0f * GetRadius();
    shadow->SetSize(side, side);
    shadow->Build();
}

// Sets the name and the bee flag together so they cannot disagree; it runs no script, which is
// what restoring a saved bug needs.
void ceBug::ApplyClassName(const cString& bugClass) {
    className = bugClass;
    bee = IsBeeClass(className);
}

void ceBug::SetBugClass(const cString& bugClass, bool async) {
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    // Only an async call made off the job thread is queued. A call on the job thread, or one
    // without a job handler, goes on to load in place, and RunJob returns here with async false to
    // do the real work.
    if (async && jobs && !jobs->IsJobThread()) {
        talkTime = 0.0f;
        talkFade = 0.0f;
        actor = false;
        targetObjectName = cString();
        // Busy from the post: the main thread leaves a bug alone while its class loads.
        classReady.store(false, std::memory_order_release);
        busy = true;
        // Posted last, since the job may start at once on its own thread: clearing classReady
        // after this could wipe out the true that the finished load has stored.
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
    // Off while the script runs, because canFly may still belong to the previous class; it is set
    // from the new value further down.
    flying = false;
    if (gInterpreter) {
        gInterpreter->RunFile("Scripts/Bugs/" + bugClass, this);
    }
    // The script may have changed the radius, so the shadow is fitted again. A bug with noShadow
    // set keeps its shadow hidden.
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
    // Dividing by 2 to the 32nd turns the draw into a fraction, which gives a phase within one
    // full turn and a factor from 0.75 up to 1.5. A fraction of 0.5 gives half a turn and 0.5 *
    // 0.75 + 0.75 = 1.125.
    randomPhase = static_cast<float>(random.Step() / 4294967296.0) * TWO_PI;
    randomFactor = static_cast<float>(random.Step() / 4294967296.0) * 0.75f + 0.75f;
    // Taken after the script has set the class's values and before SpeedUp below can alter them,
    // so the originals stay those of the plain class.
    originalDirectionFactor = directionFactor;
    originalAcceleration = acceleration;
    // MaxHealth is a stored property with no member behind it, so it is read by name, and only
    // after the script has set it. A class change therefore also restores full health.
    health = GetProperty("MaxHealth");
    if (speedUpTimer > 0.0f) {
        SpeedUp(45.0f);  // the power-up's factors on the new class
    }
    // The release store comes last and pairs with the acquire load in IsClassReady: a thread that
    // sees true also sees every value written above.
    classReady.store(true, std::memory_order_release);
}

// The job text is "SetBugClass <class>", so argument 0 is the class name. A job with another id or
// without an argument is ignored.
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
            // No script runs and no job is posted on this path, so the bug is ready at once, and
            // this is where busy is cleared again.
            classReady.store(true, std::memory_order_release);
            busy = false;
            return;
        case CMD_QUEUE: {
            // The number is a State value: "Queue 10 bed" asks for STATE_WATER at the entity named
            // bed. Without arguments the type is 0, STATE_NONE.
            const State commandType = static_cast<State>(
                command->GetArgumentCount() > 0 ? TruncateToInt(command->GetArgument(0)->GetFloat()) : 0);
            cBody* target = nullptr;
            if (world && command->GetArgumentCount() > 1) {
                // The word "null" is looked up like any other name, and a name that finds no
                // entity leaves the command without a target.
                target = world->FindEntity(command->GetArgument(1)->GetText());
            }
            QueueCommand(commandType, target);
            return;
        }
        default:
            ceActive::ExecuteCommand(command);
    }
}

// The class line comes first so that the class is in place before the queue and the property lines
// that ceActive adds after it.
void ceBug::WriteScript(cString& out, const cString& indent, bool withChildren) {
    out += (indent + "SetBugClass " + className + "\r\n").GetText();
    for (int i = 0; i < queue.GetCount(); ++i) {
        // A target that has left the world since it was queued is written as "null"; the command
        // itself is kept.
        cBody* target = world ? world->Resolve(queue[i]->target) : nullptr;
        // Items are written from front to back, so reading the lines in order replays the commands
        // in the order they were given.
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
        // Works only while the six property ids and the Reference values run in the same order: 80
        // - 77 = 3, which is REF_TARGETFLOWER. CommitProperty uses the same subtraction.
        cBody* entity = GetReference(id - PROP_SAVE_COLLECTIBLEID);
        // A reference that no longer resolves is saved as empty text, not as an old name.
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
        // An empty name or "0" means the class has no such animation, and the track is left as it
        // is.
        if (model && text.GetLength() != 0 && !(text == "0")) {
            // The track number is the distance from AnimWalk: AnimGrab gives 42 - 36 = 6,
            // TRACK_GRAB. The Track values have to keep the order of these properties.
            model->LoadAnimation(id - PROP_ANIMWALK, true, 1.0f, text);
        }
        return;
    }
    if (id >= PROP_SAVE_COLLECTIBLEID && id <= PROP_SAVE_COMMANDTARGETID) {
        // The name is looked up at once, so the entity has to be in the world by the time this
        // line is committed; otherwise the lookup yields null.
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
                // Uses scaleFactor as it stands now, so ScaleFactor has to be committed before
                // Model. The model is loaded at zero alpha and then faded to white, so it appears
                // gradually.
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
            // One row for each of Material1 to Material3, padded with null. Models name their
            // parts differently, so each name in the row is tried: Material2 gives row 46 - 45 =
            // 1, and its text goes to "Eye", "eye" and "glass".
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
            // The shadow's size derives from the radius, so the two have to change together.
            ResizeShadow();
            return;
        case PROP_TEXTCOLORTOP:
            textColorTop = ParseHex(text);
            return;
        case PROP_TEXTCOLORBOTTOM:
            textColorBottom = ParseHex(text);
            return;
        case PROP_SAVE_PLAYERID:
            // SetPlayerID also clears returning, so Save_Returning has to be committed after this
            // one for a saved true to survive.
            SetPlayerID(TruncateToInt(v));
            return;
        case PROP_SAVE_BUGSTATE:
            bugState = static_cast<State>(TruncateToInt(v));
            return;
        case PROP_SAVE_SLOWDOWNTIMER:
            slowDownTimer = v;
            // A bug saved while slowed down gets its tint back here, since the colour itself is
            // not among its properties. That is why the timer needs a case of its own instead of a
            // plain member row.
            if (slowDownTimer != 0.0f && model) {
                model->FadeToColor(0xFFCF30FFu, 1.0f);
            }
            return;
        default:
            ceActive::CommitProperty(property);
    }
}

// ---------------------------------------------------------------------------------------------------
// Vector helpers of the steering

cVector ceBug::Flat(const cVector& v) {
    // Dropping z before normalising gives a full-length ground direction however steep v is: (3,
    // 4, 12) becomes (0.6, 0.8, 0). A purely vertical v stays zero, which avoids a division by
    // zero.
    cVector flat(v.x, v.y, 0.0f);
    if (flat.LengthSquared() > 0.0f) {
        flat.Normalize();
    }
    return flat;
}

// Keeps z, unlike Flat: (0, 3, 4) becomes (0, 0.6, 0.8). A zero vector is returned unchanged, so
// callers can get a result of length 0.
cVector ceBug::Normalised(const cVector& v) {
    cVector out = v;
    if (out.LengthSquared() > 0.0f) {
        out.Normalize();
    }
    return out;
}

// Skips the square root, so the result has to be compared with a squared range: within 5 units
// means at most 25.
float ceBug::DistanceSquared(const cVector& a, const cVector& b) {
    return (a - b).LengthSquared();
}
