// ceCollectible: the pick-up entity.
#include "entities/ceCollectible.h"

#include "base/MathUtil.h"
#include "engine/cProperty.h"
#include "scene/cSprite.h"

ceCollectible::ceCollectible()
    : classId(CLASS_SEED), subIndex(0), dropped(false), hovered(false), clicked(false), clickable(false),
      launchTarget(nullptr), launchTime(0.0f), launchState(0), sprite(nullptr) {
    type = "COLLECTIBLE";
    dynamic = false;
    collides = false;
    ownContacts = true;
    RegisterProperty("Save_ClassID", PROP_SAVE_CLASSID, 0.0f, 0);
    RegisterProperty("Save_SubIndex", PROP_SAVE_SUBINDEX, 0.0f, 0);
    RegisterProperty("Save_Clickable", PROP_SAVE_CLICKABLE, 0.0f, 0);
}

ceCollectible::~ceCollectible() {
    if (FindGroup("Collectibles")) {
        LeaveGroup("Collectibles");
    }
}

void ceCollectible::Init() {
    sprite = NEW cSprite();
    AddModel(sprite);
    JoinGroup("Collectibles");
    cpSphere::Init();
}

cBody* ceCollectible::Spawn(const cString& spawnName) {
    ceCollectible* entity = NEW ceCollectible();
    entity->SetName(spawnName);
    return entity;
}

void ceCollectible::SetTexture(const cString& name) {
    texture = name;
    if (sprite) {
        sprite->SetAllTexturesByName(name, 0);
    }
}

void ceCollectible::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_CLASSID:
            property->SetValue(0, static_cast<float>(classId));
            return;
        case PROP_SAVE_SUBINDEX:
            property->SetValue(0, static_cast<float>(subIndex));
            return;
        case PROP_SAVE_CLICKABLE:
            property->SetValue(0, clickable ? 1.0f : 0.0f);
            return;
        default:
            cpSphere::UpdateProperty(property);
    }
}

void ceCollectible::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SAVE_CLASSID:
            classId = TruncateToInt(property->GetValue(0));
            return;
        case PROP_SAVE_SUBINDEX:
            subIndex = TruncateToInt(property->GetValue(0));
            return;
        case PROP_SAVE_CLICKABLE:
            clickable = property->GetValue(0) != 0.0f;
            return;
        default:
            cpSphere::CommitProperty(property);
    }
}
