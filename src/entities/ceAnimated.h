// ceAnimated: a prop that plays one looping animation; other entities use it for carried props.
#pragma once

#include "entities/ceStatic.h"

class cAnimatedObject;

class ceAnimated : public ceStatic {
public:
    enum PropertyId { PROP_ANIMATION = 24, PROP_MINPLAYSPEED = 25, PROP_MAXPLAYSPEED = 26 };

    ceAnimated();

    cBody* Spawn(const cString& spawnName) override;

    // For entities that own the prop: loads the model at the scale and its animation into track 0,
    // which plays back and forth with pingPong, and sets the material on every part. The animation
    // is not started.
    void Setup(const cString& modelName, const cString& animationName, const cString& materialName,
               float scale, bool loop, bool pingPong, float speed);
    cAnimatedObject* GetModelObject() const { return modelObject; }

private:
    cAnimatedObject* modelObject;  // owned child; made by the first Setup
};
