// ceStatic: the static prop entity.
#include "entities/ceStatic.h"

#include "engine/cProperty.h"
#include "scene/cAnimatedObject.h"

ceStatic::ceStatic() : modelObject(nullptr) {
    type = TYPE;
    RegisterStringProperty("Model", PROP_MODEL, "", 0);
}

ceStatic::~ceStatic() {
    // The body's child walk deletes a child's children before the child, and the model object's
    // destructor still reads its node list: it goes first, on its own.
    if (modelObject) {
        RemoveChild(modelObject);
        modelObject->SetParent(nullptr);
        delete modelObject;
        modelObject = nullptr;
    }
}

void ceStatic::Init() {
    if (modelObject) {
        return;
    }
    modelObject = NEW cAnimatedObject();
    modelObject->SetType("ANIMATEDOBJECT");
    modelObject->ClearSaveable();
    // The object has no groups yet: this only makes sure the material is loaded.
    modelObject->SetMaterialByName("SYSTEM/lighted");
    AddChild(modelObject);
}

cBody* ceStatic::Spawn(const cString& spawnName) {
    ceStatic* entity = NEW ceStatic();
    entity->SetName(spawnName);
    return entity;
}

bool ceStatic::ReloadModel(const cString& modelName) {
    if (!modelObject) {
        return false;
    }
    modelObject->Clear();
    if (modelName.GetLength() == 0 || modelName == "0") {
        return false;
    }
    modelObject->LoadModel(1.0f, 0xFFFFFFFFu, modelName);
    modelObject->ClearSaveable();  // a load marks the object saveable; the prop's line rebuilds it
    return true;
}

void ceStatic::UpdateProperty(cProperty* property) {
    if (property->GetId() != PROP_MODEL) {
        cBody::UpdateProperty(property);
    }
}

void ceStatic::CommitProperty(cProperty* property) {
    if (property->GetId() == PROP_MODEL) {
        ReloadModel(property->GetText());
        return;
    }
    cBody::CommitProperty(property);
}
