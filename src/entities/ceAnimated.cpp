// ceAnimated: the animated prop entity.
#include "entities/ceAnimated.h"

#include "engine/cProperty.h"
#include "scene/cAnimatedObject.h"

namespace {

// Keeps a prop's model and its looping track 0 in step with the "Model" and "Animation"
// properties. A commit of either one looks up the other's stored text through StoredText, so
// playback starts once both are known, whichever arrives first. Setup is a second way in, for an
// owner that hands over model, track and material directly and starts playback itself. Both ways
// work on the same modelObject. An animation name that is empty or "0" counts as none.
bool IsNone(const cString& name) {
    return name.GetLength() == 0 || name == "0";
}

}  // namespace

ceAnimated::ceAnimated() {
    type = TYPE;
    RegisterStringProperty("Animation", PROP_ANIMATION, "", 0);
    RegisterProperty("MinPlaySpeed", PROP_MINPLAYSPEED, 1.0f, 0);
    RegisterProperty("MaxPlaySpeed", PROP_MAXPLAYSPEED, 1.0f, 0);
}

cBody* ceAnimated::Spawn(const cString& spawnName) {
    ceAnimated* entity = NEW ceAnimated();
    entity->SetName(spawnName);
    return entity;
}

void ceAnimated::StartAnimation(const cString& animationName) {
    modelObject->LoadAnimation(0, true, 1.0f, animationName);
    modelObject->PlayAnimation(0);
}

void ceAnimated::UpdateProperty(cProperty* property) {
    const int id = property->GetId();
    if (id != PROP_ANIMATION && id != PROP_MINPLAYSPEED && id != PROP_MAXPLAYSPEED) {
        ceStatic::UpdateProperty(property);
    }
}

// PROP_MODEL reads "Model"; any other id reads "Animation". A missing property yields the static
// empty string, so the returned reference is valid either way.
const cString& ceAnimated::StoredText(int id) const {
    static const cString none;
    const cProperty* property = FindProperty(id == PROP_MODEL ? "Model" : "Animation");
    return property ? property->GetText() : none;
}

void ceAnimated::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_MODEL: {
            // Either line order ends with the model playing its animation.
            const cString animation = StoredText(PROP_ANIMATION);
            if (ReloadModel(property->GetText()) && !IsNone(animation)) {
                StartAnimation(animation);
            }
            return;
        }
        case PROP_ANIMATION:
            if (modelObject && !IsNone(property->GetText()) && !(StoredText(PROP_MODEL).GetLength() == 0)) {
                StartAnimation(property->GetText());
            }
            return;
        case PROP_MINPLAYSPEED:
        case PROP_MAXPLAYSPEED:
            return;  // stored only: playback runs at speed 1
        default:
            ceStatic::CommitProperty(property);
    }
}

void ceAnimated::Setup(const cString& model, const cString& animation, const cString& material, float scale,
                       bool loop, bool pingPong, float speed) {
    // An owner may call this before Init has run; every call below needs modelObject.
    if (!modelObject) {
        Init();
    }
    setupModel = model;
    modelObject->Clear();
    modelObject->LoadModel(scale, 0xFFFFFFFFu, model);
    modelObject->ClearSaveable();
    // The track is loaded but not started, unlike in StartAnimation.
    modelObject->LoadAnimation(0, loop, speed, animation);
    modelObject->SetAnimationPingPong(0, pingPong);
    modelObject->SetMaterialByName(material);
}
