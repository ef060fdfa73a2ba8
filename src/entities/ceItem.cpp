// ceItem: the field item entity.
#include "entities/ceItem.h"

#include "base/MathUtil.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "entities/ceBug.h"

ceItem::ceItem()
    : seeds(0), compostStock(0), refNode(nullptr), useEffects(0), specTimer(0.0f), beesCreated(false),
      workerBee(nullptr), displayPart(nullptr), owned(false), unlocked(false), affordable(false),
      superseded(false), upgradeAvailable(false), upgradeAffordable(false) {
    type = "ITEM";
    RegisterCommands();
    RegisterStringProperty("ItemClass", PROP_ITEMCLASS, "", 0);
    RegisterProperty("ItemLevel", PROP_ITEMLEVEL, 0.0f, 0);
    RegisterStringProperty("WorldID", PROP_WORLDID, "", 0);
    RegisterProperty("Locked", PROP_LOCKED, 0.0f, 0);
    RegisterStringProperty("Model", PROP_MODEL, "", 0);
    RegisterStringProperty("ClickAnim", PROP_CLICKANIM, "", 0);
    RegisterStringProperty("SpecAnim", PROP_SPECANIM, "", 0);
    RegisterStringProperty("NameText", PROP_NAMETEXT, "", 0);
    RegisterProperty("Price", PROP_PRICE, 0.0f, 0);
    RegisterStringProperty("Upgrade", PROP_UPGRADE, "", 0);
    RegisterProperty("RefOffset", PROP_REFOFFSET, 0.0f, 0);
    RegisterProperty("RefSize", PROP_REFSIZE, 0.0f, 0);
    RegisterProperty("CoinOffset", PROP_COINOFFSET, 0.0f, 0);
    RegisterProperty("Save_SpecTimer", PROP_SAVE_SPECTIMER, 0.0f, 0);
    RegisterProperty("Save_Seeds", PROP_SAVE_SEEDS, 0.0f, 0);
    RegisterProperty("Save_ClockTime", PROP_SAVE_CLOCKTIME, 0.0f, 0);
    RegisterProperty("Save_BeesCreated", PROP_SAVE_BEESCREATED, 0.0f, 0);
    RegisterStringProperty("Save_WorkerBeeID", PROP_SAVE_WORKERBEEID, "", 0);
}

ceItem::~ceItem() {
    if (FindGroup("Items")) {
        LeaveGroup("Items");
    }
}

void ceItem::Init() {
    JoinGroup("Items");
}

cBody* ceItem::Spawn(const cString& spawnName) {
    ceItem* entity = NEW ceItem();
    entity->SetName(spawnName);
    return entity;
}

void ceItem::Build(const cString& itemScriptName) {
    beesCreated = false;
    scriptName = itemScriptName;
    if (gInterpreter) {
        gInterpreter->RunFile("Scripts/Items/" + itemScriptName, this);
    }
}

void ceItem::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_SPECTIMER:
            property->SetValue(0, specTimer);
            return;
        case PROP_SAVE_SEEDS:
            property->SetValue(0, static_cast<float>(seeds));
            return;
        case PROP_SAVE_BEESCREATED:
            property->SetValue(0, beesCreated ? 1.0f : 0.0f);
            return;
        case PROP_SAVE_WORKERBEEID:
            property->SetText(workerBee ? workerBee->GetName() : cString());
            return;
        default:
            break;
    }
    if (property->GetId() >= PROP_ITEMCLASS && property->GetId() <= PROP_SAVE_WORKERBEEID) {
        return;  // plain values kept in the property
    }
    cpSphere::UpdateProperty(property);
}

void ceItem::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_SPECTIMER:
            specTimer = property->GetValue(0);
            return;
        case PROP_SAVE_SEEDS:
            seeds = TruncateToInt(property->GetValue(0));
            return;
        case PROP_SAVE_BEESCREATED:
            beesCreated = property->GetValue(0) != 0.0f;
            return;
        case PROP_SAVE_WORKERBEEID:
            workerBee = parent ? dynamic_cast<ceBug*>(parent->FindChild(property->GetText())) : nullptr;
            return;
        default:
            break;
    }
    if (property->GetId() >= PROP_ITEMCLASS && property->GetId() <= PROP_SAVE_WORKERBEEID) {
        return;
    }
    cpSphere::CommitProperty(property);
}
