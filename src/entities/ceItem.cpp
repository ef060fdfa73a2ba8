// ceItem: the field item entity: its kinds, properties, build, queries, bee work and frame. The
// class upkeep lives in ceItemUpkeep.cpp, the shop in ceItemShop.cpp.
#include "entities/ceItem.h"

#include <cmath>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"
#include "entities/GameLinks.h"
#include "entities/ceAnimated.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceMouseDetectorSphere.h"
#include "platform/Clock.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

// Runs a field item from its item script to its frame-by-frame behaviour. Init makes the model
// child; Build runs the script, whose property writes load the model, then places the detector,
// signs and class parts by the model's ref node. For a gym, lab or rest, Work assigns a bee,
// StartWork sets specTimer going and UpdateWork carries it to the end and lets the bee go. The
// detector, the special objects and the bee belong to the world, so they are confirmed by name and
// serial before use. The profile access here is shared by all items.
ceItem::cProfileAccess* gProfileAccess = nullptr;

// A null bone is accepted, so callers can pass the result of PropModel, or a model that was not
// made, without a test.
void PlayFromStart(cBone* bone, int n) {
    if (bone) {
        bone->PlayAnimation(n);
    }
}

// The model object of a prop: its first animated child.
cBone* PropModel(ceAnimated* prop) {
    if (!prop) {
        return nullptr;
    }
    for (int i = 0; i < prop->GetChildCount(); ++i) {
        if (cBone* bone = dynamic_cast<cBone*>(prop->GetChild(i))) {
            return bone;
        }
    }
    return nullptr;
}

struct cSpecialRow {
    ceItem::Kind kind;
    const char* base;
    const char* prop;
    cVector direction;
    const char* node;      // where the special objects stand
    cVector markerOffset;  // of the drop marker from the ref node
};
// Being in this table is what makes a kind work on a bee: when FindSpecial returns null, Work
// plays just the use effect, and BuildSpecialObjects spawns nothing.
const cSpecialRow SPECIALS[] = {
    {ceItem::KIND_GYM, "bugs/gym_base", "bugs/gym_base_prop", cVector(-0.2f, 1.0f, 0.0f), "anim_pos_gym",
     cVector(-3, 12, 0)},
    {ceItem::KIND_LAB, "bugs/lab_base", "bugs/lab_base_prop", cVector(-1.2f, 1.0f, 0.0f), "anim_pos_lab",
     cVector(-6, 6, 0)},
    {ceItem::KIND_REST, "bugs/rest_base_bee", "bugs/rest_base_prop", cVector(-0.6f, 1.0f, 0.0f),
     "anim_pos_rest", cVector(-4.5f, 9, 0)},
};

const cSpecialRow* FindSpecial(ceItem::Kind kind) {
    for (const cSpecialRow& row : SPECIALS) {
        if (kind == row.kind) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

ceItem::Kind ceItem::KindOf(const cString& itemClass) {
    // Indexed by the Kind value, so the order must follow the enum. The static_assert below checks
    // the count but not the order.
    static const char* const NAMES[] = {"",    "faucet", "bin",  "funnel", "hive",     "gym",
                                        "lab", "rest",   "seed", "meter",  "container"};
    static_assert(sizeof(NAMES) / sizeof(NAMES[0]) == KIND_CONTAINER + 1, "one name a kind");
    // Starts at KIND_FAUCET, so the empty first name is not compared; an empty or unknown class
    // ends as KIND_OTHER.
    for (int k = KIND_FAUCET; k <= KIND_CONTAINER; ++k) {
        if (itemClass == NAMES[k]) {
            return static_cast<Kind>(k);
        }
    }
    return KIND_OTHER;
}

cVector ceItem::WorldPositionOf(const cBody* body) {
    cVector p;
    // Applies the nearest local matrix first and works outwards. The walk ends at the first parent
    // that is not a cBody, and a null body gives the default vector.
    for (const cBody* b = body; b; b = dynamic_cast<const cBody*>(b->GetParent())) {
        p = p * b->GetLocalMatrix();
    }
    return p;
}

float ceItem::NumberOf(cModule* module, const char* name, int component) {
    // A null module and a missing property both read as 0, so a caller cannot tell them from a
    // stored 0.
    return module && module->HasProperty(name) ? module->GetProperty(name, component) : 0.0f;
}

void ceItem::SetProfileAccess(cProfileAccess* access) {
    gProfileAccess = access;
}

ceItem::cProfileAccess* ceItem::GetProfileAccess() {
    return gProfileAccess;
}

const ceItem::cUseSound* ceItem::FindUseSound(const cString& itemClass, const cString& moduleName,
                                              float itemLevel) {
    return FindUseSound(KindOf(itemClass), moduleName, itemLevel);
}

// Picks by module name for a faucet, by level for a bin and by kind alone for a hive. The result
// points to a static object, so it stays valid and must not be deleted; null means the item makes
// no sound of its own.
const ceItem::cUseSound* ceItem::FindUseSound(Kind itemKind, const cString& moduleName, float itemLevel) {
    static const cUseSound FAUCET_B{"sfx/item_faucetb", 0.7f, 1.2f};
    static const cUseSound FAUCET{"sfx/item_faucet", 0.7f, 1.0f};
    static const cUseSound WELL{"sfx/item_well", 1.0f, 1.0f};
    static const cUseSound TRASHCAN{"sfx/item_trashcan", 1.0f, 1.2f};
    static const cUseSound COMPOST{"sfx/item_compost", 1.0f, 0.8f};
    static const cUseSound HIVE{"sfx/item_hive", 0.7f, 1.2f};
    if (itemKind == KIND_FAUCET) {
        if (moduleName == "faucet_w1") {
            return &FAUCET_B;
        }
        if (moduleName == "faucet_w3") {
            return &FAUCET;
        }
        if (moduleName == "faucet_w2" || moduleName == "faucet_w4") {
            return &WELL;
        }
        return nullptr;
    }
    if (itemKind == KIND_BIN) {
        // Level 0 is the plain trash can and any other level a compost bin, the same split
        // BuildClassParts uses for the bags.
        return itemLevel == 0.0f ? &TRASHCAN : &COMPOST;
    }
    return itemKind == KIND_HIVE ? &HIVE : nullptr;
}

using Row = cPropertyRow;
// The item's properties in their order: the values its item script sets, kept in the properties
// (the model and animations load as they are written), then the running state of a saved world.
const cPropertyRow ceItem::PROPERTIES[] = {
    Row::Text("ItemClass", PROP_ITEMCLASS, Row::COMMIT),
    Row::Number("ItemLevel", PROP_ITEMLEVEL, Row::STORED),
    Row::Text("WorldID", PROP_WORLDID, Row::STORED),
    Row::Number("Locked", PROP_LOCKED, Row::STORED),
    Row::Text("Model", PROP_MODEL, Row::COMMIT),
    Row::Text("ClickAnim", PROP_CLICKANIM, Row::COMMIT),
    Row::Text("SpecAnim", PROP_SPECANIM, Row::COMMIT),
    Row::Text("NameText", PROP_NAMETEXT, Row::STORED),
    Row::Number("Price", PROP_PRICE, Row::STORED),
    Row::Text("Upgrade", PROP_UPGRADE, Row::STORED),
    Row::Number("RefOffset", PROP_REFOFFSET, Row::STORED),
    Row::Number("RefSize", PROP_REFSIZE, Row::STORED),
    Row::Number("CoinOffset", PROP_COINOFFSET, Row::STORED),
    Row::Number("Save_SpecTimer", PROP_SAVE_SPECTIMER, Row::CUSTOM),
    Row::Member("Save_Seeds", PROP_SAVE_SEEDS, &ceItem::seeds),
    Row::Number("Save_CompostStock", PROP_SAVE_COMPOSTSTOCK, Row::CUSTOM),
    Row::Member("Save_ClockTime", PROP_SAVE_CLOCKTIME, &ceItem::clockTime),
    Row::Member("Save_BeesCreated", PROP_SAVE_BEESCREATED, &ceItem::beesCreated),
    Row::Text("Save_WorkerBeeID", PROP_SAVE_WORKERBEEID, Row::CUSTOM),
};

ceItem::ceItem()
    : seeds(0), specTimer(0.0f), workerBee(nullptr), initialised(false), kind(KIND_OTHER),
      random(plat::GetTickCount()), fadeTimer(0.0f), model(nullptr), coinSign(nullptr),
      arrowSign(nullptr), seedPackets{}, meterFaces{}, meterFinger(nullptr), compostBags{},
      specialObject(nullptr), specialProp(nullptr), compostStock(0), clockTime(0.0f), beesCreated(false),
      workerSerial(0), refNode(nullptr), built(false), detector(nullptr), partSerials{}, dropMarker(nullptr),
      markerBobTimer(0.0f), markerAppearTimer(0.0f), owned(false), unlocked(false) {
    type = TYPE;
    SetRadius(1.0f);
    // Commands are looked up by type, so one item registers them and later ones find them there.
    // The type must be set before this test.
    if (gInterpreter && !gInterpreter->HasModuleCommands(type)) {
        RegisterCommands();
    }
    RegisterProperties(PROPERTIES);
}

ceItem::~ceItem() {
    // The world may already have deleted the detector. This clears such a pointer, so that
    // SetOwner below is not called on a dead object.
    CheckWorldParts();
    if (detector) {
        detector->SetOwner(nullptr);  // the world keeps the sphere
    }
    // The model objects go one by one: each deletes its own nodes.
    cArray<cAnimatedObject*> parts;
    // Collected into a list first, because RemoveChild changes the child list and would upset a
    // loop running over it.
    for (int i = 0; i < GetChildCount(); ++i) {
        if (cAnimatedObject* part = dynamic_cast<cAnimatedObject*>(GetChild(i))) {
            parts.Add(part);
        }
    }
    for (int i = 0; i < parts.GetCount(); ++i) {
        RemoveChild(parts[i]);
        delete parts[i];
    }
    waterFlowEmitter.ClearSystems();
    waterStreamEmitter.ClearSystems();
    if (FindGroup("Items")) {
        LeaveGroup("Items");
    }
}

void ceItem::RegisterCommands() {
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_CONNECTTO, "ConnectTo entity");
    gInterpreter->AddCommand(this, CMD_DISCONNECTFROM, "DisconnectFrom entity");
    gInterpreter->AddCommand(this, CMD_SETMATERIAL, "SetMaterial * null");
}

void ceItem::ExecuteCommand(cCommand* command) {
    // SetMaterial is the one command handled here; ConnectTo and DisconnectFrom are registered by
    // this class but carried out by cpSphere.
    if (command->GetId() != CMD_SETMATERIAL) {
        cpSphere::ExecuteCommand(command);
        return;
    }
    if (!model || command->GetArgumentCount() < 2) {
        return;
    }
    const cString from = command->GetArgument(0)->GetText();
    const cString to = command->GetArgument(1)->GetText();
    // "*" repaints the whole model, while another first argument names the one material group to
    // change.
    if (from == "*") {
        model->SetMaterialByName(to);
    } else {
        model->SetMaterialByGroupName(from, to);
    }
}

void ceItem::Init() {
    // Together with the model made below, this lets CommitProperty load models and animations. An
    // item that never had Init, such as a prototype, keeps the script's values and loads nothing.
    initialised = true;
    model = NEW cAnimatedObject();
    model->SetName("model");
    model->ClearSaveable();
    AddChild(model);
    if (cGameWorld* world = CurrentWorld()) {
        // Without a world or without this particle system both emitters simply stay empty.
        if (cParticleSystem* spark = world->FindParticleSystem("ps_spark")) {
            waterFlowEmitter.AddSystem(spark);
            waterStreamEmitter.AddSystem(spark);
        }
    }
    JoinGroup("Items");
}

cBody* ceItem::Spawn(const cString& spawnName) {
    ceItem* entity = NEW ceItem();
    entity->SetName(spawnName);
    return entity;
}

// ---------------------------------------------------------------------------------------------------
// Properties

void ceItem::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_SPECTIMER:
            property->SetValue(0, specTimer);
            return;
        case PROP_SAVE_COMPOSTSTOCK:
            property->SetValue(0, static_cast<float>(compostStock));
            return;
        // Saves the bee's name, since a pointer means nothing in a saved world. GetWorkerBee
        // checks the bee first, so one that is gone is saved as empty text.
        case PROP_SAVE_WORKERBEEID: {
            const ceBug* bee = GetWorkerBee();
            property->SetText(bee ? bee->GetName() : cString());
            return;
        }
        default:
            cpSphere::UpdateProperty(property);
    }
}

void ceItem::CommitProperty(cProperty* property) {
    const float v = property->GetValue(0);
    // True from Init until Build finishes, and again during a rebuild once ClearParts has reset
    // built. Writing "Model" to a finished item therefore changes the property but does not reload
    // anything.
    const bool loads = model && initialised && !built;
    const cString text = property->GetText();
    // The text "0" counts as no animation, just like empty text.
    const bool named = text.GetLength() > 0 && text != "0";
    switch (property->GetId()) {
        case PROP_ITEMCLASS:
            // Kept as an enum so that the frame and build code can branch on it without comparing
            // text; it has to follow each change of the property.
            kind = KindOf(text);
            return;
        case PROP_MODEL:
            if (loads) {
                model->LoadModel(1.0f, WHITE, text);
                model->ClearSaveable();
            }
            return;
        case PROP_CLICKANIM:
            if (loads && named) {
                model->LoadAnimation(0, false, 2.0f, text);
            }
            return;
        case PROP_SPECANIM:
            if (loads && named) {
                model->LoadAnimation(1, false, 1.5f, text);
            }
            return;
        case PROP_SAVE_SPECTIMER:
            CheckWorldParts();
            specTimer = v;
            // A timer in this range means the work was under way and not yet closing, so the work
            // animation starts again from its beginning and the special objects wake. A later
            // value just goes on counting in UpdateWork.
            if (v > 0.0f && v < WORK_CLOSING) {
                PlayFromStart(model, 1);
                SuspendSpecialObjects(false);
            }
            return;
        case PROP_SAVE_COMPOSTSTOCK:
            // Zeroed first so that AddCompost sets the stock, within its limits, instead of adding
            // to it: a saved 5 over a stock of 3 gives 5, not 8.
            compostStock = 0;
            AddCompost(TruncateToInt(v));
            return;
        case PROP_SAVE_WORKERBEEID:
            CheckWorldParts();
            if (cGameWorld* world = CurrentWorld()) {
                // The bee must already be in the world when this value is written. If the name
                // finds none, AssignWorker gets null and the item is left without a worker.
                ceBug* bee = dynamic_cast<ceBug*>(world->FindChild(text));
                AssignWorker(bee);
                // The look of a rest base depends on the class of its bee, so it has to be set
                // again once the bee is known.
                if (bee && kind == KIND_REST) {
                    SetupRestBase(bee);
                    PlaySpecialObjects();
                }
            }
            return;
        default:
            cpSphere::CommitProperty(property);
    }
}

// ---------------------------------------------------------------------------------------------------
// Build

cAnimatedObject* ceItem::MakePart(cAnimatedObject* existing, const cString& name) {
    // Hands back an existing part unchanged, so a second Build reuses the child instead of adding
    // another one beside it.
    if (existing) {
        return existing;
    }
    cAnimatedObject* part = NEW cAnimatedObject();
    part->SetName(name);
    part->ClearSaveable();
    AddChild(part);
    return part;
}

// Can run more than once on an item: ClearParts empties what is reloaded, while the null tests in
// the build steps keep children and world objects that exist already.
void ceItem::Build(const cString& itemScriptName) {
    // Must come before the build steps, which skip spawning while a pointer is set. A stale
    // pointer would be reused as if the object still lived.
    CheckWorldParts();
    // Fresh state; the parts that are reloaded lose their models.
    ClearParts();
    scriptName = itemScriptName;

    // The script; while not built, its model settings load.
    if (gInterpreter) {
        // Has to run after ClearParts has cleared built and before it is set again below, or
        // CommitProperty would ignore the model and animation names.
        gInterpreter->RunFile("Scripts/Items/" + itemScriptName, this);
    }
    // Read only now, because the script has just set it.
    const float itemLevel = GetProperty("ItemLevel");
    cGameWorld* world = CurrentWorld();

    // A prototype carries only its script's values.
    if (model) {
        // Goes before the class parts because it can change the state they test: a free compost
        // bin becomes owned here and so gets its bags in the same build.
        ApplyProfileState();
        // The ref node places the detector, the signs and the class parts.
        refNode = dynamic_cast<cBody*>(model->FindInTreeByPrefix("ref"));
        if (refNode == model) {
            refNode = nullptr;  // the model object itself is no node of the model
        }
        if (refNode) {
            BuildDetector(world);
            BuildSigns();
            BuildClassParts(itemLevel);
        }
        BuildSpecialObjects(world);
        BuildDropMarker();
    }
    built = true;
    random.SetSeed(plat::GetTickCount());
}

// A build always loads the script's model: the model and the reloaded parts are emptied.
void ceItem::ClearParts() {
    built = false;
    beesCreated = false;
    if (model) {
        model->Clear();
    }
    // Only the contents go. The objects remain children of the item, and MakePart returns them for
    // the next load.
    for (cAnimatedObject* part : seedPackets) {
        if (part) {
            part->ClearSaveable();
            part->Clear();
        }
    }
    for (cAnimatedObject* part : compostBags) {
        if (part) {
            part->ClearSaveable();
            part->Clear();
        }
    }
    // It pointed to a node of the model that was just emptied and would be left dangling.
    refNode = nullptr;
}

// Suspended until the profile knows the item; a priced item is offered, a free one owned, and an
// item not yet owned shows greyed.
void ceItem::ApplyProfileState() {
    SetBusy(true);
    const bool locked = GetProperty("Locked") != 0.0f;
    const float price = GetProperty("Price");
    if (Profile()) {
        // The state of a locked item stays as the profile has it, though the suspension below is
        // still lifted and the grey look still applies.
        if (!locked) {
            const int state = GetState();
            // Example: a price of 50 with no state yet becomes offered, while a price of 0 with no
            // state or an offered one becomes owned. An item already owned or replaced is left
            // alone.
            if (price != 0.0f && state == STATE_NONE) {
                SetState(scriptName, STATE_OFFERED);
            } else if (price == 0.0f && (state == STATE_NONE || state == STATE_OFFERED)) {
                SetState(scriptName, STATE_OWNED);
            }
        }
        SetBusy(false);
        if (GetState() < STATE_OWNED) {
            // Replaces the materials the script just loaded; the shadow group is set afterwards
            // because the first call covers the whole model.
            model->SetMaterialByName("SYSTEM/yblendednotexture");
            model->SetMaterialByGroupName("shadow", "SYSTEM/blended");
        }
    } else if (!locked && price == 0.0f) {
        // With no profile there is no state to ask, so only an unlocked, free item is woken; a
        // priced or locked one stays suspended.
        SetBusy(false);
    }
}

void ceItem::BuildDetector(cGameWorld* world) {
    if (!world) {
        return;
    }
    const cVector r = RefPosition();
    const float refOffset = GetProperty("RefOffset");
    if (!detector) {
        detector =
            dynamic_cast<ceMouseDetectorSphere*>(world->SpawnEntity("MouseDetector", "MOUSEDETECTORSPHERE"));
        // Slot 0 is the detector's in CheckWorldParts. Name and serial are taken at the spawn, as
        // they are the proof later that the pointer still means this object.
        partNames[0] = detector ? detector->GetName() : cString();
        partSerials[0] = detector ? detector->GetSerial() : 0;
    }
    if (detector) {
        // Done on each build, also for a detector that was kept, because the script may have given
        // a new RefOffset or RefSize.
        detector->SetPosition(r + cVector(0.0f, 0.0f, refOffset));
        detector->SetRadius(GetProperty("RefSize"));
        detector->SetOwner(this);
    }
}

// The coin and arrow signs at the raised place.
void ceItem::BuildSigns() {
    // Noted before MakePart, after which the pointer is set either way. ClearParts leaves the
    // signs alone, so their models need loading just once.
    const bool hadCoin = coinSign != nullptr;
    coinSign = MakePart(coinSign, "coin_sign");
    if (!hadCoin) {
        coinSign->LoadModel(2.5f, WHITE, "props/coin_a");
    }
    coinSign->SetPosition(SignPlace(true));
    coinSign->SetMaterialByName("SYSTEM/b_metal_03");
    const bool hadArrow = arrowSign != nullptr;
    arrowSign = MakePart(arrowSign, "arrow_sign");
    if (!hadArrow) {
        arrowSign->LoadModel(3.5f, WHITE, "props/arrow_a");
    }
    arrowSign->SetPosition(SignPlace(true));
    arrowSign->SetMaterialByName("SYSTEM/b_metal_03");
}

// The class parts: a bought compost bin's bags, a seed box's packets, the meter's faces and finger.
void ceItem::BuildClassParts(float itemLevel) {
    const cVector r = RefPosition();
    // Asks for exactly STATE_OWNED, unlike IsOwned, which also accepts higher states. Without a
    // profile there are no bags.
    if (kind == KIND_BIN && itemLevel != 0.0f && Profile() && GetState() == STATE_OWNED) {
        for (int n = 0; n < COMPOST_BAGS; ++n) {
            cAnimatedObject*& bag = compostBags[n];
            bag = MakePart(bag, "compost_bag");
            bag->LoadModel(1.0f, WHITE, "props/compost_bag_place");
            bag->ClearSaveable();
            // The nodes are numbered from 1 and the array from 0, so bag 0 stands at the node
            // ending in 1. If a node is missing, the bag is not moved.
            const cString node = cString("compost_bag_pos_") + cString(n + 1, 1);
            if (cBone* place = model->FindNode(node)) {
                bag->SetPosition(WorldPositionOf(place));
            }
            bag->SetMaterialByName("SYSTEM/blendedlighted");
            bag->SetColor(CLEAR_WHITE);
            bag->SetBusy(true);
        }
    } else if (kind == KIND_SEED) {
        for (int i = 0; i < SEED_PACKETS; ++i) {
            cAnimatedObject*& packet = seedPackets[i];
            packet = MakePart(packet, "seed_packet");
            // Five pictures repeat over the packets: packet 7 gives 7 % 5 + 1 = 3, and so does
            // packet 12. The index then sets the group: 0 to 4 get the PROMISED colour, and from
            // 10 on the packets are turned by 45 degrees and use the other blend.
            packet->LoadModel(1.0f, WHITE, cString("props/seed_0") + cString(i % 5 + 1, 1));
            packet->ClearSaveable();
            cMatrix placed;
            placed.SetTranslation(r + cVector(-2.5f, 0.0f, 0.0f));
            if (i >= 10) {
                placed.RotateY(PI / 4.0f);
            }
            packet->SetLocalMatrix(placed);
            if (i < 5) {
                packet->SetColor(PROMISED);
            }
            packet->SetMaterialByName(i >= 10 ? "SYSTEM/yblended" : "SYSTEM/xblended");
            packet->SetBusy(true);
        }
    } else if (kind == KIND_METER && !meterFinger) {
        // Made once, with the finger standing for the whole set since it is created last.
        // ClearParts does not touch these parts, so a rebuild keeps them.
        const char* const faces[METER_FACES] = {"items/honey_meter_face_a", "items/honey_meter_face_b",
                                                "items/honey_meter_face_c"};
        for (int i = 0; i < METER_FACES; ++i) {
            meterFaces[i] = MakePart(nullptr, "meter_face");
            meterFaces[i]->LoadModel(1.0f, WHITE, faces[i]);
            meterFaces[i]->SetMaterialByName("SYSTEM/yblended");
            // Face 2 starts in full white and the other two clear.
            meterFaces[i]->SetColor(i == 2 ? WHITE : CLEAR_WHITE);
        }
        meterFinger = MakePart(nullptr, "meter_finger");
        meterFinger->LoadModel(1.0f, WHITE, "items/honey_meter_finger");
        meterFinger->SetMaterialByName("SYSTEM/z_metal_03");
        meterFinger->SetBusy(false);
        meterFinger->LoadAnimation(0, false, 1.0f, "items/honey_meter_finger");
        meterFinger->SetAnimationTime(0, 0.0f);
        meterFinger->InvalidateSkins();
    }
}

// The training base and its prop.
void ceItem::BuildSpecialObjects(cGameWorld* world) {
    const cSpecialRow* special = FindSpecial(kind);
    // Spawned once and then kept across builds. When CheckWorldParts has dropped a lost object,
    // the next Build makes a new pair.
    if (special && !specialObject && world) {
        specialObject = dynamic_cast<ceAnimated*>(world->SpawnEntity("item_specobject", "ANIMATED"));
        specialProp = dynamic_cast<ceAnimated*>(world->SpawnEntity("item_specobject_prop", "ANIMATED"));
        // Slots 1 and 2 must match the order of the parts array in CheckWorldParts.
        partNames[1] = specialObject ? specialObject->GetName() : cString();
        partSerials[1] = specialObject ? specialObject->GetSerial() : 0;
        partNames[2] = specialProp ? specialProp->GetName() : cString();
        partSerials[2] = specialProp ? specialProp->GetSerial() : 0;
        ceAnimated* const both[2] = {specialObject, specialProp};
        const char* const names[2] = {special->base, special->prop};
        cVector direction = special->direction;
        // The table holds directions of any length: the lab's (-1.2, 1, 0) is about 1.56 long and
        // becomes about (-0.77, 0.64, 0).
        direction.Normalize();
        for (int i = 0; i < 2; ++i) {
            if (both[i]) {
                both[i]->Setup(names[i], names[i], "SYSTEM/blendedlighted", 0.7f, true, false, 2.0f);
                PlayFromStart(PropModel(both[i]), 0);
                both[i]->SetDirection(direction);
                // Suspended until StartWork wakes them; UpdateWork suspends them again when the
                // work ends.
                both[i]->SetBusy(true);
            }
        }
    }
}

// The drop marker over a training base.
void ceItem::BuildDropMarker() {
    // Only gym, lab and rest items have a special object, so the other kinds get no marker and
    // UpdateMarker returns early for them.
    if (!specialObject) {
        return;
    }
    if (!dropMarker) {
        dropMarker = NEW cSprite();
        dropMarker->SetColor(0xA0FFFFFFu);
        dropMarker->SetAllMaterials(cString("SYSTEM/yblended"));
        dropMarker->SetAllTexturesByName("gui/main/drop_a_pipe", 0);
        dropMarker->SetSize(5.0f, 5.0f);
        dropMarker->SetFramesPerRow(1);
        dropMarker->SetFrame(0);
        dropMarker->Build();
        AddModel(dropMarker);
        dropMarker->SetOwner(this);
        dropMarker->SetVisible(false);
    }
    // Outside the test above, so that a special object spawned anew is covered even when the
    // marker is an old one.
    specialObject->ClearSaveable();
    if (specialProp) {
        specialProp->ClearSaveable();
    }
}

// ---------------------------------------------------------------------------------------------------
// Queries

cModule* ceItem::Profile() {
    return gProfileAccess ? gProfileAccess->GetProfile() : nullptr;
}

float ceItem::Money() {
    cModule* profile = Profile();
    return profile ? profile->GetProperty("TotalMoney") : 0.0f;
}

void ceItem::SetMoney(float value) {
    if (cModule* profile = Profile()) {
        profile->SetProperty("TotalMoney", 0, value);
    }
}

int ceItem::GetState() {
    // A non-null Profile() also proves that gProfileAccess is set, which is why it is used here
    // without a test of its own.
    return Profile() ? gProfileAccess->GetItemState(scriptName) : STATE_NONE;
}

void ceItem::SetState(const cString& itemName, int state) {
    if (Profile()) {
        gProfileAccess->SetItemState(itemName, state);
    }
}

void ceItem::Sound(const char* name, float volume, float pitch) {
    if (gSoundManager) {
        gSoundManager->PlaySound(name, volume, 0.0f, pitch, false);
    }
}

void ceItem::CompleteStep(cLevel* level, const char* step) {
    if (level) {
        level->CompleteTutorialStep(step);
    }
}

bool ceItem::IsOwned() {
    return Profile() && GetState() >= STATE_OWNED;
}

bool ceItem::IsUnlocked() {
    return Profile() && GetState() >= STATE_OFFERED;
}

bool ceItem::CanAfford() {
    // The profile is tested by itself because Money() gives 0 without one, and a free item would
    // then pass as 0 <= 0.
    return CurrentWorld() && Profile() && GetProperty("Price") <= Money();
}

bool ceItem::IsUpgradeAvailable() {
    const cString upgrade = GetStringProperty("Upgrade");
    // IsOwned must stay first: it fails without a profile, and gProfileAccess is used right after
    // it.
    return IsOwned() && upgrade.GetLength() > 0 && gProfileAccess->GetItemState(upgrade) >= STATE_OFFERED;
}

ceItem* ceItem::FindUpgradeItem() {
    if (!CurrentWorld() || !RunningLevel()) {
        return nullptr;
    }
    const cString upgrade = GetStringProperty("Upgrade");
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            cModule* other = (*items)[i];
            if (other != this && other->GetName() == upgrade) {
                return dynamic_cast<ceItem*>(other);
            }
        }
    }
    return nullptr;
}

bool ceItem::CanAffordUpgrade() {
    if (!CurrentWorld() || !Profile()) {
        return false;
    }
    const cString upgrade = GetStringProperty("Upgrade");
    const float money = Money();
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            cModule* other = (*items)[i];
            if (other != this && other->GetName() == upgrade && other->GetProperty("Price") <= money) {
                return true;
            }
        }
    }
    return false;
}

bool ceItem::CheckSuperseded() {
    cArray<ceItem*> walked;
    return WalkSuperseded(walked);
}

// Follows the chain of upgrades until an owned one turns up. If A upgrades to B and B to C, and C
// alone is owned, the call on A goes on into B; B marks itself replaced and returns true, and A
// passes that true on.
bool ceItem::WalkSuperseded(cArray<ceItem*>& walked) {
    walked.Add(this);
    const cString upgrade = GetStringProperty("Upgrade");
    if (upgrade.GetLength() == 0) {
        return false;
    }
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    if (!items) {
        return false;
    }
    for (int i = 0; i < items->GetCount(); ++i) {
        ceItem* other = dynamic_cast<ceItem*>((*items)[i]);
        // Script names are compared here, the same names under which the profile keeps the states.
        if (!other || other == this || other->GetScriptName() != upgrade) {
            continue;
        }
        if (Profile() && other->GetState() >= STATE_OWNED) {
            SetState(scriptName, STATE_REPLACED);
            return true;
        }
        // The list is shared by the whole walk. If A leads to B and B back to A, then B finds A
        // already walked, logs it and moves on; without this the recursion would not end.
        bool seen = false;
        for (int k = 0; k < walked.GetCount(); ++k) {
            seen = seen || walked[k] == other;
        }
        if (seen) {
            Log("The upgrade chain comes back to '" + other->GetScriptName() + "'.", 2);
            continue;
        }
        if (other->WalkSuperseded(walked)) {
            return true;
        }
    }
    return false;
}

bool ceItem::IsUpgradeTarget() {
    if (cNamedList<cModule>* items = cGroup::MembersOf("Items")) {
        for (int i = 0; i < items->GetCount(); ++i) {
            cModule* other = (*items)[i];
            if (other != this && other->GetStringProperty("Upgrade") == scriptName) {
                return true;
            }
        }
    }
    return false;
}

void ceItem::AddCompost(int32_t n) {
    // Takes negative amounts as well and holds the stock between 0 and MAX_COMPOST: a stock of 1
    // with -3 ends at 0.
    compostStock += n;
    if (compostStock < 0) {
        compostStock = 0;
    } else if (compostStock > MAX_COMPOST) {
        compostStock = MAX_COMPOST;
    }
}

// Adds the loose seeds of this species that cannot be clicked to the box's own and takes off the
// beds planned for it. With 3 in the box, 1 loose and 2 planned beds the result is 3 + 1 - 2 = 2.
int32_t ceItem::CountFreeSeeds() {
    const int32_t species = TruncateToInt(GetProperty("ItemLevel"));
    int32_t n = seeds;
    if (cNamedList<cModule>* collectibles = cGroup::MembersOf("Collectibles")) {
        for (int i = 0; i < collectibles->GetCount(); ++i) {
            const ceCollectible* seed = dynamic_cast<const ceCollectible*>((*collectibles)[i]);
            if (seed && !seed->IsDead() && seed->classId == ceCollectible::CLASS_SEED && !seed->clickable &&
                seed->subIndex == species) {
                ++n;
            }
        }
    }
    if (cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers")) {
        for (int i = 0; i < flowers->GetCount(); ++i) {
            const ceFlower* bed = dynamic_cast<const ceFlower*>((*flowers)[i]);
            if (bed && bed->state == ceFlower::STATE_PLANNED && bed->flowerIndex == species) {
                --n;
            }
        }
    }
    // Loose seeds can cover planned beds but cannot be taken from the box, so the result is capped
    // at its stock: 3 in the box, 2 loose and no beds gives 3, not 5. There is no lower limit, so
    // more beds than seeds gives a negative number.
    return n < seeds ? n : seeds;
}

int32_t ceItem::CountFreeCompost() {
    int32_t n = compostStock;
    if (cNamedList<cModule>* flowers = cGroup::MembersOf("Flowers")) {
        for (int i = 0; i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            // A bed counts against the stock when it has a worker, its Save_WaterMidTimer is 0 and
            // its Save_CompostLeft is not 0.
            if (bed && bed->GetWorkerBee() && NumberOf(bed, "Save_WaterMidTimer") == 0.0f &&
                NumberOf(bed, "Save_CompostLeft") != 0.0f) {
                --n;
            }
        }
    }
    if (cNamedList<cModule>* bugs = cGroup::MembersOf("Bugs")) {
        for (int i = 0; i < bugs->GetCount(); ++i) {
            ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
            if (bug && !bug->IsDead() && bug->IsBee() && NumberOf(bug, "Save_CompostAmount") != 0.0f) {
                // Compost that a live bee holds counts as available. A stock of 2 with one such
                // bed and one such bee gives 2, and unlike the seeds the result is not capped at
                // the stock.
                ++n;
            }
        }
    }
    return n;
}

ceCollectible* ceItem::TakeSeed() {
    cGameWorld* world = CurrentWorld();
    if (!world || seeds == 0) {
        return nullptr;
    }
    ceCollectible* seed = dynamic_cast<ceCollectible*>(world->SpawnEntity("seed", "COLLECTIBLE"));
    if (!seed) {
        return nullptr;  // nothing taken when no seed can be made
    }
    --seeds;
    seed->SetClassID(ceCollectible::CLASS_SEED);
    // The item's level doubles as the species number, the same reading CountFreeSeeds relies on.
    seed->SetSubIndex(TruncateToInt(GetProperty("ItemLevel")));
    seed->SetReference(this);  // the box it came from
    return seed;
}

// ---------------------------------------------------------------------------------------------------
// Work

ceBug* ceItem::GetWorkerBee() const {
    if (!workerBee) {
        return nullptr;
    }
    cGameWorld* world = CurrentWorld();
    if (!world || workerName.GetLength() == 0) {
        return workerBee;  // set by hand outside a world
    }
    cBody* found = dynamic_cast<cBody*>(world->FindChild(workerName));
    // The stored pointer is compared but not followed until the world has returned the same
    // address under that name. The serial then tells the bee from a new object that took over both
    // name and address.
    return found == workerBee && found->GetSerial() == workerSerial ? workerBee : nullptr;
}

void ceItem::CheckWorldParts() {
    cBody* const parts[3] = {detector, specialObject, specialProp};
    // Uses the item's own parent, not the current world, since the parts are looked up among that
    // parent's children.
    const cModule* world = parent;
    for (int i = 0; i < 3; ++i) {
        if (!parts[i] || !world) {
            continue;  // outside a world nothing deletes them
        }
        const cBody* found = dynamic_cast<const cBody*>(world->FindChild(partNames[i]));
        // The entry is known to be non-null here, so the first comparison also rules out a null
        // result before GetSerial is called.
        if (found != parts[i] || found->GetSerial() != partSerials[i]) {
            if (i == 0) {
                detector = nullptr;
            } else if (i == 1) {
                specialObject = nullptr;
            } else {
                specialProp = nullptr;
            }
        }
    }
}

void ceItem::AssignWorker(ceBug* bee) {
    workerBee = bee;
    // Name and serial must change together with the pointer, as GetWorkerBee compares all three.
    // Null clears them but leaves workerBasePosition at the last bee's value.
    workerName = bee ? bee->GetName() : cString();
    workerSerial = bee ? bee->GetSerial() : 0;
    if (bee) {
        workerBasePosition =
            cVector(NumberOf(bee, "Save_BasePosition", 0), NumberOf(bee, "Save_BasePosition", 1),
                    NumberOf(bee, "Save_BasePosition", 2));
    }
}

void ceItem::PlayUseEffect() {
    // While an animation is running, another click neither restarts it nor repeats the sound.
    if (!model || model->IsAnimationPlaying()) {
        return;
    }
    model->PlayAnimation(0);
    if (const cUseSound* sound = FindUseSound(kind, GetName(), GetProperty("ItemLevel"))) {
        Sound(sound->name, sound->volume, sound->pitch);
    }
}

void ceItem::StartWork() {
    CheckWorldParts();
    if (!workerBee) {
        return;
    }
    // Any value other than 0 marks the work as begun: UpdateWork ignores a timer of 0, and
    // UpdateMarker takes it to mean that the bee is still on its way.
    specTimer += 0.01f;
    PlayFromStart(model, 1);
    SuspendSpecialObjects(false);
}

void ceItem::PlaySpecialObjects() {
    PlayFromStart(PropModel(specialObject), 0);
    PlayFromStart(PropModel(specialProp), 0);
}

void ceItem::SuspendSpecialObjects(bool suspended) {
    if (specialObject) {
        specialObject->SetBusy(suspended);
    }
    if (specialProp) {
        specialProp->SetBusy(suspended);
    }
}

void ceItem::SetupRestBase(const ceBug* bee) {
    if (!specialObject || !bee) {
        return;
    }
    const cString& beeClass = bee->GetClassName();
    // A bee of any class other than strong or smart gets the plain base.
    const char* base = beeClass == "bee_strong"  ? "bugs/rest_base_strong"
                       : beeClass == "bee_smart" ? "bugs/rest_base_smart"
                                                 : "bugs/rest_base_bee";
    specialObject->Setup(base, base, "SYSTEM/blendedlighted", 0.7f, true, false, 2.0f);
}

ceBug* ceItem::ChooseBee() const {
    // A gym never takes a strong bee, a lab never a smart one, a rest never a bee that is sped up.
    return ceBug::PickBee(ceBug::STATE_GOTOITEM, [this](ceBug* bee) {
        return !((kind == KIND_GYM && bee->GetClassName() == "bee_strong") ||
                 (kind == KIND_LAB && bee->GetClassName() == "bee_smart") ||
                 (kind == KIND_REST && bee->speedUpTimer != 0.0f));
    });
}

void ceItem::Work(cLevel* level, bool clicked) {
    if (!clicked) {
        return;
    }
    if (kind == KIND_METER) {
        return;
    }
    if (!FindSpecial(kind)) {
        // Kinds without a special row need no bee, so the effect is their whole reaction to the
        // click.
        PlayUseEffect();
        return;
    }
    // The item counts as busy from the moment a bee is chosen, not from the start of the work, so
    // a second click cannot send another one.
    if (workerBee) {
        return;  // busy until the work is over
    }
    PlayUseEffect();
    ceBug* bee = ChooseBee();
    // With no suitable bee the click has still played the use effect, but nothing is assigned and
    // no click sound follows.
    if (!bee) {
        return;
    }
    bee->QueueCommand(ceBug::STATE_GOTOITEM, this);
    AssignWorker(bee);
    if (kind == KIND_REST) {
        SetupRestBase(bee);
        PlaySpecialObjects();
    }
    Sound("sfx/menu_click", 0.5f, 1.0f);
    if (kind == KIND_REST) {
        CompleteStep(level, "HINT_ARROW_REST");
    }
}

void ceItem::UpdateWork(float modelDt) {
    if (!workerBee || specTimer == 0.0f) {
        return;
    }
    // Capped so that the timer ends on exactly WORK_SECONDS however long the last frame was.
    specTimer = std::fmin(specTimer + modelDt, WORK_SECONDS);
    // Catches the frame that steps over WORK_CLOSING. If that were 10, going from 9.9 by 0.2 to
    // 10.1 would play the closing, and the next step to 10.3 would not, as it began above 10.
    if (specTimer > WORK_CLOSING && specTimer - modelDt <= WORK_CLOSING) {
        model->PlayAnimationBackward(1);
    }
    if (specTimer < WORK_SECONDS) {
        return;
    }
    // The bee may have gone during the work. The steps on it are then skipped, but the hint still
    // shows and the item still becomes free.
    ceBug* bee = GetWorkerBee();
    cGameWorld* world = CurrentWorld();
    cGameInterface* hud = world ? world->GetGameInterface() : nullptr;
    const char* hint = nullptr;
    if (kind == KIND_GYM) {
        if (bee) {
            bee->SetBugClass("bee_strong", true);
        }
        hint = "HINT_BOX_STRONGREADY";
    } else if (kind == KIND_LAB) {
        if (bee) {
            bee->SetBugClass("bee_smart", true);
        }
        hint = "HINT_BOX_SMARTREADY";
    } else if (kind == KIND_REST) {
        if (bee) {
            bee->SpeedUp(SPEEDUP_SECONDS);
            bee->SetBugClass(bee->GetClassName(), true);
        }
        hint = "HINT_BOX_SPEEDREADY";
    }
    if (hint && hud) {
        hud->SetHintText(0, hint);
    }
    // Timer and worker are both reset, which lets Work accept the next click. The bee gets its
    // next command before the item forgets it.
    specTimer = 0.0f;
    if (bee) {
        bee->NextCommandOrIdle();
    }
    AssignWorker(nullptr);
    model->PlayAnimation(0);
    SuspendSpecialObjects(true);
}

void ceItem::UpdateMarker(cLevel* level, float modelDt) {
    const cSpecialRow* special = FindSpecial(kind);
    // The level is used without a null test; Update calls this only when there is one.
    if (!dropMarker || !special || level->IsMenuMode()) {
        return;
    }
    markerBobTimer += modelDt;
    // The sine moves the marker up and down by 1 in a two-second cycle around 4 below the offset:
    // -3 at 0.5 seconds and -5 at 1.5.
    const cVector at =
        RefPosition() + special->markerOffset + cVector(0.0f, 0.0f, std::sin(PI * markerBobTimer) - 4.0f);
    cMatrix placed = dropMarker->GetLocalMatrix();
    placed.SetTranslation(at);
    dropMarker->SetLocalMatrix(placed);
    // A worker with a timer of 0 is a bee that was chosen but has not started, so the marker fades
    // in and shrinks to show where it is going.
    if (workerBee && specTimer == 0.0f) {
        markerAppearTimer = std::fmin(markerAppearTimer + modelDt, 0.5f);
        // Rises from near 47 to 0.5 * 416 + 47 = 255 at the cap of half a second, while the size
        // falls from near 20 to 10. Without the cap the value would not fit the eight bits it is
        // shifted into.
        const uint32_t a = static_cast<uint32_t>(TruncateToInt(markerAppearTimer * 416.0f + 47.0f));
        dropMarker->SetColor((a << 24) + 0xFFFFFFu);
        const float size = 20.0f - 20.0f * markerAppearTimer;
        dropMarker->SetSize(size, size);
        dropMarker->SetVisible(true);
    } else if (detector && specTimer == 0.0f && IsPlayMode()) {
        // Reset so that the next bee's marker starts its fade from the beginning.
        markerAppearTimer = 0.0f;
        if (detector->IsHovered()) {
            dropMarker->SetColor(0xC0000000u);
            dropMarker->SetSize(10.0f, 10.0f);
            dropMarker->SetVisible(true);
        } else {
            dropMarker->SetVisible(false);
        }
    } else {
        markerAppearTimer = 0.0f;
        dropMarker->SetVisible(false);
    }
}

// ---------------------------------------------------------------------------------------------------
// Frame

void ceItem::PlaceSpecialObjects() {
    const cSpecialRow* special = FindSpecial(kind);
    if (!special || !specialObject || !specialProp || !model) {
        return;
    }
    // Repeated in each running frame, so both objects stay with the node if it moves. If the model
    // lacks the node, they are left where they are.
    if (cBone* node = model->FindNode(special->node)) {
        const cVector at = WorldPositionOf(node);
        specialObject->SetPosition(at);
        specialProp->SetPosition(at);
    }
}

void ceItem::Update(float dt, float modelDt) {
    // First of all, because the steps below use the detector and special objects without asking
    // the world again.
    CheckWorldParts();
    // When model time stands still only the base class is updated, so timers, clicks and displays
    // all wait.
    if (modelDt == 0.0f) {
        cpSphere::Update(dt, modelDt);
        return;
    }
    ComputeFlags();
    PlaceSpecialObjects();
    UpdatePackets();
    UpdateBags();
    cLevel* level = RunningLevel();
    // The calls in this block count on it: UpdateWork uses the model and UpdateMarker the level
    // with no test of their own.
    if (model && CurrentWorld() && level) {
        UpdateMarker(level, modelDt);
        UpdateWork(modelDt);
        UpdateWater(modelDt);
        UpdateMeter(level, modelDt);
        if (IsShopMode()) {
            SpinSigns(modelDt);
        } else {
            CreateAtLevelStart(level);
        }
        if (Profile()) {
            HandleClicks(level);
        }
        if (detector && refNode) {
            // Worked out again each frame, so the mouse sphere follows the ref node and not just
            // its place at build time.
            detector->SetPosition(RefPosition() + cVector(0.0f, 0.0f, GetProperty("RefOffset")));
        }
        UpdateShopDisplay(level, modelDt);
    }
    UpdatePickability();
    // Checked each running frame, so an item that is not unlocked is suspended again even if
    // something else has woken it.
    if (!unlocked && !IsBusy()) {
        SetBusy(true);
    }
    cpSphere::Update(dt, modelDt);
}
