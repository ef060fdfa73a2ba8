// ceAnimated: the animated prop entity.
#include "entities/ceAnimated.h"

#include "scene/cAnimatedObject.h"

ceAnimated::ceAnimated() : modelObject(nullptr) {
    type = "ANIMATED";
    RegisterStringProperty("Animation", PROP_ANIMATION, "", 0);
    RegisterProperty("MinPlaySpeed", PROP_MINPLAYSPEED, 1.0f, 0);
    RegisterProperty("MaxPlaySpeed", PROP_MAXPLAYSPEED, 1.0f, 0);
}

cBody* ceAnimated::Spawn(const cString& spawnName) {
    ceAnimated* entity = NEW ceAnimated();
    entity->SetName(spawnName);
    return entity;
}

void ceAnimated::Setup(const cString& modelName, const cString& animationName, const cString& materialName,
                       float scale, bool loop, bool pingPong, float speed) {
    if (!modelObject) {
        modelObject = NEW cAnimatedObject();
        modelObject->SetName(GetName());
        AddChild(modelObject);
    }
    modelObject->ClearSaveable();
    modelObject->Clear();
    modelObject->LoadModel(scale, 0xFFFFFFFFu, modelName);
    modelObject->LoadAnimation(0, loop, speed, animationName);
    modelObject->SetAnimationPingPong(0, pingPong);
    modelObject->SetMaterialByName(materialName);
}
